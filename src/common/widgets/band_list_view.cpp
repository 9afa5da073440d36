#include "common/widgets/band_list_view.h"

#include <QScrollBar>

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
