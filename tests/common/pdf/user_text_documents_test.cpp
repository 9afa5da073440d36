// Text a user typed, in the documents: its direction controls reorder nothing around it,
// a very long name is cut with an ellipsis without squeezing the other columns, and
// emoji that no font has are left out instead of printing as boxes.
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <gtest/gtest.h>

#include "common/pdf/doc_table.h"
#include "common/pdf/invoice_figures.h"
#include "common/pdf/pdf_invoice_api.h"
#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "pdf_test_support.h"

using namespace doc;

namespace {

const QChar rlo(0x202E);
const QChar lro(0x202D);
const QChar rli(0x2067);
const QChar pdi(0x2069);

TextStyle persian(double size = 12)
{
    TextStyle s;
    s.families = {QStringLiteral("DejaVu Sans")};
    s.size = size;
    return s;
}

QImage render(const BlockPtr &b, double width)
{
    const QSizeF s = b->layout(width);
    QImage img(int(std::ceil(width)), int(std::ceil(s.height())) + 1, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    b->paint(p, QPointF(0, 0));
    p.end();
    return img;
}

bool hasEmojiFont()
{
    const QStringList all = QFontDatabase::families();
    return all.contains(QStringLiteral("Noto Color Emoji")) || all.contains(QStringLiteral("Noto Emoji"));
}

ShopInfo shop()
{
    ShopInfo s;
    s.shopName = QStringLiteral("کافه نمونه");
    s.address = QStringLiteral("تهران");
    s.phoneNumber = QStringLiteral("021-1234");
    s.currencyCode = QStringLiteral("ریال");
    return s;
}

Bill billWith(const QString &itemName, const QString &customerName, const QString &description = QStringLiteral("داغ"))
{
    Bill b;
    b.billNumber = 7;
    b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
    Purchase p;
    p.wareName = itemName;
    p.quantity = 1;
    p.price = 1000;
    p.sale = 1000;
    p.unit = QStringLiteral("عدد");
    p.description = description;
    b.purchases = {p};
    User customer;
    customer.name = customerName;
    customer.phone = QStringLiteral("123 456");
    b.user = customer;
    return b;
}

QByteArray invoicePdf(const Bill &bill)
{
    PdfInvoiceApi a(bill, shop());
    InvoicePrintModel settings;
    settings.pageSize = QStringLiteral("pA4");
    a.setSettingsLoader([settings] { return settings; });
    a.setSettings(settings);
    return a.generateConfiguredPdf();
}

// The pages of a document, rendered.
QList<QImage> renderPdf(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QList<QImage> pages = pdf_test::renderPdf(dir, pdf_test::writeTemp(dir, pdf));
    for (QImage &page : pages)
        page = page.convertToFormat(QImage::Format_RGB32);
    return pages;
}

using UserTextTest = pdf_test::FixedClockTest;

} // namespace

TEST_F(UserTextTest, ADirectionControlInATypedNameReordersNothingAround)
{
    const QString clean = QStringLiteral("کیک");
    const QString figures = QStringLiteral(" (۱ عدد) ۱۲۳ ۴۵۶");
    const QImage expected = render(text(QStringLiteral("مشتری: ") + BidiText::isolate(clean) + figures, persian()), 400);
    // The controls do reorder when they are left in: painted raw, the line differs.
    {
        QImage raw(expected.size(), QImage::Format_ARGB32);
        raw.fill(Qt::white);
        QImage plain = raw;
        QPainter p(&raw);
        p.setFont(QFont(QStringLiteral("DejaVu Sans")));
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(raw.rect(), Qt::AlignRight, clean + lro + figures);
        p.end();
        QPainter q(&plain);
        q.setFont(QFont(QStringLiteral("DejaVu Sans")));
        q.setLayoutDirection(Qt::RightToLeft);
        q.drawText(plain.rect(), Qt::AlignRight, clean + figures);
        q.end();
        ASSERT_NE(raw, plain) << "this machine's text layout ignores direction overrides";
    }
    for (const QString &typed : {clean + rlo, rlo + clean, clean + lro, clean + rli, pdi + clean + pdi}) {
        EXPECT_EQ(render(text(QStringLiteral("مشتری: ") + BidiText::isolate(typed) + figures, persian()), 400), expected);
        // A text element shows no override even when the caller did not isolate it.
        EXPECT_EQ(render(text(QStringLiteral("مشتری: ") + typed + figures, persian()), 400),
                  render(text(QStringLiteral("مشتری: ") + BidiText::withoutControls(typed) + figures, persian()), 400));
    }
}

TEST_F(UserTextTest, AnInvoiceWithOverridesInItsTypedTextPrintsAsTheCleanOne)
{
    const QList<QImage> clean = renderPdf(invoicePdf(billWith(QStringLiteral("کیک"), QStringLiteral("علی"))));
    ASSERT_FALSE(clean.isEmpty());
    const QList<QImage> typed = renderPdf(
        invoicePdf(billWith(QStringLiteral("کیک") + lro, lro + QStringLiteral("علی"), QStringLiteral("داغ") + rli)));
    ASSERT_EQ(typed.size(), clean.size());
    for (int i = 0; i < clean.size(); ++i)
        EXPECT_EQ(typed[i], clean[i]) << "page " << i + 1;
}

TEST_F(UserTextTest, ALongTextIsCutWithAnEllipsisAtItsLineLimit)
{
    const QString longName = QString(10000, QChar(0x0628)); // one Persian letter, 10,000 times
    struct Case { QString text; int maxLines; int lines; bool cut; };
    for (const Case &c : {Case{longName, 3, 3, true}, Case{longName + QStringLiteral(" کیک"), 2, 2, true},
                          Case{QStringLiteral("کیک شکلاتی"), 3, 1, false}, Case{QStringLiteral("a\nb\nc\nd"), 3, 3, true}}) {
        auto t = text(c.text, persian(), {}, Qt::RightToLeft, c.maxLines);
        t->layout(150);
        EXPECT_EQ(t->lineCount(), c.lines) << c.maxLines;
        EXPECT_EQ(t->shownText().endsWith(QChar(0x2026)), c.cut) << c.maxLines;
        EXPECT_EQ(t->text().size(), c.text.size()); // the text itself is kept whole
    }
}

// An order's description of 300 letters is printed whole on every paper, the page
// growing for it; one far past what a page holds ends where it is cut with "…". Read
// from the real file by each reader a person copies text with.
TEST_F(UserTextTest, ALongDescriptionIsPrintedWholeOrEndsInAnEllipsis)
{
    const QStringList words{QStringLiteral("سفارش"), QStringLiteral("ویژه"), QStringLiteral("برای"), QStringLiteral("جشن"),
                            QStringLiteral("تولد"), QStringLiteral("با"), QStringLiteral("شمع"), QStringLiteral("و"),
                            QStringLiteral("کارت"), QStringLiteral("تبریک"), QStringLiteral("ساعت"), QStringLiteral("هفت")};
    const auto description = [&](int letters) {
        QString d;
        for (int i = 0; d.size() < letters; ++i)
            d += (d.isEmpty() ? QString() : QStringLiteral(" ")) + words[i % words.size()];
        return d;
    };
    const auto squeezed = [](QString t) {
        static const QRegularExpression blank(QStringLiteral("\\s+"));
        return t.remove(blank);
    };
    const QString whole = description(300);
    const QString huge = description(6000);
    for (const char *paper : {"pA4", "pA5", "p80mm", "p72mm", "p57mm"}) {
        for (const QString &typed : {whole, huge}) {
            SCOPED_TRACE(std::string(paper) + (typed == whole ? " 300 letters" : " 6000 letters"));
            Bill b = billWith(QStringLiteral("کیک"), QStringLiteral("علی"));
            b.description = typed;
            PdfInvoiceApi a(b, shop());
            InvoicePrintModel settings;
            settings.pageSize = QString::fromLatin1(paper);
            a.setSettingsLoader([settings] { return settings; });
            a.setSettings(settings);
            QTemporaryDir dir;
            const QString path = pdf_test::writeTemp(dir, a.generateConfiguredPdf());
            for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(path)) {
                const QString text = squeezed(read.text);
                if (typed == whole) {
                    EXPECT_TRUE(text.contains(squeezed(whole))) << read.reader << " does not read it whole";
                    continue;
                }
                // The cut one: its start is printed, then the mark where it stops.
                EXPECT_TRUE(text.contains(squeezed(huge.left(200)))) << read.reader;
                // "…" reads "..." once folded for search
                const qsizetype mark = text.indexOf(QStringLiteral("..."));
                ASSERT_GE(mark, 20) << read.reader << " reads no \"…\" after the cut";
                EXPECT_TRUE(squeezed(huge).contains(text.mid(mark - 20, 20)))
                    << read.reader << ": the mark does not follow the description's last letters";
            }
        }
    }
}

