// The bills (list, editor, quick add, dialogs) and the other expenses, over a few sample
// wares, items, bills and expenses.
#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include "common/widgets/custom_dialog.h"
#include "main_window.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "navigator.h"
#include "screens/bill_screen/add_bill_screen.h"
#include "screens/bill_screen/add_purchase_screen.h"
#include "screens/bill_screen/parts/bill_parts.h"
#include "screens/bill_screen/bill_list_screen.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"
#include "screens/other_expenses_screen/panels/expense_panels.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Pending events are processed first, so that a dialog whose showing is still queued becomes
// visible and can be found. The first visible CustomDialog wins, so the result is clear only while
// a single one is open. With none open it returns null, and the window is captured instead.
QWidget *topBillDialog(MainWindow &)
{
    QApplication::processEvents();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<CustomDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Finds a stored sale bill for the editor shots, or null if the box is closed or holds none.
// "First" means first in the order values() returns, which need not be the order of adding. Cost
// bills are passed over.
std::shared_ptr<Bill> firstBill()
{
    if (!YurnBoxes::isOpen(YurnBoxes::billDb))
        return nullptr;
    for (const auto &b : YurnBoxes::getBills().values())
        if (b && b->type && *b->type == QStringLiteral("sale"))
            return b;
    return nullptr;
}

// Like the dialog helper, it returns null instead of failing: a shot whose route shows another
// screen skips its action and is still captured.
template <class S>
S *screenOf(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    return page ? qobject_cast<S *>(page->screen()) : nullptr;
}

// One price fills price, sale and cost alike, so a sample line shows neither profit nor loss of
// its own. The ware id is set only when one is given; otherwise the field keeps its default
// instead of holding an empty string.
Purchase line(const QString &name, double quantity, double price, const QString &wareId = QString())
{
    Purchase p;
    p.purchaseId = newRecordId();
    p.wareName = name;
    p.quantity = quantity;
    p.price = price;
    p.sale = price;
    p.cost = price;
    p.unit = QStringLiteral("عدد");
    if (!wareId.isEmpty())
        p.wareId = wareId;
    return p;
}

User customer(const QString &name, const QString &last)
{
    User u;
    u.userId = newRecordId();
    u.name = name;
    u.lastName = last;
    u.userType = QStringLiteral("customer");
    return u;
}

void fill()
{
    auto wares = YurnBoxes::getRawWare();
    // Each row is name, cost, sale. The third has a sale price of 0, while the others sell above
    // their cost, so the samples include a ware without a sale price.
    const QList<std::tuple<QString, double, double>> raw = {{QStringLiteral("شیر"), 30000, 42000},
                                                            {QStringLiteral("قهوه عربیکا"), 900000, 1200000},
                                                            {QStringLiteral("شکر"), 45000, 0},
                                                            {QStringLiteral("لیوان کاغذی"), 2500, 4000}};
    // Filled in the order of `raw`, and the bills below pick their wares by position, for example
    // ids[3] for the fourth row. Inserting or moving a row above means changing those indexes too.
    QStringList ids;
    for (const auto &[name, cost, sale] : raw) {
        auto w = std::make_shared<RawWare>();
        w->wareId = newRecordId();
        w->wareName = name;
        w->cost = cost;
        w->sale = sale;
        w->quantity = 20;
        w->unit = QStringLiteral("کیلو");
        wares.put(w->wareId.toStdString(), w);
        ids << w->wareId;
    }
    auto bills = YurnBoxes::getBills();
    // Raised before use, so the four bills are numbered 101 to 104.
    std::int64_t number = 100;
    // Captures the box and the counter by reference, which is fine because it is called only
    // inside fill(). Of the two flags, the first marks a pre-bill and the second a returned bill.
    auto add = [&](const QString &type, QList<Purchase> lines, const User &who, bool pre, bool ret, double paid) {
        auto b = std::make_shared<Bill>();
        b->billId = newRecordId();
        b->type = type;
        b->purchases = std::move(lines);
        b->user = who;
        b->preBill = pre;
        b->isReturned = ret;
        b->billNumber = ++number;
        b->description = ret ? QStringLiteral("برگشت بخشی از سفارش") : QString();
        // A paid amount of 0 adds no payment record at all, instead of one with a zero amount.
        if (paid > 0) {
            Payment p;
            p.paymentId = newRecordId();
            p.method = PayMethod::cash;
            p.amount = paid;
            b->payments = {p};
        }
        ExpenseItem charge;
        charge.serviceId = newRecordId();
        charge.title = QStringLiteral("پیک");
        charge.amount = 50000;
        b->services = {charge};
        bills.put(b->billId.toStdString(), b);
    };
    // A partly paid sale: the lines come to 3 * 42000 + 50 * 4000 = 326000, before the charge of
    // 50000 that add() puts on each bill, and only 100000 is paid.
    add(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 3, 42000, ids[0]), line(QStringLiteral("لیوان کاغذی"), 50, 4000, ids[3])},
        customer(QStringLiteral("کافه"), QStringLiteral("نارنج")), false, false, 100000);
    // A pre-bill with no payment.
    add(QStringLiteral("sale"), {line(QStringLiteral("قهوه عربیکا"), 1, 1200000, ids[1])},
        customer(QStringLiteral("مریم"), QStringLiteral("احمدی")), true, false, 0);
    // A returned bill, the one case in which add() fills in the description.
    add(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 1, 42000, ids[0])}, customer(QStringLiteral("علی"), QStringLiteral("رضایی")),
        false, true, 0);
    // The only purchase among the bills. Its payment equals the line, 10 * 45000 = 450000. Being
    // of type "cost", it is never picked by firstBill().
    add(QStringLiteral("cost"), {line(QStringLiteral("شکر"), 10, 45000, ids[2])}, customer(QStringLiteral("پخش"), QStringLiteral("البرز")),
        false, false, 450000);

    auto expenses = YurnBoxes::getExpenses();
    // Each row is type, amount, description. The second is an income among two costs, and the last
    // has an empty description, so the list also shows a row without text.
    const QList<std::tuple<QString, double, QString>> ex = {{QStringLiteral("cost"), 3500000, QStringLiteral("اجاره ماه")},
                                                           {QStringLiteral("sale"), 800000, QStringLiteral("فروش کارتن")},
                                                           {QStringLiteral("cost"), 420000, QString()}};
    for (const auto &[type, amount, text] : ex) {
        auto p = std::make_shared<Payment>();
        p->paymentId = newRecordId();
        p->type = type;
        p->amount = amount;
        p->method = PayMethod::other;
        p->description = text;
        expenses.put(p->paymentId.toStdString(), p);
    }
}

} // namespace

