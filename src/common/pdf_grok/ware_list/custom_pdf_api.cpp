/*
 * Builds the price table as a document block and hands it to generatePdf, either as one table or,
 * with separateGroups on, as one table per group. Both routes meet in createTable, which receives
 * positions in wares_ rather than copies of the wares. It takes header texts from headers() and
 * cell texts from rowData(), reverses both for a right-to-left document, and then adds widths,
 * colours and borders. The sale labels are worked out once in the constructor, and headers() reads
 * them from there.
 */
#include "common/pdf_grok/ware_list/custom_pdf_api.h"

#include <algorithm>

#include "common/pdf_grok/ware_list/ware_list_colors.h"
#include "constants/bidi_text.h"
#include "constants/extensions.h"
#include "constants/translators.h"

using namespace doc;

namespace {

QString amount(double v) { return persianDigits(NumFormatting::withoutTrailingZeros(v)); }

} // namespace

CustomPdfApi::CustomPdfApi(const WareListContext &context, QList<Ware> wares) : PdfBase(context, std::move(wares))
{
    // saleLabel() is called on a Shop, while the context is read as ShopFields, so the fields are
    // copied into a temporary Shop first. The labels land at level - 1: level 1 at index 0, level
    // 5 at index 4.
    Shop shop;
    static_cast<ShopFields &>(shop) = context_.shop;
    for (int level = 1; level <= 5; ++level) saleLabels_ << shop.saleLabel(level);
}

WareListOutcome CustomPdfApi::generateCustomWareList()
{
    // The grouped route passes no body block and gives a complete Document instead; the plain
    // route passes just the block.
    if (settings_.separateGroups)
        return generatePdf(QStringLiteral("custom_ware_list.pdf"), nullptr, customListSeparated());
    return generatePdf(QStringLiteral("custom_ware_list.pdf"), customList());
}

BlockPtr CustomPdfApi::customList()
{
    // The plain list is the grouped case with one group holding each position from 0 to size - 1.
    QList<int> all;
    for (int i = 0; i < wares_.size(); ++i) all << i;
    return createTable(all);
}

Document CustomPdfApi::customListSeparated()
{
    return groupedDocument([this](const Group &g) { return std::vector<BlockPtr>{createTable(g.indexes)}; });
}

// Must test the same switches in the same order as rowData(), because cells are matched to headers
// by position alone. A field added to one and not the other would shift the columns after it.
QStringList CustomPdfApi::headers() const
{
    QStringList h;
    // A key missing from the map counts as switched off ("rowNumber": as switched on).
    if (settings_.showMap.value(QStringLiteral("rowNumber"), true)) h << QStringLiteral("#");
    h << QStringLiteral("نام محصول");
    if (show(QStringLiteral("serial"))) h << QStringLiteral("سریال");
    if (show(QStringLiteral("model"))) h << QStringLiteral("مدل");
    if (show(QStringLiteral("color"))) h << QStringLiteral("رنگ");
    if (show(QStringLiteral("weight"))) h << QStringLiteral("وزن");
    if (show(QStringLiteral("size"))) h << QStringLiteral("اندازه");
    if (show(QStringLiteral("count"))) h << QStringLiteral("موجودی");
    if (show(QStringLiteral("subUnit"))) h << QStringLiteral("مقدار در واحد");
    if (show(QStringLiteral("cost"))) h << QStringLiteral("قیمت خرید");
    if (show(QStringLiteral("sale"))) h << saleLabels_[0];
    // Level l has its label at index l - 1, so "sale3" takes saleLabels_[2]. The plain "sale" key
    // is level 1 and is handled just above.
    for (int l = 2; l <= 5; ++l)
        if (show(QStringLiteral("sale%1").arg(l))) h << saleLabels_[l - 1];
    if (show(QStringLiteral("des"))) h << QStringLiteral("توضیحات");
    return h;
}

// Returns one text list per position in indexes, in the order given, each as long as headers(). A
// shown field without a value still adds a cell, so the columns stay in line.
QList<QStringList> CustomPdfApi::rowData(const QList<int> &indexes) const
{
    QList<QStringList> rows;
    for (int i : indexes) {
        const Ware &w = wares_[i];
        QStringList r;
        // The number comes from the position in wares_, not from the row within this table. A
        // group holding positions 0 and 3 is numbered 1 and 4, so a ware keeps the same number in
        // grouped and plain lists.
        if (settings_.showMap.value(QStringLiteral("rowNumber"), true)) r << persianDigits(QString::number(i + 1));
        r << BidiText::isolateLines(persianDigits(w.wareName));
        if (show(QStringLiteral("serial"))) r << BidiText::isolateLines(w.serial.value_or(QString()));
        if (show(QStringLiteral("model"))) r << BidiText::isolateLines(w.model.value_or(QString()));
        if (show(QStringLiteral("color"))) r << BidiText::isolateLines(w.color.value_or(QString()));
        // A missing weight gives a single blank instead of a zero with a unit; subUnit below does
        // the same for a missing quantity.
        if (show(QStringLiteral("weight")))
            r << (w.weight ? amount(*w.weight) + QLatin1Char(' ') + translators::unitTranslate(nullptr, w.weightUnit.value_or(QString()))
                           : QStringLiteral(" "));
        if (show(QStringLiteral("size"))) r << BidiText::isolateLines(w.size.value_or(QString()));
        if (show(QStringLiteral("count")))
            r << amount(w.quantity) + QLatin1Char(' ') + translators::unitTranslate(nullptr, w.unit);
        if (show(QStringLiteral("subUnit")))
            r << (w.subQuantity ? amount(*w.subQuantity) + QLatin1Char(' ') + translators::unitTranslate(nullptr, w.subUnit.value_or(QString()))
                                : QStringLiteral(" "));
        if (show(QStringLiteral("cost"))) r << priceText(w.cost);
        if (show(QStringLiteral("sale"))) r << priceText(w.sale);
        // The array starts at level 2, hence levels[l - 2]: "sale2" reads index 0 and "sale5"
        // index 3. A level without a price is passed to priceText as 0.
        const std::optional<double> levels[] = {w.sale2, w.sale3, w.sale4, w.sale5};
        for (int l = 2; l <= 5; ++l)
            if (show(QStringLiteral("sale%1").arg(l))) r << priceText(levels[l - 2].value_or(0));
        if (show(QStringLiteral("des"))) r << BidiText::isolateLines(w.description);
        rows << r;
    }
    return rows;
}

