#include "screens/orders_screen/widgets/order_list_model.h"

#include <QColor>

#include <algorithm>

#include "common/time/jalali_tools.h"
#include "common/time/time.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"

namespace {
const std::vector<OrderListModel::LazyRow> kNoRows;
}

OrderListModel::OrderListModel(Look look, QObject *parent) : QAbstractListModel(parent), m_look(look) {}

const std::vector<OrderListModel::LazyRow> &OrderListModel::lazy() const { return m_lazyRows ? *m_lazyRows : kNoRows; }

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(lazy().empty() ? m_orders.size() : lazy().size());
}

void OrderListModel::setOrders(std::vector<std::shared_ptr<Order>> orders)
{
    beginResetModel();
    m_orders = std::move(orders);
    m_lazyRows.reset();
    ++m_generation;
    m_show = m_stored = nullptr;
    m_kept.clear();
    m_reads = 0;
    endResetModel();
}

void OrderListModel::replaceOrders(std::vector<std::shared_ptr<Order>> orders)
{
    m_orders = std::move(orders);
    m_lazyRows.reset();
    m_show = m_stored = nullptr;
    m_kept.clear();
}

void OrderListModel::setLazyRows(std::vector<LazyRow> rows, Fetch show, Fetch stored)
{
    setLazyRows(std::make_shared<const std::vector<LazyRow>>(std::move(rows)), std::move(show), std::move(stored));
}

void OrderListModel::setLazyRows(std::shared_ptr<const std::vector<LazyRow>> rows, Fetch show, Fetch stored)
{
    beginResetModel();
    m_orders.clear();
    m_lazyRows = std::move(rows);
    ++m_generation;
    m_show = std::move(show);
    m_stored = std::move(stored);
    m_kept.clear();
    m_reads = 0;
    endResetModel();
}

OrderListModel::Kept &OrderListModel::kept(std::size_t row) const
{
    // A card asks for many roles in a row: the newest kept order first.
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it)
        if (it->row == row) {
            if (it != m_kept.rbegin())
                std::rotate(std::prev(it.base()), it.base(), m_kept.end());
            return m_kept.back();
        }
    auto order = m_show ? m_show(lazy()[row].key()) : nullptr;
    ++m_reads;
    if (m_kept.size() >= keptLimit)
        m_kept.erase(m_kept.begin());
    m_kept.push_back({row, std::move(order), {}});
    return m_kept.back();
}

std::shared_ptr<Order> OrderListModel::orderAt(int row) const
{
    if (row < 0)
        return nullptr;
    const auto r = std::size_t(row);
    if (lazy().empty())
        return r < m_orders.size() ? m_orders[r] : nullptr;
    if (r >= lazy().size())
        return nullptr;
    return kept(r).order;
}

std::shared_ptr<Order> OrderListModel::storedOrderAt(int row) const
{
    if (row < 0)
        return nullptr;
    if (lazy().empty())
        return std::size_t(row) < m_orders.size() ? m_orders[std::size_t(row)] : nullptr;
    if (std::size_t(row) >= lazy().size() || !m_stored)
        return nullptr;
    return m_stored(lazy()[std::size_t(row)].key());
}

void OrderListModel::setSelectedId(const QString &orderId)
{
    m_selected = orderId;
    m_selectedKey = orderId.toStdString();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {CardRoles::Selected});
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
    return amountText(OrderTools::roundedPayable(order));
}

QString OrderListModel::owedText(double payable)
{
    return payable == 0 ? QStringLiteral("تسویه شده") : OrderTools::money(payable);
}

QColor OrderListModel::owedColor(double payable)
{
    if (payable == 0)
        return KitStyle::teal();
    return payable > 0 ? QColor(0xE5, 0x39, 0x35) : QColor(0x1E, 0x88, 0xE5);
}

QString OrderListModel::amountText(double payable)
{
    return payable == 0 ? owedText(payable) : QStringLiteral("مانده: ") + owedText(payable);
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

QVariant OrderListModel::commonData(int role, bool &answered) const
{
    answered = true;
    switch (role) {
    case CardRoles::Actions:
        return m_look == Look::boardCard ? QStringList{QStringLiteral("credit_card")}
                                         : QStringList{QStringLiteral("info")};
    case CardRoles::InlineActionLabels:
        return QStringList{m_look == Look::boardCard ? QStringLiteral("تسویه") : QStringLiteral("مشاهده")};
    case CardRoles::ActionColors:
        return QVariantList{m_look == Look::boardCard ? QColor(0xF4, 0x51, 0x1E) : QColor(0x19, 0x76, 0xD2)};
    case Qt::ToolTipRole:
        return m_look == Look::boardCard ? QStringLiteral("تسویه") : QStringLiteral("مشاهده");
    case CardRoles::Badge:
    case CardRoles::Icon:
    case CardRoles::Highlight:
    case CardRoles::TrailingTop:
    case CardRoles::Pills:
    case CardRoles::ActionLabels:
    case CardRoles::Footer:
        return {};
    }
    answered = false;
    return {};
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == CardRoles::PictureKey)
        return QVariant::fromValue((qulonglong(m_generation) << 32) | qulonglong(quint32(index.row())));
    bool answered = false;
    QVariant common = commonData(role, answered);
    if (answered)
        return common;
    if (!lazy().empty())
        return lazyData(std::size_t(index.row()), role);
    if (role == CardRoles::HasDetail)
        return {};
    const auto order = orderAt(index.row());
    if (!order)
        return {};
    return orderData(*order, OrderTools::roundedPayable(*order), role);
}

