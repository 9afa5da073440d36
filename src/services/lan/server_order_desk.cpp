#include "services/lan/server_order_desk.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "constants/bidi_text.h"
#include "constants/error_reasons.h"
#include "constants/utils.h"
#include "models/json_fields.h"
#include "registry/yurn.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/deleted_orders.h"
#include "services/lan/pack_tools.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"

QString ServerOrderDesk::confirmationText(std::int64_t number)
{
    return QStringLiteral("سفارش ") + QString::number(number) + QStringLiteral("دریافت شد");
}

std::vector<User> ServerOrderDesk::staffSnapshot()
{
    std::vector<User> out;
    for (const auto &stored : YurnBoxes::getUsers().values())
        if (stored)
            out.push_back(*stored);
    return out;
}

std::optional<User> ServerOrderDesk::authenticate(const std::optional<User> &copy, const std::vector<User> &staff)
{
    if (!copy || !copy->userName || copy->userName->isEmpty())
        return std::nullopt;
    for (const User &stored : staff) {
        if (stored.userName != copy->userName)
            continue;
        if (stored.checkPassword(copy->password))
            return stored;
    }
    return std::nullopt;
}

namespace {
QString grouped(double bound) { return AmountBounds::grouped(bound); }

QString tillRefuses(const QString &why) { return QStringLiteral("صندوق این سفارش را نپذیرفت: ") + why; }

// The refusal of one field: "«قیمت فروش» سطر ۲ (چای) پذیرفته نیست: ..."
QString fieldRefusal(const QString &field, const QString &where, const QString &rule)
{
    return tillRefuses(AmountBounds::refusal(field, where, rule));
}

// Why the number under `key` breaks its bounds (empty: it keeps them). Not present and
// not `required`: nothing to check.
QString numberRefusal(const JsonMap &record, const char *key, bool required, double low, double high, bool aboveLow)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
        if (!required)
            return QString();
        return QStringLiteral("عددی ندارد");
    }
    if (!it->is_number())
        return QStringLiteral("عدد نیست");
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < low || value > high || (aboveLow && value == low)) {
        const QString from = low < 0 ? QStringLiteral("منفی ") + grouped(-low) : grouped(low);
        return aboveLow ? QStringLiteral("باید بیشتر از ") + from + QStringLiteral(" و تا ") + grouped(high) + QStringLiteral(" باشد")
                        : QStringLiteral("باید از ") + from + QStringLiteral(" تا ") + grouped(high) + QStringLiteral(" باشد");
    }
    return QString();
}
// Why a line's recipe would move the till's stock beyond its bounds (empty: it keeps
// them). Each ingredient's demand takes what the till's own ingredient field takes, and
// what the line takes of it (demand × the line's quantity, already held to its bounds)
// stays within the largest stock a ware's field holds.
QString ingredientRefusal(const JsonMap &line, const QString &where)
{
    const auto ingredients = line.find("ingredients");
    if (ingredients == line.end() || !ingredients->is_array())
        return QString(); // none, or the order's own reading refuses them
    static const QString field = QStringLiteral("مقدار مورد استفاده");
    const double quantity = line.at("quantity").get<double>();
    for (const JsonMap &ingredient : *ingredients) {
        if (!ingredient.is_object())
            continue;
        QString at = where;
        if (const auto name = ingredient.find("wareName"); name != ingredient.end() && name->is_string() && !name->get<std::string>().empty())
            at += QStringLiteral(" برای ") + BidiText::isolate(QString::fromStdString(name->get<std::string>()).left(40));
        if (const QString rule = numberRefusal(ingredient, "demand", false, 0, ServerOrderDesk::maxQuantity, false); !rule.isEmpty())
            return fieldRefusal(field, at, rule);
        const auto demand = ingredient.find("demand");
        if (demand == ingredient.end() || demand->is_null())
            continue;
        const double used = demand->get<double>() * quantity;
        if (!std::isfinite(used) || used > ServerOrderDesk::maxStock)
            return fieldRefusal(field, at,
                                QStringLiteral("مصرف سطر (مقدار × مقدار مورد استفاده) باید تا ") + grouped(ServerOrderDesk::maxStock) +
                                    QStringLiteral(" باشد"));
    }
    return QString();
}
} // namespace

QString ServerOrderDesk::unstoredText(const std::exception &error)
{
    if (ErrorReasons::causeOf(error) == ErrorReasons::Cause::diskFull)
        return QStringLiteral("دیسک صندوق پر است و این سفارش ذخیره نشد؛ کمی بعد دوباره ارسال کنید.");
    return QStringLiteral("صندوق نتوانست این سفارش را ذخیره کند و چیزی از آن ذخیره نشد؛ کمی بعد دوباره ارسال کنید.");
}

Pack ServerOrderDesk::unstoredRefusal(const Pack &submission, const std::exception &error)
{
    Pack refusal;
    refusal.type = QStringLiteral("respond");
    refusal.device = QStringLiteral("Server");
    refusal.message = unstoredText(error);
    refusal.packId = submission.packId;
    refusal.date = submission.date;
    return refusal;
}

