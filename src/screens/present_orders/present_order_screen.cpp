/*
 * Builds the board once in the constructor and redraws it through rebuild(), where a change of
 * tab, search, sort label, filter, order box or provider ends up. rebuild() takes the rows of the
 * shared order index, groups them by day, narrows the chosen tab's rows and hands them to the list
 * model. The server state takes a separate path: one source function and a list of open boards,
 * both shared by all boards, feed refreshServerState(), which colours the network button. Opening
 * an order, by its action or by activating its row, goes through settle().
 */
#include "screens/present_orders/present_order_screen.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/filter_provider.h"
#include "providers/value_provider.h"
#include "providers/user_provider.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "services/yurn_boxes.h"

namespace {

// The one source all boards ask, empty until setServerRunningSource() fills it. Being a static
// inside the function, it is built on first use, whatever the start-up order of other files.
std::function<bool()> &serverRunning()
{
    static std::function<bool()> f;
    return f;
}

// The boards register here in their constructor. A QPointer turns null when its board is
// destroyed, so a board need not take itself off the list.
QList<QPointer<PresentOrderScreen>> &openBoards()
{
    static QList<QPointer<PresentOrderScreen>> boards;
    return boards;
}

const QColor kServerOn(0x43, 0xA0, 0x47);
const QColor kServerOff(0xE5, 0x39, 0x35);

// Takes over `value`: the label is made without a parent and belongs to the card from here on,
// while the screen keeps its pointer to set the text. The style names the card's object name
// because QLabel is itself a QFrame; a plain QFrame rule would draw the border round both labels
// as well.
QWidget *summaryCard(const QString &title, QLabel *value, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("summaryCard"));
    card->setStyleSheet(QStringLiteral("QFrame#summaryCard{background:white;border:1px solid #E0E0E0;border-radius:12px}"));
    auto *col = new QVBoxLayout(card);
    auto *t = new QLabel(title, card);
    t->setStyleSheet(QStringLiteral("color:#757575"));
    t->setAlignment(Qt::AlignCenter);
    value->setParent(card);
    value->setAlignment(Qt::AlignCenter);
    value->setStyleSheet(QStringLiteral("font-weight:bold;font-size:15px"));
    col->addWidget(t);
    col->addWidget(value);
    return card;
}

} // namespace

void PresentOrderScreen::setServerRunningSource(std::function<bool()> source)
{
    serverRunning() = std::move(source);
    // Boards already open take their colour from the new source at once.
    serverStateChanged();
}

void PresentOrderScreen::serverStateChanged()
{
    auto &boards = openBoards();
    // Entries of destroyed boards must go first, since the loop calls through each pointer without
    // a test.
    boards.removeAll(nullptr);
    for (const auto &board : std::as_const(boards))
        board->refreshServerState();
}

void PresentOrderScreen::refreshServerState()
{
    // The first half asks whether a source is set, the second calls it. Calling an empty
    // std::function throws, so the order matters.
    m_serverRunning = serverRunning() && serverRunning()();
    m_network->setIconColor(m_serverRunning ? kServerOn : kServerOff);
}

void PresentOrderScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshServerState();
}

