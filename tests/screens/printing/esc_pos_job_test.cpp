/*
 * Checks the byte stream that EscPosJob builds from a picture or a PDF. A job is 8 opening bytes,
 * a run of 1734-byte bands and 13 closing bytes, so expected sizes take the form 21 + 1734 ×
 * bands. The helpers dotAt and dotCount read bands without those outer bytes, which the tests get
 * from EscPosJob::bands or by cutting a job with mid(8, size - 21). The PDF tests redo the page
 * scaling in their own arithmetic to predict band counts and dot positions.
 */
#include <QPdfDocument>
#include <QBuffer>

#include <gtest/gtest.h>

#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/esc_pos_job.h"

using print_test::makePdf;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// A height that divides by 24 still gets one more, blank band: 23 rows give 1, 24 give 2 and 48
// give 3.
int bandCount(int height) { return height / 24 + 1; }

// The dot of column x, row k of band `band` in the bands of one picture.
bool dotAt(const QByteArray &bands, int band, int x, int k)
{
    // Five bytes open a band, then a column takes three bytes of eight rows, the top row in the
    // high bit. Row 9 of column 575 is byte 5 + 1725 + 1 of its band, mask 0x40.
    const int offset = band * EscPosJob::bandBytes + 5 + x * 3 + k / 8;
    return (static_cast<unsigned char>(bands.at(offset)) & (0x80 >> (k % 8))) != 0;
}

int dotCount(const QByteArray &bands)
{
    int count = 0;
    // The cast to unsigned char matters where char is signed: 0x80 would widen to 0xFFFFFF80 and
    // count as 25 dots instead of 1.
    for (int band = 0; band < bands.size() / EscPosJob::bandBytes; ++band)
        for (int i = 0; i < 576 * 3; ++i)
            count += __builtin_popcount(static_cast<unsigned char>(bands.at(band * EscPosJob::bandBytes + 5 + i)));
    return count;
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

} // namespace

