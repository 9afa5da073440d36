#pragma once

#include <QList>
#include <QWidget>

#include <memory>

#include "screens/analytics/services/analytics_calculator.h"

class AnalyticsLedger;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class SalesChart;
class ItemRankingDialog;
class AnalyticsGuideDialog;
class HeroCard;
class UserSalesPie;

// The financial report of a period: the period selector, the profit or loss, the ranking
// banner, four cards of figures, the sales chart and the sales of each user. It
// recomputes whenever orders, bills or other expenses change, and writes nothing.
class AnalyticsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsScreen(QWidget *parent = nullptr);
    ~AnalyticsScreen() override;

    DatePreset preset() const { return m_preset; }
    const ReportPeriod &period() const { return m_period; }
    // The period's figures as shown (shownFigures of the ledger's summary).
    const AnalyticsSummary &summary() const { return m_summary; }

    void applyPreset(DatePreset preset);
    void setCustomRange(const QDate &first, const QDate &last);
    // Opens the Jalali range picker; a confirmed range becomes the custom period.
    void pickCustomDateRange();
    // Recomputes now (changes of the boxes do it once, on the next turn of the loop).
    void recompute();

    ItemRankingDialog *openRanking();
    AnalyticsGuideDialog *openGuide();

    // What the screen shows, for tests and screenshots.
    QString periodText() const;
    QString heroTitle() const;
    QString heroValue() const;
    bool chartShown() const;
    bool pieShown() const;
    QStringList figureTexts() const; // every row of the four cards: "label|value"
    bool cardsPaired() const { return m_paired; }
    int recomputeCount() const { return m_recomputes; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRecompute();
    void showSummary(const AnalyticsSummary &summary);
    void placeCards();
    void ensureChart();
    QWidget *buildPeriodCard();
    QWidget *buildBanner();
    QWidget *buildFigureCard(int index);

    ReportPeriod m_period;
    DatePreset m_preset = DatePreset::today;
    AnalyticsSummary m_summary;
    int m_recomputes = 0;
    bool m_paired = true;
    bool m_pending = false;

    AnalyticsLedger *m_ledger = nullptr;
    QPushButton *m_periodButton = nullptr;
    QButtonGroup *m_chips = nullptr;
    HeroCard *m_hero = nullptr;
    QWidget *m_bannerTiles = nullptr;
    QWidget *m_cardsHolder = nullptr;
    QGridLayout *m_cardsGrid = nullptr;
    QList<QWidget *> m_cards;
    struct Row {
        QLabel *label;
        QLabel *value;
        QLabel *unit;
    };
    QList<QList<Row>> m_rows;
    QStackedWidget *m_chartStack = nullptr;
    QWidget *m_chartCard = nullptr;
    SalesChart *m_chart = nullptr; // made after the first frame (ensureChart)
    bool m_chartPending = false; // the summary's points wait for the chart
    bool m_chartQueued = false;
    UserSalesPie *m_pie = nullptr;
    QWidget *m_pieCard = nullptr;
};
