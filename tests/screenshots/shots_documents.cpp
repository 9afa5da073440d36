// Screens of the invoice documents: the invoice picture, the text receipt and its filter.
#include "main_window.h"
#include "shot_registry.h"

#include "common/img/invoice_img.h"
#include "common/txt/invoice_text.h"
#include "common/widgets/custom_dialog.h"
#include "models/payment.h"

namespace {

// Builds a fresh bill on each call. Its five lines of 2 pieces come to 200,729,998 by price times
// quantity, against a cash payment of 200,000. The date is fixed, so it does not vary between
// runs.
Bill sampleBill()
{
    Bill b;
    b.billNumber = 128;
    b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
    b.type = QStringLiteral("sale");
    User u;
    u.name = QStringLiteral("علی");
    u.lastName = QStringLiteral("رضایی");
    u.phone = QStringLiteral("09121234567");
    b.user = u;
    // The names mix right-to-left text, Latin text in brackets, an ampersand and markup
    // characters, and the last price has eight digits. This shows how a page handles escaping,
    // text direction and wide columns.
    const QList<std::pair<QString, double>> lines{{QStringLiteral("قهوه اسپرسو"), 85000}, {QStringLiteral("کیک شکلاتی"), 120000},
                                                  {QStringLiteral("چای ماسالا"), 65000},
                                                  {QStringLiteral("کیک (Vanilla)"), 95000},
                                                  {QStringLiteral("Cold & Hot <b>Drink</b>"), 99999999}};
    for (const auto &[name, price] : lines) {
        Purchase p;
        p.wareName = name;
        // The name doubles as the id, so the names in the list must stay distinct.
        p.wareId = name;
        p.quantity = 2;
        p.unit = QStringLiteral("piece");
        p.price = price;
        p.sale = price;
        b.purchases.append(p);
    }
    Payment cash;
    cash.method = PayMethod::cash;
    cash.amount = 200000;
    b.payments = {cash};
    return b;
}

// Lays a page over the whole window and makes the window its owner. Setting a parent hides a
// widget, so show() has to come after it, and raise() puts the page above its siblings. It returns
// null so that a shot's lambda can return the call directly.
template <class Page>
QWidget *cover(MainWindow &window, Page *page)
{
    page->setParent(&window);
    page->setGeometry(window.rect());
    page->show();
    page->raise();
    return nullptr;
}

} // namespace

static ShotArea documents{[](QList<Shot> &shots) {
    shots << Shot{QStringLiteral("documents-invoice-image"), QStringLiteral("/home-screen"),
                  [](MainWindow &w) { return cover(w, new InvoicePage(sampleBill())); }};
    shots << Shot{QStringLiteral("documents-invoice-text"), QStringLiteral("/home-screen"),
                  [](MainWindow &w) { return cover(w, new InvoiceTextPage(sampleBill())); }};
    shots << Shot{QStringLiteral("documents-invoice-text-filter"), QStringLiteral("/home-screen"), [](MainWindow &w) {
                      auto *page = new InvoiceTextPage(sampleBill());
                      // The page is placed and shown before its filter is opened. The null result
                      // is ignored here, because this shot returns the filter instead.
                      cover(w, page);
                      return static_cast<QWidget *>(page->openFilter());
                  }};
}};
