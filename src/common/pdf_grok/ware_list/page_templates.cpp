/*
 * Holds three page templates on top of PdfBase: one ware per page, a picture grid and a run of
 * price labels. The full-page template measures title, footer and texts first and gives the
 * picture what is left. The grid derives tile sizes from the settings and the page width, and can
 * be split by group. The labels flow in a Wrap and carry a barcode when the serial can be encoded.
 * Each template builds blocks from wares_ and ends in generatePdf.
 */
#include "common/pdf_grok/ware_list/page_templates.h"

#include <algorithm>

#include "common/pdf_grok/ware_list/catalog_pdf_api.h"
#include "constants/bidi_text.h"
#include "constants/extensions.h"
#include "constants/translators.h"
#include "constants/utils.h"

using namespace doc;

namespace {
// Ground of the spec chips and of the frames that have no picture.
const QColor kPale(0xEE, 0xEE, 0xEE);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);
const QColor kDeepGrey(0x42, 0x42, 0x42);
} // namespace

// ---- full page --------------------------------------------------------------------------

CatalogFullPagePdfApi::CatalogFullPagePdfApi(const WareListContext &context, QList<Ware> wares)
    : PdfBase(context, std::move(wares))
{
    // A temporary Shop takes the context's fields so that saleLabel() can be asked for; level l is
    // stored at index l - 1.
    Shop shop;
    static_cast<ShopFields &>(shop) = context_.shop;
    for (int level = 1; level <= 5; ++level) saleLabels_ << shop.saleLabel(level);
}

// Tells whether any spec field is switched on, without looking at a ware. Whether a given ware has
// the value is tested in textPart, chip by chip.
bool CatalogFullPagePdfApi::hasSpecs() const
{
    for (const char *k : {"color", "weight", "size", "count"})
        if (show(QString::fromLatin1(k))) return true;
    return show(QStringLiteral("subUnit"));
}

BlockPtr CatalogFullPagePdfApi::specChip(const QString &labelText, const QString &value) const
{
    auto chip = box(text(labelText + QStringLiteral(": ") + value, style(9.5, false, kDeepGrey), {}, textDirection(), 1));
    chip->fill(kPale).radius(Corners(4)).padding(QMarginsF(8, 3, 8, 3));
    return chip;
}

