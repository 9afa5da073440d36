#pragma once

#include <QString>

class QObject;

// Turn stored codes into the texts shown to the user, in the active interface language
// (Persian under the fixed locale). A code that a table lacks gives its fallback row.
namespace translators {

// Currency code to its name ("IRR" row for unknown codes).
QString currencyTranslate(const QObject *context, const QString &code);

// Unit code or Persian unit word to its label ("piece" for unknown units).
QString unitTranslate(const QObject *context, const QString &unit);

// List sort key to its label ("modifiedDate" for unknown keys).
QString sortTranslate(const QObject *context, const QString &key);

// Ware-list document template key to its label ("custom" for other keys).
QString printTypeTranslate(const QObject *context, const QString &key);

// Bill type to its label ("cost" for anything but "sale").
QString billTypeTranslate(const QObject *context, const QString &type);

} // namespace translators
