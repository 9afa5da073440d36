#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include "screens/analytics/services/analytics_calculator.h"

class QChart;
class QChartView;
class QLineSeries;
class QCategoryAxis;

// The line chart of the report: the sales and the money received on each day of the
// period, on a time axis labelled with Jalali dates and a value axis of grouped Persian
// figures. Pointing at a point (or clicking it) shows its day and amount in a tooltip.
class SalesChart : public QWidget {
    Q_OBJECT
public:
    explicit SalesChart(QWidget *parent = nullptr);

    // Shows the two point lists (sorted by date here) over the period.
    void setData(QList<ChartData> salesPoints, QList<ChartData> receiptPoints, const ReportPeriod &period);

    QLineSeries *salesSeries() const { return m_sales; }
    QLineSeries *receiptSeries() const { return m_receipts; }
    QCategoryAxis *timeAxis() const { return m_timeAxis; }
    QCategoryAxis *valueAxis() const { return m_valueAxis; }
    QChartView *view() const { return m_view; }

    // The tooltip of the data point of a series nearest to `at`, or empty without points.
    QString pointText(QLineSeries *series, const QPointF &at) const;
    // The text of the last tooltip shown.
    const QString &lastTip() const { return m_lastTip; }

    // Evenly spaced round values that cover [low, high], at most about `count` of them.
    static QList<double> valueTicks(double low, double high, int count);

    // The labels of the time axis: Jalali days in Persian digits, at most `count` of
    // them, evenly spread from the period's start to its last day.
    static QList<QPair<qint64, QString>> timeLabels(const ReportPeriod &period, int count);

private:
    QChart *m_chart;
    QChartView *m_view;
    QLineSeries *m_sales;
    QLineSeries *m_receipts;
    QCategoryAxis *m_timeAxis;
    QCategoryAxis *m_valueAxis;
    QString m_lastTip;
};
