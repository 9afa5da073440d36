// The invoice picture: widths, margins, colours and the written file.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../pdf/invoice_orders.h"
#include "../pdf/pdf_test_support.h"
#include "common/img/invoice_image_builder.h"
#include "common/pdf/persian_words.h"
#include "constants/currency_services.h"
#include "common/pdf/doc_table.h"
#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "services/address.h"

namespace {

// Depth first, each node ahead of its children, so `out` keeps the order of the tree.
// PrintedFiguresAddUp relies on this: it takes the text right after a label as that label's
// figure. The list is appended to and never cleared here, so a caller needs a fresh one for each
// use. A null block adds nothing.
void textsUnder(const doc::BlockPtr &b, QStringList &out)
{
    if (!b) return;
    if (auto t = std::dynamic_pointer_cast<doc::Text>(b)) out << t->text();
    for (const doc::BlockPtr &c : b->children()) textsUnder(c, out);
}

// Searches in the same node-first order and stops at the first table met, so an outer table wins
// over one nested in it. The result is null when the tree holds none, which the caller must check
// before using it.
std::shared_ptr<doc::Table> firstTable(const doc::BlockPtr &b)
{
    if (!b) return nullptr;
    if (auto t = std::dynamic_pointer_cast<doc::Table>(b)) return t;
    for (const doc::BlockPtr &c : b->children())
        if (auto t = firstTable(c)) return t;
    return nullptr;
}

} // namespace

TEST(InvoiceImage, WidthsAndMargins)
{
    struct Case { const char *size; const char *orientation; double marginMm; int width; double margin; };
    // The expected numbers fit 3.78 pixels to a millimetre, rounded: 57 mm gives 215, and the 210
    // mm of an upright A4 gives 794. The sheet rows also pin limits on the margin: 20 mm gives
    // 75.6, but 60 mm gives 151.2, which is 40 x 3.78, and 2 mm gives 15.12, which is 4 x 3.78.
    // The narrow rolls, and the bare "a4", get 16 although 20 mm is asked.
    for (const Case &c : {Case{"a4", "portrait", 20, 302, 16}, Case{"pA4", "portrait", 20, 794, 75.6},
                          Case{"pA4", "landscape", 20, 1123, 75.6}, Case{"pA4", "portrait", 60, 794, 151.2},
                          Case{"pA5", "landscape", 2, 794, 15.12}, Case{"p72mm", "landscape", 20, 272, 16},
                          Case{"p57mm", "portrait", 20, 215, 16}, Case{"p80mm", "portrait", 20, 302, 16}}) {
        const int w = InvoiceImageBuilder::pageWidth(QString::fromUtf8(c.size), QString::fromUtf8(c.orientation));
        EXPECT_EQ(w, c.width) << c.size;
        // The margin is asked with the pixel width just computed, not with the size's name, so the
        // choice between roll and sheet margins hangs on that number.
        EXPECT_NEAR(InvoiceImageBuilder::pageMargin(w, c.marginMm), c.margin, 1e-9) << c.size;
    }
}

TEST(InvoiceImage, TextColours)
{
    // Plain black with neither optional colour given comes out as black at alpha 0xDD, not fully
    // opaque.
    EXPECT_EQ(InvoiceImageBuilder::resolveTextColor(0xFF000000, std::nullopt, std::nullopt), QColor(0, 0, 0, 0xDD));
    // With the dark 0xFF202020 as third argument the same black turns white, so that it stays
    // readable.
    EXPECT_EQ(InvoiceImageBuilder::resolveTextColor(0xFF000000, std::nullopt, 0xFF202020), QColor(Qt::white));
    // Only black is swapped: another colour is kept as it is, even with the dark third argument.
    EXPECT_EQ(InvoiceImageBuilder::resolveTextColor(0xFF123456, std::nullopt, 0xFF202020), QColor(0x12, 0x34, 0x56));
    // A second argument overrides both the first colour and the switch to white.
    EXPECT_EQ(InvoiceImageBuilder::resolveTextColor(0xFF000000, 0xFFFF0000, 0xFF202020), QColor(Qt::red));
}

