// Invoice rules without drawing: paper, fonts, sizes, colours, merging, words, file names.
#include <gtest/gtest.h>

#include "common/pdf/invoice_rules.h"
#include "common/pdf/pdf_api.h"
#include "common/pdf/persian_words.h"
#include "constants/currency_services.h"
#include "common/time/clock.h"

using namespace InvoiceRules;

// A key matches only as a whole and in its exact case: "a4", "A4" and "pa4" miss "pA4". Whatever
// misses, the empty key too, gives the 80 mm roll, so a bad setting still yields a paper.
TEST(InvoicePaper, KeysAreExact)
{
    struct Case { const char *key; Paper paper; };
    for (const Case &c : {Case{"pA4", Paper::a4}, Case{"pA5", Paper::a5}, Case{"p72mm", Paper::roll72}, Case{"p57mm", Paper::roll57},
                          Case{"p80mm", Paper::roll80}, Case{"a4", Paper::roll80}, Case{"A4", Paper::roll80}, Case{"pa4", Paper::roll80},
                          Case{"", Paper::roll80}})
        EXPECT_EQ(paperOf(QString::fromUtf8(c.key)), c.paper) << c.key;
    // An unknown template name falls back to classic instead of failing, as an unknown paper key
    // falls back to the 80 mm roll.
    EXPECT_EQ(templateOf(QStringLiteral("چیز دیگر")), Template::classic);
    EXPECT_EQ(templateOf(QStringLiteral("مدرن")), Template::modern);
}

TEST(InvoiceFonts, KeysAndBoldFaces)
{
    // One typed family gives three answers: the key shown as selected, the regular face and the
    // bold face. A family without a bold face of its own, such as "koodak", repeats its regular
    // name as bold.
    struct Case { const char *family; const char *selected; const char *regular; const char *bold; };
    // Blanks and case are ignored for known families ("  Sahel " gives "sahel", "ROYA" gives
    // "roya"), an empty name gives "mitra", and an unknown name such as "MyFont" passes through
    // with its case kept. Picking "sahel-bold" itself makes both faces "sahel-Bold".
    for (const Case &c : {Case{"  Sahel ", "sahel", "sahel", "sahel-Bold"}, Case{"koodak", "koodak", "koodak", "koodak"},
                          Case{"", "mitra", "mitra", "mitra"}, Case{"MyFont", "MyFont", "MyFont", "MyFont"},
                          Case{"ROYA", "roya", "roya", "royab"}, Case{"sahel-bold", "sahel-bold", "sahel-Bold", "sahel-Bold"},
                          Case{"vazir", "vazir", "vazir", "vazir-bold"}}) {
        const QString f = QString::fromUtf8(c.family);
        EXPECT_EQ(selectedFontKey(f), QString::fromUtf8(c.selected)) << c.family;
        EXPECT_EQ(regularFontName(f), QString::fromUtf8(c.regular)) << c.family;
        EXPECT_EQ(boldFontName(f), QString::fromUtf8(c.bold)) << c.family;
    }
}

TEST(InvoiceFonts, ScaledSizes)
{
    struct Case { double base, scale, fontSize, expect; };
    // The results fit base × scale × fontSize / 12, held between half and double: 11 × 0.7 × 12/12
    // = 7.7, but a font size of 3 turns 10 into 5, not 2.5, and 30 turns it into 20, not 25.
    for (const Case &c : {Case{11, 0.7, 12, 7.7}, Case{10, 1, 3, 5}, Case{10, 1, 30, 20}, Case{16, 0.7, 12, 11.2},
                          Case{11, 0.7 * 0.8, 12, 6.16}, Case{12, 0.7 * 0.8, 12, 6.72}})
        EXPECT_NEAR(scaledFontSize(c.base, c.scale, c.fontSize), c.expect, 1e-9);
}