TEST_F(UserTextTest, OneLongCellLeavesTheOtherColumnsTheirWidth)
{
    const QString longName = QString(10000, QChar(0x0628));
    const QString description = QStringLiteral("بدون شکر");
    auto shortCell = text(description, persian(), {}, Qt::RightToLeft, 3);
    const double descriptionWidth = shortCell->naturalWidth();
    auto tb = table({ColumnWidth::contentWidth(), ColumnWidth::contentWidth(), ColumnWidth::contentWidth()},
                    {TableRow{{text(QStringLiteral("۱"), persian()), text(longName, persian(), {}, Qt::RightToLeft, 3),
                               shortCell}, {}}});
    tb->layout(500);
    ASSERT_EQ(tb->columnWidths().size(), 3u);
    EXPECT_GE(tb->columnWidths()[2], descriptionWidth);
    EXPECT_GT(tb->columnWidths()[1], 300);
    EXPECT_EQ(shortCell->lineCount(), 1);

    // The whole invoice: one page, as with a short name.
    const QList<QImage> pages = renderPdf(invoicePdf(billWith(longName, QStringLiteral("علی"))));
    EXPECT_EQ(pages.size(), 1);
}

TEST_F(UserTextTest, EmojiWithoutAFontAreLeftOutCleanly)
{
    if (hasEmojiFont())
        GTEST_SKIP() << "an emoji font is installed: emoji are drawn with it";
    struct Case { QString typed; QString shown; };
    const QString zwnj(QChar(0x200C)), zwj(QChar(0x200D));
    const QList<Case> cases = {
        {QStringLiteral("کیک 🎂"), QStringLiteral("کیک ")},
        {QStringLiteral("a👨") + zwj + QStringLiteral("👩") + zwj + QStringLiteral("👧b"), QStringLiteral("ab")},
        {QStringLiteral("❤️ قهوه"), QStringLiteral("❤️ قهوه")}, // a symbol text fonts have stays
        {QStringLiteral("می") + zwnj + QStringLiteral("روم"), QStringLiteral("می") + zwnj + QStringLiteral("روم")},
    };
    for (const Case &c : cases) {
        auto t = text(c.typed, persian());
        EXPECT_EQ(t->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(render(t, 300), render(text(c.shown, persian()), 300)) << c.typed.toStdString();
    }
}

namespace {

// The first text block under `b` whose text holds `part`.
std::shared_ptr<Text> textHolding(const BlockPtr &b, const QString &part)
{
    if (!b) return nullptr;
    if (auto t = std::dynamic_pointer_cast<Text>(b); t && t->text().contains(part)) return t;
    for (const BlockPtr &c : b->children())
        if (auto found = textHolding(c, part)) return found;
    return nullptr;
}

} // namespace

// A Latin name that ends in a neutral character is printed as typed, in its own direction,
// among the Persian words: on the invoice of every paper, the kitchen ticket and the shop's
// lines; a reader copying the text gets it as typed, and the page shows it as a
// left-to-right line of it alone would.
TEST_F(UserTextTest, ALatinNameEndingInANeutralCharacterPrintsAsTyped)
{
    // Short enough to stand on one line in the narrowest cell, so that each is read whole.
    const QString drink = QStringLiteral("Tea <b>");
    const QString note = QStringLiteral("ice (no)");
    const QString shopName = QStringLiteral("Cafe <Roma>");
    const QString room = QStringLiteral("Hall (A)");
    Bill b = billWith(drink, QStringLiteral("علی"), note);
    b.purchases.append(b.purchases.front());
    b.purchases.back().wareName = QStringLiteral("Latte (L)");
    b.purchases.back().wareId = QStringLiteral("latte");
    b.tableNumber = 3;
    b.orderType = room;
    b.description = QStringLiteral("Table by the window.");
    ShopInfo s = shop();
    s.shopName = shopName;
    struct Document { const char *kind; QByteArray pdf; QStringList typed; };
    std::vector<Document> documents;
    for (const char *paper : {"pA4", "pA5", "p80mm", "p72mm", "p57mm"}) {
        PdfInvoiceApi a(b, s);
        InvoicePrintModel settings;
        settings.pageSize = QString::fromLatin1(paper);
        a.setSettingsLoader([settings] { return settings; });
        a.setSettings(settings);
        documents.push_back({paper, a.generateConfiguredPdf(), {drink, note, shopName, QStringLiteral("Latte (L)")}});
    }
    {
        PdfInvoiceApi a(b, s);
        documents.push_back({"kitchen ticket", a.generateOrderPdf(),
                             {drink, note, QStringLiteral("Latte (L)"), QStringLiteral("Table by the window.")}});
    }
    for (const Document &d : documents) {
        QTemporaryDir dir;
        const QString path = pdf_test::writeTemp(dir, d.pdf);
        for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(path))
            for (const QString &typed : d.typed)
                EXPECT_TRUE(read.text.contains(typed))
                    << d.kind << ", " << read.reader << " does not read \"" << typed.toStdString() << "\" as typed:\n"
                    << read.text.toStdString();
    }

    // Drawn: each name's cell shows what a left-to-right line of the name alone shows, the
    // long one too, over the lines it wraps to.
    b.purchases.front().wareName = QStringLiteral("Cold & Hot <b>Drink</b>");
    PdfInvoiceApi a(b, s);
    InvoicePrintModel settings;
    a.setSettingsLoader([settings] { return settings; });
    a.setSettings(settings);
    a.invoiceDocument(InvoiceRules::Paper::a4);
    PdfInvoiceApi ticket(b, s);
    ticket.kitchenDocument(false);
    const std::vector<std::pair<const char *, BlockPtr>> blocks{
        {"invoice table", a.buildInvoice(1, false)}, {"roll table", a.buildInvoice(0.7, true)},
        {"title", a.buildTitle()}, {"kitchen lines", ticket.buildBillList()}};
    for (const auto &[where, block] : blocks) {
        int found = 0;
        for (const QString &typed : {b.purchases.front().wareName, note, shopName}) {
            const std::shared_ptr<Text> cell = textHolding(block, typed);
            if (!cell)
                continue;
            ++found;
            const double width = cell->naturalWidth() + 40;
            const QImage shown = pdf_test::inked(render(cell, width));
            const QImage asTyped = pdf_test::inked(render(text(typed, cell->style(), Qt::AlignLeft, Qt::LeftToRight), width));
            EXPECT_LT(pdf_test::inkDifference(shown, asTyped), shown.width() * shown.height() / 50)
                << where << ": " << typed.toStdString();
        }
        EXPECT_GT(found, 0) << where;
    }
}