TEST(InvoiceImage, RendersAtThePageWidthAndWritesAPng)
{
    QTemporaryDir dir;
    // The base folders are static state shared by the whole test program. They point into the
    // temporary directory before any file is written, and the last line of the test gives them
    // back with nullopt so that later tests don't inherit a deleted folder.
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")), std::nullopt});
    QDir().mkpath(dir.filePath(QStringLiteral("documents")));
    Bill b;
    Purchase p;
    p.wareName = QStringLiteral("قهوه");
    p.quantity = 2;
    p.price = 1000;
    p.sale = 1000;
    b.purchases = {p, p}; // stays two rows
    ShopInfo shop;
    shop.shopName = QStringLiteral("کافه");
    shop.currencyCode = QStringLiteral("ریال");
    for (const char *size : {"a4", "pA4", "p57mm"}) {
        InvoicePrintModel s;
        s.pageSize = QString::fromUtf8(size);
        InvoiceImageBuilder builder(b, s, shop);
        const QImage img = builder.render();
        // This only shows that the rendered picture agrees with pageWidth; the absolute numbers
        // are pinned in WidthsAndMargins.
        EXPECT_EQ(img.width(), InvoiceImageBuilder::pageWidth(s.pageSize, s.pageOrientation)) << size;
        EXPECT_GT(img.height(), 200) << size;
        // Saving copies to look at is optional: it happens only when the variable names a folder,
        // and its success isn't checked.
        if (const QString dump = qEnvironmentVariable("VR_DOCUMENTS_DUMP"); !dump.isEmpty()) {
            QDir().mkpath(dump);
            img.save(dump + QStringLiteral("/image-") + QString::fromUtf8(size) + QStringLiteral(".png"));
        }
    }
    InvoiceImageBuilder builder(b, InvoicePrintModel(), shop);
    // The number passed in becomes part of the file's name unchanged, which lets the name be
    // checked exactly.
    const QString path = InvoiceImageBuilder::writeImage(builder.render(), 1700000000123);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("invoice_1700000000123.png"));
    // Loading the file again proves that it decodes as a picture, which its mere existence would
    // not.
    EXPECT_FALSE(QImage(path).isNull());
    Address::setBaseFolders(std::nullopt);
}

// The picture's figures add up as the paper's do: its table's totals (charges included)
// make "جمع خرید", and that less what was paid and the discount, plus the tax and the
// rounding, is the bill's payable.
TEST(InvoiceImage, PrintedFiguresAddUp)
{
    using namespace invoice_orders;
    // Each order brings its own expected rows, rounding, payable and words. A missing table ends
    // the whole test through ASSERT_TRUE, so the orders after it are not tried.
    for (const PrintedOrder &order : orders()) {
        ShopInfo shop;
        shop.shopName = QStringLiteral("کافه");
        shop.currencyCode = order.currencyCode;
        InvoiceImageBuilder builder(order.bill, InvoicePrintModel(), shop);
        const doc::BlockPtr content = builder.buildContent();
        const auto table = firstTable(content);
        ASSERT_TRUE(table) << order.name;
        EXPECT_EQ(table->rows().size(), size_t(1 + order.rows)) << order.name << ": the lines are merged as on every paper";
        double tableSum = 0;
        // Row 0 is the header and holds no figure, hence the start at 1 and the `1 +` in the row
        // count above.
        for (size_t r = 1; r < table->rows().size(); ++r) {
            QStringList cell;
            textsUnder(table->rows()[r].cells.front(), cell); // the left column: the total
            // A cell without a readable figure makes the whole sum NaN instead of quietly counting
            // as zero.
            tableSum += figureIn(cell.join(QString())).value_or(NAN);
        }
        QStringList texts;
        textsUnder(content, texts);
        std::map<QString, double> totals;
        // A label must match a whole text exactly, and its figure is the next text in tree order.
        // A label that isn't printed gets no entry in the map, while one followed by something
        // unreadable gets NaN.
        for (const char *label : {"جمع خرید:", "پرداخت شده:", "تخفیف:", "مالیات:", "گرد کردن:", "قابل پرداخت:"}) {
            const qsizetype at = texts.indexOf(QString::fromUtf8(label));
            if (at >= 0 && at + 1 < texts.size()) totals[QString::fromUtf8(label)] = figureIn(texts[at + 1]).value_or(NAN);
        }
        const std::string where = std::string(order.name) + "\n" + texts.join(QLatin1Char('|')).toStdString();
        // operator[] gives 0 for a label that wasn't found, so an order printed without, say, a
        // discount line still adds up.
        const double sum = totals[QStringLiteral("جمع خرید:")], paid = totals[QStringLiteral("پرداخت شده:")],
                     discount = totals[QStringLiteral("تخفیف:")], tax = totals[QStringLiteral("مالیات:")],
                     rounding = totals[QStringLiteral("گرد کردن:")], payable = totals[QStringLiteral("قابل پرداخت:")];
        EXPECT_TRUE(same(tableSum, sum)) << where;
        // For example, a sum of 1000 with 200 paid, a discount of 50, a tax of 90 and a rounding
        // of -40 must print 800 as payable. The rounding carries its own sign and is added.
        EXPECT_TRUE(same(sum - paid - discount + tax + rounding, payable)) << where;
        // As an unprinted label counts as 0, leaving out the rounding line passes only for an
        // order that expects no rounding.
        EXPECT_TRUE(same(rounding, order.rounding)) << where;
        EXPECT_TRUE(same(payable, order.payable)) << "the payable is the figure owed: " << where;
        EXPECT_TRUE(settlesWhenPaid(order, payable)) << "paying the printed payable settles: " << where;
        EXPECT_TRUE(texts.contains(QStringLiteral("به حروف: ") + QString::fromUtf8(order.words)))
            << "the words read the printed payable, its cents too: " << where;
    }
}

