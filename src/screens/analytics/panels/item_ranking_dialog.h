#pragma once

#include <QList>

#include <optional>
#include <utility>

#include "screens/analytics/panels/dark_dialog.h"
#include "screens/analytics/services/ranking_view.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

// The period's sales ranking as cards with rank, kind, category, amount, quantity and
// share of net sales; searchable, sortable and filtered by kind, with totals over what
// is listed.
class ItemRankingDialog : public DarkDialog {
    Q_OBJECT
public:
    explicit ItemRankingDialog(QList<ItemSaleRank> ranking, QWidget *parent = nullptr);

    // The period's net sales and its sales' roundings (AnalyticsSummary): while the whole
    // ranking is listed and its total is not the net sales, a line under the totals says
    // what lies between them (the rounding, the discounts on whole records) and the net
    // sales they come to.
    void setNetSales(double netSales, double salesRounding);
    // That line's text; empty while it is not shown.
    QString netSalesText() const;

    QLineEdit *searchField() const { return m_search; }
    void setSort(RankingView::SortType sort);
    void setFilter(RankingView::FilterType filter);
    const RankingView::Result &shown() const { return m_shown; }
    // The texts of the three totals: kinds, quantity, amount.
    QStringList totalTexts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeTotals();
    QWidget *rankCard(const ItemSaleRank &entry, int rank, const QString &currency) const;

    QList<ItemSaleRank> m_ranking;
    QString m_searchText;
    RankingView::SortType m_sort = RankingView::SortType::revenue;
    RankingView::FilterType m_filter = RankingView::FilterType::all;
    RankingView::Result m_shown;

    QLineEdit *m_search;
    QButtonGroup *m_sortGroup;
    QButtonGroup *m_filterGroup;
    QGridLayout *m_totalsGrid;
    QList<QWidget *> m_totalCards;
    QList<QLabel *> m_totalLabels;
    QList<QLabel *> m_totalValues;
    QScrollArea *m_listArea;
    QLabel *m_netSales;
    std::optional<std::pair<double, double>> m_netSalesFigures; // net sales, rounding
    bool m_wideTotals = true;
};
