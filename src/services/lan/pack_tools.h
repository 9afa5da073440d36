#pragma once

// PackTools: the order-taker's view of its "pack_db": orders kept as envelopes, their
// list filter and sort, the provisional number of a new order, and the submission
// envelope with the credential added only on the wire.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "models/order.h"
#include "models/server_models/pack.h"

class PackTools {
public:
    // The order of an "order" envelope (its first element), or none.
    static std::optional<Order> packToOrder(const Pack &pack);

    // The envelopes whose order's table number or order number contains the search
    // (lower-cased, blanks removed, Persian and Arabic digits read as digits), sorted in
    // descending order by the label: "تاریخ ثبت", "تاریخ ویرایش", "شماره فاکتور",
    // "شماره میز", "تاریخ تسویه"; any other label keeps the given order.
    static std::vector<Pack> filterList(std::vector<Pack> list, const QString &search, const QString &sort);
    static QStringList sortLabels();

    // The highest billNumber among the orders of "pack_db"'s "order" envelopes, plus 1.
    static std::int64_t getOrderNumber();
    static std::int64_t nextNumber(const std::vector<Pack> &packs);

    // The "order" envelopes of "pack_db" in key order.
    static std::vector<Pack> storedOrderPacks();

    // The submission envelope of an order: type "order", message "سفارش ارسال شد",
    // packId the orderId, one element (the order's JSON text, without any credential).
    static Pack submission(const Order &order, const QString &device, const DateTime &date);

    // What the server has said about an order kept on this device: nothing yet, confirmed
    // (with its number), or refused (the kept envelope's message holds the reason).
    enum class OrderState { pending, confirmed, refused };
    static OrderState orderState(const Pack &pack);
    static QString rejectionText() { return QStringLiteral("کاربر احراز نشد"); }
    static QString pendingText() { return QStringLiteral("در انتظار تایید"); }
    static QString confirmedText() { return QStringLiteral("تایید شده"); }
    static QString refusedText() { return QStringLiteral("رد شد"); }
    // How the waiter is told of a refusal: the order by its table (or take-away), time
    // and first lines, then the reason.
    static QString refusalMessage(const Order &order, const QString &reason);
    // The order's short name: "میز ۴" or "بیرون‌بر", its time and up to two line names.
    static QString orderName(const Order &order);

    // The text put on the wire for an envelope: for an order submission, the order's user
    // copy carries `typedPassword`; every other envelope is its plain JSON text.
    static QString wireText(const Pack &pack, const QString &typedPassword);
};
