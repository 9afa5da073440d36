#pragma once

// What the order lists need of each stored order, kept between rebuilds: its payable
// (rounded to the currency), its dates and numbers as plain numbers and, once searched,
// its search text. A rebuild walks the digests "order_db" keeps beside its index
// (OrderDigest), never the orders themselves, and takes again only the rows of orders
// stored (or replaced) since the last one, so searching, sorting, filtering, counting and
// summing tens of thousands of orders stays cheap. A row reads its order from the box
// only when asked for it (a row on the screen).
//
// An order counts as unchanged while the box holds the same digest for it: every put,
// even of the same object changed in place, makes a new one.

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/order.h"
#include "util/key.h"

class FilterProvider;

struct OrderRow {
    OrderRow() = default;

    double payable = 0; // OrderTools::roundedPayable
    std::int64_t orderMicros = 0;
    std::int64_t modifiedMicros = 0;
    std::optional<std::int64_t> dueMicros;
    int lineCount = 0;
    bool orderUtc = false; // orderMicros is meant in UTC
    // Asked for only by searches and some sorts: read from the digest.
    const std::optional<std::int64_t> &billNumber() const { return digest_->billNumber; }
    const std::optional<std::int64_t> &tableNumber() const { return digest_->tableNumber; }

    // Whether the query (already prepared: Latin digits, lower case, no spaces) is in
    // the table number, the order number or the comma-joined item names.
    bool matches(const QString &preparedQuery) const;

    // The calendar day of the order date, as the order itself gives it.
    QDate orderDay() const;

    const yurn::Key &key() const { return key_; }
    // The order stored under the row's key, read from "order_db" (nullptr when the box is
    // closed or no longer holds it). The box keeps what it has decoded.
    std::shared_ptr<Order> order() const;
    // What the box's digest of the order holds (the staff user, the line names, ...).
    const OrderDigest &digest() const { return *digest_; }
    const std::shared_ptr<const OrderDigest> &sharedDigest() const { return digest_; }

    // Rows are made by OrderListIndex only (the key lets it make them in place).
    class MadeByIndex {
        friend class OrderListIndex;
        MadeByIndex() = default;
    };
    OrderRow(MadeByIndex, const yurn::Key &key, std::shared_ptr<const OrderDigest> digest, double precision);

private:
    friend class OrderListIndex;

    mutable QString names_; // prepared item names, built at the first search (null until then)
    yurn::Key key_;
    std::shared_ptr<const OrderDigest> digest_;
};

class OrderListIndex {
public:
    // Brings the rows up to date with "order_db" (none while it is not open), in key order.
    const std::vector<OrderRow> &refresh();
    const std::vector<OrderRow> &rows() const { return rows_; }

    // OrderTools::filterList over the rows: the rows whose numbers or item names contain
    // the query, sorted by the label (newest or highest first, absent keys lowest; any
    // other label keeps key order). The list is valid until the next search or refresh.
    const std::vector<const OrderRow *> &search(const QString &query, const QString &sortLabel) const;

    // The same search over some rows of one index (in their key order), without keeping
    // anything for the next search.
    static std::vector<const OrderRow *> search(std::vector<const OrderRow *> rows, const QString &query,
                                                const QString &sortLabel);

    // OrderFilter::passes on a row's kept values.
    static bool passes(const FilterProvider &filter, const OrderRow &row);

    // The order stored under `key` ("order_db" open), for models that read their rows'
    // orders as they are shown.
    static std::shared_ptr<Order> orderOf(const yurn::Key &key);
    // The same order read for showing it: of an order the box still holds in its stored
    // bytes, the fields a list's card shows are read apart (its id, number, date, table,
    // type and takeaway mark, whether it was confirmed, its staff user's and customer's
    // names, its lines' names and counts; no prices, payments or recipes), and the box
    // goes on holding the bytes only; an order already read is the box's own record
    // (nullptr when the box is closed, no longer holds it or its bytes do not decode).
    static std::shared_ptr<Order> shownOrderOf(const yurn::Key &key);

    // How many rows the last refresh() had to read again (for tests).
    std::size_t lastReadCount() const { return lastRead_; }

private:

    enum class SortBy { keyOrder, created, modified, number, table, due };
    static SortBy sortByOf(const QString &sortLabel);
    static std::int64_t sortKey(SortBy by, const OrderRow &row);
    struct SortKey {
        std::int64_t key;
        const OrderRow *row;
    };
    // Sorts rows listed in key order by `by`, newest or highest first.
    static void sort(std::vector<const OrderRow *> &rows, SortBy by, std::vector<SortKey> &buffer);
    // The same as sort() by the kept keys, for rows listed by their place in one index:
    // a stable sort on the keys' bytes, skipping the bytes every key shares.
    static void radixSort(std::vector<SortKey> &keyed);
    struct LastSearch {
        QString query;
        SortBy by;
    };
    std::vector<OrderRow> rows_;
    // The last search's result, brought up to date by the next search when only a few
    // rows were stored anew in between (their places in rows_ are in changed_).
    mutable std::vector<const OrderRow *> searchBuffer_;
    mutable std::optional<LastSearch> lastSearch_;
    mutable std::vector<std::size_t> changed_;
    mutable std::vector<SortKey> sortBuffer_;
    double precision_ = 0; // the currency rounding the payables were computed with
    std::size_t lastRead_ = 0;
};
