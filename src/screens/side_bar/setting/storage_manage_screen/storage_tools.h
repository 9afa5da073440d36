#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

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

// Deletes them; returns how many were deleted.
int deleteInRange(Kind kind, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

int deleteWares(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
int deleteItems(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
int deleteOrders(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
int deleteBills(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

} // namespace StorageTools
