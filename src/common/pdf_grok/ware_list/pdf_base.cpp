/*
 * Lays out ware lists as PDF documents and saves them, giving the derived templates shared text
 * styles, price blocks, title, footer and page theme. Construction registers the fonts, so text
 * blocks can name their families from then on. A template turns wares into blocks and passes them
 * through pageFlow or groupedDocument into a Document; generatePdf then puts the cover in front,
 * renders and writes the file. Pictures made by picture() are decoded only while their page is
 * painted, and their failures go into a warnings list shared with the blocks and copied into the
 * outcome at the very end.
 */
#include "common/pdf_grok/ware_list/pdf_base.h"

#include "common/pdf/invoice_rules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPdfDocument>
#include <cmath>
#include <stdexcept>

#include "common/pdf/font_service.h"
#include "common/pdf/pdf_api.h"
#include "common/pdf_grok/ware_list/ware_list_colors.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/currency_services.h"
#include "constants/extensions.h"
#include "constants/utils.h"

using namespace doc;

namespace {

// The value is widened from unsigned, so an opaque colour such as 0xFF000000 reaches fromArgb as a
// positive 64-bit number and not as a negative one.
QColor named(std::uint32_t argb) { return WareListColors::fromArgb(std::int64_t(argb)); }
const QColor kBlack = named(0xFF000000);
const QColor kWhite = named(0xFFFFFFFF);
const QColor kLightGrey = named(0xFFE0E0E0);
const QColor kBlueGrey = named(0xFF607D8B);
const QColor kDarkGrey = named(0xFF616161);
const QColor kRed = named(0xFFF44336);

// Registers a font file with Qt and returns its first family name, or an empty string when the
// file can't be read or isn't a usable font. Successes are cached, because each registration would
// add the font to the application again; failures are not, so a later call tries once more.
QString familyFromFile(const QString &path)
{
    const QByteArray bytes = FontService::readFontBytes(path);
    if (bytes.isEmpty()) return {};
    static QMap<QString, QString> loaded; // path + size -> family
    static QMutex lock;                   // generators also run on worker threads
    QMutexLocker hold(&lock);
    // The size is part of the key, so a font file replaced by one of another size under the same
    // path is registered anew.
    const QString key = path + QLatin1Char(':') + QString::number(bytes.size());
    auto it = loaded.constFind(key);
    if (it != loaded.constEnd()) return *it;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    const QString family = names.isEmpty() ? QString() : names.first();
    if (!family.isEmpty()) loaded.insert(key, family);
    return family;
}

// Decodes a picture for a box of `box` points at about 200 dpi; null when unreadable.
QImage decodeFor(const QString &file, const QSizeF &box, Fit fit)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && full.height() > 0 && box.width() > 0 && box.height() > 0) {
        // Points to pixels at 200 dpi: a box of 100 x 100 points is about 278 pixels a side. For a
        // picture of 4000 x 3000, sx is 0.069 and sy 0.093. Cover takes the larger, giving 371 x
        // 278, so that both sides fill the box; contain takes the smaller, giving 278 x 209, so
        // that both fit in it.
        const double px = 200.0 / 72.0;
        const double sx = box.width() * px / full.width(), sy = box.height() * px / full.height();
        const double s = fit == Fit::cover ? std::max(sx, sy) : std::min(sx, sy);
        // Only shrinks. A picture with fewer pixels than the box needs is read at its own size,
        // since enlarging it here would cost memory and add no detail.
        if (s < 1.0)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * s))),
                                       std::max(1, int(std::ceil(full.height() * s)))));
    }
    return reader.read();
}

// A picture decoded when its page is painted, so that a document never holds more than
// one full-size picture at a time.
class LazyPicture : public Block {
public:
    // Keeps the file name and the drawing choices only. The warnings list is shared with the
    // PdfBase that made the block, because a bad file is not noticed until paint() runs, long
    // after the block was built.
    LazyPicture(QString file, double w, double h, Fit fit, ClipShape clip, double radius, PdfBase::Missing missing,
                QString owner, std::shared_ptr<QStringList> warnings)
        : file_(std::move(file)), w_(w), h_(h), fit_(fit), clip_(clip), radius_(radius), missing_(missing),
          owner_(std::move(owner)), warnings_(std::move(warnings))
    {
    }
    QSizeF layout(double maxWidth) override
    {
        // A narrow column cuts the width but leaves the height as asked, so the rows of a grid
        // keep one height. paint() decodes for this size, so layout() has to run first.
        size_ = QSizeF(std::min(w_, maxWidth), h_);
        return size_;
    }
    double naturalWidth() override { return w_; }
    void paint(QPainter &p, const QPointF &at) const override
    {
        // An empty name means that the ware has no picture, which is no error: the image stays
        // null and no warning is written. A warning is kept for a file that was named but could
        // not be decoded.
        QImage img = file_.isEmpty() ? QImage() : decodeFor(file_, size_, fit_);
        if (img.isNull() && !file_.isEmpty() && warnings_) {
            const QString w = QStringLiteral("تصویر «%1» خوانده نشد%2")
                                  .arg(BidiText::path(QFileInfo(file_).fileName()),
                                       owner_.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(owner_));
            // The same picture can be painted more than once, so a message already in the list is
            // not added again.
            if (!warnings_->contains(w)) warnings_->append(w);
        }
        if (img.isNull()) {
            if (missing_ == PdfBase::Missing::none) return;
            paintFill(p, QRectF(at, size_), Fill{QColor(0xEE, 0xEE, 0xEE), {}},
                      clip_ == ClipShape::circle ? Corners(std::min(size_.width(), size_.height()) / 2) : Corners(radius_));
            if (missing_ != PdfBase::Missing::placeholder) return;
            img = PdfBase::placeholderImage();
        }
        Image block(img, size_.width(), size_.height(), img.isNull() ? Fit::contain : fit_);
        block.clip(clip_, radius_);
        block.layout(size_.width());
        block.paint(p, at);
    }

private:
    QString file_;
    double w_, h_;
    Fit fit_;
    ClipShape clip_;
    double radius_;
    PdfBase::Missing missing_;
    QString owner_;
    std::shared_ptr<QStringList> warnings_;
};

