// The invoice picture page and the text receipt page, headless.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <gtest/gtest.h>

#include "../../services/test_store.h"
#include "common/img/invoice_img.h"
#include "common/time/clock.h"
#include "common/txt/invoice_text.h"
#include "common/txt/invoice_text_builder.h"
#include "common/widgets/custom_dialog.h"
#include "common/pdf/pdf_api.h"
#include "constants/bidi_text.h"
#include "constants/user_messages.h"
#include "window_input.h"
#include <QDir>
#include <QTest>
#include <memory>
#include <algorithm>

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

// Every character of the text receipt, its marks included, is in a font the receipt's
// page shows it with: none is drawn as an empty box on a machine without an emoji font,
// and the text copied out is the text shown.
TEST(InvoiceTextPageTest, EveryCharacterOfTheReceiptHasAFontOfThePage)
{
    Bill full = bill();
    full.purchases[0].discount = 10;
    full.purchases[0].tax = 9;
    full.purchases[0].unit = QStringLiteral("piece");
    full.dueDate = DateTimes::local(2024, 4, 1);
    User customer;
    customer.name = QStringLiteral("علی");
    customer.nickName = QStringLiteral("Ali & Co");
    customer.phone = QStringLiteral("0912 000 1111");
    full.user = customer;
    Payment cash;
    cash.amount = 300;
    cash.method = PayMethod::cash;
    full.payments = {cash};
    const InvoiceTextShop shop{QStringLiteral("کافه گل"), QStringLiteral("12"), QStringLiteral("قهوه تازه"),
                               QStringLiteral("تهران، خیابان ولیعصر"), QStringLiteral("021-1234"), QStringLiteral("ریال")};
    InvoiceTextOptions all;
    all.withShopInfo = all.withCustomerInfo = all.withItems = all.withPaymentInfo = all.withAddress = true;
    all.withQuantity = all.withUnitPrice = all.withLineTotal = true;
    all.finalAmountOnly = false;

    QWidget window;
    window.resize(400, 800);
    auto *page = new InvoiceTextPage(full, &window);
    window.show();
    const QFont shown = page->view()->font();
    EXPECT_EQ(shown.families(), InvoiceTextPage::viewFont().families());
    std::vector<QRawFont> fonts;
    for (const QString &family : shown.families()) {
        QFont f(family);
        f.setPixelSize(14);
        fonts.push_back(QRawFont::fromFont(f));
    }
    const auto drawable = [&](char32_t c) {
        for (const QRawFont &f : fonts)
            if (f.isValid() && f.supportsCharacter(c))
                return true;
        return false;
    };
    const QString receipt = InvoiceTextBuilder::generate(full, shop, all, QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    for (const QString &mark : {QStringLiteral("★"), QStringLiteral("⚑"), QStringLiteral("☺"), QStringLiteral("☎"), QStringLiteral("№"),
                                QStringLiteral("▦"), QStringLiteral("◷"), QStringLiteral("¤"), QStringLiteral("✂"),
                                QStringLiteral("⊕"), QStringLiteral("✔"), QStringLiteral("◆")})
        EXPECT_TRUE(receipt.contains(mark)) << "the receipt lost its mark " << mark.toStdString();
    for (const QString &text : {receipt, page->view()->toPlainText()}) {
        for (char32_t c : text.toUcs4()) {
            const QChar::Category kind = QChar::category(c);
            if (c == U'\n' || c == U' ' || kind == QChar::Other_Format || kind == QChar::Separator_Paragraph)
                continue;
            EXPECT_TRUE(drawable(c)) << "no font of the page draws U+" << std::hex << std::uint32_t(c);
        }
    }
    page->copyText();
    EXPECT_EQ(QApplication::clipboard()->text(), page->generateInvoiceText()) << "the copied text keeps its marks";
}

// The marks before the shop's name and its address, as the receipt's page draws them, look
// like no figure: drawn and laid over each Persian digit of the page's font, their ink
// matches none of them as closely as a house mark matches a five.
TEST(InvoiceTextPageTest, TheShopAndAddressMarksLookLikeNoDigit)
{
    InvoiceTextShop shop{QStringLiteral("کافه"), QString(), QString(), QStringLiteral("تهران"), QString(), QStringLiteral("ریال")};
    const QString receipt = InvoiceTextBuilder::generate(bill(), shop, InvoiceTextOptions(), QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    QStringList marks;
    for (const QString &line : receipt.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("کافه")) || line.contains(QStringLiteral("آدرس")))
            marks << line.left(1);
    ASSERT_EQ(marks.size(), 2) << receipt.toStdString();
    QFont font = InvoiceTextPage::viewFont();
    font.setPixelSize(64);
    // A glyph's ink, cut to its bounds and scaled to 32 × 32.
    const auto ink = [&](const QString &c) {
        QImage img(160, 160, QImage::Format_Grayscale8);
        img.fill(255);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 160, 160), Qt::AlignCenter, c);
        p.end();
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
        return img.copy(r).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    // The share of ink the two have in common.
    const auto likeness = [](const QImage &a, const QImage &b) {
        int both = 0, either = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool inA = qGray(a.pixel(x, y)) < 128, inB = qGray(b.pixel(x, y)) < 128;
                both += inA && inB;
                either += inA || inB;
            }
        return either ? double(both) / either : 0.0;
    };
    const double houseAndFive = likeness(ink(QStringLiteral("⌂")), ink(QStringLiteral("۵")));
    for (const QString &mark : marks) {
        EXPECT_FALSE(mark.at(0).isDigit()) << mark.toStdString();
        for (char16_t d = 0x06F0; d <= 0x06F9; ++d)
            EXPECT_LT(likeness(ink(mark), ink(QString(QChar(d)))), houseAndFive)
                << mark.toStdString() << " looks like " << QString(QChar(d)).toStdString();
    }
}

