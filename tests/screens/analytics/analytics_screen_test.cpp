#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QToolTip>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QTest>
#include <QGraphicsTextItem>
#include <QGraphicsScene>
#include <algorithm>

#include "analytics_records.h"
#include "chart_labels.h"
#include "painted_text.h"
#include "common/time/clock.h"
#include "common/time/jalali_date_dialog.h"
#include "constants/utils.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/analytics/analytics_screen.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/analytics/charts/sales_chart.h"
#include "screens/analytics/panels/analytics_guide_dialog.h"
#include "screens/analytics/panels/item_ranking_dialog.h"
#include "screens/home_screen/home_screen.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"
#include "window_input.h"

using namespace analytics_records;

namespace {

class AnalyticsScreenTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        shell_test::ShellTest::SetUp();
        Clock::setSource([] { return QDateTime(QDate(2024, 5, 10), QTime(15, 0)); });
    }
    void TearDown() override
    {
        Clock::reset();
        shell_test::ShellTest::TearDown();
    }

    void putOrder(const std::shared_ptr<Order> &order, const QString &id)
    {
        order->orderId = id;
        YurnBoxes::getOrders().put(id.toStdString(), order);
    }

    // The ranking list as its button opens it; nullptr when it does not show.
    static ItemRankingDialog *openRankingList(AnalyticsScreen *screen)
    {
        walk::clickText(QStringLiteral("باز کردن لیست"), screen);
        ItemRankingDialog *dialog = nullptr;
        walk::waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<ItemRankingDialog *>(w); d && d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }

    // The report opened afresh in a window of `size`, over the last seven days as a person
    // picks them; nullptr when it does not show.
    AnalyticsScreen *openLastWeek(QSize size)
    {
        nav.reset();
        auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"), {}, size);
        if (!screen || !QTest::qWaitForWindowExposed(screen->window()))
            return nullptr;
        walk::clickText(QStringLiteral("۷ روز اخیر"), screen);
        testing_store::drainEvents();
        return screen;
    }

    static QString row(const AnalyticsScreen &screen, const QString &labelStart)
    {
        for (const QString &text : screen.figureTexts())
            if (text.startsWith(labelStart))
                return text.section(QLatin1Char('|'), 1);
        return QStringLiteral("<missing>");
    }
};

} // namespace

TEST_F(AnalyticsScreenTest, EmptyStoreShowsZerosAndThePlaceholder)
{
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->preset(), DatePreset::today);
    EXPECT_EQ(screen->periodText(), QStringLiteral("۱۴۰۳/۰۲/۲۱  تا  ۱۴۰۳/۰۲/۲۱"));
    EXPECT_EQ(screen->heroTitle(), QStringLiteral("سود خالص دوره:"));
    EXPECT_EQ(screen->heroValue(), QStringLiteral("۰"));
    for (const QString &text : screen->figureTexts()) {
        if (text.startsWith(QStringLiteral("توضیح:")))
            continue;
        EXPECT_EQ(text.section(QLatin1Char('|'), 1), QStringLiteral("۰")) << text.toStdString();
    }
    EXPECT_EQ(row(*screen, QStringLiteral("برگشتی از فروش (")), QStringLiteral("۰"));
    EXPECT_FALSE(screen->chartShown());
    EXPECT_FALSE(screen->pieShown());

    screen->applyPreset(DatePreset::allTime);
    EXPECT_EQ(screen->periodText(), QStringLiteral("۱۴۰۳/۰۱/۲۲  تا  ۱۴۰۳/۰۲/۲۱")); // the last 30 days
}

TEST_F(AnalyticsScreenTest, FiguresFollowTheBoxesOnceForManyChanges)
{
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    const int before = screen->recomputeCount();
    putOrder(order(at(2024, 5, 10, 9), {line("A", "چای", 100, 2)}, {pay(PayMethod::cash, 200)}, QStringLiteral("سارا")),
             QStringLiteral("o1"));
    putOrder(order(at(2024, 5, 10, 10), {line("B", "کیک", 50, 1)}, {pay(PayMethod::atm, 50)}), QStringLiteral("o2"));
    auto bills = YurnBoxes::getBills();
    auto purchase = bill(at(2024, 5, 10, 11), {QStringLiteral("cost")}, {ware("W", "شیر", 400, 1)}, {});
    purchase->billId = QStringLiteral("b1");
    bills.put("b1", purchase);
    testing_store::drainEvents();
    EXPECT_EQ(screen->recomputeCount(), before + 1);

    EXPECT_EQ(row(*screen, QStringLiteral("فروش سفارشات")), QStringLiteral("۲۵۰"));
    EXPECT_EQ(row(*screen, QStringLiteral("جمع کل هزینه")), QStringLiteral("۴۰۰"));
    EXPECT_EQ(screen->heroTitle(), QStringLiteral("زیان خالص دوره:"));
    EXPECT_EQ(screen->heroValue(), QStringLiteral("۱۵۰"));
    EXPECT_TRUE(screen->chartShown());
    EXPECT_TRUE(screen->pieShown());

    // Yesterday holds none of it.
    screen->applyPreset(DatePreset::yesterday);
    EXPECT_EQ(row(*screen, QStringLiteral("فروش سفارشات")), QStringLiteral("۰"));
    screen->setCustomRange(QDate(2024, 5, 9), QDate(2024, 5, 10));
    EXPECT_EQ(screen->preset(), DatePreset::custom);
    EXPECT_EQ(row(*screen, QStringLiteral("فروش سفارشات")), QStringLiteral("۲۵۰"));
}

