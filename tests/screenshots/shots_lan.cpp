// The LAN order link's screens: the main program's server page and the order-taker
// edition's pages.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <QTcpServer>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_text_field.h"
#include "screens/side_bar/setting/server_screen/local_server_screen.h"
#include "services/lan/client_provider.h"
#include "waiter_app/waiter_network_screen.h"
#include "main_window.h"
#include "models/order.h"
#include "navigator.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_provider.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"
#include "waiter_app/panels/waiter_login_panel.h"
#include "waiter_app/panels/waiter_order_info_panel.h"
#include "waiter_app/waiter_home_screen.h"

namespace {

// Keeps the event loop turning for at least ms milliseconds, so timers, sockets and repaints go
// on, which a plain sleep would stop. Each pass handles events for up to 20 ms, so the wait can
// run slightly over.
void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Makes an order with a single item and has PackTools wrap it as a tablet's submission. The id is
// used twice: for the order as it is and for the item with a prefix, so lan-a gives the item id
// lan-lan-a.
Pack sample(const char *id, std::int64_t number, std::int64_t table, bool confirmed, const QString &what, double quantity)
{
    Order o;
    o.orderId = QLatin1String(id);
    o.billNumber = number;
    o.tableNumber = table;
    o.isChecked = confirmed;
    o.orderDate = DateTimes::local(2025, 5, 10 + int(number), 12, 30);
    o.modifiedDate = o.orderDate;
    o.description = QStringLiteral("بدون شکر");
    Item i;
    i.itemId = QStringLiteral("lan-") + QLatin1String(id);
    i.itemName = what;
    i.quantity = quantity;
    i.sale = 85000;
    o.items = {i};
    User u;
    u.userId = QStringLiteral("lan-waiter");
    u.name = QStringLiteral("سارا");
    o.user = u;
    Pack p = PackTools::submission(o, QStringLiteral("Tablet-1"), o.modifiedDate);
    // Only a confirmed pack gets its message here. Otherwise the message stays as submission()
    // left it, and fill() replaces it for the refused and the unsent order.
    if (confirmed)
        p.message = QStringLiteral("سفارش ") + QString::number(number) + QStringLiteral("دریافت شد");
    return p;
}

// Stores four orders for the waiter pages, one for each state an order can be shown in here.
void fill()
{
    auto packs = YurnBoxes::getPack();
    // One confirmed, one sent on a connection that ended before the cashier confirmed it,
    // one refused, one never sent.
    Pack refused = sample("lan-c", 23, 2, false, QStringLiteral("لاته"), 3);
    // The text comes from PackTools and is not written out here, so it stays equal to the
    // application's own wording. The same goes for the unsent order below.
    refused.message = PackTools::rejectionText();
    Pack notSent = sample("lan-d", 24, 5, false, QStringLiteral("اسپرسو"), 2);
    notSent.message = PackTools::notSentText();
    // The packs in the braces are temporary, so each one is copied into its own shared pointer
    // before it is stored.
    for (const Pack &p : {sample("lan-a", 21, 4, true, QStringLiteral("کاپوچینو"), 2),
                          sample("lan-b", 22, 7, false, QStringLiteral("چیزکیک"), 1), refused, notSent})
        packs.put(p.packId.toStdString(), std::make_shared<Pack>(p));
}

// Starts the shared server and then feeds it packs by calling onData directly, so the log fills
// without a real device on the network. The shot pairs it with stopServer as its clean-up.
QWidget *startServer(MainWindow &)
{
    ServerProvider &server = ServerProvider::instance();
    // Port 0 asks the system for any free port, so the start does not depend on a fixed one being
    // unused.
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    // Starting up needs the event loop, so it gets 700 ms before the first pack is delivered.
    wait(700);
    Pack device;
    device.device = QStringLiteral("Tablet-1");
    device.message = QStringLiteral("user got connected");
    server.onData(device);
    Pack confirmation = sample("lan-a", 21, 4, true, QStringLiteral("کاپوچینو"), 2);
    // Drops the order from the pack, so that what reaches the server is a confirmation message
    // alone.
    confirmation.object.reset();
    server.onData(confirmation);
    // An order whose user the server does not know: refused, and the log says so.
    server.onData(sample("lan-x", 24, 9, false, QStringLiteral("لاته"), 1));
    wait(300);
    return nullptr;
}

// Shows the login panel over the window. The window is its parent and so deletes it; the returned
// pointer is only borrowed.
QWidget *openLogin(MainWindow &w)
{
    auto *panel = new WaiterLoginPanel(QStringLiteral("برای ارسال سفارش به صندوق، نام کاربری و رمز خود را وارد کنید."), &w);
    panel->showOver();
    wait(100);
    return panel;
}

// The server is a single shared instance and would go on listening through the following shots if
// it were not closed.
void stopServer() { ServerProvider::instance().closeServer(); }

// Opens the details of the first order on the waiter's home page. It relies on fill() having
// stored some orders, and returns null when another screen is showing.
QWidget *openInfo(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    auto *home = page ? qobject_cast<WaiterHomeScreen *>(page->screen()) : nullptr;
    if (!home)
        return nullptr;
    home->openInfo(0);
    wait(100);
    // The search starts from the top-level window, so the panel is found even if it is not a child
    // of the home screen.
    return home->window()->findChild<WaiterOrderInfoPanel *>();
}

// Returns the current page's screen as the requested type, or null if there is no page or it holds
// another type.
template <class Screen>
Screen *screenOf(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

// The operator starts the server on an address that is not this machine's (a
// documentation address, only ever handed to bind).
QWidget *startOnAForeignAddress(MainWindow &w)
{
    auto *screen = screenOf<LocalServerScreen>(w);
    if (!screen)
        return nullptr;
    screen->addressField()->setText(QStringLiteral("192.0.2.1"));
    screen->portField()->setText(QStringLiteral("4000"));
    screen->mainButton()->click();
    // Leaves time for the outcome of the start to appear on the page before the shot is taken.
    wait(300);
    return nullptr;
}

// The waiter connects to a port of this machine where no server listens.
QWidget *connectWhereNoServerListens(MainWindow &w)
{
    auto *screen = screenOf<WaiterNetworkScreen>(w);
    if (!screen)
        return nullptr;
    quint16 closed = 0;
    {
        // The probe listens on port 0 to be given a free port and notes its number. Leaving the
        // block destroys the probe and stops its listening, so the block must end before the
        // connection is tried.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    screen->addressField()->setText(QStringLiteral("127.0.0.1"));
    screen->portField()->setText(QString::number(closed));
    screen->connectOrDisconnect();
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms until the attempt ends, but for no longer than 5 seconds, so a connection
    // that hangs cannot stall the whole run.
    while (ClientProvider::instance().isConnecting() && t.elapsed() < 5000)
        wait(20);
    // The attempt is over by now or has run out of time; this gives the page a moment to show the
    // result.
    wait(300);
    return nullptr;
}

QWidget *openSideBar(MainWindow &w)
{
    if (auto *home = screenOf<WaiterHomeScreen>(w))
        home->openSideBar();
    wait(100);
    return nullptr;
}

// A port past the range typed over the one shown: refused under the field, the port kept.
QWidget *refusePort(MainWindow &w)
{
    // The screen is searched for in the whole window. If it is not there, port becomes null and
    // the typing is skipped.
    auto *screen = w.findChild<LocalServerScreen *>();
    QLineEdit *port = screen ? screen->portField()->lineEdit() : nullptr;
    if (port) {
        port->setFocus();
        // With the old text selected, the first key replaces it and the rest are appended.
        port->selectAll();
        for (const QString &key : {QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0")}) {
            // The digits are sent as key presses because QLineEdit::setText bypasses the field's
            // validator and does not count as editing by the user. The line edit inserts the
            // event's text, so the key code can stay unknown. The result, 70000, lies above 65535,
            // the highest port.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
            QCoreApplication::sendEvent(port, &press);
        }
        wait(100);
    }
    return nullptr;
}

} // namespace

// Lists the server page first and the waiter pages after it. A shot's third value is the step that
// prepares the page; the fourth, where given, undoes what would otherwise reach later shots
// through shared state.
static ShotArea lan{[](QList<Shot> &shots) {
                        shots << Shot{QStringLiteral("lan-local-server"), QStringLiteral("/local-server-screen")};
                        shots << Shot{QStringLiteral("lan-local-server-port-refused"), QStringLiteral("/local-server-screen"),
                                      &refusePort};
                        shots << Shot{QStringLiteral("lan-local-server-running"), QStringLiteral("/local-server-screen"),
                                      &startServer, &stopServer};
                        // The clean-up puts the loopback address and port 4000 back into the
                        // shared server, so the foreign address does not remain set.
                        shots << Shot{QStringLiteral("lan-local-server-foreign-address"), QStringLiteral("/local-server-screen"),
                                      &startOnAForeignAddress,
                                      [] { ServerProvider::instance().setIpAndPort(QStringLiteral("127.0.0.1"), 4000); }};
                        shots << Shot{QStringLiteral("lan-waiter-home"), QStringLiteral("/waiter-home-screen")};
                        shots << Shot{QStringLiteral("lan-waiter-side-bar"), QStringLiteral("/waiter-home-screen"), &openSideBar};
                        shots << Shot{QStringLiteral("lan-waiter-order-info"), QStringLiteral("/waiter-home-screen"), &openInfo};
                        shots << Shot{QStringLiteral("lan-waiter-add-order"), QStringLiteral("/WaiterAddOrderScreen")};
                        shots << Shot{QStringLiteral("lan-waiter-login"), QStringLiteral("/WaiterAddOrderScreen"), &openLogin};
                        shots << Shot{QStringLiteral("lan-waiter-network"), QStringLiteral("/waiter-setting-screen")};
                        shots << Shot{QStringLiteral("lan-waiter-network-no-server"), QStringLiteral("/waiter-setting-screen"),
                                      &connectWhereNoServerListens};
                        // A port typed beyond the range: the refusal under the row of the fields.
                        shots << Shot{QStringLiteral("lan-waiter-network-port-refused"), QStringLiteral("/waiter-setting-screen"),
                                      [](MainWindow &w) -> QWidget * {
                                          if (auto *screen = screenOf<WaiterNetworkScreen>(w)) {
                                              QLineEdit *edit = screen->portField()->lineEdit();
                                              edit->setFocus();
                                              edit->selectAll();
                                              // Sends the digits one at a time as typed keys, as
                                              // refusePort does. The selection made above means
                                              // they replace the old port.
                                              for (const QChar c : QStringLiteral("70000")) {
                                                  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                                                  QCoreApplication::sendEvent(edit, &press);
                                              }
                                              // Handles the pending events once, so the refusal
                                              // can be laid out and painted.
                                              QCoreApplication::processEvents();
                                          }
                                          return nullptr;
                                      },
                                      [] {
                                          // The page is left with the port it had.
                                          for (QWidget *top : QApplication::topLevelWidgets())
                                              for (auto *screen : top->findChildren<WaiterNetworkScreen *>())
                                                  screen->portField()->setText(QStringLiteral("4000"));
                                      }};
                        shots << Shot{QStringLiteral("lan-waiter-settings"), QStringLiteral("/waiter-app-setting-screen")};
                    },
                    &fill};
