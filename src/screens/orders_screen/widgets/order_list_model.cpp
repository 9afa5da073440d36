#include "screens/orders_screen/widgets/order_list_model.h"

#include <QColor>

#include "common/time/jalali_tools.h"
#include "common/time/time.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"

OrderListModel::OrderListModel(Look look, QObject *parent) : QAbstractListModel(parent), m_look(look) {}

int OrderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_orders.size()); }

void OrderListModel::setOrders(std::vector<std::shared_ptr<Order>> orders)
{
    beginResetModel();
    m_orders = std::move(orders);
    m_lazy.clear();
    m_fetch = nullptr;
    endResetModel();
}

void OrderListModel::setLazyRows(std::vector<LazyRow> rows, Fetch fetch)
{
    beginResetModel();
    m_orders.assign(rows.size(), nullptr);
    m_lazy = std::move(rows);
    m_fetch = std::move(fetch);
    endResetModel();
}

std::shared_ptr<Order> OrderListModel::orderAt(int row) const
{
    if (row < 0 || row >= int(m_orders.size()))
        return nullptr;
    auto &order = m_orders[std::size_t(row)];
    if (!order && m_fetch)
        order = m_fetch(m_lazy[std::size_t(row)].key);
    return order;
}

void OrderListModel::setSelectedId(const QString &orderId)
{
    m_selected = orderId;
    if (!m_orders.empty())
        emit dataChanged(index(0), index(int(m_orders.size()) - 1), {CardRoles::Selected});
}

QString OrderListModel::linesText(const Order &order)
{
    QStringList parts;
    for (const Item &l : order.items)
        parts << BidiText::isolate(l.itemName) + QStringLiteral(" (") + OrderTools::count(l.quantity) + QStringLiteral(")");
    return parts.isEmpty() ? QString() : BidiText::persianLine(parts.join(utils::listSeparator()));
}

QString OrderListModel::statusText(const Order &order)
{
    const double payable = OrderTools::roundedPayable(order);
    if (payable == 0)
        return QStringLiteral("تسویه شده");
    return QStringLiteral("مانده: ") + OrderTools::money(payable);
}

QString OrderListModel::placeText(const Order &order, Look look)
{
    // The board's card does not read the order type.
    const bool takeaway = look == Look::historyTile
                              ? OrderTools::isTakeaway(order)
                              : order.takeaway.value_or(false) || order.tableNumber.value_or(0) == 0;
    if (takeaway)
        return QStringLiteral("بیرون\u200cبر");
    return QStringLiteral("میز ") + utils::toPersianDigits(QString::number(order.tableNumber.value_or(0)));
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (role == CardRoles::HasDetail) {
        // Known without reading the order only for lazy rows of the history.
        if (m_look == Look::historyTile && index.row() >= 0 && std::size_t(index.row()) < m_lazy.size())
            return m_lazy[std::size_t(index.row())].hasLines;
        return {};
    }
    const auto order = orderAt(index.row());
    if (!order)
        return {};
    const Order &o = *order;
    const double payable = OrderTools::roundedPayable(o);
    const QDateTime date = DateTimes::toQDateTime(o.orderDate);
    const QString number = QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(o.billNumber.value_or(0)));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case CardRoles::Title:
        return number;
    case CardRoles::Chips:
        return QStringList{placeText(o, m_look)};
    case CardRoles::Subtitle:
        if (m_look == Look::boardCard) {
            QString who = QStringLiteral("مشتری عمومی");
            if (o.customer && !o.customer->name.isEmpty())
                who = o.customer->name;
            else if (o.user && !o.user->name.isEmpty())
                who = o.user->name;
            return who + utils::listSeparator() + TimeTools::showHour(date);
        }
        return JalaliTools::formatDigits(date.date()) + QStringLiteral(" - ") + TimeTools::showHour(date);
    case CardRoles::Detail: {
        const QString lines = linesText(o);
        if (m_look == Look::boardCard && lines.isEmpty())
            return QStringLiteral("بدون آیتم ثبت شده");
        return lines;
    }
    case CardRoles::Trailing:
        return statusText(o);
    case CardRoles::TrailingColor:
        if (payable == 0)
            return KitStyle::teal();
        return payable > 0 ? QColor(0xE5, 0x39, 0x35) : QColor(0x1E, 0x88, 0xE5);
    case CardRoles::Strip:
        if (m_look == Look::boardCard)
            return o.isChecked ? KitStyle::teal() : QColor(0x37, 0x47, 0x4F);
        return payable == 0 ? KitStyle::teal() : QColor(0xE5, 0x39, 0x35);
    case CardRoles::Actions:
        return m_look == Look::boardCard ? QStringList{QStringLiteral("credit_card")}
                                         : QStringList{QStringLiteral("info")};
    case CardRoles::InlineActionLabels:
        return QStringList{m_look == Look::boardCard ? QStringLiteral("تسویه") : QStringLiteral("مشاهده")};
    case CardRoles::Status:
        if (m_look == Look::boardCard && o.isChecked)
            return QStringLiteral("تایید شده");
        return {};
    case CardRoles::ActionColors:
        return QVariantList{m_look == Look::boardCard ? QColor(0xF4, 0x51, 0x1E) : QColor(0x19, 0x76, 0xD2)};
    case CardRoles::Selected:
        return !m_selected.isEmpty() && o.orderId == m_selected;
    case Qt::ToolTipRole:
        return m_look == Look::boardCard ? QStringLiteral("تسویه") : QStringLiteral("مشاهده");
    }
    return {};
}