TEST_F(AnalyticsScreenTest, CardsStackOnNarrowWindowsAndDialogsFit)
{
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"), {}, QSize(400, 800));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    EXPECT_FALSE(screen->cardsPaired());

    AnalyticsGuideDialog *guide = screen->openGuide();
    testing_store::drainEvents();
    EXPECT_LE(guide->width(), 400);
    EXPECT_EQ(AnalyticsGuideDialog::cards().size(), 6);
    QTest::keyClick(guide, Qt::Key_Escape);
    testing_store::drainEvents();

    ItemRankingDialog *ranking = screen->openRanking();
    testing_store::drainEvents();
    EXPECT_LE(ranking->width(), 400);
    EXPECT_EQ(ranking->shown().count, 0);
    EXPECT_EQ(ranking->totalTexts().value(0), QStringLiteral("۰ نوع"));
    ranking->close();

    auto *wide = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"), {}, QSize(1280, 800));
    testing_store::drainEvents();
    EXPECT_TRUE(wide->cardsPaired());
}

TEST_F(AnalyticsScreenTest, RankingDialogSearchesAndFilters)
{
    putOrder(order(at(2024, 5, 10, 9), {line("A", "Latte", 100, 3), line("B", "Espresso", 50, 1)}, {}), QStringLiteral("o1"));
    auto sale = bill(at(2024, 5, 10, 11), {QStringLiteral("sale")}, {ware("W", "Milk", 10, 30)}, {});
    sale->billId = QStringLiteral("s1");
    YurnBoxes::getBills().put("s1", sale);
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    ItemRankingDialog *dialog = screen->openRanking();
    testing_store::drainEvents();
    EXPECT_EQ(dialog->shown().count, 3);
    QTest::keyClicks(dialog->searchField(), QStringLiteral("LAT"));
    EXPECT_EQ(dialog->shown().count, 1);
    dialog->searchField()->clear();
    dialog->setFilter(RankingView::FilterType::wares);
    ASSERT_EQ(dialog->shown().count, 1);
    EXPECT_EQ(dialog->shown().entries[0].name, QStringLiteral("Milk"));
    dialog->setFilter(RankingView::FilterType::all);
    dialog->setSort(RankingView::SortType::quantity);
    EXPECT_EQ(dialog->shown().entries[0].name, QStringLiteral("Milk"));
    EXPECT_EQ(dialog->totalTexts().value(1), QStringLiteral("۳۴"));
    dialog->close();
}

// With an order discount the net sales are less than the items' amounts: each share in
// the ranking list is of the total its header shows, so the shares add up to 100.
TEST_F(AnalyticsScreenTest, RankingSharesAreOfTheTotalTheListShows)
{
    putOrder(order(at(2024, 5, 10, 9), {line("C", "Cake", 3820000, 1), line("L", "Latte", 1000000, 5)},
                   {pay(PayMethod::discount, 300000)}),
             QStringLiteral("o1"));
    putOrder(order(at(2024, 5, 2, 9), {line("T", "Tea", 918000, 3)}, {pay(PayMethod::cash, 2754000)}), QStringLiteral("o2"));
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    walk::clickText(QStringLiteral("کل دوره"), screen);
    ASSERT_EQ(screen->preset(), DatePreset::allTime);
    ItemRankingDialog *dialog = openRankingList(screen);
    ASSERT_NE(dialog, nullptr);
    const QString currency = AppProviders::user().currency();
    struct Shown {
        QString name, share;
    };
    auto cards = [&] {
        std::vector<Shown> out;
        for (QFrame *card : dialog->findChildren<QFrame *>(QStringLiteral("rankCard")))
            if (card->isVisible())
                out.push_back({card->findChild<QLabel *>(QStringLiteral("rankName"))->text(),
                               card->findChild<QLabel *>(QStringLiteral("rankShare"))->text()});
        return out;
    };
    auto percentOf = [](const QString &share) {
        return utils::stringToDoubleOr(share.section(QStringLiteral("٪"), 0, 0), -1);
    };
    struct Case {
        const char *search; // typed into the dialog's search field
        double total;       // the header's total
        std::vector<std::pair<const char *, double>> amounts;
    };
    for (const Case &c : std::vector<Case>{
             {"", 11574000, {{"Latte", 5000000}, {"Cake", 3820000}, {"Tea", 2754000}}},
             {"a", 11574000, {{"Latte", 5000000}, {"Cake", 3820000}, {"Tea", 2754000}}},
             {"e", 11574000, {{"Latte", 5000000}, {"Cake", 3820000}, {"Tea", 2754000}}},
             {"t", 7754000, {{"Latte", 5000000}, {"Tea", 2754000}}},
             {"k", 3820000, {{"Cake", 3820000}}}}) {
        QLineEdit *search = dialog->searchField();
        walk::click(search);
        walk::key(search, Qt::Key_A, Qt::ControlModifier);
        walk::key(search, Qt::Key_Delete);
        if (*c.search)
            walk::typeText(search, QString::fromUtf8(c.search));
        const std::vector<Shown> shown = cards();
        ASSERT_EQ(shown.size(), c.amounts.size()) << c.search;
        EXPECT_EQ(dialog->totalTexts().value(2), utils::addSeparator(c.total) + QLatin1Char(' ') + currency) << c.search;
        double sum = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].name, QString::fromUtf8(c.amounts[i].first)) << c.search;
            EXPECT_EQ(shown[i].share, utils::showNumber(c.amounts[i].second / c.total * 100, 1) + QStringLiteral("٪ از کل فروش"))
                << c.search << ": " << shown[i].name.toStdString();
            sum += percentOf(shown[i].share);
        }
        EXPECT_NEAR(sum, 100, 0.05 * double(shown.size())) << c.search;
    }
    dialog->close();
}

