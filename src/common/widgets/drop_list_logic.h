#pragma once

#include <QString>
#include <QStringList>

// The value rule of the kit's dropdown: the shown entry is the selected key when it is
// one of the keys, otherwise the first key; with no keys nothing is shown.
namespace DropListLogic {

// Index of the shown key, or -1 when there are no keys.
int currentIndex(const QStringList &items, const QString &selectedValue);

// The text of a key: its display text when a list of them is given, else the key.
QString displayText(const QStringList &items, const QStringList &translated, int index);

// The hint shown when there are no keys.
inline QString emptyHint() { return QStringLiteral("هیچ آیتمی"); }

} // namespace DropListLogic
