// The invoice print settings page, its dialogs and the PDF preview.
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>

#include "common/pdf_grok/modern_settings_widgets/font_manager_dialog.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "main_window.h"
#include "models/order.h"
#include "screens/side_bar/setting/print_services/invoice_print_settings_page.h"
#include "shot_registry.h"

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A small stand-in invoice on an 80 mm roll, for the preview.
QByteArray sampleInvoice(const Bill &)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(226.77, 420), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    p.drawText(QRect(0, 10, 226, 24), Qt::AlignCenter, QStringLiteral("کافه نمونه"));
    for (int i = 0; i < 8; ++i) {
        p.drawText(QRect(10, 50 + i * 22, 140, 20), Qt::AlignRight, QStringLiteral("قهوه %1").arg(i + 1));
        p.drawText(QRect(150, 50 + i * 22, 66, 20), Qt::AlignLeft, QString::number((i + 1) * 45000));
    }
    p.end();
    return bytes;
}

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
                      settle(300);
                      return nullptr; // the sheet slides up inside the window
                  }};
    shots << Shot{QStringLiteral("invoice-settings-reset"), home, [](MainWindow &w) -> QWidget * {
                      auto *page = openPage(w);
                      QDialog *dialog = page->askReset();
                      settle(150);
                      return dialog;
                  }};
    shots << Shot{QStringLiteral("font-manager"), home, [](MainWindow &w) -> QWidget * {
                      openPage(w)->openFontManager();
                      settle(150);
                      return w.findChild<FontManagerDialog *>();
                  }};
    shots << Shot{QStringLiteral("invoice-preview"), home, [](MainWindow &w) -> QWidget * {
                      InvoicePrintSettingsPage::setInvoiceBuilder(&sampleInvoice);
                      auto *page = openPage(w, Order{});
                      page->previewInvoice();
                      settle(300);
                      InvoicePrintSettingsPage::setInvoiceBuilder({});
                      return page;
                  }};
}};

} // namespace
