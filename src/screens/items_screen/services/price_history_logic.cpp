/*
 * Works out the texts, switches and chart points of a price history from its entries. The
 * functions keep no state. Those that take sorted entries do not check the order, so the list has
 * to pass through sorted first. levelValue is the one place that maps a level number to a price
 * field, and the other functions read prices through it.
 */
#include "screens/items_screen/services/price_history_logic.h"

#include <algorithm>
#include <cmath>

#include "common/time/jalali_tools.h"
#include "constants/utils.h"

namespace PriceHistoryLogic {

namespace {
QString dateOf(const PriceHistory &e)
{
    // The conversion to local time comes before the day is taken, so an entry near midnight gets
    // the user's own date.
    return JalaliTools::formatDigits(DateTimes::toQDateTime(e.date).toLocalTime().date());
}
} // namespace

QList<PriceHistory> sorted(const QList<PriceHistory> &entries)
{
    QList<PriceHistory> out = entries;
    std::stable_sort(out.begin(), out.end(), [](const PriceHistory &a, const PriceHistory &b) {
        return DateTimes::micros(a.date) < DateTimes::micros(b.date);
    });
    return out;
}

std::optional<double> levelValue(const PriceHistory &entry, int level)
{
    switch (level) {
    case 0: return entry.sale;
    case 1: return entry.sale2;
    case 2: return entry.sale3;
    case 3: return entry.sale4;
    case 4: return entry.sale5;
    default: return std::nullopt;
    }
}

bool levelHasValues(const QList<PriceHistory> &entries, int level)
{
    return std::any_of(entries.begin(), entries.end(), [level](const PriceHistory &e) {
        // A missing price counts as 0, so a level holding only empty or zero prices gives false.
        return levelValue(e, level).value_or(0) > 0;
    });
}

std::array<bool, levelCount> initialSwitches(const QList<PriceHistory> &entries)
{
    std::array<bool, levelCount> on{};
    on[0] = true;
    for (int level = 1; level < levelCount; ++level)
        on[level] = levelHasValues(entries, level);
    return on;
}

double change(const QList<PriceHistory> &sortedEntries, int index, int level)
{
    // The first entry has nothing before it, and an index outside the list ends here too.
    if (index <= 0 || index >= sortedEntries.size())
        return 0;
    const auto now = levelValue(sortedEntries[index], level);
    const auto before = levelValue(sortedEntries[index - 1], level);
    // Only the neighbouring entry is compared: with prices 100, none, 120 both later entries give
    // 0, which changeText shows as no text.
    if (!now || !before)
        return 0;
    return *now - *before;
}

QString changeText(double d)
{
    if (d > 0)
        return QStringLiteral(" (+") + utils::addSeparator(d) + QLatin1Char(')');
    // No sign is added here, since the negative number is passed on as it is.
    if (d < 0)
        return QStringLiteral(" (") + utils::addSeparator(d) + QLatin1Char(')');
    return QString();
}

QString footer(const QList<PriceHistory> &s)
{
    if (s.isEmpty())
        return QString();
    if (s.size() == 1)
        return QStringLiteral("تاریخ ثبت: ") + dateOf(s.first());
    return QStringLiteral("بازه نمایش: از ") + dateOf(s.first()) + QStringLiteral(" تا ") + dateOf(s.last())
        + QStringLiteral(" (") + utils::showCount(s.size()) + QStringLiteral(" ثبت)");
}

QString rowDate(const PriceHistory &entry)
{
    const QDateTime local = DateTimes::toQDateTime(entry.date).toLocalTime();
    return dateOf(entry) + QStringLiteral(" - ") + JalaliTools::clockTime(local.time());
}

QList<Point> series(const QList<PriceHistory> &s, int level)
{
    QList<Point> out;
    out.reserve(s.size());
    // No entry is skipped, so point i belongs to entry i; pointTip depends on this.
    for (const PriceHistory &e : s)
        out.append({DateTimes::toQDateTime(e.date).toMSecsSinceEpoch(), levelValue(e, level).value_or(0)});
    return out;
}

QString pointTip(const QList<PriceHistory> &sortedEntries, int level, const QString &levelName, double msecs)
{
    const QList<Point> points = series(sortedEntries, level);
    if (points.isEmpty())
        return {};
    int nearest = 0;
    // The strict comparison keeps the earlier entry on a tie. With points at 1000 and 2000, a
    // pointer at 1500 stays on the first, and 1600 picks the second (400 against 600).
    for (int i = 1; i < points.size(); ++i)
        if (std::abs(double(points[i].msecs) - msecs) < std::abs(double(points[nearest].msecs) - msecs))
            nearest = i;
    return levelName + QLatin1Char('\n') + utils::addSeparator(points[nearest].value) + QLatin1Char('\n')
        + rowDate(sortedEntries[nearest]);
}

} // namespace PriceHistoryLogic