namespace {

// Every text block laid out on the pages of a document.
std::vector<std::shared_ptr<Text>> laidTexts(Document &document)
{
    std::vector<std::shared_ptr<Text>> texts;
    std::function<void(const BlockPtr &)> walk = [&](const BlockPtr &b) {
        if (!b) return;
        if (auto t = std::dynamic_pointer_cast<Text>(b)) texts.push_back(t);
        for (const BlockPtr &c : b->children()) walk(c);
    };
    for (const Page &page : document.layoutPages())
        for (const Page::Placed &placed : page.content)
            walk(placed.block);
    return texts;
}

QString squeezed(QString t)
{
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    return t.remove(blank);
}

} // namespace

namespace {

// The titles of a table's columns under `b`: each laid out on lines that break between
// its words only, and no wider than its column.
void checkTitles(const BlockPtr &b)
{
    if (!b) return;
    if (auto t = std::dynamic_pointer_cast<Table>(b); t && t->headerRows() > 0 && !t->rows().empty()) {
        const std::vector<double> &widths = t->columnWidths();
        for (size_t c = 0; c < t->rows().front().cells.size() && c < widths.size(); ++c) {
            const std::shared_ptr<Text> title = textHolding(t->rows().front().cells[c], QString());
            if (!title) continue;
            const QString typed = BidiText::withoutControls(title->text());
            const QStringList lines = title->shownLines();
            EXPECT_EQ(typed_lines::nameMisread(typed, lines), QString()) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_LE(title->unbreakableWidth(), widths[c]) << typed.toStdString();
        }
        return;
    }
    for (const BlockPtr &c : b->children()) checkTitles(c);
}

} // namespace