PresentOrderScreen::PresentOrderScreen(QWidget *parent) : QWidget(parent), m_sortLabel(OrderTools::sortLabels().first())
{
    setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    ActionButton::Options net;
    net.label = QStringLiteral("شبکه");
    net.icon = QStringLiteral("settings");
    // Read before the button is made, so that it starts in the right colour; refreshServerState()
    // cannot serve here, as it needs m_network.
    m_serverRunning = serverRunning() && serverRunning()();
    net.iconColor = m_serverRunning ? kServerOn : kServerOff;
    net.bgColor = QColor(0x37, 0x47, 0x4F);
    m_network = new ActionButton([this] { utils::goTo(this, QStringLiteral("/local-server-screen")); }, net, this);
    m_network->setFocusPolicy(Qt::StrongFocus);
    root->addWidget(new CustomAppBar(QStringLiteral("سفارشات حاضر (فعال)"), {m_network}, {makeScreenBackArrow(this)}, 100, this));
    // Registered only after m_network exists, because serverStateChanged() recolours the button of
    // each board on the list.
    openBoards().append(this);

    auto *column = new QWidget(this);
    column->setMaximumWidth(600);
    auto *col = new QVBoxLayout(column);
    auto *cards = new QHBoxLayout;
    m_todayCount = new QLabel;
    m_allCount = new QLabel;
    m_todaySum = new QLabel;
    cards->addWidget(summaryCard(QStringLiteral("سفارشات امروز"), m_todayCount, column));
    cards->addWidget(summaryCard(QStringLiteral("کل سفارشات فعال"), m_allCount, column));
    cards->addWidget(summaryCard(QStringLiteral("مبلغ حاضر امروز"), m_todaySum, column));
    col->addLayout(cards);

    auto *tabs = new QHBoxLayout;
    // The order is relied on in rebuild(), where the position in m_tabs picks the name and the
    // count and is compared with int(m_tab). A tab added or moved here must be moved there too,
    // along with the empty texts.
    for (OrderDateFilterTab tab : {OrderDateFilterTab::today, OrderDateFilterTab::previous, OrderDateFilterTab::all}) {
        auto *b = new QPushButton(column);
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #E0E0E0;border-radius:10px;padding:6px;background:white}"
                                        "QPushButton:checked{background:#ED921B;color:white;border-color:#ED921B}"
                                        "QPushButton:focus{border-color:#ED921B}"));
        connect(b, &QPushButton::clicked, this, [this, tab] { setTab(tab); });
        m_tabs << b;
        tabs->addWidget(b);
    }
    col->addLayout(tabs);

    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جستجوی سفارش (شماره میز، فاکتور، مشتری یا غذا)...");
    so.sortList = OrderTools::sortLabels();
    so.translatedSortList = OrderTools::sortLabels();
    so.selectedSort = m_sortLabel;
    so.onChange = [this](const QString &t) { setSearch(t); };
    so.onSort = [this](const QString &s) {
        m_sortLabel = s;
        rebuild();
    };
    col->addWidget(new CustomSearchBar(so, column));
    m_filterChip = new QPushButton(QStringLiteral("فیلتر فعال ✕"), column);
    m_filterChip->setToolTip(QStringLiteral("حذف فیلتر"));
    m_filterChip->setStyleSheet(QStringLiteral("QPushButton{background:#FFF3E0;border:1px solid #ED921B;border-radius:10px;padding:2px 8px}"));
    connect(m_filterChip, &QPushButton::clicked, this, [this] {
        OrderFilter::clear(AppProviders::filter());
        rebuild();
    });
    col->addWidget(m_filterChip, 0, Qt::AlignRight);

    m_model = new OrderListModel(OrderListModel::Look::boardCard, this);
    m_delegate = new CardRowDelegate(this);
    m_delegate->rowHeight = 90;
    m_list = new QListView(column);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_delegate->drawAhead(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One height for every card: laying out tens of thousands of rows reads none of them.
    m_list->setUniformItemSizes(true);
    m_empty = new QLabel(column);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#9E9E9E;padding:40px"));
    // List and empty text share the same place: both stretch, and rebuild() shows exactly one of
    // them.
    col->addWidget(m_list, 1);
    col->addWidget(m_empty, 1);
    root->addWidget(column, 1, Qt::AlignHCenter);
    column->setMinimumWidth(0);

    connect(m_delegate, &CardRowDelegate::actionClicked, this, [this](int row, int) { settle(row); });
    // A click only marks the card as selected; activating the row or using the card's action opens
    // the order. The row is looked up again and may give no order, which leaves the selection as
    // it was.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        if (auto o = m_model->storedOrderAt(i.row()))
            m_model->setSelectedId(o->orderId);
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &i) { settle(i.row()); });

    CustomFloatActionButton::Options fab;
    fab.tooltip = QStringLiteral("سفارش جدید");
    auto *add = new CustomFloatActionButton([this] { utils::goTo(this, QStringLiteral("/AddOrderScreen")); }, fab, this);
    add->setObjectName(QStringLiteral("newOrder"));

    m_watcher = new BoxWatcher(this);
    // The box is followed only if it is open at this moment; the provider signals below lead to
    // rebuild() either way.
    if (YurnBoxes::isOpen(YurnBoxes::orderDb))
        m_watcher->watch(YurnBoxes::getOrders());
    connect(m_watcher, &BoxWatcher::changed, this, &PresentOrderScreen::rebuild);
    connect(&AppProviders::filter(), &FilterProvider::changed, this, &PresentOrderScreen::rebuild);
    connect(&AppProviders::value(), &ValueProvider::changed, this, &PresentOrderScreen::rebuild);
    // The amounts owed are figures of the shop's currency.
    connect(&AppProviders::user(), &UserProvider::changed, this, &PresentOrderScreen::rebuild);
    // Comes last because it writes to the cards, tabs, chip, model and empty text made above.
    rebuild();
}

