#include "waiter_app/widgets/waiter_order_list_model.h"

#include <QColor>

#include <algorithm>

#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "services/lan/client_provider.h"
#include "services/lan/kept_order.h"
#include "services/lan/staff_names.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"

WaiterOrderListModel::WaiterOrderListModel(QObject *parent) : OrderListModel(Look::boardCard, parent) {}

namespace {
// Who the device's waiter is, as the cards read it.
QString waiterKey()
{
    const std::optional<User> waiter = WaiterOrderSaver::waiter();
    if (!waiter)
        return QString();
    // The names the cards show for staff users are part of it too.
    return waiter->userId + QChar(0x1F) + waiter->userName.value_or(QString()) + QChar(0x1F) + waiter->name
           + QChar(0x1F) + QString::number(StaffNames::generation());
}
} // namespace

void WaiterOrderListModel::setPacks(const std::vector<Pack> &packs) { setEntries(m_cache.take(packs)); }

WaiterOrderListModel::Row WaiterOrderListModel::makeRow(const KeptOrderCache::EntryRef &entry, const Row *was, bool sameWaiter)
{
    const ClientProvider &client = ClientProvider::instance();
    const QString &id = entry->pack.packId;
    Row row;
    row.kept = entry;
    const bool awaiting = client.isAwaiting(id);
    row.state = PackTools::liveState(entry->stored, awaiting, client.passedOver(id));
    row.wait = awaiting ? client.checkWaitLeft(id) : std::nullopt;
    const bool sameOrder = was && was->kept == entry && sameWaiter;
    if (sameOrder && was->state == row.state && was->wait == row.wait)
        return *was;
    if (sameOrder) {
        row.order = was->order;
    } else {
        auto order = std::make_shared<Order>(entry->shown.value_or(Order()));
        // An order without a user goes out as the device's waiter, named as the till names him.
        if (!order->orderId.isEmpty())
            order->user = WaiterOrderSaver::sender(order->user, entry->reachedTill);
        if (order->user)
            order->user->name = StaffNames::shown(*order->user);
        row.order = std::move(order);
    }
    row.picture = ++m_pictures;
    return row;
}

void WaiterOrderListModel::showRows()
{
    std::vector<std::shared_ptr<Order>> orders;
    orders.reserve(m_rows.size());
    for (const Row &row : m_rows)
        orders.push_back(row.order);
    replaceOrders(std::move(orders));
}

void WaiterOrderListModel::tellChanged(const std::vector<bool> &changed)
{
    for (std::size_t at = 0; at < changed.size();) {
        if (!changed[at]) {
            ++at;
            continue;
        }
        std::size_t last = at;
        while (last + 1 < changed.size() && changed[last + 1])
            ++last;
        emit dataChanged(index(int(at)), index(int(last)));
        at = last + 1;
    }
}

