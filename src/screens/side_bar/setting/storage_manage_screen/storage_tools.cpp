#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"

#include <vector>

#include "models/bill.h"
#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "services/yurn_boxes.h"

namespace StorageTools {

namespace {

template <class R, class DateOf>
std::vector<yurn::Key> keysInRange(const yurn::Box<R> &box, const std::optional<QDateTime> &start,
                                   const std::optional<QDateTime> &end, DateOf dateOf)
{
    std::vector<yurn::Key> keys;
    if (!start || !end)
        return keys;
    const auto allKeys = box.keys();
    const auto values = box.values();
    for (std::size_t i = 0; i < values.size() && i < allKeys.size(); ++i) {
        if (values[i] && inRange(DateTimes::micros(dateOf(*values[i])), start, end))
            keys.push_back(allKeys[i]);
    }
    return keys;
}

std::vector<yurn::Key> matching(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    switch (kind) {
    case Kind::wares:
        return keysInRange(YurnBoxes::getRawWare(), start, end, [](const RawWare &r) { return r.createDate; });
    case Kind::items:
        return keysInRange(YurnBoxes::getItem(), start, end, [](const Item &r) { return r.createDate; });
    case Kind::orders:
        return keysInRange(YurnBoxes::getOrders(), start, end, [](const Order &r) { return r.orderDate; });
    case Kind::bills:
        return keysInRange(YurnBoxes::getBills(), start, end, [](const Bill &r) { return r.billDate; });
    }
    return {};
}

} // namespace

QStringList kindLabels()
{
    return {QStringLiteral("کالاها"), QStringLiteral("آیتم‌ها"), QStringLiteral("سفارش‌ها"),
            QStringLiteral("فاکتورها")};
}

std::optional<Kind> kindFromLabel(const QString &label)
{
    const int i = kindLabels().indexOf(label);
    if (i < 0)
        return std::nullopt;
    return Kind(i);
}

bool inRange(qint64 micros, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    if (!start || !end)
        return false;
    return micros > start->toMSecsSinceEpoch() * 1000 && micros < end->toMSecsSinceEpoch() * 1000;
}

int countInRange(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    return int(matching(kind, start, end).size());
}

int deleteInRange(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    const auto keys = matching(kind, start, end);
    if (keys.empty())
        return 0;
    switch (kind) {
    // A bounded batch at a time: damage to a box file from outside costs one batch.
    case Kind::wares: YurnBoxes::getRawWare().deleteAllInBatches(keys); break;
    case Kind::items: YurnBoxes::getItem().deleteAllInBatches(keys); break;
    case Kind::orders: YurnBoxes::getOrders().deleteAllInBatches(keys); break;
    case Kind::bills: YurnBoxes::getBills().deleteAllInBatches(keys); break;
    }
    return int(keys.size());
}

int deleteWares(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::wares, s, e); }
int deleteItems(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::items, s, e); }
int deleteOrders(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::orders, s, e); }
int deleteBills(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::bills, s, e); }

} // namespace StorageTools
