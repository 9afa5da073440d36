#pragma once

// The order-taker's kept envelopes as its list reads them, each decoded once: an envelope
// is decoded again only when it changed (another message, another copy beside it), so a
// list brought up to date costs what changed, not what the device keeps.

#include <QHash>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "models/order.h"
#include "models/server_models/pack.h"
#include "services/lan/pack_tools.h"

class KeptOrderCache {
public:
    struct Entry {
        Pack pack;
        // The envelope's order (its first element); none when it does not read.
        std::optional<Order> order;
        // The order its card shows (KeptOrder::shownOrder), with the number the till gave
        // its order beside an edit not stored (tillHeld), before the device's waiter is put on it.
        std::optional<Order> shown;
        bool tillHeld = false;
        // An edit not stored beside the till's word that it deleted the order.
        bool tillDeleted = false;
        bool reachedTill = false; // WaiterOrderSaver::reachedTill
        PackTools::OrderState stored = PackTools::OrderState::pending; // PackTools::orderState
    };
    using EntryRef = std::shared_ptr<const Entry>;

    // The entries of `packs`, in their order: the one kept for an envelope as it was,
    // decoded anew for one that changed or is new. Envelopes not among `packs` are
    // forgotten.
    std::vector<EntryRef> take(const std::vector<Pack> &packs);
    // The entry of one envelope (kept when it is as it was), without forgetting others.
    EntryRef entry(const Pack &pack);
    // How many envelopes were decoded since the cache was made.
    std::size_t decodes() const { return decodes_; }

private:
    QHash<QString, EntryRef> entries_;
    std::size_t decodes_ = 0;
};