TEST_F(AnalyticsScreenTest, CustomRangeComesFromThePicker)
{
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    screen->pickCustomDateRange();
    testing_store::drainEvents();
    auto *picker = screen->findChild<JalaliRangeDialog *>(QStringLiteral("analyticsRangeDialog"));
    ASSERT_NE(picker, nullptr);
    picker->clickDay(QDate(2024, 5, 1));
    picker->clickDay(QDate(2024, 5, 3));
    picker->accept();
    testing_store::drainEvents();
    EXPECT_EQ(screen->preset(), DatePreset::custom);
    EXPECT_EQ(screen->period().start, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(screen->period().end, QDateTime(QDate(2024, 5, 4), QTime(0, 0)));
}

// An income kept with the other expenses has its own row and counts in the profit as it
// counts in the money received, so every total traces to rows on the screen.
TEST_F(AnalyticsScreenTest, IncomesHaveTheirRowAndCountInTheProfit)
{
    putOrder(order(at(2024, 5, 10, 9), {line("A", "چای", 950000, 1)}, {pay(PayMethod::cash, 950000)}), QStringLiteral("o1"));
    auto purchase = bill(at(2024, 5, 10, 11), {QStringLiteral("cost")}, {ware("W", "شیر", 4000000, 1)}, {});
    purchase->billId = QStringLiteral("b1");
    YurnBoxes::getBills().put("b1", purchase);
    auto income = expense(at(2024, 5, 10, 12), QStringLiteral("sale"), 200000);
    income->paymentId = QStringLiteral("e1");
    YurnBoxes::getExpenses().put("e1", income);
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();

    EXPECT_EQ(row(*screen, QStringLiteral("درآمدهای متفرقه")), QStringLiteral("۲۰۰,۰۰۰"));
    EXPECT_EQ(row(*screen, QStringLiteral("جمع کل فروش خالص")), QStringLiteral("۹۵۰,۰۰۰"));
    EXPECT_EQ(row(*screen, QStringLiteral("جمع کل هزینه")), QStringLiteral("۴,۰۰۰,۰۰۰"));
    EXPECT_EQ(row(*screen, QStringLiteral("جمع کل ورودی")), QStringLiteral("۱,۱۵۰,۰۰۰"));
    EXPECT_EQ(screen->heroTitle(), QStringLiteral("زیان خالص دوره:"));
    EXPECT_EQ(screen->heroValue(), QStringLiteral("۲,۸۵۰,۰۰۰"));

    // A later income on the same day reaches the figures through the box's change.
    auto more = expense(at(2024, 5, 10, 13), QStringLiteral("sale"), 50000, PayMethod::atm);
    more->paymentId = QStringLiteral("e2");
    YurnBoxes::getExpenses().put("e2", more);
    testing_store::drainEvents();
    EXPECT_EQ(row(*screen, QStringLiteral("درآمدهای متفرقه")), QStringLiteral("۲۵۰,۰۰۰"));
    EXPECT_EQ(screen->heroValue(), QStringLiteral("۲,۸۰۰,۰۰۰"));
    YurnBoxes::getExpenses().deleteKey("e1");
    testing_store::drainEvents();
    EXPECT_EQ(row(*screen, QStringLiteral("درآمدهای متفرقه")), QStringLiteral("۵۰,۰۰۰"));
}

// Over a week the chart has a point per day; its value axis reads as the program's other
// figures, and pointing at a point tells its day and amount.
TEST_F(AnalyticsScreenTest, ChartShowsDaysWithGroupedFiguresAndTooltips)
{
    for (int day = 5; day <= 9; ++day) {
        putOrder(order(at(2024, 5, day, 9), {line("A", "چای", 1000000.0 * day, 1)}, {pay(PayMethod::cash, 1000000.0 * day)}),
                 QStringLiteral("o%1a").arg(day));
        putOrder(order(at(2024, 5, day, 18), {line("A", "چای", 500000, 1)}, {}), QStringLiteral("o%1b").arg(day));
    }
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    QAbstractButton *chip = nullptr;
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
        if (b->text() == QStringLiteral("۷ روز اخیر"))
            chip = b;
    ASSERT_NE(chip, nullptr);
    QWidget *window = chip->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, chip->mapTo(window, chip->rect().center()));
    testing_store::drainEvents();
    ASSERT_EQ(screen->preset(), DatePreset::last7Days);
    ASSERT_TRUE(screen->chartShown());

    auto *chart = screen->findChild<SalesChart *>(QStringLiteral("salesChart"));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->salesSeries()->count(), 5); // one point per day, two orders each
    EXPECT_DOUBLE_EQ(chart->salesSeries()->at(0).y(), 5500000);
    const QStringList labels = chart->valueAxis()->categoriesLabels();
    EXPECT_TRUE(labels.contains(QStringLiteral("۱۰,۰۰۰,۰۰۰"))) << labels.join(QLatin1Char(' ')).toStdString();

    // Scroll the chart into view as a person would, then point at the third day.
    auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("analyticsScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(chart);
    const QPointF value = chart->salesSeries()->at(2);
    QChartView *view = chart->view();
    const QPoint inView = view->mapFromScene(view->chart()->mapToPosition(value, chart->salesSeries()));
    const QPoint inWindow = view->viewport()->mapTo(window, inView);
    // The lines are drawn in by an animation: the point is clicked until the line stands
    // under the pointer, however late the machine lets the animation end.
    const bool tipped = QTest::qWaitFor([&] {
        QTest::mouseMove(window->windowHandle(), inWindow);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
        testing_store::drainEvents();
        return chart->lastTip().contains(QStringLiteral("۷,۵۰۰,۰۰۰"));
    }, 10000);
    EXPECT_TRUE(tipped) << chart->lastTip().toStdString();
    EXPECT_TRUE(chart->lastTip().contains(QStringLiteral("۱۴۰۳/۰۲/۱۸"))) << chart->lastTip().toStdString();

    // The tip on the screen: a box of its own colour with the amount and the date readable
    // in it (the chart's transparent background must not reach it).
    QWidget *tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        return tip != nullptr;
    }, 2000)) << "a tooltip shows";
    EXPECT_EQ(QToolTip::text(), chart->lastTip());
    const QImage seen = tip->screen()->grabWindow(tip->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(seen.isNull());
    const QColor ground = seen.pixelColor(seen.width() / 2, 3);
    EXPECT_EQ(ground.alpha(), 255);
    EXPECT_GT(ground.lightness(), 25) << "the tip's box has a colour, not black: " << ground.name().toStdString();
    int ink = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            ink += std::abs(seen.pixelColor(x, y).lightness() - ground.lightness()) > 80 ? 1 : 0;
    EXPECT_GT(ink, 30) << "the tip's text stands out of its box";
}

