// The scan rule, the decoder on generated pictures (Code 128 drawn by zint, QR by the
// decoder library's own writer) and the frame decoder's one-at-a-time reading.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <zint.h>

#include "common/scanner/barcode_decoder.h"
#include "common/scanner/frame_decoder.h"
#include "common/scanner/scan_rule.h"

namespace {

// A Code 128 symbol drawn by zint, on a white margin.
QImage code128(const QByteArray &text)
{
    // The symbol owns its bitmap and ZBarcode_Delete() frees both, so the pixels are copied into
    // the image before that.
    zint_symbol *symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    symbol->scale = 2;
    symbol->height = 40;
    // Codes below ZINT_ERROR are success or warnings, and both pass. ASSERT cannot be used here,
    // since the function returns a value.
    EXPECT_LT(ZBarcode_Encode_and_Buffer(symbol, reinterpret_cast<const unsigned char *>(text.constData()),
                                         int(text.size()), 0), ZINT_ERROR);
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
    for (int y = 0; y < symbol->bitmap_height; ++y)
        for (int x = 0; x < symbol->bitmap_width; ++x) {
            // The bitmap holds three bytes per pixel in rows without padding: at a width of 100,
            // pixel (2, 1) starts at byte 3 * (100 + 2) = 306.
            const unsigned char *p = symbol->bitmap + 3 * (y * symbol->bitmap_width + x);
            image.setPixelColor(x, y, QColor(p[0], p[1], p[2]));
        }
    ZBarcode_Delete(symbol);
    // Adds 40 white pixels on each side, as a barcode needs a quiet zone around it to be found.
    QImage framed(image.width() + 80, image.height() + 80, QImage::Format_RGB888);
    framed.fill(Qt::white);
    // The temporary painter ends with this statement, so nothing is painting on the image when it
    // is returned.
    QPainter(&framed).drawImage(40, 40, image);
    return framed;
}

// Takes wide text encoded as UTF-8, so Persian letters survive the round trip. Set modules become
// black, and the margin of 4 is the quiet zone.
QImage qr(const std::wstring &text)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEncoding(ZXing::CharacterSet::UTF8).setMargin(4).encode(text, 200, 200);
    QImage image(m.width(), m.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            image.setPixel(x, y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// Two symbols side by side.
QImage sideBySide(const QImage &a, const QImage &b)
{
    QImage out(a.width() + b.width() + 40, std::max(a.height(), b.height()), QImage::Format_RGB888);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, a);
    p.drawImage(a.width() + 40, 0, b);
    return out;
}

} // namespace

TEST(ScanRuleTest, FirstCodeWithTextOnce)
{
    using D = ScanRule::Detection;
    struct Case { D detection; std::optional<QString> expected; };
    // Missing and empty texts are both passed over: in the third row the empty first entry is
    // skipped and "B" is taken, while "C" is left. The rule counts as done only once a text was
    // taken.
    const Case cases[] = {
        {D{}, std::nullopt},
        {D{std::nullopt, QString()}, std::nullopt},
        {D{QString(), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("B")},
        {D{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A")},
    };
    for (const Case &c : cases) {
        ScanRule rule;
        EXPECT_EQ(rule.take(c.detection), c.expected);
        EXPECT_EQ(rule.isDone(), c.expected.has_value());
    }
    // One rule over several detections: a detection without text does not use it up, the first
    // text does.
    ScanRule rule;
    EXPECT_FALSE(rule.take(D{QString()}));
    EXPECT_EQ(rule.take(D{QStringLiteral("first")}), QStringLiteral("first"));
    EXPECT_FALSE(rule.take(D{QStringLiteral("second")})); // later detections are ignored
}

TEST(BarcodeDecoderTest, ReadsGeneratedCodes)
{
    EXPECT_EQ(BarcodeDecoder::decode(code128("ABC123")), ScanRule::Detection{QStringLiteral("ABC123")});
    EXPECT_EQ(BarcodeDecoder::decode(qr(L"سلام 42")), ScanRule::Detection{QStringLiteral("سلام 42")});
    // A null image and a blank one both give an empty list.
    EXPECT_TRUE(BarcodeDecoder::decode(QImage()).isEmpty());
    QImage blank(300, 200, QImage::Format_RGB888);
    blank.fill(Qt::white);
    EXPECT_TRUE(BarcodeDecoder::decode(blank).isEmpty());
    // Just the number of codes is checked, which leaves their order open.
    EXPECT_EQ(BarcodeDecoder::decode(sideBySide(code128("ONE"), qr(L"TWO"))).size(), 2);
}

TEST(BarcodeDecoderTest, ReadsPictureFiles)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(code128("ABC123").save(png));
    QString error;
    EXPECT_EQ(BarcodeDecoder::decodeFile(png, &error), QStringLiteral("ABC123"));

    const QString jpg = dir.filePath(QStringLiteral("qr.jpg"));
    // JPEG is lossy, so a high quality keeps the modules sharp. The call after it also shows that
    // the error pointer may be left out.
    ASSERT_TRUE(qr(L"https://x.test/1").save(jpg, "JPG", 95));
    EXPECT_EQ(BarcodeDecoder::decodeFile(jpg), QStringLiteral("https://x.test/1"));

    QImage blank(100, 100, QImage::Format_RGB888);
    blank.fill(Qt::white);
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    ASSERT_TRUE(blank.save(empty));
    // The two failures have different messages: a good picture without a code here, and below a
    // file that is no picture or does not exist.
    EXPECT_FALSE(BarcodeDecoder::decodeFile(empty, &error));
    EXPECT_EQ(error, BarcodeDecoder::noCodeFound);

    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing writes the buffered bytes out, so the decoder meets the bad content and not an empty
    // file.
    f.close();
    EXPECT_FALSE(BarcodeDecoder::decodeFile(bad, &error));
    EXPECT_EQ(error, BarcodeDecoder::unreadableFile);
    EXPECT_FALSE(BarcodeDecoder::decodeFile(dir.filePath(QStringLiteral("missing.png")), &error));
    EXPECT_EQ(error, BarcodeDecoder::unreadableFile);
}

TEST(FrameDecoderTest, OneFrameAtATimeAndOneCode)
{
    // Both are atomic because the decoding function runs on another thread. It blocks until
    // release is set, and offer() still has to return before that, or the test would hang.
    std::atomic<bool> release{false};
    std::atomic<int> decoded{0};
    FrameDecoder decoder([&](const QImage &frame) {
        while (!release)
            QThread::msleep(1);
        ++decoded;
        // The frame's width chooses the result: 1 gives a detection with empty text, 2 gives
        // "code2".
        return frame.width() == 1 ? ScanRule::Detection{QString()} : ScanRule::Detection{QStringLiteral("code%1").arg(frame.width())};
    });
    QSignalSpy found(&decoder, &FrameDecoder::codeFound);
    QImage empty(1, 1, QImage::Format_RGB888);
    QImage coded(2, 2, QImage::Format_RGB888);

    EXPECT_TRUE(decoder.offer(empty));
    EXPECT_FALSE(decoder.offer(coded)); // busy: dropped
    release = true;
    // The waits bound a hang only: a busy machine may take its time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !decoder.isBusy(); }, 120000));
    EXPECT_EQ(found.count(), 0); // nothing readable: scanning goes on

    EXPECT_TRUE(decoder.offer(coded));
    EXPECT_TRUE(QTest::qWaitFor([&] { return found.count() > 0; }, 120000));
    EXPECT_EQ(found.first().first().toString(), QStringLiteral("code2"));
    EXPECT_FALSE(decoder.offer(QImage(3, 3, QImage::Format_RGB888))); // done: no second code
    // Just the two accepted frames were decoded; the one dropped while busy and the one refused
    // after the code was found did not reach the function.
    EXPECT_EQ(decoded.load(), 2);
    EXPECT_FALSE(decoder.offer(QImage()));
}
