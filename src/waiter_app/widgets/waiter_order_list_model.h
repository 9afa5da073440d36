#pragma once

// The orders kept on the order-taker device as cards: a confirmed order is teal with the
// badge "تایید شده" and the cashier's number; an order the cashier has not confirmed
// shows "در انتظار تایید" and no number (the device's own is only provisional); a refused
// one is red with the reason. Each card's action opens the editor ("ویرایش").

#include <vector>

#include "models/server_models/pack.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "services/lan/pack_tools.h"

class WaiterOrderListModel : public OrderListModel {
    Q_OBJECT
public:
    explicit WaiterOrderListModel(QObject *parent = nullptr);

    void setPacks(const std::vector<Pack> &packs);
    PackTools::OrderState stateAt(int row) const;
    QVariant data(const QModelIndex &index, int role) const override;

    // The card's title and its status chip.
    static QString titleText(const Order &order, PackTools::OrderState state);
    static QString stateText(const Pack &pack, PackTools::OrderState state);

private:
    std::vector<Pack> m_packs;
    std::vector<PackTools::OrderState> m_states;
};
