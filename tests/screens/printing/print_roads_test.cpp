/*
 * Checks which road PrintServices picks for a job, and what the user and the error records are
 * told when a road fails. StandInRoads takes the place of the real roads: it records each call and
 * reports back at once with a canned result, so no printer, dialog or socket is involved. Tests
 * set the user's flag and printers, call printOn() for a slot, and compare the returned road names
 * with the expected ones. Snacks and error records build up through a test, while the recorded
 * calls are cleared before each print.
 */
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "constants/bidi_text.h"
#include "print_store_fixture.h"
#include "print_test_util.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/setting/print_services/pdf_page_printer.h"
#include "screens/side_bar/setting/print_services/print_roads.h"
#include "screens/side_bar/setting/print_services/print_services.h"
#include "models/bug.h"
#include "services/yurn_boxes.h"

using print_test::makePdf;

namespace {

// Records which road was taken; every road reports at once.
class StandInRoads : public PrintRoads {
public:
    // target is the address for the network road, the queue's url for the direct road and empty
    // for the dialog.
    struct Call {
        QString road;
        QString target;
        QByteArray bytes;
    };
    void sendToNetwork(const QString &address, const QByteArray &job, Done done) override
    {
        calls.push_back({"network", address, job});
        // done runs before this method returns, so the service must cope with a report that
        // arrives inside its own call.
        done(networkError);
    }
    bool systemPrinterExists(const QVariantMap &printer) override
    {
        // A printer is known by its url; its display name plays no part.
        return knownQueues.contains(printer.value("url").toString());
    }
    void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) override
    {
        calls.push_back({"direct", printer.value("url").toString(), pdf});
        done(systemError);
    }
    void printWithDialog(QObject *, const QByteArray &pdf, Done done) override
    {
        calls.push_back({"dialog", QString(), pdf});
        done(systemError);
    }

    QStringList roads() const
    {
        QStringList out;
        for (const Call &c : calls)
            out << c.road + (c.target.isEmpty() ? QString() : ":" + c.target);
        return out;
    }

    std::vector<Call> calls;
    QStringList knownQueues{"Kitchen", "Counter"};
    // Unset means that the road succeeds. systemError serves both the direct road and the dialog.
    std::optional<QString> networkError;
    std::optional<QString> systemError;
};

// The name differs from the url ("Counter printer" against "Counter"), so a test can tell which of
// the two ended up in a message.
QVariantMap printerMap(const QString &queue) { return {{"url", queue}, {"name", queue + " printer"}}; }

} // namespace

class PrintRoadChoiceTest : public print_test::PrintStoreTest {
protected:
    void SetUp() override
    {
        PrintStoreTest::SetUp();
        pdf = makePdf(print_test::roll80(), 1);
    }

    QStringList printOn(int slot)
    {
        // Only the calls of this print are returned. Without the clear, each case in a table would
        // also see the roads of the cases before it.
        roads.calls.clear();
        bool done = false;
        // The service gets a plain pointer to roads, which as a fixture member outlives the job.
        PrintServices(&screen, pdf, slot, &roads).printPriority([&] { done = true; });
        EXPECT_TRUE(print_test::waitFor([&] { return done; }));
        return roads.roads();
    }

    QObject screen;
    StandInRoads roads;
    QByteArray pdf;
};

