// The LAN order link's screens: the main program's server page and the order-taker
// edition's pages.

#include <QCoreApplication>
#include <QElapsedTimer>

#include "common/widgets/custom_dialog.h"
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

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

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
    if (confirmed)
        p.message = QStringLiteral("سفارش ") + QString::number(number) + QStringLiteral("دریافت شد");
    return p;
}

void fill()
{
    auto packs = YurnBoxes::getPack();
    // One confirmed, one waiting for the cashier, one refused.
    Pack refused = sample("lan-c", 23, 2, false, QStringLiteral("لاته"), 3);
    refused.message = PackTools::rejectionText();
    for (const Pack &p : {sample("lan-a", 21, 4, true, QStringLiteral("کاپوچینو"), 2),
                          sample("lan-b", 22, 7, false, QStringLiteral("چیزکیک"), 1), refused})
        packs.put(p.packId.toStdString(), std::make_shared<Pack>(p));
}

QWidget *startServer(MainWindow &)
{
    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    wait(700);
    Pack device;
    device.device = QStringLiteral("Tablet-1");
    device.message = QStringLiteral("user got connected");
    server.onData(device);
    Pack confirmation = sample("lan-a", 21, 4, true, QStringLiteral("کاپوچینو"), 2);
    confirmation.object.reset();
    server.onData(confirmation);
    // An order whose user the server does not know: refused, and the log says so.
    server.onData(sample("lan-x", 24, 9, false, QStringLiteral("لاته"), 1));
    wait(300);
    return nullptr;
}

QWidget *openLogin(MainWindow &w)
{
    auto *panel = new WaiterLoginPanel(QStringLiteral("برای ارسال سفارش به صندوق، نام کاربری و رمز خود را وارد کنید."), &w);
    panel->showOver();
    wait(100);
    return panel;
}

void stopServer() { ServerProvider::instance().closeServer(); }

QWidget *openInfo(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    auto *home = page ? qobject_cast<WaiterHomeScreen *>(page->screen()) : nullptr;
    if (!home)
        return nullptr;
    home->openInfo(0);
    wait(100);
    return home->window()->findChild<WaiterOrderInfoPanel *>();
}

} // namespace

static ShotArea lan{[](QList<Shot> &shots) {
                        shots << Shot{QStringLiteral("lan-local-server"), QStringLiteral("/local-server-screen")};
                        shots << Shot{QStringLiteral("lan-local-server-running"), QStringLiteral("/local-server-screen"),
                                      &startServer, &stopServer};
                        shots << Shot{QStringLiteral("lan-waiter-home"), QStringLiteral("/waiter-home-screen")};
                        shots << Shot{QStringLiteral("lan-waiter-order-info"), QStringLiteral("/waiter-home-screen"), &openInfo};
                        shots << Shot{QStringLiteral("lan-waiter-add-order"), QStringLiteral("/WaiterAddOrderScreen")};
                        shots << Shot{QStringLiteral("lan-waiter-login"), QStringLiteral("/WaiterAddOrderScreen"), &openLogin};
                        shots << Shot{QStringLiteral("lan-waiter-network"), QStringLiteral("/waiter-setting-screen")};
                        shots << Shot{QStringLiteral("lan-waiter-settings"), QStringLiteral("/waiter-app-setting-screen")};
                    },
                    &fill};
