#include "waiter_app/services/waiter_order_saver.h"

#include <QSysInfo>

#include <exception>

#include "common/time/clock.h"
#include "models/record_id.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "services/lan/client_provider.h"
#include "services/lan/kept_order.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/amount_bounds.h"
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
    const bool another = user->userName && !user->userName->trimmed().isEmpty();
    user->userName = name;
    if (another || user->name.trimmed().isEmpty())
        user->name = name;
    AppProviders::user().setUser(user->withoutCredential());
}

bool WaiterOrderSaver::reachedTill(const std::optional<Pack> &kept)
{
    if (!kept || !PackTools::packToOrder(*kept))
        return false;
    if (KeptOrder::tillCopy(*kept) || KeptOrder::tillDeleted(*kept) || PackTools::baseOf(*kept) || PackTools::ownOf(*kept))
        return true;
    const PackTools::OrderState state = PackTools::orderState(*kept);
    // Refused: the till stored nothing of it, unless it holds it under another waiter.
    if (state == PackTools::OrderState::refused)
        return kept->message == PackTools::otherOwnerText();
    return state != PackTools::OrderState::notSent;
}

std::optional<User> WaiterOrderSaver::sender(const std::optional<User> &user, const std::optional<Pack> &kept)
{
    if (!user || !user->userName || user->userName->trimmed().isEmpty())
        return waiter();
    // (A new order carries the editor's own user.)
    return sender(user, !kept || reachedTill(kept));
}

std::optional<User> WaiterOrderSaver::sender(const std::optional<User> &user, bool reachedTill)
{
    if (!user || !user->userName || user->userName->trimmed().isEmpty())
        return waiter();
    // Kept earlier and never at the till: the waiter on the device now sends it.
    if (!reachedTill)
        if (std::optional<User> now = waiter())
            return now;
    return user;
}

std::optional<QString> WaiterOrderSaver::ownerOf(const std::optional<Pack> &kept)
{
    if (!reachedTill(kept))
        return std::nullopt;
    // The till holds it under the waiter of its copy, else of the send.
    std::optional<Order> order = KeptOrder::tillCopy(*kept);
    if (!order || !order->user)
        order = PackTools::packToOrder(*kept);
    const std::optional<User> now = waiter();
    if (!order || !order->user || !order->user->userName || order->user->userName->trimmed().isEmpty() || !now)
        return std::nullopt;
    const QString owner = order->user->userName->trimmed();
    return owner == now->userName->trimmed() ? std::nullopt : std::optional<QString>(owner);
}

std::shared_ptr<Order> WaiterOrderSaver::build(const OrderEditorState &state)
{
    auto order = state.buildOrder();
    order->payments.clear();
    order->customer.reset();
    std::optional<Pack> kept;
    try {
        if (YurnBoxes::isOpen(YurnBoxes::packDb))
            if (const auto stored = YurnBoxes::getPack().get(order->orderId.toStdString()))
                kept = *stored;
    } catch (const std::exception &) {
        // Unread: taken as never sent; the save reads it again and tells.
    }
    order->user = sender(order->user, kept);
    return order;
}

QString WaiterOrderSaver::deviceName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("client side device") : name;
}

WaiterOrderSaver::Opened WaiterOrderSaver::opened(const QString &orderId)
{
    Opened out;
    if (const auto stored = YurnBoxes::getPack().get(orderId.toStdString()))
        out.kept = *stored;
    out.awaited = ClientProvider::instance().isAwaiting(orderId);
    return out;
}

namespace {
std::optional<Order> orderOf(const WaiterOrderSaver::Opened &o)
{
    return o.kept ? PackTools::packToOrder(*o.kept) : std::nullopt;
}
bool deleted(const WaiterOrderSaver::Opened &o)
{
    return o.kept && PackTools::orderState(*o.kept) == PackTools::OrderState::deleted;
}
} // namespace

bool WaiterOrderSaver::copyChanged(const Opened &opened, const Opened &now)
{
    if (deleted(now) != deleted(opened))
        return true;
    const std::optional<Order> before = orderOf(opened);
    const std::optional<Order> after = orderOf(now);
    if (before.has_value() != after.has_value())
        return true;
    if (before && !ServerOrderDesk::sameEdits(*before, *after))
        return true;
    return tillSideChanged(opened, now);
}

bool WaiterOrderSaver::tillSideChanged(const Opened &opened, const Opened &now)
{
    // An edit the till has not stored stays as it was while the till's copy beside it
    // changes.
    if (!opened.kept || !now.kept || !KeptOrder::holdsEdit(*opened.kept) || !KeptOrder::holdsEdit(*now.kept))
        return false;
    if (KeptOrder::tillDeleted(*opened.kept) != KeptOrder::tillDeleted(*now.kept))
        return true;
    const std::optional<Order> before = KeptOrder::tillCopy(*opened.kept);
    const std::optional<Order> after = KeptOrder::tillCopy(*now.kept);
    if (!before || !after)
        return false;
    return !ServerOrderDesk::sameEdits(*before, *after);
}

PackTools::Base WaiterOrderSaver::baseFor(const Opened &opened, const Opened &now)
{
    // Deleted at the till: the edit names a copy, so the server refuses it rather than
    // taking it as new.
    if (deleted(now))
        return PackTools::baseFor(now.kept, false);
    // What the waiter edits is as the editor opened it: the copy kept now is as good a
    // base, and a later one (an earlier send of it confirmed since, say).
    if (!copyChanged(opened, now))
        return PackTools::baseFor(now.kept, now.awaited);
    return PackTools::baseFor(opened.kept, opened.awaited);
}

WaiterOrderSaver::Result WaiterOrderSaver::save(const OrderEditorState &state, QString *error)
{
    return save(state, std::nullopt, error);
}

WaiterOrderSaver::Result WaiterOrderSaver::save(const OrderEditorState &state, const std::optional<Opened> &opened,
                                                QString *error)
{
    if (state.lines().isEmpty())
        return Result::noLines;
    const auto order = build(state);
    // What the till would refuse never leaves the device: the amounts and what the lines
    // take of each ware (the till's stock is the till's to check).
    QString why = AmountBounds::orderRefusal(order->items, order->payments);
    if (why.isEmpty())
        why = AmountBounds::useRefusal(order->items);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return Result::refused;
    }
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
    Opened now;
    try {
        now = WaiterOrderSaver::opened(order->orderId);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return Result::failed;
    }
    // Another waiter's order goes out only under his name and password.
    if (held != Result::notConnected && ownerOf(now.kept))
        held = Result::otherWaiter;
    const PackTools::Base base = baseFor(opened.value_or(now), now);
    Pack pack = PackTools::submission(*order, deviceName(), DateTimes::fromQDateTime(Clock::now()), base);
    // The kept envelope says whether it left the device; the one on the wire always
    // carries the submission's own message.
    // The till's copy the device knows stays beside the edit until the till stores it.
    const std::optional<QVariant> tillSide = now.kept ? KeptOrder::tillSide(*now.kept) : std::nullopt;
    auto keep = [&](bool sent) {
        auto kept = std::make_shared<Pack>(pack);
        KeptOrder::setTillSide(*kept, tillSide);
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