// The chart's value axis writes every figure whole, inside the chart and apart from the
// others, at the program's usual window and at 800×600: a week of sales in the hundreds of
// millions of rials with a day whose returns pass its sales, so the axis runs below zero
// and carries seven figures (where the chart's own sharing of its height among them would
// cut every one to "...").
TEST_F(AnalyticsScreenTest, TheChartsValueAxisWritesItsFiguresWhole)
{
    const QList<double> days{105000000, 30000000, 45000000, 62500000};
    for (int i = 0; i < days.size(); ++i)
        putOrder(order(at(2024, 5, 5 + i, 9), {line("A", "چای", days[i], 1)}, {pay(PayMethod::cash, days[i])}),
                 QStringLiteral("o%1").arg(i));
    auto back = bill(at(2024, 5, 9, 11), {QStringLiteral("sale"), false, true}, {ware("M", "اسپرسوساز", 20000000, 1)},
                     {pay(PayMethod::cash, 20000000)});
    back->billId = QStringLiteral("r1");
    YurnBoxes::getBills().put("r1", back);
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        AnalyticsScreen *screen = openLastWeek(size);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->chartShown());
        SalesChart *chart = nullptr;
        ASSERT_TRUE(walk::waitFor([&] { return (chart = screen->findChild<SalesChart *>(QStringLiteral("salesChart"))); }));
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("analyticsScroll"));
        ASSERT_NE(scroll, nullptr);
        scroll->ensureWidgetVisible(chart);
        const QStringList figures = chart->valueAxis()->categoriesLabels();
        ASSERT_TRUE(figures.contains(QStringLiteral("۱۲۵,۰۰۰,۰۰۰")) || figures.contains(QStringLiteral("۱۵۰,۰۰۰,۰۰۰")))
            << figures.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(std::any_of(figures.begin(), figures.end(), [](const QString &f) { return f.contains(QLatin1Char('-')); }))
            << "the axis runs below zero: " << figures.join(QLatin1Char('|')).toStdString();
        // Once the chart's layout has settled, every figure stands whole.
        QString faults;
        EXPECT_TRUE(walk::waitFor([&] { return (faults = chart_labels::faults(chart->view()->chart(), figures)).isEmpty(); }))
            << faults.toStdString();
        for (QGraphicsItem *item : chart->view()->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                EXPECT_FALSE(text->toPlainText().contains(QChar(0x2026)) || text->toPlainText().contains(QStringLiteral("...")))
                    << text->toPlainText().toStdString();
    }
}

