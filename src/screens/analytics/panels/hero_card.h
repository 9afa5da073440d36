#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The period's profit or loss: the result in large type on a green or red card, with net
// sales, costs and money received beneath it.
class HeroCard : public QWidget {
    Q_OBJECT
public:
    explicit HeroCard(QWidget *parent = nullptr);

    void setFigures(double netProfit, double netSales, double totalCosts, double treasury, const QString &currency);
    QString title() const;
    QString value() const;
    QToolButton *infoButton() const { return m_info; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_profit = true;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_value;
    QLabel *m_currency;
    QToolButton *m_info;
    QList<QLabel *> m_subValues;
};

// The sales of each user as a pie beside a legend that names each user with the amount;
// empty when no user sold anything.
class UserSalesPie : public QWidget {
    Q_OBJECT
public:
    explicit UserSalesPie(QWidget *parent = nullptr);
    // Shows the users whose total is above zero; returns how many slices there are.
    int setSales(const QList<std::pair<QString, double>> &sales);
    int sliceCount() const { return m_slices; }

private:
    // The view's least height (the pie's room), and what the legend takes beside its lines.
    static constexpr int kLeastHeight = 280;
    static constexpr double kLegendLineSpacing = 8;
    static constexpr int kLegendFrame = 80;

    class QChart *m_chart;
    class QChartView *m_view;
    class QPieSeries *m_series;
    int m_slices = 0;
};