// Builds everything below the main picture. generateCatalogFullPage lays it out once to measure it
// and fullPageTile builds it again for the page, so the result must depend only on the ware and
// the settings, or the measured height would not match the drawn one.
BlockPtr CatalogFullPagePdfApi::textPart(const Ware &w) const
{
    std::vector<BlockPtr> items;
    // At most two gallery pictures are used. When there are none, the strip and its spacer are
    // both left out, so the texts move up.
    const QStringList gallery = galleryFiles(*this, w).mid(0, 2);
    if (!gallery.isEmpty()) {
        items.push_back(spacer(0, 8));
        std::vector<BlockPtr> thumbs;
        for (const QString &g : gallery)
            thumbs.push_back(picture(g, 26 * mm, 26 * mm, imageFit(), ClipShape::rounded, 10, Missing::grey, w.wareName));
        auto wrap = std::make_shared<Wrap>(std::move(thumbs));
        wrap->spacing(6).runSpacing(6).main(MainAlign::center).direction(textDirection());
        items.push_back(wrap);
    }
    items.push_back(spacer(0, 14));
    items.push_back(label(BidiText::isolateLines(w.wareName), 24, true, settings_.useBrightText ? Qt::white : Qt::black, 0, Qt::AlignHCenter));
    // The spacer is added inside the test, so a ware without a serial leaves no gap; the model
    // follows the same pattern.
    if (show(QStringLiteral("serial")) && w.serial) {
        items.push_back(spacer(0, 4));
        items.push_back(label(BidiText::isolateLines(*w.serial), 12, false, kGrey, 0, Qt::AlignHCenter));
    }
    if (show(QStringLiteral("model")) && w.model) {
        items.push_back(spacer(0, 4));
        items.push_back(label(BidiText::isolateLines(*w.model), 12, false, kGrey, 0, Qt::AlignHCenter));
    }
    if (show(QStringLiteral("des"))) {
        items.push_back(spacer(0, 8));
        items.push_back(label(BidiText::isolateLines(w.description), 12, false, kBlueGrey, 5, Qt::AlignHCenter));
    }
    if (hasSpecs()) {
        items.push_back(spacer(0, 10));
        std::vector<BlockPtr> chips;
        if (show(QStringLiteral("color")) && w.color) chips.push_back(specChip(QStringLiteral("رنگ"), BidiText::isolate(*w.color)));
        if (show(QStringLiteral("weight")) && w.weight)
            chips.push_back(specChip(QStringLiteral("وزن"), NumFormatting::withoutTrailingZeros(*w.weight)));
        if (show(QStringLiteral("size")) && w.size) chips.push_back(specChip(QStringLiteral("سایز"), BidiText::isolate(*w.size)));
        if (show(QStringLiteral("count")))
            chips.push_back(specChip(QStringLiteral("موجودی"), NumFormatting::withoutTrailingZeros(w.quantity) + QLatin1Char(' ')
                                                                 + translators::unitTranslate(nullptr, w.unit)));
        if (show(QStringLiteral("subUnit")) && w.subQuantity)
            chips.push_back(specChip(QStringLiteral("واحد فرعی"),
                                     QString::number(*w.subQuantity) + QLatin1Char(' ')
                                         + (w.subUnit ? translators::unitTranslate(nullptr, *w.subUnit) : QString())));
        auto wrap = std::make_shared<Wrap>(std::move(chips));
        wrap->spacing(8).runSpacing(6).main(MainAlign::center).direction(textDirection());
        items.push_back(wrap);
    }
    items.push_back(spacer(0, 16));
    if (show(QStringLiteral("cost"))) items.push_back(priceHolder2(QStringLiteral("قیمت خرید"), w.cost));
    // Index 0 is level 2. The optional itself goes to priceHolder2, so a missing price stays
    // distinct from a price of 0. The main sale price follows after the loop and closes the
    // column.
    const std::optional<double> levels[] = {w.sale2, w.sale3, w.sale4, w.sale5};
    for (int l = 2; l <= 5; ++l)
        if (show(QStringLiteral("sale%1").arg(l))) items.push_back(priceHolder2(saleLabels_[l - 1], levels[l - 2]));
    if (show(QStringLiteral("sale"))) items.push_back(priceHolder(w));
    auto col = column(std::move(items));
    col->cross(CrossAlign::center).direction(textDirection());
    return col;
}

BlockPtr CatalogFullPagePdfApi::fullPageTile(const Ware &w, double pictureHeight) const
{
    const std::optional<QString> file = existingImage(w.imagePath);
    // The 8 is the tile's left and right padding of 4 each, set on the body below. Changing that
    // padding means changing this width and the measuring width in generateCatalogFullPage.
    const double width = pageSizeType().width() - 2 * margin() - 8;
    auto pic = box(picture(file, width, pictureHeight, imageFit(), ClipShape::rounded, 18, Missing::placeholder, w.wareName));
    // Only a missing picture gets a ground, with the same corner radius of 18 as the picture's
    // clip.
    if (!file) pic->fill(kPale).radius(Corners(18));
    auto col = column({pic, textPart(w)});
    col->cross(CrossAlign::center).direction(textDirection());
    auto body = box(col);
    body->padding(QMarginsF(4, 6, 4, 6)).expand();
    return body;
}

WareListOutcome CatalogFullPagePdfApi::generateCatalogFullPage()
{
    // The title must be built before its height is read from title_ two lines below.
    buildTitle();
    const double width = pageSizeType().width() - 2 * margin();
    double room = pageSizeType().height() - 2 * margin() - title_->layout(width).height();
    // A sample footer for page 1 of 1 is laid out just to learn its height. Without a footer
    // nothing is taken off.
    if (PageBuilder footer = footerBuilder(true)) room -= footer(1, 1)->layout(width).height();
    // Upper limit for the picture: 95 mm high on a landscape page, 145 mm on an upright one.
    const double nominal = (isLandscape() ? 95 : 145) * mm;

    std::vector<BlockPtr> body;
    for (int i = 0; i < wares_.size(); ++i) {
        // The break goes between wares, so there is no blank page before the first or after the
        // last.
        if (i > 0) body.push_back(pageBreak());
        // The picture gives way so that the ware's page holds all its texts and prices.
        const double rest = textPart(wares_[i])->layout(width - 8).height() + 12 + 2;
        // On an upright page, 90 mm left over gives a 90 mm picture, 200 mm is cut to 145 mm, and
        // 10 mm is raised to 20 mm. The std::min keeps the lower bound from passing the upper one,
        // which std::clamp requires.
        const double pictureHeight = std::clamp(room - rest, std::min(nominal, 20 * mm), nominal);
        body.push_back(fullPageTile(wares_[i], pictureHeight));
    }
    Document d;
    if (!body.empty()) d.flows.push_back(pageFlow(std::move(body)));
    return generatePdf(QStringLiteral("catalog_fullpage_list.pdf"), nullptr, std::move(d));
}

