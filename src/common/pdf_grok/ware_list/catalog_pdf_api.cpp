/*
 * Lays out wares as three kinds of catalogue: a grid of tiles, a list of wide rows with picture
 * strips, and centred cards. Each generate method hands generatePdf() either one block holding all
 * wares or, when groups are separated, a finished Document. A grouped document is built by
 * groupedDocument() when groups get separate pages, and otherwise as a single flow in which
 * category headers and wares follow one another. The tile builders take sizes from the settings in
 * millimetres and limit widths to the printable page.
 */
#include "common/pdf_grok/ware_list/catalog_pdf_api.h"

#include "common/pdf_grok/ware_list/ware_list_colors.h"
#include "constants/bidi_text.h"

using namespace doc;

namespace {

const QColor kLightGrey(0xE0, 0xE0, 0xE0);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);

// Treats an unset value and 0 alike, taking the fallback for both, and converts millimetres to
// document units. With a fallback of 90, none and 0 both give 90 * mm, while 45 gives 45 * mm.
double setting(const std::optional<double> &mmValue, double fallbackMm)
{
    return (mmValue && *mmValue != 0 ? *mmValue : fallbackMm) * doc::mm;
}

// The direction is left to right whatever the text direction is; tiles set their own direction
// inside.
std::shared_ptr<Wrap> centredWrap(std::vector<BlockPtr> items)
{
    auto w = std::make_shared<Wrap>(std::move(items));
    w->direction(Qt::LeftToRight).main(MainAlign::center);
    return w;
}

} // namespace

// Collects the extra pictures in their stored order. The main picture is left out by exact
// comparison of the path, and entries that existingImage() does not resolve are dropped, so the
// result can be empty although the ware lists images.
QStringList galleryFiles(const PdfBase &base, const Ware &ware)
{
    QStringList out;
    if (!ware.images) return out;
    for (const QString &p : *ware.images) {
        if (ware.imagePath && p == *ware.imagePath) continue;
        if (auto f = base.existingImage(p)) out << *f;
    }
    return out;
}

// ---- grid catalogue ---------------------------------------------------------------------

WareListOutcome CatalogPdfApi::generateCatalog()
{
    // The block argument is null here because the content travels in the Document instead.
    if (settings_.separateGroups) return generatePdf(QStringLiteral("catalog_ware_list.pdf"), nullptr, catalogTypeSeparated());
    return generatePdf(QStringLiteral("catalog_ware_list.pdf"), catalogType());
}

BlockPtr CatalogPdfApi::catalogType()
{
    std::vector<BlockPtr> tiles;
    for (const Ware &w : wares_) tiles.push_back(catalogTile(w));
    return centredWrap(std::move(tiles));
}

Document CatalogPdfApi::catalogTypeSeparated()
{
    if (settings_.separatePagesForGroups.value_or(false)) {
        return groupedDocument([this](const Group &g) {
            std::vector<BlockPtr> tiles;
            // Group indexes are positions in wares_, so that list must keep its order between
            // grouping and building.
            for (int i : g.indexes) tiles.push_back(catalogTile(wares_[i]));
            return std::vector<BlockPtr>{centredWrap(std::move(tiles))};
        });
    }
    std::vector<BlockPtr> items;
    for (const Group &g : groups()) {
        items.push_back(categoryHeader(g.category));
        for (int i : g.indexes) items.push_back(catalogTile(wares_[i]));
    }
    Document d;
    // Without any group no flow is added, and the document is returned empty.
    if (!items.empty()) d.flows.push_back(pageFlow({centredWrap(std::move(items))}));
    return d;
}

