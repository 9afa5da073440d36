#include "services/lan/pack_tools.h"

#include <QRegularExpression>

#include <algorithm>

#include "common/time/jalali_tools.h"
#include "constants/utils.h"
#include "models/json_fields.h"
#include "services/lan/kept_order.h"
#include "services/lan/staff_names.h"
#include "services/yurn_boxes.h"

namespace {
QString normalisedDigits(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return text;
}

QString searchForm(const QString &text)
{
    QString out = normalisedDigits(text.toLower());
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    return out;
}

std::int64_t micros(const DateTime &d) { return DateTimes::micros(d); }

// The orders last read from envelope texts on this thread. A kept envelope is read by
// several questions in a row (its state, whether it holds an edit, the till's copy beside
// it, the number it was heard by), and reading its JSON costs far more than comparing
// the text with one read a moment ago.
class RecentOrderTexts {
public:
    std::optional<Order> read(const QString &text)
    {
        for (int i = 0; i < places; ++i)
            if (texts_[i].size() == text.size() && !texts_[i].isNull() && texts_[i] == text)
                return orders_[i];
        std::optional<Order> order;
        try {
            order = Order::fromJson(text);
        } catch (const std::exception &) {
        }
        texts_[next_] = text;
        orders_[next_] = order;
        next_ = (next_ + 1) % places;
        return order;
    }

private:
    static constexpr int places = 8;
    QString texts_[places];
    std::optional<Order> orders_[places];
    int next_ = 0;
};
} // namespace

std::optional<Order> PackTools::orderOfText(const QString &text)
{
    thread_local RecentOrderTexts recent;
    return recent.read(text);
}

std::optional<Order> PackTools::packToOrder(const Pack &pack)
{
    if (!pack.object || pack.object->isEmpty())
        return std::nullopt;
    const QVariant &first = pack.object->first();
    if (first.typeId() != QMetaType::QString)
        return std::nullopt;
    return orderOfText(first.toString());
}

QStringList PackTools::sortLabels()
{
    return {QStringLiteral("تاریخ ویرایش"), QStringLiteral("تاریخ ثبت"), QStringLiteral("شماره فاکتور"),
            QStringLiteral("شماره میز")};
}

std::vector<Pack> PackTools::filterList(std::vector<Pack> list, const QString &search, const QString &sort)
{
    std::vector<std::optional<Order>> decoded;
    decoded.reserve(list.size());
    std::vector<const Order *> orders;
    orders.reserve(list.size());
    std::vector<std::optional<std::int64_t>> heard;
    heard.reserve(list.size());
    for (const Pack &pack : list) {
        decoded.push_back(packToOrder(pack));
        orders.push_back(decoded.back() ? &*decoded.back() : nullptr);
        heard.push_back(decoded.back() && !decoded.back()->isChecked ? KeptOrder::heardNumber(pack) : std::nullopt);
    }
    std::vector<Pack> out;
    const std::vector<std::size_t> shown = filterOrders(orders, search, sort, heard);
    out.reserve(shown.size());
    for (std::size_t at : shown)
        out.push_back(std::move(list[at]));
    return out;
}

std::vector<std::size_t> PackTools::filterOrders(const std::vector<const Order *> &orders, const QString &search, const QString &sort,
                                                 const std::vector<std::optional<std::int64_t>> &heardNumbers)
{
    std::vector<std::size_t> entries;
    entries.reserve(orders.size());
    const QString query = searchForm(search);
    for (std::size_t at = 0; at < orders.size(); ++at) {
        const Order *order = orders[at];
        if (!order)
            continue;
        if (!query.isEmpty()) {
            const QString table = order->tableNumber ? QString::number(*order->tableNumber) : QString();
            const QString number = order->billNumber ? QString::number(*order->billNumber) : QString();
            // An edit not stored is found by the number the till gave its order too.
            const std::optional<std::int64_t> heard = at < heardNumbers.size() ? heardNumbers[at] : std::nullopt;
            if (!table.contains(query) && !number.contains(query) && !(heard && QString::number(*heard).contains(query)))
                continue;
        }
        entries.push_back(at);
    }
    auto sortBy = [&](auto key) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&](std::size_t a, std::size_t b) { return key(*orders[a]) > key(*orders[b]); });
    };
    if (sort == QStringLiteral("تاریخ ثبت"))
        sortBy([](const Order &o) { return micros(o.orderDate); });
    else if (sort == QStringLiteral("تاریخ ویرایش"))
        sortBy([](const Order &o) { return micros(o.modifiedDate); });
    else if (sort == QStringLiteral("شماره فاکتور"))
        sortBy([](const Order &o) { return o.billNumber.value_or(0); });
    else if (sort == QStringLiteral("شماره میز"))
        sortBy([](const Order &o) { return o.tableNumber.value_or(0); });
    else if (sort == QStringLiteral("تاریخ تسویه"))
        sortBy([](const Order &o) { return o.dueDate ? micros(*o.dueDate) : micros(DateTimes::local(1999, 1, 1)); });
    return entries;
}