// The watermark: tiles of 50 mm over the page, faint and turned by 45 degrees.
class WatermarkLayer : public Block {
public:
    explicit WatermarkLayer(QImage image) : image_(std::move(image)) {}
    QSizeF layout(double maxWidth) override { size_ = QSizeF(maxWidth, 0); return size_; }
    double naturalWidth() override { return 0; }
    void paint(QPainter &p, const QPointF &at) const override
    {
        // 50 mm in points (50 / 25.4 * 72). The grid below steps by 150 points, which leaves a gap
        // of about 8 points between neighbouring tiles before they are turned.
        const double tile = 141.73228346456693;
        p.save();
        p.setClipRect(QRectF(at, size_), Qt::IntersectClip);
        p.setOpacity(0.1);
        QRectF src;
        const QRectF target = Image::targetRect(image_.size(), QRectF(0, 0, tile, tile), Fit::contain, &src);
        // The limits are the sides of a portrait A3 page plus 100 points, and the start is 100
        // points before the corner, so turned tiles also reach over the edges. That makes 10 rows
        // of 7 tiles, drawn alike for each page size; the clip set above cuts off what falls
        // outside.
        for (double y = -100; y < 1290.551181102362; y += 150)
            for (double x = -100; x < 941.8897637795275; x += 150) {
                p.save();
                // Moves the origin to the middle of the tile, turns, and moves it back by half a
                // tile. Without the two moves each tile would swing around its corner and leave
                // its place in the grid.
                p.translate(at.x() + x + tile / 2, at.y() + y + tile / 2);
                p.rotate(0.7853975 * 180.0 / M_PI);
                p.translate(-tile / 2, -tile / 2);
                p.drawImage(target, image_, src);
                p.restore();
            }
        p.restore();
    }

private:
    QImage image_;
};

// Decodes at once, with the longer side limited to `maxSide` pixels: 4000 x 3000 with the default
// 1600 gives a factor of 0.4 and 1600 x 1200. The lower limit of 1 keeps a very thin picture from
// being scaled to a side of zero. Returns a null image when the file can't be read, which callers
// have to test.
QImage readImage(const QString &path, int maxSide = 1600)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize s = reader.size();
    if (s.isValid() && std::max(s.width(), s.height()) > maxSide) {
        const double f = double(maxSide) / std::max(s.width(), s.height());
        reader.setScaledSize(QSize(std::max(1, int(s.width() * f)), std::max(1, int(s.height() * f))));
    }
    return reader.read();
}

// False for an unset path, an empty one and a folder. Callers rely on it before they dereference
// the optional path.
bool fileExists(const std::optional<QString> &path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

} // namespace

QString persianDigits(const QString &text) { return utils::toPersianDigits(text); }

// settings_ is initialised from the member context_, so context_ has to be declared before it in
// the class. The warnings list also has to exist before the body runs, since loading the fonts may
// already report a problem.
PdfBase::PdfBase(const WareListContext &context, QList<Ware> wares)
    : context_(context), wares_(std::move(wares)), settings_(context_.settings),
      warnings_(std::make_shared<QStringList>())
{
    loadFonts();
}

