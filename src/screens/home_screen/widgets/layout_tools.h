#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QLayout;

namespace LayoutTools {

// Takes every item out of a layout; its widgets are deleted once control returns to
// the event loop (a widget may be the sender of the signal being handled).
void clearLayout(QLayout *layout);

// A bold label, its font scaled, in the given colour (the palette's text colour when
// invalid).
QLabel *boldLabel(const QString &text, double scale = 1.0, const QColor &color = QColor());

} // namespace LayoutTools
