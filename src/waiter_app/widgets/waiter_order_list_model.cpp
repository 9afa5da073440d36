#include "waiter_app/widgets/waiter_order_list_model.h"

#include <QColor>

#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"

WaiterOrderListModel::WaiterOrderListModel(QObject *parent) : OrderListModel(Look::boardCard, parent) {}

void WaiterOrderListModel::setPacks(const std::vector<Pack> &packs)
{
    m_packs = packs;
    m_states.clear();
    std::vector<std::shared_ptr<Order>> orders;
    for (const Pack &p : packs) {
        orders.push_back(std::make_shared<Order>(PackTools::packToOrder(p).value_or(Order())));
        m_states.push_back(PackTools::orderState(p));
    }
    setOrders(std::move(orders));
}

PackTools::OrderState WaiterOrderListModel::stateAt(int row) const
{
    return row >= 0 && row < int(m_states.size()) ? m_states[size_t(row)] : PackTools::OrderState::pending;
}

QString WaiterOrderListModel::titleText(const Order &order, PackTools::OrderState state)
{
    if (state == PackTools::OrderState::confirmed)
        return QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(order.billNumber.value_or(0)));
    return QStringLiteral("سفارش ") + placeText(order, Look::boardCard);
}

QString WaiterOrderListModel::stateText(const Pack &pack, PackTools::OrderState state)
{
    switch (state) {
    case PackTools::OrderState::confirmed:
        return PackTools::confirmedText();
    case PackTools::OrderState::refused:
        return PackTools::refusedText() + QStringLiteral(": ") + pack.message.value_or(QString());
    case PackTools::OrderState::pending:
        break;
    }
    return PackTools::pendingText();
}

QVariant WaiterOrderListModel::data(const QModelIndex &index, int role) const
{
    const auto order = orderAt(index.row());
    if (!order || index.row() >= int(m_packs.size()))
        return OrderListModel::data(index, role);
    const PackTools::OrderState state = m_states[size_t(index.row())];
    const Pack &pack = m_packs[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleText(*order, state) + utils::listSeparator() + stateText(pack, state);
    case CardRoles::Title:
        return titleText(*order, state);
    case CardRoles::Chips:
        if (state == PackTools::OrderState::confirmed)
            return QStringList{placeText(*order, Look::boardCard), stateText(pack, state)};
        return QStringList{stateText(pack, state)};
    case CardRoles::Strip:
        if (state == PackTools::OrderState::confirmed)
            return KitStyle::teal();
        return state == PackTools::OrderState::refused ? QColor(0xC6, 0x28, 0x28) : QColor(0x78, 0x90, 0x9C);
    case CardRoles::Highlight:
        if (state == PackTools::OrderState::confirmed)
            return QColor(0xE0, 0xF2, 0xF1);
        return state == PackTools::OrderState::refused ? QColor(0xFF, 0xEB, 0xEE) : QVariant();
    case CardRoles::Actions:
        return QStringList{QStringLiteral("edit")};
    case CardRoles::ActionColors:
        return QVariantList{QColor(0xF4, 0x51, 0x1E)};
    case Qt::ToolTipRole:
        return QStringLiteral("ویرایش");
    }
    return OrderListModel::data(index, role);
}