// Picks the main family in steps: the custom font, else a built-in one by its key, else Arial. A
// custom font that can't be loaded is reported before Arial takes over; an unknown key falls back
// without a message.
void PdfBase::loadFonts()
{
    const QString key = settings_.pdfFont;
    if (FontService::isCustomFont(key)) {
        const std::optional<QString> path = FontService::getFontPath(key);
        if (path && QFileInfo(*path).isFile())
            family_ = familyFromFile(*path);
        if (family_.isEmpty())
            warn(QStringLiteral("قلم «%1» خوانده نشد؛ قلم Arial به کار رفت").arg(key));
    } else if (FontService::builtInKeys().contains(key)) {
        family_ = familyFromFile(QStringLiteral("assets/fonts/") + key + QStringLiteral(".ttf"));
        // Its bold face, where the font has one: bold labels are drawn with it, once.
        const QString bold = InvoiceRules::boldFontName(key);
        if (bold != InvoiceRules::regularFontName(key))
            familyFromFile(QStringLiteral("assets/fonts/") + bold + QStringLiteral(".ttf"));
    }
    if (family_.isEmpty()) family_ = familyFromFile(QStringLiteral("assets/fonts/arial.ttf"));
    // The results of these calls are dropped on purpose: registering the faces is enough for Qt to
    // find them when a style asks for bold or italic. Only Tahoma's family name is kept, as the
    // second choice in each style for glyphs that the main font lacks.
    familyFromFile(QStringLiteral("assets/fonts/ariali.ttf"));
    familyFromFile(QStringLiteral("assets/fonts/arialbi.ttf"));
    fallback_ = familyFromFile(QStringLiteral("assets/fonts/tahoma.ttf"));
    familyFromFile(QStringLiteral("assets/fonts/tahomabd.ttf"));
}

// ---- settings ---------------------------------------------------------------------------

Qt::LayoutDirection PdfBase::textDirection() const
{
    // Only the exact values "rtl" and "ltr" override the direction of the context; an unset or
    // unknown value leaves it in force.
    const QString d = settings_.pdfTextDirection.value_or(QString());
    if (d == QLatin1String("rtl")) return Qt::RightToLeft;
    if (d == QLatin1String("ltr")) return Qt::LeftToRight;
    return context_.direction;
}

// Landscape is the default: every value other than "portrait" counts as landscape.
bool PdfBase::isLandscape() const { return settings_.pageOrientation != QLatin1String("portrait"); }

Fit PdfBase::imageFit() const
{
    return settings_.imageFitMode.value_or(QString()) == QLatin1String("contain") ? Fit::contain : Fit::cover;
}

std::optional<QColor> PdfBase::backgroundColor() const { return WareListColors::fromArgb(settings_.tableBackgroundColor); }
std::optional<QColor> PdfBase::alternateRowColor() const { return WareListColors::fromArgb(settings_.alternateRowColor); }
QColor PdfBase::tableBorderColor() const { return WareListColors::fromArgb(settings_.tableBorderColor); }
// The table and the page share one setting, so a change to backgroundColor() shows in both.
std::optional<QColor> PdfBase::tableBackgroundColor() const { return backgroundColor(); }

QSizeF PdfBase::pageSizeType() const
{
    const QString s = settings_.pageSize.value_or(QString());
    // Sizes are in points and written upright, with A4 for an unset or unknown name. Landscape
    // swaps the sides, so A5 becomes about 595 x 420.
    QSizeF size(595.2755905511811, 841.8897637795275);
    if (s == QLatin1String("A5")) size = QSizeF(419.5275590551181, 595.275590551181);
    else if (s == QLatin1String("A3")) size = QSizeF(841.8897637795275, 1190.551181102362);
    return isLandscape() ? size.transposed() : size;
}

double PdfBase::margin() const { return settings_.margin.value_or(10.0); }

// A key that is not in the map counts as hidden, so a new column stays out until the settings name
// it.
bool PdfBase::show(const QString &key) const { return settings_.showMap.value(key, false); }

// ---- prices -----------------------------------------------------------------------------

QString PdfBase::currency() const { return CurrencyServices::getCurrency(context_.shop.currency); }
QString PdfBase::secondaryCurrency() const { return CurrencyServices::getCurrency(context_.alternativeCurrency); }

// True only when the shop uses a second currency, the settings show it, and a rate above zero is
// known for it. A missing rate reads as 0 and so switches the second price off.
bool PdfBase::hasSecondary() const
{
    if (!context_.shop.useAlternativeCurrency.value_or(false) || !settings_.showAlternativeCurrency) return false;
    const auto &rates = context_.shop.currencyRates;
    return rates && rates->value(context_.alternativeCurrency, 0) > 0;
}

// Without a usable rate the amount comes back unchanged, still in the shop's currency. priceText()
// therefore asks hasSecondary() first and doesn't put the second currency's name on an unconverted
// number.
double PdfBase::convertedPrice(double amount) const
{
    const auto &rates = context_.shop.currencyRates;
    const double rate = rates ? rates->value(context_.alternativeCurrency, 0) : 0;
    return rate > 0 ? amount * rate : amount;
}

