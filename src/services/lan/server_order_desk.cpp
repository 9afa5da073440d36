#include "services/lan/server_order_desk.h"

#include <memory>
#include <stdexcept>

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

ServerOrderDesk::Submission ServerOrderDesk::parse(const Pack &submission)
{
    if (!submission.object || submission.object->size() != 1)
        throw std::runtime_error("an order envelope must carry exactly one order");
    const QVariant &element = submission.object->first();
    if (element.typeId() != QMetaType::QString)
        throw std::runtime_error("the order of an envelope must be a JSON text");
    const JsonMap map = JsonFields::parseObject(element.toString());
    Submission incoming{Order::fromMap(map), JsonFields::optDateStrict(map, PackTools::baseKey),
                        JsonFields::optDateStrict(map, PackTools::ownKey)};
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
