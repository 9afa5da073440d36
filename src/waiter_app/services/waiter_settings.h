#pragma once

#include <QString>
#include <QStringList>

// The order-taker's own settings kept in the shop record.
namespace WaiterSettings {

QStringList currencies();
QStringList fonts();
// The default-discount field after an edit: an entry read (Persian digits too) as more
// than 100 becomes "99"; anything else stays as typed.
QString clampDiscount(const QString &typed);

} // namespace WaiterSettings