// Returns one line, or two parted by a line break, which priceLines() relies on to split them. For
// an amount of 200 and a rate of 0.5, "replace" gives only the 100 in the second currency and
// "secondaryFirst" puts that 100 above the 200. An unknown mode puts the 200 first.
QString PdfBase::priceText(double amount) const
{
    const QString primary = utils::addSeparator(amount, context_.shop.currency) + QLatin1Char(' ') + currency();
    const QString mode = settings_.alternativeCurrencyMode;
    if (!hasSecondary() || mode == QLatin1String("primaryOnly")) return primary;
    const QString secondary = utils::addSeparator(convertedPrice(amount), context_.alternativeCurrency)
        + QLatin1Char(' ') + secondaryCurrency();
    if (mode == QLatin1String("replace")) return secondary;
    if (mode == QLatin1String("secondaryFirst")) return secondary + QLatin1Char('\n') + primary;
    return primary + QLatin1Char('\n') + secondary;
}

BlockPtr PdfBase::priceLines(double amount, bool bright, double size) const
{
    const QStringList lines = priceText(amount).split(QLatin1Char('\n'));
    std::vector<BlockPtr> out;
    for (int i = 0; i < lines.size(); ++i) {
        // The first line is the leading price, in the strong colour and full size; a second one is
        // paler and 0.7 times as large, so 14 goes with 9.8 before the text scale is applied.
        const QColor c = i == 0 ? (bright ? kWhite : kBlack) : (bright ? kLightGrey : kBlueGrey);
        out.push_back(text(lines[i], fixedStyle((i == 0 ? size : 0.7 * size) * textScale(), false, c),
                           Qt::AlignHCenter, textDirection()));
    }
    auto col = column(std::move(out));
    col->cross(CrossAlign::center).direction(textDirection());
    return col;
}

// Stacks the price chip under the struck-out sale price, which appears only with a discount above
// zero. The struck price lies on the page itself and so follows useBrightText, while the text in
// the chip is bright whatever that setting says, because the chip is black.
BlockPtr PdfBase::priceHolder(const Ware &ware) const
{
    const bool discounted = ware.discount && *ware.discount > 0;
    std::vector<BlockPtr> items;
    if (discounted) {
        TextStyle st = fixedStyle(13, false, settings_.useBrightText ? kLightGrey : kBlueGrey);
        st.strikeOut = true;
        items.push_back(text(utils::addSeparator(ware.sale, context_.shop.currency), st, Qt::AlignHCenter, textDirection()));
    }
    std::vector<BlockPtr> chipRow;
    if (discounted) {
        auto badge = box(text(persianDigits(NumFormatting::withoutTrailingZeros(*ware.discount)) + QStringLiteral(" %"),
                              fixedStyle(10, true, kWhite), Qt::AlignHCenter, Qt::RightToLeft));
        badge->fill(kRed).radius(Corners(5)).padding(QMarginsF(1, 0, 1, 0)).margin(QMarginsF(2, 0, 2, 0));
        chipRow.push_back(badge);
    }
    chipRow.push_back(priceLines(ware.saleConverted(), true, 14));
    auto r = row(std::move(chipRow));
    r->main(MainAlign::center).direction(textDirection()).expand(false);
    auto chip = box(r);
    chip->fill(kBlack).radius(Corners(5)).padding(QMarginsF(8, 2, 8, 2)).align(Qt::AlignCenter);
    items.push_back(chip);
    auto col = column(std::move(items));
    col->cross(CrossAlign::center);
    return col;
}

BlockPtr PdfBase::priceHolder2(const QString &labelText, std::optional<double> amount, bool isBright) const
{
    // An unset, zero or negative amount gives a block without size, so callers can add the result
    // to a row without testing it.
    if (!amount || *amount <= 0) return spacer(0, 0);
    const QColor c = isBright ? kWhite : kBlack;
    auto r = row({text(QStringLiteral("  ") + labelText + QStringLiteral(" : "), fixedStyle(13 * textScale(), false, c), {},
                       textDirection(), 1),
                  priceLines(*amount, isBright, 13)});
    r->main(MainAlign::center).direction(textDirection()).expand(false);
    auto chip = box(r);
    chip->padding(QMarginsF(8, 2, 8, 2)).margin(QMarginsF(3, 3, 3, 3)).border(Border{c, 1}).radius(Corners(5));
    return chip;
}

// ---- text -------------------------------------------------------------------------------

TextStyle PdfBase::fixedStyle(double size, bool bold, const QColor &color) const
{
    TextStyle t;
    // The order matters: the second family is used where the first has no glyph. The size is taken
    // as given here, while style() multiplies it by textScale() first, so a caller that has
    // already scaled its size must use this one to avoid scaling twice.
    t.families = {family_, fallback_};
    t.size = size;
    t.weight = bold ? 700 : 400;
    t.color = color;
    return t;
}

TextStyle PdfBase::style(double base, bool bold, const QColor &color) const
{
    return fixedStyle(base * textScale(), bold, color);
}

BlockPtr PdfBase::label(const QString &s, double base, bool bold, const QColor &color, int maxLines,
                        Qt::Alignment align) const
{
    return text(s, style(base, bold, color), align, textDirection(), maxLines);
}

// ---- frame blocks -----------------------------------------------------------------------

