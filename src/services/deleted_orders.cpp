#include "services/deleted_orders.h"

#include <utility>

#include "models/date_time.h"

namespace DeletedOrders {

yurn::Box<yurn::Value> box() { return yurn::Yurn::box<yurn::Value>(boxName); }

void remember(const QString &orderId) { remember(std::vector<yurn::Key>{yurn::Key(orderId.toStdString())}); }

void remember(const std::vector<yurn::Key> &orderIds)
{
    // The program opens the box at start with the others; a store opened in part (a tool
    // that opens only the boxes it writes) keeps no memory of deletions.
    if (!yurn::Yurn::isBoxOpen(boxName))
        return;
    auto kept = box();
    const yurn::Value now(DateTimes::now());
    std::vector<std::pair<yurn::Key, yurn::Value>> entries;
    for (const yurn::Key &id : orderIds)
        if (!kept.containsKey(id))
            entries.emplace_back(id, now);
    if (!entries.empty())
        kept.putAll(std::move(entries));
}

bool wasDeleted(const QString &orderId) { return box().containsKey(orderId.toStdString()); }

} // namespace DeletedOrders