// The staff's pie names every seller with what they sold, whole and inside its frame, and is
// drawn large enough to tell the slices apart, at the usual window and at 800×600: one
// seller with most of the week's sales beside four with a little each, and sales no one
// was logged in for.
TEST_F(AnalyticsScreenTest, TheStaffPieNamesEverySellerWhole)
{
    QList<std::pair<QString, double>> sellers;
    auto sell = [&](const QList<std::pair<QString, double>> &more) {
        for (const auto &[name, amount] : more) {
            putOrder(order(at(2024, 5, 9, 9), {line("A", "چای", amount, 1)}, {pay(PayMethod::cash, amount)},
                           name.isEmpty() ? std::nullopt : std::optional<QString>(name)),
                     QStringLiteral("o%1").arg(sellers.size()));
            sellers << std::pair(name, amount);
        }
    };
    // Then a shop of fourteen staff: the legend grows, nothing is cut.
    const QList<QList<std::pair<QString, double>>> stages{
        {{QStringLiteral("سارا"), 620000},
         {QStringLiteral("علی"), 908000},
         {QStringLiteral("مریم"), 1380000},
         {QStringLiteral("رضا محمدی"), 376000},
         {QString(), 101559999}},
        {{QStringLiteral("نگار"), 2500000},
         {QStringLiteral("حسین"), 1750000},
         {QStringLiteral("زهرا"), 990000},
         {QStringLiteral("امیر"), 845000},
         {QStringLiteral("فاطمه"), 12000000},
         {QStringLiteral("محمد"), 3300000},
         {QStringLiteral("لیلا"), 415000},
         {QStringLiteral("کاوه"), 7250000},
         {QStringLiteral("شیرین"), 1100000}}};
    for (const auto &stage : stages) {
        sell(stage);
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            SCOPED_TRACE(QStringLiteral("%1 sellers, %2×%3").arg(sellers.size()).arg(size.width()).arg(size.height()).toStdString());
            AnalyticsScreen *screen = openLastWeek(size);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(screen->pieShown());
            auto *card = screen->findChild<QWidget *>(QStringLiteral("pieCard"));
            ASSERT_NE(card, nullptr);
            auto *view = card->findChild<QChartView *>();
            ASSERT_NE(view, nullptr);
            auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("analyticsScroll"));
            ASSERT_NE(scroll, nullptr);
            scroll->ensureWidgetVisible(card, 0, 0);
            testing_store::drainEvents();
            // What the pie draws once its layout has settled: every seller's line whole inside
            // the view, nothing cut, and a pie one can read.
            const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
            auto faults = [&] {
                QStringList out;
                QStringList texts;
                QList<QGraphicsTextItem *> drawn;
                for (QGraphicsItem *item : view->scene()->items())
                    if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible()
                        && !text->toPlainText().trimmed().isEmpty()) {
                        texts << text->toPlainText();
                        if (text->toPlainText().contains(QChar(0x2026)) || text->toPlainText().contains(QStringLiteral("...")))
                            out << QStringLiteral("cut: ") + text->toPlainText();
                        // Inside the view, and inside every part that clips what it holds (the legend).
                        QRectF room = seen;
                        for (QGraphicsItem *p = text->parentItem(); p; p = p->parentItem())
                            if (p->flags() & QGraphicsItem::ItemClipsChildrenToShape)
                                room &= p->sceneBoundingRect();
                        if (!room.contains(text->sceneBoundingRect().adjusted(4, 4, -4, -4)))
                            out << QStringLiteral("«%1» is cut by the frame").arg(text->toPlainText());
                        // The item's box holds a margin round its line; the lines must not meet.
                        for (QGraphicsTextItem *other : drawn)
                            if (other->sceneBoundingRect().adjusted(0, 4, 0, -4).intersects(text->sceneBoundingRect().adjusted(0, 4, 0, -4)))
                                out << QStringLiteral("«%1» runs into «%2»").arg(text->toPlainText(), other->toPlainText());
                        drawn << text;
                    }
                for (const auto &[name, amount] : sellers) {
                    const QString wanted = (name.isEmpty() ? AnalyticsCalculator::unknownUser() : name) + QStringLiteral(": ")
                        + utils::addSeparator(amount);
                    QGraphicsTextItem *found = nullptr;
                    for (QGraphicsItem *item : view->scene()->items())
                        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item);
                            text && text->isVisible() && text->toPlainText() == wanted)
                            found = text;
                    if (!found)
                        out << QStringLiteral("no «%1» among [%2]").arg(wanted, texts.join(QLatin1Char('|')));
                }
                const QRectF plot = view->chart()->plotArea();
                if (std::min(plot.width(), plot.height()) < 180)
                    out << QStringLiteral("the pie's room is %1×%2").arg(plot.width()).arg(plot.height());
                return out.join(QStringLiteral("; "));
            };
            QString found;
            EXPECT_TRUE(walk::waitFor([&] { return (found = faults()).isEmpty(); })) << found.toStdString();
        }
    }
}

