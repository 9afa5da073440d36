#include "screens/orders_screen/order_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/widgets/custom_app_bar.h"
#include "common/widgets/band_list_view.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_icon_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/editor_page.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/filter_provider.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/orders_screen/panels/filter_panel.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "services/yurn_boxes.h"

OrderScreen::OrderScreen(QWidget *parent) : QWidget(parent), m_sortLabel(OrderTools::sortLabels().first())
{
    setLayoutDirection(Qt::RightToLeft);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *filterButton = new QPushButton(this);
    filterButton->setIcon(KitStyle::icon(QStringLiteral("sort"), Qt::white, 22));
    filterButton->setToolTip(QStringLiteral("فیلتر"));
    filterButton->setAccessibleName(QStringLiteral("فیلتر"));
    filterButton->setObjectName(QStringLiteral("orderFilterButton"));
    filterButton->setFlat(true);
    connect(filterButton, &QPushButton::clicked, this, &OrderScreen::openFilter);
    root->addWidget(new CustomAppBar(QStringLiteral("تاریخچه سفارشات"), {filterButton}, {makeScreenBackArrow(this)}, 100, this));

    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جستجوی سفارشات...");
    so.sortList = OrderTools::sortLabels();
    so.translatedSortList = OrderTools::sortLabels();
    so.selectedSort = m_sortLabel;
    so.onChange = [this](const QString &t) { setSearch(t); };
    so.onSort = [this](const QString &s) { setSortLabel(s); };
    m_search = new CustomSearchBar(so, this);
    root->addWidget(m_search);
    // Ctrl+F goes to the search field, as in the item list (while the history is shown).
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason);
        m_search->lineEdit()->selectAll();
    });

    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    // The list takes the screen's whole width beside the details.
    auto *listColumn = new QWidget(this);
    auto *lc = new QVBoxLayout(listColumn);
    lc->setContentsMargins(8, 0, 8, 0);
    m_header = new QWidget(listColumn);
    auto *hr = new QHBoxLayout(m_header);
    m_count = new QLabel(m_header);
    m_sum = new QLabel(m_header);
    m_filterChip = new QPushButton(QStringLiteral("فیلتر فعال ✕"), m_header);
    m_filterChip->setToolTip(QStringLiteral("حذف فیلتر"));
    m_filterChip->setStyleSheet(QStringLiteral("QPushButton{background:#FFF3E0;border:1px solid #ED921B;border-radius:10px;padding:2px 8px}"));
    connect(m_filterChip, &QPushButton::clicked, this, [this] {
        OrderFilter::clear(AppProviders::filter());
        rebuild();
    });
    hr->addWidget(m_count);
    hr->addStretch();
    hr->addWidget(m_filterChip);
    hr->addWidget(m_sum);
    lc->addWidget(m_header);
    m_model = new OrderListModel(OrderListModel::Look::historyTile, this);
    m_delegate = new CardRowDelegate(this);
    m_delegate->rowHeight = 86;
    // The last card scrolls clear of the floating "+" (60 high, 16 from the foot).
    m_list = new BandListView(84, listColumn);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_delegate->drawAhead(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards follow the list's width: their lines wrap and shorten again on every resize.
    m_list->setResizeMode(QListView::Adjust);
    // One height for every card: laying out tens of thousands of rows reads none of them.
    m_list->setUniformItemSizes(true);
    lc->addWidget(m_list, 1);
    m_empty = new EmptyHolder(QStringLiteral("هیچ سفارشی یافت نشد!"), QStringLiteral("info"), {}, listColumn);
    lc->addWidget(m_empty, 1);
    // Orders exist but the filter hides every one of them.
    m_filteredEmpty = new EmptyHolder(QStringLiteral("هیچ سفارشی با این فیلتر یافت نشد"), QStringLiteral("sort"), {},
                                      listColumn);
    m_filteredEmpty->setObjectName(QStringLiteral("filteredEmpty"));
    lc->addWidget(m_filteredEmpty, 1);
    // Room the notices do not take stays below them: the summary row keeps to the top.
    lc->addStretch();
    body->addWidget(listColumn, 1);
    m_side = new QWidget(this);
    m_side->setFixedWidth(420);
    m_sideLayout = new QVBoxLayout(m_side);
    body->addWidget(m_side);

    // A click on a card's "مشاهده" is also a click on its row: the row's own answer is left
    // out then, so the details open once. Each press starts afresh.
    m_list->viewport()->installEventFilter(this);
    connect(m_delegate, &CardRowDelegate::actionClicked, this, [this](int row, int) {
        m_actionClicked = true;
        selectRow(row, true);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) {
        if (!std::exchange(m_actionClicked, false))
            selectRow(i.row(), !detailsBeside());
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &i) { selectRow(i.row(), true); });

    CustomFloatActionButton::Options fab;
    fab.tooltip = QStringLiteral("سفارش جدید");
    auto *add = new CustomFloatActionButton([this] { utils::goTo(this, QStringLiteral("/AddOrderScreen")); }, fab, this);
    add->setObjectName(QStringLiteral("newOrder"));

    m_watcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::orderDb))
        m_watcher->watch(YurnBoxes::getOrders());
    // A restore behind another page merges thousands of orders a batch at a time: the
    // list is made again once, when it is seen, not after every batch.
    m_watcher->holdWhile([this] { return window()->isVisible() && !isVisible(); });
    connect(m_watcher, &BoxWatcher::changed, this, &OrderScreen::rebuild);
    connect(&AppProviders::filter(), &FilterProvider::changed, m_watcher, &BoxWatcher::note);
    connect(&AppProviders::value(), &ValueProvider::changed, m_watcher, &BoxWatcher::note);
    // The amounts owed are figures of the shop's currency.
    connect(&AppProviders::user(), &UserProvider::changed, m_watcher, &BoxWatcher::note);
    rebuild();
}

