/*
 * Shows the stored expenses and incomes as a searchable, sortable list, with the selected entry's
 * details beside it or in a dialog. Search, sort, box changes, the invert setting and crossing the
 * width threshold all lead to rebuild(), which filters and orders the shared index's rows into
 * m_shown and gives the list a callback that makes cards on demand. Row numbers coming from the
 * list are positions in m_shown, so the two must change together. The selection is kept as a
 * payment id and so survives sorting and filtering. Writing is left to the panels.
 */
#include "screens/other_expenses_screen/other_expenses_screen.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "common/time/jalali_tools.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/empty_holder.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/bill_screen/widgets/card_list.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/other_expenses_screen/panels/expense_panels.h"
#include "screens/other_expenses_screen/services/expense_list_index.h"
#include "screens/other_expenses_screen/services/expense_tools.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"

// m_sort takes the first sort label here and is also handed to the search bar, so both start out
// agreeing. The closing rebuild() must stay last: it uses m_list, m_empty, m_side and
// m_sideLayout, which hold no valid pointer until the lines above it have run.
OtherExpensesScreen::OtherExpensesScreen(QWidget *parent) : QWidget(parent), m_sort(ExpenseTools::sortLabels().first())
{
    setObjectName(QStringLiteral("otherExpensesScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    // The way back of its own page, as Escape; hidden in the home screen's panel.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(makeScreenBackArrow(this, QColor(0x42, 0x42, 0x42)));
    auto *title = new QLabel(QStringLiteral("هزینه و درآمدهای متفرقه"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14pt"));
    titleRow->addWidget(title, 1);
    root->addLayout(titleRow);
    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جست و جو");
    so.sortList = ExpenseTools::sortLabels();
    so.translatedSortList = ExpenseTools::sortLabels();
    so.selectedSort = m_sort;
    so.onChange = [this](const QString &t) { setSearch(t); };
    so.onSort = [this](const QString &s) { setSort(s); };
    m_searchBar = new CustomSearchBar(so, this);
    // the bar gives up width on narrow windows instead of widening the window
    m_searchBar->setSizePolicy(QSizePolicy::Ignored, m_searchBar->sizePolicy().verticalPolicy());
    m_searchBar->setMinimumWidth(200);
    root->addWidget(m_searchBar);

    auto *body = new QHBoxLayout;
    auto *listColumn = new QWidget(this);
    auto *lc = new QVBoxLayout(listColumn);
    lc->setContentsMargins(0, 0, 0, 0);
    m_list = new CardList(72, false, listColumn);
    m_list->setObjectName(QStringLiteral("expenseList"));
    // Every entry's card is as high as the others: the list measures one, not thousands.
    m_list->setUniformItemSizes(true);
    lc->addWidget(m_list, 1);
    m_empty = new EmptyHolder(QStringLiteral("هزینه یا درآمدی یافت نشد!"), QStringLiteral("info"), {}, listColumn);
    lc->addWidget(m_empty, 1);
    body->addWidget(listColumn, 1);
    m_side = new QWidget(this);
    m_side->setMaximumWidth(400);
    m_side->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_sideLayout = new QVBoxLayout(m_side);
    m_sideLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_side);
    root->addLayout(body, 1);
    connect(m_list, &CardList::rowActivated, this, &OtherExpensesScreen::tapRow);
    // The action's index is ignored because cardRow() gives each card a single action, the
    // deletion.
    connect(m_list, &CardList::actionClicked, this, [this](int row, int) { deleteRow(row); });

    CustomFloatActionButton::Options fab;
    fab.tooltip = QStringLiteral("افزودن هزینه");
    auto *add = new CustomFloatActionButton([this] { openAdd(); }, fab, this);
    add->setObjectName(QStringLiteral("addExpense"));

    m_watcher = new BoxWatcher(this);
    // The box is fetched only when it is open; with a closed box the screen is still built, and
    // the index is refreshed from a null box.
    if (YurnBoxes::isOpen(YurnBoxes::expenseDb))
        m_watcher->watch(YurnBoxes::getExpenses());
    connect(m_watcher, &BoxWatcher::changed, this, &OtherExpensesScreen::rebuild);
    // The invert box of any sort menu turns this list around too.
    connect(&AppProviders::value(), &ValueProvider::changed, this, &OtherExpensesScreen::rebuild);
    rebuild();
}

// The 16 is the root layout's 8-pixel margin on both sides, and 400 is the maximum width of
// m_side, so these must change together. A width of 916 leaves exactly 500 and gives false; 917
// leaves 501 and gives true.
bool OtherExpensesScreen::showsSidePanel() const { // the list keeps more than 500 pixels beside the 400-pixel details column
    return width() - 16 - 400 > 500; }

void OtherExpensesScreen::setSearch(const QString &text)
{
    m_search = text;
    rebuild();
}

void OtherExpensesScreen::setSort(const QString &sort)
{
    m_sort = sort;
    rebuild();
}

// The row callback reads m_shown when a card is made, not when it is handed over, so m_shown must
// not change without a new setRowSource() call giving its new size.
void OtherExpensesScreen::rebuild()
{
    // The program's one expense index, kept between openings: it reads again only the
    // records stored since.
    m_shown = ExpenseListIndex::shown(ExpenseListIndex::shared().refresh(), m_search, m_sort);
    // The turn comes after the sort, so entries that compare equal change their order among
    // themselves too.
    if (AppProviders::value().invertSort())
        std::reverse(m_shown.begin(), m_shown.end());
    // Each card is made when the list first draws it; every card is as high as the others.
    m_list->setRowSource(
        int(m_shown.size()), [this](int i) { return cardRow(*m_shown[std::size_t(i)]); }, [](int) { return true; });
    m_list->setVisible(!m_shown.empty());
    m_empty->setVisible(m_shown.empty());

    // The selected entry is looked up in all the index's rows, not in m_shown, so its details stay
    // open while a search hides its card. When the id is no longer there, `entries` stays empty
    // and the panel goes away.
    std::vector<std::shared_ptr<Payment>> entries;
    if (m_selected)
        for (const auto &row : ExpenseListIndex::shared().rows())
            if (row->paymentId == *m_selected) {
                if (auto record = ExpenseListIndex::recordOf(row->key))
                    entries.push_back(std::move(record));
                break;
            }
    refreshPanel(entries);
}

// Colour, arrow and wording all follow p.income, not the sign of the amount. The selected mark is
// fixed when the card is made, so a change of selection needs the card made again, as tapRow()
// does.
CardRow OtherExpensesScreen::cardRow(const ExpenseListRow &p) const
{
    const bool income = p.income;
    const QColor colour = income ? QColor(0x43, 0xA0, 0x47) : QColor(0xE5, 0x39, 0x35);
    CardRow r;
    r.badge = income ? QStringLiteral("↓") : QStringLiteral("↑");
    r.chips = {income ? QStringLiteral("فروش") : QStringLiteral("خرید")};
    const QString &d = p.description;
    r.title = d.isEmpty() ? (income ? QStringLiteral("درآمد متفرقه") : QStringLiteral("هزینه متفرقه")) : d;
    const QDateTime when = DateTimes::toQDateTime(p.deliveryDate);
    r.subtitle = JalaliTools::formatDateTime(when);
    // The sign is dropped because the word before the figure tells the kind: -5000 and 5000 show
    // the same digits.
    r.trailing = (income ? QStringLiteral("درآمد: ") : QStringLiteral("هزینه: ")) + utils::addSeparator(std::abs(p.amount));
    r.trailingColor = colour;
    r.strip = colour;
    r.selected = m_selected && *m_selected == p.paymentId;
    r.actions = {QStringLiteral("delete")};
    r.actionColors = {QColor(0xE5, 0x39, 0x35)};
    return r;
}

void OtherExpensesScreen::refreshPanel(const std::vector<std::shared_ptr<Payment>> &entries)
{
    // rebuild() can be reached from this panel's own onDelete callback, so its destruction waits
    // for the event loop. m_panel is cleared at once, so sidePanel() does not give out a panel
    // about to go.
    if (m_panel) {
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    const bool wide = showsSidePanel();
    m_side->setVisible(wide);
    if (wide && m_selected) {
        for (const auto &p : entries)
            if (p->paymentId == *m_selected) {
                // The callback clears the selection before rebuilding, so the deleted entry is not
                // looked up again.
                m_panel = new ExpenseInfoPanelDesktop(*p, [this] {
                    m_selected.reset();
                    rebuild();
                }, m_side);
                m_sideLayout->addWidget(m_panel);
                break;
            }
    }
}

void OtherExpensesScreen::tapRow(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    // The shared pointer is copied, so the row stays alive even if m_shown is replaced before this
    // method ends.
    const std::shared_ptr<const ExpenseListRow> shownRow = m_shown[std::size_t(row)];
    // The earlier selection is needed to take its mark away: with row 2 selected and row 5 tapped,
    // cards 2 and 5 are both made again.
    const std::optional<QString> before = m_selected;
    m_selected = shownRow->paymentId;
    // Only the rows whose mark changes are drawn again, and the details follow.
    for (int i = 0; i < int(m_shown.size()); ++i) {
        const QString &at = m_shown[std::size_t(i)]->paymentId;
        if (at == shownRow->paymentId || (before && at == *before))
            m_list->setRow(i, cardRow(*m_shown[std::size_t(i)]));
    }
    // An index row holds only what the list needs, so the full record is fetched from the box. If
    // that gives nullptr, the side panel is emptied and no dialog opens.
    const std::shared_ptr<Payment> expense = ExpenseListIndex::recordOf(shownRow->key);
    refreshPanel(expense ? std::vector<std::shared_ptr<Payment>>{expense} : std::vector<std::shared_ptr<Payment>>{});
    if (expense && (utils::screenType(this) == ScreenType::mobile || !showsSidePanel())) {
        auto *panel = new ExpenseInfoPanel(*expense, window());
        panel->showOver();
    }
}

void OtherExpensesScreen::deleteRow(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    // The id is copied because the callback runs after the user's answer, when m_shown may hold
    // other rows. The callback only clears the selection; the list follows through the watcher's
    // signal.
    const QString id = m_shown[std::size_t(row)]->paymentId;
    const std::shared_ptr<Payment> expense = ExpenseListIndex::recordOf(m_shown[std::size_t(row)]->key);
    if (!expense)
        return;
    ExpenseDeletion::run(this, *expense, [this, id] {
        if (m_selected && *m_selected == id)
            m_selected.reset();
    });
}

void OtherExpensesScreen::openAdd()
{
    auto *panel = new AddExpensePanel(std::nullopt, window());
    panel->showOver();
}

void OtherExpensesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The add button is in no layout, so it is placed by hand, 16 pixels from the left and bottom
    // edges, and raised above the list. In a window 600 high, a button 56 high gets y = 528. The
    // lookup depends on the object name set in the constructor.
    if (auto *fab = findChild<CustomFloatActionButton *>(QStringLiteral("addExpense"))) {
        fab->adjustSize();
        fab->move(16, height() - fab->height() - 16);
        fab->raise();
    }
    // Only crossing the threshold rebuilds; a resize that stays on one side of it leaves the list
    // and panel as they are.
    if (showsSidePanel() != m_lastWide) {
        m_lastWide = showsSidePanel();
        rebuild();
    }
}
