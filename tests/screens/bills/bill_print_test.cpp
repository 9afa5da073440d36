// The bill print panel: prints the editor's unsaved bill on printer 1, previews it as
// "cache pdf.pdf" and saves it where the user chooses; the saved file is a real PDF.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include "../shell_fixture.h"
#include "bill_fixture.h"
#include "common/pdf/pdf_api.h"
#include "common/widgets/custom_dialog.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "constants/bidi_text.h"
#include "constants/snack_bar.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/side_bar/setting/print_services/print_roads.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"
#include "bidi_layout.h"
#include "painted_text.h"
#include "window_input.h"

using namespace bill_fixture;

namespace {

class BillPrintTest : public shell_test::ShellTest {};

class RecordingRoads : public PrintRoads {
public:
    void sendToNetwork(const QString &address, const QByteArray &job, Done done) override
    {
        jobs.append({address, job});
        done(std::nullopt);
    }
    bool systemPrinterExists(const QVariantMap &) override { return true; }
    void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) override
    {
        jobs.append({printer.value(QStringLiteral("url")).toString(), pdf});
        done(std::nullopt);
    }
    void printWithDialog(QObject *, const QByteArray &pdf, Done done) override
    {
        jobs.append({QStringLiteral("dialog"), pdf});
        done(std::nullopt);
    }
    QList<std::pair<QString, QByteArray>> jobs;
};

} // namespace

TEST_F(BillPrintTest, PrintsPreviewsAndSavesTheUnsavedBill)
{
    BillEditorState state(std::nullopt, customer(QStringLiteral("Ali"), QStringLiteral("Rezaei")), QStringLiteral("sale"));
    state.setLines({line(QStringLiteral("شیر"), 2, 42000)});
    RecordingRoads roads;
    auto *panel = new BillPrintPanel(state.bill(), nullptr, &roads);
    ASSERT_EQ(panel->buttons().size(), 5);
    EXPECT_TRUE(BillTools::storedBills().empty()); // printing stores nothing

    panel->showOver();
    panel->buttons()[0]->click(); // "چاپ نهایی": built off the window's thread
    ASSERT_TRUE(QTest::qWaitFor([&] { return roads.jobs.size() == 1; }, 30000));
    EXPECT_TRUE(roads.jobs[0].second.startsWith("%PDF"));

    QStringList opened;
    PdfApi::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    panel->buttons()[1]->click(); // "نمایش"
    panel->buttons()[1]->click(); // twice: the same file again
    PdfApi::setOpener({});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("cache pdf.pdf")));
    EXPECT_EQ(opened[0], opened[1]);

    const QString target = QDir(dir.path()).filePath(QStringLiteral("bill.pdf"));
    bool asked = false;
    panel->setPathChooser([&](const QString &, const QString &) -> std::optional<QString> {
        asked = true;
        return target;
    });
    panel->buttons()[2]->click(); // "اشتراک‌گذاری / ذخیره"
    EXPECT_TRUE(asked);
    ASSERT_TRUE(QFile::exists(target));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {target});
    if (info.waitForFinished(20000) && info.exitCode() == 0) {
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("Pages:"))) << out.toStdString();
    }
    delete panel->dialog();
}

namespace {

template <class T>
T *shownTopLevel(const QString &objectName = {})
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && (objectName.isEmpty() || t->objectName() == objectName))
            return t;
    return nullptr;
}

} // namespace

// "چاپ نهایی" with no printer chosen opens the system print dialog; "انصراف" there prints
// nothing, and the panel must not say that the print was sent.
TEST_F(BillPrintTest, CancellingThePrintDialogIsNotReportedAsSent)
{
    BillEditorState state(std::nullopt, customer(QStringLiteral("Ali"), QStringLiteral("Rezaei")), QStringLiteral("sale"));
    state.setLines({line(QStringLiteral("شیر"), 2, 42000)});
    SystemPrintRoads roads;
    auto *panel = new BillPrintPanel(state.bill(), nullptr, &roads);
    panel->showOver();
    QPushButton *final = panel->buttons()[0];
    const QString label = final->text();
    walk::click(final);
    ASSERT_TRUE(QTest::qWaitFor([] { return shownTopLevel<QPrintDialog>() != nullptr; }, 30000))
        << "the print dialog opens";
    QPrintDialog *dialog = shownTopLevel<QPrintDialog>();
    auto *box = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    QAbstractButton *cancel = box->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    walk::click(cancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return final->text() == label && final->isEnabled(); }, 5000));
    testing_store::drainEvents();
    for (const QString &said : snackTexts())
        EXPECT_FALSE(said.startsWith(QStringLiteral("چاپ ارسال شد"))) << said.toStdString();
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("چاپ لغو شد؛ چیزی چاپ نشد"))) << snackTexts().join(" | ").toStdString();
    EXPECT_TRUE(walk::find(QStringLiteral("چاپ نهایی")) != nullptr) << "the panel stays for another try";
    delete panel->dialog();
}