TEST(EscPosJob, OneBlackDotOnWhiteGivesTheExactJob)
{
    QImage image = filled(576, 24, Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    const QByteArray job = EscPosJob::fromImage(image);

    QByteArray expected = hex("1B61311C2E1B3300");
    // 0x80 and 1727 zeros make the 1728 = 576 × 3 data bytes of a band. The second band is blank
    // because 24 rows divide exactly.
    expected += hex("1B2A214002") + hex("80") + QByteArray(1727, '\0') + hex("0A");
    expected += hex("1B2A214002") + QByteArray(1728, '\0') + hex("0A");
    expected += hex("1B321B64020A0A0A0A0A1D5630");
    ASSERT_EQ(job.size(), 3489);
    EXPECT_EQ(job, expected);
    EXPECT_FALSE(job.startsWith(hex("1B40")));
}

TEST(EscPosJob, SizesAndDotsByPicture)
{
    struct Case {
        const char *name;
        QImage image;
        int bands;
        int dots;
    };
    QImage lastRows = filled(576, 50, Qt::white);
    for (int x = 0; x < 576; ++x) {
        lastRows.setPixel(x, 48, qRgb(0, 0, 0));
        lastRows.setPixel(x, 49, qRgb(0, 0, 0));
    }
    // Scaling 288 × 12 to 576 dots wide gives 24 rows, so two bands, and the one black pixel
    // becomes 2 × 2 dots.
    QImage half = filled(288, 12, Qt::white);
    half.setPixel(0, 0, qRgb(0, 0, 0));
    // The threshold lies between 127 and 128. Transparency is laid over white first, so black at
    // alpha 128 becomes 255 - 128 = 127 and prints.
    const Case cases[] = {
        {"one row", filled(576, 1, Qt::white), 1, 0},
        {"one black row", filled(576, 1, Qt::black), 1, 576},
        {"exact multiple of 24 gets a blank band", filled(576, 48, Qt::white), 3, 0},
        {"two rows in the third band", lastRows, 3, 2 * 576},
        {"transparent prints nothing", filled(576, 30, Qt::transparent, QImage::Format_ARGB32), 2, 0},
        {"transparent black prints nothing", filled(576, 30, QColor(0, 0, 0, 0), QImage::Format_ARGB32), 2, 0},
        {"half-covered black is grey 127 on white", filled(576, 1, QColor(0, 0, 0, 128), QImage::Format_ARGB32), 1,
         576},
        {"grey 127 prints", filled(576, 24, QColor(127, 127, 127)), 2, 576 * 24},
        {"grey 128 does not", filled(576, 24, QColor(128, 128, 128)), 2, 0},
        {"grey picture format", filled(576, 2, QColor(100, 100, 100), QImage::Format_Grayscale8), 1, 2 * 576},
        {"half width is scaled up", half, 2, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray job = EscPosJob::fromImage(c.image);
        EXPECT_EQ(job.size(), 21 + 1734 * c.bands);
        EXPECT_TRUE(job.startsWith(hex("1B61311C2E1B3300")));
        EXPECT_TRUE(job.endsWith(hex("1B321B64020A0A0A0A0A1D5630")));
        const QByteArray bands = job.mid(8, job.size() - 21);
        EXPECT_EQ(dotCount(bands), c.dots);
        for (int b = 0; b < c.bands; ++b) {
            EXPECT_EQ(bands.mid(b * 1734, 5), hex("1B2A214002"));
            EXPECT_EQ(bands.at(b * 1734 + 1733), '\x0A');
        }
    }
    const QByteArray bands = EscPosJob::bands(lastRows);
    // Row 48 opens band 2 (48 / 24) and row 49 follows it. Row 50 lies past the picture and must
    // stay blank.
    EXPECT_TRUE(dotAt(bands, 2, 575, 0));
    EXPECT_TRUE(dotAt(bands, 2, 0, 1));
    EXPECT_FALSE(dotAt(bands, 2, 0, 2));
}

TEST(EscPosJob, ColumnBitsRunTopToBottom)
{
    QImage image = filled(576, 24, Qt::white);
    image.setPixel(10, 0, qRgb(0, 0, 0));  // first byte, top bit
    image.setPixel(10, 9, qRgb(0, 0, 0));  // second byte, second bit
    image.setPixel(10, 23, qRgb(0, 0, 0)); // third byte, low bit
    const QByteArray bands = EscPosJob::bands(image);
    EXPECT_EQ(bands.mid(5 + 30, 3), hex("804001"));
}

TEST(EscPosJob, EveryPageOfAPdfInOneJob)
{
    const QByteArray pdf = makePdf(print_test::a4(), 3, [](int page, QPainter &p, QRect r) {
        p.fillRect(QRect(r.left(), r.top() + page * 40, r.width(), 20), Qt::black);
    });
    const auto job = EscPosJob::fromPdf(pdf);
    // The streamed std::get<QString> runs only when the assertion fails, which is when the variant
    // does hold the error text.
    ASSERT_TRUE(std::holds_alternative<QByteArray>(job)) << std::get<QString>(job).toStdString();
    const QByteArray bytes = std::get<QByteArray>(job);

    // Pages render at 4 pixels per point: 2381 × 3368, scaled to 576 × 815, so 34 bands a page and
    // 102 in the job.
    const int width = int(std::lround(595.28 * 4));
    const int height = int(std::lround(841.89 * 4));
    const int scaled = int(std::lround(double(height) * 576 / width));
    const int perPage = bandCount(scaled);
    ASSERT_EQ(bytes.size(), 21 + 1734 * 3 * perPage);
    // One header, one feed and cut at the end, and no feed or cut between pages.
    EXPECT_EQ(bytes.count(hex("1B61311C2E")), 1);
    EXPECT_EQ(bytes.count(hex("1D5630")), 1);
    EXPECT_TRUE(bytes.endsWith(hex("1B321B64020A0A0A0A0A1D5630")));
    // Each page's black bar lands in its own band range, lower on each page.
    const QByteArray bands = bytes.mid(8, bytes.size() - 21);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QByteArray pageBands = bands.mid(page * perPage * 1734, perPage * 1734);
        // The bars start at rows 0, 39 and 77 and are about 19 rows high, so two rows down is
        // inside the bar and 40 rows down is past it.
        const int barTop = int(std::lround(page * 40 * 576 / 595.28));
        EXPECT_TRUE(dotAt(pageBands, (barTop + 2) / 24, 300, (barTop + 2) % 24));
        EXPECT_FALSE(dotAt(pageBands, (barTop + 40) / 24, 300, (barTop + 40) % 24));
    }
}

TEST(EscPosJob, BlankPdfPagePrintsNothingAndRollWidthScales)
{
    const QByteArray pdf = makePdf(print_test::roll80(300), 1);
    const auto job = EscPosJob::fromPdf(pdf);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(job));
    const QByteArray bytes = std::get<QByteArray>(job);
    // 226.77 pt renders 907 pixels wide; 1200 rows scale to 762.
    const int scaled = int(std::lround(1200.0 * 576 / 907));
    // 762 / 24 + 1 = 32 bands: blank bands are sent too, so an empty page keeps its length.
    ASSERT_EQ(bytes.size(), 21 + 1734 * bandCount(scaled));
    EXPECT_EQ(dotCount(bytes.mid(8, bytes.size() - 21)), 0);
}

TEST(EscPosJob, UnreadablePdfGivesAnError)
{
    for (const QByteArray &bad : {QByteArray(), QByteArray("not a pdf"), QByteArray("%PDF-1.4\n%%EOF")}) {
        const auto job = EscPosJob::fromPdf(bad);
        ASSERT_TRUE(std::holds_alternative<QString>(job));
        EXPECT_FALSE(std::get<QString>(job).isEmpty());
    }
}
