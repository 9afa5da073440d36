#include "waiter_app/services/waiter_order_saver.h"

#include <QSysInfo>

#include <exception>

#include "common/time/clock.h"
#include "models/record_id.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "services/lan/client_provider.h"
#include "services/lan/pack_tools.h"
#include "services/yurn_boxes.h"

std::optional<User> WaiterOrderSaver::waiter()
{
    const std::optional<User> &active = AppProviders::user().activeUser;
    if (active && active->userName && !active->userName->trimmed().isEmpty())
        return active->withoutCredential();
    return std::nullopt;
}

void WaiterOrderSaver::setWaiterName(const QString &userName)
{
    const QString name = userName.trimmed();
    std::optional<User> user = AppProviders::user().activeUser;
    if (!user) {
        user = User();
        user->userId = newRecordId();
        user->userType = QStringLiteral("waiter");
    }
    if (user->userName == name)
        return;
    user->userName = name;
    if (user->name.trimmed().isEmpty())
        user->name = name;
    AppProviders::user().setUser(user->withoutCredential());
}

std::shared_ptr<Order> WaiterOrderSaver::build(const OrderEditorState &state)
{
    auto order = state.buildOrder();
    order->payments.clear();
    order->customer.reset();
    if (!order->user || !order->user->userName || order->user->userName->trimmed().isEmpty())
        order->user = waiter();
    return order;
}

QString WaiterOrderSaver::deviceName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("client side device") : name;
}

WaiterOrderSaver::Result WaiterOrderSaver::save(const OrderEditorState &state, QString *error)
{
    if (state.lines().isEmpty())
        return Result::noLines;
    const auto order = build(state);
    ClientProvider &client = ClientProvider::instance();
    // What will stop the order from leaving the device, known before it is kept.
    Result held = Result::sent;
    if (!client.isConnected())
        held = Result::notConnected;
    else if (!order->user)
        held = Result::noUser;
    else if (!client.hasStaffPassword())
        held = Result::noPassword;
    // An edit names the copy it was made on, so the server never puts it over a change
    // made since.
    std::optional<Pack> kept;
    try {
        if (const auto stored = YurnBoxes::getPack().get(order->orderId.toStdString()))
            kept = *stored;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Result::failed;
    }
    Pack pack = PackTools::submission(*order, deviceName(), DateTimes::fromQDateTime(Clock::now()), PackTools::nextBase(kept));
    // The kept envelope says whether it left the device; the one on the wire always
    // carries the submission's own message.
    auto keep = [&](bool sent) {
        auto kept = std::make_shared<Pack>(pack);
        if (!sent)
            kept->message = PackTools::notSentText();
        YurnBoxes::getPack().put(pack.packId.toStdString(), kept);
    };
    try {
        keep(held == Result::sent);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Result::failed;
    }
    if (held != Result::sent)
        return held;
    if (client.sendPack(pack))
        return Result::sent;
    try {
        keep(false);
    } catch (const std::exception &e) {
        // Kept as sent: its card then says it was not confirmed, which is as safe.
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return Result::notConnected;
}
