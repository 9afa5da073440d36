// A path, a file name or an address inside a Persian sentence reads as it is on disk:
// its names one after another from the root, a Persian name from its first word to its
// ".pdf", every figure in its place and its digits as they are.
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "bidi_layout.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"

namespace {

const QString fsi(QChar(0x2068));
const QString lri(QChar(0x2066));
const QString pdi(QChar(0x2069));
const QString rlo(QChar(0x202E));

QString named(const QString &name) { return fsi + name + pdi; }

// Paths as the program meets them: a saved invoice named after its customer, the preview
// file, a Persian folder, a Windows path, a printer's and the order link's addresses.
const QStringList kPaths{
    QStringLiteral("علی-رضایی-2-2026-12-15-22-30-53.pdf"),
    QStringLiteral("/home/maryam/Documents/vemko-cafe/cache pdf.pdf"),
    QStringLiteral("/home/مریم/اسناد/vemko-cafe/علی-رضایی-2-2026-12-15-22-30-53.pdf"),
    QStringLiteral("C:\\Users\\Maryam\\Documents\\فاکتور-12-2025.pdf"),
    QStringLiteral("/media/usb/vemko-cafe-20261215-223053-database.vcqsv"),
    QStringLiteral("127.0.0.1:4000"),
    QStringLiteral("http://192.168.1.5:4000"),
};

} // namespace

TEST(BidiPath, EachNameIsAFirstStrongIsolateInALeftToRightRun)
{
    struct Case { QString path; QString shown; };
    const QList<Case> cases = {
        {QStringLiteral("علی-رضایی-2.pdf"), lri + named(QStringLiteral("علی-رضایی-2.pdf")) + pdi},
        {QStringLiteral("/home/a/b 2.pdf"),
         lri + QStringLiteral("/") + named(QStringLiteral("home")) + QStringLiteral("/") + named(QStringLiteral("a"))
             + QStringLiteral("/") + named(QStringLiteral("b 2.pdf")) + pdi},
        {QStringLiteral("C:\\x\\"), lri + named(QStringLiteral("C:")) + QStringLiteral("\\") + named(QStringLiteral("x"))
                                        + QStringLiteral("\\") + pdi},
        {QStringLiteral("127.0.0.1:4000"), lri + named(QStringLiteral("127.0.0.1:4000")) + pdi},
        // Direction controls in the text are no part of what is shown.
        {rlo + QStringLiteral("a/") + fsi + QStringLiteral("b"), lri + named(QStringLiteral("a")) + QStringLiteral("/")
                                                                   + named(QStringLiteral("b")) + pdi},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BidiText::path(c.path).toStdU16String(), c.shown.toStdU16String()) << c.path.toStdString();
    // The old name of the helper gives the same.
    EXPECT_EQ(utils::verbatim(kPaths.at(2)), BidiText::path(kPaths.at(2)));
}

TEST(BidiPath, FiguresAroundAPathTurnPersianAndThePathsOwnStay)
{
    const QString path = QStringLiteral("/home/a/علی-2-2026.pdf");
    const QString said = QStringLiteral("۳ فایل ذخیره شد: ") + BidiText::path(path) + QStringLiteral(" (۲ صفحه)");
    EXPECT_EQ(utils::toPersianDigits(QStringLiteral("3 فایل ذخیره شد: ") + BidiText::path(path) + QStringLiteral(" (2 صفحه)")),
              said);
    // Isolates the program puts around typed text still get Persian figures.
    EXPECT_EQ(utils::toPersianDigits(BidiText::isolate(QStringLiteral("میز 5")) + BidiText::path(QStringLiteral("5"))
                                     + QStringLiteral("5")),
              BidiText::isolate(QStringLiteral("میز ۵")) + BidiText::path(QStringLiteral("5")) + QStringLiteral("۵"));
}

TEST(BidiPath, APathReadsAsItIsOnDiskInsideAPersianSentence)
{
    const QStringList sentences{QStringLiteral("فایل PDF ذخیره شد: %1"),
                                QStringLiteral("برنامه‌ای برای باز کردن این فایل پیدا نشد. فایل در این مسیر است:\n%1"),
                                QStringLiteral("فایل «%1» خوانده نشد"),
                                QStringLiteral("هیچ سروری در آدرس %1 و پورت ۴۰۰۰ پاسخ نداد.")};
    for (const QString &sentence : sentences)
        for (const QString &path : kPaths) {
            // As the snack bar shows it: figures outside the path in Persian digits.
            const QString shown = utils::toPersianDigits(sentence.arg(BidiText::path(path)));
            EXPECT_EQ(bidi_layout::pathMisread(shown, path).toStdString(), "") << path.toStdString();
        }
}

// The check sees what a person saw before: a name with Persian words read from its last
// figure, and a path's leading slash drawn at its far end.
TEST(BidiPath, TheLayoutCheckSeesAMisreadPath)
{
    const QString name = kPaths.at(0);
    EXPECT_NE(bidi_layout::pathMisread(QStringLiteral("فایل PDF ذخیره شد: ") + lri + name + pdi, name).toStdString(), "");
    const QString folder = QStringLiteral("/home/maryam/Documents/vemko-cafe/backup");
    EXPECT_NE(bidi_layout::pathMisread(QStringLiteral("پوشه: ") + folder, folder).toStdString(), "");
    EXPECT_NE(bidi_layout::pathMisread(utils::toPersianDigits(QStringLiteral("آدرس ") + QStringLiteral("127.0.0.1:4000")),
                                       QStringLiteral("127.0.0.1:4000")).toStdString(), "");
}
