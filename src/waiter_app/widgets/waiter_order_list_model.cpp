#include "waiter_app/widgets/waiter_order_list_model.h"

#include <QColor>

#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "services/lan/client_provider.h"
#include "services/lan/kept_order.h"
#include "services/lan/staff_names.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"

WaiterOrderListModel::WaiterOrderListModel(QObject *parent) : OrderListModel(Look::boardCard, parent) {}

void WaiterOrderListModel::setPacks(const std::vector<Pack> &packs)
{
    m_packs = packs;
    m_states.clear();
    m_waits.clear();
    m_tillHeld.clear();
    m_tillDeleted.clear();
    const ClientProvider &client = ClientProvider::instance();
    std::vector<std::shared_ptr<Order>> orders;
    for (const Pack &p : packs) {
        auto order = std::make_shared<Order>(KeptOrder::shownOrder(p).value_or(Order()));
        // An order without a user goes out as the device's waiter, named as the till names him.
        if (!order->orderId.isEmpty())
            order->user = WaiterOrderSaver::sender(order->user, p);
        if (order->user)
            order->user->name = StaffNames::shown(*order->user);
        // An edit not stored keeps the number the till gave its order, deleted since or not.
        const bool edit = KeptOrder::holdsEdit(p);
        const std::optional<std::int64_t> heard = edit ? KeptOrder::heardNumber(p) : std::nullopt;
        if (heard)
            order->billNumber = heard;
        m_tillHeld.push_back(heard.has_value());
        m_tillDeleted.push_back(edit && KeptOrder::tillDeleted(p));
        orders.push_back(order);
        const bool awaiting = client.isAwaiting(p.packId);
        m_states.push_back(PackTools::liveState(p, awaiting, client.passedOver(p.packId)));
        m_waits.push_back(awaiting ? client.checkWaitLeft(p.packId) : std::nullopt);
    }
    setOrders(std::move(orders));
}

PackTools::OrderState WaiterOrderListModel::stateAt(int row) const
{
    return row >= 0 && row < int(m_states.size()) ? m_states[size_t(row)] : PackTools::OrderState::pending;
}

bool WaiterOrderListModel::showsTillNumber(const Order &order, PackTools::OrderState state, bool tillHeld)
{
    // Only the till gives the number: a deleted order whose number the device never heard
    // shows none.
    return state == PackTools::OrderState::confirmed || state == PackTools::OrderState::outdated
           || state == PackTools::OrderState::unasked || (tillHeld && state != PackTools::OrderState::deleted)
           || (state == PackTools::OrderState::deleted && order.billNumber.has_value());
}

QString WaiterOrderListModel::titleText(const Order &order, PackTools::OrderState state, bool tillHeld)
{
    if (showsTillNumber(order, state, tillHeld))
        return QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(order.billNumber.value_or(0)));
    return QStringLiteral("سفارش ") + placeText(order, Look::boardCard);
}

QString WaiterOrderListModel::numberInSentence(std::int64_t number)
{
    // A left-to-right isolate: after Persian letters the figures would otherwise be read as
    // Arabic ones, leaving the "#" on their right.
    return QStringLiteral("فاکتور \u2066#") + utils::toPersianDigits(QString::number(number)) + QStringLiteral("\u2069");
}

QString WaiterOrderListModel::stateChip(const Pack &pack, PackTools::OrderState state)
{
    switch (state) {
    case PackTools::OrderState::confirmed:
        return PackTools::confirmedText();
    case PackTools::OrderState::refused:
        return PackTools::refusedText() + QStringLiteral(": ") + pack.message.value_or(QString());
    case PackTools::OrderState::notSent:
        return PackTools::notSentText();
    case PackTools::OrderState::unconfirmed:
        return PackTools::unconfirmedText();
    case PackTools::OrderState::outdated:
        return PackTools::outdatedChipText();
    case PackTools::OrderState::deleted:
        return PackTools::deletedChipText();
    case PackTools::OrderState::unasked:
        return PackTools::unaskedChipText();
    case PackTools::OrderState::pending:
        break;
    }
    return PackTools::pendingText();
}

QString WaiterOrderListModel::statusMark(PackTools::OrderState state)
{
    return state == PackTools::OrderState::refused ? PackTools::refusedText() : stateChip(Pack(), state);
}

