// The waiter's order cards tell where each order stands, and the link's failures name
// their cause and the way out: driven through the window against a main program's server
// in a process of its own.
#include "waiter_walk_fixture.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include "common/widgets/custom_alert.h"

#include "bidi_layout.h"
#include "constants/utils.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "services/lan/kept_order.h"
#include "services/lan/server_order_desk.h"
#include "services/stocked_save/stocked_save.h"
#include "waiter_app/panels/waiter_side_bar_panel.h"

using namespace waiter_walk;

namespace {

const QString notSent = QStringLiteral("ارسال نشد");
const QString notConfirmed = QStringLiteral("تایید نشد");
const QString safeAgain = QStringLiteral("ارسال دوباره");

class WaiterCardWalkTest : public WaiterWalkTest {
protected:
    void SetUp() override
    {
        WaiterWalkTest::SetUp();
        keepDetailedSnacks();
    }
    // A waiter's order of three teas at table 14, as the device keeps it.
    static Order teaOrder(const char *id, std::int64_t number, bool checked, const DateTime &modified)
    {
        Order o;
        o.orderId = QLatin1String(id);
        o.tableNumber = 14;
        o.billNumber = number;
        o.isChecked = checked;
        o.items = {line(QStringLiteral("چای"), 3, 136800)};
        o.modifiedDate = modified;
        return o;
    }
    // The device's copy of `o`, as sent, its card saying `message`.
    static Pack keptCard(const Order &o, const QString &message)
    {
        Pack p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
        p.message = message;
        return p;
    }
    // The waiter's user name kept on the device, without connecting.
    void setWaiterName()
    {
        walk::click(child<QWidget>("waiterNetwork"));
        replaceText(child<CustomTextField>("staffUserName"), QStringLiteral("ali"));
        clickBack();
    }
    // The card's editor opened and "ذخیره" pressed there.
    void resendFromCard(int row)
    {
        ASSERT_NO_FATAL_FAILURE(clickCardAction(row));
        auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
        ASSERT_NE(editor, nullptr);
        walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
    }
    // The details dialog shown over the window, if one is.
    WaiterOrderInfoPanel *shownDetails()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (auto *p : top->findChildren<WaiterOrderInfoPanel *>())
                if (p->isVisible())
                    return p;
        return nullptr;
    }
    // Orders of `waiter` the till holds as #first, #first+1, ... (a tea each, taken at 6:13
    // and last edited at 6:16), kept on the device as confirmed; their ids.
    QStringList keepConfirmed(const User &waiter, std::int64_t first, int count)
    {
        QStringList ids;
        for (int n = 0; n < count; ++n) {
            auto o = order({line(QStringLiteral("چای"), 1, 30000)}, first + n);
            o->tableNumber = 3;
            o->orderDate = DateTimes::local(2026, 3, 1, 6, 13);
            o->modifiedDate = DateTimes::local(2026, 3, 1, 6, 16);
            o->user = waiter.withoutCredential();
            YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
            Order copy = *o;
            copy.isChecked = true;
            Pack envelope = PackTools::submission(copy, QStringLiteral("T1"), DateTimes::now());
            envelope.message = ServerOrderDesk::confirmationText(first + n);
            YurnBoxes::getPack().put(o->orderId.toStdString(), std::make_shared<Pack>(envelope));
            ids << o->orderId;
        }
        testing_store::drainEvents();
        return ids;
    }
    // The network page's connect button pressed: the link goes down, or up again (`up`).
    void pressConnect(bool up)
    {
        walk::click(child<QWidget>("waiterNetwork"));
        walk::click(child<QWidget>("connectButton"));
        ASSERT_TRUE(waitUntil([&] { return ClientProvider::instance().isConnected() == up; }, 8000));
        clickBack();
        ASSERT_NE(home(), nullptr);
    }
};

// Where the row's "ویرایش" is drawn, read from the list as it shows: the bounds of the
// button's orange outline at the card's end edge (none when it is not drawn). The amount
// beside it may be drawn in a like colour; the columns of orange run unbroken across the
// button, and a gap parts it from the amount.
QRect drawnEdit(QListView *list, int row)
{
    const QImage seen = list->viewport()->grab().toImage();
    const qreal dpr = seen.devicePixelRatio();
    const QRect card = list->visualRect(list->model()->index(row, 0)).intersected(list->viewport()->rect());
    const QColor orange(0xF4, 0x51, 0x1E);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
    const auto isOrange = [&](int x, int y) {
        const QColor c = seen.pixelColor(QPoint(int(x * dpr), int(y * dpr)));
        return near(c.red(), orange.red()) && near(c.green(), orange.green()) && near(c.blue(), orange.blue());
    };
    const bool rtl = list->layoutDirection() == Qt::RightToLeft;
    const int step = rtl ? 1 : -1;
    QRect found;
    int gap = 0;
    for (int x = rtl ? card.left() : card.right(); card.left() <= x && x <= card.right() && gap <= 3; x += step) {
        QRect column;
        for (int y = card.top(); y <= card.bottom(); ++y)
            if (isOrange(x, y))
                column |= QRect(x, y, 1, 1);
        if (column.isValid()) {
            found |= column;
            gap = 0;
        } else if (found.isValid()) {
            ++gap;
        }
    }
    return found;
}

} // namespace

// Saved while the link is down: the card says it was not sent, also once the link is up;
// opened and saved again it goes out and ends confirmed.
TEST_F(WaiterCardWalkTest, AnOrderSavedOfflineReadsNotSentUntilItIsSent)
{
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return snackTexts().contains(WaiterOrderSaver::notConnectedText()); }));
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1; }));
    EXPECT_TRUE(cardText(0).contains(notSent)) << cardText(0).toStdString();

    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("1234"));
    EXPECT_TRUE(cardText(0).contains(notSent)) << cardText(0).toStdString();
    ASSERT_NO_FATAL_FAILURE(resendFromCard(0));
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(QStringLiteral("تایید شده")); }, 5000)) << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).startsWith(QStringLiteral("فاکتور #۱")));
}

