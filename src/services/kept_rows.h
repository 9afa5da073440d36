#pragma once

// The rows of a list kept beside a box for the whole run and brought up to date from the
// box's change events, so that opening the list again, searching and sorting read no
// record from the box file again.
//
// The rows hear of the box's changes from the first refresh on: while they have heard of
// every change the box raised, a refresh reads again only the keys those changes named;
// otherwise (changes not delivered yet, too many of them, another box) it walks the box,
// reading the records' bytes from the file a few hundred at a time. A record whose bytes
// cannot be read is left out and told to the engine's error hook, once.
//
//   KeptRows<MyRow> kept(rowOf);      // in a .cpp that includes "services/kept_rows_impl.h"
//   const auto &rows = kept.refresh(box);

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "services/heard_keys.h"
#include "util/key.h"

namespace yurn {
class BoxImpl;
struct HeldValue;
}

template <class Row>
class KeptRows {
public:
    using Rows = std::vector<std::shared_ptr<const Row>>;
    // The row of a held value whose bytes are loaded (or that the box holds decoded);
    // nullptr when it does not read as a row. It may throw for bytes that do not decode.
    using RowOf =
        std::function<std::shared_ptr<const Row>(const yurn::BoxImpl &, const yurn::Key &, const yurn::HeldValue &)>;

    explicit KeptRows(RowOf rowOf) : rowOf_(std::move(rowOf)) {}
    KeptRows(const KeptRows &) = delete;
    KeptRows &operator=(const KeptRows &) = delete;

    // Brings the rows up to date with the box, in key order; a null box (not open) leaves
    // none.
    const Rows &refresh(const std::shared_ptr<yurn::BoxImpl> &box);
    const Rows &rows() const { return rows_; }

    // How many records the last refresh() read, and whether it walked the box.
    std::size_t lastReadCount() const { return lastRead_; }
    bool lastRefreshWalked() const { return lastWalked_; }
    // Counts every change of the rows.
    std::uint64_t generation() const { return generation_; }

private:
    void clear();
    void applyHeard(const std::shared_ptr<yurn::BoxImpl> &box);
    void walk(const std::shared_ptr<yurn::BoxImpl> &box);

    RowOf rowOf_;
    Rows rows_;
    std::size_t lastRead_ = 0;
    bool lastWalked_ = false;
    std::uint64_t generation_ = 0;
    HeardKeys heard_; // the keys named by the box's change events since the last refresh
};
