#include "screens/analytics/services/ranking_view.h"
#include "constants/extensions.h"
#include "constants/utils.h"

#include <algorithm>
#include <cmath>

RankingView::Result RankingView::build(const QList<ItemSaleRank> &ranking, const QString &search, SortType sort,
                                       FilterType filter)
{
    Result result;
    const QString needle = search.toLower();
    for (const ItemSaleRank &entry : ranking) {
        if (!needle.isEmpty() && !entry.name.toLower().contains(needle) && !entry.category.toLower().contains(needle))
            continue;
        if (filter == FilterType::items && !entry.isMenuItem)
            continue;
        if (filter == FilterType::wares && entry.isMenuItem)
            continue;
        result.entries.append(entry);
    }
    if (sort == SortType::revenue) {
        std::stable_sort(result.entries.begin(), result.entries.end(),
                         [](const ItemSaleRank &a, const ItemSaleRank &b) { return a.amount > b.amount; });
    } else {
        std::stable_sort(result.entries.begin(), result.entries.end(),
                         [](const ItemSaleRank &a, const ItemSaleRank &b) { return a.quantity > b.quantity; });
    }
    result.count = int(result.entries.size());
    for (const ItemSaleRank &entry : result.entries) {
        result.quantitySum += entry.quantity;
        result.amountSum += entry.amount;
    }
    // Each share is of what the listed entries sold, whatever the order discounts took off
    // the net sales and whatever a return left below zero.
    shareSold(result.entries);
    return result;
}

QString RankingView::cleanNumber(double value)
{
    return NumFormatting::quantity(value);
}

double RankingView::barShare(double percent) { return std::clamp(percent, 0.0, 100.0); }