// The password prompt cancelled: kept on the device, never sent, and the card says so.
TEST_F(WaiterCardWalkTest, ACancelledPasswordPromptReadsNotSent)
{
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QString());
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    WaiterLoginPanel *login = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (login = loginPanel()) != nullptr; }));
    walk::click(login->findChild<QWidget *>(QStringLiteral("loginCancel")));
    ASSERT_TRUE(waitUntil([&] { return snackTexts().contains(WaiterOrderSaver::notSentText()); }));
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1; }));
    EXPECT_TRUE(cardText(0).contains(notSent)) << cardText(0).toStdString();
    EXPECT_FALSE(cardText(0).contains(PackTools::pendingText())) << cardText(0).toStdString();
}

// The server stops while the order is on its way: the card says it was not confirmed and
// that sending again is safe, also after the server is back and the waiter reconnected;
// sent again, it keeps the number the server gave it and is not doubled.
TEST_F(WaiterCardWalkTest, AnOrderCutOffByAServerStopReadsNotConfirmedAndIsSafeToSendAgain)
{
    // The server is held still while the order goes out, and then holds what it received
    // for 1.5 s before reading it: its stop comes first, however slow this machine is.
    LanTimings::current().answerGrace = 300;
    auto server = std::make_unique<ServerProcess>(QStringList{QStringLiteral("examine=1500")});
    ASSERT_NE(server->port, 0);
    const QString folder = server->folder;
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server->port, QStringLiteral("ali"), QStringLiteral("1234"));
    server->hold();
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return snackTexts().contains(WaiterOrderSaver::sentText()); }));
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1; }));
    EXPECT_TRUE(cardText(0).contains(PackTools::pendingText())) << cardText(0).toStdString();

    server->command("stop");
    server->letGo();
    ASSERT_TRUE(waitUntil([] { return !ClientProvider::instance().isConnected(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(notConfirmed); }, 3000)) << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).contains(safeAgain)) << cardText(0).toStdString();
    lan_fixture::pump(1800); // the stopped server reads what it held after all
    server->end();

    // The server back on the same data; the waiter connects again.
    ServerProcess again({}, folder);
    ASSERT_NE(again.port, 0);
    connectThroughTheNetworkPage(again.port, QStringLiteral("ali"), QString());
    EXPECT_TRUE(cardText(0).contains(notConfirmed)) << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).contains(safeAgain)) << cardText(0).toStdString();
    ASSERT_NO_FATAL_FAILURE(resendFromCard(0));
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(QStringLiteral("تایید شده")); }, 5000)) << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).startsWith(QStringLiteral("فاکتور #۱"))) << cardText(0).toStdString();
}

// A stranger at the waiter's address sends 15 wrong passwords and leaves: the waiter's
// order, with the right one, is answered within the delay then in force, and its card
// says that the check is delayed and for how long.
TEST_F(WaiterCardWalkTest, ARightPasswordAfterAStrangersGuessesWaitsOnlyTheCurrentDelay)
{
    const int guessDelay = 1500;
    // Room for the check of the right password itself: waiting for every guess in turn
    // would take ten delays (15 s). The sanitizer build hashes passwords several times
    // slower.
#if defined(__SANITIZE_ADDRESS__)
    const int checkRoom = 6000;
#else
    const int checkRoom = 2500;
#endif
    ServerProcess server({QStringLiteral("guessDelay=%1").arg(guessDelay)});
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);

    lan_fixture::Peer stranger;
    ASSERT_TRUE(stranger.connectTo(server.port));
    User guessed;
    guessed.userId = QStringLiteral("stranger");
    guessed.userName = QStringLiteral("ali");
    for (int i = 0; i < 15; ++i) {
        Order o;
        o.orderId = QStringLiteral("guess-%1").arg(i);
        o.user = guessed;
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        stranger.send(lan_fixture::orderWire(o, QStringLiteral("wrong%1").arg(i)));
    }
    // The free guesses are answered; the rest wait their turn when the stranger leaves.
    ASSERT_TRUE(waitUntil([&] { return stranger.received.size() >= 5; }, 5000));
    stranger.socket->disconnectFromHost();
    lan_fixture::pump(200);

    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("1234"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return cardText(0).contains(QStringLiteral("بررسی رمز")); }, guessDelay))
        << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).contains(QStringLiteral("ثانیه"))) << cardText(0).toStdString();
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(QStringLiteral("تایید شده")); }, guessDelay + checkRoom))
        << cardText(0).toStdString() << " after " << clock.elapsed() << " ms";
    EXPECT_LT(clock.elapsed(), guessDelay + checkRoom);
}

// Connecting to a port where no server listens: the page says that no server answered at
// that address and port, and that the cashier's server may not be started.
TEST_F(WaiterCardWalkTest, ConnectingWhereNoServerListensSaysWhy)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    ASSERT_NO_FATAL_FAILURE(typeLinkAndConnect(closedPort, QStringLiteral("ali"), QString()));
    EXPECT_FALSE(ClientProvider::instance().isConnected());
    const QString port = utils::toPersianDigits(QString::number(closedPort));
    QLabel *state = child<QLabel>("linkState");
    ASSERT_NE(state, nullptr);
    const QString shown = walk::seenText(state->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("هیچ سروری"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(port)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("سرور صندوق"))) << shown.toStdString();
    EXPECT_TRUE(snackHas(QStringLiteral("هیچ سروری"))) << snackTexts().join(QLatin1Char('|')).toStdString();
    clickBack();
}

// A refusal for a wrong password: the card adds that the user name or password is wrong.
TEST_F(WaiterCardWalkTest, AWrongPasswordRefusalSaysTheNameOrPasswordIsWrong)
{
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("9999"));
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1 && cardText(0).contains(QStringLiteral("رد شد")); }, 5000));
    EXPECT_TRUE(cardText(0).contains(QStringLiteral("نام کاربری یا رمز عبور اشتباه است"))) << cardText(0).toStdString();
    EXPECT_TRUE(snackHas(QStringLiteral("نام کاربری یا رمز عبور اشتباه است"))) << snackTexts().join(QLatin1Char('|')).toStdString();
}

