#pragma once

// What the order lists need of each stored order, kept between rebuilds: what is still
// owed of it as shown (OrderTools::roundedPayable), its dates and numbers as plain numbers and, once searched,
// its search text. A rebuild walks the digests "order_db" keeps beside its index
// (OrderDigest), never the orders themselves, and takes again only the rows of orders
// stored (or replaced) since the last one, so searching, sorting, filtering, counting and
// summing tens of thousands of orders stays cheap. A row reads its order from the box
// only when asked for it (a row on the screen).
//
// An order counts as unchanged while the box holds the same digest for it: every put,
// even of the same object changed in place, makes a new one.
//
// The index hears of the box's changes (its change events) from its first refresh on:
// while it has heard of every change the box has raised, a refresh looks again only at
// the keys those changes named, so bringing it up to date costs nothing when nothing
// changed, whatever the number of orders. Otherwise (changes not delivered yet, another
// box) it walks every digest as above. In a new currency every row kept is figured again
// from its digest, without reading the box. The program keeps one index for
// all its order lists (shared()), so opening a list again finds it ready.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/widgets/button_logic.h"
#include "models/order.h"
#include "services/heard_keys.h"
#include "util/key.h"

class FilterProvider;

namespace yurn {
class BoxImpl;
}

// The keys of the orders listed, each kept once for the run (TextPool) and named by its
// id, so that a row and a shown list's entry hold four bytes of it.
namespace OrderKeys {
TextPool::Id idOf(const yurn::Key &key);
yurn::Key keyOf(TextPool::Id id);
// compareKeys(keyOf(id), key), without making the key.
int compare(TextPool::Id id, const yurn::Key &key);
} // namespace OrderKeys

// What a list keeps of an order it shows: its key, the box's digest of it and its
// payable rounded to the currency (OrderRow::payable).
struct ListedOrder {
    ListedOrder(const yurn::Key &key, std::shared_ptr<const OrderDigest> digest, double payable)
        : digest(std::move(digest)), payable(payable), keyId(OrderKeys::idOf(key))
    {
    }
    ListedOrder(TextPool::Id key, std::shared_ptr<const OrderDigest> digest, double payable)
        : digest(std::move(digest)), payable(payable), keyId(key)
    {
    }
    yurn::Key key() const { return OrderKeys::keyOf(keyId); }

    std::shared_ptr<const OrderDigest> digest;
    double payable = 0;
    TextPool::Id keyId = 0;
};

struct OrderRow {
    OrderRow() = default;

    double payable = 0; // OrderTools::roundedPayable: what is owed, as shown
    std::int64_t orderMicros = 0;
    std::int64_t modifiedMicros = 0;
    bool orderUtc = false; // orderMicros is meant in UTC
    // Asked for only by searches, filters and some sorts: read from the digest.
    std::optional<std::int64_t> dueMicros() const { return digest_->dueMicros(); }
    std::optional<std::int64_t> billNumber() const { return digest_->billNumber(); }
    std::optional<std::int64_t> tableNumber() const { return digest_->tableNumber(); }
    int lineCount() const { return digest_->lineCount(); }

    // A query already prepared (Latin digits, lower case, no spaces), with what it found
    // in the item names asked of it so far: rows that sell the same items ask once.
    class Query {
    public:
        explicit Query(QString prepared);
        const QString &text() const { return text_; }
        // Whether the query is in the text of that id (an item name, a customer's name).
        bool inName(TextPool::Id name) const;
        // Whether the query is in the item names joined by commas.
        bool inNames(const OrderDigest &digest) const;

    private:
        QString text_;
        bool hasComma_ = false;
        mutable std::vector<std::uint8_t> found_; // by name id: 0 not asked, 1 in it, 2 not
    };

    // Whether the query is in the table number, the order number, the customer's name
    // followed by the last name, or the comma-joined item names.
    bool matches(const Query &query) const;
    bool matches(const QString &preparedQuery) const { return matches(Query(preparedQuery)); }

    // The calendar day of the order date, as the order itself gives it.
    QDate orderDay() const;

