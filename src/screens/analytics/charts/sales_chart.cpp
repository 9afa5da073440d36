/*
 * Plots two money series over a report period as lines sharing one time axis and one value axis.
 * The constructor builds the chart once, with empty series and unlabelled axes. Each setData call
 * then replaces the points, the date labels and the value range together, so the widget can be
 * refilled for another period. Moments are held as milliseconds since the epoch throughout, in the
 * points, the labels and the axis range, which is what lets them line up. Hovering or clicking
 * goes the other way: pointText turns a chart position back into a day and an amount.
 */
#include "screens/analytics/charts/sales_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QCursor>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/time/jalali_tools.h"
#include "common/widgets/value_axis.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

namespace {

void sortByDate(QList<ChartData> &points)
{
    // A line series joins its points in list order, so unsorted days would make the line run
    // backwards. The stable sort keeps points of the same date in the order they were given.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartData &a, const ChartData &b) { return a.date < b.date; });
}

// A double holds today's epoch milliseconds exactly, so the conversion loses nothing and pointText
// can get the day back from x.
QList<QPointF> toPoints(const QList<ChartData> &points)
{
    QList<QPointF> out;
    out.reserve(points.size());
    for (const ChartData &p : points)
        out.append(QPointF(double(p.date.toMSecsSinceEpoch()), p.value));
    return out;
}

} // namespace

SalesChart::SalesChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesChart"));
    m_chart = new QChart;
    m_chart->setTitle(QStringLiteral(" نمودار وضعیت معاملات "));
    m_chart->setTitleBrush(QColor(0xEE, 0xEE, 0xEE));
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(500);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setLabelColor(QColor(0xEE, 0xEE, 0xEE));
    m_chart->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    m_chart->setLocalizeNumbers(true);

    m_sales = new QLineSeries;
    m_sales->setName(QStringLiteral("فروش"));
    m_sales->setPen(QPen(QColor(0x5C, 0x6B, 0xC0), 2)); // indigo
    m_receipts = new QLineSeries;
    m_receipts->setName(QStringLiteral("درآمد"));
    m_receipts->setPen(QPen(QColor(0xE5, 0x39, 0x35), 2)); // red
    m_chart->addSeries(m_sales);
    m_chart->addSeries(m_receipts);

    m_timeAxis = new QCategoryAxis;
    // Puts each label at its own value; by default a category axis centres it between two category
    // ends, which would shift the dates.
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_timeAxis->setLabelsColor(QColor(0xCC, 0xCC, 0xCC));
    m_timeAxis->setGridLineColor(QColor(255, 255, 255, 30));
    // Categories at round values, so each label is a figure as the rest of the program
    // writes it: grouped, in Persian digits.
    m_valueAxis = new QCategoryAxis;
    m_valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_valueAxis->setLabelsColor(QColor(0xCC, 0xCC, 0xCC));
    m_valueAxis->setLinePen(QPen(Qt::transparent));
    m_valueAxis->setGridLineColor(QColor(255, 255, 255, 30));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    // attachAxis works only once both the series and the axis belong to the chart, so this has to
    // follow the addSeries and addAxis calls.
    for (QLineSeries *series : {m_sales, m_receipts}) {
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
    }

    for (QLineSeries *series : {m_sales, m_receipts}) {
        // Hover and click share this handler. It reads m_view through this when it runs, so it may
        // be created before the view exists. The text stays in m_lastTip after the tooltip is
        // hidden.
        const auto show = [this, series](const QPointF &point) {
            m_lastTip = pointText(series, point);
            if (!m_lastTip.isEmpty())
                QToolTip::showText(QCursor::pos(), m_lastTip, m_view);
        };
        connect(series, &QLineSeries::hovered, this, [show](const QPointF &point, bool entered) {
            if (entered)
                show(point);
            else
                QToolTip::hideText();
        });
        connect(series, &QLineSeries::clicked, this, show);
    }

    // The view takes ownership of the chart, and the chart owns its series and axes.
    m_view = new QChartView(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    // Only the view itself is see-through: a bare rule would also reach the tooltip shown
    // over it (an empty black box), which keeps a look of its own on the dark page.
    m_view->setStyleSheet(QStringLiteral("QChartView{background:transparent;}"
                                         "QToolTip{color:#FFFFFF;background-color:#37474F;border:1px solid #FFC107;"
                                         "border-radius:6px;padding:4px 6px;}"));
    m_view->setLayoutDirection(Qt::LeftToRight); // time runs left to right
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
}

