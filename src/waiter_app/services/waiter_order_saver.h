#pragma once

// What the order-taker's editor does on save: the order it describes, without payments
// or customer, goes into "pack_db" as an unconfirmed submission envelope under its
// orderId (replacing an earlier one) and, when the link is up and the waiter is known, to
// the server. The order's user is the editor's, or the device's waiter when it has none
// (an order made before the waiter was set) or when the order never reached the till (an
// earlier waiter's order saved offline, or refused: the till has none of it, and the
// waiter on the device now sends it as his). An order the till may hold goes out only as
// the waiter it was made by: under another waiter it is kept, not sent (otherWaiter),
// and its card says whose it is and how to send it. The waiter is known when a user name is set
// and its password typed since the program started; otherwise the order is kept and the
// editor asks for what is missing before sending. An order kept without being sent says
// so in its envelope's message (PackTools::notSentText()), so its card tells the waiter.
// An order the device kept before goes out naming the copy it was edited on
// (PackTools::baseFor), so the server refuses it instead of undoing a change made since.
// That is the copy the editor opened: when the device's copy changes while the editor is
// open (a confirmation of another device's edit, the till's change, an answer to an
// earlier send), the edit still names the copy it was made on, unless the change left
// what the waiter edits as it was (an own earlier send confirmed, a payment at the till).
// The kept envelope holds the edit beside the till's copy the device last heard of
// (KeptOrder): a message from the till changes that copy and never the edit.

#include <QString>

#include <memory>
#include <optional>

#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/user.h"
#include "services/lan/pack_tools.h"

class OrderEditorState;

class WaiterOrderSaver {
public:
    enum class Result {
        noLines,      // "لیست آیتم‌ها خالی است!": nothing stored
        sent,         // stored and sent: the server's answer is the message (sentText() when late)
        notConnected, // stored, not sent: "ارتباط با سرور برقرار نیست!"
        noUser,       // stored, not sent: no waiter's user name on this device
        noPassword,   // stored, not sent: the waiter's password was not typed
        otherWaiter,  // stored, not sent: the till may hold it under another waiter (ownerOf)
        failed,       // the store refused the write: nothing sent
        refused,      // an amount beyond its bound (AmountBounds), named in `error`: nothing
                      // kept, nothing sent
    };

    // What an editor opened: the device's envelope of the order then (none for a new
    // order) and whether a send of it was awaited then.
    struct Opened {
        std::optional<Pack> kept;
        bool awaited = false;
    };
    // The device's envelope of the order now; throws when the box cannot be read.
    static Opened opened(const QString &orderId);
    // The base of an edit of the copy `opened` saved now that the device keeps `now`.
    static PackTools::Base baseFor(const Opened &opened, const Opened &now);
    // Whether the device's copy changed since the editor opened it in what the waiter
    // sees (lines, table, description, dates) or in being deleted at the till.
    static bool copyChanged(const Opened &opened, const Opened &now);
    // Whether the till's copy beside an edit not stored changed (or was deleted) since.
    static bool tillSideChanged(const Opened &opened, const Opened &now);

    static std::shared_ptr<Order> build(const OrderEditorState &state);
    // Saves the editor's order, made on the copy the editor opened (none: the copy kept now).
    static Result save(const OrderEditorState &state, QString *error = nullptr);
    static Result save(const OrderEditorState &state, const std::optional<Opened> &opened, QString *error = nullptr);
    // The name this computer gives itself on the link.
    static QString deviceName();

    // The device's waiter (the active user) when it has a user name.
    static std::optional<User> waiter();
    // Whether an order kept as `kept` may be held by the till: it went out (and was not
    // refused: a refused send stored nothing, unless the till holds the order under
    // another waiter), or the till told of it.
    static bool reachedTill(const std::optional<Pack> &kept);
    // The user an order with the user copy `user`, kept as `kept`, goes out under: its
    // own, or the device's waiter for an order without a user name or one kept earlier
    // that never reached the till.
    static std::optional<User> sender(const std::optional<User> &user, const std::optional<Pack> &kept);
    // The same, knowing already whether the order reached the till.
    static std::optional<User> sender(const std::optional<User> &user, bool reachedTill);
    // The user name of the waiter an order kept as `kept` must go out under when that is
    // not the device's waiter now (the till may hold it under him); none otherwise.
    static std::optional<QString> ownerOf(const std::optional<Pack> &kept);
    // Makes `userName` the device's waiter, keeping the rest of the active user (the name
    // shown follows a user name that changed: it was the earlier waiter's).
    static void setWaiterName(const QString &userName);

    static QString noLinesText() { return QStringLiteral("لیست آیتم‌ها خالی است!"); }
    // Said of an order that went out and whose answer has not come yet.
    static QString sentText() { return QStringLiteral("سفارش ارسال شد؛ در انتظار تایید صندوق"); }
    static QString notConnectedText() { return QStringLiteral("ارتباط با سرور برقرار نیست!"); }
    static QString notSentText() { return QStringLiteral("سفارش روی دستگاه ذخیره شد ولی ارسال نشد"); }
    // Said when an order is kept, not sent, because it is `owner`'s.
    static QString otherWaiterText(const QString &owner) { return notSentText() + QStringLiteral("؛ ") + PackTools::ownerNote(owner); }
};
