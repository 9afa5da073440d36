#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Icons of the item and raw-ware lists that the kit does not draw: "tag", "category",
// "apps", "grid", "list", "print", "drink", "box", "fastfood", "history", "chart",
// "radio_on", "radio_off", "check". Any other name is passed to the kit's icons, and
// the kit's icons pass these names here.
namespace ListIcons {

bool draws(const QString &name);
QPixmap pixmap(const QString &name, const QColor &color, int size);
QIcon icon(const QString &name, const QColor &color, int size = 24);

} // namespace ListIcons
