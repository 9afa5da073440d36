#pragma once

#include <QList>
#include <QPair>
#include <optional>

#include "common/widgets/custom_dialog.h"
#include "models/order.h"
#include "models/server_models/pack.h"

// The details of one order kept on the order-taker device, with "حذف" (the device's copy
// only) and "ویرایش".
class WaiterOrderInfoPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit WaiterOrderInfoPanel(const Pack &pack, QWidget *parent = nullptr);

    const std::optional<Order> &order() const { return m_order; }
    // The label and value rows the panel shows.
    static QList<QPair<QString, QString>> infoLines(const Pack &pack);

    // Said when "حذف" removed the order from this device: the till's copy stays.
    static QString deletedHereText()
    {
        return QStringLiteral("سفارش فقط از این دستگاه حذف شد؛ صندوق آن را نگه می‌دارد");
    }

    // What the till holds of an order the device keeps as `kept`: the order (it told the
    // device it stored it), an earlier version beside the waiter's edit not stored, nothing
    // since it deleted it, nothing since it never received it, nothing since it refused it,
    // or unknown (sent and not answered).
    enum class AtTill { kept, earlierKept, deleted, neverSent, refused, unanswered, refusedLines };
    static AtTill atTill(const Pack &kept, bool awaiting);
    // The question "حذف" asks first (none when the till keeps the order), and what is said
    // once the order is gone from the device.
    static QString deleteQuestion(AtTill held);
    static QString deletedText(AtTill held);
    // The envelope's type and message in the waiter's words.
    static QString typeWords(const QString &type);
    static QString messageWords(const QString &message);

    void deletePack();
    void editOrder();

private:
    // Removes the order from the device when it is still as the question showed it;
    // otherwise asks again about what it is now.
    void deleteAsked(const Pack &asked);
    void deleteNow(const Pack &kept);
    Pack m_pack;
    std::optional<Order> m_order;
};