// On every paper, rolls first: a name wider than its column wraps between its words and
// keeps its brackets and ends where they were typed; markup is letters; a figure and a
// column's title stand on one line; a name cut for room ends in "…" after whole letters.
// Checked on the laid-out lines and on what each reader copies from the file (a Latin name's
// lines as laid out, a figure whole).
TEST_F(UserTextTest, NamesWrapBetweenWordsAndFiguresStandWholeOnEveryPaper)
{
    const QString vanilla = QStringLiteral("کیک (Vanilla)");
    const QString drink = QStringLiteral("Cold & Hot <b>Drink</b>");
    const QString persianName = QStringLiteral("کیک شکلاتی دو لایه با خامه تازه و گردو و شکلات تلخ و توت فرنگی");
    const QString figure = QStringLiteral("۹۹,۹۹۹,۹۹۹");
    Bill b = billWith(vanilla, QStringLiteral("علی"), QStringLiteral("بدون شکر"));
    b.purchases.front().price = 99999999;
    b.purchases.front().sale = 99999999;
    for (const QString &name : {drink, persianName}) {
        Purchase p = b.purchases.front();
        p.wareName = name;
        p.wareId = name;
        p.price = 1000;
        p.sale = 1000;
        b.purchases.append(p);
    }
    // With the default columns, and with every column of figures on beside the unit price.
    for (const bool allColumns : {false, true})
    for (const char *paper : {"p80mm", "p72mm", "p57mm", "pA5", "pA4"}) {
        SCOPED_TRACE(std::string(paper) + (allColumns ? ", every column" : ""));
        InvoicePrintModel settings;
        settings.pageSize = QString::fromLatin1(paper);
        settings.showDescription = true;
        settings.showDiscountPercent = settings.showDiscountAmount = settings.showAfterDiscount = allColumns;
        PdfInvoiceApi a(b, shop());
        a.setSettingsLoader([settings] { return settings; });
        a.setSettings(settings);
        Document document = a.invoiceDocument(InvoiceRules::paperOf(settings.pageSize));
        QStringList shown; // every line a name or figure was laid out on
        int wrapped = 0, figures = 0, titles = 0;
        for (const std::shared_ptr<Text> &t : laidTexts(document)) {
            const QString typed = BidiText::withoutControls(t->text()).trimmed();
            const QStringList lines = t->shownLines();
            if (typed == vanilla || typed == drink || typed == persianName) {
                const QString wrong = typed_lines::nameMisread(typed, lines);
                EXPECT_TRUE(wrong.isEmpty()) << typed.toStdString() << ": " << wrong.toStdString() << "\n"
                                             << lines.join(QLatin1Char('|')).toStdString();
                if (typed != persianName)
                    EXPECT_FALSE(lines.join(QString()).contains(QChar(0x2026))) << typed.toStdString();
                wrapped += lines.size() > 1;
                // Readers order a Persian line's brackets by rules of their own: of a name
                // that starts in Persian its words are read.
                if (typed.front().direction() == QChar::DirL)
                    shown += lines;
                else
                    for (const QString &line : lines)
                        for (QString word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                            shown += word.remove(QRegularExpression(QStringLiteral("[()\\x{2026}]")));
            } else if (typed == figure) {
                ++figures;
                EXPECT_EQ(lines, QStringList{figure});
                shown += lines;
            } else if (typed == QStringLiteral("توضیحات")) {
                ++titles;
                EXPECT_EQ(lines, QStringList{typed});
            }
        }
        // Every column's title breaks between its words only and stands inside its column.
        for (const Page &page : document.layoutPages())
            for (const Page::Placed &placed : page.content)
                checkTitles(placed.block);
        EXPECT_GT(figures, 0);
        EXPECT_GT(titles, 0);
        // The columns are narrower than the names: they do wrap.
        if (InvoiceRules::isRoll(InvoiceRules::paperOf(settings.pageSize)))
            EXPECT_GE(wrapped, 2);

        QTemporaryDir dir;
        const QString path = pdf_test::writeTemp(dir, a.generateConfiguredPdf());
        for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(path))
            for (const QString &line : shown)
                EXPECT_TRUE(squeezed(read.text).contains(squeezed(pdf_test::foldedForSearch(line))))
                    << read.reader << " does not read \"" << line.toStdString() << "\":\n" << read.text.toStdString();
    }
}