QString ServerOrderDesk::describe(const Order &order)
{
    QStringList parts;
    if (order.billNumber && *order.billNumber > 0)
        parts << QStringLiteral("سفارش شمارهٔ ") + utils::toPersianDigits(QString::number(*order.billNumber));
    else
        parts << QStringLiteral("سفارش تازه");
    if (order.takeaway.value_or(false))
        parts << QStringLiteral("بیرون‌بر");
    else if (order.tableNumber)
        parts << QStringLiteral("میز ") + utils::toPersianDigits(QString::number(*order.tableNumber));
    if (order.user) {
        QString name = order.user->name.trimmed();
        if (name.isEmpty())
            name = order.user->userName.value_or(QString()).trimmed();
        if (!name.isEmpty())
            parts << name;
    }
    return parts.join(QStringLiteral("، "));
}

QString ServerOrderDesk::amountRefusal(const JsonMap &map)
{
    struct Bound {
        const char *key;
        const char *field;
        bool required;
        double low, high;
        bool aboveLow = false;
    };
    static const Bound lineBounds[] = {
        {"sale", "قیمت فروش", true, 0, maxAmount},
        {"quantity", "مقدار", true, 0, maxQuantity, true},
        {"discount", "تخفیف", false, 0, 100},
        {"tax", "مالیات", false, 0, 100},
        {"sale2", "قیمت فروش ۲", false, 0, maxAmount},
        {"sale3", "قیمت فروش ۳", false, 0, maxAmount},
        {"sale4", "قیمت فروش ۴", false, 0, maxAmount},
        {"sale5", "قیمت فروش ۵", false, 0, maxAmount},
    };
    const auto rows = [&](const char *key) -> const JsonMap * {
        const auto it = map.find(key);
        return it != map.end() && it->is_array() ? &*it : nullptr;
    };
    if (const JsonMap *lines = rows("items")) {
        int row = 0;
        for (const JsonMap &line : *lines) {
            ++row;
            if (!line.is_object())
                continue; // the order's own reading refuses it
            // Named as typed, in a run of its own, and never at length.
            const auto name = line.find("itemName");
            const QString where = AmountBounds::rowLabel(
                row, name != line.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString());
            for (const Bound &b : lineBounds) {
                const QString rule = numberRefusal(line, b.key, b.required, b.low, b.high, b.aboveLow);
                if (!rule.isEmpty())
                    return fieldRefusal(QString::fromUtf8(b.field), where, rule);
            }
            if (const QString refusal = ingredientRefusal(line, where); !refusal.isEmpty())
                return refusal;
        }
    }
    if (const JsonMap *payments = rows("payments")) {
        int row = 0;
        for (const JsonMap &payment : *payments) {
            ++row;
            if (!payment.is_object())
                continue;
            const QString rule = numberRefusal(payment, "amount", true, -maxAmount, maxAmount, false);
            if (!rule.isEmpty())
                return fieldRefusal(QStringLiteral("مبلغ پرداخت"), QStringLiteral("ردیف ") + utils::toPersianDigits(QString::number(row)),
                                    rule);
        }
    }
    return QString();
}

ServerOrderDesk::Submission ServerOrderDesk::parse(const Pack &submission)
{
    if (!submission.object || submission.object->size() != 1)
        throw std::runtime_error("an order envelope must carry exactly one order");
    const QVariant &element = submission.object->first();
    if (element.typeId() != QMetaType::QString)
        throw std::runtime_error("the order of an envelope must be a JSON text");
    const JsonMap map = JsonFields::parseObject(element.toString());
    // Amounts out of bounds are refused with a reply that names them, before the order's
    // own reading meets them.
    const QString refusal = amountRefusal(map);
    Submission incoming{refusal.isEmpty() ? Order::fromMap(map) : Order(), JsonFields::optDateStrict(map, PackTools::baseKey),
                        JsonFields::optDateStrict(map, PackTools::ownKey), refusal, PackTools::readsOtherOwner(map)};
    if (!refusal.isEmpty()) {
        // Only what the answer needs: whose order, by which id.
        incoming.order.orderId = JsonFields::textOr(map, "orderId");
        incoming.order.user = optUserFromMap(map, "user");
    } else if (!std::isfinite(incoming.order.payable())) {
        incoming.refusal = tillRefuses(QStringLiteral("جمع آن عددی نیست که صندوق نگه دارد"));
    } else if (QString why = AmountBounds::orderRefusal(incoming.order.items, incoming.order.payments); !why.isEmpty()) {
        incoming.refusal = tillRefuses(why);
    } else if (QString use = AmountBounds::useRefusal(incoming.order.items); !use.isEmpty()) {
        incoming.refusal = tillRefuses(use);
    }
    if (incoming.order.orderId.trimmed().isEmpty())
        throw std::runtime_error("the order carries no orderId");
    return incoming;
}

