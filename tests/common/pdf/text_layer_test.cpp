// The text that readers take out of a document: the letters that were typed, in reading
// order, whole cells apart from one another, as pdftotext (in both its orders), pdfium and
// mutool give it, compared as they give it (no compatibility folding; only -raw's letters,
// which it breaks apart, joined back).
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/pdf/pdf_invoice_api.h"
#include "common/pdf/text_layer.h"
#include "models/payment.h"
#include "pdf_test_support.h"

using namespace doc;

namespace {

ShopInfo cafe()
{
    ShopInfo s;
    s.shopName = QStringLiteral("کافه نمونه");
    s.currencyCode = QStringLiteral("ریال");
    return s;
}

Purchase line(const QString &name, double qty, double price)
{
    Purchase p;
    p.wareName = name;
    p.wareId = name;
    p.quantity = qty;
    p.price = price;
    p.sale = price;
    p.unit = QStringLiteral("piece");
    return p;
}

Bill cakeAndEspresso()
{
    Bill b;
    b.billNumber = 4767;
    b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
    b.purchases = {line(QStringLiteral("کیک شکلاتی"), 4, 47600), line(QStringLiteral("اسپرسو"), 7, 65000)};
    ExpenseItem service;
    service.title = QStringLiteral("سرویس");
    service.amount = 20000;
    b.services = {service};
    return b;
}

QString invoicePdf(QTemporaryDir &dir, const char *paper)
{
    InvoicePrintModel s;
    s.pageSize = QString::fromUtf8(paper);
    PdfInvoiceApi a(cakeAndEspresso(), cafe());
    a.setSettingsLoader([s] { return s; });
    a.setSettings(s);
    return pdf_test::writeTemp(dir, a.generateConfiguredPdf(), QStringLiteral("%1.pdf").arg(QString::fromUtf8(paper)));
}

const QRegularExpression &presentationForms()
{
    static const QRegularExpression re(QStringLiteral("[\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    return re;
}

const QRegularExpression &directionMarks()
{
    static const QRegularExpression re(QStringLiteral("[\\x{200E}\\x{200F}\\x{061C}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return re;
}

bool isOneOf(const char *reader, std::initializer_list<const char *> readers)
{
    for (const char *r : readers)
        if (std::string(r) == reader) return true;
    return false;
}

// Every actual text the file carries (an uncompressed copy of it made by qpdf, read byte by
// byte), decoded; `ok` is false where one is not in a form this reads.
QStringList actualTexts(QTemporaryDir &dir, const QString &path, bool *ok)
{
    *ok = true;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    QFile::remove(plain);
    pdf_test::run(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, plain});
    QFile f(plain);
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    const QByteArray bytes = f.readAll();
    QStringList texts;
    static const QByteArray key("/ActualText");
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
        qsizetype from = at + key.size();
        while (from < bytes.size() && QChar::isSpace(uchar(bytes.at(from))))
            ++from;
        const qsizetype end = bytes.indexOf('>', from);
        if (from >= bytes.size() || bytes.at(from) != '<' || end < 0) {
            *ok = false;
            continue;
        }
        QByteArray hex = bytes.mid(from + 1, end - from - 1);
        hex.replace(' ', "").replace('\n', "").replace('\r', "");
        const QByteArray utf16 = QByteArray::fromHex(hex);
        if (!utf16.startsWith("\xFE\xFF")) {
            *ok = false;
            continue;
        }
        QString text;
        for (qsizetype k = 2; k + 1 < utf16.size(); k += 2)
            text += QChar(char16_t((uchar(utf16.at(k)) << 8) | uchar(utf16.at(k + 1))));
        texts.append(text);
    }
    return texts;
}

using TextLayerTest = pdf_test::FixedClockTest;

} // namespace

// Runs of one direction in the order they are read; the marks that only steer the drawing
// and the spaces at a run's ends belong to no run.
TEST(TextLayerRuns, RunsOfOneDirection)
{
    struct Case {
        const char *text;
        Qt::LayoutDirection paragraph;
        std::vector<std::pair<const char *, bool>> runs; // text, right to left
    };
    const std::vector<Case> cases{
        {"کیک شکلاتی", Qt::RightToLeft, {{"کیک شکلاتی", true}}},
        {"۴ عدد", Qt::RightToLeft, {{"۴", false}, {"عدد", true}}},
        {"قیمت واحد (ریال)", Qt::RightToLeft, {{"قیمت واحد (ریال)", true}}},
        {"۴۷,۶۰۰ ریال", Qt::RightToLeft, {{"۴۷,۶۰۰", false}, {"ریال", true}}},
        {"Latte ماگ", Qt::RightToLeft, {{"Latte", false}, {"ماگ", true}}},
        {"Latte ماگ", Qt::LeftToRight, {{"Latte", false}, {"ماگ", true}}},
        {"مشتری: \u2068Sara\u2069", Qt::RightToLeft, {{"مشتری:", true}, {"Sara", false}}},
        {"\u200fپیش\u200cفاکتور", Qt::RightToLeft, {{"پیش\u200cفاکتور", true}}},
        {"  ", Qt::RightToLeft, {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        std::vector<std::pair<QString, bool>> got;
        for (const DirectionRun &r : directionRuns(text, c.paragraph))
            got.emplace_back(text.mid(r.start, r.length), r.rightToLeft);
        std::vector<std::pair<QString, bool>> want;
        for (const auto &[t, rtl] : c.runs)
            want.emplace_back(QString::fromUtf8(t), rtl);
        EXPECT_EQ(got, want) << c.text;
    }
}

// A line's runs are written from the right on a Persian line; runs that stand apart get a
// space between them, runs that touch do not.
TEST(TextLayerRuns, ReadingOrderPartsWhatStandsApart)
{
    auto run = [](const char *text, double left, double right, double baseline, bool rtl = true) {
        TextLayer::Run r;
        r.text = QString::fromUtf8(text);
        r.rightToLeft = rtl;
        r.left = left;
        r.right = right;
        r.baseline = baseline;
        r.size = 10;
        return r;
    };
    const std::vector<TextLayer::Run> page{
        run("۴۷,۶۰۰", 100, 130, 50.3, false), run("کیک شکلاتی", 200, 260, 50), run("۱", 290, 295, 49.8, false),
        run("عدد", 150, 168, 50), run("۴", 171, 176, 50, false), run("کافه", 100, 140, 20),
        run("تومان", 70, 99.5, 50)};
    QStringList texts;
    for (const TextLayer::Run &r : TextLayer::readingOrder(page))
        texts.append(r.text);
    EXPECT_EQ(texts.join(QLatin1Char('|')),
              QStringLiteral("کافه|۱| |کیک شکلاتی| |۴| |عدد| |۴۷,۶۰۰|تومان"));
}

// Every reader gets the letters as typed (no presentation forms, no marks of the file's
// own), whole words and figures, the cells of a table row apart and in reading order, the
// brackets as typed, the charge row's figures in Persian digits; and qpdf finds the file
// sound.
TEST_F(TextLayerTest, InvoiceTextReadsAsTyped)
{
    QTemporaryDir dir;
    struct Paper {
        const char *key;
        bool unitPrices;        // A4 and A5 have a unit price column, rolls do not
        const char *cakeRow;    // as mutool reads the row: cells from the right
        const char *serviceRow;
    };
    const std::vector<Paper> papers{
        {"pA4", true, "۱ کیک شکلاتی ۴ عدد ۴۷,۶۰۰ ۱۹۰,۴۰۰", "۳ سرویس ۱ ۲۰,۰۰۰ ۲۰,۰۰۰"},
        {"pA5", true, "۱ کیک شکلاتی ۴ عدد ۴۷,۶۰۰ ۱۹۰,۴۰۰", "۳ سرویس ۱ ۲۰,۰۰۰ ۲۰,۰۰۰"},
        {"p80mm", false, "۱ کیک شکلاتی ۴ عدد ۱۹۰,۴۰۰", "۳ سرویس ۱ ۲۰,۰۰۰"},
        {"p57mm", false, "۱ کیک شکلاتی ۴ عدد ۱۹۰,۴۰۰", "۳ سرویس ۱ ۲۰,۰۰۰"},
    };
    for (const Paper &paper : papers) {
        const QString path = invoicePdf(dir, paper.key);
        QString report;
        EXPECT_TRUE(pdf_test::qpdfAccepts(path, &report)) << paper.key << "\n" << report.toStdString();
        for (const auto &[reader, text] : pdf_test::readerTexts(path)) {
            const std::string where = std::string(paper.key) + ", " + reader + "\n" + text.toStdString();
            EXPECT_FALSE(text.contains(presentationForms())) << "presentation forms: " << where;
            EXPECT_FALSE(text.contains(directionMarks())) << "direction marks: " << where;
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]")))) << "Latin digits: " << where;
            for (const char *word : {"کیک", "شکلاتی", "اسپرسو", "سرویس", "کافه", "نمونه", "۱۹۰,۴۰۰", "۴۵۵,۰۰۰",
                                     "۲۰,۰۰۰", "۴۷۶۷", "عدد"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << where;
            if (paper.unitPrices)
                for (const char *price : {"۴۷,۶۰۰", "۶۵,۰۰۰"})
                    EXPECT_TRUE(text.contains(QString::fromUtf8(price))) << price << " in " << where;
            // Unit price and line total never run together into one figure.
            EXPECT_FALSE(text.contains(QString::fromUtf8("۰۰۴۷"))) << where;
            EXPECT_FALSE(text.contains(QString::fromUtf8("۰۰۱۹"))) << where;
            EXPECT_EQ(text.count(QStringLiteral("اسپرسو")), 1) << where;
            // Phrases of one direction read whole where the reader keeps a line's words in
            // order (pdfium orders a line of figures and words by its own count of them).
            if (!isOneOf(reader, {"pdfium"}))
                for (const char *phrase : {"کیک شکلاتی", "کافه نمونه"})
                    EXPECT_TRUE(text.contains(pdf_test::asRead(reader, phrase))) << phrase << " in " << where;
            // Brackets as typed: pdftotext and mutool take them as the file gives them.
            if (isOneOf(reader, {"pdftotext", "mutool"}))
                EXPECT_TRUE(text.contains(QStringLiteral("جمع (ریال)"))) << where;
            // mutool keeps the file's order: a table row reads from its right-hand cell.
            if (isOneOf(reader, {"mutool"})) {
                EXPECT_TRUE(text.contains(QString::fromUtf8(paper.cakeRow))) << paper.cakeRow << " in " << where;
                EXPECT_TRUE(text.contains(QString::fromUtf8(paper.serviceRow))) << paper.serviceRow << " in " << where;
            }
        }
    }
}

// The header's date and the shop's slogan stand apart on the page; every reader reads
// them apart ("۱۴۰۲/۱۲/۱۵بهترین قهوه" is no word), on every paper and template, and in the
// type the shop chose (a small type puts the date's line close beside the slogan's; on a
// narrow roll the date's row stands close over the next one).
TEST_F(TextLayerTest, TheHeadersDateAndSloganReadApart)
{
    QTemporaryDir dir;
    ShopInfo shop = cafe();
    const QString date = QStringLiteral("۱۴۰۲/۱۲/۱۵");
    struct Type {
        const char *family;
        double size;
        std::vector<const char *> templates;
    };
    const std::vector<Type> types{
        {"mitra", 12, {"", "مینیمال", "مدرن", "رسید فروشگاهی", "فاکتور رسمی"}},
        {"sahel", 8, {""}},
        {"sahel", 12, {""}},
    };
    int files = 0;
    for (const Type &type : types)
        for (const char *slogan : {"بهترین قهوه", "بهترین قهوه شهر هر روز تازه"})
            for (const char *paper : {"pA4", "pA5", "p80mm", "p57mm"})
                for (const char *templateName : type.templates) {
                    shop.description = QString::fromUtf8(slogan);
                    InvoicePrintModel s;
                    s.pageSize = QString::fromUtf8(paper);
                    s.templateName = QString::fromUtf8(templateName);
                    s.fontFamily = QString::fromUtf8(type.family);
                    s.fontSize = type.size;
                    s.showShopDescription = true;
                    PdfInvoiceApi a(cakeAndEspresso(), shop);
                    a.setSettingsLoader([s] { return s; });
                    a.setSettings(s);
                    const QString path =
                        pdf_test::writeTemp(dir, a.generateConfiguredPdf(), QStringLiteral("slogan-%1.pdf").arg(++files));
                    for (const auto &[reader, text] : pdf_test::readerTexts(path)) {
                        const std::string where = std::string(paper) + ", «" + templateName + "», " + type.family + ' '
                            + std::to_string(int(type.size)) + ", " + reader + "\n" + text.toStdString();
                        // pdfium orders a line's words by its own count of them.
                        if (!isOneOf(reader, {"pdfium"}))
                            EXPECT_TRUE(text.contains(pdf_test::asRead(reader, slogan))) << where;
                        for (qsizetype at = text.indexOf(date); at >= 0; at = text.indexOf(date, at + 1)) {
                            const qsizetype after = at + date.size();
                            EXPECT_TRUE(after >= text.size() || text.at(after).isSpace()) << "the date runs on: " << where;
                            EXPECT_TRUE(at == 0 || text.at(at - 1).isSpace()) << "the date runs on: " << where;
                        }
                    }
                }
}

// The actual text a file gives for what it draws is the text as typed, in the order it is
// read: never a word's letters in the order they stand on the page. What a file carries is
// read from its bytes, and the readers still read the invoice as typed beside it.
TEST_F(TextLayerTest, ActualTextIsTheTextAsTyped)
{
    QTemporaryDir dir;
    const std::vector<const char *> typed{"کافه نمونه", "کیک شکلاتی", "اسپرسو", "سرویس"};
    for (const char *paper : {"pA4", "pA5", "p80mm", "p57mm"}) {
        const QString path = invoicePdf(dir, paper);
        QString mutool;
        for (const auto &[reader, text] : pdf_test::readerTexts(path)) {
            if (isOneOf(reader, {"mutool"}))
                mutool = text;
            // pdfium orders a line's words by its own count of them: there each word is looked for.
            for (const char *phrase : typed) {
                const QStringList parts = isOneOf(reader, {"pdfium"})
                    ? QString::fromUtf8(phrase).split(QLatin1Char(' '))
                    : QStringList{pdf_test::asRead(reader, phrase)};
                for (const QString &part : parts)
                    EXPECT_TRUE(text.contains(part))
                        << paper << ", " << reader << ": " << part.toStdString() << "\n" << text.toStdString();
            }
        }
        bool ok = false;
        const QStringList actual = actualTexts(dir, path, &ok);
        EXPECT_TRUE(ok) << paper << ": an actual text not written as <FEFF...>";
        for (const QString &text : actual) {
            const std::string where = std::string(paper) + ": «" + text.toStdString() + "»";
            EXPECT_TRUE(mutool.contains(text)) << "not a run of what was typed: " << where;
            for (const char *word : typed) {
                QString reversed = QString::fromUtf8(word);
                std::reverse(reversed.begin(), reversed.end());
                EXPECT_FALSE(text.contains(reversed)) << "reversed: " << where;
            }
        }
    }
}