BlockPtr PdfBase::buildSimpleText(const QString &labelText, const QString &value) const
{
    // The header's colour setting applies here because this pair of texts serves the title and the
    // footer alike.
    const QColor c = settings_.headerTextBright ? kWhite : kBlack;
    auto r = row({text(labelText, style(9, false, c), {}, textDirection(), 1), spacer(2 * mm, 0),
                  text(value, style(9, false, c), {}, textDirection(), 1)});
    r->direction(textDirection()).expand(false).cross(CrossAlign::end);
    return r;
}

// Builds the block repeated at the top of the pages and keeps it in title_. pageFlow() and
// generatePdf() call this only while title_ is empty, so settings changed later have no effect on
// a title already built.
BlockPtr PdfBase::buildTitle()
{
    const QColor c = settings_.headerTextBright ? kWhite : kBlack;
    const QString today = JalaliTools::formatDigits(context_.today);
    std::vector<BlockPtr> outer;
    const std::optional<QString> logo = context_.shop.logoImage;
    const bool hasHeaderImage = fileExists(settings_.headerImagePath);
    // A header picture alone is enough for the framed block; the row with logo, name and date also
    // needs showHeader.
    if (hasHeaderImage || settings_.showHeader) {
        std::vector<BlockPtr> inner;
        if (hasHeaderImage) {
            QImage img = readImage(*settings_.headerImagePath);
            if (img.isNull()) warn(QStringLiteral("تصویر سربرگ خوانده نشد"));
            else {
                auto im = std::make_shared<Image>(img, 0, 0, Fit::contain);
                im->maxHeight(200);
                auto holder = box(im);
                holder->align(Qt::AlignCenter).expand();
                inner.push_back(holder);
            }
        }
        if (settings_.showHeader) {
            BlockPtr logoBox;
            // The logo is shown 50 points wide, so 400 pixels are plenty. When it is missing or
            // unreadable, a spacer of the same size takes its place and the name keeps its
            // position in the row.
            QImage logoImg = fileExists(logo) ? readImage(*logo, 400) : QImage();
            if (!logoImg.isNull()) logoBox = std::make_shared<Image>(logoImg, 50, 50, Fit::fill);
            else logoBox = spacer(50, 50);
            std::vector<BlockPtr> lines;
            lines.push_back(text(QStringLiteral(" ") + BidiText::isolateLines(context_.shop.shopName), style(24, false, c), Qt::AlignHCenter,
                                 textDirection()));
            if (!context_.shop.shopCode.isEmpty()) {
                lines.push_back(text(QStringLiteral(" ") + BidiText::isolateLines(context_.shop.shopCode), style(15, false, c), Qt::AlignHCenter,
                                     textDirection()));
                lines.push_back(spacer(0, 1 * mm));
            }
            if (!context_.shop.description.isEmpty())
                lines.push_back(text(BidiText::isolateLines(context_.shop.description), style(12, false, c), Qt::AlignHCenter, textDirection(), 4));
            lines.push_back(spacer(0, 1 * mm));
            auto mid = column(std::move(lines));
            mid->cross(CrossAlign::center).direction(textDirection());
            // A gap on each side of the name: a name that fills its line never touches the
            // logo or the date.
            auto r = row({logoBox, spacer(4 * mm, 0), mid, spacer(4 * mm, 0), buildSimpleText(QStringLiteral("تاریخ روز:"), today)},
                         {0, 0, 1, 0, 0});
            r->main(MainAlign::spaceBetween).direction(textDirection());
            inner.push_back(r);
        }
        auto col = column(std::move(inner));
        col->cross(CrossAlign::center).direction(textDirection());
        auto b = box(col);
        b->expand();
        if (settings_.showHeaderBorder.value_or(true))
            b->padding(QMarginsF(8, 8, 8, 8)).margin(QMarginsF(8, 8, 8, 8)).border(Border{tableBorderColor(), 0.7}).radius(Corners(8));
        outer.push_back(b);
    }
    // Shown when the setting is unset, and independent of the header block, so a page without a
    // header can still carry its date.
    if (settings_.showCurrentDate.value_or(true)) {
        auto dated = box(buildSimpleText(QStringLiteral("تاریخ:"), today));
        dated->padding(QMarginsF(5, 2, 5, 2)).expand().align(Qt::AlignLeft | Qt::AlignTop);
        outer.push_back(dated);
    }
    auto col = column(std::move(outer));
    col->direction(textDirection());
    title_ = col;
    return col;
}

