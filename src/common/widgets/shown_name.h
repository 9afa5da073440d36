#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// A typed name (an item's, a ware's) drawn in a list row or a tile, as it was typed: its
// words wrap between one another, never inside one (a word wider than the whole width is
// the only one cut), its brackets and ends stay where they were typed whatever the
// direction around it, and a name longer than the lines it has ends in "…" after its last
// whole letter. Markup in it ("<b>") is letters like any other.
//
//   const QStringList lines = ShownName::lines(item.name, font, rect.width(), 2);
//   ShownName::paint(painter, rect, Qt::AlignRight | Qt::AlignVCenter, font, lines);
namespace ShownName {

// The lines `typed` shows in `width` with at most `maxLines` (each an isolated run, cut
// ones ending in "…"); none for an empty name.
QStringList lines(const QString &typed, const QFont &font, double width, int maxLines);

// The lines above drawn one under another inside `rect`, each at the edge `align` names
// (Qt::AlignRight or Qt::AlignLeft, taken as is whatever the painter's direction; the
// lines together centred, at the top or at the bottom of the rect as `align` says).
void paint(QPainter &p, const QRectF &rect, Qt::Alignment align, const QFont &font, const QStringList &lines);

} // namespace ShownName
