#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"

#include <QRegularExpression>

#include <vector>

#include "common/time/jalali_tools.h"
#include "constants/utils.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "services/deleted_orders.h"
#include "services/large_write/batched_write.h"
#include "services/large_write/large_write.h"
#include "services/stocked_save/stocked_save.h"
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
    case Kind::orders: {
        // Their ids are remembered first, so an order-taker's later send of one is refused.
        DeletedOrders::remember(keys);
        // The connected order-takers hear of each order gone, as of one deleted alone,
        // also of those a failure part way left deleted.
        auto orders = YurnBoxes::getOrders();
        // Telling is no part of the deletion: it never fails it or hides why it failed.
        const auto tell = [&]() noexcept {
            for (const yurn::Key &k : keys) {
                try {
                    if (!orders.containsKey(k))
                        StockedSave::tellDeleted(QString::fromStdString(k.toString()));
                } catch (const std::exception &) {
                }
            }
        };
        try {
            orders.deleteAllInBatches(keys);
        } catch (...) {
            tell();
            throw;
        }
        tell();
        break;
    }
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

namespace {

// A range deletion as its intention records it, every argument checked: Damaged for a
// kind that is not one, a range with no text, keys that are no keys or none, or a count
// that is not theirs.
struct RangeDeletion {
    Kind kind;
    QString range;
    std::vector<yurn::Key> keys;

    static RangeDeletion of(const LargeWrite::Intent &i)
    {
        RangeDeletion d;
        d.kind = Kind(LargeWrite::wholeArgument(i.args, "kind", int(Kind::wares), int(Kind::bills)));
        d.range = QString::fromStdString(LargeWrite::textArgument(i.args, "range"));
        for (const JsonMap &k : LargeWrite::listArgument(i.args, "keys"))
            d.keys.push_back(LargeWrite::keyArgument(k));
        if (i.total != qint64(d.keys.size()))
            throw LargeWrite::Damaged("a range deletion's count is not that of its keys");
        return d;
    }
};

// What a range deletion set aside as damaged left half done, as its target says
// ("range-delete:<kind>:<start ms>:<end ms>"), and how the person finishes it.
QString setAside(const std::string &target)
{
    static const QRegularExpression form(QStringLiteral("^range-delete:([0-9]):(-?[0-9]{1,15}):(-?[0-9]{1,15})$"));
    const auto m = form.match(QString::fromStdString(target));
    if (!m.hasMatch() || m.captured(1).toInt() > int(Kind::bills))
        return QString();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(m.captured(2).toLongLong());
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(m.captured(3).toLongLong());
    if (!start.isValid() || !end.isValid() || end <= start)
        return QString();
    const QString label = kindLabels().value(m.captured(1).toInt());
    return QStringLiteral("یادداشت حذف رکوردهای «%1» %2 آسیب دیده بود و کنار گذاشته شد؛ ممکن است بخشی از این رکوردها "
                          "حذف شده باشد و بقیه نه. برای کامل کردن آن، در مدیریت داده‌ها «%1» همین بازه را دوباره حذف کنید.")
        .arg(label, rangeText(start.date(), end.date().addDays(-1)));
}

} // namespace

std::map<std::string, LargeWrite::Kind> largeWriteKinds()
{
    return {{kRangeDelete,
             {[](const LargeWrite::Intent &i) {
                  const RangeDeletion d = RangeDeletion::of(i);
                  return describe(d.kind, i.total, d.range);
              },
              [](const LargeWrite::Intent &i) {
                  const RangeDeletion d = RangeDeletion::of(i);
                  deleteKeys(d.kind, d.keys);
                  return QString();
              },
              &setAside}}};
}

int deleteWares(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::wares, s, e); }
int deleteItems(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::items, s, e); }
int deleteOrders(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::orders, s, e); }
int deleteBills(const std::optional<QDateTime> &s, const std::optional<QDateTime> &e) { return deleteInRange(Kind::bills, s, e); }

} // namespace StorageTools
