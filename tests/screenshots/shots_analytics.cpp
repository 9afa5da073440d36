// The analytics screen over a few days of sales, with its ranking and guide dialogs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QWidget>

#include "common/time/clock.h"
#include "main_window.h"
#include "models/bill.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/record_id.h"
#include "navigator.h"
#include "screens/analytics/analytics_screen.h"
#include "screens/analytics/panels/analytics_guide_dialog.h"
#include "screens/analytics/panels/item_ranking_dialog.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Gives null both when no page is current and when the current page holds some other screen, since
// qobject_cast yields null on a type mismatch. Callers test the result and then leave the window
// as it is.
AnalyticsScreen *analyticsOf(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    return page ? qobject_cast<AnalyticsScreen *>(page->screen()) : nullptr;
}

// Shows the last seven days and, once the screen has settled and the charts have drawn
// themselves in, scrolls `name` into view.
void scrollTo(MainWindow &w, const QString &name)
{
    // Looked up afresh on each call, so the route must already be showing; on a null result
    // nothing is scrolled and the shot shows the window as it stands.
    auto *screen = analyticsOf(w);
    if (!screen)
        return;
    screen->applyPreset(DatePreset::last7Days);
    QElapsedTimer settling;
    settling.start();
    // Runs the event loop for a fixed 1800 ms instead of sleeping, because timers, layout and
    // chart animations advance only while events are processed. Scrolling earlier could use
    // positions that the layout still changes.
    while (settling.elapsed() < 1800)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("analyticsScroll"));
    // Both widgets are found by object name, so renaming either one in the screen makes this step
    // do nothing, without an error. The zero margins ask only that the target itself be visible.
    if (auto *target = screen->findChild<QWidget *>(name); target && scroll)
        scroll->ensureWidgetVisible(target, 0, 0);
}

Item menuLine(const QString &id, const QString &name, const QString &category, double sale, double quantity)
{
    Item line;
    line.itemId = id;
    line.itemName = name;
    line.category = category;
    line.sale = sale;
    line.quantity = quantity;
    return line;
}

Payment payment(const QString &method, double amount)
{
    Payment p;
    p.method = method;
    p.amount = amount;
    return p;
}

void fillSales()
{
    // Read once, so that every sample date below is an offset from the same instant.
    const QDateTime now = Clock::now();
    const QStringList staff{QStringLiteral("سارا"), QStringLiteral("علی"), QStringLiteral("مریم")};
    auto orders = YurnBoxes::getOrders();
    for (int i = 0; i < 12; ++i) {
        auto order = std::make_shared<Order>();
        order->orderId = newRecordId();
        // Orders lie five hours apart, going back in time: i = 0 is 1 hour old and i = 11 is 11 *
        // 5 + 1 = 56 hours old. The sales therefore spread over more than two days and stay well
        // inside a week.
        order->orderDate = DateTimes::fromQDateTime(now.addSecs(-3600 * (i * 5 + 1)));
        // The latte count cycles through 1, 2, 3. The cake count alternates 0, 1, so even orders
        // carry a cake line whose quantity is zero.
        order->items = {menuLine(QStringLiteral("latte"), QStringLiteral("لاته"), QStringLiteral("قهوه"), 95000, 1 + i % 3),
                        menuLine(QStringLiteral("cake"), QStringLiteral("کیک شکلاتی"), QStringLiteral("کیک"), 120000, i % 2)};
        // Summed only after the items are set, because the one payment below takes this total as
        // its amount.
        const double total = order->itemsSum();
        order->payments = {payment(i % 2 ? PayMethod::atm : PayMethod::cash, total)};
        User user;
        // Uses the same i % 3 as the latte count, so each name gets four orders but a different
        // number of lattes: 4, 8 and 12 in all. That keeps the staff's shares unequal.
        user.name = staff[i % 3];
        order->user = user;
        order->billNumber = i + 1;
        orders.put(order->orderId.toStdString(), order);
    }
    auto bills = YurnBoxes::getBills();
    auto purchase = std::make_shared<Bill>();
    purchase->billId = newRecordId();
    purchase->billDate = DateTimes::fromQDateTime(now.addSecs(-7200));
    // The bill and the payment further down both carry "cost", but go into different boxes: this
    // one among the bills, that one among the expenses.
    purchase->type = QStringLiteral("cost");
    Purchase milk;
    milk.wareName = QStringLiteral("شیر");
    milk.price = 450000;
    milk.quantity = 2;
    purchase->purchases = {milk};
    bills.put(purchase->billId.toStdString(), purchase);
    auto expense = std::make_shared<Payment>();
    expense->paymentId = newRecordId();
    expense->type = QStringLiteral("cost");
    expense->amount = 350000;
    expense->deliveryDate = DateTimes::fromQDateTime(now.addSecs(-1800));
    YurnBoxes::getExpenses().put(expense->paymentId.toStdString(), expense);
    // An income kept with the other expenses (a catering fee).
    auto income = std::make_shared<Payment>();
    income->paymentId = newRecordId();
    // The type is what tells this record from the cost stored in the same box; both are Payment
    // objects.
    income->type = QStringLiteral("sale");
    income->method = PayMethod::card;
    income->amount = 200000;
    income->deliveryDate = DateTimes::fromQDateTime(now.addSecs(-5400));
    YurnBoxes::getExpenses().put(income->paymentId.toStdString(), income);
}

// Constructing this object at static initialisation enters it in the registry, which keeps its
// address, so it has to live as long as the registry is used. Neither the lambda nor fillSales
// runs at that point; they are only stored.
const ShotArea analytics{[](QList<Shot> &shots) {
                             shots << Shot{QStringLiteral("analytics"), QStringLiteral("/analytics-screen"),
                                           [](MainWindow &w) -> QWidget * {
                                               if (auto *screen = analyticsOf(w))
                                                   screen->applyPreset(DatePreset::last7Days);
                                               return nullptr;
                                           }}
                                   // The chart and the staff's pie, scrolled into view.
                                   << Shot{QStringLiteral("analytics-chart"), QStringLiteral("/analytics-screen"),
                                           [](MainWindow &w) -> QWidget * {
                                               scrollTo(w, QStringLiteral("salesChart"));
                                               return nullptr;
                                           }}
                                   << Shot{QStringLiteral("analytics-pie"), QStringLiteral("/analytics-screen"),
                                           [](MainWindow &w) -> QWidget * {
                                               scrollTo(w, QStringLiteral("pieCard"));
                                               return nullptr;
                                           }}
                                   << Shot{QStringLiteral("analytics-ranking"), QStringLiteral("/analytics-screen"),
                                           [](MainWindow &w) -> QWidget * {
                                               auto *screen = analyticsOf(w);
                                               if (!screen)
                                                   return nullptr;
                                               // The range is set before the dialog is opened, so
                                               // the ranking opens on a screen that already shows
                                               // the preset.
                                               screen->applyPreset(DatePreset::last7Days);
                                               return static_cast<QWidget *>(screen->openRanking());
                                           }}
                                   << Shot{QStringLiteral("analytics-guide"), QStringLiteral("/analytics-screen"),
                                           [](MainWindow &w) -> QWidget * {
                                               auto *screen = analyticsOf(w);
                                               return screen ? static_cast<QWidget *>(screen->openGuide()) : nullptr;
                                           }};
                         },
                         &fillSales};

} // namespace
