#pragma once

#include "common/pdf/doc_blocks.h"

namespace doc {

// A column's width: fixed in units, a share of the width left by the others, or as wide
// as its widest cell.
struct ColumnWidth {
    enum Kind { fixed, flex, content } kind = content;
    double value = 1;
    static ColumnWidth fixedWidth(double w) { return {fixed, w}; }
    static ColumnWidth flexWidth(double f) { return {flex, f}; }
    static ColumnWidth contentWidth() { return {content, 0}; }
};

struct TableRow {
    std::vector<BlockPtr> cells;
    Fill fill;
};

struct TableBorders {
    Border innerHorizontal;
    Border innerVertical;
    Border outer;
    double frameRadius = 0;
    static TableBorders all(const Border &b) { return {b, b, b, 0}; }
    static TableBorders inner(const Border &b) { return {b, b, Border{}, 0}; }
};

// Rows of cells in columns laid out from left to right whatever the text direction. The
// first `headerRows` rows are repeated at the top of every part when the table is split
// across pages; rows are never split. Where the content-sized columns are wider than the
// room, the header rows' titles wrap between their words before a data cell is squeezed.
class Table : public Block {
public:
    Table(std::vector<ColumnWidth> widths, std::vector<TableRow> rows, int headerRows = 0);
    Table &alignments(std::vector<Qt::Alignment> a) { align_ = std::move(a); return *this; }
    Table &cellPadding(const QMarginsF &m) { padding_ = m; return *this; }
    Table &minRowHeight(double h) { minRowHeight_ = h; return *this; }
    Table &borders(const TableBorders &b) { borders_ = b; return *this; }
    // Rounds the top corners of the header rows' fill.
    Table &headerRadius(double r) { headerRadius_ = r; return *this; }
    // Content-sized columns grow to fill the width (on by default).
    Table &fillWidth(bool on) { fillWidth_ = on; return *this; }
    QSizeF layout(double maxWidth) override;
    double naturalWidth() override;
    double unbreakableWidth() override;
    void paint(QPainter &p, const QPointF &at) const override;
    std::optional<std::pair<BlockPtr, BlockPtr>> split(double width, double height) override;

    const std::vector<double> &columnWidths() const { return colW_; }
    const std::vector<double> &rowHeights() const { return rowH_; }
    const std::vector<TableRow> &rows() const { return rows_; }
    int headerRows() const { return headerRows_; }
    std::vector<BlockPtr> children() const override
    {
        std::vector<BlockPtr> all;
        for (auto &r : rows_)
            for (auto &c : r.cells)
                if (c) all.push_back(c);
        return all;
    }

private:
    std::shared_ptr<Table> sliced(size_t from, size_t to) const; // data rows [from, to)
    double cellNatural(size_t col);
    double cellUnbreakable(size_t col);
    double cellCompact(size_t col); // the header rows by their widest word, the others whole

    std::vector<ColumnWidth> widths_;
    std::vector<TableRow> rows_;
    int headerRows_;
    std::vector<Qt::Alignment> align_;
    QMarginsF padding_{2, 2, 2, 2};
    double minRowHeight_ = 0;
    TableBorders borders_;
    double headerRadius_ = 0;
    bool fillWidth_ = true;
    std::vector<double> colW_, rowH_;
};

inline std::shared_ptr<Table> table(std::vector<ColumnWidth> w, std::vector<TableRow> rows, int headerRows = 0)
{
    return std::make_shared<Table>(std::move(w), std::move(rows), headerRows);
}

} // namespace doc
