// The item screens as a person meets them through the window: the list's way back beside
// the home cards, the invert box of the sort menus, the price history's pointer, the
// editor's floating button that must never stand over a field, and a price level left empty.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QDialog>
#include <QLineSeries>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include "models/raw_ware.h"
#include "models/item.h"
#include <QToolTip>
#include <QWindow>

#include "../shell_fixture.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/price_text_field.h"
#include "models/order.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "screens/home_screen/home_screen.h"
#include "screens/items_screen/items_screen.h"
#include "screens/items_screen/parts/record_editor.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/items_screen/parts/record_list_screen.h"
#include "screens/items_screen/services/price_history_logic.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/items_screen/widgets/price_history_widget.h"
#include "services/yurn_boxes.h"
#include "window_input.h"

namespace {

void wheelIntoView(QWidget *chart);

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
    // The shown records by id, top to bottom (the rows draw their names themselves).
    static QStringList names(QAbstractItemModel *m)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data(RecordListModel::IdRole).toString();
        return out;
    }
    // The row of a record shown in the record list under root.
    static walk::ShownRow shownRow(QWidget *root, const QString &id)
    {
        walk::ShownRow row;
        walk::waitFor([&] {
            for (auto *view : root->findChildren<RecordListView *>())
                if (view->isVisible())
                    for (int r = 0; r < view->model()->rowCount(); ++r)
                        if (view->model()->index(r, 0).data(RecordListModel::IdRole).toString() == id)
                            row = {view, view->model()->index(r, 0)};
            return bool(row);
        });
        return row;
    }
    // Clicks the record's row in the list under root, as a person picks it.
    static bool pick(QWidget *root, const QString &id)
    {
        const walk::ShownRow row = shownRow(root, id);
        if (!row)
            return false;
        walk::clickRow(row);
        testing_store::drainEvents();
        return true;
    }
    // The price chart of the editor opened at `route` on `record`.
    PriceHistoryWidget *chartInEditor(const QString &route, const QVariant &record)
    {
        open<QWidget>(route, record);
        return nav->currentPage()->screen()->findChild<PriceHistoryWidget *>();
    }
    // The chart's own view, brought wholly into view with the wheel; null when the chart
    // does not show.
    static QChartView *chartInView(PriceHistoryWidget *chart)
    {
        if (!chart || !chart->isVisible())
            return nullptr;
        auto *view = chart->findChild<QChartView *>();
        if (view) {
            wheelIntoView(view);
            testing_store::drainEvents();
        }
        return view;
    }
};

} // namespace