QString WaiterOrderListModel::stateNote(const Pack &pack, PackTools::OrderState state, std::optional<qint64> checkWait)
{
    // An edit the till has not stored, on an order the till changed or deleted since.
    if (state != PackTools::OrderState::pending && KeptOrder::holdsEdit(pack)) {
        if (KeptOrder::tillDeleted(pack))
            return KeptOrder::tillDeletedEditText();
        if (KeptOrder::tillChangedSinceEdit(pack))
            return KeptOrder::tillChangedEditText();
    }
    // The till holds it under another waiter than the device's now: whose it is, and how
    // to send it.
    const std::optional<QString> owner = state == PackTools::OrderState::notSent || state == PackTools::OrderState::refused
                                                     || state == PackTools::OrderState::unconfirmed
                                             ? WaiterOrderSaver::ownerOf(pack)
                                             : std::nullopt;
    switch (state) {
    case PackTools::OrderState::refused:
        if (owner)
            return PackTools::ownerNote(*owner);
        return pack.message == PackTools::rejectionText() ? PackTools::wrongCredentialText() : pack.message.value_or(QString());
    case PackTools::OrderState::outdated:
        // The refused edit's lines, to be entered again on the till's order.
        if (const std::optional<Order> edit = KeptOrder::refusedEdit(pack))
            return PackTools::outdatedText() + QStringLiteral("؛ ") + KeptOrder::refusedLinesText(*edit);
        return PackTools::outdatedText();
    case PackTools::OrderState::deleted:
        if (const std::optional<Order> edit = KeptOrder::refusedEdit(pack))
            return PackTools::deletedText() + QStringLiteral("؛ ") + KeptOrder::refusedLinesText(*edit);
        return PackTools::deletedText();
    case PackTools::OrderState::notSent:
        return owner ? PackTools::ownerNote(*owner) : PackTools::notSentNote();
    case PackTools::OrderState::unasked: {
        const std::optional<Order> order = PackTools::packToOrder(pack);
        return PackTools::unaskedNote(order && order->user ? order->user->userName.value_or(QString()) : QString());
    }
    case PackTools::OrderState::unconfirmed:
        // Sent as another waiter: the till may hold it under him, and only he sends it.
        return owner ? PackTools::sentAsNote(*owner) : PackTools::resendSafeText();
    case PackTools::OrderState::pending:
        return checkWait ? PackTools::checkWaitText(*checkWait) : QString();
    case PackTools::OrderState::confirmed:
        // The till's own change of it is said.
        if (pack.message == PackTools::tillChangedText())
            return PackTools::tillChangedText();
        break;
    }
    return QString();
}

QString WaiterOrderListModel::stateText(const Pack &pack, PackTools::OrderState state, std::optional<qint64> checkWait)
{
    const QString note = stateNote(pack, state, checkWait);
    return note.isEmpty() ? stateChip(pack, state) : stateChip(pack, state) + QStringLiteral("؛ ") + note;
}

namespace {
// A card's start strip and tint by where its order stands: teal confirmed, red refused,
// orange when the waiter should send it (again), grey while awaited.
struct StateColours {
    QColor strip;
    QColor tint; // invalid: white
};
StateColours colours(PackTools::OrderState state)
{
    switch (state) {
    case PackTools::OrderState::confirmed:
        return {KitStyle::teal(), QColor(0xE0, 0xF2, 0xF1)};
    case PackTools::OrderState::refused:
    case PackTools::OrderState::deleted:
        return {QColor(0xC6, 0x28, 0x28), QColor(0xFF, 0xEB, 0xEE)};
    case PackTools::OrderState::notSent:
    case PackTools::OrderState::unconfirmed:
    case PackTools::OrderState::outdated:
        return {QColor(0xEF, 0x6C, 0x00), QColor(0xFF, 0xF3, 0xE0)};
    case PackTools::OrderState::pending:
    case PackTools::OrderState::unasked:
        break;
    }
    return {QColor(0x78, 0x90, 0x9C), QColor()};
}
} // namespace

QVariant WaiterOrderListModel::data(const QModelIndex &index, int role) const
{
    const auto order = orderAt(index.row());
    if (!order || index.row() >= int(m_packs.size()))
        return OrderListModel::data(index, role);
    const PackTools::OrderState state = m_states[size_t(index.row())];
    const Pack &pack = m_packs[size_t(index.row())];
    const std::optional<qint64> wait = m_waits[size_t(index.row())];
    const bool tillHeld = m_tillHeld[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleText(*order, state, tillHeld) + utils::listSeparator() + stateText(pack, state, wait);
    case CardRoles::Title:
        return titleText(*order, state, tillHeld);
    case CardRoles::Chips:
        // A narrow card's title has room for the number alone: the table opens the line
        // under it, and the state is the mark under the amount.
        return QStringList();
    case CardRoles::Subtitle:
        if (showsTillNumber(*order, state, tillHeld))
            return placeText(*order, Look::boardCard) + utils::listSeparator() + OrderListModel::data(index, role).toString();
        return OrderListModel::data(index, role);
    case CardRoles::Status:
        return statusMark(state);
    case CardRoles::StatusColor:
        return state == PackTools::OrderState::confirmed ? QVariant() : QVariant(colours(state).strip.darker(125));
    case CardRoles::Pills: {
        const QString note = stateNote(pack, state, wait);
        return note.isEmpty() ? QStringList() : QStringList{note};
    }
    case CardRoles::Trailing:
    case CardRoles::TrailingColor:
        // The till deleted it: nothing is owed on it, whatever edit the device holds.
        if (state == PackTools::OrderState::deleted || m_tillDeleted[size_t(index.row())])
            return QVariant();
        break;
    case CardRoles::Strip:
        return colours(state).strip;
    case CardRoles::Highlight:
        return colours(state).tint.isValid() ? QVariant(colours(state).tint) : QVariant();
    case CardRoles::Actions:
        return QStringList{QStringLiteral("edit")};
    case CardRoles::InlineActionLabels:
        return QStringList{QStringLiteral("ویرایش")};
    case CardRoles::ActionColors:
        return QVariantList{QColor(0xF4, 0x51, 0x1E)};
    case Qt::ToolTipRole:
        return QStringLiteral("ویرایش");
    }
    return OrderListModel::data(index, role);
}
