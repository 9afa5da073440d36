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

std::optional<User> ServerOrderDesk::authenticate(const std::optional<User> &copy)
{
    if (!copy || !copy->userName || copy->userName->isEmpty())
        return std::nullopt;
    const auto users = YurnBoxes::getUsers().values();
    for (const auto &stored : users) {
        if (!stored || stored->userName != copy->userName)
            continue;
        if (stored->checkPassword(copy->password))
            return *stored;
    }
    return std::nullopt;
}

ServerOrderDesk::Outcome ServerOrderDesk::receive(const Pack &submission)
{
    if (!submission.object || submission.object->size() != 1)
        throw std::runtime_error("an order envelope must carry exactly one order");
    const QVariant &element = submission.object->first();
    if (element.typeId() != QMetaType::QString)
        throw std::runtime_error("the order of an envelope must be a JSON text");
    const Order incoming = Order::fromJson(element.toString());
    if (incoming.orderId.trimmed().isEmpty())
        throw std::runtime_error("the order carries no orderId");

    Outcome out;
    // The log keeps the envelope with the order re-encoded: an order's JSON form never
    // carries its user's password.
    out.logged = submission;
    out.logged.object = QVariantList{incoming.toJson()};

    const std::optional<User> staff = authenticate(incoming.user);
    if (!staff) {
        out.verdict = Verdict::unknownUser;
        return out;
    }

    auto orders = YurnBoxes::getOrders();
    const std::shared_ptr<Order> stored = orders.get(incoming.orderId.toStdString());
    auto order = std::make_shared<Order>();
    if (stored) {
        if (!stored->user || stored->user->userId != staff->userId) {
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
    if (order->user)
        order->user = order->user->withoutCredential();
    StockedSave::saveOrder(order);

    out.verdict = Verdict::accepted;
    out.number = *order->billNumber;
    out.reply = submission;
    out.reply.type = QStringLiteral("order");
    out.reply.object = QVariantList{order->toJson()};
    out.reply.message = confirmationText(out.number);
    out.logged = out.reply;
    return out;
}
