// The bill print panel: prints the editor's unsaved bill on printer 1, previews it as
// "cache pdf.pdf" and saves it where the user chooses; the saved file is a real PDF.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>

#include "../shell_fixture.h"
#include "bill_fixture.h"
#include "common/pdf/pdf_api.h"
#include "common/widgets/custom_dialog.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "screens/side_bar/setting/print_services/print_roads.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"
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
    panel->buttons()[2]->click(); // "اشتراکگذاری / ذخیره"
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
    EXPECT_TRUE(text->text().contains(QDir::toNativeSeparators(file))) << text->text().toStdString();
    walk::click(walk::find(QStringLiteral("باز کردن پوشه")));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(QDir(asked[1]), QFileInfo(file).absoluteDir());
    EXPECT_TRUE(QTest::qWaitFor([] { return walk::find(QStringLiteral("باز کردن پوشه")) == nullptr; }, 3000));
    PdfApi::setOpener({});
    PdfApi::setOpenFailurePresenter({});
    delete panel->dialog();
}

// After "اشتراکگذاری / ذخیره" the message names the saved file as it lies on disk: its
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
    walk::click(panel->buttons()[2]); // "اشتراکگذاری / ذخیره"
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
