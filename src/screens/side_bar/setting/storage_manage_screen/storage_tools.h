#pragma once

#include <QDateTime>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

#include "services/large_write/large_write.h"

// Bulk removal of old records by date: raw wares and menu items by their creation
// date, orders by their order date, bills by their bill date. A record is removed
// when its date lies strictly after the start and strictly before the end; without
// a start or an end nothing is removed. Nothing else changes (stock is not given back).
namespace StorageTools {

enum class Kind { wares, items, orders, bills };

// The kinds as the screen offers them, in order: "کالاها", "آیتم‌ها", "سفارش‌ها", "فاکتورها".
QStringList kindLabels();
std::optional<Kind> kindFromLabel(const QString &label);

bool inRange(qint64 microsSinceEpoch, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

// How many records of a kind the range holds (shown before deleting).
int countInRange(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

// "از ۱۴۰۲/۰۱/۰۱ تا پایان ۱۴۰۲/۰۱/۰۹": the days a range covers, as the person chose them.
QString rangeText(const QDate &first, const QDate &last);

// Deletes them, a bounded batch at a time, as one change (LargeWrite); returns how many
// were deleted. Throws when a write fails: LargeWrite::PartlyDone once some were deleted
// (they stay deleted; the rest are deleted by running it again or at the next start).
int deleteInRange(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

// How a range deletion that a crash or a full disk cut is finished at start.
std::map<std::string, LargeWrite::Kind> largeWriteKinds();

int deleteWares(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
int deleteItems(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
int deleteOrders(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
int deleteBills(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

} // namespace StorageTools