QVariant OrderListModel::amountData(double payable, int role) const
{
    switch (role) {
    case CardRoles::Trailing:
        return amountText(payable);
    case CardRoles::TrailingColor:
        return owedColor(payable);
    case CardRoles::Strip:
        // The history's strip reads as its amount: owed, settled or overpaid. The board's
        // strip tells whether the order was confirmed: its own.
        if (m_look == Look::historyTile)
            return owedColor(payable);
        break;
    }
    return {};
}

QVariant OrderListModel::lazyData(std::size_t row, int role) const
{
    const LazyRow &r = lazy()[row];
    const double payable = r.payable;
    switch (role) {
    case CardRoles::HasDetail:
        // Every card of a list is as tall as a card with its lines (one size for all rows).
        return true;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case CardRoles::Title:
        if (r.digest)
            return QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(r.digest->billNumber().value_or(0)));
        break;
    case CardRoles::Subtitle:
        if (r.digest && m_look == Look::historyTile) {
            const QDateTime date = DateTimes::toQDateTime(DateTimes::fromMicros(r.digest->orderMicros(), r.digest->orderUtc()));
            return JalaliTools::formatDigits(date.date()) + QStringLiteral(" - ") + TimeTools::showHour(date);
        }
        break;
    case CardRoles::Trailing:
    case CardRoles::TrailingColor:
    case CardRoles::Strip:
        if (QVariant v = amountData(payable, role); v.isValid())
            return v;
        break;
    case CardRoles::Selected:
        return !m_selectedKey.empty() && r.key().toString() == m_selectedKey;
    default:
        break;
    }
    // The rest is read from the order itself: only a card being drawn asks for it.
    Kept &k = kept(row);
    if (!k.order)
        return {};
    if (role == CardRoles::Detail) {
        // Asked for several times in each painting of the card: made once.
        if (k.detail.isNull())
            k.detail = orderData(*k.order, payable, role).toString();
        return k.detail;
    }
    return orderData(*k.order, payable, role);
}

QVariant OrderListModel::orderData(const Order &o, double payable, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case CardRoles::Title:
        return QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(o.billNumber.value_or(0)));
    case CardRoles::Chips:
        return QStringList{placeText(o, m_look)};
    case CardRoles::Subtitle: {
        const QDateTime date = DateTimes::toQDateTime(o.orderDate);
        if (m_look == Look::boardCard) {
            QString who = QStringLiteral("مشتری عمومی");
            if (o.customer && !o.customer->name.isEmpty())
                who = o.customer->name;
            else if (o.user && !o.user->name.isEmpty())
                who = o.user->name;
            return who + utils::listSeparator() + TimeTools::showHour(date);
        }
        return JalaliTools::formatDigits(date.date()) + QStringLiteral(" - ") + TimeTools::showHour(date);
    }
    case CardRoles::SubtitleKept:
        // The board's card cuts the name before the time, never the time.
        if (m_look == Look::boardCard)
            return int((utils::listSeparator() + TimeTools::showHour(DateTimes::toQDateTime(o.orderDate))).size());
        return {};
    case CardRoles::Detail: {
        const QString lines = linesText(o);
        if (m_look == Look::boardCard && lines.isEmpty())
            return QStringLiteral("بدون آیتم ثبت شده");
        return lines;
    }
    case CardRoles::Trailing:
    case CardRoles::TrailingColor:
        return amountData(payable, role);
    case CardRoles::Strip:
        if (m_look == Look::boardCard)
            return o.isChecked ? KitStyle::teal() : QColor(0x37, 0x47, 0x4F);
        return amountData(payable, role);
    case CardRoles::Status:
        if (m_look == Look::boardCard && o.isChecked)
            return QStringLiteral("تایید شده");
        return {};
    case CardRoles::Selected:
        return !m_selected.isEmpty() && o.orderId == m_selected;
    }
    return {};
}
