/*
 * Sizes, paints and splits a grid of cells. layout settles the column widths first, then lays each
 * cell out in its column and takes the row heights from the tallest cells; paint and split read
 * those stored widths and heights. A table too tall for a page is split between data rows, and
 * each part is a new table that repeats the header rows and has to be laid out itself.
 */
#include "common/pdf/doc_table.h"

#include <QPainter>
#include <algorithm>
#include <numeric>

namespace doc {

// Rows are padded with empty cells or cut to the number of columns, so the other methods can index
// cells by column and only test for an empty one. The header count is held between 0 and the
// number of rows, which keeps the iterator sums in split and sliced in range.
Table::Table(std::vector<ColumnWidth> widths, std::vector<TableRow> rows, int headerRows)
    : widths_(std::move(widths)), rows_(std::move(rows)), headerRows_(std::max(0, headerRows))
{
    for (auto &r : rows_)
        r.cells.resize(widths_.size());
    headerRows_ = std::min<int>(headerRows_, int(rows_.size()));
}

double Table::cellNatural(size_t col)
{
    double w = 0;
    for (auto &r : rows_)
        if (r.cells[col])
            w = std::max(w, r.cells[col]->naturalWidth());
    return w + padding_.left() + padding_.right();
}

double Table::cellUnbreakable(size_t col)
{
    double w = 0;
    for (auto &r : rows_)
        if (r.cells[col])
            w = std::max(w, r.cells[col]->unbreakableWidth());
    return w + padding_.left() + padding_.right();
}

// Header cells count with their widest word, the cells below with their full width: a title 60
// wide with a widest word of 30 over figures 35 wide needs 35, plus padding.
double Table::cellCompact(size_t col)
{
    double w = 0;
    for (size_t r = 0; r < rows_.size(); ++r)
        if (auto &cell = rows_[r].cells[col])
            w = std::max(w, int(r) < headerRows_ ? cell->unbreakableWidth() : cell->naturalWidth());
    return w + padding_.left() + padding_.right();
}

double Table::unbreakableWidth()
{
    double w = 0;
    for (size_t c = 0; c < widths_.size(); ++c)
        w += widths_[c].kind == ColumnWidth::fixed ? widths_[c].value : cellUnbreakable(c);
    return w;
}

double Table::naturalWidth()
{
    double w = 0;
    for (size_t c = 0; c < widths_.size(); ++c)
        w += widths_[c].kind == ColumnWidth::fixed ? widths_[c].value : cellNatural(c);
    return w;
}

QSizeF Table::layout(double maxWidth)
{
    const size_t n = widths_.size();
    colW_.assign(n, 0);
    double fixedSum = 0, contentSum = 0, flexSum = 0;
    for (size_t c = 0; c < n; ++c) {
        switch (widths_[c].kind) {
        case ColumnWidth::fixed: colW_[c] = widths_[c].value; fixedSum += colW_[c]; break;
        case ColumnWidth::content: colW_[c] = cellNatural(c); contentSum += colW_[c]; break;
        case ColumnWidth::flex: flexSum += std::max(0.0, widths_[c].value); break;
        }
    }
    // What is left for flex columns; below 0 the content columns have to shrink, while fixed ones
    // keep their width throughout.
    double rest = maxWidth - fixedSum - contentSum;
    if (rest < 0 && contentSum > 0 && headerRows_ > 0) {
        // Too wide: a column's title wraps between its words before any cell below it is
        // squeezed, so that a short figure under a long title leaves its room to the names.
        contentSum = 0;
        for (size_t c = 0; c < n; ++c)
            if (widths_[c].kind == ColumnWidth::content) {
                colW_[c] = cellCompact(c);
                contentSum += colW_[c];
            }
        rest = maxWidth - fixedSum - contentSum;
    }
    if (rest < 0 && contentSum > 0) {
        // Too wide: the room is shared fairly. A content column narrower than its share
        // keeps its width; the wider ones split what is left equally, so one very long
        // cell cannot squeeze the other columns to a letter a line.
        double room = std::max(0.0, maxWidth - fixedSum);
        std::vector<size_t> content;
        for (size_t c = 0; c < n; ++c)
            if (widths_[c].kind == ColumnWidth::content)
                content.push_back(c);
        // Going from the narrowest up lets the room a narrow column leaves raise the share of the
        // rest. With room for 300 and widths 50, 120 and 400, the shares are 100, then 250 / 2 =
        // 125, then 130: the first two stay and the last is cut to 130. Past the first column over
        // its share, the later ones are at least as wide, so they take that share too.
        std::sort(content.begin(), content.end(), [&](size_t a, size_t b) { return colW_[a] < colW_[b]; });
        for (size_t i = 0; i < content.size(); ++i) {
            const double share = room / double(content.size() - i);
            if (colW_[content[i]] <= share) {
                room -= colW_[content[i]];
                continue;
            }
            for (size_t j = i; j < content.size(); ++j)
                colW_[content[j]] = share;
            break;
        }
        rest = 0;
    }
    if (flexSum > 0) {
        for (size_t c = 0; c < n; ++c)
            if (widths_[c].kind == ColumnWidth::flex)
                colW_[c] = std::max(0.0, rest) * widths_[c].value / flexSum;
    } else if (fillWidth_ && rest > 0 && contentSum > 0) {
        // The surplus goes out in proportion to width: 100 and 300 with 80 left over grow to 120
        // and 360.
        for (size_t c = 0; c < n; ++c)
            if (widths_[c].kind == ColumnWidth::content)
                colW_[c] += rest * colW_[c] / contentSum;
    }
    // No column is narrower than its widest word or figure: what one lacks is taken from
    // the columns wider than theirs. Only where the table cannot hold every word whole at
    // all are words broken.
    {
        std::vector<double> least(n, 0);
        double lacking = 0, spare = 0;
        for (size_t c = 0; c < n; ++c) {
            if (widths_[c].kind == ColumnWidth::fixed)
                continue;
            least[c] = cellUnbreakable(c);
            if (colW_[c] < least[c])
                lacking += least[c] - colW_[c];
            else
                spare += colW_[c] - least[c];
        }
        // With widths 30, 100 and 70 and least widths 50, 40 and 50, 20 is lacking and 60 + 20 =
        // 80 is spare. The first grows to 50, the others give 15 and 5, and the sum stays 200. If
        // the spare is short, the widths stay as they are.
        if (lacking > 0 && lacking <= spare + 1e-6) {
            for (size_t c = 0; c < n; ++c) {
                if (widths_[c].kind == ColumnWidth::fixed)
                    continue;
                if (colW_[c] < least[c])
                    colW_[c] = least[c];
                else
                    colW_[c] -= (colW_[c] - least[c]) * lacking / spare;
            }
        }
    }
    // Heights depend on the final widths, so cells are laid out only now; paint later places each
    // cell by the size kept from this call.
    rowH_.assign(rows_.size(), 0);
    const double ph = padding_.left() + padding_.right(), pv = padding_.top() + padding_.bottom();
    for (size_t r = 0; r < rows_.size(); ++r) {
        double h = 0;
        for (size_t c = 0; c < n; ++c)
            if (auto &cell = rows_[r].cells[c])
                h = std::max(h, cell->layout(std::max(0.0, colW_[c] - ph)).height());
        rowH_[r] = std::max(minRowHeight_, h + pv);
    }
    size_ = QSizeF(std::accumulate(colW_.begin(), colW_.end(), 0.0),
                   std::accumulate(rowH_.begin(), rowH_.end(), 0.0));
    return size_;
}

void Table::paint(QPainter &p, const QPointF &at) const
{
    const QRectF frame(at, size_);
    const Corners frameCorners(borders_.frameRadius);
    p.save();
    if (borders_.frameRadius > 0)
        p.setClipPath(roundedPath(frame, frameCorners), Qt::IntersectClip);
    // Fills first, then cells, then lines on top.
    double y = at.y();
    const double headerHeight = std::accumulate(rowH_.begin(), rowH_.begin() + headerRows_, 0.0);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const QRectF rect(at.x(), y, size_.width(), rowH_[r]);
        if (int(r) < headerRows_ && headerRadius_ > 0) {
            // The header's fill is one shape with rounded top corners.
            if (r == 0) {
                // The first row's fill covers all header rows here; the fills of further header
                // rows are not drawn.
                const QRectF head(at.x(), y, size_.width(), headerHeight);
                paintFill(p, head, rows_[r].fill, Corners(headerRadius_, headerRadius_, 0, 0));
            }
        } else {
            paintFill(p, rect, rows_[r].fill, Corners());
        }
        y += rowH_[r];
    }
    y = at.y();
    for (size_t r = 0; r < rows_.size(); ++r) {
        double x = at.x();
        for (size_t c = 0; c < widths_.size(); ++c) {
            if (auto &cell = rows_[r].cells[c]) {
                const Qt::Alignment a = c < align_.size() ? align_[c] : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
                const QRectF inner = QRectF(x, y, colW_[c], rowH_[r]).marginsRemoved(padding_);
                const QSizeF s = cell->size();
                // The share of the free room that goes before the cell: a cell 40 wide in 100
                // starts at 0, 30 or 60.
                const double fx = (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 0.5 : 0;
                const double fy = (a & Qt::AlignBottom) ? 1 : (a & Qt::AlignVCenter) ? 0.5 : 0;
                cell->paint(p, QPointF(inner.left() + (inner.width() - s.width()) * fx,
                                       inner.top() + (inner.height() - s.height()) * fy));
            }
            x += colW_[c];
        }
        y += rowH_[r];
    }
    // Inner lines.
    auto line = [&p](const Border &b, QPointF a, QPointF z) {
        if (!b.visible()) return;
        p.save();
        p.setPen(QPen(b.color, b.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(a, z);
        p.restore();
    };
    y = at.y();
    for (size_t r = 0; r + 1 < rows_.size(); ++r) {
        y += rowH_[r];
        line(borders_.innerHorizontal, QPointF(at.x(), y), QPointF(at.x() + size_.width(), y));
    }
    double x = at.x();
    for (size_t c = 0; c + 1 < widths_.size(); ++c) {
        x += colW_[c];
        line(borders_.innerVertical, QPointF(x, at.y()), QPointF(x, at.y() + size_.height()));
    }
    p.restore();
    // Drawn after restore has lifted the rounded clip, so the clip cannot cut into the frame line.
    paintBorder(p, frame, borders_.outer, frameCorners);
}

// `from` and `to` count data rows, `to` not included. A setting added to the class has to be
// copied here too, or the parts of a split table lose it.
std::shared_ptr<Table> Table::sliced(size_t from, size_t to) const
{
    std::vector<TableRow> rows(rows_.begin(), rows_.begin() + headerRows_);
    rows.insert(rows.end(), rows_.begin() + headerRows_ + from, rows_.begin() + headerRows_ + to);
    auto t = std::make_shared<Table>(widths_, std::move(rows), headerRows_);
    t->align_ = align_;
    t->padding_ = padding_;
    t->minRowHeight_ = minRowHeight_;
    t->borders_ = borders_;
    t->headerRadius_ = headerRadius_;
    t->fillWidth_ = fillWidth_;
    return t;
}

// Rows stay whole, and the header counts against the height. With a header of 20, three rows of 30
// and a height of 90, two rows fit (80) and the third goes to the second part. If not even one
// data row fits there is no split, so no part holds just a header.
std::optional<std::pair<BlockPtr, BlockPtr>> Table::split(double width, double height)
{
    layout(width);
    double used = std::accumulate(rowH_.begin(), rowH_.begin() + headerRows_, 0.0);
    const size_t dataRows = rows_.size() - headerRows_;
    size_t fit = 0;
    while (fit < dataRows && used + rowH_[headerRows_ + fit] <= height + 1e-6) {
        used += rowH_[headerRows_ + fit];
        ++fit;
    }
    if (fit == 0)
        return std::nullopt;
    if (fit == dataRows)
        return std::make_pair(BlockPtr(sliced(0, fit)), BlockPtr());
    return std::make_pair(BlockPtr(sliced(0, fit)), BlockPtr(sliced(fit, dataRows)));
}

} // namespace doc
