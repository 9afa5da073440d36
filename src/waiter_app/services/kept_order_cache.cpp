#include "waiter_app/services/kept_order_cache.h"

#include "services/lan/kept_order.h"
#include "waiter_app/services/waiter_order_saver.h"

namespace {
bool sameEnvelope(const Pack &a, const Pack &b) { return static_cast<const PackFields &>(a) == static_cast<const PackFields &>(b); }
} // namespace

KeptOrderCache::EntryRef KeptOrderCache::entry(const Pack &pack)
{
    const auto it = entries_.constFind(pack.packId);
    if (it != entries_.constEnd() && sameEnvelope((*it)->pack, pack))
        return *it;
    auto made = std::make_shared<Entry>();
    made->pack = pack;
    made->order = PackTools::packToOrder(pack);
    made->shown = KeptOrder::shownOrder(pack);
    // An edit not stored keeps the number the till gave its order, deleted since or not.
    const bool edit = KeptOrder::isEdit(made->order);
    const std::optional<std::int64_t> heard = edit ? KeptOrder::heardNumber(pack) : std::nullopt;
    made->tillHeld = heard.has_value();
    if (made->shown && heard)
        made->shown->billNumber = heard;
    made->tillDeleted = edit && KeptOrder::tillDeleted(pack);
    made->reachedTill = WaiterOrderSaver::reachedTill(pack);
    made->stored = PackTools::orderState(pack);
    ++decodes_;
    entries_.insert(pack.packId, made);
    return made;
}

std::vector<KeptOrderCache::EntryRef> KeptOrderCache::take(const std::vector<Pack> &packs)
{
    std::vector<EntryRef> out;
    out.reserve(packs.size());
    for (const Pack &pack : packs)
        out.push_back(entry(pack));
    if (std::size_t(entries_.size()) > out.size()) {
        QHash<QString, EntryRef> kept;
        kept.reserve(qsizetype(out.size()));
        for (const EntryRef &e : out)
            kept.insert(e->pack.packId, e);
        entries_.swap(kept);
    }
    return out;
}