WaiterOrderListModel::Change WaiterOrderListModel::setEntries(const std::vector<KeptOrderCache::EntryRef> &entries)
{
    const QString waiter = waiterKey();
    const bool sameWaiter = waiter == m_waiter;
    m_waiter = waiter;
    QHash<QString, int> oldAt;
    oldAt.reserve(qsizetype(m_rows.size()));
    for (int at = 0; at < int(m_rows.size()); ++at)
        oldAt.insert(m_rows[size_t(at)].kept->pack.packId, at);
    std::vector<Row> next;
    next.reserve(entries.size());
    std::vector<bool> changed(entries.size(), false);
    std::vector<int> from(entries.size(), -1); // each new row's old row
    QHash<QString, int> newAt;
    newAt.reserve(qsizetype(entries.size()));
    bool sameRows = entries.size() == m_rows.size();
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const QString &id = entries[at]->pack.packId;
        const auto it = oldAt.constFind(id);
        const Row *was = it == oldAt.constEnd() ? nullptr : &m_rows[size_t(*it)];
        next.push_back(makeRow(entries[at], was, sameWaiter));
        from[at] = was ? *it : -1;
        changed[at] = !was || next.back().picture != was->picture;
        sameRows = sameRows && from[at] == int(at);
        newAt.insert(id, int(at));
    }
    if (newAt.size() != qsizetype(entries.size())) {
        // The same envelope twice: no row can be followed.
        beginResetModel();
        m_rows = std::move(next);
        showRows();
        endResetModel();
        return Change::reset;
    }

    // The same rows in the same order: the cards that changed are drawn again.
    if (sameRows) {
        m_rows = std::move(next);
        showRows();
        tellChanged(changed);
        return std::find(changed.begin(), changed.end(), true) == changed.end() ? Change::none : Change::rows;
    }

    // The same rows in another order (a changed order sorted anew): the views keep their
    // place on the rows they point at.
    const bool sameSet = entries.size() == m_rows.size() && std::find(from.begin(), from.end(), -1) == from.end();
    if (sameSet) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &i : before) {
            const int row = i.row() >= 0 && i.row() < int(m_rows.size()) ? newAt.value(m_rows[size_t(i.row())].kept->pack.packId, -1) : -1;
            after.append(row < 0 ? QModelIndex() : index(row, i.column()));
        }
        m_rows = std::move(next);
        showRows();
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return Change::moved;
    }

    // Rows that came or went, the others in the order they stood: each run of them is
    // removed or inserted on its own. Otherwise, or past a few runs, the rows are set anew.
    constexpr int mostRuns = 32;
    std::vector<int> kept; // the old rows that stay, in their new order
    for (std::size_t at = 0; at < entries.size(); ++at)
        if (from[at] >= 0)
            kept.push_back(from[at]);
    bool inOrder = std::is_sorted(kept.begin(), kept.end());
    int runs = 0;
    for (int at = 0; inOrder && at < int(m_rows.size()); ++at)
        if (!newAt.contains(m_rows[size_t(at)].kept->pack.packId) && (at == 0 || newAt.contains(m_rows[size_t(at - 1)].kept->pack.packId)))
            ++runs;
    for (std::size_t at = 0; inOrder && at < entries.size(); ++at)
        if (from[at] < 0 && (at == 0 || from[at - 1] >= 0))
            ++runs;
    if (!inOrder || runs > mostRuns) {
        beginResetModel();
        m_rows = std::move(next);
        showRows();
        endResetModel();
        return Change::reset;
    }
    // The runs removed, the last first.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (newAt.contains(m_rows[size_t(last)].kept->pack.packId)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !newAt.contains(m_rows[size_t(first - 1)].kept->pack.packId))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        showRows();
        endRemoveRows();
        last = first - 1;
    }
    // What stays is now the new rows without those to insert, in their order.
    std::vector<Row> staying;
    for (std::size_t at = 0; at < entries.size(); ++at)
        if (from[at] >= 0)
            staying.push_back(next[at]);
    m_rows = std::move(staying);
    showRows();
    // The runs inserted, the first first.
    for (std::size_t at = 0; at < entries.size();) {
        if (from[at] >= 0) {
            ++at;
            continue;
        }
        std::size_t last = at;
        while (last + 1 < entries.size() && from[last + 1] < 0)
            ++last;
        beginInsertRows(QModelIndex(), int(at), int(last));
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), next.begin() + std::ptrdiff_t(at), next.begin() + std::ptrdiff_t(last) + 1);
        showRows();
        endInsertRows();
        at = last + 1;
    }
    // The rows that stayed and changed are drawn again (those inserted are new to the views).
    std::vector<bool> redrawn(entries.size(), false);
    for (std::size_t at = 0; at < entries.size(); ++at)
        redrawn[at] = from[at] >= 0 && changed[at];
    tellChanged(redrawn);
    return Change::reshaped;
}

PackTools::OrderState WaiterOrderListModel::stateAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].state : PackTools::OrderState::pending;
}

const QString &WaiterOrderListModel::noteOf(const Row &row) const
{
    if (!row.note)
        row.note = stateNote(row.kept->pack, row.state, row.wait, &row.kept->order);
    return *row.note;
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

QString WaiterOrderListModel::stateNote(const Pack &pack, PackTools::OrderState state, std::optional<qint64> checkWait,
                                        const std::optional<Order> *order)
{
    const std::optional<Order> read = order ? std::nullopt : PackTools::packToOrder(pack);
    const std::optional<Order> &own = order ? *order : read;
    // An edit the till has not stored, on an order the till changed or deleted since.
    if (state != PackTools::OrderState::pending && KeptOrder::isEdit(own)) {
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
            return PackTools::deletedAtTillText() + QStringLiteral("؛ ") + KeptOrder::refusedLinesText(*edit);
        return PackTools::deletedAtTillText();
    case PackTools::OrderState::notSent:
        return owner ? PackTools::ownerNote(*owner) : PackTools::notSentNote();
    case PackTools::OrderState::unasked:
        return PackTools::unaskedNote(own && own->user ? own->user->userName.value_or(QString()) : QString());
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
    return withNote(stateChip(pack, state), stateNote(pack, state, checkWait));
}

QString WaiterOrderListModel::withNote(const QString &chip, const QString &note)
{
    return note.isEmpty() ? chip : chip + QStringLiteral("؛ ") + note;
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
    if (!order || index.row() < 0 || index.row() >= int(m_rows.size()))
        return OrderListModel::data(index, role);
    const Row &row = m_rows[size_t(index.row())];
    const PackTools::OrderState state = row.state;
    const Pack &pack = row.kept->pack;
    const bool tillHeld = row.kept->tillHeld;
    switch (role) {
    case CardRoles::PictureKey:
        return QVariant::fromValue(qulonglong(row.picture));
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        return titleText(*order, state, tillHeld) + utils::listSeparator() + withNote(stateChip(pack, state), noteOf(row));
    }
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
        const QString &note = noteOf(row);
        return note.isEmpty() ? QStringList() : QStringList{note};
    }
    case CardRoles::Trailing:
    case CardRoles::TrailingColor:
        // The till deleted it: nothing is owed on it, whatever edit the device holds.
        if (state == PackTools::OrderState::deleted || row.kept->tillDeleted)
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
