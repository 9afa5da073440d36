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
    const Pack pack = PackTools::submission(*order, deviceName(), DateTimes::fromQDateTime(Clock::now()));
    try {
        YurnBoxes::getPack().put(pack.packId.toStdString(), std::make_shared<Pack>(pack));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Result::failed;
    }
    ClientProvider &client = ClientProvider::instance();
    if (!client.isConnected())
        return Result::notConnected;
    if (!order->user)
        return Result::noUser;
    if (!client.hasStaffPassword())
        return Result::noPassword;
    return client.sendPack(pack) ? Result::sent : Result::notConnected;
}
