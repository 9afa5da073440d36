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
// them.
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

// Whether the copy stored under `key` was changed after `copy`: both have a change date
// and the stored one is later.
inline bool storedIsNewer(std::optional<qint64> stored, std::optional<qint64> copy)
{
    return stored && copy && *stored > *copy;
}

template <class R>
bool storedIsNewer(const yurn::Box<R> &box, const yurn::Key &key, const R &copy)
{
    const std::optional<qint64> mine = of(copy);
    return mine && storedIsNewer(stored(box, key), mine);
}

} // namespace ChangeDates