class InvoicePageTest : public testing_store::StoreTest {};

TEST_F(InvoicePageTest, WritesPicturesAndOpensThem)
{
    Clock::setSource([] { return QDateTime::fromMSecsSinceEpoch(1700000000123); });
    InvoicePage page(bill());
    EXPECT_EQ(page.image().width(), 302); // the default settings print on the 80 mm roll
    QStringList opened;
    PdfApi::setOpener([&](const QString &p) { opened << p; return true; });
    page.openInvoice();
    ASSERT_TRUE(page.lastImagePath());
    EXPECT_EQ(QFileInfo(*page.lastImagePath()).fileName(), QStringLiteral("invoice_1700000000123.png"));
    EXPECT_EQ(opened, QStringList{*page.lastImagePath()});
    page.shareInvoice();
    EXPECT_EQ(opened.last(), QFileInfo(*page.lastImagePath()).absolutePath());
    PdfApi::setOpener({});
    Clock::reset();
}

// A share or an open that no program takes says so: the text receipt's share (no mail
// program) copies the text instead and tells it; the picture's share and its viewing name
// what could not be opened and where it lies.
TEST_F(InvoicePageTest, EveryShareAndOpenThatCannotStartSaysSo)
{
    QStringList snacks;
    UserMessages::setSnackSink([&](QObject *, const QString &m, SnackType) { snacks << m; });
    QStringList asked;
    PdfApi::setOpener([&](const QString &p) { asked << p; return false; });
    struct Case {
        const char *what;
        bool textPage;
        const char *button;
    };
    for (const Case &c : std::vector<Case>{{"the text's share", true, "اشتراک‌گذاری"},
                                           {"the picture's share", false, "اشتراک‌گذاری"},
                                           {"the picture shown", false, "نمایش تصویر"}}) {
        SCOPED_TRACE(c.what);
        snacks.clear();
        asked.clear();
        QApplication::clipboard()->clear();
        std::unique_ptr<QWidget> page;
        if (c.textPage)
            page = std::make_unique<InvoiceTextPage>(bill());
        else
            page = std::make_unique<InvoicePage>(bill());
        page->resize(400, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        walk::clickText(QString::fromUtf8(c.button), page.get());
        testing_store::drainEvents();
        ASSERT_EQ(asked.size(), 1) << "nothing was handed to the opener";
        if (auto *text = qobject_cast<InvoiceTextPage *>(page.get())) {
            EXPECT_TRUE(asked.front().startsWith(QStringLiteral("mailto:"))) << asked.front().toStdString();
            EXPECT_TRUE(snacks.contains(InvoiceTextPage::shareFailureText())) << snacks.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(QApplication::clipboard()->text(), text->generateInvoiceText());
        } else {
            // The told place is the one that did not open.
            const QString place = BidiText::path(QDir::toNativeSeparators(asked.front()));
            EXPECT_TRUE(std::any_of(snacks.begin(), snacks.end(), [&](const QString &m) { return m.contains(place); }))
                << snacks.join(QLatin1Char('|')).toStdString();
        }
    }
    PdfApi::setOpener({});
    UserMessages::setSnackSink({});
}