void OrderScreen::prepare()
{
    OrderListIndex &index = OrderListIndex::shared();
    index.refresh();
    index.shown(QString(), OrderTools::sortLabels().first(), AppProviders::filter(), AppProviders::value().invertSort());
}

void OrderScreen::setSearch(const QString &text)
{
    m_query = text;
    rebuild();
}

void OrderScreen::setSortLabel(const QString &label)
{
    m_sortLabel = label;
    rebuild();
}

void OrderScreen::rebuild()
{
    // The program's one order index, kept between openings: it looks again only at the
    // orders stored since, and the list it made last is handed out again while nothing
    // it depends on has changed.
    OrderListIndex &index = OrderListIndex::shared();
    index.refresh();
    const FilterProvider &filter = AppProviders::filter();
    // The count and the remaining sum are of the orders shown, after the filter.
    const OrderListIndex::Shown &shown = index.shown(m_query, m_sortLabel, filter, AppProviders::value().invertSort());
    const std::size_t shownCount = shown.rows->size();
    const double sum = shown.sum;
    // The tiles read their orders as they are drawn.
    m_model->setLazyRows(shown.rows, &OrderListIndex::shownOrderOf, &OrderListIndex::orderOf);
    m_model->setSelectedId(m_selectedId);
    m_count->setText(QStringLiteral("تعداد سفارشات: ") + utils::showCount(shownCount));
    m_sum->setText(QStringLiteral("مجموع مانده: ") + OrderTools::money(sum));
    m_sum->setStyleSheet(QStringLiteral("color:%1;font-weight:bold").arg(sum > 0 ? QStringLiteral("#E53935") : KitStyle::teal().name()));
    m_filterChip->setVisible(OrderFilter::isActive(filter));
    const bool none = shown.searched == 0;
    const bool allHidden = !none && m_model->rowCount() == 0;
    m_empty->setVisible(none);
    m_filteredEmpty->setVisible(allHidden);
    m_list->setVisible(!none && !allHidden);
    m_header->setVisible(!none);
    showSide();
    emit rebuilt();
}

void OrderScreen::selectRow(int row, bool openDialog)
{
    const auto order = m_model->storedOrderAt(row);
    if (!order)
        return;
    m_selectedId = order->orderId;
    m_model->setSelectedId(m_selectedId);
    showSide();
    if (openDialog) {
        auto *panel = new OrderInfoPanel(order, window());
        panel->showOver();
    }
}

bool OrderScreen::detailsBeside() const
{
    // The details panel takes 420 pixels; the list keeps room for whole cards.
    return width() >= 900;
}

void OrderScreen::showSide()
{
    const bool wide = detailsBeside();
    const auto selected = m_selectedId.isEmpty() || !YurnBoxes::isOpen(YurnBoxes::orderDb)
                              ? nullptr
                              : YurnBoxes::getOrders().get(m_selectedId.toStdString());
    if (m_sidePanel && (!selected || m_sidePanel->order()->orderId != m_selectedId || m_sidePanel->order() != selected)) {
        m_sidePanel->deleteLater();
        m_sidePanel = nullptr;
    }
    if (wide && selected && !m_sidePanel) {
        m_sidePanel = new OrderInfoPanelDesktop(selected, m_side);
        m_sideLayout->addWidget(m_sidePanel);
    }
    m_side->setVisible(wide && m_sidePanel);
    placeNewOrderButton();
}

// The floating "new order" button stays in the list's bottom corner: with the details
// beside the list it moves off them, so it never covers their buttons.
void OrderScreen::placeNewOrderButton()
{
    auto *fab = findChild<CustomFloatActionButton *>(QStringLiteral("newOrder"));
    if (!fab)
        return;
    fab->adjustSize();
    if (layout())
        layout()->activate();
    const int left = m_side->isVisibleTo(this) ? m_side->geometry().right() + 1 : 0;
    fab->move(left + 16, height() - fab->height() - 16);
    fab->raise();
}

void OrderScreen::openFilter()
{
    m_search->setText(QString());
    m_query.clear();
    auto *panel = new FilterPanel(OrderListIndex::shared().refresh(), window());
    connect(panel, &FilterPanel::applied, this, &OrderScreen::rebuild);
    panel->showOver();
}

bool OrderScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress)
        m_actionClicked = false;
    return QWidget::eventFilter(watched, event);
}

void OrderScreen::showEvent(QShowEvent *event)
{
    // Orders stored while the history was out of sight: the list is made once, now.
    m_watcher->release();
    QWidget::showEvent(event);
}

void OrderScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showSide();
}
