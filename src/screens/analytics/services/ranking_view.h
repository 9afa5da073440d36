#pragma once

#include <QList>
#include <QString>

#include "screens/analytics/services/analytics_calculator.h"

// What the ranking dialog lists: the period's ranking narrowed by a search text and a
// kind, ordered by amount or quantity, with totals over what is listed; each entry's
// percent is its share of what the listed entries sold (their positive amounts' sum), so
// it is never above 100, and an entry at or below zero (returns beyond sales) has none.
class RankingView {
public:
    enum class SortType { revenue, quantity };
    enum class FilterType { all, items, wares };

    struct Result {
        QList<ItemSaleRank> entries;
        int count = 0;
        double quantitySum = 0;
        double amountSum = 0;
    };

    static Result build(const QList<ItemSaleRank> &ranking, const QString &search, SortType sort, FilterType filter);

    // A quantity as text, to its decimals (NumFormatting::quantity): 0.3335 reads ۰.۳۳۳۵.
    static QString cleanNumber(double value);

    // The share shown on a bar and in its text: percent clamped to 0..100.
    static double barShare(double percent);
};
