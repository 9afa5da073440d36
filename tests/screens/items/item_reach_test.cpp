// The item screens as a person meets them through the window: the list's way back beside
// the home cards, the invert box of the sort menus, the price history's pointer and the
// editor's floating button that must never stand over a field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineSeries>
#include <QToolTip>
#include <QWindow>

#include "../shell_fixture.h"
#include "common/widgets/custom_float_action_button.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "screens/home_screen/home_screen.h"
#include "screens/items_screen/items_screen.h"
#include "screens/items_screen/parts/record_list_screen.h"
#include "screens/items_screen/services/price_history_logic.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/items_screen/widgets/price_history_widget.h"
#include "services/yurn_boxes.h"
#include "window_input.h"

namespace {

class ItemReachTest : public shell_test::ShellTest {
protected:
    void TearDown() override
    {
        AppProviders::value().setInvertSort(false);
        shell_test::ShellTest::TearDown();
    }
    void addItem(const QString &id, const QString &name, double sale)
    {
        auto item = std::make_shared<Item>();
        item->itemId = id;
        item->itemName = name;
        item->sale = sale;
        YurnBoxes::getItem().put(id.toStdString(), item);
    }
    static QStringList names(QAbstractItemModel *m)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data(Qt::DisplayRole).toString();
        return out;
    }
};

} // namespace

// Beside the home cards the item list has no page to leave: no dead back arrow there.
// As a page of its own, the arrow leads back.
TEST_F(ItemReachTest, ListBackArrowIsNeverADeadControl)
{
    addItem(QStringLiteral("a"), QStringLiteral("چای"), 1000);
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
    ASSERT_NE(home, nullptr);
    walk::clickText(QStringLiteral("لیست آیتم‌ها"), home);
    testing_store::drainEvents();
    QWidget *list = walk::find(QStringLiteral("itemsScreen"), home);
    ASSERT_NE(list, nullptr);
    if (QWidget *back = walk::find(QStringLiteral("backButton"), list)) {
        walk::click(back);
        testing_store::drainEvents();
        EXPECT_NE(walk::find(QStringLiteral("itemsScreen"), home), list) << "the back arrow beside the cards does nothing";
    }

    auto *page = open<ItemsScreen>(QStringLiteral("/items-screen"), {}, QSize(640, 800));
    ASSERT_NE(page, nullptr);
    QWidget *back = walk::find(QStringLiteral("backButton"), page);
    ASSERT_NE(back, nullptr);
    walk::click(back);
    EXPECT_TRUE(walk::waitFor([this] { return nav->currentPage()->settings().name == QStringLiteral("/home-screen"); }));
}

// The invert box (ticked in any list's sort menu) turns the item list around.
TEST_F(ItemReachTest, ItemListFollowsTheInvertBox)
{
    addItem(QStringLiteral("a"), QStringLiteral("الف"), 1000);
    addItem(QStringLiteral("b"), QStringLiteral("ب"), 2000);
    addItem(QStringLiteral("c"), QStringLiteral("پ"), 3000);
    auto *screen = open<ItemsScreen>(QStringLiteral("/items-screen"));
    ASSERT_NE(screen, nullptr);
    auto *view = screen->findChild<RecordListView *>();
    ASSERT_NE(view, nullptr);
    const QStringList before = names(view->model());
    ASSERT_EQ(before.size(), 3);
    AppProviders::value().setInvertSort(true);
    testing_store::drainEvents();
    EXPECT_EQ(names(view->model()), QStringList(before.rbegin(), before.rend()));
}

// Between an entry of 100,000 and one of 120,000 the pointer on the line tells the nearest
// entry, name first, then the price, then the date; never the line's height there.
TEST_F(ItemReachTest, PriceHistoryTipTellsTheNearestEntry)
{
    const QList<PriceHistory> entries{PriceHistory(DateTimes::local(2024, 3, 20, 9), 0, 100000),
                                      PriceHistory(DateTimes::local(2024, 3, 30, 9), 0, 120000)};
    PriceHistoryWidget view(entries);
    view.resize(700, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *chartView = view.findChild<QChartView *>();
    ASSERT_NE(chartView, nullptr);
    auto *series = qobject_cast<QLineSeries *>(view.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    const QList<PriceHistoryLogic::Point> points = PriceHistoryLogic::series(PriceHistoryLogic::sorted(entries), 0);
    // 30 % of the way from the first entry to the second, on the line.
    const double x = points[0].msecs + 0.3 * double(points[1].msecs - points[0].msecs);
    const double y = 100000 + 0.3 * 20000;
    const QPoint at = chartView->mapFromScene(view.chart()->mapToPosition(QPointF(x, y), series));
    QWindow *window = view.windowHandle();
    const QPoint inWindow = chartView->viewport()->mapTo(&view, at);
    QTest::mouseMove(window, inWindow - QPoint(30, 30));
    QTest::mouseMove(window, inWindow);
    ASSERT_TRUE(walk::waitFor([&] { return !QToolTip::text().isEmpty(); }, 2000)) << "no tip over the line";
    const QStringList lines = QToolTip::text().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << QToolTip::text().toStdString();
    EXPECT_EQ(lines[0], series->name());
    EXPECT_EQ(lines[1], utils::addSeparator(100000));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("۱۴۰۳/۰۱/۰۱"))) << lines[2].toStdString();
}

// The floating "افزودن به لیست" never stands over a field: whatever is scrolled into view,
// the fields' scrolling area ends above the button.
TEST_F(ItemReachTest, EditorFloatingButtonCoversNoField)
{
    for (const QString route : {QStringLiteral("/add-ware-screen"), QStringLiteral("/add-item-screen")})
        for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
            SCOPED_TRACE(route.toStdString() + " at " + std::to_string(size.width()));
            QWidget *screen = open<QWidget>(route, {}, size);
            ASSERT_NE(screen, nullptr);
            auto *fab = screen->findChild<CustomFloatActionButton *>();
            ASSERT_NE(fab, nullptr);
            ASSERT_TRUE(fab->isVisible());
            const QRect button(fab->mapTo(screen->window(), QPoint()), fab->size());
            int areas = 0;
            for (QScrollArea *area : screen->findChildren<QScrollArea *>()) {
                if (!area->isVisible() || !area->widget() || !area->widget()->findChild<QLineEdit *>())
                    continue;
                ++areas;
                const QRect shown(area->viewport()->mapTo(screen->window(), QPoint()), area->viewport()->size());
                EXPECT_FALSE(shown.intersects(button)) << "the button stands over the fields' area";
            }
            EXPECT_GT(areas, 0);
            nav->pop();
            testing_store::drainEvents();
        }
}