// Starting the server on an address that is not this machine's (a documentation address,
// only ever handed to bind): the message says so and offers the address detected here.
TEST_F(WaiterCardWalkTest, StartingTheServerOnAnAddressNotOnThisComputerSaysSoAndOffersTheDetectedOne)
{
    auto *screen = open<LocalServerScreen>(QStringLiteral("/local-server-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    replaceText(screen->addressField(), QStringLiteral("192.0.2.1"));
    replaceText(screen->portField(), QStringLiteral("4999"));
    walk::click(screen->mainButton());
    EXPECT_FALSE(ServerProvider::instance().isRunning());
    ASSERT_FALSE(snacks.isEmpty());
    const QString shown = walk::seenText(snacks.last().message);
    EXPECT_EQ(snacks.last().type, SnackType::error);
    EXPECT_TRUE(shown.contains(QStringLiteral("روی این رایانه نیست"))) << shown.toStdString();
    const QString detected = LocalAddress::detect();
    if (!detected.isEmpty())
        EXPECT_TRUE(shown.contains(utils::toPersianDigits(detected)) || shown.contains(detected)) << shown.toStdString();
    // The status card keeps saying it after the message has gone.
    auto *status = screen->findChild<QLabel *>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains(QStringLiteral("روی این رایانه نیست"))) << status->text().toStdString();
    // The way out names the detect button as the screen shows it, and the address reads
    // as it was typed.
    auto *detect = screen->findChild<QPushButton *>(QStringLiteral("detectIp"));
    ASSERT_NE(detect, nullptr);
    EXPECT_TRUE(status->text().contains(QStringLiteral("دکمه ") + detect->text())) << status->text().toStdString();
    EXPECT_EQ(bidi_layout::pathMisread(status->text(), QStringLiteral("192.0.2.1"), status->font()).toStdString(), "");
}

// The waiter's editor shows the number as the server's to give; once confirmed, the
// editor shows the server's number, and neither can be typed over.
TEST_F(WaiterCardWalkTest, TheWaitersEditorLeavesTheNumberToTheServer)
{
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("1234"));
    walk::click(child<QWidget>("waiterNewOrder"));
    auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(numberShown(editor), QStringLiteral("پس از تایید"));
    for (auto *b : editor->findChildren<TitleButton *>())
        if (b->valueButton()->text() == QStringLiteral("پس از تایید"))
            walk::click(b->valueButton());
    testing_store::drainEvents();
    EXPECT_EQ(editor->window()->findChild<DialogTextField *>(), nullptr);
    ASSERT_NO_FATAL_FAILURE(saveOneTeaIn(editor));
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1 && cardText(0).contains(QStringLiteral("تایید شده")); }, 5000));
    ASSERT_NO_FATAL_FAILURE(clickCardAction(0));
    editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(numberShown(editor), QStringLiteral("۱"));
}

// The cashier's editor showed a number that a waiter's order took meanwhile: the cashier
// is told the number the order was saved under.
TEST_F(WaiterCardWalkTest, TheCashierIsToldWhenTheOrderTookAnotherNumber)
{
    AppProviders::user().appType = QStringLiteral("main");
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    testing_store::drainEvents();
    // A waiter's order takes number 1 while the editor is open.
    auto taken = std::make_shared<Order>();
    taken->orderId = QStringLiteral("waiter-order");
    taken->billNumber = 1;
    taken->items = {line(QStringLiteral("چای"), 1, 30000)};
    YurnBoxes::getOrders().put("waiter-order", taken);
    auto *grid = editor->findChild<ItemSelectionPart *>();
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 0);
    walk::click(grid->view()->viewport(), Qt::LeftButton, grid->view()->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return editor->state()->lines().size() == 1; }));
    walk::click(editor->findChild<QWidget *>(QStringLiteral("saveOrder")));
    ASSERT_TRUE(waitUntil([&] { return YurnBoxes::getOrders().length() == 2; }));
    // Word for word: the number the cashier saw, then the one the order was saved under.
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("شماره ۱ را سفارش دیگری (مثلاً سفارش گارسون) گرفت؛ این سفارش با شماره ۲ ذخیره شد.")))
        << snackTexts().join(QLatin1Char('|')).toStdString();
}

// Scrolled to its end with the wheel, the list's last card shows its "ویرایش" clear of the
// floating "+": a click there opens that order in the editor. In a short window the page
// scrolls too, and the list reaches down to the button.
TEST_F(WaiterCardWalkTest, LastCardsActionIsClearOfTheAddButton)
{
    // Orders the server confirmed: cards of one line of marks, their action at their middle.
    for (int n = 1; n <= 12; ++n) {
        Order o;
        o.orderId = QStringLiteral("o%1").arg(n);
        o.tableNumber = n;
        o.billNumber = n;
        o.isChecked = true;
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        o.modifiedDate = DateTimes::local(2024, 3, n);
        YurnBoxes::getPack().put(o.orderId.toStdString(),
                                 std::make_shared<Pack>(PackTools::submission(o, QStringLiteral("T1"), DateTimes::now())));
    }
    // The narrow window first: a page left from a wide one would keep the window wide.
    for (const QSize size : {QSize(400, 500), QSize(400, 800), QSize(1280, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        nav.reset();
        ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"), {}, size), nullptr);
        ASSERT_EQ(host.size(), size);
        QListView *list = child<QListView>("waiterOrderList");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 12);
        walk::wheelToEnd(list->viewport());
        ASSERT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        ASSERT_NE(qobject_cast<CardRowDelegate *>(list->itemDelegate()), nullptr);
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        const QRect action = walk::cardActionRect(list, last.row());
        ASSERT_TRUE(list->viewport()->rect().contains(action)) << "the last card's action is out of view";
        EXPECT_TRUE(walk::uncovered(list->viewport(), action)) << "something stands over the last card's action";
        const auto shown = PackTools::packToOrder(home()->shownPacks().back());
        ASSERT_TRUE(shown);
        walk::click(list->viewport(), Qt::LeftButton, action.center());
        auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
        ASSERT_NE(editor, nullptr) << "the click opened no editor";
        ASSERT_NE(editor->state()->oldOrder(), nullptr);
        EXPECT_EQ(editor->state()->oldOrder()->orderId, shown->orderId);
    }
}

// The card's action reads "ویرایش"; the empty list's text reads on its background.
TEST_F(WaiterCardWalkTest, CardActionAndEmptyText)
{
    auto *screen = open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"));
    ASSERT_NE(screen, nullptr);
    QLabel *empty = screen->emptyLabel();
    ASSERT_FALSE(empty->isHidden());
    const QImage seen = empty->grab().toImage();
    // The text's darkest pixel against the label's own background (its corner).
    const QColor background = seen.pixelColor(2, 2);
    QColor darkest = background;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (seen.pixelColor(x, y).lightness() < darkest.lightness())
                darkest = seen.pixelColor(x, y);
    EXPECT_GE(contrast(darkest, background), 4.5) << background.name().toStdString() << " " << darkest.name().toStdString();

    Order o;
    o.orderId = QStringLiteral("a");
    o.items = {line(QStringLiteral("چای"), 1, 30000)};
    YurnBoxes::getPack().put("a", std::make_shared<Pack>(PackTools::submission(o, QStringLiteral("T1"), DateTimes::now())));
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
    EXPECT_EQ(screen->model()->data(screen->model()->index(0), CardRoles::InlineActionLabels).toStringList(),
              QStringList{QStringLiteral("ویرایش")});
}

// The side bar's notifications button shows its mark and its name; the back arrow keeps
// its contrast under the pointer.
TEST_F(WaiterCardWalkTest, SideBarNotificationsAndBackArrowOnHover)
{
    auto *screen = open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"));
    ASSERT_NE(screen, nullptr);
    // The page's back arrow, with the pointer over it: white on something dark enough.
    QToolButton *back = nullptr;
    for (auto *b : current()->findChildren<QToolButton *>(QStringLiteral("screenBack")))
        if (b->isVisible())
            back = b;
    ASSERT_NE(back, nullptr);
    QTest::mouseMove(back->window()->windowHandle(), back->mapTo(back->window(), back->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return back->underMouse(); }, 1000));
    testing_store::drainEvents();
    // What is seen there: the window's pixels under the button, beside the arrow.
    const QImage seen = back->window()->grab(QRect(back->mapTo(back->window(), QPoint(0, 0)), back->size())).toImage();
    const QColor under = seen.pixelColor(seen.width() / 2, 6);
    EXPECT_GE(contrast(Qt::white, under), 3.0) << under.name().toStdString();

    walk::click(child<QWidget>("waiterMenu"));
    auto *bar = screen->findChild<WaiterSideBarPanel *>();
    ASSERT_NE(bar, nullptr);
    auto *notices = bar->findChild<QAbstractButton *>(QStringLiteral("sideBarNotices"));
    ASSERT_NE(notices, nullptr);
    EXPECT_FALSE(notices->icon().isNull());
    EXPECT_EQ(notices->text(), QStringLiteral("اعلان‌ها"));

}

