#pragma once

// What the order-taker's editor does on save: the order it describes, without payments
// or customer, goes into "pack_db" as an unconfirmed submission envelope under its
// orderId (replacing an earlier one) and, when the link is up, to the server.

#include <QString>

#include <memory>

#include "models/order.h"

class OrderEditorState;

class WaiterOrderSaver {
public:
    enum class Result {
        noLines,      // "لیست آیتم ها خالی است!": nothing stored
        sent,         // stored and sent: "سفارش ارسال شد !"
        notConnected, // stored, not sent: "ارتباط با سرور برقرار نیست!"
        failed,       // the store refused the write: nothing sent
    };

    static std::shared_ptr<Order> build(const OrderEditorState &state);
    static Result save(const OrderEditorState &state, QString *error = nullptr);
    // The name this computer gives itself on the link.
    static QString deviceName();

    static QString noLinesText() { return QStringLiteral("لیست آیتم ها خالی است!"); }
    static QString sentText() { return QStringLiteral("سفارش ارسال شد !"); }
    static QString notConnectedText() { return QStringLiteral("ارتباط با سرور برقرار نیست!"); }
};
