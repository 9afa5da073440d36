#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "models/price_history.h"

// What the price history view shows, worked out without widgets: the entries oldest
// first, which levels have prices, the change of each price against the entry before,
// the footer line and the chart's points.
namespace PriceHistoryLogic {

constexpr int levelCount = 5;

// The entries by date, oldest first (entries of one moment keep their order).
QList<PriceHistory> sorted(const QList<PriceHistory> &entries);

// The price of a level (0..4) in an entry; none when the entry has none.
std::optional<double> levelValue(const PriceHistory &entry, int level);

// Whether some entry has a price above 0 at this level.
bool levelHasValues(const QList<PriceHistory> &entries, int level);

// Level 0 on; each other level on when it has values.
std::array<bool, levelCount> initialSwitches(const QList<PriceHistory> &entries);

// This entry's price less the entry before it (in `sortedEntries`) at that level; 0
// when there is no entry before or either has no price there.
double change(const QList<PriceHistory> &sortedEntries, int index, int level);
// " (+۲۰)", " (-۲۰)" or nothing for no change.
QString changeText(double change);

// "تاریخ ثبت: <date>" for one entry, "بازه نمایش: از <oldest> تا <newest> (<n> ثبت)" for
// more; empty for none. Dates as Jalali digits.
QString footer(const QList<PriceHistory> &sortedEntries);

// The date and the time of an entry: "۱۴۰۳/۰۱/۰۱ - ۱۰:۰۵".
QString rowDate(const PriceHistory &entry);

struct Point {
    qint64 msecs = 0;
    double value = 0;
};
// The chart points of a level: one per entry, a missing price counting 0.
QList<Point> series(const QList<PriceHistory> &sortedEntries, int level);

// The tooltip of a level's chart line for the pointer at time `msecs`: the entry nearest
// to it (a point the line passes between two entries is no price of its own), as three
// lines: the level's name, its price grouped, the entry's date. Empty with no entries.
QString pointTip(const QList<PriceHistory> &sortedEntries, int level, const QString &levelName, double msecs);

} // namespace PriceHistoryLogic
