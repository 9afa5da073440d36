/*
 * Brings a KeptRows list up to date with its box in one of two ways. refresh() patches single rows
 * through applyHeard() when the change events account for every change, and otherwise rebuilds the
 * list with walk(). The rows must stay sorted by key, as applyHeard() finds its place by binary
 * search, and both ways report unreadable records only once the rows are in place.
 */
#pragma once

// The workings of KeptRows, for the .cpp file that keeps rows of one kind.

#include <algorithm>
#include <exception>

#include "box/box.h"
#include "box/held_values.h"
#include "services/kept_rows.h"

namespace kept_rows {

// Records whose bytes are read from the box file together.
inline constexpr std::size_t kReadTogether = 256;

// Records left out because their bytes could not be read: read through the box, which
// tells the engine's error hook of each one (once), after the reading, as the hook may
// write to a box.
inline void reportUnreadable(const yurn::BoxImpl &box, const std::vector<yurn::Key> &keys)
{
    // get() is called for its side effect alone: its result is dropped, and an exception for one
    // key must not keep the remaining keys from being reported.
    for (const yurn::Key &key : keys) {
        try {
            box.get(key);
        } catch (const std::exception &) {
        }
    }
}

} // namespace kept_rows

template <class Row>
void KeptRows<Row>::clear()
{
    if (!rows_.empty())
        ++generation_;
    rows_.clear();
    // Without a subscription heardAll() is false, so the next refresh with a box walks it.
    heard_.stop();
}

template <class Row>
const typename KeptRows<Row>::Rows &KeptRows<Row>::refresh(const std::shared_ptr<yurn::BoxImpl> &box)
{
    lastRead_ = 0;
    lastWalked_ = false;
    if (!box) {
        clear();
        return rows_;
    }
    if (heard_.heardAll(box)) {
        applyHeard(box);
        return rows_;
    }
    // Done before the walk, so that a change raised from here on is counted and its key kept for
    // the next refresh, rather than lost between the walk and the subscription.
    if (heard_.follows(box))
        heard_.forget();
    else
        heard_.follow(box);
    walk(box);
    return rows_;
}

template <class Row>
void KeptRows<Row>::applyHeard(const std::shared_ptr<yurn::BoxImpl> &box)
{
    std::vector<yurn::Key> keys = heard_.take();
    if (keys.empty())
        return;
    // Sorted so that unique() sees equal keys side by side: a key changed three times is read
    // once.
    std::sort(keys.begin(), keys.end(), yurn::KeyLess());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::uint8_t> scratch;
    std::vector<yurn::Key> unreadable;
    for (const yurn::Key &key : keys) {
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, [](const auto &row, const yurn::Key &k) {
            return yurn::compareKeys(row->key, k) < 0;
        });
        const bool here = at != rows_.end() && (*at)->key == key;
        std::shared_ptr<const Row> row;
        yurn::HeldValue held;
        // A key the box no longer holds leaves row null without counting as unreadable, and its
        // old row, if there is one, is erased below.
        if (yurn::heldValue(*box, key, held)) {
            try {
                row = rowOf_(*box, key, yurn::loadHeld(held, scratch));
            } catch (const std::exception &) {
                row = nullptr;
            }
            if (!row)
                unreadable.push_back(key);
        }
        ++generation_;
        ++lastRead_;
        if (row && here)
            *at = std::move(row);
        else if (row)
            rows_.insert(at, std::move(row));
        else if (here)
            rows_.erase(at);
    }
    kept_rows::reportUnreadable(*box, unreadable);
}

template <class Row>
void KeptRows<Row>::walk(const std::shared_ptr<yurn::BoxImpl> &box)
{
    lastWalked_ = true;
    ++generation_;
    std::vector<std::pair<const yurn::Key *, yurn::HeldValue>> held;
    held.reserve(box->length());
    yurn::forEachHeld(*box, [&](const yurn::Key &key, const yurn::HeldValue &value) {
        // Only the key's address is kept, so the keys must stay where they are until the loop
        // below has finished.
        held.emplace_back(&key, value);
        return true;
    });
    Rows next;
    next.reserve(held.size());
    std::vector<yurn::Key> unreadable;
    std::vector<yurn::HeldValue> stored, loaded;
    std::vector<std::uint8_t> bytes, scratch;
    // 600 records are read as 0 to 255, 256 to 511 and 512 to 599; loaded is indexed from the
    // start of its group.
    for (std::size_t from = 0; from < held.size(); from += kept_rows::kReadTogether) {
        const std::size_t to = std::min(held.size(), from + kept_rows::kReadTogether);
        stored.clear();
        for (std::size_t i = from; i < to; ++i)
            stored.push_back(held[i].second);
        yurn::loadHeldMany(stored, bytes, loaded);
        for (std::size_t i = from; i < to; ++i) {
            const yurn::HeldValue &v = loaded[i - from];
            std::shared_ptr<const Row> row;
            try {
                // bytes not in the file as written are read as the box reads them
                row = v.inFile ? rowOf_(*box, *held[i].first, yurn::loadHeld(v, scratch))
                               : rowOf_(*box, *held[i].first, v);
            } catch (const std::exception &) {
            }
            ++lastRead_;
            if (row)
                next.push_back(std::move(row));
            else
                unreadable.push_back(*held[i].first);
        }
    }
    rows_ = std::move(next);
    kept_rows::reportUnreadable(*box, unreadable);
}
