#include "waiter_app/waiter_home_screen.h"

#include <algorithm>
#include <QLabel>
#include <QShowEvent>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "common/widgets/action_button.h"
#include "common/widgets/band_list_view.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "main_window.h"
#include "navigator.h"
#include "waiter_app/widgets/waiter_order_list_model.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/lan/client_provider.h"
#include "services/lan/kept_order.h"
#include "services/lan/pack_tools.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"
#include "waiter_app/panels/waiter_order_info_panel.h"
#include "waiter_app/panels/waiter_side_bar_panel.h"
#include "waiter_app/services/waiter_notices.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "waiter_app/waiter_add_order_screen.h"

WaiterHomeScreen::WaiterHomeScreen(QWidget *parent) : QWidget(parent), m_sort(PackTools::sortLabels().first())
{
    setObjectName(QStringLiteral("waiterHomeScreen"));
    setLayoutDirection(Qt::RightToLeft);
    // From now on closing the window asks first, as on the main program's home.
    if (MainWindow *window = MainWindow::instance())
        window->setPreventClose(true);

    ActionButton::Options menuOptions;
    menuOptions.label = QStringLiteral("منو");
    menuOptions.icon = QStringLiteral("menu");
    auto *menu = new ActionButton([this] { openSideBar(); }, menuOptions);
    menu->setObjectName(QStringLiteral("waiterMenu"));
    ActionButton::Options net;
    net.label = QStringLiteral("شبکه");
    net.icon = QStringLiteral("dot");
    m_network = new ActionButton([this] { utils::goTo(this, QStringLiteral("/waiter-setting-screen")); }, net);
    m_network->setObjectName(QStringLiteral("waiterNetwork"));
    auto *frame = new ScreenFrame(QStringLiteral("Vemko Waiter"), {m_network, menu}, this);

    auto *body = new QWidget;
    body->setMaximumWidth(500);
    auto *col = new QVBoxLayout(body);
    CustomSearchBar::Options so;
    so.hint = QStringLiteral("جست و جو سفارش");
    so.sortList = PackTools::sortLabels();
    so.selectedSort = m_sort;
    so.onChange = [this](const QString &text) { setSearch(text); };
    so.onSort = [this](const QString &label) { setSort(label); };
    auto *band = new QWidget;
    band->setObjectName(QStringLiteral("waiterSearchBand"));
    band->setStyleSheet(QStringLiteral("QWidget#waiterSearchBand{background:#ED921B;border-radius:12px;}"));
    band->setMinimumHeight(80);
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->addWidget(new CustomSearchBar(so));
    col->addWidget(band);

    m_model = new WaiterOrderListModel(this);
    auto *delegate = new CardRowDelegate(this);
    delegate->rowHeight = 90;
    // The last card scrolls clear of the floating "+" (60 high, 16 from the foot).
    m_list = new BandListView(84);
    m_list->setObjectName(QStringLiteral("waiterOrderList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A window made narrower or wider lays its cards out again: a note wraps to the width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMinimumHeight(400);
    m_empty = new QLabel(QStringLiteral("سفارشی یافت نشد!"));
    m_empty->setObjectName(QStringLiteral("waiterEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // Dark text on its own light card: it reads on the orange page.
    m_empty->setStyleSheet(QStringLiteral("color:#37474F;background:rgba(255,255,255,0.92);border-radius:12px;padding:40px;font-size:15px;"));
    col->addWidget(m_list, 1);
    col->addWidget(m_empty, 1);
    frame->setBody(body);

    // The card's edit mark opens the editor only: the same release also reports a click on
    // the row, which must not open the details over it.
    connect(delegate, &CardRowDelegate::actionClicked, this, [this](int row, int) {
        m_actionTaken = true;
        openEditor(row);
    });
    auto rowChosen = [this](const QModelIndex &i) {
        if (std::exchange(m_actionTaken, false))
            return;
        openInfo(i.row());
    };
    connect(m_list, &QListView::activated, this, rowChosen);
    connect(m_list, &QListView::clicked, this, rowChosen);

    CustomFloatActionButton::Options fab;
    fab.tooltip = QStringLiteral("سفارش جدید");
    auto *add = new CustomFloatActionButton([this] { utils::goTo(this, QStringLiteral("/WaiterAddOrderScreen")); }, fab, this);
    add->setObjectName(QStringLiteral("waiterNewOrder"));

    m_watcher = new BoxWatcher(this);
    if (YurnBoxes::isOpen(YurnBoxes::packDb))
        m_watcher->watch(YurnBoxes::getPack());
    connect(m_watcher, &BoxWatcher::changed, this, &WaiterHomeScreen::scheduleRebuild);
    // The invert box of any sort menu turns this list around too.
    connect(&AppProviders::value(), &ValueProvider::changed, this, &WaiterHomeScreen::scheduleRebuild);
    // The device's waiter changed: an order not sent yet goes out as the new one.
    connect(&AppProviders::user(), &UserProvider::changed, this, &WaiterHomeScreen::scheduleRebuild);
    ClientProvider &client = ClientProvider::instance();
    connect(&client, &ClientProvider::changed, this, &WaiterHomeScreen::refreshNetwork);
    // What the server says about this device's orders, and its going away, reach the
    // waiter on whatever screen is open: a burst as one notice of each kind.
    m_notices = new WaiterNotices(this, this);
    connect(&client, &ClientProvider::orderRefused, this, [this](const Order &order, const QString &reason) {
        // An edit refused as made on an older copy: its lines, to enter again.
        const QString lines = reason == PackTools::outdatedText() ? QStringLiteral("\n") + KeptOrder::refusedLinesText(order) : QString();
        m_notices->tell(QStringLiteral("refused: ") + reason, order.orderId, PackTools::refusalMessage(order, reason) + lines,
                        WaiterNotices::refusedManyText(reason), SnackType::error);
    });
    connect(&client, &ClientProvider::orderConfirmed, this, [this](const Order &order) {
        m_notices->tell(QStringLiteral("confirmed"), order.orderId,
                        QStringLiteral("سفارش ") + PackTools::orderName(order) + QStringLiteral(" تایید شد: ") +
                            WaiterOrderListModel::numberInSentence(order.billNumber.value_or(0)),
                        WaiterNotices::confirmedManyText(), SnackType::success);
    });
    connect(&client, &ClientProvider::orderStoredAfterDelete, this, [this](const Order &order) {
        m_notices->tell(QStringLiteral("stored after delete"), order.orderId, storedAfterDeleteText(order),
                        WaiterNotices::storedAfterDeleteManyText(), SnackType::warning);
    });
    connect(&client, &ClientProvider::orderChangedAtTill, this, [this](const Order &order, bool deleted) {
        m_notices->tell(deleted ? QStringLiteral("deleted") : QStringLiteral("changed"), order.orderId,
                        QStringLiteral("سفارش ") + PackTools::orderName(order) +
                            (deleted ? QStringLiteral(" در صندوق حذف شد") : QStringLiteral(" در صندوق ویرایش شد")),
                        deleted ? WaiterNotices::deletedManyText() : WaiterNotices::changedManyText(),
                        deleted ? SnackType::error : SnackType::normal);
    });
    connect(&client, &ClientProvider::orderStillAwaited, this, [this](const QString &id) {
        // Said only of an order the device still shows: one deleted here is told when the
        // till's answer comes.
        bool shown = false;
        try {
            shown = YurnBoxes::getPack().containsKey(id.toStdString());
        } catch (const std::exception &) {
        }
        if (shown)
            m_notices->tell(QStringLiteral("awaited"), id, WaiterOrderSaver::sentText(), WaiterNotices::awaitedManyText(),
                            SnackType::normal);
    });
    connect(&client, &ClientProvider::credentialRefused, this, [this] {
        m_notices->tell(QStringLiteral("credential"), QString(), PackTools::credentialRefusedText(), PackTools::credentialRefusedText(),
                        SnackType::error);
    });
    connect(&client, &ClientProvider::lost, this, [this] {
        const QString lost = QStringLiteral("ارتباط با سرور قطع شد");
        m_notices->tell(QStringLiteral("lost"), QString(), lost, lost, SnackType::error);
    });
    // Sent, answered, delayed or cut off: the cards follow; a check's wait counts down.
    connect(&client, &ClientProvider::ordersChanged, this, &WaiterHomeScreen::scheduleRebuild);
    m_backWindow = new QTimer(this);
    m_backWindow->setSingleShot(true);
    m_backWindow->setInterval(exitWindowMs);
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &WaiterHomeScreen::scheduleRebuild);
    refreshNetwork();
    rebuild();
}

QString WaiterHomeScreen::storedAfterDeleteText(const Order &order)
{
    return QStringLiteral("صندوق سفارش ") + PackTools::orderName(order) + QStringLiteral(" را ثبت کرد (") +
           WaiterOrderListModel::numberInSentence(order.billNumber.value_or(0)) +
           QStringLiteral(")؛ آن را روی این دستگاه حذف کرده بودید و دوباره نشان داده شد. دوباره ثبتش نکنید");
}

void WaiterHomeScreen::setSearch(const QString &text)
{
    m_search = text;
    rebuild();
}

void WaiterHomeScreen::setSort(const QString &label)
{
    m_sort = label;
    rebuild();
}

void WaiterHomeScreen::scheduleRebuild()
{
    ++m_held;
    if (m_scheduled)
        return;
    m_scheduled = 1;
    // Queued twice: the box's change events and the link's news already queued when the
    // first change came (a run of answers read together) are all handled before the one
    // rebuild that shows them.
    QPointer<WaiterHomeScreen> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (!self || self->m_scheduled != 1)
            return;
        self->m_scheduled = 2;
        QMetaObject::invokeMethod(self, &WaiterHomeScreen::rebuildWhenSettled, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void WaiterHomeScreen::rebuildWhenSettled()
{
    if (m_scheduled != 2)
        return;
    // The link still decodes or hands out a run of the till's messages: the one rebuild
    // follows its end (in a long run, each mostHeld changes), the slices going on meanwhile.
    if (m_held < mostHeld && ClientProvider::instance().handingOut()) {
        QMetaObject::invokeMethod(this, &WaiterHomeScreen::rebuildWhenSettled, Qt::QueuedConnection);
        return;
    }
    rebuild();
}

void WaiterHomeScreen::rebuild()
{
    m_scheduled = 0;
    m_held = 0;
    ++m_rebuilds;
    // What the cards said before, to find an order that arrived or was refused since.
    QHash<QString, PackTools::OrderState> before;
    before.reserve(qsizetype(m_packs.size()));
    for (int row = 0; row < int(m_packs.size()); ++row)
        before.insert(m_packs[size_t(row)].packId, m_model->stateAt(row));
    const bool firstBuild = !m_built;
    m_built = true;
    const int scrolled = m_list->verticalScrollBar()->value();

    // Each envelope is decoded once while it stays as it is.
    const std::vector<KeptOrderCache::EntryRef> stored = m_model->cache().take(PackTools::storedOrderPacks());
    QSet<QString> known;
    known.reserve(qsizetype(stored.size()));
    std::vector<const Order *> orders;
    orders.reserve(stored.size());
    // An edit not stored is found by the number the till gave its order too.
    std::vector<std::optional<std::int64_t>> heard;
    heard.reserve(stored.size());
    for (const KeptOrderCache::EntryRef &e : stored) {
        known.insert(e->pack.packId);
        orders.push_back(e->order ? &*e->order : nullptr);
        heard.push_back(e->tillHeld && e->shown ? e->shown->billNumber : std::nullopt);
    }
    std::vector<KeptOrderCache::EntryRef> shown;
    for (std::size_t at : PackTools::filterOrders(orders, m_search, m_sort, heard))
        shown.push_back(stored[at]);
    if (AppProviders::value().invertSort())
        std::reverse(shown.begin(), shown.end());
    m_packs.clear();
    m_packs.reserve(shown.size());
    for (const KeptOrderCache::EntryRef &e : shown)
        m_packs.push_back(e->pack);
    const WaiterOrderListModel::Change change = m_model->setEntries(shown);
    m_list->setVisible(!m_packs.empty());
    m_empty->setVisible(m_packs.empty());

    int news = -1;
    bool waiting = false;
    for (int row = 0; row < int(m_packs.size()); ++row) {
        const PackTools::OrderState state = m_model->stateAt(row);
        const QString &id = m_packs[size_t(row)].packId;
        const auto was = before.constFind(id);
        // New to the device, not merely shown again by a changed search.
        const bool arrived = !firstBuild && !m_known.contains(id);
        const bool refused = was != before.constEnd() && *was != state
                             && (state == PackTools::OrderState::refused || state == PackTools::OrderState::deleted);
        if (news < 0 && (arrived || refused))
            news = row;
        waiting = waiting || ClientProvider::instance().checkWaitLeft(m_packs[size_t(row)].packId).has_value();
    }
    m_known = known;
    // The list keeps its place, unless an order arrived or was refused out of view: that
    // one is brought into view. Cards changed in place leave the rows where they stand.
    if (change == WaiterOrderListModel::Change::reset || change == WaiterOrderListModel::Change::reshaped || news >= 0) {
        m_list->doItemsLayout();
        if (news >= 0)
            m_list->scrollTo(m_model->index(news), QAbstractItemView::EnsureVisible);
        else
            m_list->verticalScrollBar()->setValue(scrolled);
    }
    if (waiting && !m_countdown->isActive())
        m_countdown->start();
    else if (!waiting)
        m_countdown->stop();
}

void WaiterHomeScreen::openInfo(int row)
{
    if (row < 0 || row >= int(m_packs.size()))
        return;
    auto *panel = new WaiterOrderInfoPanel(m_packs[size_t(row)], window());
    connect(panel, &CustomDialog::closedWith, panel, &QObject::deleteLater);
    panel->showOver();
}

void WaiterHomeScreen::openEditor(int row)
{
    if (row < 0 || row >= int(m_packs.size()))
        return;
    // The order as the device keeps it at this moment, read by its id.
    WaiterAddOrderScreen::openKept(this, m_packs[size_t(row)].packId);
}

void WaiterHomeScreen::openSideBar()
{
    if (m_sideBar) {
        m_sideBar->close();
        return;
    }
    m_sideBar = new WaiterSideBarPanel(this);
    m_sideBar->setAttribute(Qt::WA_DeleteOnClose);
    m_sideBar->showOver();
}

void WaiterHomeScreen::refreshNetwork()
{
    const bool connected = ClientProvider::instance().isConnected();
    m_network->setIconColor(connected ? QColor(0x69, 0xF0, 0xAE) : QColor(0xE5, 0x39, 0x35));
    m_network->setToolTip(connected ? QStringLiteral("کاربر به سرور متصل است") : QStringLiteral("کاربر به سرور متصل نشد"));
}

bool WaiterHomeScreen::willPop()
{
    // The first back action only warns; a second one within the window leaves.
    if (m_backWindow->isActive())
        return true;
    m_backWindow->start();
    UserMessages::showSnack(window(), exitWarningText(), SnackType::normal);
    return false;
}

void WaiterHomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (RoutePage *page = RoutePage::pageOf(this))
        page->setWillPop([this] { return willPop(); });
}

void WaiterHomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *fab = findChild<CustomFloatActionButton *>(QStringLiteral("waiterNewOrder"))) {
        fab->adjustSize();
        fab->move(16, height() - fab->height() - 16);
        fab->raise();
    }
}