BlockPtr CatalogPdfApi::catalogTile(const Ware &w) const
{
    const bool bright = settings_.useBrightText;
    const double printable = pageSizeType().width() - 2 * margin();
    // The 4 mm taken off are the tile's own margins, 2 mm on each side. On a 210 mm page with 10
    // mm margins the printable width is 190 mm, so a setting of 250 is cut to 186 mm, while the
    // default 90 mm stays.
    const double width = std::min(setting(settings_.containerWidth, 90), printable - 4 * mm);
    std::vector<BlockPtr> texts;
    texts.push_back(label(BidiText::isolateLines(w.wareName), 15, false, bright ? Qt::white : Qt::black, 4));
    texts.push_back(spacer(0, 1 * mm));
    if (show(QStringLiteral("serial")) && w.serial) texts.push_back(label(BidiText::isolateLines(*w.serial), 11, false, bright ? kLightGrey : kGrey, 4));
    // The spacers are added even when the line between them is not, so a tile without a serial
    // still has 1 + 2 mm below the name.
    texts.push_back(spacer(0, 2 * mm));
    if (show(QStringLiteral("des")) && !w.description.isEmpty())
        texts.push_back(label(BidiText::isolateLines(w.description), 10, false, bright ? kLightGrey : kBlueGrey, 4));
    texts.push_back(spacer(0, 3 * mm));
    if (show(QStringLiteral("sale"))) texts.push_back(priceHolder(w));
    auto col = column(std::move(texts));
    col->cross(CrossAlign::start).direction(textDirection());
    auto textBox = box(col);
    textBox->padding(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm));
    const double side = 40 * mm;
    auto pic = picture(existingImage(w.imagePath), side, side, imageFit(), ClipShape::rounded, 5, Missing::placeholder, w.wareName);
    auto r = row({textBox, pic}, {1, 0});
    r->direction(textDirection()).cross(CrossAlign::center)
        .main(textDirection() == Qt::RightToLeft ? MainAlign::spaceBetween : MainAlign::start);
    auto tile = box(r);
    // Unlike the width, the height has no default: an unset or zero setting is passed on as 0.
    tile->fixedSize(width, settings_.containerHeight && *settings_.containerHeight != 0 ? *settings_.containerHeight * mm : 0)
        .margin(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm))
        .border(Border{tableBorderColor(), 0.8})
        .radius(Corners(5));
    if (auto bg = tableBackgroundColor()) tile->fill(*bg);
    return tile;
}

// ---- list catalogue ---------------------------------------------------------------------

Catalog2PdfApi::Catalog2PdfApi(const WareListContext &context, QList<Ware> wares) : PdfBase(context, std::move(wares))
{
    // saleLabel() is called on a Shop, while the context supplies the shop's fields, so they are
    // copied into a temporary one. Level n lands at index n - 1: saleLabels_[1] is the label of
    // level 2.
    Shop shop;
    static_cast<ShopFields &>(shop) = context_.shop;
    for (int level = 1; level <= 5; ++level) saleLabels_ << shop.saleLabel(level);
}

WareListOutcome Catalog2PdfApi::generateCatalog2()
{
    if (settings_.separateGroups)
        return generatePdf(QStringLiteral("catalog2_ware_list.pdf"), nullptr, catalog2TypeSeparated());
    return generatePdf(QStringLiteral("catalog2_ware_list.pdf"), catalogType2());
}

// Stacks the rows in a column instead of a wrap, so each ware takes a line of its own.
BlockPtr Catalog2PdfApi::catalogType2()
{
    std::vector<BlockPtr> rows;
    for (const Ware &w : wares_) rows.push_back(catalog2Tile(w));
    auto col = column(std::move(rows));
    col->cross(CrossAlign::end).direction(Qt::LeftToRight);
    return col;
}

Document Catalog2PdfApi::catalog2TypeSeparated()
{
    // The grouped list catalogue never numbers its pages: its footer is given no page.
    auto rowsOf = [this](const Group &g) {
        std::vector<BlockPtr> rows;
        for (int i : g.indexes) rows.push_back(catalog2Tile(wares_[i]));
        return rows;
    };
    if (settings_.separatePagesForGroups.value_or(false))
        return groupedDocument([&](const Group &g) { return std::vector<BlockPtr>{centredWrap(rowsOf(g))}; }, false, true);
    std::vector<BlockPtr> items;
    for (const Group &g : groups()) {
        items.push_back(categoryHeader(g.category));
        for (auto &r : rowsOf(g)) items.push_back(r);
    }
    Document d;
    if (!items.empty()) d.flows.push_back(pageFlow({centredWrap(std::move(items))}, false, true));
    return d;
}