BlockPtr PdfBase::buildFooter(int page, int count) const
{
    std::vector<BlockPtr> items;
    if (settings_.showFooter) {
        items.push_back(rule(0.5, kBlack, 1));
        items.push_back(spacer(0, 2 * mm));
        items.push_back(buildSimpleText(QStringLiteral("آدرس:"), context_.shop.address));
        items.push_back(spacer(0, 1 * mm));
        items.push_back(buildSimpleText(QStringLiteral("شماره تماس:"),
                                        context_.shop.phoneNumber + QStringLiteral(" - ") + context_.shop.phoneNumber2));
    }
    // Page 0 stands for "no number": footerBuilder() passes it when a template wants the footer
    // without page numbers. Real pages are above zero, and the digits of page and count are turned
    // into Persian ones together with the text.
    if (settings_.showPageNumbers.value_or(false) && page > 0) {
        items.push_back(spacer(0, 1 * mm));
        items.push_back(text(persianDigits(QStringLiteral("صفحه %1 از %2").arg(page).arg(count)),
                             style(8, false, settings_.headerTextBright ? kWhite : kDarkGrey), {}, textDirection(), 1));
    }
    auto col = column(std::move(items));
    col->direction(textDirection()).cross(CrossAlign::start);
    return col;
}

// Returns the picture for a category's pill, or nothing when pictures are switched off, none is
// set or the file can't be read.
std::optional<QImage> PdfBase::categoryImage(const QString &name)
{
    if (!settings_.showCategoryImage.value_or(false)) return std::nullopt;
    auto it = imageCache_.constFind(name);
    if (it != imageCache_.constEnd()) return *it;
    std::optional<QImage> img;
    const QString path = context_.categoryImages.value(name);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImage read = readImage(path, 300);
        if (!read.isNull()) img = read;
        else warn(QStringLiteral("تصویر دسته «%1» خوانده نشد").arg(name));
    }
    // The empty result is stored as well. A category without a usable picture is thus looked up
    // once, and its warning is written once, however many headers ask for it.
    imageCache_.insert(name, img);
    return img;
}

QString PdfBase::uncategorisedTitle() { return QStringLiteral("بدون دسته‌بندی"); }

BlockPtr PdfBase::categoryHeader(const QString &name)
{
    // With grouping switched off the header shrinks to a block without size, so groupedDocument()
    // can add it for each group without a test of its own.
    if (!settings_.separateGroups) return spacer(0, 0);
    std::vector<BlockPtr> items;
    if (auto img = categoryImage(name)) {
        auto im = std::make_shared<Image>(*img, 30 * textScale(), 30 * textScale(), Fit::cover);
        im->clip(ClipShape::circle);
        items.push_back(im);
        items.push_back(spacer(8 * textScale(), 0));
    }
    // Wares of no category form a group too: its pill is named, never an empty black one.
    const QString shown = name.trimmed().isEmpty() ? uncategorisedTitle() : name;
    items.push_back(text(BidiText::isolateLines(shown), style(18, true, kWhite), Qt::AlignHCenter, textDirection(), 1));
    auto r = row(std::move(items));
    r->direction(textDirection()).expand(false).main(MainAlign::center);
    auto pill = box(r);
    pill->padding(QMarginsF(16, 4, 16, 4)).margin(QMarginsF(0, 4, 0, 4)).fill(tableBorderColor()).radius(Corners(20));
    // The pill stays as wide as its content; this outer box takes the full width, and that is what
    // gives the pill room to be centred.
    auto holder = box(pill);
    holder->expand().align(Qt::AlignHCenter | Qt::AlignTop);
    return holder;
}

// ---- pictures ---------------------------------------------------------------------------

std::optional<QString> PdfBase::getImagePath(const std::optional<QString> &path) const
{
    if (!path || path->isEmpty()) return std::nullopt;
    // A value with a slash of either kind is taken as a full path. A bare name such as "a.jpg" is
    // looked for in the image folder of the context.
    if (path->contains(QLatin1Char('/')) || path->contains(QLatin1Char('\\'))) return *path;
    return context_.imageFolder + QLatin1Char('/') + utils::getFileName(*path).value_or(*path);
}

// Gives a path only when the file is there. Passing the empty result on to picture() draws the
// missing variant without a warning, because the block then has no file name to complain about.
std::optional<QString> PdfBase::existingImage(const std::optional<QString> &path) const
{
    const std::optional<QString> p = getImagePath(path);
    if (p && QFileInfo(*p).isFile()) return p;
    return std::nullopt;
}

QImage PdfBase::placeholderImage(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All points are fractions of the side, so the drawing looks the same at any size.
    const double s = side;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xBD, 0xBD, 0xBD));
    // A small landscape: a sun and two hills.
    p.drawEllipse(QPointF(s * 0.68, s * 0.35), s * 0.08, s * 0.08);
    QPolygonF hills;
    hills << QPointF(s * 0.18, s * 0.72) << QPointF(s * 0.40, s * 0.42) << QPointF(s * 0.55, s * 0.60)
          << QPointF(s * 0.65, s * 0.50) << QPointF(s * 0.82, s * 0.72);
    p.drawPolygon(hills);
    // Painting has to end before the image is handed over, as the painter still holds it until
    // then.
    p.end();
    return img;
}

// Opens no file. The block gets the shared warnings list, so a failure during painting still
// reaches the outcome of generatePdf().
BlockPtr PdfBase::picture(const std::optional<QString> &file, double width, double height, Fit fit, ClipShape clip,
                          double radius, Missing missing, const QString &owner) const
{
    return std::make_shared<LazyPicture>(file.value_or(QString()), width, height, fit, clip, radius, missing, owner,
                                         warnings_);
}