std::int64_t PackTools::nextNumber(const std::vector<Pack> &packs)
{
    std::int64_t highest = 0;
    for (const Pack &pack : packs) {
        if (pack.type != QStringLiteral("order"))
            continue;
        if (const auto order = packToOrder(pack))
            highest = std::max(highest, order->billNumber.value_or(0));
    }
    return highest + 1;
}

std::vector<Pack> PackTools::storedOrderPacks()
{
    std::vector<Pack> out;
    if (!YurnBoxes::isOpen(YurnBoxes::packDb))
        return out;
    for (const auto &pack : YurnBoxes::getPack().values())
        if (pack && pack->type == QStringLiteral("order"))
            out.push_back(*pack);
    return out;
}

std::int64_t PackTools::getOrderNumber() { return nextNumber(storedOrderPacks()); }

Pack PackTools::submission(const Order &order, const QString &device, const DateTime &date, const Base &base)
{
    Pack pack;
    pack.type = QStringLiteral("order");
    pack.message = sentText();
    pack.device = device;
    if (base.copy || base.own) {
        JsonMap map = order.toMap();
        if (base.copy)
            map[baseKey] = JsonFields::date(*base.copy);
        if (base.own)
            map[ownKey] = JsonFields::date(*base.own);
        pack.object = QVariantList{JsonFields::dump(map)};
    } else {
        pack.object = QVariantList{order.toJson()};
    }
    pack.packId = order.orderId;
    pack.date = date;
    return pack;
}

QString PackTools::wireText(const Pack &pack, const QString &typedPassword)
{
    if ((pack.type != QStringLiteral("order") && pack.type != askType()) || !pack.object || pack.object->size() != 1
        || pack.object->first().typeId() != QMetaType::QString)
        return pack.toJson();
    JsonMap map = pack.toMap();
    try {
        JsonMap order = JsonFields::parseObject(pack.object->first().toString());
        auto user = order.find("user");
        if (user != order.end() && user->is_object())
            (*user)["password"] = typedPassword.toStdString();
        order[otherOwnerKey] = true;
        map["object"] = JsonMap::array({order.dump()});
    } catch (const std::exception &) {
        return pack.toJson();
    }
    return JsonFields::dump(map);
}