namespace {

// A figure as printed, read back as a number: Persian digits, grouping, a currency after it.
double readFigure(QString shown)
{
    shown = BidiText::withoutControls(shown);
    QString plain;
    for (const QChar c : shown) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9) plain += QChar('0' + (c.unicode() - 0x06F0));
        else if (c.isDigit()) plain += c;
        else if (c == QLatin1Char('-') || c == QChar(0x2212)) plain += QLatin1Char('-');
        else if (c == QLatin1Char('.') || c == QChar(0x066B)) plain += QLatin1Char('.');
    }
    return plain.toDouble();
}

// The label-and-value rows of the totals under `b`, by label, each with its value's text.
void totalsRows(const BlockPtr &b, const QStringList &labels, std::map<QString, std::shared_ptr<Text>> &found)
{
    if (!b) return;
    const std::vector<BlockPtr> kids = b->children();
    if (std::dynamic_pointer_cast<Row>(b) && kids.size() == 3) {
        auto label = std::dynamic_pointer_cast<Text>(kids[0]);
        auto value = std::dynamic_pointer_cast<Text>(kids[2]);
        if (label && value && labels.contains(BidiText::withoutControls(label->text()).trimmed()))
            found[BidiText::withoutControls(label->text()).trimmed()] = value;
    }
    for (const BlockPtr &c : kids) totalsRows(c, labels, found);
}

