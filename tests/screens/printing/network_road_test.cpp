#include <gtest/gtest.h>
#include <QRegularExpression>

#include "constants/bidi_text.h"
#include "print_store_fixture.h"
#include "print_test_util.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/setting/print_services/esc_pos_job.h"
#include "screens/side_bar/setting/print_services/print_services.h"
#include "models/bug.h"
#include "services/yurn_boxes.h"

using print_test::PrinterStandIn;
using print_test::waitFor;

// The network road of the print service, with the real sender and a real store.
class NetworkRoadTest : public print_test::PrintStoreTest {
protected:
    void SetUp() override
    {
        PrintStoreTest::SetUp();
        UserProvider &user = AppProviders::user();
        user.useIpPrinting = true;
        // A system printer is chosen too: the network road still wins.
        user.printer = QVariantMap{{"url", "PDF"}, {"name", "PDF"}};
        user.printer2 = QVariantMap{{"url", "PDF"}, {"name", "PDF"}};
    }

    void print(const QByteArray &pdf, int slot)
    {
        bool done = false;
        // The PrintServices object is a temporary that is gone once this statement ends, before
        // the wait below, so a job still under way has to finish and call back without it.
        PrintServices(&screen, pdf, slot).printPriority([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }, 30000));
    }

    QObject screen;
};

TEST_F(NetworkRoadTest, MultiPageA4JobReachesSlotPrinters)
{
    PrinterStandIn first;
    PrinterStandIn second;
    AppProviders::user().printerIp = first.address();
    AppProviders::user().printerIp2 = second.address();
    const QByteArray pdf = print_test::makePdf(print_test::a4(), 3, [](int, QPainter &p, QRect r) {
        p.fillRect(QRect(r.left(), r.top(), r.width() / 2, 30), Qt::black);
    });
    // The same converter builds the expected bytes, so this test proves that the job travels
    // unchanged, not that its printer commands are right.
    const auto expected = EscPosJob::fromPdf(pdf);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(expected));

    print(pdf, 1);
    ASSERT_TRUE(waitFor([&] { return first.closes == 1; }));
    EXPECT_EQ(first.received, std::get<QByteArray>(expected));
    EXPECT_EQ(second.connections, 0);

    for (int slot : {2, 7}) {
        print(pdf, slot);
        ASSERT_TRUE(waitFor([&] { return second.closes == (slot == 2 ? 1 : 2); }));
    }
    EXPECT_EQ(first.connections, 1);
    EXPECT_TRUE(snacks.isEmpty());
    EXPECT_EQ(YurnBoxes::getBugs().length(), 0u);
}

TEST_F(NetworkRoadTest, NothingListeningGivesSnackAndErrorRecord)
{
    const QString address = QStringLiteral("127.0.0.1:%1").arg(print_test::closedPort());
    AppProviders::user().printerIp = address;
    print(print_test::makePdf(print_test::roll80(), 1), 1);

    ASSERT_EQ(snackTexts(), QStringList{PrintServices::escPosErrorTitle});
    // The person reads the title: it is Persian, no developer's name of a function.
    EXPECT_FALSE(PrintServices::escPosErrorTitle.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
    const auto bugs = YurnBoxes::getBugs().values();
    ASSERT_EQ(bugs.size(), 1u);
    EXPECT_EQ(bugs.front()->title, PrintServices::escPosErrorTitle);
    // The snack shows the title alone; the address that failed is found only in the record.
    EXPECT_EQ(bugs.front()->errorText, QStringLiteral("اتصال به پرینتر ") + BidiText::path(address) + QStringLiteral(" برقرار نشد"));
}

TEST_F(NetworkRoadTest, EmptyAddressAndBadPdfAreReported)
{
    PrinterStandIn printer;
    AppProviders::user().printerIp = QString();
    print(print_test::makePdf(print_test::roll80(), 1), 1);
    AppProviders::user().printerIp = printer.address();
    print(QByteArray("garbage"), 1);

    EXPECT_EQ(snacks.size(), 2);
    const auto bugs = YurnBoxes::getBugs().values();
    ASSERT_EQ(bugs.size(), 2u);
    QStringList texts;
    for (const auto &bug : bugs)
        texts << bug->errorText.value_or(QString());
    // Two spaces stand together here because the address between them is empty.
    EXPECT_TRUE(texts.contains(QStringLiteral("اتصال به پرینتر  برقرار نشد")));
    // The garbage job had a working address, so zero connections means it was turned down before
    // anything was dialled.
    EXPECT_EQ(printer.connections, 0);
}