bool PackTools::readsOtherOwner(const JsonMap &map)
{
    const auto it = map.find(otherOwnerKey);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

namespace {
std::optional<DateTime> carried(const Pack &pack, const char *key)
{
    if (!pack.object || pack.object->isEmpty() || pack.object->first().typeId() != QMetaType::QString)
        return std::nullopt;
    try {
        return JsonFields::optDateLenient(JsonFields::parseObject(pack.object->first().toString()), key);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
} // namespace

std::optional<DateTime> PackTools::baseOf(const Pack &pack) { return carried(pack, baseKey); }

std::optional<DateTime> PackTools::ownOf(const Pack &pack) { return carried(pack, ownKey); }

PackTools::Base PackTools::baseFor(const std::optional<Pack> &kept, bool awaited)
{
    if (!kept)
        return {};
    const std::optional<Order> order = packToOrder(*kept);
    if (!order)
        return {};
    if (order->isChecked)
        return {order->modifiedDate, std::nullopt};
    const std::optional<DateTime> copy = baseOf(*kept);
    if (awaited) {
        // The server takes the send in flight before the next one: the next is made on it.
        if (copy)
            return {order->modifiedDate, std::nullopt};
        return {std::nullopt, order->modifiedDate};
    }
    if (copy)
        return {copy, std::nullopt};
    if (const std::optional<DateTime> own = ownOf(*kept))
        return {std::nullopt, own};
    const OrderState state = orderState(*kept);
    if (state == OrderState::refused || state == OrderState::notSent)
        return {};
    return {std::nullopt, order->modifiedDate};
}

bool PackTools::sameMoment(const DateTime &a, const DateTime &b)
{
    return DateTimes::micros(DateTimes::toMillis(a)) == DateTimes::micros(DateTimes::toMillis(b));
}

Pack PackTools::outdatedNotice(const Pack &submission, const Order &stored)
{
    Pack pack = submission;
    pack.type = outdatedType();
    pack.message = outdatedText();
    pack.object = QVariantList{stored.toJson()};
    return pack;
}

Pack PackTools::deletedNotice(const QString &orderId)
{
    Pack pack;
    pack.type = deletedType();
    pack.message = deletedText();
    pack.device = QStringLiteral("Server");
    pack.packId = orderId;
    pack.date = DateTimes::now();
    return pack;
}

Pack PackTools::storedNotice(const Order &stored)
{
    Order shown = stored;
    // Every device hears it: the customer stays at the till.
    shown.customer.reset();
    Pack pack;
    pack.type = storedType();
    pack.message = tillChangedText();
    pack.device = QStringLiteral("Server");
    pack.packId = stored.orderId;
    pack.object = QVariantList{shown.toJson()};
    pack.date = DateTimes::now();
    return pack;
}

PackTools::OrderState PackTools::orderState(const Pack &pack)
{
    const std::optional<Order> order = packToOrder(pack);
    if (order && order->isChecked && pack.message && *pack.message == deletedText())
        return OrderState::deleted;
    if (order && order->isChecked && pack.message && *pack.message == outdatedText())
        return OrderState::outdated;
    if (order && order->isChecked)
        return OrderState::confirmed;
    // Not confirmed: kept unsent, or as sent, or with the till's reason for refusing it
    // (a password, another waiter's order, an amount out of bounds, ...).
    const QString message = pack.message.value_or(QString());
    if (message == notSentText())
        return OrderState::notSent;
    if (message.isEmpty() || message == sentText())
        return OrderState::pending;
    return OrderState::refused;
}

PackTools::OrderState PackTools::liveState(const Pack &pack, bool awaiting, bool passedOver)
{
    return liveState(orderState(pack), awaiting, passedOver);
}

PackTools::OrderState PackTools::liveState(OrderState state, bool awaiting, bool passedOver)
{
    if (state == OrderState::confirmed && passedOver)
        return OrderState::unasked;
    return state == OrderState::pending && !awaiting ? OrderState::unconfirmed : state;
}

QString PackTools::ownerNote(const QString &owner)
{
    return QStringLiteral("این سفارش در صندوق به نام «") + StaffNames::ofUserName(owner) +
           QStringLiteral("» است و تنها با نام کاربری و رمز او فرستاده می‌شود؛ برای فرستادن، در صفحه «شبکه» نام کاربری «") +
           owner + QStringLiteral("» و رمز او را بنویسید");
}

QString PackTools::sentAsNote(const QString &owner)
{
    return QStringLiteral("به نام «") + StaffNames::ofUserName(owner) +
           QStringLiteral("» فرستاده شد و شاید صندوق آن را به نام او نگه دارد؛ تنها با نام کاربری و رمز او دوباره فرستاده "
                          "می‌شود: در صفحه «شبکه» نام کاربری «") +
           owner + QStringLiteral("» و رمز او را بنویسید");
}

QString PackTools::unaskedNote(const QString &owner)
{
    return QStringLiteral("صندوق وضعیت این سفارش را به کاربر کنونی نمی‌گوید؛ سفارش به نام «") + StaffNames::ofUserName(owner) +
           QStringLiteral("» است. برای به‌روز شدن آن، در صفحه «شبکه» نام کاربری «") + owner + QStringLiteral("» و رمز او را بنویسید");
}

QString PackTools::refusalReason(const QString &reason)
{
    return reason == rejectionText() ? reason + QStringLiteral("؛ ") + wrongCredentialText() : reason;
}

QString PackTools::checkWaitText(qint64 millis)
{
    const qint64 seconds = std::max<qint64>(1, (millis + 999) / 1000);
    return QStringLiteral("بررسی رمز تا ") + utils::toPersianDigits(QString::number(seconds)) +
           QStringLiteral(" ثانیه دیگر (پس از رمزهای اشتباه پیشین)");
}

Pack PackTools::waitNotice(const QString &packId, qint64 millis)
{
    Pack pack;
    pack.type = waitType();
    pack.device = QStringLiteral("Server");
    pack.packId = packId;
    pack.message = QStringLiteral("پس از رمزهای اشتباه پیشین، بررسی رمز این سفارش ") +
                   utils::toPersianDigits(QString::number((millis + 999) / 1000)) + QStringLiteral(" ثانیه صبر می‌کند");
    pack.object = QVariantList{QString::number(millis)};
    pack.date = DateTimes::now();
    return pack;
}

std::optional<qint64> PackTools::waitMillis(const Pack &pack)
{
    if (pack.type != waitType() || !pack.object || pack.object->size() != 1)
        return std::nullopt;
    bool ok = false;
    const qint64 millis = pack.object->first().toString().toLongLong(&ok);
    if (!ok || millis < 0 || millis > 24LL * 3600 * 1000)
        return std::nullopt;
    return millis;
}

QString PackTools::orderName(const Order &order)
{
    const bool takeaway = order.takeaway.value_or(false) || order.tableNumber.value_or(0) == 0;
    QString name = takeaway ? QStringLiteral("بیرون\u200cبر")
                            : QStringLiteral("میز ") + utils::toPersianDigits(QString::number(order.tableNumber.value_or(0)));
    // The time the order was taken, as its card shows it (not that of its last edit).
    name += QStringLiteral(" ساعت ") + JalaliTools::showHour(DateTimes::toQDateTime(order.orderDate).time());
    QStringList lines;
    for (const Item &line : order.items) {
        if (lines.size() == 2) {
            lines << QStringLiteral("…");
            break;
        }
        lines << line.itemName;
    }
    if (!lines.isEmpty())
        name += QStringLiteral(" (") + lines.join(QStringLiteral("، ")) + QLatin1Char(')');
    return name;
}

QString PackTools::refusalMessage(const Order &order, const QString &reason)
{
    return QStringLiteral("سفارش ") + orderName(order) + QStringLiteral(" توسط صندوق پذیرفته نشد: ") + refusalReason(reason);
}