BlockPtr CustomPdfApi::createTable(const QList<int> &indexes) const
{
    const Qt::LayoutDirection dir = textDirection();
    const bool rtl = dir == Qt::RightToLeft;
    QStringList head = headers();
    QList<QStringList> rows = rowData(indexes);
    // Columns stand from left to right: in a right-to-left document the first field ("#")
    // is the rightmost column.
    if (rtl) {
        // Header and rows have to be reversed together, or the texts would stand under the wrong
        // headings.
        std::reverse(head.begin(), head.end());
        for (auto &r : rows) std::reverse(r.begin(), r.end());
    }
    const bool hasNumber = settings_.showMap.value(QStringLiteral("rowNumber"), true);
    // The number column is the last index after the reversal and the first otherwise. With numbers
    // switched off it is -1, which no column index equals, so no column gets the centred
    // alignment.
    const int numberColumn = hasNumber ? (rtl ? int(head.size()) - 1 : 0) : -1;

    const QColor border = tableBorderColor();
    const QColor headColor = WareListColors::headerTextColor(border);
    const QColor cellColor = settings_.useBrightText ? Qt::white : Qt::black;
    const bool secondary = hasSecondary();
    const QString mode = settings_.alternativeCurrencyMode;
    // Only these two modes raise the minimum row height, from 25 to 37, whereas the smaller cell
    // type applies as soon as a secondary currency exists.
    const bool twoLines = secondary && (mode == QLatin1String("alongside") || mode == QLatin1String("secondaryFirst"));
    const double cellSize = secondary ? 9.5 : 12;

    std::vector<Qt::Alignment> align;
    std::vector<ColumnWidth> widths;
    for (int c = 0; c < head.size(); ++c) {
        align.push_back(c == numberColumn ? Qt::Alignment(Qt::AlignCenter)
                                          : Qt::Alignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        // Widths are looked up by the column's place from the left edge, after the reversal, so in
        // a right-to-left table entry 0 belongs to the last logical field. An absent or
        // non-positive entry leaves the column to size itself by content.
        const double fixed = settings_.columnWidths.value(c, 0);
        widths.push_back(fixed > 0 ? ColumnWidth::fixedWidth(fixed) : ColumnWidth::contentWidth());
    }
    auto cellText = [&](QString s, const TextStyle &st, int c) {
        // The Unicode line separator breaks the line without starting a new paragraph, so a
        // multi-line value stays one text.
        s.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const Qt::Alignment a = c == numberColumn ? Qt::AlignHCenter : (rtl ? Qt::AlignRight : Qt::AlignLeft);
        return text(s, st, a, dir);
    };

    std::vector<TableRow> tableRows;
    TableRow header;
    header.fill.color = border;
    for (int c = 0; c < head.size(); ++c) header.cells.push_back(cellText(head[c], style(12, true, headColor), c));
    tableRows.push_back(header);
    const std::optional<QColor> bg = tableBackgroundColor();
    const std::optional<QColor> alt = alternateRowColor();
    for (int r = 0; r < rows.size(); ++r) {
        TableRow tr;
        const int number = r + 1; // the header is row 0
        // The first ware has number 1 and takes the alternate colour, the second takes the plain
        // background, and so on. Without an alternate colour both use the background, and without
        // a background the row is white.
        std::optional<QColor> fill = (number % 2 == 1) ? (alt ? alt : bg) : bg;
        tr.fill.color = fill.value_or(QColor(Qt::white));
        for (int c = 0; c < rows[r].size(); ++c) tr.cells.push_back(cellText(rows[r][c], style(cellSize, false, cellColor), c));
        tableRows.push_back(tr);
    }
    auto t = table(widths, tableRows, 1);
    t->alignments(align)
        .cellPadding(QMarginsF(5, 0, 5, 0))
        .minRowHeight(twoLines ? 37 : 25)
        .borders(TableBorders::all(Border{border, 1}));
    return t;
}