// Every money figure is read as the order's own screens read it (half a rial up, never cut),
// and every total is the sum of the rows shown above it: two orders of 41,737.5 and 27,000
// and a sale bill of 100.5 show 68,738 and 101, and 68,839 in all.
TEST_F(AnalyticsScreenTest, FiguresAreReadAsTheOrdersShowThemAndTotalsAddUpAsShown)
{
    putOrder(order(at(2024, 5, 10, 9), {line("C", "Cake", 45000, 1, 7.25)}, {pay(PayMethod::cash, 41738)}),
             QStringLiteral("o1"));
    putOrder(order(at(2024, 5, 10, 10), {line("T", "Tea", 30000, 1, 10)}, {pay(PayMethod::cash, 27000)}),
             QStringLiteral("o2"));
    auto sale = bill(at(2024, 5, 10, 11), {QStringLiteral("sale")}, {ware("M", "Mug", 100.5, 1)}, {pay(PayMethod::atm, 100.5)});
    sale->billId = QStringLiteral("b1");
    YurnBoxes::getBills().put("b1", sale);
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    struct Case {
        const char *row;
        const char *shown;
    };
    for (const Case &c : std::vector<Case>{{"فروش سفارشات", "۶۸,۷۳۸"},
                                           {"فاکتورهای فروش قطعی", "۱۰۱"},
                                           {"تخفیفات اعطا شده", "۶,۲۶۲"},
                                           {"جمع کل فروش خالص", "۶۸,۸۳۹"},
                                           {"وجه نقد", "۶۸,۷۳۸"},
                                           {"دستگاه کارتخوان", "۱۰۱"},
                                           {"جمع کل ورودی دریافتی", "۶۸,۸۳۹"}})
        EXPECT_EQ(row(*screen, QString::fromUtf8(c.row)), QString::fromUtf8(c.shown)) << c.row;
    EXPECT_EQ(screen->heroValue(), QStringLiteral("۶۸,۸۳۹"));
}