// ---- pages ------------------------------------------------------------------------------

PageTheme PdfBase::customPageTheme() const
{
    // Called once for each flow. The pictures are read here and captured by value in the page
    // callbacks, so they are decoded once per flow and not once per page. An unreadable picture
    // costs only a warning, and the page is made without it.
    PageTheme t;
    t.size = pageSizeType();
    const double m = margin();
    t.margins = QMarginsF(m, m, m, m);
    const std::optional<QColor> bg = backgroundColor();
    QImage bgImage;
    if (fileExists(settings_.backgroundImagePath)) {
        bgImage = readImage(*settings_.backgroundImagePath, 2400);
        if (bgImage.isNull()) warn(QStringLiteral("تصویر پس‌زمینه خوانده نشد"));
    }
    if (bg || !bgImage.isNull()) {
        const QSizeF size = t.size;
        t.background = [bg, bgImage, size](int, int) -> BlockPtr {
            // The colour goes in first and the picture on top of it, so the colour shows wherever
            // the picture is transparent.
            std::vector<BlockPtr> layers;
            auto fillBox = box();
            if (bg) fillBox->fill(*bg);
            layers.push_back(fillBox);
            if (!bgImage.isNull()) layers.push_back(std::make_shared<Image>(bgImage, size.width(), size.height(), Fit::cover));
            return std::make_shared<Stack>(std::move(layers));
        };
    }
    if (fileExists(settings_.watermarkImagePath)) {
        QImage mark = readImage(*settings_.watermarkImagePath, 600);
        if (mark.isNull()) warn(QStringLiteral("تصویر واترمارک خوانده نشد"));
        else t.foreground = [mark](int, int) -> BlockPtr { return std::make_shared<WatermarkLayer>(mark); };
    }
    return t;
}

// Returns an empty builder when there is nothing to show, which gives a flow without a footer.
PageBuilder PdfBase::footerBuilder(bool withPage) const
{
    if (!settings_.showFooter && !settings_.showPageNumbers.value_or(false)) return {};
    // The callback holds `this`, so this object has to outlive every document made with it until
    // the document has been rendered.
    return [this, withPage](int page, int count) { return buildFooter(withPage ? page : 0, count); };
}

Flow PdfBase::pageFlow(std::vector<BlockPtr> body, bool footerWithPage, bool footerOnlyWithShowFooter)
{
    if (!title_) buildTitle();
    // Captured as a shared pointer of its own, so the pages keep their title even if title_ is
    // replaced later. Every page of the flow gets this same block.
    BlockPtr title = title_;
    // With footerOnlyWithShowFooter set, page numbers alone don't bring up a footer; otherwise
    // either setting is enough.
    PageBuilder footer = (footerOnlyWithShowFooter && !settings_.showFooter) ? PageBuilder() : footerBuilder(footerWithPage);
    return Flow::multiPage(customPageTheme(), std::move(body), [title](int, int) { return title; }, footer);
}

// Groups stand in the order in which their category first appears, and wares keep their order
// within them. The map only remembers where each category sits in the list: categories A, B, A
// give A with indexes 0 and 2, then B with 1. Names are compared exactly, so an empty name and a
// blank one form two groups.
QList<PdfBase::Group> PdfBase::groups() const
{
    QList<Group> out;
    QMap<QString, int> at;
    for (int i = 0; i < wares_.size(); ++i) {
        const QString &c = wares_[i].category;
        auto it = at.find(c);
        if (it == at.end()) {
            at.insert(c, out.size());
            out.append(Group{c, {i}});
        } else {
            out[*it].indexes.append(i);
        }
    }
    return out;
}

Document PdfBase::groupedDocument(const GroupItems &items, bool footerWithPage, bool footerOnlyWithShowFooter,
                                  bool)
{
    Document d;
    // One flow for each group makes it start on a fresh page; otherwise all groups run on in a
    // single flow. An empty ware list gives a document without flows, which generatePdf() fills
    // with an empty page.
    if (settings_.separatePagesForGroups.value_or(false)) {
        for (const Group &g : groups()) {
            std::vector<BlockPtr> body{categoryHeader(g.category)};
            for (auto &b : items(g)) body.push_back(b);
            d.flows.push_back(pageFlow(std::move(body), footerWithPage, footerOnlyWithShowFooter));
        }
    } else {
        std::vector<BlockPtr> body;
        for (const Group &g : groups()) {
            body.push_back(categoryHeader(g.category));
            for (auto &b : items(g)) body.push_back(b);
        }
        if (!body.empty()) d.flows.push_back(pageFlow(std::move(body), footerWithPage, footerOnlyWithShowFooter));
    }
    return d;
}

