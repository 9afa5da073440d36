/*
 * Builds the price table from column keys: keys() picks the shown ones, orderedKeys() puts them in
 * left-to-right order, and buildTable asks headerLabel and cellFor for the content of each. Header
 * and body walk the same key list, so they cannot fall out of step. The plain and the grouped list
 * both go through buildTable, which takes positions in wares_. Unlike a table of bare texts, each
 * cell is a block of its own, so pictures and price lines can stand beside plain text.
 */
#include "common/pdf_grok/ware_list/modern_custom_pdf_api.h"

#include <algorithm>

#include "common/pdf_grok/ware_list/ware_list_colors.h"
#include "constants/bidi_text.h"
#include "constants/extensions.h"
#include "constants/translators.h"

using namespace doc;

namespace {

// The order here is the logical column order. Each key serves as the switch name given to show()
// and as the selector in headerLabel, cellFor and flexOf. A new key needs a branch in cellFor,
// otherwise its column shows the description, and a label, otherwise its heading is empty.
const QStringList &optionalKeys()
{
    static const QStringList k{"serial", "model", "color", "weight", "size", "count", "subUnit",
                               "cost", "sale", "sale2", "sale3", "sale4", "sale5", "des"};
    return k;
}

// Weights for columns that have no configured width. The "sale" prefix also catches sale2 to
// sale5, and keys not named here, such as "image" or "serial", get 2. Showing image, rowNumber,
// name and sale thus gives the weights 2, 1, 4 and 3.
double flexOf(const QString &key)
{
    if (key == QLatin1String("rowNumber")) return 1;
    if (key == QLatin1String("name") || key == QLatin1String("des")) return 4;
    if (key == QLatin1String("subUnit") || key == QLatin1String("cost") || key.startsWith(QLatin1String("sale"))) return 3;
    return 2;
}

QString amount(double v) { return persianDigits(NumFormatting::withoutTrailingZeros(v)); }

} // namespace

ModernCustomPdfApi::ModernCustomPdfApi(const WareListContext &context, QList<Ware> wares) : PdfBase(context, std::move(wares))
{
    // The context's shop fields are copied into a temporary Shop so that saleLabel() can be
    // called; level 1 ends up at index 0.
    Shop shop;
    static_cast<ShopFields &>(shop) = context_.shop;
    for (int level = 1; level <= 5; ++level) saleLabels_ << shop.saleLabel(level);
}

QStringList ModernCustomPdfApi::keys() const
{
    QStringList k;
    // The picture and the row number are shown unless switched off, since a missing key counts as
    // on for these two. The name has no switch, so the list of keys is never empty.
    if (settings_.showMap.value(QStringLiteral("image"), true)) k << QStringLiteral("image");
    if (settings_.showMap.value(QStringLiteral("rowNumber"), true)) k << QStringLiteral("rowNumber");
    k << QStringLiteral("name");
    for (const QString &key : optionalKeys())
        if (show(key)) k << key;
    return k;
}

QStringList ModernCustomPdfApi::orderedKeys() const
{
    QStringList k = keys();
    // With image, rowNumber and name shown, a right-to-left document gets name, rowNumber, image,
    // which puts the picture at the right edge.
    if (textDirection() == Qt::RightToLeft) std::reverse(k.begin(), k.end());
    return k;
}

QString ModernCustomPdfApi::headerLabel(const QString &key) const
{
    static const QMap<QString, QString> labels{
        {"image", ""}, {"rowNumber", "#"}, {"name", QStringLiteral("نام محصول")}, {"serial", QStringLiteral("سریال")},
        {"model", QStringLiteral("مدل")}, {"color", QStringLiteral("رنگ")}, {"weight", QStringLiteral("وزن")},
        {"size", QStringLiteral("اندازه")}, {"count", QStringLiteral("موجودی")}, {"subUnit", QStringLiteral("مقدار در واحد")},
        {"cost", QStringLiteral("قیمت خرید")}, {"des", QStringLiteral("توضیحات")}};
    // "sale" has to be answered before the prefix test: it has no digit after the fourth
    // character, so the line below would read 0 and index -1. For "sale3" that line reads 3 and
    // takes index 2.
    if (key == QLatin1String("sale")) return saleLabels_[0];
    if (key.startsWith(QLatin1String("sale"))) return saleLabels_[key.mid(4).toInt() - 1];
    return labels.value(key);
}

