// Box files cut or rewritten from outside (a sync tool, a copy of an old file) while the
// program holds records it has not read yet: every screen that reads them stays up, the
// person at the counter is told the cause and the way out, and the error list holds one
// record per box.
#include <QFile>
#include <QListView>

#include "../shell_fixture.h"
#include "window_input.h"
#include "box/held_values.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "constants/error_reasons.h"
#include "models/bill.h"
#include "models/bug.h"
#include "models/user.h"
#include "order_fixture.h"
#include "providers/app_providers.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/services/order_editor_state.h"

using namespace order_fixture;

namespace {

struct DetailedSnack {
    QString message;
    QString detail;
};

enum class Change { cut, rewritten };

class OutsideChangeTest : public shell_test::ShellTest, public ::testing::WithParamInterface<Change> {
protected:
    void SetUp() override
    {
        shell_test::ShellTest::SetUp();
        for (int n = 1; n <= 3; ++n)
            storeOrder({line(QStringLiteral("چای"), n, 20000)}, 1000 + n);
        for (int n = 1; n <= 3; ++n) {
            auto b = std::make_shared<Bill>();
            b->billId = QStringLiteral("bill-") + QString::number(n);
            b->billNumber = n;
            YurnBoxes::getBills().put(b->billId.toStdString(), b);
            auto c = std::make_shared<User>();
            c->userId = QStringLiteral("customer-") + QString::number(n);
            c->name = QStringLiteral("مشتری ") + QString::number(n);
            YurnBoxes::getCustomers().put(c->userId.toStdString(), c);
        }
        // Opened again, as the next day's start: the records stay in their files until read.
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        ASSERT_TRUE(startUp.run()) << startUp.stopMessageEnglish().toStdString();
        UserMessages::setDetailedSnackSink(
            [this](QObject *, const QString &m, const QString &d, SnackType) { told.append({m, d}); });
    }
    void TearDown() override
    {
        UserMessages::setDetailedSnackSink({});
        shell_test::ShellTest::TearDown();
    }

    // Changes a box file from outside, through a handle of its own.
    void changeFromOutside(const char *box)
    {
        QFile file(QDir(storeFolder()).filePath(QLatin1String(box) + QStringLiteral(".yurn")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        if (GetParam() == Change::cut) {
            ASSERT_TRUE(file.resize(0));
        } else {
            const qint64 size = file.size();
            ASSERT_GT(size, 0);
            ASSERT_TRUE(file.seek(0));
            ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
        }
    }

    bool toldChangedOutside() const
    {
        const QString reason = ErrorReasons::text(ErrorReasons::Cause::changedOutside);
        for (const DetailedSnack &s : told)
            if (s.message == QStringLiteral("بخشی از داده‌ها خوانده نشد") && s.detail == reason)
                return true;
        return false;
    }

    int errorRecordsOf(const char *box) const
    {
        int n = 0;
        const QString title = QStringLiteral("Box \"") + QLatin1String(box) + QStringLiteral("\": a record cannot be read");
        for (const auto &bug : YurnBoxes::getBugs().values())
            if (bug && bug->title == title)
                ++n;
        return n;
    }

    QList<DetailedSnack> told;
};

TEST_P(OutsideChangeTest, OrderHistoryCardsSidePanelAndEditorStayUp)
{
    auto orders = YurnBoxes::getOrders();
    ASSERT_EQ(orders.length(), 3u);
    for (const auto &key : orders.keys()) {
        yurn::HeldValue held;
        ASSERT_TRUE(yurn::heldValue(orders.raw(), key, held));
        ASSERT_TRUE(held.isStored()) << "the record was read at start; the change would not be met";
    }
    changeFromOutside(YurnBoxes::orderDb);

    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"), {}, QSize(1024, 768));
    ASSERT_NE(screen, nullptr);
    auto *list = screen->findChild<QListView *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return list->isVisible() && list->model()->rowCount() == 3; }));

    // A click picks the card (the details beside), a double click opens them over it.
    const QPoint card = list->visualRect(list->model()->index(0, 0)).center();
    walk::click(list->viewport(), Qt::LeftButton, card);
    testing_store::drainEvents();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, card);
    testing_store::drainEvents();
    EXPECT_TRUE(screen->isVisible());
    auto *beside = screen->findChild<OrderInfoPanelDesktop *>();
    EXPECT_TRUE(beside == nullptr || !beside->isVisible());
    EXPECT_TRUE(toldChangedOutside());
    EXPECT_EQ(errorRecordsOf(YurnBoxes::orderDb), 1);

    // A new order with the number of an order that cannot be read: the number stays
    // that order's, so the save asks first, and nothing is stored until it is answered.
    nav.reset();
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    editor->state()->setOrderNumber(1002);                              // the number dialog
    editor->state()->appendLine(line(QStringLiteral("قهوه"), 1, 30000)); // the line dialog
    walk::clickText(QStringLiteral("ذخیره فاکتور"), editor);
    testing_store::drainEvents();
    CustomAlert *question = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("numberQuestion"))
            question = qobject_cast<CustomAlert *>(w);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 3u); // nothing half saved
    question->yesButton()->click();
    testing_store::drainEvents();
    ASSERT_EQ(YurnBoxes::getOrders().length(), 4u);
    // The new order is the one the box can read; the three others stay left out.
    const auto readable = YurnBoxes::getOrders().values();
    ASSERT_EQ(readable.size(), 1u);
    EXPECT_EQ(readable.front()->billNumber, 1002);
    EXPECT_EQ(errorRecordsOf(YurnBoxes::orderDb), 1);
}

TEST_P(OutsideChangeTest, BillsAndCustomersScreensStayUp)
{
    changeFromOutside(YurnBoxes::billDb);
    changeFromOutside(YurnBoxes::customerDb);
    for (const char *route : {"/billListScreen", "/CustomerListScreen"}) {
        SCOPED_TRACE(route);
        nav.reset();
        RoutePage *page = navigator().open(QString::fromLatin1(route));
        testing_store::drainEvents();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
    }
    EXPECT_TRUE(toldChangedOutside());
    EXPECT_EQ(errorRecordsOf(YurnBoxes::billDb), 1);
    EXPECT_EQ(errorRecordsOf(YurnBoxes::customerDb), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, OutsideChangeTest, ::testing::Values(Change::cut, Change::rewritten),
                         [](const auto &info) { return info.param == Change::cut ? "Cut" : "Rewritten"; });

} // namespace