// A five-line order: `name` at `price` with `off` percent off, then the four `others` at
// 45,000 with `othersOff` percent off each.
Bill fiveLines(const QString &name, double price, double off, double othersOff, std::initializer_list<const char *> others)
{
    Bill b = billWith(name, QStringLiteral("علی"), QString());
    b.purchases.front().price = price;
    b.purchases.front().sale = price;
    b.purchases.front().discount = off;
    for (const char *other : others) {
        Purchase p = b.purchases.front();
        p.wareName = QString::fromUtf8(other);
        p.wareId = p.wareName;
        p.price = 45000;
        p.sale = 45000;
        p.discount = othersOff;
        b.purchases.append(p);
    }
    return b;
}

} // namespace

// A5, the narrowest page: a long name keeps room to be read whole on at most two lines
// beside an empty description column, the print date stands whole beside a long
// description of the shop, and a five-line order with its totals, stamp and signature
// stands on one page, every figure of its totals whole and adding up as a reader adds them.
TEST_F(UserTextTest, OnA5ALongNameIsReadWholeAndTheDateStandsWhole)
{
    const QString longName = QStringLiteral("کیک شکلاتی دو لایه با خامه تازه و گردو و شیر بادام و عسل ناب");
    ASSERT_GE(longName.size(), 60);
    struct Case { const char *what; bool discounts; double price; };
    const std::vector<Case> cases{
        {"the default columns", false, 1000},
        {"every discount column, an 8-digit price", true, 99999999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double off = c.discounts ? 7.25 : 0;
        const Bill b = fiveLines(longName, c.price, off, off, {"اسپرسو", "لاته", "Cold & Hot <b>Drink</b>", "کیک (Vanilla)"});
        ShopInfo s = shop();
        s.description = QStringLiteral("بهترین قهوه و کیک خانگی شهر با نان تازه هر روز صبح و عصر در کنار باغ");
        PdfInvoiceApi a(b, s);
        InvoicePrintModel settings;
        settings.pageSize = QStringLiteral("pA5");
        settings.showDiscountPercent = settings.showDiscountAmount = settings.showAfterDiscount = c.discounts;
        ASSERT_TRUE(settings.showStamp && settings.showSignature && settings.showPayableInWords && settings.showFooter);
        a.setSettingsLoader([settings] { return settings; });
        a.setSettings(settings);
        Document document = a.invoiceDocument(InvoiceRules::Paper::a5);
        EXPECT_EQ(document.layoutPages().size(), 1u);
        int names = 0, dates = 0;
        QStringList nameLines;
        const QString day = JalaliTools::formatDigits(Clock::now().date());
        for (const std::shared_ptr<Text> &t : laidTexts(document)) {
            const QString typed = BidiText::withoutControls(t->text()).trimmed();
            const QStringList lines = t->shownLines();
            if (typed == longName) {
                ++names;
                EXPECT_EQ(typed_lines::nameMisread(typed, lines), QString()) << lines.join(QLatin1Char('|')).toStdString();
                EXPECT_FALSE(lines.join(QString()).contains(QChar(0x2026))) << lines.join(QLatin1Char('|')).toStdString();
                // Beside every column of figures it takes a line more.
                EXPECT_LE(lines.size(), c.discounts ? 3 : 2) << lines.join(QLatin1Char('|')).toStdString();
                nameLines += lines;
            } else if (typed == day) {
                ++dates;
                EXPECT_EQ(lines, QStringList{day});
            }
        }
        EXPECT_EQ(names, 1);
        EXPECT_EQ(dates, 1);

        // The totals: each figure on one line, and sum − paid − discount + tax = payable.
        const QString rounding = QStringLiteral("گرد کردن");
        const QStringList labels{QStringLiteral("جمع خرید"), QStringLiteral("پرداخت شده"), QStringLiteral("تخفیف"),
                                 QStringLiteral("مالیات"), QStringLiteral("قابل پرداخت:"), rounding};
        std::map<QString, std::shared_ptr<Text>> totals;
        for (const Page &page : document.layoutPages())
            for (const Page::Placed &placed : page.content) totalsRows(placed.block, labels, totals);
        ASSERT_EQ(totals.size(), size_t(labels.size()) - (totals.count(rounding) ? 0 : 1));
        for (const auto &[label, value] : totals)
            EXPECT_EQ(value->shownLines().size(), 1) << label.toStdString() << ": " << value->shownLines().join(QLatin1Char('|')).toStdString();
        auto figure = [&](const char *label) { return readFigure(totals.at(QString::fromUtf8(label))->text()); };
        const InvoiceFigures f(b, InvoiceFigures::Listing::merged, s.currencyCode);
        EXPECT_EQ(figure("جمع خرید"), f.sum);
        EXPECT_EQ(figure("قابل پرداخت:"), f.payable);
        const double rounded = totals.count(rounding) ? readFigure(totals.at(rounding)->text()) : 0;
        EXPECT_EQ(figure("جمع خرید") - figure("پرداخت شده") - figure("تخفیف") + figure("مالیات") + rounded, figure("قابل پرداخت:"));
        if (c.discounts) EXPECT_GT(figure("تخفیف"), 0);

        // The file: one page, each word of the name read whole.
        QTemporaryDir dir;
        const QString path = pdf_test::writeTemp(dir, a.generateConfiguredPdf(), QStringLiteral("a5.pdf"));
        EXPECT_EQ(pdf_test::renderPdf(dir, path).size(), 1);
        for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(path))
            for (const QString &line : nameLines)
                for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    EXPECT_TRUE(read.text.contains(word)) << read.reader << " lacks " << word.toStdString() << ":\n"
                                                          << read.text.toStdString();
    }
}