// The server page's status chip carries a coloured dot: green while running, red otherwise.
TEST_F(WaiterCardWalkTest, TheServerChipHasAColouredDot)
{
    auto *screen = open<LocalServerScreen>(QStringLiteral("/local-server-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    auto *dot = screen->findChild<QWidget *>(QStringLiteral("serverChipDot"));
    ASSERT_NE(dot, nullptr);
    auto dotColour = [&] {
        const QImage seen = dot->grab().toImage();
        return seen.pixelColor(seen.width() / 2, seen.height() / 2);
    };
    EXPECT_GT(dotColour().red(), 150);
    EXPECT_LT(dotColour().green(), 100);
    replaceText(screen->addressField(), QStringLiteral("127.0.0.1"));
    replaceText(screen->portField(), QStringLiteral("0"));
    ServerProvider::instance().setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    ServerProvider::instance().initServer();
    ServerProvider::instance().startOrCloseServer();
    ASSERT_TRUE(ServerProvider::instance().isRunning());
    testing_store::drainEvents();
    EXPECT_GT(dotColour().green(), 120);
    EXPECT_LT(dotColour().red(), 120);
}

// A new or refused order that arrives while the list is scrolled away is brought into view.
TEST_F(WaiterCardWalkTest, AnOrderArrivingWhileTheListIsScrolledIsBroughtIntoView)
{
    for (int i = 0; i < 20; ++i)
        keep(QStringLiteral("old-%1").arg(i, 2, 10, QLatin1Char('0')), i + 1, i + 1, 60 - i);
    auto *screen = open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 20; }));
    QListView *list = child<QListView>("waiterOrderList");
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    testing_store::drainEvents();
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The newest order (sorted first) arrives.
    keep(QStringLiteral("new"), 21, 30, 0);
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 21; }));
    testing_store::drainEvents();
    int row = -1;
    for (int r = 0; r < 21; ++r)
        if (screen->shownPacks()[size_t(r)].packId == QStringLiteral("new"))
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(screen->model()->index(row))));
}

// A wrong password: the waiter is told the refusal, never first that the order was sent.
TEST_F(WaiterCardWalkTest, AWrongPasswordIsToldAsTheRefusalOnly)
{
    // However slow the server's check, its answer comes before the device would say that
    // the order went out and waits.
    LanTimings::current().answerGrace = 60000;
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("9999"));
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return snackHas(QStringLiteral("پذیرفته نشد: کاربر احراز نشد")); }, 8000))
        << snackTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(PackTools::refusedText()); }));
    EXPECT_FALSE(snackHas(QStringLiteral("ارسال شد"))) << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(snackTexts().size(), 1) << snackTexts().join(QLatin1Char('|')).toStdString();
}