BlockPtr Catalog2PdfApi::catalog2Tile(const Ware &w) const
{
    const bool bright = settings_.useBrightText;
    const double printable = pageSizeType().width() - 2 * margin();
    // The default of 500 mm is meant to exceed common page widths, so the limit decides: 186 mm on
    // a 210 mm page with 10 mm margins.
    const double width = std::min(setting(settings_.containerWidth, 500), printable - 4 * mm);
    std::vector<BlockPtr> texts;
    texts.push_back(label(BidiText::isolateLines(w.wareName), 15, false, bright ? Qt::white : Qt::black, 4));
    texts.push_back(spacer(0, 2 * mm));
    if (show(QStringLiteral("des"))) texts.push_back(label(BidiText::isolateLines(w.description), 10, false, bright ? kLightGrey : kBlueGrey, 4));
    texts.push_back(spacer(0, 3 * mm));
    if (show(QStringLiteral("sale"))) texts.push_back(priceHolder(w));
    if (show(QStringLiteral("sale2"))) texts.push_back(priceHolder2(saleLabels_[1], w.sale2Converted(), bright));
    if (show(QStringLiteral("sale3"))) texts.push_back(priceHolder2(saleLabels_[2], w.sale3Converted(), bright));
    auto col = column(std::move(texts));
    col->cross(CrossAlign::start).direction(textDirection());
    auto textBox = box(col);
    textBox->padding(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm));

    // containerHeight serves twice: here as the side of the square main picture, 60 mm by default,
    // and below as the tile's minimum height, where it has no default.
    const double side = setting(settings_.containerHeight, 60);
    std::vector<BlockPtr> pictures;
    const QStringList gallery = galleryFiles(*this, w);
    // The gallery can be empty even when images are listed, so it is tested too; otherwise an
    // empty strip would be placed beside the main picture.
    if (w.images && !w.images->isEmpty() && !gallery.isEmpty()) {
        std::vector<BlockPtr> thumbs;
        for (const QString &g : gallery) {
            auto t = box(picture(g, 17 * mm, 17 * mm, Fit::cover, ClipShape::rounded, 5, Missing::grey, w.wareName));
            t->margin(QMarginsF(1, 1, 1, 1)).fill(Qt::white).radius(Corners(5));
            thumbs.push_back(t);
        }
        auto strip = std::make_shared<Wrap>(std::move(thumbs), Qt::Vertical);
        // Limits the vertical strip to the main picture's height. At 60 mm three thumbnails of 17
        // mm fit, taking 51 mm plus thin margins, but a fourth would need at least 68 mm.
        strip->maxExtent(side);
        pictures.push_back(strip);
    }
    auto main = box(picture(existingImage(w.imagePath), side, side, Fit::contain, ClipShape::rounded, 5, Missing::placeholder, w.wareName));
    main->fill(Qt::white).radius(Corners(5));
    pictures.push_back(main);
    auto picRow = row(std::move(pictures));
    picRow->direction(textDirection()).expand(false).cross(CrossAlign::center);

    auto r = row({textBox, picRow}, {1, 0});
    r->direction(textDirection()).cross(CrossAlign::center)
        .main(textDirection() == Qt::RightToLeft ? MainAlign::spaceBetween : MainAlign::start);
    auto tile = box(r);
    // The height setting is given as a minimum here, not as a fixed size as in the grid tile, so
    // long texts or several prices do not have to fit into it.
    tile->fixedSize(width, 0)
        .minSize(0, settings_.containerHeight && *settings_.containerHeight != 0 ? *settings_.containerHeight * mm : 0)
        .margin(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm))
        .border(Border{tableBorderColor(), 0.5})
        .radius(Corners(5));
    if (auto bg = tableBackgroundColor()) tile->fill(*bg);
    return tile;
}

// ---- card catalogue ---------------------------------------------------------------------

std::optional<QColor> Catalog3PdfApi::tableBackgroundColor() const
{
    // Cards take their background from the item colour setting; when this yields no colour, the
    // card is left unfilled.
    return WareListColors::fromArgb(settings_.itemBackgroundColor);
}

WareListOutcome Catalog3PdfApi::generateCatalog3()
{
    // A name of its own: the grid catalogue's file beside it stays as it was written.
    if (settings_.separateGroups) return generatePdf(QStringLiteral("catalog3_ware_list.pdf"), nullptr, catalogTypeSeparated());
    return generatePdf(QStringLiteral("catalog3_ware_list.pdf"), catalogType());
}

BlockPtr Catalog3PdfApi::catalogType()
{
    std::vector<BlockPtr> cards;
    for (const Ware &w : wares_) cards.push_back(catalogTile(w));
    return centredWrap(std::move(cards));
}