// A5 as a cafe prints it: a five-line order, one line a 62-letter name at 99,999,999 with 10%
// off, under a short or a long shop name, with the default columns or every discount column.
// The order stands on one page of the file with its totals, the name read whole (no "…"),
// and a description column no line fills is left out, leaving the name the width it needs.
TEST_F(UserTextTest, OnA5AFiveLineOrderWithALongNameStandsOnOnePage)
{
    const QString longName = QStringLiteral("کیک شکلاتی سه لایه با خامه تازه و گردو و شیر بادام و عسل طبیعی");
    ASSERT_EQ(longName.size(), 62);
    struct Case { const char *what; QString shopName; bool discounts; QString description = {}; int table = 0; };
    const QString shortShop = QStringLiteral("کافه نمونه");
    const QString longShop = QStringLiteral("کافه و شیرینی‌سرای خانوادگی نمونه با نان تازه شعبه مرکزی شهر");
    const std::vector<Case> cases{
        {"a short shop name, the default columns", shortShop, false},
        {"a short shop name, every discount column", shortShop, true},
        {"a long shop name, the default columns", longShop, false},
        {"a long shop name, every discount column", longShop, true},
        {"a long shop name and a line about the shop, the default columns", longShop, false, QStringLiteral("قهوه و کیک خانگی")},
        {"a long shop name, a table's order, the default columns", longShop, false, {}, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bill b = fiveLines(longName, 99999999, 10, 0, {"اسپرسو", "لاته", "کاپوچینو", "چای ماسالا"});
        if (c.table) b.tableNumber = c.table;
        ShopInfo s = shop();
        s.shopName = c.shopName;
        s.description = c.description;
        PdfInvoiceApi a(b, s);
        InvoicePrintModel settings;
        settings.pageSize = QStringLiteral("pA5");
        settings.showDiscountPercent = settings.showDiscountAmount = settings.showAfterDiscount = c.discounts;
        ASSERT_TRUE(settings.showDescription);
        a.setSettingsLoader([settings] { return settings; });
        a.setSettings(settings);

        Document document = a.invoiceDocument(InvoiceRules::Paper::a5);
        EXPECT_EQ(document.layoutPages().size(), 1u);
        QStringList nameLines;
        for (const std::shared_ptr<Text> &t : laidTexts(document)) {
            if (BidiText::withoutControls(t->text()).trimmed() != longName) continue;
            const QStringList lines = t->shownLines();
            EXPECT_EQ(typed_lines::nameMisread(longName, lines), QString()) << lines.join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(lines.join(QString()).contains(QChar(0x2026))) << lines.join(QLatin1Char('|')).toStdString();
            nameLines += lines;
        }
        EXPECT_FALSE(nameLines.isEmpty());

        // The file: one page, its totals on it, each word of the name read whole.
        QTemporaryDir dir;
        const QString path = pdf_test::writeTemp(dir, a.generateConfiguredPdf(), QStringLiteral("a5.pdf"));
        EXPECT_TRUE(pdf_test::run(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
            << pdf_test::run(QStringLiteral("pdfinfo"), {path}).toStdString();
        for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(path)) {
            EXPECT_FALSE(read.text.contains(QChar(0x2026))) << read.reader << ":\n" << read.text.toStdString();
            EXPECT_TRUE(read.text.contains(QStringLiteral("قابل پرداخت"))) << read.reader << ":\n" << read.text.toStdString();
            for (const QString &word : longName.split(QLatin1Char(' ')))
                EXPECT_TRUE(read.text.contains(word)) << read.reader << " lacks " << word.toStdString() << ":\n"
                                                      << read.text.toStdString();
        }
        // The description column stands as soon as one line has a description.
        const auto titled = [](Document &d) {
            int n = 0;
            for (const std::shared_ptr<Text> &t : laidTexts(d))
                n += BidiText::withoutControls(t->text()).trimmed() == QStringLiteral("توضیحات");
            return n;
        };
        EXPECT_EQ(titled(document), 0) << "no line has a description";
        b.purchases[2].description = QStringLiteral("داغ");
        PdfInvoiceApi described(b, s);
        described.setSettingsLoader([settings] { return settings; });
        described.setSettings(settings);
        Document withDescription = described.invoiceDocument(InvoiceRules::Paper::a5);
        EXPECT_EQ(titled(withDescription), 1);
    }
}
