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

    void deletePack();
    void editOrder();

private:
    Pack m_pack;
    std::optional<Order> m_order;
};