// Each order counts with the figures its own screens show, added: two cakes of 45,000 at
// 7.25%, each paid its 41,738, read 83,476 sold, 6,524 off, 83,476 net and 83,476 in cash,
// and rank as 83,476; three orders still open read sold what the board shows them owing.
// Where the ranking's total is not the net sales (12,346 × 2 ranks 24,692, the order owes
// 24,691), the ranking list says the rounding between them and the net sales.
TEST_F(AnalyticsScreenTest, OrdersCountWithTheFiguresTheirScreensShow)
{
    struct Case {
        const char *what;
        std::vector<std::pair<Item, double>> orders; // one line each, and what was paid in cash
        std::vector<std::pair<const char *, const char *>> rows;
        const char *ranked;   // the ranking's total
        const char *between;  // the line under it: empty where the total is the net sales
    };
    const std::vector<Case> cases = {
        {"two cakes paid as offered",
         {{line("C", "Cake", 45000, 1, 7.25), 41738}, {line("C", "Cake", 45000, 1, 7.25), 41738}},
         {{"فروش سفارشات", "۸۳,۴۷۶"}, {"تخفیفات اعطا شده", "۶,۵۲۴"}, {"جمع کل فروش خالص", "۸۳,۴۷۶"}, {"وجه نقد", "۸۳,۴۷۶"}},
         "۸۳,۴۷۶", ""},
        {"three open orders",
         {{line("B", "Bun", 12345.5, 1), 0}, {line("R", "Roll", 12345.5, 1), 0}, {line("P", "Pie", 24690.5, 1), 0}},
         {{"فروش سفارشات", "۴۹,۳۸۳"}, {"جمع کل فروش خالص", "۴۹,۳۸۳"}},
         "۴۹,۳۸۳", ""},
        // 12,346 × 2 less its rounding: the 24,691 the order owes.
        {"a fractional price twice", {{line("B", "Bun", 12345.5, 2), 0}},
         {{"فروش سفارشات", "۲۴,۶۹۱"}, {"جمع کل فروش خالص", "۲۴,۶۹۱"}}, "۲۴,۶۹۲",
         "گرد کردن: -۱ CUR   کل فروش خالص: ۲۴,۶۹۱ CUR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        YurnBoxes::getOrders().clear();
        nav.reset();
        double owed = 0;
        int n = 0;
        for (const auto &[item, paid] : c.orders) {
            QList<Payment> payments;
            if (paid > 0)
                payments << pay(PayMethod::cash, paid);
            auto o = order(at(2024, 5, 10, 9 + n), {item}, payments);
            putOrder(o, QStringLiteral("o") + QString::number(++n));
            owed += OrderTools::roundedPayable(*o);
        }
        auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
        ASSERT_NE(screen, nullptr);
        testing_store::drainEvents();
        for (const auto &[label, shown] : c.rows)
            EXPECT_EQ(row(*screen, QString::fromUtf8(label)), QString::fromUtf8(shown)) << label;
        if (owed > 0) // what the board shows the open orders owing
            EXPECT_EQ(row(*screen, QStringLiteral("فروش سفارشات")), OrderTools::amount(owed));
        ItemRankingDialog *dialog = openRankingList(screen);
        ASSERT_NE(dialog, nullptr);
        const QString currency = AppProviders::user().currency();
        EXPECT_EQ(dialog->totalTexts().value(2), QString::fromUtf8(c.ranked) + QLatin1Char(' ') + currency);
        EXPECT_EQ(dialog->netSalesText(), QString::fromUtf8(c.between).replace(QStringLiteral("CUR"), currency));
        dialog->close();
    }
}

// An order of a tea line renamed "چای بدون شکر" ×2 and the plain tea ×4: the ranking list
// shows each as its papers print it, 2 for 280,000 and 4 for 560,000.
TEST_F(AnalyticsScreenTest, ARenamedLineRanksApartFromThePlainOne)
{
    putOrder(order(at(2024, 5, 10, 9), {line("T", "چای بدون شکر", 140000, 2), line("T", "چای", 140000, 4)},
                   {pay(PayMethod::cash, 840000)}),
             QStringLiteral("o1"));
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    ItemRankingDialog *dialog = openRankingList(screen);
    ASSERT_NE(dialog, nullptr);
    const QString currency = AppProviders::user().currency();
    std::vector<std::pair<QString, QString>> shown;
    for (QFrame *card : dialog->findChildren<QFrame *>(QStringLiteral("rankCard")))
        if (card->isVisible())
            shown.push_back({card->findChild<QLabel *>(QStringLiteral("rankName"))->text(),
                             card->findChild<QLabel *>(QStringLiteral("rankAmount"))->text()});
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("چای"), QStringLiteral("۵۶۰,۰۰۰ ") + currency},
        {QStringLiteral("چای بدون شکر"), QStringLiteral("۲۸۰,۰۰۰ ") + currency}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dialog->totalTexts().value(2), QStringLiteral("۸۴۰,۰۰۰ ") + currency);
    EXPECT_EQ(dialog->netSalesText(), QString()) << "the ranking's total is the net sales";
    dialog->close();
}

// A ranking entry's quantity reads as stored: 0.3335 of saffron at 52,501 reads
// "۰.۳۳۳۵ عدد" beside its 17,509, not 0.33.
TEST_F(AnalyticsScreenTest, ARankedQuantityReadsAsStored)
{
    putOrder(order(at(2024, 5, 10, 9), {line("S", "Saffron", 52501, 0.3335)}, {}), QStringLiteral("o1"));
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    ItemRankingDialog *dialog = openRankingList(screen);
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (QFrame *card : dialog->findChildren<QFrame *>(QStringLiteral("rankCard")))
        for (QLabel *label : card->findChildren<QLabel *>())
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("🛍 ۰.۳۳۳۵ عدد"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("۱۷,۵۰۹ ") + AppProviders::user().currency())) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog->totalTexts().value(1), QStringLiteral("۰.۳۳۳۵"));
    dialog->close();
}