// At 400 px every card says where its order stands in the mark under its amount (where a
// confirmed one shows "✓ تایید شده"), and its title is not cut: the number and the table
// are read whole.
TEST_F(WaiterCardWalkTest, NarrowCardsTellTheirStateAndKeepTheirTitleWhole)
{
    struct Case {
        const char *id;
        bool confirmed;
        QString message;
        QString mark;
    };
    const QList<Case> cases = {
        {"confirmed", true, QStringLiteral("سفارش 1دریافت شد"), PackTools::confirmedText()},
        {"outdated", true, PackTools::outdatedText(), PackTools::outdatedChipText()},
        {"unconfirmed", false, QStringLiteral("سفارش ارسال شد"), PackTools::unconfirmedText()},
        {"notSent", false, PackTools::notSentText(), PackTools::notSentText()},
        {"refused", false, PackTools::rejectionText(), PackTools::refusedText()},
    };
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        const Order o = teaOrder(c.id, n, c.confirmed, DateTimes::local(2024, 3, 10 - n));
        YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(keptCard(o, c.message)));
    }
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"), {}, QSize(400, 800)), nullptr);
    QListView *list = child<QListView>("waiterOrderList");
    ASSERT_NE(list, nullptr);
    auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    ASSERT_EQ(list->model()->rowCount(), cases.size());
    QFont bold = list->viewport()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QFont smallFont = list->viewport()->font();
    smallFont.setPointSizeF(smallFont.pointSizeF() * 0.9);
    const QFontMetrics small(smallFont);
    for (int row = 0; row < cases.size(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString id = home()->shownPacks()[size_t(row)].packId;
        SCOPED_TRACE(id.toStdString());
        const auto it = std::find_if(cases.begin(), cases.end(), [&](const Case &c) { return id == QLatin1String(c.id); });
        ASSERT_NE(it, cases.end());
        EXPECT_EQ(index.data(CardRoles::Status).toString(), it->mark);
        // The title line as the card writes it, against the room the card gives it; the
        // table is read in it or at the start of the line under it.
        QString title = index.data(CardRoles::Title).toString();
        const QStringList chips = index.data(CardRoles::Chips).toStringList();
        if (!chips.isEmpty())
            title += QStringLiteral("   ") + chips.join(utils::listSeparator());
        list->scrollTo(index);
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualRect(index);
        option.font = list->viewport()->font();
        option.direction = list->layoutDirection();
        const int room = delegate->textRect(option, index).width();
        EXPECT_GE(room, metrics.horizontalAdvance(title)) << title.toStdString();
        const QString under = small.elidedText(index.data(CardRoles::Subtitle).toString(), Qt::ElideRight, room);
        EXPECT_TRUE(title.contains(QStringLiteral("میز ۱۴")) || under.contains(QStringLiteral("میز ۱۴")))
            << title.toStdString() << " / " << under.toStdString();
        if (it->confirmed)
            EXPECT_TRUE(title.startsWith(QStringLiteral("فاکتور #"))) << title.toStdString();
    }
}

// At 400 px the network page's search button keeps its text whole, inside the window.
TEST_F(WaiterCardWalkTest, NarrowNetworkPageKeepsTheSearchButtonsText)
{
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"), {}, QSize(400, 800)), nullptr);
    walk::click(child<QWidget>("waiterNetwork"));
    auto *search = child<QPushButton>("searchServer");
    ASSERT_NE(search, nullptr);
    testing_store::drainEvents();
    EXPECT_TRUE(search->text().contains(QStringLiteral("جست و جو")));
    auto keepsItsText = [&] {
        EXPECT_GE(search->width(), search->sizeHint().width()) << "the button is narrower than its text";
        const QRect shown(search->mapTo(search->window(), QPoint(0, 0)), search->size());
        EXPECT_TRUE(search->window()->rect().contains(shown)) << "the button runs out of the window";
    };
    keepsItsText();
    // While a search runs, its cancel button and progress show (as the page shows them;
    // a search of this machine's subnet would end before it could be looked at).
    auto *page = child<QWidget>("waiterNetworkScreen");
    ASSERT_NE(page, nullptr);
    child<QWidget>("cancelSearch")->show();
    for (QProgressBar *bar : page->findChildren<QProgressBar *>())
        bar->show();
    testing_store::drainEvents();
    SCOPED_TRACE("searching");
    keepsItsText();
}

// The cashier changes a waiter's confirmed order while the waiter's editor is open on it:
// the editor's band says what changed; the waiter's save on the copy it opened is refused
// and the card shows the stored order. The cashier's later save reaches the card with the
// waiter's refused lines still beside it; the cashier's delete shows as deleted.
TEST_F(WaiterCardWalkTest, TheTillsChangesReachTheCardAndTheOpenEditorCannotUndoThem)
{
    ASSERT_NO_FATAL_FAILURE(linkToTheTillInThisProcess());
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1 && cardText(0).contains(QStringLiteral("تایید شده")); }, 8000));
    const QString id = YurnBoxes::getOrders().values().front()->orderId;
    auto tillAdds = [&](const QString &name) {
        OrderEditorState till(YurnBoxes::getOrders().get(id.toStdString()));
        till.appendLine(line(name, 1, 100000));
        ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
    };

    ASSERT_NO_FATAL_FAILURE(clickCardAction(0));
    auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    auto *band = editor->findChild<QLabel *>(QStringLiteral("storedChangeNotice"));
    ASSERT_NE(band, nullptr);
    EXPECT_FALSE(band->isVisible());
    ASSERT_NO_FATAL_FAILURE(tillAdds(QStringLiteral("کیک")));
    ASSERT_TRUE(waitUntil([&] { return band->isVisible(); }, 8000));
    EXPECT_TRUE(band->text().contains(QStringLiteral("کیک"))) << band->text().toStdString();

    // The waiter adds a tea on the copy the editor opened and saves.
    auto *grid = editor->findChild<ItemSelectionPart *>();
    ASSERT_NE(grid, nullptr);
    walk::click(grid->view()->viewport(), Qt::LeftButton, grid->view()->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return editor->state()->lines().size() == 1 && editor->state()->lines().first().quantity == 2; }));
    walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(PackTools::outdatedChipText()); }, 8000)) << cardText(0).toStdString();
    const auto stored = [&] { return YurnBoxes::getOrders().get(id.toStdString()); };
    ASSERT_EQ(stored()->items.size(), 2) << "the cashier's cake was undone";
    EXPECT_EQ(stored()->items.first().quantity, 1);
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get(id.toStdString()))->items.size(), 2);

    // The cashier's next save reaches the card; the waiter's refused lines stay beside it,
    // to be entered again.
    ASSERT_NO_FATAL_FAILURE(tillAdds(QStringLiteral("آب")));
    ASSERT_TRUE(waitUntil([&] { return PackTools::packToOrder(*YurnBoxes::getPack().get(id.toStdString()))->items.size() == 3; }, 8000));
    testing_store::drainEvents();
    EXPECT_TRUE(cardText(0).contains(QStringLiteral("ویرایش شما: ۲ چای"))) << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).contains(PackTools::outdatedChipText())) << cardText(0).toStdString();

    // The cashier deletes it: the card no longer says it is confirmed.
    StockedSave::deleteOrder(id, true);
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(PackTools::deletedChipText()); }, 8000)) << cardText(0).toStdString();
    EXPECT_FALSE(cardText(0).contains(QStringLiteral("تایید شده")));
}