// index is a position in wares_, not a row of the table. It also gives the printed number, so
// wares keep their list numbers inside groups.
BlockPtr ModernCustomPdfApi::cellFor(const QString &key, int index) const
{
    const Ware &w = wares_[index];
    const QColor ink = settings_.useBrightText ? Qt::white : Qt::black;
    auto cellText = [&](const QString &s, int maxLines = 1) {
        return text(s, style(10.5, false, ink), Qt::AlignHCenter, textDirection(), maxLines);
    };
    if (key == QLatin1String("image")) {
        const double side = 13 * mm;
        return picture(existingImage(w.imagePath), side, side, imageFit(), ClipShape::rounded, 6, Missing::grey, w.wareName);
    }
    if (key == QLatin1String("rowNumber")) return cellText(persianDigits(QString::number(index + 1)));
    if (key == QLatin1String("name")) return text(BidiText::isolateLines(w.wareName), style(11.5, true, ink), Qt::AlignHCenter, textDirection(), 2);
    if (key == QLatin1String("serial")) return cellText(BidiText::isolateLines(w.serial.value_or(QString())));
    if (key == QLatin1String("model")) return cellText(BidiText::isolateLines(w.model.value_or(QString())));
    if (key == QLatin1String("color")) return cellText(BidiText::isolateLines(w.color.value_or(QString())));
    // Number and unit are both left out when the ware has no weight, so the cell holds just a
    // space and no stray unit. The subUnit branch follows the same rule.
    if (key == QLatin1String("weight"))
        return cellText((w.weight ? amount(*w.weight) : QString()) + QLatin1Char(' ')
                        + (w.weight ? translators::unitTranslate(nullptr, w.weightUnit.value_or(QString())) : QString()));
    if (key == QLatin1String("size")) return cellText(BidiText::isolateLines(w.size.value_or(QString())));
    if (key == QLatin1String("count"))
        return cellText(amount(w.quantity) + QLatin1Char(' ') + translators::unitTranslate(nullptr, w.unit));
    if (key == QLatin1String("subUnit"))
        return cellText((w.subQuantity ? amount(*w.subQuantity) : QString()) + QLatin1Char(' ')
                        + (w.subQuantity ? translators::unitTranslate(nullptr, w.subUnit.value_or(QString())) : QString()));
    // Prices come from priceLines as blocks with their own layout and do not pass through
    // cellText. For sale2 to sale5 a missing price is handed over as 0.
    if (key == QLatin1String("cost")) return priceLines(w.cost, settings_.useBrightText, 10);
    if (key == QLatin1String("sale")) return priceLines(w.sale, settings_.useBrightText, 10);
    if (key == QLatin1String("sale2")) return priceLines(w.sale2.value_or(0), settings_.useBrightText, 10);
    if (key == QLatin1String("sale3")) return priceLines(w.sale3.value_or(0), settings_.useBrightText, 10);
    if (key == QLatin1String("sale4")) return priceLines(w.sale4.value_or(0), settings_.useBrightText, 10);
    if (key == QLatin1String("sale5")) return priceLines(w.sale5.value_or(0), settings_.useBrightText, 10);
    // Reached for "des" and for any key without a branch above. The description may take two
    // lines, where cellText otherwise allows one.
    return cellText(BidiText::isolateLines(w.description), 2);
}

BlockPtr ModernCustomPdfApi::buildTable(const QList<int> &indexes) const
{
    const QStringList k = orderedKeys();
    std::vector<ColumnWidth> widths;
    for (int i = 0; i < k.size(); ++i) {
        // i counts from the left edge after ordering, so in a right-to-left document entry 0 is
        // the last logical column. Only a positive entry fixes the width; the others fall back to
        // the key's weight.
        const double fixed = settings_.columnWidths.value(i, 0);
        widths.push_back(fixed > 0 ? ColumnWidth::fixedWidth(fixed) : ColumnWidth::flexWidth(flexOf(k[i])));
    }
    const QColor border = tableBorderColor();
    const QColor headInk = WareListColors::headerTextColor(border);
    // containerHeight is given in millimetres and acts as a lower bound for each body cell. Unset,
    // zero or negative means no lower bound.
    const double minBox = settings_.containerHeight && *settings_.containerHeight > 0 ? *settings_.containerHeight * mm : 0;

    std::vector<TableRow> rows;
    TableRow head;
    head.fill.color = border;
    for (const QString &key : k) {
        auto b = box(text(headerLabel(key), style(10, true, headInk), Qt::AlignHCenter, textDirection(), 0));
        b->padding(QMarginsF(0, 2, 0, 2)).align(Qt::AlignCenter);
        head.cells.push_back(b);
    }
    rows.push_back(head);
    const std::optional<QColor> bg = tableBackgroundColor();
    const std::optional<QColor> alt = alternateRowColor();
    for (int r = 0; r < indexes.size(); ++r) {
        TableRow tr;
        // The first body row takes the plain background and the second the alternate colour. The
        // header was added separately and is not counted in r. A missing alternate falls back to
        // the background, and a missing background to white.
        const std::optional<QColor> c = (r % 2 == 0) ? bg : (alt ? alt : bg);
        tr.fill.color = c.value_or(QColor(Qt::white));
        for (const QString &key : k) {
            // The wrapping box carries the minimum height and centres the content in it; the
            // table's own top alignment only places the box.
            auto cell = box(cellFor(key, indexes[r]));
            cell->align(Qt::AlignCenter).minSize(0, minBox);
            tr.cells.push_back(cell);
        }
        rows.push_back(tr);
    }
    TableBorders borders;
    borders.innerHorizontal = Border{QColor(0xE0, 0xE0, 0xE0), 0.5};
    borders.outer = Border{QColor(0xBD, 0xBD, 0xBD), 0.8};
    borders.frameRadius = 12;
    // The header row stands once, at the top of the table.
    auto t = table(widths, rows, 0);
    t->alignments(std::vector<Qt::Alignment>(size_t(k.size()), Qt::AlignHCenter | Qt::AlignTop))
        .cellPadding(QMarginsF(6, 6, 6, 6))
        .borders(borders);
    return t;
}

BlockPtr ModernCustomPdfApi::modernCustomList()
{
    QList<int> all;
    for (int i = 0; i < wares_.size(); ++i) all << i;
    return buildTable(all);
}

Document ModernCustomPdfApi::modernCustomListSeparated()
{
    // The grouped document gets one table per group, and each table brings its own header row.
    return groupedDocument([this](const Group &g) { return std::vector<BlockPtr>{buildTable(g.indexes)}; });
}

WareListOutcome ModernCustomPdfApi::generateModernCustom()
{
    if (settings_.separateGroups)
        return generatePdf(QStringLiteral("modern_custom_ware_list.pdf"), nullptr, modernCustomListSeparated());
    return generatePdf(QStringLiteral("modern_custom_ware_list.pdf"), modernCustomList());
}
