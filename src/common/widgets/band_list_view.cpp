#include "common/widgets/band_list_view.h"

#include <QScrollBar>

#include <algorithm>

// Rows that fit only without the band keep the scroll bar shown: the list itself counts
// them as fitting and would hide the bar, the band would show it again, and each change of
// the viewport's width would lay the list out again, without end.
void BandListView::updateGeometries()
{
    QListView::updateGeometries();
    const int beyond = contentsSize().height() + m_band - viewport()->height();
    const bool bandOnly = beyond > 0 && contentsSize().height() <= viewport()->height();
    const Qt::ScrollBarPolicy policy = bandOnly ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    if (beyond > 0)
        verticalScrollBar()->setRange(0, beyond);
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