// The waiter deletes an order whose answer is awaited ("بله" to the question that the till
// may not have it); the till stores it after all. When its answer comes the order is back
// on the device, confirmed with the till's number, and the waiter is told the till stored
// it, the number reading "#۱" inside the sentence.
TEST_F(WaiterCardWalkTest, AnOrderDeletedWhileAwaitedComesBackWhenTheTillStoresIt)
{
    // The device says an order went out and waits after 1 s; the till, held still, reads it
    // only once the waiter has deleted it.
    LanTimings::current().answerGrace = 1000;
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("1234"));
    server.hold();
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && home()->model()->rowCount() == 1; }));
    const QString id = home()->shownPacks().front().packId;
    ASSERT_TRUE(ClientProvider::instance().isAwaiting(id));

    WaiterOrderInfoPanel *details = openDetails(0);
    ASSERT_NE(details, nullptr);
    walk::click(details->findChild<QPushButton *>(QStringLiteral("deletePack")));
    CustomAlert *question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<CustomAlert *>(w); a && a->isVisible() && a->objectName() == QStringLiteral("waiterDeleteQuestion"))
                question = a;
        return question != nullptr;
    }));
    walk::click(question->yesButton());
    ASSERT_TRUE(waitUntil([&] { return home()->model()->rowCount() == 0; }));
    ASSERT_TRUE(ClientProvider::instance().isAwaiting(id)) << "answered before the delete: the test proves nothing";
    const qsizetype deletedAt = snackTexts().size();
    server.letGo();

    ASSERT_TRUE(waitUntil([&] { return home()->model()->rowCount() == 1 && cardText(0).contains(PackTools::confirmedText()); }, 15000))
        << "the order the till stored is not shown again";
    EXPECT_TRUE(cardText(0).startsWith(QStringLiteral("فاکتور #۱"))) << cardText(0).toStdString();
    const auto kept = YurnBoxes::getPack().get(id.toStdString());
    ASSERT_NE(kept, nullptr);
    const QString told = WaiterHomeScreen::storedAfterDeleteText(*PackTools::packToOrder(*kept));
    ASSERT_TRUE(snackHas(told)) << snackTexts().join(QLatin1Char('|')).toStdString();
    // Not said to be on its way once it was no longer shown.
    EXPECT_FALSE(snackTexts().mid(deletedAt).contains(WaiterOrderSaver::sentText())) << snackTexts().join(QLatin1Char('|')).toStdString();
    // "فاکتور #۱": the "#" drawn on the left of its figure, as "#۱" is written.
    const qsizetype hash = told.indexOf(QLatin1Char('#'));
    const qsizetype one = told.indexOf(QStringLiteral("۱"), hash);
    ASSERT_GT(hash, 0);
    ASSERT_GT(one, hash);
    EXPECT_LT(bidi_layout::drawnAt(told, hash, QApplication::font()), bidi_layout::drawnAt(told, one, QApplication::font())) << "the number reads \"۱#\"";
}

// A card is as tall as what it shows: a long refusal the till gives it makes it taller,
// and a window widened and narrowed again measures its cards anew.
TEST_F(WaiterCardWalkTest, ACardsHeightFollowsItsNoteAndTheWindowsWidth)
{
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"), {}, QSize(400, 800)), nullptr);
    setWaiterName();
    Order o;
    o.orderId = QStringLiteral("tall");
    o.tableNumber = 3;
    o.billNumber = 31;
    o.isChecked = true;
    o.items = {line(QStringLiteral("چای"), 2, 30000)};
    Pack p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    p.message = ServerOrderDesk::confirmationText(31);
    YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(p));
    testing_store::drainEvents();
    QListView *list = child<QListView>("waiterOrderList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The card's height as the list lays it out at its width now.
    const auto height = [&] {
        list->viewport()->grab();
        return list->sizeHintForIndex(list->model()->index(0, 0)).height();
    };
    const int plain = height();

    // Sent again and refused for amounts out of bounds: the reasons are told under it.
    o.isChecked = false;
    p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    p.message = QStringLiteral("صندوق این سفارش را نپذیرفت: «قیمت فروش» سطر ۲ (لاته) پذیرفته نیست؛ باید از ۰ تا "
                               "۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰ باشد؛ «تعداد» سطر ۳ (کیک شکلاتی) پذیرفته نیست؛ باید از ۰ تا "
                               "۱,۰۰۰,۰۰۰ باشد؛ «مقدار مواد» سطر ۴ (شیر) پذیرفته نیست؛ باید از ۰ تا ۱,۰۰۰,۰۰۰,۰۰۰ باشد");
    YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(p));
    ASSERT_TRUE(waitUntil([&] { return height() > plain; })) << plain;
    const int narrow = height();

    list->window()->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return height() < narrow; })) << narrow;
    EXPECT_GT(height(), plain);
    list->window()->resize(400, 800);
    ASSERT_TRUE(waitUntil([&] { return height() == narrow; })) << height() << " against " << narrow;
}

