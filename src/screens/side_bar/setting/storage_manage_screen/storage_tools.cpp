#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"

#include <vector>

#include "common/time/jalali_tools.h"
#include "constants/utils.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "services/large_write/batched_write.h"
#include "services/large_write/large_write.h"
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

namespace {

constexpr const char *kRangeDelete = "range-delete";

// The keys of whatever of `keys` the kind's box still holds, deleted a bounded batch at
// a time (damage to a box file from outside costs one batch).
void deleteKeys(Kind kind, const std::vector<yurn::Key> &keys)
{
    switch (kind) {
    case Kind::wares: YurnBoxes::getRawWare().deleteAllInBatches(keys); break;
    case Kind::items: YurnBoxes::getItem().deleteAllInBatches(keys); break;
    case Kind::orders: YurnBoxes::getOrders().deleteAllInBatches(keys); break;
    case Kind::bills: YurnBoxes::getBills().deleteAllInBatches(keys); break;
    }
}

QString describe(Kind kind, qint64 count, const QString &range)
{
    return QStringLiteral("حذف %1 رکورد از «%2» %3").arg(utils::showCount(count), kindLabels().value(int(kind)), range);
}

} // namespace

QString rangeText(const QDate &first, const QDate &last)
{
    return QStringLiteral("از ") + utils::toPersianDigits(JalaliTools::formatDigits(first)) + QStringLiteral(" تا پایان ")
           + utils::toPersianDigits(JalaliTools::formatDigits(last));
}

int deleteInRange(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    const auto keys = matching(kind, start, end);
    if (keys.empty())
        return 0;
    // One change to the person, written a batch at a time: its intention (the keys the
    // person confirmed) is recorded first, so a start after a crash part way finishes it.
    const QString range = rangeText(start->date(), end->date().addDays(-1));
    JsonMap args = JsonMap::object();
    args["kind"] = int(kind);
    args["range"] = range.toStdString();
    JsonMap list = JsonMap::array();
    for (const yurn::Key &k : keys)
        list.push_back(k.isInt() ? JsonMap(k.asInt()) : JsonMap(k.asString()));
    args["keys"] = std::move(list);
    const qint64 total = qint64(keys.size());
    BatchedWrite::run({kRangeDelete,
                       std::string(kRangeDelete) + ":" + std::to_string(int(kind)) + ":"
                           + std::to_string(start->toMSecsSinceEpoch()) + ":" + std::to_string(end->toMSecsSinceEpoch()),
                       std::move(args), total, describe(kind, total, range),
                       [](qint64 done, qint64 all) {
                           return QStringLiteral("%1 رکورد از %2 رکورد این بازه حذف شد و %3 رکورد هنوز مانده است. ")
                               .arg(utils::showCount(done), utils::showCount(all), utils::showCount(all - done));
                       }},
                      [&] { deleteKeys(kind, keys); });
    return int(keys.size());
}

std::map<std::string, LargeWrite::Kind> largeWriteKinds()
{
    auto kindOf = [](const LargeWrite::Intent &i) {
        const int k = i.args.at("kind").get<int>();
        if (k < 0 || k > int(Kind::bills))
            throw LargeWrite::Damaged("a range deletion of an unknown kind");
        return Kind(k);
    };
    return {{kRangeDelete,
             {[kindOf](const LargeWrite::Intent &i) {
                  return describe(kindOf(i), i.total, QString::fromStdString(LargeWrite::textArgument(i, "range")));
              },
              [kindOf](const LargeWrite::Intent &i) {
                  std::vector<yurn::Key> keys;
                  for (const JsonMap &k : LargeWrite::listArgument(i, "keys"))
                      keys.push_back(k.is_number_integer() ? yurn::Key(k.get<std::int64_t>()) : yurn::Key(k.get<std::string>()));
                  deleteKeys(kindOf(i), keys);
                  return QString();
              }}}};
}

int deleteWares(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::wares, s, e); }
int deleteItems(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::items, s, e); }
int deleteOrders(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::orders, s, e); }
int deleteBills(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::bills, s, e); }

} // namespace StorageTools
