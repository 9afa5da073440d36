#pragma once

#include <QtGlobal>

#include <optional>

#include "box/box.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/note.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/user.h"

// When a record was last changed, for a restore's comparison of a backup's copy with the
// stored one. Raw wares, items, customers, bills and orders carry a change date
// (modifiedDate); notes and other expenses and incomes carry none, so no copy of theirs
// counts as newer than another. Dates are compared to the millisecond, as a box keeps
// them. A stock move (an order, a bill) changes a raw ware's quantity and leaves its
// change date as it was, so the stock of raw wares and items is compared too: a stored
// copy whose stock differs from the backup's was changed since, whatever its date.
namespace ChangeDates {

// The record's change date in milliseconds since the epoch; none when it has none.
std::optional<qint64> of(const RawWare &r);
std::optional<qint64> of(const Item &r);
std::optional<qint64> of(const User &r);
std::optional<qint64> of(const Bill &r);
std::optional<qint64> of(const Order &r);
inline std::optional<qint64> of(const Note &) { return std::nullopt; }
inline std::optional<qint64> of(const Payment &) { return std::nullopt; }

// The change date of the record stored under `key`, read without decoding it: an order's
// from the box's digest, another record's from its one field in the stored bytes (the
// record is decoded only when they hold it in another form). None when nothing is stored
// under the key, the stored record has no change date, or it cannot be read.
std::optional<qint64> stored(const yurn::Box<RawWare> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<Item> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<User> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<Bill> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<Order> &box, const yurn::Key &key);
inline std::optional<qint64> stored(const yurn::Box<Note> &, const yurn::Key &) { return std::nullopt; }
inline std::optional<qint64> stored(const yurn::Box<Payment> &, const yurn::Key &) { return std::nullopt; }

// The stock a record holds: a raw ware's or an item's quantity; none for other records.
inline std::optional<double> stockOf(const RawWare &r) { return r.quantity; }
inline std::optional<double> stockOf(const Item &r) { return r.quantity; }
template <class R>
std::optional<double> stockOf(const R &)
{
    return std::nullopt;
}

// The stock of the record stored under `key`, read as its change date is; none when
// nothing is stored under the key, the record holds no stock, or it cannot be read.
std::optional<double> storedStock(const yurn::Box<RawWare> &box, const yurn::Key &key);
std::optional<double> storedStock(const yurn::Box<Item> &box, const yurn::Key &key);
template <class R>
std::optional<double> storedStock(const yurn::Box<R> &, const yurn::Key &)
{
    return std::nullopt;
}

// Whether the copy stored under `key` was changed after `copy`: both have a change date
// and the stored one is later.
inline bool storedIsNewer(std::optional<qint64> stored, std::optional<qint64> copy)
{
    return stored && copy && *stored > *copy;
}

// Whether the stored copy was changed since the backup's: it is newer by its change date,
// or both hold a stock and the stored one differs (moved since).
inline bool changedSince(std::optional<qint64> storedDate, std::optional<double> storedStock,
                         std::optional<qint64> copyDate, std::optional<double> copyStock)
{
    return storedIsNewer(storedDate, copyDate) || (storedStock && copyStock && *storedStock != *copyStock);
}

template <class R>
bool changedSince(const yurn::Box<R> &box, const yurn::Key &key, const R &copy)
{
    const std::optional<qint64> date = of(copy);
    if (date && storedIsNewer(stored(box, key), date))
        return true;
    const std::optional<double> stock = stockOf(copy);
    return stock && changedSince(std::nullopt, storedStock(box, key), std::nullopt, stock);
}

} // namespace ChangeDates