// On the 57 mm picture, whose columns are narrower than the names: a name wraps between its
// words with its brackets where they were typed, markup is letters, every figure stands on
// one line and no column's title breaks inside a word.
TEST(InvoiceImage, NamesWrapBetweenWordsAndFiguresStandWholeOnTheNarrowRoll)
{
    const QString vanilla = QStringLiteral("کیک (Vanilla)");
    const QString drink = QStringLiteral("Cold & Hot <b>Drink</b>");
    const QString latte = QStringLiteral("Latte");
    // 99999999 as it is printed: Persian digits, grouped by three with commas.
    const QString figure = QStringLiteral("۹۹,۹۹۹,۹۹۹");
    Bill b;
    for (const QString &name : {vanilla, drink, latte}) {
        Purchase p;
        p.wareName = name;
        // Each line has its own id as well as its own name, and three separate names are counted
        // at the end.
        p.wareId = name;
        p.quantity = 1;
        p.price = 99999999;
        p.sale = 99999999;
        p.unit = QStringLiteral("عدد");
        p.description = QStringLiteral("بدون شکر");
        b.purchases.append(p);
    }
    ShopInfo shop;
    shop.shopName = QStringLiteral("کافه");
    shop.currencyCode = QStringLiteral("ریال");
    InvoicePrintModel s;
    s.pageSize = QStringLiteral("p57mm");
    InvoiceImageBuilder builder(b, s, shop);
    const doc::BlockPtr content = builder.buildContent();
    // The lines are read only after a layout, as they depend on the width. That width is the page
    // less a margin on both sides: with the roll's 215 and 16 it is 215 - 32 = 183.
    content->layout(builder.width() - 2 * InvoiceImageBuilder::pageMargin(builder.width(), s.pageMargin));
    int names = 0, wrapped = 0, figures = 0, titles = 0;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference;
    // `auto` would not compile here. The order of the visit doesn't matter, since it only checks
    // and counts.
    std::function<void(const doc::BlockPtr &)> check = [&](const doc::BlockPtr &block) {
        if (!block) return;
        for (const doc::BlockPtr &c : block->children()) check(c);
        auto t = std::dynamic_pointer_cast<doc::Text>(block);
        if (!t) return;
        // Direction controls are taken out before comparing, as the names above were typed without
        // them.
        const QString typed = BidiText::withoutControls(t->text()).trimmed();
        const QStringList lines = t->shownLines();
        const std::string shown = lines.join(QLatin1Char('|')).toStdString();
        if (typed == vanilla || typed == drink || typed == latte) {
            ++names;
            wrapped += lines.size() > 1;
            // nameMisread answers with an empty string when the shown lines read as the typed
            // name, so anything else is a failure.
            EXPECT_EQ(typed_lines::nameMisread(typed, lines), QString()) << shown;
        } else if (typed.contains(figure)) {
            ++figures;
            EXPECT_EQ(lines.size(), 1) << shown;
        } else if (t->text() == QStringLiteral("توضیحات") || t->text() == QStringLiteral("نام کالا")) {
            ++titles;
            EXPECT_EQ(lines, QStringList{t->text()});
        }
    };
    check(content);
    // The counts guard the checks inside the walk: if a name, figure or title stopped matching its
    // branch, its expectations would be skipped in silence and only these lines would fail.
    EXPECT_EQ(names, 3);
    EXPECT_GE(wrapped, 1); // the name column is narrower than the longest name
    EXPECT_GE(figures, 3);
    EXPECT_EQ(titles, 2);
}

