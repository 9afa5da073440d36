#include "common/widgets/band_list_view.h"

#include <QScrollBar>

#include <algorithm>

// Rows that fit only without the band keep the scroll bar shown: the list itself counts
// them as fitting and would hide the bar, the band would show it again, and each change of
// the viewport's width would lay the list out again, without end.
//
// The list lays itself out again whenever it likes (a row's data changed, the list's
// width changed while details opened beside it or over it): its own range ends without
// the band and would pull a list scrolled into the band back by the band. The place in
// the band is kept across such a layout.
void BandListView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    const int kept = bar->value();
    QListView::updateGeometries();
    const int beyond = contentsSize().height() + m_band - viewport()->height();
    const bool bandOnly = beyond > 0 && contentsSize().height() <= viewport()->height();
    const Qt::ScrollBarPolicy policy = bandOnly ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    if (beyond > 0) {
        bar->setRange(0, beyond);
        if (verticalScrollMode() == ScrollPerPixel && bar->value() < kept)
            bar->setValue(std::min(kept, beyond));
    }
}

void BandListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QListView::scrollTo(index, hint);
    if (!index.isValid() || verticalScrollMode() != ScrollPerPixel)
        return;
    const QRect row = visualRect(index);
    // How far the row reaches into the band; a row taller than what is left keeps its top.
    const int into = std::min(row.bottom() + 1 - (viewport()->height() - m_band), row.top());
    QScrollBar *bar = verticalScrollBar();
    if (into > 0)
        bar->setValue(std::min(bar->maximum(), bar->value() + into));
}