Document Catalog3PdfApi::catalogTypeSeparated()
{
    // Used by both branches below, so the cards of a group do not depend on how the groups are
    // paged.
    auto cardsOf = [this](const Group &g) {
        std::vector<BlockPtr> cards;
        for (int i : g.indexes) cards.push_back(catalogTile(wares_[i]));
        return cards;
    };
    if (settings_.separatePagesForGroups.value_or(false))
        return groupedDocument([&](const Group &g) { return std::vector<BlockPtr>{centredWrap(cardsOf(g))}; }, false, true);
    std::vector<BlockPtr> items;
    for (const Group &g : groups()) {
        items.push_back(categoryHeader(g.category));
        for (auto &c : cardsOf(g)) items.push_back(c);
    }
    Document d;
    if (!items.empty()) d.flows.push_back(pageFlow({centredWrap(std::move(items))}, false, true));
    return d;
}

BlockPtr Catalog3PdfApi::catalogTile(const Ware &w) const
{
    const bool bright = settings_.useBrightText;
    // An unset choice counts as circle.
    const bool circle = settings_.isCircle.value_or(true);
    const double printable = pageSizeType().width() - 2 * margin();
    const double width = std::min(setting(settings_.containerWidth, 63), printable - 4 * mm);
    // The picture must fit between the card's 2 mm paddings. At the default width of 63 mm the
    // limit is 59 mm, so the default side of 33 mm stays and a setting of 80 is cut to 59.
    const double side = std::min(setting(settings_.containerHeight, 33), width - 4 * mm);

    // Frames the main picture and the thumbnails alike; the border goes round each picture, not
    // round the card. In circle mode the border's corner radius is half the side, 16.5 mm for a 33
    // mm picture, and the given radius does not affect the border.
    auto framed = [&](const std::optional<QString> &file, double s, double radius, Missing missing, bool white) {
        auto b = box(picture(file, s, s, Fit::cover, circle ? ClipShape::circle : ClipShape::rounded, radius, missing, w.wareName));
        b->border(Border{tableBorderColor(), 0.8}).radius(circle ? Corners(s / 2) : Corners(radius));
        if (white) b->fill(Qt::white);
        return b;
    };
    std::vector<BlockPtr> pics{framed(existingImage(w.imagePath), side, 12, Missing::placeholder, false), spacer(0, 2 * mm)};
    const QStringList gallery = galleryFiles(*this, w);
    if (w.images && !w.images->isEmpty()) {
        std::vector<BlockPtr> thumbs;
        for (const QString &g : gallery) {
            auto t = framed(g, 14 * mm, 8, Missing::grey, true);
            t->margin(QMarginsF(1, 1, 1, 1));
            thumbs.push_back(t);
        }
        pics.push_back(centredWrap(std::move(thumbs)));
    }
    auto picCol = column(std::move(pics));
    picCol->cross(CrossAlign::center);

    std::vector<BlockPtr> items{picCol, label(BidiText::isolateLines(w.wareName), 15, false, bright ? Qt::white : Qt::black, 4, Qt::AlignHCenter)};
    // The gap is added together with its text, so a card without a serial or description leaves no
    // space for it, unlike the grid tile.
    if (show(QStringLiteral("serial")) && w.serial) {
        items.push_back(spacer(0, 1 * mm));
        items.push_back(label(BidiText::isolateLines(*w.serial), 11, false, bright ? kLightGrey : kGrey, 4, Qt::AlignHCenter));
    }
    if (show(QStringLiteral("des")) && !w.description.isEmpty()) {
        items.push_back(spacer(0, 2 * mm));
        items.push_back(label(BidiText::isolateLines(w.description), 10, false, bright ? kLightGrey : kBlueGrey, 4, Qt::AlignHCenter));
    }
    // This gap stays even when the price is hidden.
    items.push_back(spacer(0, 3 * mm));
    if (show(QStringLiteral("sale"))) items.push_back(priceHolder(w));
    auto col = column(std::move(items));
    col->cross(CrossAlign::center).direction(textDirection());
    auto card = box(col);
    // The minimum uses the height setting without the limit applied to the picture: at the default
    // width, a setting of 80 gives a 59 mm picture in a card at least 80 mm high.
    card->fixedSize(width, 0)
        .minSize(0, settings_.containerHeight && *settings_.containerHeight != 0 ? *settings_.containerHeight * mm : 0)
        .margin(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm))
        .padding(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm))
        .radius(Corners(5));
    if (auto bg = tableBackgroundColor()) card->fill(*bg);
    return card;
}
