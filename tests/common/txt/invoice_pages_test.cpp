// The invoice picture page and the text receipt page, headless.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "../../services/test_store.h"
#include "common/img/invoice_img.h"
#include "common/time/clock.h"
#include "common/txt/invoice_text.h"
#include "common/widgets/custom_dialog.h"

namespace {

Bill bill()
{
    Bill b;
    b.billNumber = 128;
    Purchase p;
    p.wareName = QStringLiteral("قهوه");
    p.quantity = 1;
    p.price = 1000;
    p.sale = 1000;
    b.purchases = {p};
    return b;
}

QCheckBox *box(QWidget *root, const QString &label)
{
    for (QCheckBox *b : root->findChildren<QCheckBox *>())
        if (b->text() == label) return b;
    return nullptr;
}

} // namespace

TEST(InvoiceTextPageTest, FilterSwitchesAndCopyAndShare)
{
    QWidget window;
    window.resize(400, 800);
    auto *page = new InvoiceTextPage(bill(), &window);
    window.show();
    CustomDialog *dialog = page->openFilter();
    ASSERT_TRUE(dialog);
    QCheckBox *final = box(dialog, QStringLiteral("فقط مبلغ نهایی"));
    ASSERT_TRUE(final);
    final->setChecked(true);
    EXPECT_TRUE(page->options().finalAmountOnly);
    for (const char *label : {"اطلاعات فروشگاه", "اطلاعات مشتری", "جزئیات اقلام", "اطلاعات پرداخت", "آدرس"})
        EXPECT_FALSE(box(dialog, QString::fromUtf8(label))->isEnabled()) << label;
    for (const char *label : {"قیمت واحد", "تعداد", "جمع جزء"})
        EXPECT_TRUE(box(dialog, QString::fromUtf8(label))->isHidden()) << label;
    final->setChecked(false);
    box(dialog, QStringLiteral("جزئیات اقلام"))->setChecked(false);
    EXPECT_FALSE(box(dialog, QStringLiteral("تعداد"))->isEnabled());
    EXPECT_FALSE(box(dialog, QStringLiteral("تعداد"))->isHidden());

    // Copy and share use the switches as they stand.
    page->copyText();
    EXPECT_EQ(QApplication::clipboard()->text(), page->generateInvoiceText());
    EXPECT_FALSE(page->generateInvoiceText().contains(QStringLiteral("اقلام")));
    QString subject, body;
    page->setShareHandler([&](const QString &s, const QString &b) { subject = s; body = b; });
    page->shareText();
    EXPECT_EQ(subject, QStringLiteral("فاکتور شماره 128"));
    EXPECT_EQ(body, page->generateInvoiceText());
}

class InvoicePageTest : public testing_store::StoreTest {};

TEST_F(InvoicePageTest, WritesPicturesAndOpensThem)
{
    Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(1700000000123); });
    InvoicePage page(bill());
    EXPECT_EQ(page.image().width(), 302); // the default settings print on the 80 mm roll
    QStringList opened;
    page.setOpener([&](const QString &p) { opened << p; return true; });
    page.openInvoice();
    ASSERT_TRUE(page.lastImagePath());
    EXPECT_EQ(QFileInfo(*page.lastImagePath()).fileName(), QStringLiteral("invoice_1700000000123.png"));
    EXPECT_EQ(opened, QStringList{*page.lastImagePath()});
    page.shareInvoice();
    EXPECT_EQ(opened.last(), QFileInfo(*page.lastImagePath()).absolutePath());
    Clock::reset();
}