TEST_F(PrintRoadChoiceTest, RoadByFlagPrinterAndSlot)
{
    UserProvider &user = AppProviders::user();
    user.printerIp = "10.0.0.1";
    user.printerIp2 = "10.0.0.2";
    struct Case {
        const char *name;
        bool ipPrinting;
        std::optional<QVariantMap> printer1;
        std::optional<QVariantMap> printer2;
        int slot;
        QStringList roads;
    };
    // With the flag on, the slot alone picks the address and system printers are ignored. With it
    // off, the slot picks a printer, and an unset or empty map leads to the dialog. Slot 2 does
    // not fall back to printer 1: with only Counter set it still opens the dialog. Slot 7 behaves
    // as slot 2 on both roads.
    const Case cases[] = {
        {"flag on wins over a system printer", true, printerMap("Counter"), printerMap("Kitchen"), 1,
         {"network:10.0.0.1"}},
        {"flag on, slot 2", true, std::nullopt, std::nullopt, 2, {"network:10.0.0.2"}},
        {"flag on, any other number is slot 2", true, std::nullopt, std::nullopt, 7, {"network:10.0.0.2"}},
        {"flag off, no printer: dialog", false, std::nullopt, std::nullopt, 1, {"dialog"}},
        {"flag off, empty printer map: dialog", false, QVariantMap(), std::nullopt, 1, {"dialog"}},
        {"flag off, printer 1: direct", false, printerMap("Counter"), printerMap("Kitchen"), 1, {"direct:Counter"}},
        {"flag off, printer 2", false, printerMap("Counter"), printerMap("Kitchen"), 2, {"direct:Kitchen"}},
        {"flag off, slot 7 uses printer 2", false, printerMap("Counter"), printerMap("Kitchen"), 7,
         {"direct:Kitchen"}},
        {"flag off, slot 2 without its printer: dialog", false, printerMap("Counter"), std::nullopt, 2, {"dialog"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        user.useIpPrinting = c.ipPrinting;
        user.printer = c.printer1;
        user.printer2 = c.printer2;
        EXPECT_EQ(printOn(c.slot), c.roads);
    }
    // Covers all the cases above: opening the dialog because no printer is chosen is a normal path
    // and must not show a message.
    EXPECT_TRUE(snacks.isEmpty());
    // The system roads get the document unchanged; the network road a job built from it.
    user.useIpPrinting = false;
    // The last case left Counter as printer 1, so this print takes the direct road.
    printOn(1);
    EXPECT_EQ(roads.calls.front().bytes, pdf);
}

TEST_F(PrintRoadChoiceTest, MissingPrinterIsReportedThenTheDialogOpens)
{
    UserProvider &user = AppProviders::user();
    user.useIpPrinting = false;
    user.printer = printerMap("Gone");
    // "Gone" is not in knownQueues, so the direct road is never called and the job goes on to the
    // dialog instead of being dropped.
    EXPECT_EQ(printOn(1), QStringList{"dialog"});
    // The message carries the printer's display name, not its url. The dialog then succeeds, so
    // there is just this one snack and one record.
    ASSERT_EQ(snackTexts(), QStringList{QStringLiteral("پرینتر «%1» پیدا نشد").arg(BidiText::path(QStringLiteral("Gone printer")))});
    const auto bugs = YurnBoxes::getBugs().values();
    ASSERT_EQ(bugs.size(), 1u);
    EXPECT_EQ(bugs.front()->errorText, QStringLiteral("پرینتر «%1» پیدا نشد").arg(BidiText::path(QStringLiteral("Gone printer"))));
}

TEST_F(PrintRoadChoiceTest, FailuresCarryTheirTitles)
{
    UserProvider &user = AppProviders::user();
    user.useIpPrinting = false;
    user.printer = printerMap("Counter");
    // The two prints fail on different roads in turn: first the direct one with this text, then
    // the network one once the flag is on.
    roads.systemError = QStringLiteral("چاپ روی پرینتر آغاز نشد");
    printOn(1);
    user.useIpPrinting = true;
    // The address in this text is part of the canned error; printerIp is not set in this test.
    roads.networkError = QStringLiteral("اتصال به پرینتر 10.0.0.1 برقرار نشد");
    printOn(1);
    // Snacks keep the order of the prints, so each title is matched to its road.
    EXPECT_EQ(snackTexts(), (QStringList{PrintServices::printErrorTitle, PrintServices::escPosErrorTitle}));
    for (const QString &title : snackTexts())
        EXPECT_FALSE(title.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << "a title the person reads: " << title.toStdString();
    QStringList texts;
    for (const auto &bug : YurnBoxes::getBugs().values())
        texts << bug->errorText.value_or(QString());
    // Both lists are sorted, so the check does not depend on the order in which YurnBoxes returns
    // its records.
    texts.sort();
    QStringList expected{"چاپ روی پرینتر آغاز نشد", "اتصال به پرینتر 10.0.0.1 برقرار نشد"};
    expected.sort();
    EXPECT_EQ(texts, expected);
}