namespace {

// The texts under `b` that hold `part`.
void textsHolding(const doc::BlockPtr &b, const QString &part, std::vector<std::shared_ptr<doc::Text>> &out)
{
    if (!b) return;
    // The blocks themselves are collected, not their strings, because the caller also needs the
    // lines each one is shown on.
    if (auto t = std::dynamic_pointer_cast<doc::Text>(b); t && t->text().contains(part)) out.push_back(t);
    for (const doc::BlockPtr &c : b->children()) textsHolding(c, part, out);
}

using InvoiceImageHeader = pdf_test::FixedClockTest;

} // namespace

// However long the shop's name, code or description, the picture's print date stands whole:
// beside them where both fit, else on a line of its own, breaking only between its words,
// never one letter a line.
TEST_F(InvoiceImageHeader, ThePrintDateStandsWholeWhateverTheShopsTexts)
{
    const QString longDescription = QStringLiteral("بهترین قهوه و کیک خانگی شهر با نان تازه هر روز صبح");
    struct Case { const char *paper; QString name; QString code; QString description; bool beside; };
    // Paper alone doesn't decide: p57mm appears with the date beside a short name and with the
    // date on its own line for a longer name or description. On pA4 the long description still
    // leaves room, while twice that text on pA5 does not.
    const std::vector<Case> cases{
        {"p57mm", QStringLiteral("کافه رستوران سنتی باغ نارنج"), QString(), QString(), false},
        {"p72mm", QStringLiteral("Cold & Hot <b>Cafe</b>"), QStringLiteral("VR-12 <x>"), QString(), false},
        {"p57mm", QStringLiteral("کافه"), QString(), longDescription, false},
        {"p80mm", QStringLiteral("کافه رستوران سنتی باغ نارنج"), QStringLiteral("VR-12 <x>"), longDescription + QLatin1Char(' ') + longDescription, false},
        {"pA5", QStringLiteral("کافه رستوران سنتی باغ نارنج"), QStringLiteral("VR-12 <x>"), longDescription + QLatin1Char(' ') + longDescription, false},
        {"p57mm", QStringLiteral("کافه"), QString(), QString(), true},
        {"pA4", QStringLiteral("Cold & Hot <b>Cafe</b>"), QStringLiteral("VR-12 <x>"), longDescription, true},
    };
    const QString day = JalaliTools::formatDigits(Clock::now().date());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " " + c.name.toStdString());
        ShopInfo shop;
        shop.shopName = c.name;
        shop.shopCode = c.code;
        shop.description = c.description;
        shop.currencyCode = QStringLiteral("ریال");
        Bill b;
        b.billDate = DateTimes::local(2023, 1, 1, 9, 0); // another day than the print's
        b.purchases = {invoice_orders::line(QStringLiteral("قهوه"), 1, 1000)};
        InvoicePrintModel s;
        s.pageSize = QString::fromLatin1(c.paper);
        InvoiceImageBuilder builder(b, s, shop);
        const doc::BlockPtr content = builder.buildContent();
        content->layout(builder.width() - 2 * InvoiceImageBuilder::pageMargin(builder.width(), s.pageMargin));
        std::vector<std::shared_ptr<doc::Text>> dates;
        textsHolding(content, day, dates);
        const std::vector<std::shared_ptr<doc::Text>> &header = dates;
        // ASSERT, as front() on an empty vector is undefined. Exactly one match also shows that
        // the day isn't printed a second time elsewhere.
        ASSERT_EQ(header.size(), 1u);
        const QString date = header.front()->text();
        QStringList lines = header.front()->shownLines();
        for (QString &line : lines) line = line.trimmed();
        // Breaks set inside the text are turned into spaces, so a forced break between day and
        // time counts as a break between words.
        const QString words = QString(date).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
        EXPECT_EQ(typed_lines::nameMisread(words, lines), QString()) << lines.join(QLatin1Char('|')).toStdString();
        // Beside the shop's texts the date stands under its own "تاریخ:", its day over its time.
        EXPECT_EQ(date.startsWith(QStringLiteral("تاریخ:")), !c.beside);
        // Beside the texts the date takes two lines, day and time; on its own it must fit one,
        // even on the 57 mm roll.
        EXPECT_EQ(lines.size(), c.beside ? 2 : 1) << lines.join(QLatin1Char('|')).toStdString();
        if (const QString dump = qEnvironmentVariable("VR_DOCUMENTS_DUMP"); !dump.isEmpty()) {
            QDir().mkpath(dump);
            // `c` refers into the vector, so the pointer difference is the case's index. It keeps
            // the three p57mm pictures from overwriting one another.
            builder.render().save(dump + QStringLiteral("/header-%1-%2.png").arg(QString::fromLatin1(c.paper)).arg(&c - cases.data()));
        }
    }
}
