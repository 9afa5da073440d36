#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include "screens/analytics/services/analytics_calculator.h"

class QChart;
class QChartView;
class QLineSeries;
class QCategoryAxis;
class QValueAxis;

// The line chart of the report: the sales and the money received with each record over
// the period, on a time axis labelled with Jalali dates.
class SalesChart : public QWidget {
    Q_OBJECT
public:
    explicit SalesChart(QWidget *parent = nullptr);

    // Shows the two point lists (sorted by date here) over the period.
    void setData(QList<ChartData> salesPoints, QList<ChartData> receiptPoints, const ReportPeriod &period);

    QLineSeries *salesSeries() const { return m_sales; }
    QLineSeries *receiptSeries() const { return m_receipts; }
    QCategoryAxis *timeAxis() const { return m_timeAxis; }

    // The labels of the time axis: Jalali days in Persian digits, at most `count` of
    // them, evenly spread from the period's start to its last day.
    static QList<QPair<qint64, QString>> timeLabels(const ReportPeriod &period, int count);

private:
    QChart *m_chart;
    QChartView *m_view;
    QLineSeries *m_sales;
    QLineSeries *m_receipts;
    QCategoryAxis *m_timeAxis;
    QValueAxis *m_valueAxis;
};