// The rebuild also sets the checked state of all tabs. A click on the tab already chosen would
// otherwise uncheck it, as the buttons are checkable and in no exclusive group.
void PresentOrderScreen::setTab(OrderDateFilterTab tab)
{
    m_tab = tab;
    rebuild();
}

void PresentOrderScreen::setSearch(const QString &text)
{
    m_query = text;
    rebuild();
}

void PresentOrderScreen::settle(int row)
{
    // A row without an order opens nothing, rather than an empty editor that would add a new one.
    if (auto o = m_model->storedOrderAt(row))
        utils::goTo(this, QStringLiteral("/AddOrderScreen"), QVariant::fromValue(o));
}

// Recomputes everything shown from the current tab, search, sort label, filter and clock, so
// callers set their field first and then call this. The moment is read anew on each call, so the
// split between today and earlier days follows the date at the last redraw.
void PresentOrderScreen::rebuild()
{
    // Grouped, searched and filtered on the rows the program's order index keeps from the
    // box's digests (kept between openings); the cards read their orders as they are drawn.
    const OrderBoardRows groups = OrderBoardRows::group(OrderListIndex::shared().refresh(), Clock::now());
    auto persian = [](std::size_t n) { return utils::showCount(n); };
    // The cards and tab counts are taken before search and filter. With 3 orders today and a
    // search that matches 1, the card still says 3 while the list holds one row.
    m_todayCount->setText(persian(groups.today.size()) + QStringLiteral(" سفارش"));
    m_allCount->setText(persian(groups.all.size()) + QStringLiteral(" سفارش"));
    m_todaySum->setText(OrderTools::amount(groups.todaySum) + QLatin1Char('\n') + AppProviders::user().currency());
    const QStringList names = {QStringLiteral("امروز ("), QStringLiteral("روزهای قبل ("), QStringLiteral("همه (")};
    const std::size_t counts[] = {groups.today.size(), groups.previous.size(), groups.all.size()};
    for (int i = 0; i < m_tabs.size(); ++i) {
        m_tabs[i]->setText(names[i] + persian(counts[i]) + QLatin1Char(')'));
        // setChecked() does not emit clicked, so this does not come back through setTab().
        m_tabs[i]->setChecked(int(m_tab) == i);
    }
    const FilterProvider &filter = AppProviders::filter();
    std::vector<OrderListModel::LazyRow> shown;
    const OrderListIndex::RowFilter rowFilter(filter);
    // Search and sort come first, then the filter drops rows without disturbing their order. Key,
    // digest and payable sum are passed on by row, and the row pointers are not kept beyond this
    // loop.
    for (const OrderRow *row : OrderListIndex::search(groups.of(m_tab), m_query, m_sortLabel))
        if (rowFilter.passes(*row))
            shown.emplace_back(row->keyId(), row->sharedDigest(), row->payable);
    // Turns the finished list round, whichever sort label is chosen: A, B, C becomes C, B, A.
    if (AppProviders::value().invertSort())
        std::reverse(shown.begin(), shown.end());
    // Noted before the vector is moved into the model, after which its content can no longer be
    // relied on.
    const bool none = shown.empty();
    m_model->setLazyRows(std::move(shown), &OrderListIndex::shownOrderOf, &OrderListIndex::orderOf);
    m_filterChip->setVisible(OrderFilter::isActive(filter));
    static const QStringList empties = {QStringLiteral("هیچ سفارش حاضری برای امروز ثبت نشده است."),
                                        QStringLiteral("هیچ سفارش حاضری از روزهای قبل باقی نمانده است."),
                                        QStringLiteral("سفارش حاضری یافت نشد!")};
    // Indexed by the tab's enum value, so the texts must stand in the order today, previous, all.
    m_empty->setText(empties[int(m_tab)]);
    m_empty->setVisible(none);
    m_list->setVisible(!none);
}

void PresentOrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is in no layout, so it is placed by hand, 16 pixels from the left and bottom
    // edges: at a height of 800 and a button of 56, its top is at 728. adjustSize() goes first
    // because the position uses the button's height, and raise() keeps it above the column.
    if (auto *fab = findChild<CustomFloatActionButton *>(QStringLiteral("newOrder"))) {
        fab->adjustSize();
        fab->move(16, height() - fab->height() - 16);
        fab->raise();
    }
}