// Beside the home cards the item list has no page to leave: no arrow there while nothing
// is marked; with marks, the arrow shows and takes them away, and the list stays. As a
// page of its own, the arrow leads back.
TEST_F(ItemReachTest, ListBackArrowIsNeverADeadControl)
{
    addItem(QStringLiteral("a"), QStringLiteral("چای"), 1000);
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
    ASSERT_NE(home, nullptr);
    walk::clickText(QStringLiteral("لیست آیتم‌ها"), home);
    testing_store::drainEvents();
    auto *list = qobject_cast<ItemsScreen *>(walk::find(QStringLiteral("itemsScreen"), home));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(walk::find(QStringLiteral("backButton"), list), nullptr) << "a back arrow beside the cards with no page to leave";
    const walk::ShownRow row = shownRow(list, QStringLiteral("a"));
    ASSERT_TRUE(row);
    walk::clickRow(row, Qt::RightButton);
    ASSERT_EQ(list->model()->selection().size(), 1);
    QWidget *unmark = walk::find(QStringLiteral("backButton"), list);
    ASSERT_NE(unmark, nullptr) << "marked records beside the cards show no way back";
    walk::click(unmark);
    testing_store::drainEvents();
    EXPECT_TRUE(list->model()->selection().isEmpty()) << "the back arrow beside the cards does nothing";
    EXPECT_EQ(walk::find(QStringLiteral("itemsScreen"), home), list) << "the list beside the cards went away";
    EXPECT_EQ(walk::find(QStringLiteral("backButton"), list), nullptr);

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

namespace {

// The chart's texts as they are drawn (its axis labels), in the chart's own scene; each
// must stand whole inside the view.
QStringList drawnChartTexts(QChartView *view)
{
    QStringList out;
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (QGraphicsItem *item : view->scene()->items()) {
        if (!item->isVisible())
            continue;
        QString shown;
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
            shown = text->toPlainText();
        else if (auto *simple = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            shown = simple->text();
        shown.remove(QChar(0x200B));
        if (shown.isEmpty())
            continue;
        out << shown;
        const QRectF box = item->mapRectToScene(item->boundingRect());
        EXPECT_TRUE(seen.adjusted(-1, -1, 1, 1).contains(box)) << "cut by the chart's edge: " << shown.toStdString();
    }
    return out;
}

// A person brings the chart fully into view with the wheel over the area that holds it.
void wheelIntoView(QWidget *chart)
{
    QScrollArea *area = nullptr;
    for (QWidget *p = chart->parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea *>(p);
    if (!area)
        return;
    for (int turn = 0; turn < 40; ++turn) {
        const QRect shown(area->viewport()->mapFromGlobal(chart->mapToGlobal(QPoint(0, 0))), chart->size());
        if (area->viewport()->rect().contains(shown))
            return;
        walk::wheel(area->viewport(), shown.top() < 0 ? 1 : -1);
    }
}

// The pointer moved onto a spot of the chart view as a person moves it: from a little
// away, then there; the tip shown then (empty when none).
QString tipAt(QChartView *view, QPoint at)
{
    QToolTip::hideText();
    testing_store::drainEvents();
    QWindow *window = view->window()->windowHandle();
    const QPoint inWindow = view->viewport()->mapTo(view->window(), at);
    QTest::mouseMove(window, inWindow - QPoint(25, 25));
    QTest::mouseMove(window, inWindow - QPoint(3, 2));
    QTest::mouseMove(window, inWindow);
    walk::waitFor([] { return QToolTip::isVisible() && !QToolTip::text().isEmpty(); }, 1500);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// Where a person meets the price history (beside the ware list and in the ware's editor),
// the pointer on a point, or on the line between two, shows that entry: the level, the
// price and the date; with one entry and with many. The axes show their labels whole.
TEST_F(ItemReachTest, PriceHistoryTipShowsWhereAPersonHovers)
{
    const QList<QList<PriceHistory>> histories{
        {PriceHistory(DateTimes::local(2026, 12, 3, 9), 0, 1850000)},
        {PriceHistory(DateTimes::local(2026, 11, 20, 9), 0, 1500000), PriceHistory(DateTimes::local(2026, 12, 1, 9), 0, 1800000),
         PriceHistory(DateTimes::local(2026, 12, 3, 9), 0, 1650000)}};
    // The narrow window first: a page left from a wide one would keep the window wide.
    for (int place = 0; place < 3; ++place)
    for (const QList<PriceHistory> &history : histories) {
        auto ware = std::make_shared<RawWare>();
        ware->wareId = QStringLiteral("w1");
        ware->wareName = QStringLiteral("قهوه");
        ware->sale = history.last().sale;
        ware->cost = 50000;
        ware->createDate = history.first().date;
        ware->saleHistory = history;
        YurnBoxes::getRawWare().put("w1", ware);
        const QList<PriceHistoryLogic::Point> points = PriceHistoryLogic::series(PriceHistoryLogic::sorted(history), 0);
        {
            SCOPED_TRACE(std::to_string(history.size())
                         + (place == 0 ? " entries in the details of a narrow window"
                                       : place == 1 ? " entries beside the list" : " entries in the editor"));
            nav.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            PriceHistoryWidget *view = nullptr;
            QPointer<QDialog> details;
            if (place == 0) {
                auto *list = open<RecordListScreen>(QStringLiteral("/ware-list-screen"), {}, QSize(400, 800));
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(host.width(), 400);
                ASSERT_TRUE(pick(list, QStringLiteral("w1")));
                details = list->detailsDialog();
                ASSERT_NE(details, nullptr);
                view = details->findChild<PriceHistoryWidget *>();
            } else if (place == 1) {
                auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
                ASSERT_NE(home, nullptr);
                walk::clickText(QStringLiteral("لیست مواد خام"), home);
                testing_store::drainEvents();
                ASSERT_TRUE(pick(home, QStringLiteral("w1")));
                view = home->findChild<PriceHistoryWidget *>();
            } else {
                view = chartInEditor(QStringLiteral("/add-ware-screen"), QVariant::fromValue(*ware));
            }
            QChartView *chartView = chartInView(view);
            ASSERT_NE(chartView, nullptr) << "no price chart shows";
            auto *series = qobject_cast<QLineSeries *>(view->chart()->series().value(0));
            ASSERT_NE(series, nullptr);
            auto spot = [&](double msecs, double value) {
                return chartView->mapFromScene(view->chart()->mapToPosition(QPointF(msecs, value), series));
            };
            for (int i = 0; i < points.size(); ++i) {
                const QString tip = tipAt(chartView, spot(double(points[i].msecs), points[i].value));
                const QStringList lines = tip.split(u'\n');
                ASSERT_EQ(lines.size(), 3) << "no tip over point " << i << ": \"" << tip.toStdString() << '"';
                EXPECT_EQ(lines[0], series->name());
                EXPECT_EQ(lines[1], utils::addSeparator(points[i].value));
                EXPECT_EQ(lines[2], PriceHistoryLogic::rowDate(PriceHistoryLogic::sorted(history)[i])) << lines[2].toStdString();
            }
            if (points.size() > 1) {
                // A quarter of the way from the second entry to the third, on the line.
                const double x = points[1].msecs + 0.25 * double(points[2].msecs - points[1].msecs);
                const double y = points[1].value + 0.25 * (points[2].value - points[1].value);
                const QStringList lines = tipAt(chartView, spot(x, y)).split(u'\n');
                ASSERT_EQ(lines.size(), 3) << "no tip over the line";
                EXPECT_EQ(lines[1], utils::addSeparator(points[1].value));
            }
            // Every label whole: no "..." and every day written out.
            const QStringList drawn = drawnChartTexts(chartView);
            EXPECT_FALSE(drawn.isEmpty());
            for (const QString &text : drawn) {
                EXPECT_FALSE(text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026))) << text.toStdString();
                if (text.contains(u'/'))
                    EXPECT_EQ(walk::seenText(text).remove(QChar(0x200B)).size(), 10) << "a day cut short: " << text.toStdString();
            }
            // The oldest and the newest day are written; the others where they fit apart.
            const QList<PriceHistory> sorted = PriceHistoryLogic::sorted(history);
            for (const PriceHistory &end : {sorted.first(), sorted.last()}) {
                const QString day = PriceHistoryLogic::rowDate(end).section(QStringLiteral(" - "), 0, 0);
                EXPECT_TRUE(drawn.contains(day)) << day.toStdString() << " not among " << drawn.join(u'|').toStdString();
            }
            if (details)
                details->close();
        }
    }
}

// A menu item with one price on record, in its details beside the list and in its editor:
// the chart's value labels are written whole, and the tip of the point stays as long as
// the pointer rests on it (as any tip of the program does), not a second.
TEST_F(ItemReachTest, PriceHistoryOfOneEntryWritesItsLabelsAndKeepsItsTipWhileThePointerRests)
{
    auto item = std::make_shared<Item>();
    item->itemId = QStringLiteral("i1");
    item->itemName = QStringLiteral("اسپرسو");
    item->sale = 185000;
    item->createDate = DateTimes::local(2026, 12, 3, 9);
    item->saleHistory = {PriceHistory(DateTimes::local(2026, 12, 3, 9), 0, 185000)};
    YurnBoxes::getItem().put("i1", item);
    const QList<PriceHistoryLogic::Point> points = PriceHistoryLogic::series(*item->saleHistory, 0);
    ASSERT_EQ(points.size(), 1);
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "in the editor" : "beside the list");
        nav.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PriceHistoryWidget *view = nullptr;
        if (!editor) {
            auto *list = open<QWidget>(QStringLiteral("/items-screen"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(pick(list, QStringLiteral("i1")));
            view = list->findChild<PriceHistoryWidget *>();
        } else {
            view = chartInEditor(QStringLiteral("/add-item-screen"), QVariant::fromValue(*item));
        }
        QChartView *chartView = chartInView(view);
        ASSERT_NE(chartView, nullptr) << "no price chart shows";
        const QStringList drawn = drawnChartTexts(chartView);
        EXPECT_FALSE(drawn.isEmpty());
        for (const QString &text : drawn)
            EXPECT_FALSE(text.contains(QStringLiteral("...")) || text.contains(QChar(0x2026))) << text.toStdString();
        EXPECT_TRUE(drawn.contains(QStringLiteral("۲۰۰,۰۰۰"))) << drawn.join(u'|').toStdString();

        auto *series = qobject_cast<QLineSeries *>(view->chart()->series().value(0));
        ASSERT_NE(series, nullptr);
        const QPoint at = chartView->mapFromScene(view->chart()->mapToPosition(QPointF(double(points[0].msecs), points[0].value), series));
        const QString tip = tipAt(chartView, at);
        ASSERT_EQ(tip.split(u'\n').size(), 3) << "no tip over the point: " << tip.toStdString();
        // The pointer rests there, past the moment a resting pointer asks for a tip.
        QTest::qWait(2500);
        EXPECT_TRUE(QToolTip::isVisible()) << "the tip went while the pointer rested on the point";
        EXPECT_EQ(QToolTip::text(), tip);
        QToolTip::hideText();
    }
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

// A price level left empty is no price: it is stored as none and shows empty when the
// record is opened again, and a menu item whose active level is empty sells at its main
// price, never at 0. A level typed as 0 is a price of 0 and stays one.
TEST_F(ItemReachTest, AnEmptyPriceLevelIsStoredAsNoPrice)
{
    struct Case {
        const char *what;
        QString route;
        QString name;
    };
    const Case cases[] = {
        {"a menu item", QStringLiteral("/add-item-screen"), QStringLiteral("اسپرسو")},
        {"a raw ware", QStringLiteral("/add-ware-screen"), QStringLiteral("شیر")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool isItem = c.route == QStringLiteral("/add-item-screen");
        auto *editor = open<RecordEditor>(c.route);
        ASSERT_NE(editor, nullptr);
        auto price = [&](const char *key) { return walk::findAs<PriceTextField>(QString::fromLatin1(key), editor); };
        walk::typeText(editor->nameEdit(), c.name);
        ASSERT_NE(price("sale"), nullptr);
        ASSERT_NE(price("sale2"), nullptr);
        ASSERT_NE(price("sale3"), nullptr);
        walk::typeText(price("sale")->lineEdit(), QStringLiteral("100000"));
        walk::typeText(price("sale3")->lineEdit(), QStringLiteral("130000"));
        // The second level, left empty, is made the active one.
        walk::clickText(QStringLiteral("level1"), editor);
        walk::clickText(QStringLiteral("saveRecord"), editor);
        testing_store::drainEvents();

        std::optional<double> sale, sale2, sale3, sale4, sale5;
        std::int64_t level = -1;
        QVariant record;
        if (isItem) {
            ASSERT_EQ(YurnBoxes::getItem().length(), 1u);
            const Item item = *YurnBoxes::getItem().getAt(0);
            std::tie(sale, sale2, sale3, sale4, sale5) = std::tuple(item.sale, item.sale2, item.sale3, item.sale4, item.sale5);
            level = item.saleIndex.value_or(0);
            record = QVariant::fromValue(item);
        } else {
            ASSERT_EQ(YurnBoxes::getRawWare().length(), 1u);
            const RawWare ware = *YurnBoxes::getRawWare().getAt(0);
            std::tie(sale, sale2, sale3, sale4, sale5) = std::tuple(ware.sale, ware.sale2, ware.sale3, ware.sale4, ware.sale5);
            level = ware.saleIndex.value_or(0);
            record = QVariant::fromValue(ware);
        }
        EXPECT_EQ(level, 1);
        EXPECT_EQ(sale, 100000);
        EXPECT_EQ(sale2, std::nullopt) << "an empty level stored as " << sale2.value_or(-1);
        EXPECT_EQ(sale3, 130000);
        EXPECT_EQ(sale4, std::nullopt) << "a level never shown stored as " << sale4.value_or(-1);
        EXPECT_EQ(sale5, std::nullopt) << "a level never shown stored as " << sale5.value_or(-1);

        // Opened again: the empty level shows empty, the others their prices.
        editor = open<RecordEditor>(c.route, record);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(price("sale2"), nullptr);
        EXPECT_EQ(price("sale2")->text(), QString());
        EXPECT_EQ(price("sale3")->text(), QStringLiteral("۱۳۰,۰۰۰"));
        nav->pop();
        nav->pop();
        testing_store::drainEvents();
    }

    // An order line of the item, at its empty active level, charges the main price.
    auto *order = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(order, nullptr);
    const walk::ShownRow tile = walk::findRow(QStringLiteral("اسپرسو"), order);
    ASSERT_TRUE(tile);
    walk::clickRow(tile);
    walk::clickText(QStringLiteral("بیرون‌بر"), order);
    walk::clickText(QStringLiteral("saveOrder"), order);
    testing_store::drainEvents();
    ASSERT_EQ(YurnBoxes::getOrders().length(), 1u);
    const Order sold = *YurnBoxes::getOrders().values().front();
    ASSERT_EQ(sold.items.size(), 1);
    EXPECT_EQ(sold.items[0].sale, 100000) << "sold at the empty level's price";

    // A level stored as 0 is a price the shop set: opened and saved, it stays 0.
    auto priced = std::make_shared<Item>(*YurnBoxes::getItem().getAt(0));
    priced->sale2 = 0;
    YurnBoxes::getItem().put(priced->itemId.toStdString(), priced);
    auto *editor = open<RecordEditor>(QStringLiteral("/add-item-screen"), QVariant::fromValue(*priced));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(walk::findAs<PriceTextField>(QStringLiteral("sale2"), editor)->text(), QStringLiteral("۰"));
    walk::clickText(QStringLiteral("saveRecord"), editor);
    testing_store::drainEvents();
    EXPECT_EQ(YurnBoxes::getItem().getAt(0)->sale2, 0);
}
