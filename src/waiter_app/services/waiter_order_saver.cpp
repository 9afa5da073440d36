#include "waiter_app/services/waiter_order_saver.h"

#include <QSysInfo>

#include <exception>

#include "common/time/clock.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "services/lan/client_provider.h"
#include "services/lan/pack_tools.h"
#include "services/yurn_boxes.h"

std::shared_ptr<Order> WaiterOrderSaver::build(const OrderEditorState &state)
{
    auto order = state.buildOrder();
    order->payments.clear();
    order->customer.reset();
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
    return ClientProvider::instance().sendPack(pack) ? Result::sent : Result::notConnected;
}
