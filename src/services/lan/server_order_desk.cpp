#include "services/lan/server_order_desk.h"

#include <memory>
#include <stdexcept>

#include "registry/yurn.h"
#include "screens/orders_screen/services/order_tools.h"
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

Order ServerOrderDesk::parse(const Pack &submission)
{
    if (!submission.object || submission.object->size() != 1)
        throw std::runtime_error("an order envelope must carry exactly one order");
    const QVariant &element = submission.object->first();
    if (element.typeId() != QMetaType::QString)
        throw std::runtime_error("the order of an envelope must be a JSON text");
    Order incoming = Order::fromJson(element.toString());
    if (incoming.orderId.trimmed().isEmpty())
        throw std::runtime_error("the order carries no orderId");
    return incoming;
}

namespace {
// Whether the stored order belongs to this staff record. Orders stored before the server
// kept its own record carry the device's copy: its userName was the one checked then.
bool ownedBy(const Order &stored, const User &staff)
{
    if (!stored.user)
        return false;
    if (!stored.user->userId.isEmpty() && stored.user->userId == staff.userId)
        return true;
    return stored.user->userName && staff.userName && !staff.userName->isEmpty() && *stored.user->userName == *staff.userName;
}
} // namespace

ServerOrderDesk::Outcome ServerOrderDesk::receive(const Pack &submission)
{
    const Order incoming = parse(submission);
    return settle(submission, incoming, authenticate(incoming.user));
}

ServerOrderDesk::Outcome ServerOrderDesk::settle(const Pack &submission, const Order &incoming, const std::optional<User> &staff)
{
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
        *order = *stored;
        order->items = incoming.items;
        order->tableNumber = incoming.tableNumber;
        order->description = incoming.description;
        order->orderDate = incoming.orderDate;
        order->dueDate = incoming.dueDate;
        order->modifiedDate = incoming.modifiedDate;
        if (!order->billNumber)
            order->billNumber = OrderTools::getOrderNumber();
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