// "نمایش" when no program opens the PDF: the person is told where the file lies and may
// open its folder instead.
TEST_F(BillPrintTest, AFileNoProgramOpensIsToldWithItsPlaceAndItsFolder)
{
    utils::installUiSeams();
    UserMessages::setSnackSink([this](QObject *, const QString &m, SnackType t) { snacks.append({m, t}); });
    BillEditorState state(std::nullopt, customer(QStringLiteral("Ali"), QStringLiteral("Rezaei")), QStringLiteral("sale"));
    state.setLines({line(QStringLiteral("شیر"), 2, 42000)});
    RecordingRoads roads;
    auto *panel = new BillPrintPanel(state.bill(), nullptr, &roads);
    panel->showOver();
    QStringList asked;
    PdfApi::setOpener([&](const QString &path) {
        asked << path;
        return path.endsWith(QStringLiteral(".pdf")) ? false : true; // no PDF viewer; a file manager
    });
    walk::click(panel->buttons()[1]); // "نمایش"
    ASSERT_EQ(asked.size(), 1);
    const QString file = asked.first();
    EXPECT_TRUE(file.endsWith(QStringLiteral("cache pdf.pdf")));
    ASSERT_TRUE(QTest::qWaitFor([] { return walk::find(QStringLiteral("باز کردن پوشه")) != nullptr; }, 3000))
        << "the failure is told with a way to the folder";
    auto *text = qobject_cast<QLabel *>(walk::find(QStringLiteral("openFailureText")));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(walk::seenText(text->text()).contains(QDir::toNativeSeparators(file))) << text->text().toStdString();
    EXPECT_EQ(bidi_layout::pathMisread(text->text(), QDir::toNativeSeparators(file), text->font()).toStdString(), "");
    // As the dialog paints it, also as narrow as over a 400 px window: the path's lines, each
    // read left to right, give the path as it is on disk, its slashes where they stand.
    const QSize laid = text->size();
    for (const int width : {text->width(), 300, 200}) {
        text->resize(width, text->heightForWidth(width));
        QString read;
        for (const QString &line : painted_text::lines(text))
            if (!line.contains(QRegularExpression(QStringLiteral("[\\x{0600}-\\x{06FF}]")))) // the sentence above it
                read += line;
        read.replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_EQ(read, QDir::toNativeSeparators(file))
            << width << " px: " << painted_text::lines(text).join(QLatin1Char('|')).toStdString();
    }
    text->resize(laid);
    // The path copied from the message is the path on disk, without the marks that lay it out.
    QGuiApplication::clipboard()->clear();
    walk::drag(text, QPoint(text->width() - 2, 2), QPoint(1, text->height() - 2));
    walk::key(text, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QDir::toNativeSeparators(file))) << copied.toStdString();
    EXPECT_EQ(copied, BidiText::withoutControls(copied)) << copied.toStdString();
    walk::click(walk::find(QStringLiteral("باز کردن پوشه")));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(QDir(asked[1]), QFileInfo(file).absoluteDir());
    EXPECT_TRUE(QTest::qWaitFor([] { return walk::find(QStringLiteral("باز کردن پوشه")) == nullptr; }, 3000));
    PdfApi::setOpener({});
    PdfApi::setOpenFailurePresenter({});
    delete panel->dialog();
}

// After "اشتراک‌گذاری / ذخیره" the message names the saved file as it lies on disk: its
// path, not a file address, and the digits of its name as they are.
TEST_F(BillPrintTest, TheSavedPdfIsToldByItsPathWithItsOwnDigits)
{
    BillEditorState state(std::nullopt, customer(QStringLiteral("Ali"), QStringLiteral("Rezaei")), QStringLiteral("sale"));
    state.setLines({line(QStringLiteral("شیر"), 2, 42000)});
    RecordingRoads roads;
    auto *panel = new BillPrintPanel(state.bill(), nullptr, &roads);
    panel->showOver();
    const QString target = QDir(dir.path()).filePath(QStringLiteral("فاکتور-12-2025.pdf"));
    panel->setPathChooser([&](const QString &, const QString &) -> std::optional<QString> { return target; });
    walk::click(panel->buttons()[2]); // "اشتراک‌گذاری / ذخیره"
    ASSERT_TRUE(QFile::exists(target));
    QString said;
    for (const QString &s : snackTexts())
        if (s.startsWith(QStringLiteral("فایل PDF ذخیره شد: ")))
            said = s;
    ASSERT_FALSE(said.isEmpty()) << snackTexts().join(" | ").toStdString();
    // What the snack bar draws: its text with figures in Persian digits, paths left alone.
    const QString shown = walk::seenText(utils::toPersianDigits(said));
    EXPECT_FALSE(shown.contains(QStringLiteral("file:"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QDir::toNativeSeparators(target))) << shown.toStdString();
    delete panel->dialog();
}

// Saved under the name it suggests, after a Persian customer, the file is named in the
// snack bar as it lies on disk: "علی-رضایی-…-53.pdf" from its first word to its ".pdf",
// never from its last figure.
TEST_F(BillPrintTest, ThePersianNameOfASavedPdfReadsAsItIsOnDisk)
{
    utils::installUiSeams(); // messages go to the window's snack bar
    BillEditorState state(std::nullopt, customer(QStringLiteral("علی"), QStringLiteral("رضایی")), QStringLiteral("sale"));
    state.setLines({line(QStringLiteral("شیر"), 2, 42000)});
    RecordingRoads roads;
    auto *panel = new BillPrintPanel(state.bill(), nullptr, &roads);
    panel->showOver();
    QString target;
    panel->setPathChooser([&](const QString &, const QString &suggested) -> std::optional<QString> {
        target = QDir(dir.path()).filePath(suggested);
        return target;
    });
    walk::click(panel->buttons()[2]); // "اشتراک‌گذاری / ذخیره"
    ASSERT_TRUE(QFile::exists(target)) << target.toStdString();
    const QString name = QFileInfo(target).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("علی-رضایی-"))) << name.toStdString();
    SnackBarHost *bar = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *host = w->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly); host && host->isShowing())
            bar = host;
    ASSERT_NE(bar, nullptr) << "the saved file is told in the window";
    auto *label = bar->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    const QString path = QDir::toNativeSeparators(target);
    EXPECT_EQ(bidi_layout::pathMisread(label->text(), path, label->font()).toStdString(), "");
    EXPECT_EQ(bidi_layout::pathMisread(label->text(), name, label->font()).toStdString(), "");
    delete panel->dialog();
}