TEST(InvoiceColours, AutomaticTextColour)
{
    // One model is changed step by step, so each check also depends on the colours set above it.
    InvoicePrintModel s;
    EXPECT_EQ(headerFontColor(s), QColor(Qt::black));
    EXPECT_EQ(bodyFontColor(s), QColor(Qt::black));
    s.headerBackgroundColor = 0xFF202020;
    EXPECT_TRUE(headerSurface(s).has_value());
    EXPECT_EQ(headerFontColor(s), QColor(Qt::white));
    s.headerBackgroundColor = 0x80202020; // half transparent: no surface, black text
    EXPECT_FALSE(headerSurface(s).has_value());
    EXPECT_EQ(headerFontColor(s), QColor(Qt::black));
    // Header and footer treat the same half transparent colour differently: the footer keeps it as
    // a surface. Over white, 32 at about half strength comes to roughly 143 per channel, light
    // enough for black text.
    s.footerBackgroundColor = 0x80202020; // a surface, painted opaque; its blend is light
    ASSERT_TRUE(footerSurface(s).has_value());
    // With true as the second argument the alpha is dropped, so 0x80202020 comes back as opaque
    // 32, 32, 32.
    EXPECT_EQ(argb(*footerSurface(s), true), QColor(32, 32, 32));
    EXPECT_EQ(footerFontColor(s), QColor(Qt::black));
    s.fontColor = 0xFF112233; // not automatic: used everywhere
    EXPECT_EQ(footerFontColor(s), QColor(0x11, 0x22, 0x33));
    // The body's own colour wins over the general font colour set just before.
    s.bodyFontColor = 0xFF00FF00;
    EXPECT_EQ(bodyFontColor(s), QColor(0, 255, 0));
    // A fresh model is needed here, since s now carries colours that are not automatic.
    EXPECT_EQ(borderColor(InvoicePrintModel()), QColor(Qt::black));
    EXPECT_EQ(tableHeaderColor(InvoicePrintModel()), 0xFFFFFFFF);
}

namespace {
// Builds a line whose price and sale are equal. A null id or serial leaves that field as Purchase
// starts it, which is how the tests get lines that can only be matched by name.
Purchase line(const char *id, double qty, double price, const char *desc = "", const char *serial = nullptr)
{
    Purchase p;
    p.wareName = QStringLiteral("قهوه");
    if (id) p.wareId = QString::fromUtf8(id);
    p.quantity = qty;
    p.price = price;
    p.sale = price;
    p.description = QString::fromUtf8(desc);
    if (serial) p.serial = QString::fromUtf8(serial);
    return p;
}
} // namespace

TEST(InvoiceMerge, OnlyEqualLinesMerge)
{
    // Same ware and price: one line, quantities added, descriptions joined once.
    auto merged = mergePurchases({line("w1", 2, 100, "داغ"), line("w1", 3, 100, "داغ"), line("w1", 1, 100, "سرد")});
    // 2 + 3 + 1 = 6, and the description that occurs twice appears once, in order of first use.
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].quantity, 6);
    EXPECT_EQ(merged[0].description, QStringLiteral("داغ، سرد"));
    // 2 × 100 and 3 × 120 stay apart (they never print as 5 × 120).
    merged = mergePurchases({line("w1", 2, 100), line("w1", 3, 120)});
    ASSERT_EQ(merged.size(), 2);
    // 2 × 100 + 3 × 120 = 560; merged at the later price it would be 5 × 120 = 600, so the
    // customer's sum would change.
    EXPECT_EQ(merged[0].quantity * merged[0].price + merged[1].quantity * merged[1].price, 560);
    // Different serials stay apart; lines without id merge by name.
    EXPECT_EQ(mergePurchases({line("w1", 1, 5, "", "A"), line("w1", 1, 5, "", "B")}).size(), 2);
    EXPECT_EQ(mergePurchases({line(nullptr, 1, 5), line(nullptr, 1, 5)}).size(), 1);
    // Discount, tax, unit and isCost keep lines apart.
    Purchase a = line("w1", 1, 5), b = line("w1", 1, 5);
    // b is built anew before each of these changes, so a single field differs from a and a failure
    // points at that field.
    b.discount = 10;
    EXPECT_EQ(mergePurchases({a, b}).size(), 2);
    b = line("w1", 1, 5);
    b.unit = QStringLiteral("kilogram");
    EXPECT_EQ(mergePurchases({a, b}).size(), 2);
    b = line("w1", 1, 5);
    b.isCost = true;
    EXPECT_EQ(mergePurchases({a, b}).size(), 2);
    // A line renamed for the order is not the item's plain line; blanks around a name aside.
    b = line("w1", 2, 5);
    b.wareName = QStringLiteral("قهوه بدون شکر");
    Purchase c = line("w1", 3, 5);
    c.wareName = QStringLiteral(" قهوه ");
    // The renamed line comes first and stays first with its quantity of 2. The other two become
    // one line of 1 + 3 = 4, although c's name has blanks around it.
    merged = mergePurchases({b, a, c});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].wareName, QStringLiteral("قهوه بدون شکر"));
    EXPECT_EQ(merged[0].quantity, 2);
    EXPECT_EQ(merged[1].wareName, QStringLiteral("قهوه"));
    EXPECT_EQ(merged[1].quantity, 4);
}