// Registers itself on construction, as the other areas do. The first lambda does more than list
// shots: it reads the bill box through firstBill(), so its result depends on whether the samples
// are already stored when it runs.
static ShotArea billsShots{
    [](QList<Shot> &shots) {
        shots << Shot{QStringLiteral("bills-list"), QStringLiteral("/billListScreen")};
        shots << Shot{QStringLiteral("bills-list-details"), QStringLiteral("/billListScreen"), [](MainWindow &w) -> QWidget * {
                          if (auto *s = screenOf<BillListScreen>(w))
                              s->tapRow(0);
                          return nullptr;
                      }};
        // On a narrow window the tapped tile unfolds: pills and labelled actions.
        shots << Shot{QStringLiteral("bills-list-unfolded"), QStringLiteral("/billListScreen"), [](MainWindow &w) -> QWidget * {
                          if (auto *s = screenOf<BillListScreen>(w))
                              s->tapRow(1);
                          return nullptr;
                      }};
        // The first tile unfolded keeps its foot above the next one.
        shots << Shot{QStringLiteral("bills-list-unfolded-first"), QStringLiteral("/billListScreen"),
                      [](MainWindow &w) -> QWidget * {
                          if (auto *s = screenOf<BillListScreen>(w))
                              s->tapRow(0);
                          return nullptr;
                      }};
        Shot editNew{QStringLiteral("bills-editor-new"), QStringLiteral("/AddBill")};
        editNew.argument = QVariantMap{{QStringLiteral("type"), QStringLiteral("sale")}};
        shots << editNew;
        Shot edit{QStringLiteral("bills-editor-edit"), QStringLiteral("/AddBill")};
        // Evaluated while the list is being built, not when the shot is taken. The bill is copied
        // into the argument, so later changes to the stored one don't show here. If no sale bill
        // is stored yet, the argument stays invalid and the route opens without one.
        if (auto b = firstBill())
            edit.argument = QVariantMap{{QStringLiteral("oldBill"), QVariant::fromValue(*b)}};
        shots << edit;
        Shot quick{QStringLiteral("bills-quick-add"), QStringLiteral("/AddPurchaseScreen")};
        quick.argument = QVariantMap{{QStringLiteral("type"), QStringLiteral("cost")}};
        shots << quick;
        // Picks: a tile picked twice and one picked once show their counts and edit marks.
        Shot picked{QStringLiteral("bills-quick-add-picked"), QStringLiteral("/AddPurchaseScreen"), [](MainWindow &w) {
                        if (auto *s = screenOf<AddPurchaseScreen>(w)) {
                            s->picker()->tapTile(1);
                            s->picker()->tapTile(1);
                            s->picker()->tapTile(3);
                        }
                        // Lets the picker handle the taps and repaint before the window is
                        // captured.
                        QApplication::processEvents();
                        // The lambda names no return type, so the cast makes it QWidget *. Null
                        // again means the window.
                        return static_cast<QWidget *>(nullptr);
                    }};
        // Shares the quick-add argument, so this picture differs from the previous one only by the
        // picks.
        picked.argument = quick.argument;
        shots << picked;
        Shot lineDialog{QStringLiteral("bills-line-dialog"), QStringLiteral("/AddBill"), [](MainWindow &w) {
                            if (auto *s = screenOf<AddBill>(w))
                                s->openLineEditor(0);
                            // Reached only once openLineEditor() has returned, so the opener must
                            // not block until its dialog is closed. The same holds for the other
                            // dialog shots below.
                            return topBillDialog(w);
                        }};
        // Row 0 has to exist for the line editor to open on it, which is why this shot passes a
        // stored bill; the sample bills each have at least one line.
        if (auto b = firstBill())
            lineDialog.argument = QVariantMap{{QStringLiteral("oldBill"), QVariant::fromValue(*b)}};
        shots << lineDialog;
        // Passes no argument, unlike the line and price shots, so it doesn't depend on a stored
        // bill.
        shots << Shot{QStringLiteral("bills-charge-dialog"), QStringLiteral("/AddBill"), [](MainWindow &w) {
                          if (auto *s = screenOf<AddBill>(w))
                              s->openServiceEditor(-1);
                          return topBillDialog(w);
                      }};
        Shot refresh{QStringLiteral("bills-price-refresh"), QStringLiteral("/AddBill"), [](MainWindow &w) {
                         if (auto *s = screenOf<AddBill>(w))
                             s->openPriceRefresh();
                         return topBillDialog(w);
                     }};
        if (auto b = firstBill())
            refresh.argument = QVariantMap{{QStringLiteral("oldBill"), QVariant::fromValue(*b)}};
        shots << refresh;
        Shot print{QStringLiteral("bills-print-panel"), QStringLiteral("/billListScreen"), [](MainWindow &w) {
                       if (auto *s = screenOf<BillListScreen>(w))
                           s->rowAction(0, 1);
                       return topBillDialog(w);
                   }};
        shots << print;
        shots << Shot{QStringLiteral("bills-delete-dialog"), QStringLiteral("/billListScreen"), [](MainWindow &w) {
                          if (auto *s = screenOf<BillListScreen>(w))
                              s->rowAction(0, 2);
                          return topBillDialog(w);
                      }};
        shots << Shot{QStringLiteral("expenses"), QStringLiteral("/OtherExpensesScreen"), [](MainWindow &w) -> QWidget * {
                          if (auto *s = screenOf<OtherExpensesScreen>(w))
                              s->tapRow(0);
                          return nullptr;
                      }};
        shots << Shot{QStringLiteral("expenses-add"), QStringLiteral("/OtherExpensesScreen"), [](MainWindow &w) {
                          if (auto *s = screenOf<OtherExpensesScreen>(w))
                              s->openAdd();
                          return topBillDialog(w);
                      }};
        // The same dialog for an income: its title says so.
        shots << Shot{QStringLiteral("expenses-add-income"), QStringLiteral("/OtherExpensesScreen"), [](MainWindow &w) {
                          if (auto *s = screenOf<OtherExpensesScreen>(w))
                              s->openAdd();
                          // The dialog is found before the click and the same pointer is returned,
                          // so the picture shows it after its type has been switched. If no dialog
                          // is open, null is passed on.
                          QWidget *dialog = topBillDialog(w);
                          if (dialog)
                              for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                                  if (b->text() == QStringLiteral("فروش"))
                                      b->click();
                          return dialog;
                      }};
    },
    [] { fill(); }};