// ---- gallery ----------------------------------------------------------------------------

int ImagesOnlyPdfApi::columns() const { return int(std::clamp<std::int64_t>(settings_.imagesOnlyColumns.value_or(2), 1, 3)); }

// Unset and 0 both mean 80 mm; other values are held between 30 and 200. So 10 becomes 30 and 250
// becomes 200. The test for 0 must come before the clamp, which would turn 0 into 30. tileHeightMm
// works the same way.
double ImagesOnlyPdfApi::tileWidthMm() const
{
    const double v = settings_.containerWidth.value_or(0);
    return std::clamp(v == 0 ? 80.0 : v, 30.0, 200.0);
}

double ImagesOnlyPdfApi::tileHeightMm() const
{
    const double v = settings_.containerHeight.value_or(0);
    return std::clamp(v == 0 ? 80.0 : v, 30.0, 200.0);
}

WareListOutcome ImagesOnlyPdfApi::generateImagesOnly()
{
    // Both routes use buildGrid; the plain one treats the whole list as a single group.
    if (settings_.separateGroups) return generatePdf(QStringLiteral("images_only_gallery.pdf"), nullptr, imagesOnlySeparated());
    QList<int> all;
    for (int i = 0; i < wares_.size(); ++i) all << i;
    return generatePdf(QStringLiteral("images_only_gallery.pdf"), buildGrid(all));
}

Document ImagesOnlyPdfApi::imagesOnlySeparated()
{
    return groupedDocument([this](const Group &g) { return std::vector<BlockPtr>{buildGrid(g.indexes)}; });
}

// Fills the grid row by row from positions in wares_. columns() keeps n between 1 and 3, so the
// loop step cannot be 0 and the page width can be divided by n in imageTile.
BlockPtr ImagesOnlyPdfApi::buildGrid(const QList<int> &indexes) const
{
    const int n = columns();
    std::vector<TableRow> rows;
    for (int i = 0; i < indexes.size(); i += n) {
        TableRow r;
        // Each row must have n cells to match the n column widths, so the last one is filled up
        // with empty spacers. Five wares in two columns give three rows, the third with one tile
        // and one spacer.
        for (int k = 0; k < n; ++k)
            r.cells.push_back(i + k < indexes.size() ? imageTile(wares_[indexes[i + k]]) : spacer(0, 0));
        rows.push_back(r);
    }
    auto t = table(std::vector<ColumnWidth>(size_t(n), ColumnWidth::flexWidth(1)), rows, 0);
    t->cellPadding(QMarginsF(5, 5, 5, 5)).alignments(std::vector<Qt::Alignment>(size_t(n), Qt::AlignHCenter | Qt::AlignTop));
    return t;
}

BlockPtr ImagesOnlyPdfApi::imageTile(const Ware &w) const
{
    const int n = columns();
    // The 10 is the cell padding of 5 on either side set in buildGrid. The configured width is cut
    // to this value so that a tile stays inside its column; the height is taken as configured.
    const double cell = (pageSizeType().width() - 2 * margin()) / n - 10;
    const double width = std::min(tileWidthMm() * mm, cell);
    const double height = tileHeightMm() * mm;
    const std::optional<QString> file = existingImage(w.imagePath);
    // Without a file the box holds no block, but its fixed size keeps the frame as large as its
    // neighbours' and the pale fill marks the empty place.
    auto frame = box(file ? picture(file, width, height, imageFit(), ClipShape::rounded, 12, Missing::grey, w.wareName) : BlockPtr());
    frame->fixedSize(width, height).border(Border{tableBorderColor(), 1}).radius(Corners(12))
        .fill(file ? tableBackgroundColor().value_or(QColor(Qt::white)) : kPale);
    // Name and price appear unless switched off, while the description appears only when switched
    // on.
    const bool showName = settings_.imagesOnlyShowName.value_or(true);
    const bool showDes = settings_.showMap.value(QStringLiteral("des"), false);
    const bool showPrice = settings_.imagesOnlyShowPrice.value_or(true);
    const bool bright = settings_.useBrightText;
    std::vector<BlockPtr> items{frame};
    if (showName || showDes || showPrice) items.push_back(spacer(0, 6));
    if (showName) items.push_back(label(BidiText::isolateLines(w.wareName), 11, true, bright ? Qt::white : Qt::black, 1, Qt::AlignHCenter));
    if (showDes) {
        // Gaps are added only between parts that are shown, so a tile with just the picture and
        // price has the 6 above but not the 3 as well.
        if (showName) items.push_back(spacer(0, 2));
        items.push_back(label(BidiText::isolateLines(w.description), 8.5, false, bright ? kLightGrey : kBlueGrey, 2, Qt::AlignHCenter));
    }
    if (showPrice) {
        if (showName || showDes) items.push_back(spacer(0, 3));
        items.push_back(priceHolder(w));
    }
    auto col = column(std::move(items));
    col->cross(CrossAlign::center).direction(textDirection());
    return col;
}

