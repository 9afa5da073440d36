#pragma once

#include <QFrame>
#include <QHash>
#include <QList>

#include <array>

#include "models/price_history.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The price history of an item or raw ware: a line chart over time or a list of entries
// with the change against the entry before, with a switch per price level. Reads the
// list only. An empty list shows nothing.
class PriceHistoryWidget : public QFrame {
    Q_OBJECT
public:
    explicit PriceHistoryWidget(const QList<PriceHistory> &entries, QWidget *parent = nullptr);

    // A different list resets the level switches; the mode stays.
    void setEntries(const QList<PriceHistory> &entries);

    int mode() const { return m_mode; }
    void setMode(int mode);
    bool levelOn(int level) const { return m_on[level]; }
    void setLevelOn(int level, bool on);
    // The level switches shown (level numbers, in order).
    QList<int> shownLevels() const;
    QPushButton *levelChip(int level) const { return m_chips[level]; }
    QPushButton *chartButton() const { return m_chartButton; }
    QPushButton *listButton() const { return m_listButton; }

    QString footerText() const;
    // Texts of the list rows, newest first: the date line, then the badges.
    QList<QStringList> rowTexts() const;
    QChart *chart() const { return m_chart; }
    // The days written under the chart (Jalali days; every day before the chart is laid
    // out), or the labels of its value axis (prices).
    QStringList axisLabels(Qt::Orientation which = Qt::Horizontal) const;

    static QColor levelColor(int level);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tip for the pointer at `at` in the chart view's viewport: the entry of the point
    // under it, or of the line under it (the entry nearest along the line); empty for none.
    QString tipAt(const QPoint &at) const;
    void fitDayLabels();
    void rebuild();
    void rebuildChart();
    void rebuildList();
    QList<PriceHistory> m_sorted;
    int m_mode = 0;
    bool m_hiddenEmpty = false;
    std::array<bool, 5> m_on{};
    std::array<QPushButton *, 5> m_chips{};
    QPushButton *m_chartButton = nullptr;
    QPushButton *m_listButton = nullptr;
    QStackedWidget *m_stack = nullptr;
    QChartView *m_chartView = nullptr;
    QChart *m_chart = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_footer = nullptr;
    QList<QStringList> m_rowTexts;
    // The chart's lines and the price level each draws.
    QHash<QLineSeries *, int> m_levels;
    // The days of the entries, oldest first, and those the time axis labels.
    struct DayLabel {
        double msecs = 0;
        QString text;
    };
    QList<DayLabel> m_days;
    QList<int> m_shownDays;
    QList<QGraphicsSimpleTextItem *> m_dayItems;
    QCategoryAxis *m_dayAxis = nullptr;
    bool m_fitting = false;
};