// Every state a card can be in, with the device's waiter ali and orders of his and of reza:
// each card's note is drawn whole under it in a narrow window, its mark says where it
// stands, only ali's own order cut off says a resend is safe, and another waiter's names
// him; an edit beside the till's word that it deleted the order keeps the till's number
// and owes nothing.
TEST_F(WaiterCardWalkTest, EveryCardsNoteIsReadWholeAndSaysWhoseItIs)
{
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"), {}, QSize(400, 800)), nullptr);
    setWaiterName();
    User reza;
    reza.userId = QStringLiteral("r1");
    reza.userName = QStringLiteral("reza");
    reza.name = QStringLiteral("reza");
    const QString amountRefusal = QStringLiteral("صندوق این سفارش را نپذیرفت: «قیمت فروش» سطر ۲ (لاته) پذیرفته نیست؛ "
                                                 "باید از ۰ تا ۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰ باشد");
    struct Case {
        const char *id;
        bool rezas;
        bool checked;
        QString message;
        int tillSide; // 0 none, 1 the till's copy beside, 2 the till deleted it
        QString mark;
        QString note; // a part of the note
    };
    const QList<Case> cases = {
        {"notSent", false, false, PackTools::notSentText(), 0, PackTools::notSentText(), PackTools::notSentNote()},
        {"notSentRezas", true, false, PackTools::notSentText(), 1, PackTools::notSentText(), PackTools::ownerNote(QStringLiteral("reza"))},
        {"cutOff", false, false, PackTools::sentText(), 0, PackTools::unconfirmedText(), PackTools::resendSafeText()},
        {"cutOffRezas", true, false, PackTools::sentText(), 0, PackTools::unconfirmedText(), PackTools::sentAsNote(QStringLiteral("reza"))},
        {"passwordRefused", false, false, PackTools::rejectionText(), 0, PackTools::refusedText(), PackTools::wrongCredentialText()},
        {"amountRefused", false, false, amountRefusal, 0, PackTools::refusedText(), amountRefusal},
        {"anothersAtTill", true, false, PackTools::otherOwnerText(), 0, PackTools::refusedText(), PackTools::ownerNote(QStringLiteral("reza"))},
        {"changedAtTill", false, true, PackTools::tillChangedText(), 0, PackTools::confirmedText(), PackTools::tillChangedText()},
        {"outdated", false, true, PackTools::outdatedText(), 0, PackTools::outdatedChipText(), PackTools::outdatedText()},
        {"deleted", false, true, PackTools::deletedText(), 0, PackTools::deletedChipText(), PackTools::deletedAtTillText()},
        {"editOfDeleted", false, false, PackTools::notSentText(), 2, PackTools::notSentText(), KeptOrder::tillDeletedEditText()},
    };
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        Order o = teaOrder(c.id, 700 + n, c.checked, DateTimes::local(2024, 3, 20 - n));
        if (c.rezas)
            o.user = reza;
        Pack p = keptCard(o, c.message);
        if (c.tillSide) {
            Order till = o;
            till.isChecked = true;
            p = KeptOrder::withTillSide(p, till);
            if (c.tillSide == 2)
                p = KeptOrder::withTillSide(p, std::nullopt);
        }
        YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(p));
    }
    testing_store::drainEvents();
    QListView *list = child<QListView>("waiterOrderList");
    ASSERT_NE(list, nullptr);
    auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    ASSERT_EQ(list->model()->rowCount(), cases.size());
    for (int row = 0; row < cases.size(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString id = home()->shownPacks()[size_t(row)].packId;
        SCOPED_TRACE(id.toStdString());
        const auto it = std::find_if(cases.begin(), cases.end(), [&](const Case &c) { return id == QLatin1String(c.id); });
        ASSERT_NE(it, cases.end());
        EXPECT_EQ(index.data(CardRoles::Status).toString(), it->mark);
        const QStringList pills = index.data(CardRoles::Pills).toStringList();
        ASSERT_EQ(pills.size(), 1);
        EXPECT_TRUE(pills.first().contains(it->note)) << pills.first().toStdString();
        EXPECT_EQ(pills.first().contains(PackTools::resendSafeText()), id == QStringLiteral("cutOff")) << pills.first().toStdString();
        list->scrollTo(index);
        list->viewport()->grab();
        EXPECT_EQ(delegate->shownPills(row), pills);
        if (id == QStringLiteral("editOfDeleted")) {
            EXPECT_TRUE(index.data(CardRoles::Title).toString().startsWith(QStringLiteral("فاکتور #۷")))
                << index.data(CardRoles::Title).toString().toStdString();
            EXPECT_TRUE(index.data(CardRoles::Trailing).toString().isEmpty());
        }
    }
}

// Cards of every kind, with a note under them or without, at 1280 and at 800×600: a click
// at the middle of the drawn "ویرایش" opens the editor on the card's order, and a click
// on the card just below the button opens the details, never the editor.
TEST_F(WaiterCardWalkTest, EditOpensTheEditorWhereverItIsDrawnOnEveryKindOfCard)
{
    struct Case {
        const char *id;
        bool checked;
        QString message;
    };
    const QList<Case> cases = {
        {"notSent", false, PackTools::notSentText()},
        {"unconfirmed", false, PackTools::sentText()},
        {"refused", false, PackTools::rejectionText()},
        {"changed", true, PackTools::tillChangedText()},
        {"confirmed", true, ServerOrderDesk::confirmationText(705)},
    };
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        const Order o = teaOrder(c.id, 700 + n, c.checked, DateTimes::local(2024, 3, 20 - n));
        YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(keptCard(o, c.message)));
    }
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        nav.reset();
        ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"), {}, size), nullptr);
        ASSERT_EQ(home()->model()->rowCount(), cases.size());
        for (int row = 0; row < int(cases.size()); ++row) {
            const QString id = home()->shownPacks()[size_t(row)].packId;
            SCOPED_TRACE(id.toStdString());
            QListView *list = child<QListView>("waiterOrderList");
            ASSERT_NE(list, nullptr);
            list->scrollTo(home()->model()->index(row));
            const QRect card = list->visualRect(home()->model()->index(row)).adjusted(6, 3, -6, -3);
            const QRect drawn = drawnEdit(list, row);
            ASSERT_TRUE(drawn.isValid()) << "no ویرایش drawn";
            ASSERT_TRUE(list->viewport()->rect().contains(drawn));

            const QPoint below(drawn.center().x(), drawn.bottom() + 10);
            if (card.contains(below)) {
                walk::click(list->viewport(), Qt::LeftButton, below);
                WaiterOrderInfoPanel *details = nullptr;
                EXPECT_TRUE(waitUntil([&] { return (details = shownDetails()) != nullptr; }, 2000))
                    << "a click on the card beside the button opened no details";
                EXPECT_NE(home(), nullptr) << "a click on the card beside the button opened the editor";
                if (details) {
                    walk::key(details, Qt::Key_Escape);
                    ASSERT_TRUE(waitUntil([&] { return shownDetails() == nullptr; }));
                }
                if (!home())
                    clickBack();
                ASSERT_NE(home(), nullptr);
                list = child<QListView>("waiterOrderList");
            }

            walk::click(list->viewport(), Qt::LeftButton, drawn.center());
            auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
            EXPECT_EQ(shownDetails(), nullptr) << "the click on ویرایش opened the details";
            if (auto *details = shownDetails()) {
                walk::key(details, Qt::Key_Escape);
                ASSERT_TRUE(waitUntil([&] { return shownDetails() == nullptr; }));
            }
            ASSERT_NE(editor, nullptr) << "the click on ویرایش opened no editor";
            ASSERT_NE(editor->state()->oldOrder(), nullptr);
            EXPECT_EQ(editor->state()->oldOrder()->orderId, id);
            clickBack();
            ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }));
        }
    }
}