TEST(PersianNumberWords, Table)
{
    struct Case { double value; const char *words; };
    // The fraction is dropped, so 12.75 reads as twelve and -0.4 as zero without a minus. Yet
    // 999.999 reads as one thousand, which fits rounding to hundredths before the cut.
    for (const Case &c : {Case{0, "صفر"}, Case{5, "پنج"}, Case{13, "سیزده"}, Case{90, "نود"}, Case{101, "صد و یک"},
                          Case{3590, "سه هزار و پانصد و نود"}, Case{1000000, "یک میلیون"},
                          Case{2500000000.0, "دو میلیارد و پانصد میلیون"}, Case{1e12, "یک تریلیون"},
                          Case{-3590, "منفی سه هزار و پانصد و نود"}, Case{12.75, "دوازده"}, Case{-0.4, "صفر"},
                          Case{999.999, "یک هزار"}})
        EXPECT_EQ(PersianWords::fromAmount(c.value), QString::fromUtf8(c.words)) << c.value;
}

// An amount in words with its currency: a currency counted in hundredths says its cents by
// their own name, as the figure reads (rounded to the cent); rials and tomans are said whole.
TEST(PersianNumberWords, AmountsWithTheirCurrency)
{
    struct Case { double value; const char *currency; const char *shown; const char *words; };
    // The currency decides the rules and the shown text is what gets spoken, so "USD" with "$"
    // says "$". 0.29 × 100 falls just under 29 in floating point, so cents must be rounded, not
    // cut. Zero whole units are left out when there are cents, and 1234.999 rounds up to 1235 with
    // no cents at all.
    for (const Case &c : {Case{2.75, "دلار", "دلار", "دو دلار و هفتاد و پنج سنت"},
                          Case{2, "دلار", "دلار", "دو دلار"},
                          Case{0.5, "دلار", "دلار", "پنجاه سنت"},
                          Case{0.29, "USD", "$", "بیست و نه سنت"},
                          Case{-2.05, "USD", "$", "منفی دو $ و پنج سنت"},
                          Case{1234.999, "دلار", "دلار", "یک هزار و دویست و سی و پنج دلار"},
                          Case{12.1, "لیر", "لیر", "دوازده لیر و ده کوروش"},
                          Case{3.01, "درهم", "درهم", "سه درهم و یک فلس"},
                          Case{3590.5, "ریال", "ریال", "سه هزار و پانصد و نود و یک ریال"},
                          Case{12.75, "تومان", "تومان", "سیزده تومان"},
                          Case{0, "دلار", "دلار", "صفر دلار"}}) {
        const QString currency = QString::fromUtf8(c.currency);
        EXPECT_EQ(PersianWords::withCurrency(c.value, currency, QString::fromUtf8(c.shown)), QString::fromUtf8(c.words))
            << c.value << " " << c.currency;
    }
    // The code is matched in any case. An empty result means the currency has no spoken
    // hundredths, which is also the answer for an unknown code.
    EXPECT_EQ(CurrencyServices::minorUnit(QStringLiteral("usd")), QStringLiteral("سنت"));
    EXPECT_EQ(CurrencyServices::minorUnit(QStringLiteral("ریال")), QString());
    EXPECT_EQ(CurrencyServices::minorUnit(QStringLiteral("Xyz")), QString());
}

TEST(InvoiceFileName, SafeNamesAndStamp)
{
    // The file name carries the current time, so the clock is pinned to make the stamp
    // predictable. The source is shared by the whole process and has to be reset, or later tests
    // would see this time too.
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    EXPECT_EQ(PdfExportTools::invoiceFileName(12, QStringLiteral("  علی  رضایی ")),
              QStringLiteral("علی-رضایی-12-2024-03-05-14-07-09.pdf"));
    // A missing name gets a placeholder, and the number 0 is still written.
    EXPECT_EQ(PdfExportTools::invoiceFileName(0, QString()), QStringLiteral("بدون-نام-0-2024-03-05-14-07-09.pdf"));
    Clock::reset();
    struct Case { const char *in, *out; };
    // A run of blanks and forbidden characters becomes a single hyphen, so "a  //  b" gives "a-b",
    // not several hyphens. Apostrophes and dots are kept.
    for (const Case &c : {Case{"a/b:c", "a-b-c"}, Case{"   ", "بدون-نام"}, Case{"a  //  b", "a-b"}, Case{"x<>\"|?*y", "x-y"},
                          Case{"a\\b", "a-b"}, Case{"o'neil.co", "o'neil.co"}})
        EXPECT_EQ(PdfExportTools::safeName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
