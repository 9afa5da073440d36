// The invoice print settings page, its dialogs and the PDF preview.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include "common/pdf_grok/modern_settings_widgets/font_manager_dialog.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "main_window.h"
#include "common/pdf/pdf_invoice_api.h"
#include "models/order.h"
#include "screens/side_bar/setting/print_services/invoice_print_settings_page.h"
#include "shot_registry.h"

namespace {

// Lays the invoice settings page over the home screen and takes it in different states, with its
// sheet, dialogs and preview. Steps start with openPage, which waits for the first layout, then
// act on the page and return the widget to picture. The preview shot swaps in sampleInvoice as the
// page's builder for its own duration, so the PDF comes from fixed data and not from stored
// orders. That builder is shared by the class, so it is put back afterwards.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The invoice of a small sale on an 80 mm roll, as the invoice builder makes it, for the
// preview: two lines and a service charge of a sample cafe.
QByteArray sampleInvoice(const Bill &)
{
    Bill bill;
    bill.billNumber = 128;
    bill.billDate = DateTimes::local(2024, 3, 5, 14, 7);
    auto line = [](const QString &name, double quantity, double price) {
        Purchase p;
        p.wareName = name;
        // The name doubles as the id, which is enough while the two lines have different names.
        p.wareId = name;
        p.quantity = quantity;
        p.price = price;
        p.sale = price;
        p.unit = QStringLiteral("piece");
        return p;
    };
    bill.purchases = {line(QStringLiteral("کیک شکلاتی"), 4, 47600), line(QStringLiteral("اسپرسو"), 7, 65000)};
    ExpenseItem service;
    service.title = QStringLiteral("سرویس");
    service.amount = 20000;
    bill.services = {service};
    ShopInfo shop;
    shop.shopName = QStringLiteral("کافه نمونه");
    shop.currencyCode = QStringLiteral("ریال");
    PdfInvoiceApi invoice(bill, shop);
    InvoicePrintModel settings;
    // Hands over default settings in place of saved ones, and has to be set before the PDF is
    // generated. The lambda keeps its own copy, so it does not depend on the local variable.
    invoice.setSettingsLoader([settings] { return settings; });
    return invoice.generatePdf80();
}

// The page is a child of the central widget but in no layout, so it is sized by hand to cover it
// and raised above its siblings. Closing the page deletes it; otherwise it goes with its parent.
InvoicePrintSettingsPage *openPage(MainWindow &w, InvoicePrintSettingsPage::Source source = {})
{
    auto *page = new InvoicePrintSettingsPage(std::move(source), w.centralWidget());
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setGeometry(w.centralWidget()->rect());
    page->show();
    page->raise();
    settle(150);
    return page;
}

void scrollTo(InvoicePrintSettingsPage *page, double fraction)
{
    // Does nothing on a page without a scroll area. Unlike openPage it does not wait, so the
    // caller must let a changed layout settle first.
    if (auto *scroll = page->findChild<QScrollArea *>()) {
        QScrollBar *bar = scroll->verticalScrollBar();
        bar->setValue(int(bar->maximum() * fraction));
    }
}

const ShotArea printing{[](QList<Shot> &shots) {
    const QString home = QStringLiteral("/home-screen");
    shots << Shot{QStringLiteral("invoice-settings"), home, [](MainWindow &w) -> QWidget * { return openPage(w); }};
    shots << Shot{QStringLiteral("invoice-settings-closed"), home, [](MainWindow &w) -> QWidget * {
                      auto *page = openPage(w);
                      page->toggleSection(0);
                      page->toggleSection(1);
                      return page;
                  }};
    shots << Shot{QStringLiteral("invoice-settings-colours"), home, [](MainWindow &w) -> QWidget * {
                      auto *page = openPage(w);
                      page->toggleSection(0);
                      // Section 0 has just changed the height of the page; the scroll range has to
                      // follow before a share of it is taken.
                      settle(100);
                      scrollTo(page, 0.35);
                      return page;
                  }};
    shots << Shot{QStringLiteral("invoice-settings-images"), home, [](MainWindow &w) -> QWidget * {
                      auto *page = openPage(w);
                      page->toggleSection(0);
                      page->toggleSection(1);
                      page->toggleSection(2);
                      return page;
                  }};
    shots << Shot{QStringLiteral("invoice-settings-paper"), home, [](MainWindow &w) -> QWidget * {
                      auto *page = openPage(w);
                      page->pageSizeSelector()->openSheet();
                      // A longer wait than for the page, to let the sheet finish sliding.
                      settle(300);
                      return nullptr; // the sheet slides up inside the window
                  }};
    shots << Shot{QStringLiteral("invoice-settings-reset"), home, [](MainWindow &w) -> QWidget * {
                      auto *page = openPage(w);
                      // Relies on askReset returning the dialog while it is still open, so the
                      // step can wait and hand it over.
                      QDialog *dialog = page->askReset();
                      settle(150);
                      return dialog;
                  }};
    shots << Shot{QStringLiteral("font-manager"), home, [](MainWindow &w) -> QWidget * {
                      openPage(w)->openFontManager();
                      settle(150);
                      // Searches the window's children, which includes dialogs parented somewhere
                      // below it; null if none was opened.
                      return w.findChild<FontManagerDialog *>();
                  }};
    shots << Shot{QStringLiteral("invoice-preview"), home, [](MainWindow &w) -> QWidget * {
                      // Set before the preview is asked for, since that is when the page needs a
                      // builder.
                      InvoicePrintSettingsPage::setInvoiceBuilder(&sampleInvoice);
                      auto *page = openPage(w, Order{});
                      page->previewInvoice();
                      // The builder stays in place through this wait, so a preview that is still
                      // being made can use it; it is removed only after that.
                      settle(1000);
                      InvoicePrintSettingsPage::setInvoiceBuilder({});
                      return page;
                  }};
}};

} // namespace