bool ServerOrderDesk::sameEdits(const Order &incoming, const Order &stored)
{
    if (incoming.items.size() != stored.items.size())
        return false;
    for (qsizetype i = 0; i < incoming.items.size(); ++i)
        if (incoming.items[i].asOrderLine().toMap() != stored.items[i].asOrderLine().toMap())
            return false;
    const auto sameOptional = [](const std::optional<DateTime> &a, const std::optional<DateTime> &b) {
        return a.has_value() == b.has_value() && (!a || PackTools::sameMoment(*a, *b));
    };
    return incoming.tableNumber == stored.tableNumber && incoming.takeaway.value_or(false) == stored.takeaway.value_or(false)
           && incoming.description.value_or(QString()) == stored.description.value_or(QString())
           && PackTools::sameMoment(incoming.orderDate, stored.orderDate) && sameOptional(incoming.dueDate, stored.dueDate);
}

// Orders stored before the server kept its own record carry the device's copy: its
// userName was the one checked then.
bool ServerOrderDesk::ownedBy(const Order &stored, const User &staff)
{
    if (!stored.user)
        return false;
    if (!stored.user->userId.isEmpty() && stored.user->userId == staff.userId)
        return true;
    return stored.user->userName && staff.userName && !staff.userName->isEmpty() && *stored.user->userName == *staff.userName;
}

ServerOrderDesk::Outcome ServerOrderDesk::receive(const Pack &submission)
{
    const Submission incoming = parse(submission);
    return settle(submission, incoming, authenticate(incoming.order.user));
}

ServerOrderDesk::Outcome ServerOrderDesk::settle(const Pack &submission, const Submission &sent, const std::optional<User> &staff)
{
    const Order &incoming = sent.order;
    Outcome out;
    // The log keeps the envelope without its payload (and so without the password the
    // order's user copy carried).
    out.logged = submission;
    out.logged.object.reset();

    if (!staff) {
        out.verdict = Verdict::unknownUser;
        return out;
    }
    // An amount out of the till's bounds: nothing stored, the reason names it.
    const auto refuse = [&](const QString &why) {
        out.verdict = Verdict::invalid;
        out.reply.type = QStringLiteral("respond");
        out.reply.device = QStringLiteral("Server");
        out.reply.packId = submission.packId;
        out.reply.date = submission.date;
        out.reply.message = why;
        out.logged = out.reply;
        return out;
    };
    if (!sent.refusal.isEmpty())
        return refuse(sent.refusal);

    auto orders = YurnBoxes::getOrders();
    const std::shared_ptr<Order> stored = orders.get(incoming.orderId.toStdString());
    auto order = std::make_shared<Order>();
    if (stored) {
        if (!ownedBy(*stored, *staff)) {
            out.verdict = Verdict::otherUser;
            return out;
        }
        // Made on an older copy than the stored one: putting it over would undo what
        // changed since. The device gets the stored order instead.
        const std::optional<DateTime> &named = sent.base ? sent.base : sent.own;
        if (named && !PackTools::sameMoment(*named, stored->modifiedDate) && !sameEdits(incoming, *stored)) {
            out.verdict = Verdict::outdated;
            out.number = stored->billNumber.value_or(0);
            out.reply = PackTools::outdatedNotice(submission, *stored);
            out.logged = out.reply;
            out.logged.object.reset();
            return out;
        }
        *order = *stored;
        order->items = incoming.items;
        order->tableNumber = incoming.tableNumber;
        order->takeaway = incoming.takeaway;
        order->description = incoming.description;
        order->orderDate = incoming.orderDate;
        order->dueDate = incoming.dueDate;
        order->modifiedDate = incoming.modifiedDate;
        if (!order->billNumber)
            order->billNumber = OrderTools::getOrderNumber();
    } else if (sent.base || DeletedOrders::wasDeleted(incoming.orderId)) {
        // Made on a copy of an order the till no longer holds, or an order the till stored
        // and deleted since (sent again after its answer was lost): storing it would bring
        // back what the till deleted (and take its stock again).
        out.verdict = Verdict::deleted;
        out.reply = PackTools::deletedNotice(incoming.orderId);
        out.reply.device = submission.device;
        out.reply.date = submission.date;
        out.logged = out.reply;
        return out;
    } else {
        *order = incoming;
        order->billNumber = OrderTools::getOrderNumber();
    }
    // The stock it leaves, read now, as the save will move it.
    if (QString why = AmountBounds::stockRefusal(stored ? stored->items : QList<Item>(), order->items); !why.isEmpty())
        return refuse(tillRefuses(why));
    // The order belongs to the server's own staff record, never to the device's copy.
    order->user = staff->withoutCredential();
    StockedSave::saveOrder(order);

    out.verdict = Verdict::accepted;
    out.number = *order->billNumber;
    out.reply = submission;
    out.reply.type = QStringLiteral("order");
    out.reply.object = QVariantList{order->toJson()};
    out.reply.message = confirmationText(out.number);
    out.logged = out.reply;
    out.logged.object.reset();
    return out;
}