// Makes a typed name usable as a single file name: separators, colons and control characters
// become dashes, then outer blanks and leading dots go. So " ..a/b:c" becomes "a-b-c" and can't
// point into another folder or make a hidden file. The fallback is returned when nothing is left.
QString PdfBase::safeFileName(const QString &name, const QString &fallback)
{
    QString out;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.category() == QChar::Other_Control)
            out.append(QLatin1Char('-'));
        else
            out.append(ch);
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.'))) out.remove(0, 1);
    return out.isEmpty() ? fallback : out;
}

QString PdfBase::outputName(const QString &defaultName) const
{
    const QString n = settings_.fileName.value_or(QString());
    if (n.isEmpty()) return defaultName;
    // Cleaning with an empty fallback shows whether anything is left of the name: "list" gives
    // "list.pdf", while "..." gives the default. The default is returned as it is, so it has to
    // bring its own extension.
    return safeFileName(n, QString()).isEmpty() ? defaultName : safeFileName(n, QString()) + QStringLiteral(".pdf");
}

// Puts the cover, a picture or each page of a PDF, before the other flows. A cover that can't be
// read leaves a warning and the document unchanged, so the list itself is still made.
void PdfBase::addCover(Document &document)
{
    const QString cover = settings_.coverPagePath.value_or(QString());
    if (cover.isEmpty() || !QFileInfo(cover).isFile()) return;
    std::vector<Flow> covers;
    // Each cover page is a flow of its own, because it has its own page size and carries neither
    // title nor footer.
    auto pageOf = [](const QImage &img, const QSizeF &size, Fit fit) {
        PageTheme t;
        t.size = size;
        auto b = box(std::make_shared<Image>(img, size.width(), size.height(), fit));
        b->fixedSize(size.width(), size.height()).align(Qt::AlignCenter);
        return Flow::multiPage(t, {b});
    };
    if (cover.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfDocument pdf;
        if (pdf.load(cover) != QPdfDocument::Error::None || pdf.pageCount() == 0) {
            warn(QStringLiteral("فایل جلد PDF خوانده نشد"));
            return;
        }
        for (int i = 0; i < pdf.pageCount(); ++i) {
            const QSizeF pts = pdf.pagePointSize(i);
            // PDF pages are drawn as pictures at 200 dpi, so an A4 page becomes 1654 x 2339
            // pixels. The page keeps its size in points; only its content turns into pixels.
            const QSize px(std::max(1, int(std::lround(pts.width() * 200 / 72))), std::max(1, int(std::lround(pts.height() * 200 / 72))));
            QImage img = pdf.render(i, px);
            // A page that can't be rendered is left out and the rest of the cover is kept.
            if (img.isNull()) continue;
            covers.push_back(pageOf(img, pts, Fit::fill));
        }
    } else {
        QImage img = readImage(cover, 2400);
        if (img.isNull()) {
            warn(QStringLiteral("تصویر جلد خوانده نشد"));
            return;
        }
        // A picture cover gets an upright A4 page whatever page size and orientation the settings
        // name, and is fitted whole into it.
        covers.push_back(pageOf(img, QSizeF(595.2755905511811, 841.8897637795275), Fit::contain));
    }
    document.flows.insert(document.flows.begin(), std::make_move_iterator(covers.begin()),
                          std::make_move_iterator(covers.end()));
}

// Makes the file and reports through the outcome; standard exceptions are caught here and turned
// into its error text. A given document takes precedence and `content` is then ignored; without
// one, `content` becomes the body of a single flow.
WareListOutcome PdfBase::generatePdf(const QString &defaultName, BlockPtr content, std::optional<Document> document)
{
    WareListOutcome out;
    try {
        const QString name = outputName(defaultName);
        if (!title_) buildTitle();
        Document d;
        if (document) d = std::move(*document);
        else d.flows.push_back(pageFlow(content ? std::vector<BlockPtr>{content} : std::vector<BlockPtr>{}));
        if (d.flows.empty()) d.flows.push_back(pageFlow({})); // never a file without pages
        // Comes after the test for an empty document, so that a cover alone doesn't count as
        // content and the file still gets a page with the title.
        addCover(d);
        QString error;
        const QByteArray bytes = d.toPdf(&error);
        // Empty output is the sign of failure. Throwing here skips the writing, so no empty file
        // takes the place of an earlier one.
        if (bytes.isEmpty()) throw std::runtime_error(error.isEmpty() ? "The PDF could not be made." : error.toStdString());
        QDir().mkpath(context_.outputFolder);
        const QString path = QDir(context_.outputFolder).filePath(name);
        PdfApi::writeFile(path, bytes);
        out.ok = true;
        out.filePath = path;
    } catch (const std::exception &e) {
        out.ok = false;
        out.failureTitle = QStringLiteral("خطا در ساخت پی دی افی");
        out.error = QString::fromStdString(e.what());
    }
    // Copied only now, because pictures add their warnings while toPdf() paints the pages; an
    // earlier copy would miss them. The line also runs after a failure, so the warnings gathered
    // until then are still reported.
    out.warnings = *warnings_;
    return out;
}