// The cashier deletes ali's confirmed order #70 while the device is linked, and #71 and
// #72 while it is away, which its question tells when it is back. Each card says the till
// deleted it (not that nothing of it was stored, nor to order it again), its "حذف شد" mark
// is drawn where the amount was, and the notice names the order by the time its card
// shows (it was taken at 6:13 and edited at 6:16). After a restart of the device every
// card, one not confirmed too, names ali as the till does.
TEST_F(WaiterCardWalkTest, AnOrderTheTillDeletedReadsAsDeletedThereWhereverItIsTold)
{
    auto ali = lan_fixture::storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
    ali->name = QStringLiteral("علی رضایی");
    YurnBoxes::getUsers().put(ali->userId.toStdString(), ali);
    quint16 port = 0;
    ASSERT_NO_FATAL_FAILURE(startTillAndLink(port));
    const QStringList ids = keepConfirmed(*ali, 70, 3);
    ASSERT_TRUE(waitUntil([&] { return home()->model()->rowCount() == 3; }));

    QListView *list = child<QListView>("waiterOrderList");
    ASSERT_NE(list, nullptr);
    auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const auto expectDeletedCard = [&](const QString &id) {
        SCOPED_TRACE(id.toStdString());
        const int row = rowOf(id);
        ASSERT_GE(row, 0);
        const QModelIndex index = home()->model()->index(row);
        const QStringList pills = index.data(CardRoles::Pills).toStringList();
        ASSERT_EQ(pills.size(), 1);
        EXPECT_TRUE(pills.first().contains(PackTools::deletedAtTillText())) << pills.first().toStdString();
        EXPECT_FALSE(pills.first().contains(QStringLiteral("ذخیره نشد"))) << pills.first().toStdString();
        EXPECT_FALSE(pills.first().contains(QStringLiteral("سفارش تازه"))) << pills.first().toStdString();
        EXPECT_TRUE(index.data(CardRoles::Trailing).toString().isEmpty());
        list->scrollTo(index);
        list->viewport()->grab();
        EXPECT_EQ(delegate->shownStatus(row), PackTools::deletedChipText());
        EXPECT_EQ(delegate->shownPills(row), pills);
    };

    // Deleted while linked: the card, and the notice by the card's own time.
    StockedSave::deleteOrder(ids[0], true);
    ASSERT_TRUE(waitUntil([&] { return cardOf(ids[0]).contains(PackTools::deletedChipText()); }, 8000)) << cardOf(ids[0]).toStdString();
    expectDeletedCard(ids[0]);
    const QModelIndex first = home()->model()->index(rowOf(ids[0]));
    const QString subtitle = first.data(CardRoles::Subtitle).toString();
    const QString shownTime = subtitle.right(first.data(CardRoles::SubtitleKept).toInt()).remove(utils::listSeparator());
    EXPECT_EQ(shownTime, QStringLiteral("۶:۱۳")) << subtitle.toStdString();
    ASSERT_TRUE(waitUntil([&] { return snackHas(QStringLiteral("در صندوق حذف شد")); }, 8000));
    QString notice;
    for (const QString &s : snackTexts())
        if (s.contains(QStringLiteral("در صندوق حذف شد")))
            notice = s;
    EXPECT_TRUE(notice.contains(QStringLiteral("ساعت ") + shownTime)) << notice.toStdString();

    // Deleted while the device was away: told by its question when it is back.
    ASSERT_NO_FATAL_FAILURE(pressConnect(false));
    StockedSave::deleteOrder(ids[1], true);
    StockedSave::deleteOrder(ids[2], true);
    ASSERT_NO_FATAL_FAILURE(pressConnect(true));
    ASSERT_TRUE(waitUntil([&] {
        return cardOf(ids[1]).contains(PackTools::deletedChipText()) && cardOf(ids[2]).contains(PackTools::deletedChipText());
    }, 8000)) << cardOf(ids[2]).toStdString();
    for (const QString &id : ids)
        expectDeletedCard(id);

    // One of ali's sent from here whose answer never came, then the device restarted.
    Order sent;
    sent.orderId = QStringLiteral("sent-here");
    sent.tableNumber = 4;
    sent.items = {line(QStringLiteral("چای"), 1, 30000)};
    sent.user = *WaiterOrderSaver::waiter();
    YurnBoxes::getPack().put("sent-here", std::make_shared<Pack>(PackTools::submission(sent, QStringLiteral("T1"), DateTimes::now())));
    nav.reset();
    ClientProvider::reset();
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    ASSERT_EQ(home()->model()->rowCount(), 4);
    ASSERT_TRUE(cardOf(QStringLiteral("sent-here")).contains(PackTools::unconfirmedText())) << cardOf(QStringLiteral("sent-here")).toStdString();
    for (int row = 0; row < 4; ++row) {
        const QString subtitleNow = home()->model()->index(row).data(CardRoles::Subtitle).toString();
        EXPECT_TRUE(subtitleNow.contains(QStringLiteral("علی رضایی"))) << subtitleNow.toStdString();
    }
}

// Reza's confirmed order on a device whose waiter is ali: the till, asked as ali, tells
// nothing of it, and its card says its state is not known; so it still says once the
// link is down, not that it is confirmed.
TEST_F(WaiterCardWalkTest, AnotherWaitersCardStaysUnknownAfterTheLinkGoesDown)
{
    lan_fixture::storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
    auto reza = lan_fixture::storeStaff(QStringLiteral("reza"), QStringLiteral("5678"));
    quint16 port = 0;
    ASSERT_NO_FATAL_FAILURE(startTillAndLink(port));
    ASSERT_NO_FATAL_FAILURE(pressConnect(false));
    const QStringList his = keepConfirmed(*reza, 80, 2);
    ASSERT_TRUE(waitUntil([&] { return home()->model()->rowCount() == 2; }));
    ASSERT_NO_FATAL_FAILURE(pressConnect(true));
    const auto allUnknown = [&] {
        for (const QString &id : his)
            if (!cardOf(id).contains(PackTools::unaskedChipText()))
                return false;
        return true;
    };
    ASSERT_TRUE(waitUntil(allUnknown, 8000)) << cardOf(his[0]).toStdString();

    ASSERT_NO_FATAL_FAILURE(pressConnect(false));
    testing_store::drainEvents();
    for (const QString &id : his) {
        EXPECT_TRUE(cardOf(id).contains(PackTools::unaskedChipText())) << cardOf(id).toStdString();
        EXPECT_FALSE(cardOf(id).contains(PackTools::confirmedText())) << cardOf(id).toStdString();
    }
}