// A period where a return takes more of a ware than was sold in it leaves that entry below
// zero: the other entries' shares are of what was sold (the positive entries' sum), so none
// passes 100% and they add up to 100; the entry below zero has no share. Each bar draws the
// share its text reads.
TEST_F(AnalyticsScreenTest, ARankingWithAnEntryBelowZeroGivesSharesOfWhatWasSold)
{
    putOrder(order(at(2024, 5, 10, 9), {line("C", "Cake", 100000, 1)}, {pay(PayMethod::cash, 100000)}), QStringLiteral("o1"));
    putOrder(order(at(2024, 5, 10, 10), {line("T", "Tea", 100000, 1)}, {pay(PayMethod::cash, 100000)}), QStringLiteral("o2"));
    auto sale = bill(at(2024, 5, 10, 11), {QStringLiteral("sale")}, {ware("M", "Mug", 50000, 1)}, {});
    sale->billId = QStringLiteral("b1");
    YurnBoxes::getBills().put("b1", sale);
    // Two mugs of an earlier day's sale brought back today.
    auto back = bill(at(2024, 5, 10, 12), {QStringLiteral("sale"), false, true}, {ware("M", "Mug", 50000, 2)}, {});
    back->billId = QStringLiteral("b2");
    YurnBoxes::getBills().put("b2", back);
    auto *screen = open<AnalyticsScreen>(QStringLiteral("/analytics-screen"));
    ASSERT_NE(screen, nullptr);
    ItemRankingDialog *dialog = openRankingList(screen);
    ASSERT_NE(dialog, nullptr);
    struct Shown {
        QString name, share;
        int bar;
    };
    std::vector<Shown> shown;
    for (QFrame *card : dialog->findChildren<QFrame *>(QStringLiteral("rankCard")))
        if (card->isVisible())
            shown.push_back({card->findChild<QLabel *>(QStringLiteral("rankName"))->text(),
                             card->findChild<QLabel *>(QStringLiteral("rankShare"))->text(),
                             card->findChild<QProgressBar *>()->value()});
    ASSERT_EQ(shown.size(), 3u);
    const std::vector<std::tuple<QString, double>> expected{
        {QStringLiteral("Cake"), 50}, {QStringLiteral("Tea"), 50}, {QStringLiteral("Mug"), 0}};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto &[name, share] = expected[i];
        EXPECT_EQ(shown[i].name, name);
        EXPECT_EQ(shown[i].share, utils::showNumber(share, 1) + QStringLiteral("٪ از کل فروش")) << name.toStdString();
        EXPECT_EQ(shown[i].bar, int(share * 10)) << name.toStdString() << ": the bar draws the share its text reads";
    }
    dialog->close();
}

// The wide home shows the analytics beside its cards. Once a role that denies them is
// logged in, the card shows the notice over an empty page: the report is not built, so
// nothing it reads from the store (the period's net profit) is drawn under the cover.
TEST_F(AnalyticsScreenTest, ARoleDeniedTheAnalyticsSeesNoFigureUnderTheNotice)
{
    putOrder(order(at(2024, 5, 10, 9), {line("A", "چای", 731599, 1)}, {pay(PayMethod::cash, 731599)}),
             QStringLiteral("o1"));
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->isPanelShown());
    // What every widget of the panel's section paints, each drawn on its own as the
    // screen draws it (a cover over the section does not hide it here).
    auto paintedUnderTheCover = [&] {
        QStringList texts;
        QWidget *section = home->sectionView();
        if (!section)
            return texts;
        QList<QWidget *> widgets{section};
        widgets += section->findChildren<QWidget *>();
        for (QWidget *w : widgets)
            if (w->isVisible() && !w->graphicsEffect())
                texts += painted_text::lines(w);
        texts.removeAll(QString());
        return texts;
    };
    auto reach = [&](int card) {
        walk::click(home->card(card));
        testing_store::drainEvents();
        return home->selectedIndex() == card;
    };

    ASSERT_TRUE(reach(5));
    ASSERT_FALSE(home->isSectionDenied());
    QWidget *section = home->sectionView();
    auto *report = qobject_cast<AnalyticsScreen *>(section);
    if (!report && section)
        report = section->findChild<AnalyticsScreen *>();
    ASSERT_NE(report, nullptr);
    const QString profit = report->heroValue();
    ASSERT_EQ(profit, QStringLiteral("۷۳۱,۵۹۹"));
    EXPECT_TRUE(paintedUnderTheCover().join(u'\n').contains(profit)) << "the allowed report shows the profit";

    // A cashier whose role denies the analytics logs in.
    shell_test::logInACashierDenied(QStringLiteral("/analytics-screen"));

    for (const int card : {5, 4, 5}) {
        SCOPED_TRACE(card);
        ASSERT_TRUE(reach(card));
        if (card != 5)
            continue;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(home->isSectionDenied());
        EXPECT_EQ(denials, 0) << "the panel shows the notice, not the dialog";
        EXPECT_TRUE(walk::find(QStringLiteral("noAccessNotice"), home)) << "the notice covers the section";
        EXPECT_TRUE(home->findChildren<AnalyticsScreen *>().isEmpty()) << "the report was built under the notice";
        const QStringList painted = paintedUnderTheCover();
        EXPECT_TRUE(painted.isEmpty()) << painted.join(u'|').toStdString();
        EXPECT_FALSE(painted_text::lines(home).join(u'\n').contains(profit));
    }
}