// ---- labels -----------------------------------------------------------------------------

WareListOutcome TicketPdfApi::generateTicketWareList()
{
    return generatePdf(QStringLiteral("ticket_ware_list.pdf"), ticketTypeList());
}

BlockPtr TicketPdfApi::ticketTypeList()
{
    std::vector<BlockPtr> labels;
    for (const Ware &w : wares_) labels.push_back(ticket(w));
    auto wrap = std::make_shared<Wrap>(std::move(labels));
    // Labels run from the left whatever the document's direction; textDirection() matters only
    // inside a label.
    wrap->direction(Qt::LeftToRight).main(MainAlign::start);
    return wrap;
}

// Builds one label with name, price and, if there is one to show, the serial. A serial that cannot
// be encoded raises a warning on each call, so a ware's label should be built only once per
// document.
BlockPtr TicketPdfApi::ticket(const Ware &w)
{
    const bool bright = settings_.useBrightText;
    const QColor ink = bright ? Qt::white : Qt::black;
    auto nameRow = row({label(BidiText::isolateLines(utils::toPersianDigits(w.wareName)), 15, false, ink, 4), spacer(0, 0)}, {7, 0});
    nameRow->main(MainAlign::spaceBetween).direction(textDirection());
    std::vector<BlockPtr> items{nameRow, spacer(0, 3 * mm), priceHolder(w), spacer(0, 1 * mm)};
    // The serial must be present, non-empty and switched on; otherwise the label ends after the
    // price and no warning is given.
    if (w.serial && !w.serial->isEmpty() && show(QStringLiteral("serial"))) {
        // Persian and Arabic-Indic digits are read as the digits they are.
        const QString data = utils::toLatinDigits(*w.serial);
        TextStyle caption = fixedStyle(7, false, ink);
        auto code = std::make_shared<Barcode>(data, 34 * mm, 11 * mm, caption, true);
        // ok() has to be asked before the block is used, as it decides between bars and plain
        // text. The holder is 40 mm wide with 3 mm of padding on each side, which leaves exactly
        // the 34 mm asked for the bars.
        if (code->ok()) {
            auto holder = box(code);
            // Quiet zones of plain ground on both sides of the bars.
            holder->fixedSize(40 * mm, 15 * mm).padding(QMarginsF(3 * mm, 0.5 * mm, 3 * mm, 0)).align(Qt::AlignCenter);
            items.push_back(holder);
        } else {
            // The fallback prints the serial as it was entered, not the copy with converted
            // digits, and the warning names both serial and ware so the user can find the entry.
            items.push_back(label(BidiText::isolateLines(*w.serial), 10, false, ink, 2, Qt::AlignHCenter));
            warn(QStringLiteral("سریال «%1» کالای «%2» بارکد نشد و به صورت متن چاپ شد").arg(*w.serial, w.wareName));
        }
    }
    auto col = column(std::move(items));
    col->cross(CrossAlign::center).direction(textDirection());
    auto b = box(col);
    b->fixedSize(63 * mm, 0).margin(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm)).padding(QMarginsF(2 * mm, 2 * mm, 2 * mm, 2 * mm))
        .border(Border{tableBorderColor(), 2}).radius(Corners(5));
    // With no background colour set the label is left unfilled, whereas the gallery tiles fall
    // back to white.
    if (auto bg = tableBackgroundColor()) b->fill(*bg);
    return b;
}
