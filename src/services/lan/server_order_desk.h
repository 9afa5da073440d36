#pragma once

// ServerOrderDesk: what the main program does with an order envelope from an order-taker.
//
// The envelope must carry exactly one order text. The order's staff user copy is checked
// against "user_db": some stored staff user with the same userName must accept the typed
// password the copy carries, by the staff login's own check (a stored hash sent as the
// password proves nothing). A new order takes the next order number; a resent one (its
// orderId already stored) is accepted only from the staff user who first sent it and
// keeps the stored order's number, payments and customer: only what an order-taker edits
// (lines, table, description, dates) is replaced. The order and its stock move are saved
// together (StockedSave). The password never reaches the store, a log or a broadcast.

#include <QString>

#include <optional>

#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/user.h"

class ServerOrderDesk {
public:
    enum class Verdict { accepted, unknownUser, otherUser };

    struct Outcome {
        Verdict verdict = Verdict::unknownUser;
        Pack reply;        // accepted: the confirmation to broadcast
        Pack logged;       // the envelope as the log keeps it (never with a password)
        std::int64_t number = 0;
    };

    // Throws (std::exception) when the envelope's payload is not one order text or the
    // text is not an order; nothing is stored then.
    static Outcome receive(const Pack &submission);

    // The stored staff user the order's user copy proves to be, if any.
    static std::optional<User> authenticate(const std::optional<User> &copy);

    // "سفارش <n>دریافت شد"
    static QString confirmationText(std::int64_t number);
    static QString rejectionText() { return QStringLiteral("کاربر احراز نشد"); }
};
