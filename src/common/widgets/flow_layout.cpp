/*
 * Places child items side by side and starts a new line when the next one would overrun the width.
 * A single pass, doLayout, serves both uses: heightForWidth runs it dry to learn the height, and
 * setGeometry runs it to move the items, so measured and real layouts follow the same breaks. The
 * layout owns the items in m_items until takeAt hands one out.
 */
#include "common/widgets/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), m_hSpace(horizontalSpacing), m_vSpace(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    // A null result for an index past the end is what stops the destructor's loop, and QLayout's
    // own walks over items rely on it too.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int w = 0, h = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // The preferred width is one unwrapped line: items of 40 and 60 with spacing 5 give 105.
        w += item->sizeHint().width() + (w ? m_hSpace : 0);
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool rtl = (parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight) == Qt::RightToLeft;

    // Break the items into lines.
    QList<QList<QLayoutItem *>> lines;
    QList<int> lineWidths;
    QList<QLayoutItem *> current;
    int currentWidth = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // The first item of a line is accepted at any width, so no line is empty. With width 100
        // and spacing 5, items of 40, 50 and 30 need 40, 95 and 130, so the third wraps.
        const int needed = current.isEmpty() ? w : currentWidth + m_hSpace + w;
        if (!current.isEmpty() && needed > area.width()) {
            lines << current;
            lineWidths << currentWidth;
            current.clear();
            currentWidth = w;
        } else {
            currentWidth = needed;
        }
        current << item;
    }
    if (!current.isEmpty()) {
        lines << current;
        lineWidths << currentWidth;
    }

    int y = area.y();
    for (int l = 0; l < lines.size(); ++l) {
        int lineHeight = 0;
        for (QLayoutItem *item : lines.at(l))
            lineHeight = std::max(lineHeight, item->sizeHint().height());
        // An item wider than the area would make this negative and shift the line outwards.
        const int free = std::max(0, area.width() - lineWidths.at(l));
        int offset = 0; // from the start of the line
        if (m_lineAlign & Qt::AlignHCenter)
            offset = free / 2;
        else if (m_lineAlign & Qt::AlignTrailing)
            offset = free;
        int pos = offset;
        for (QLayoutItem *item : lines.at(l)) {
            const QSize s = item->sizeHint();
            // QRect::right() is one less than the true edge, hence the + 1.
            const int x = rtl ? area.right() + 1 - pos - s.width() : area.x() + pos;
            if (!testOnly)
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - s.height()) / 2), s));
            pos += s.width() + m_hSpace;
        }
        y += lineHeight + (l + 1 < lines.size() ? m_vSpace : 0);
    }
    return y - rect.y() + m.bottom();
}
