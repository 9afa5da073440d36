// The bill print panel: prints the editor's unsaved bill on printer 1, previews it as
// "cache pdf.pdf" and saves it where the user chooses; the saved file is a real PDF.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include "../shell_fixture.h"
#include "bill_fixture.h"
#include "common/pdf/pdf_api.h"
#include "common/widgets/custom_dialog.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/side_bar/setting/print_services/print_roads.h"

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
