// A path, a file name or an address inside a Persian sentence reads as it is on disk:
// its names one after another from the root, and each name, whatever its first letter,
// from its first word on the left to its ".pdf" on the right, every figure in its place
// and its digits as they are; a line of the message breaks between two names, never
// inside one.
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "bidi_layout.h"
#include "constants/bidi_text.h"
#include "constants/snack_bar.h"
#include "constants/utils.h"
#include "constants/save_dialog.h"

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
    QStringLiteral("/home/maryam/Documents/سارا-کریمی-11-2026-12-16-06-19-32.pdf"),
    QStringLiteral("فاکتور ۱۲ (کپی).pdf"),
    QStringLiteral("/home/maryam/Documents/vemko-cafe/cache pdf.pdf"),
    QStringLiteral("/home/مریم/اسناد/vemko-cafe/علی-رضایی-2-2026-12-15-22-30-53.pdf"),
    QStringLiteral("C:\\Users\\Maryam\\Documents\\فاکتور-12-2025.pdf"),
    QStringLiteral("/media/usb/vemko-cafe-20261215-223053-database.vcqsv"),
    QStringLiteral("127.0.0.1:4000"),
    QStringLiteral("http://192.168.1.5:4000"),
};

} // namespace

// What is shown is the path itself, in a left-to-right isolate, with only marks that steer
// the drawing and the breaking of lines added; controls already in it are dropped.
TEST(BidiPath, ThePathIsShownAsItIsInALeftToRightIsolate)
{
    const auto withoutAdded = [](QString shown) {
        for (const char16_t mark : {u'\u200E', u'\u200B', u'\u2060'})
            shown.remove(QChar(mark));
        return shown.replace(QChar(0x00A0), QLatin1Char(' '));
    };
    struct Case { QString path; QString shown; };
    const QList<Case> cases = {
        {kPaths.at(0), lri + kPaths.at(0) + pdi},
        {kPaths.at(2), lri + kPaths.at(2) + pdi},
        {QStringLiteral("C:\\x\\"), lri + QStringLiteral("C:\\x\\") + pdi},
        {QStringLiteral("127.0.0.1:4000"), lri + QStringLiteral("127.0.0.1:4000") + pdi},
        // Direction controls in the text are no part of what is shown.
        {rlo + QStringLiteral("a/") + fsi + QStringLiteral("b"), lri + QStringLiteral("a/b") + pdi},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withoutAdded(BidiText::path(c.path)).toStdU16String(), c.shown.toStdU16String()) << c.path.toStdString();
    // What a path label copies is the path itself.
    for (const QString &path : kPaths)
        EXPECT_EQ(BidiText::withoutShownMarks(BidiText::path(path)), path);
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
            // As the snack bar shows it: figures outside the path in Persian digits; on one
            // line, and on the lines of a narrow message.
            const QString shown = utils::toPersianDigits(sentence.arg(BidiText::path(path)));
            for (const qreal width : {0.0, 340.0})
                EXPECT_EQ(bidi_layout::pathMisread(shown, path, QFont(), width).toStdString(), "")
                    << path.toStdString() << " at " << width;
        }
}

// The message that tells where a PDF was saved, as the snack bar of a 400 px window shows
// it: the file name that starts with a Persian letter reads from "سارا" to ".pdf", left to
// right, and the message breaks between the folders, never inside the name.
TEST(BidiPath, TheSavedFileReadsAsOnDiskInTheSnackBar)
{
    QWidget window;
    window.resize(400, 800);
    window.show();
    const QString path = QStringLiteral("/home/maryam/Documents/سارا-کریمی-11-2026-12-16-06-19-32.pdf");
    SnackBarHost *host = SnackBarHost::of(&window);
    ASSERT_TRUE(host);
    host->enqueue(QStringLiteral("فایل PDF ذخیره شد: ") + BidiText::path(path), SnackType::success);
    QLabel *label = host->findChild<QLabel *>();
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->wordWrap());
    EXPECT_EQ(bidi_layout::pathMisread(label->text(), path, label->font(), label->contentsRect().width()).toStdString(), "");
}

// The save dialog proposes the invoice's name as it will be on disk: its field reads from
// "سارا" on the left to ".pdf" on the right, and Enter saves under that very name.
TEST(BidiPath, TheSaveDialogProposesTheNameAsOnDisk)
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("سارا-کریمی-11-2026-12-16-06-19-32.pdf");
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(800, 600);
    window.show();
    QFileDialog *dialog = utils::saveFileDialog(&window, QStringLiteral("انتخاب مسیر ذخیره PDF"), folder.path(), name,
                                                QStringLiteral("PDF (*.pdf)"));
    QSignalSpy chosen(dialog, &QFileDialog::fileSelected);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(bidi_layout::pathMisread(field->text(), name, field->font(), 0, field->layoutDirection()).toStdString(), "");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QDir(folder.path()).filePath(name));
    delete dialog;
}

// The check sees what a person saw before: a name with Persian words read from its last
// figure, a path's leading slash drawn at its far end, and a name broken between lines.
TEST(BidiPath, TheLayoutCheckSeesAMisreadPath)
{
    const QString name = kPaths.at(0);
    EXPECT_NE(bidi_layout::pathMisread(QStringLiteral("فایل PDF ذخیره شد: ") + lri + name + pdi, name).toStdString(), "");
    // Each name a first-strong isolate: a Persian one reads from the right.
    EXPECT_NE(bidi_layout::pathMisread(QStringLiteral("فایل PDF ذخیره شد: ") + lri + named(name) + pdi, name).toStdString(), "");
    const QString folder = QStringLiteral("/home/maryam/Documents/vemko-cafe/backup");
    EXPECT_NE(bidi_layout::pathMisread(QStringLiteral("پوشه: ") + folder, folder).toStdString(), "");
    EXPECT_NE(bidi_layout::pathMisread(utils::toPersianDigits(QStringLiteral("آدرس ") + QStringLiteral("127.0.0.1:4000")),
                                       QStringLiteral("127.0.0.1:4000")).toStdString(), "");
    // A name that a narrow line breaks at its dashes.
    const QString latin = QStringLiteral("/home/maryam/invoice-number-11-2026-12-16-06-19-32.pdf");
    EXPECT_NE(bidi_layout::pathMisread(QStringLiteral("فایل PDF ذخیره شد: ") + lri + latin + pdi, latin, QFont(), 200)
                  .toStdString(),
              "");
}