    yurn::Key key() const { return OrderKeys::keyOf(key_); }
    TextPool::Id keyId() const { return key_; }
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
    OrderRow(MadeByIndex, TextPool::Id key, std::shared_ptr<const OrderDigest> digest, const QString &currency);

private:
    friend class OrderListIndex;

    // payable, of the digest's sums in that currency.
    void figure(const QString &currency);

    std::shared_ptr<const OrderDigest> digest_;
    TextPool::Id key_ = 0;
};

class OrderListIndex {
public:
    OrderListIndex();
    ~OrderListIndex();
    OrderListIndex(OrderListIndex &&) noexcept;
    OrderListIndex &operator=(OrderListIndex &&) noexcept;

    // The index the program's order lists share, kept for the whole run.
    static OrderListIndex &shared();

    // Brings the rows up to date with "order_db" (none while it is not open), in key order.
    const std::vector<OrderRow> &refresh();
    const std::vector<OrderRow> &rows() const { return rows_; }

    // A list as the order history shows it: search(query, sortLabel), then the rows the
    // filter passes, reversed when asked. Kept, and handed out again, until the rows, the
    // search, the sort, the filter or the direction change (refresh() first).
    struct Shown {
        std::shared_ptr<const std::vector<ListedOrder>> rows; // the rows shown, in their order
        std::size_t searched = 0; // rows the search found, before the filter
        double sum = 0;           // Σ payable over the rows shown
    };
    const Shown &shown(const QString &query, const QString &sortLabel, const FilterProvider &filter, bool reversed);

    // OrderTools::filterList over the rows: the rows whose numbers, customer's name or
    // item names contain the query, sorted by the label (newest or highest first, absent keys lowest; any
    // other label keeps key order). The list is valid until the next search or refresh.
    const std::vector<const OrderRow *> &search(const QString &query, const QString &sortLabel) const;

    // The same search over some rows of one index (in their key order), without keeping
    // anything for the next search.
    static std::vector<const OrderRow *> search(std::vector<const OrderRow *> rows, const QString &query,
                                                const QString &sortLabel);

    // OrderFilter::passes on a row's kept values.
    static bool passes(const FilterProvider &filter, const OrderRow &row);
    // The same for a walk over many rows: the filter's dates are turned into instants
    // once (each turn of a local date-time asks the system's time zone). Holds the filter
    // by reference.
    class RowFilter {
    public:
        explicit RowFilter(const FilterProvider &filter);
        bool passes(const OrderRow &row) const;

    private:
        const FilterProvider &filter_;
        std::optional<std::int64_t> startMs_, endMs_, dueStartMs_, dueEndMs_;
    };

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
    // Whether the last refresh() walked every digest of the box (for tests).
    bool lastRefreshWalked() const { return lastWalked_; }

private:
    // Brings the rows of the heard keys up to date with the box.
    void applyHeard(const std::shared_ptr<yurn::BoxImpl> &box);
    // The full walk over the box's digests.
    void walk(const std::shared_ptr<yurn::BoxImpl> &box);

    struct FilterKey {
        std::optional<double> minAmount, maxAmount;
        std::optional<QDateTime> startDate, endDate, dueStartDate, dueEndDate;
        bool useDueDate = false;
        bool useDate = false;
        ButtonLogic payableFilter;
        bool operator==(const FilterKey &) const = default;
    };
    static FilterKey filterKey(const FilterProvider &filter);
    struct ShownFor {
        std::uint64_t generation;
        QString query, sortLabel;
        FilterKey filter;
        bool reversed;
        bool operator==(const ShownFor &) const = default;
    };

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
    QString currency_; // the currency the payables owed were figured in
    bool hasCurrency_ = false;
    std::size_t lastRead_ = 0;
    bool lastWalked_ = false;
    // Counts every change of rows_ (the kept list below is of one count).
    std::uint64_t generation_ = 0;
    std::optional<ShownFor> shownFor_;
    Shown shown_;
    // The keys named by the box's change events since the last refresh.
    HeardKeys heard_;
};
