#pragma once

// What the order-taker's editor does on save: the order it describes, without payments
// or customer, goes into "pack_db" as an unconfirmed submission envelope under its
// orderId (replacing an earlier one) and, when the link is up and the waiter is known, to
// the server. The order's user is the editor's, or the device's waiter when it has none
// (an order made before the waiter was set). The waiter is known when a user name is set
// and its password typed since the program started; otherwise the order is kept and the
// editor asks for what is missing before sending. An order kept without being sent says
// so in its envelope's message (PackTools::notSentText()), so its card tells the waiter.
// An order the device kept before goes out naming the copy it was edited on
// (PackTools::nextBase), so the server refuses it instead of undoing a change made since.

#include <QString>

#include <memory>
#include <optional>

#include "models/order.h"
#include "models/user.h"

class OrderEditorState;

class WaiterOrderSaver {
public:
    enum class Result {
        noLines,      // "لیست آیتم‌ها خالی است!": nothing stored
        sent,         // stored and sent: the server's answer is the message (sentText() when late)
        notConnected, // stored, not sent: "ارتباط با سرور برقرار نیست!"
        noUser,       // stored, not sent: no waiter's user name on this device
        noPassword,   // stored, not sent: the waiter's password was not typed
        failed,       // the store refused the write: nothing sent
    };

    static std::shared_ptr<Order> build(const OrderEditorState &state);
    static Result save(const OrderEditorState &state, QString *error = nullptr);
    // The name this computer gives itself on the link.
    static QString deviceName();

    // The device's waiter (the active user) when it has a user name.
    static std::optional<User> waiter();
    // Makes `userName` the device's waiter, keeping the rest of the active user.
    static void setWaiterName(const QString &userName);

    static QString noLinesText() { return QStringLiteral("لیست آیتم‌ها خالی است!"); }
    // Said of an order that went out and whose answer has not come yet.
    static QString sentText() { return QStringLiteral("سفارش ارسال شد؛ در انتظار تایید صندوق"); }
    static QString notConnectedText() { return QStringLiteral("ارتباط با سرور برقرار نیست!"); }
    static QString notSentText() { return QStringLiteral("سفارش روی دستگاه ذخیره شد ولی ارسال نشد"); }
};