QList<QPair<qint64, QString>> SalesChart::timeLabels(const ReportPeriod &period, int count)
{
    QList<QPair<qint64, QString>> labels;
    const QDate first = period.start.date();
    const QDate last = AnalyticsPeriod::lastDay(period);
    const qint64 days = std::max<qint64>(0, first.daysTo(last));
    // There is never more than one step per day, so no day is labelled twice. A one-day period
    // gives 0 steps and a single label.
    const int steps = int(std::min<qint64>(days, std::max(1, count - 1)));
    for (int i = 0; i <= steps; ++i) {
        // Multiplying before dividing spreads the rounding. With 10 days between first and last
        // and a count of 5, steps is 4 and the offsets are 0, 2, 5, 7 and 10, so the last day is
        // always reached.
        const QDate day = steps == 0 ? first : first.addDays(days * i / steps);
        labels.append({QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch(), JalaliTools::formatDigits(day)});
    }
    return labels;
}

QString SalesChart::pointText(QLineSeries *series, const QPointF &at) const
{
    const QList<QPointF> points = series->points();
    if (points.isEmpty())
        return QString();
    // The reported position can lie on the line between two points, so it snaps to the closest one
    // by time alone, ignoring the height. Exactly halfway, the earlier point wins.
    const auto nearest = std::min_element(points.begin(), points.end(), [&at](const QPointF &a, const QPointF &b) {
        return std::abs(a.x() - at.x()) < std::abs(b.x() - at.x());
    });
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(nearest->x())).date();
    QString text = series->name() + QStringLiteral(": ") + MoneyRule::text(nearest->y());
    const QString currency = AppProviders::user().currency();
    if (!currency.isEmpty())
        text += QLatin1Char(' ') + currency;
    return text + QLatin1Char('\n') + JalaliTools::formatDigits(day);
}

QList<double> SalesChart::valueTicks(double low, double high, int count)
{
    return ValueAxis::ticks(low, high, count);
}

void SalesChart::setData(QList<ChartData> salesPoints, QList<ChartData> receiptPoints, const ReportPeriod &period)
{
    // The lists are taken by value, so sorting them leaves the caller's own lists as they were.
    sortByDate(salesPoints);
    sortByDate(receiptPoints);
    m_sales->replace(toPoints(salesPoints));
    m_receipts->replace(toPoints(receiptPoints));

    // The old labels must go first: a category axis ignores a label it already has, and accepts a
    // new one only if its value lies above the last. timeLabels returns them in ascending order
    // for that reason.
    const auto oldLabels = m_timeAxis->categoriesLabels();
    for (const QString &label : oldLabels)
        m_timeAxis->remove(label);
    // Allows about 110 pixels for each label: a width of 770 gives 7, and anything under 330 gives
    // 2. The width is read at this call, so resizing alone does not change the labels.
    const int labelCount = std::max(2, width() / 110);
    for (const auto &[at, text] : timeLabels(period, labelCount))
        m_timeAxis->append(text, double(at));
    m_timeAxis->setStartValue(double(period.start.toMSecsSinceEpoch()));
    // The range comes from the period and not from the points, so days without data still take up
    // their space.
    m_timeAxis->setRange(double(period.start.toMSecsSinceEpoch()), double(period.end.toMSecsSinceEpoch()));

    // Both limits start at 0, so the zero line stays in range: values of 200 and 500 give 0 to
    // 500, and adding -100 gives -100 to 500. Empty lists leave both at 0.
    double low = 0;
    double high = 0;
    for (const QList<ChartData> *list : {&salesPoints, &receiptPoints}) {
        for (const ChartData &p : *list) {
            low = std::min(low, p.value);
            high = std::max(high, p.value);
        }
    }
    ValueAxis::fill(m_valueAxis, low, high, 5);
}
