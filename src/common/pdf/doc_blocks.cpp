#include "common/pdf/doc_blocks.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QRawFont>
#include <QPainterPath>
#include <QGlyphRun>
#include <QMutex>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <zint.h>

#include "common/pdf/font_service.h"
#include "common/pdf/text_layer.h"
#include "constants/bidi_text.h"

namespace doc {

namespace {

constexpr double unbounded = 1e7;

// Text is shaped for a device of 72 dots per inch, so one point is one unit. Each thread
// that builds documents has its own.
QPaintDevice *layoutDevice()
{
    thread_local QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(2835); // 72.009 dpi; Qt reads the logical dpi from it
        img.setDotsPerMeterY(2835);
        return img;
    }();
    return &device;
}

// The colour emoji font, when the system has one.
const QString &emojiFamily()
{
    static const QString family = [] {
        const QStringList all = QFontDatabase::families();
        for (const QString &name : {QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Emoji")})
            if (all.contains(name))
                return name;
        return QString();
    }();
    return family;
}

// Pictographs, flags, skin tones and emoji tags: no text font of the program has them.
bool isPictograph(char32_t u)
{
    return (u >= 0x1F000 && u <= 0x1FAFF) || (u >= 0xE0020 && u <= 0xE007F);
}

// The text as a document shows it: direction controls that could reach past it
// dropped, and emoji left out when no font can draw them (they would print as boxes).
QString printable(const QString &text)
{
    QString out = BidiText::forDisplay(text);
    if (!emojiFamily().isEmpty())
        return out;
    bool any = false;
    for (qsizetype i = 0; i < out.size() && !any; ++i)
        any = out.at(i).isHighSurrogate() && i + 1 < out.size()
              && isPictograph(QChar::surrogateToUcs4(out.at(i), out.at(i + 1)));
    if (!any)
        return out;
    QString kept;
    kept.reserve(out.size());
    bool afterPictograph = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, out.at(i + 1));
            if (isPictograph(u)) {
                ++i;
                afterPictograph = true;
                continue;
            }
        }
        // The joiners and presentation selectors of a left-out emoji go with it.
        if (afterPictograph && (c.unicode() == 0x200D || c.unicode() == 0xFE0F))
            continue;
        afterPictograph = false;
        kept.append(c);
    }
    return kept;
}

// Whether a family has a face of its own at `weight` or heavier. Without one the toolkit
// fakes bold by drawing every glyph a second time, slightly shifted: a PDF then holds
// each word twice for whoever copies or searches it.
bool hasFaceAtLeast(const QString &family, int weight)
{
    static QMutex lock;
    static QHash<QPair<QString, int>, bool> known;
    const QMutexLocker locker(&lock);
    const auto key = qMakePair(family, weight);
    if (auto it = known.constFind(key); it != known.constEnd())
        return *it;
    bool found = false;
    for (const QString &styleName : QFontDatabase::styles(family))
        found = found || QFontDatabase::weight(family, styleName) >= weight;
    known.insert(key, found);
    return found;
}

QFont fontOf(const TextStyle &style)
{
    QFont f;
    QStringList families = style.families;
    if (!emojiFamily().isEmpty() && !families.isEmpty())
        families.append(emojiFamily());
    if (!families.isEmpty())
        f.setFamilies(families);
    f.setPointSizeF(std::max(0.1, style.size));
    int weight = std::clamp(style.weight, 100, 900);
    // Bold is a bold face: a family without one is drawn at its own weight, once.
    if (weight >= 600 && !families.isEmpty() && !hasFaceAtLeast(families.first(), 600))
        weight = 400;
    f.setWeight(QFont::Weight(weight));
    f.setItalic(style.italic);
    f.setStrikeOut(style.strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

double alignFactor(Qt::Alignment a)
{
    if (a & Qt::AlignRight) return 1;
    if (a & Qt::AlignHCenter) return 0.5;
    return 0;
}

double vFactor(Qt::Alignment a)
{
    if (a & Qt::AlignBottom) return 1;
    if (a & Qt::AlignVCenter) return 0.5;
    return 0;
}

} // namespace

std::optional<std::pair<BlockPtr, BlockPtr>> Block::split(double, double) { return std::nullopt; }

QPainterPath roundedPath(const QRectF &r, const Corners &c)
{
    QPainterPath path;
    if (c.isZero()) {
        path.addRect(r);
        return path;
    }
    const double m = std::min(r.width(), r.height()) / 2;
    const double tl = std::min(c.topLeft, m), tr = std::min(c.topRight, m);
    const double br = std::min(c.bottomRight, m), bl = std::min(c.bottomLeft, m);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paintFill(QPainter &p, const QRectF &rect, const Fill &fill, const Corners &corners)
{
    if (!fill.visible() || rect.isEmpty())
        return;
    p.save();
    p.setPen(Qt::NoPen);
    if (fill.gradient) {
        const double rad = fill.gradient->angle * M_PI / 180.0;
        const QPointF c = rect.center();
        const double half = (std::abs(std::cos(rad)) * rect.width() + std::abs(std::sin(rad)) * rect.height()) / 2;
        const QPointF d(std::cos(rad) * half, std::sin(rad) * half);
        QLinearGradient g(c - d, c + d);
        g.setColorAt(0, fill.gradient->from);
        g.setColorAt(1, fill.gradient->to);
        p.setBrush(g);
    } else {
        p.setBrush(*fill.color);
    }
    if (corners.isZero())
        p.drawRect(rect);
    else
        p.drawPath(roundedPath(rect, corners));
    p.restore();
}

void paintBorder(QPainter &p, const QRectF &rect, const Border &border, const Corners &corners)
{
    if (!border.visible() || rect.isEmpty())
        return;
    p.save();
    QPen pen(border.color, border.width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double h = border.width / 2;
    const QRectF inner = rect.adjusted(h, h, -h, -h);
    if (corners.isZero())
        p.drawRect(inner);
    else
        p.drawPath(roundedPath(inner, corners));
    p.restore();
}

// ---- Text -------------------------------------------------------------------------------

Text::Text(QString text, TextStyle style, Qt::Alignment align, Qt::LayoutDirection direction, int maxLines)
    : text_(printable(text)), style_(std::move(style)), align_(align), direction_(direction), maxLines_(maxLines)
{
    text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

Qt::Alignment Text::horizontalAlignment() const
{
    const Qt::Alignment h = align_ & Qt::AlignHorizontal_Mask;
    if (h & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter))
        return h & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    const bool rtl = direction_ == Qt::RightToLeft;
    if (h & Qt::AlignTrailing)
        return rtl ? Qt::AlignLeft : Qt::AlignRight;
    return rtl ? Qt::AlignRight : Qt::AlignLeft;
}

double Text::naturalWidth()
{
    if (!natural_) {
        QTextLayout l(text_, fontOf(style_), layoutDevice());
        QTextOption o;
        o.setTextDirection(direction_);
        o.setUseDesignMetrics(true);
        o.setWrapMode(QTextOption::ManualWrap);
        l.setTextOption(o);
        l.beginLayout();
        double w = 0;
        for (QTextLine line = l.createLine(); line.isValid(); line = l.createLine()) {
            line.setLineWidth(unbounded);
            w = std::max(w, line.naturalTextWidth());
        }
        l.endLayout();
        natural_ = std::ceil(w * 100) / 100 + 0.01;
    }
    return *natural_;
}

namespace {

// A space a line may break after (not a no-break space), or the end of a line.
bool breaksAfter(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
        || c == QChar(0x3000) || (c.category() == QChar::Separator_Space && c != QChar::Nbsp && c != QChar(0x2007)
                                  && c != QChar(0x202F));
}

} // namespace

void breakBetweenWords(QTextLine &line, const QString &text, double width)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (end >= text.size() || end <= start || breaksAfter(text.at(end - 1)))
        return;
    int at = end - 1;
    while (at > start && !breaksAfter(text.at(at - 1)))
        --at;
    if (at == start) {
        // One word on the line, measured to fit where the layout found it a hair too wide:
        // it is kept whole.
        at = end;
        while (at < text.size() && !breaksAfter(text.at(at)))
            ++at;
        if (at < text.size())
            ++at;
    }
    line.setNumColumns(at - start, width);
}

double Text::unbreakableWidth()
{
    if (!unbreakable_) {
        // The widest word (or figure), each laid out on a line of its own.
        QTextOption o;
        o.setTextDirection(direction_);
        o.setUseDesignMetrics(true);
        o.setWrapMode(QTextOption::ManualWrap);
        double w = 0;
        for (qsizetype from = 0; from < text_.size();) {
            qsizetype to = from;
            while (to < text_.size() && !breaksAfter(text_.at(to)))
                ++to;
            if (to > from) {
                QTextLayout l(text_.mid(from, to - from), fontOf(style_), layoutDevice());
                l.setTextOption(o);
                l.beginLayout();
                QTextLine line = l.createLine();
                line.setLineWidth(unbounded);
                w = std::max(w, line.naturalTextWidth());
                l.endLayout();
            }
            from = to + 1;
        }
        unbreakable_ = std::min(naturalWidth(), std::ceil(w * 100) / 100 + 0.01);
    }
    return *unbreakable_;
}

namespace {

// `shown` cut back by whole letters (a letter with its marks, a pair of surrogates) and
// the spaces before them, by about an eighth; "" once nothing is left.
QString shortenedByLetters(const QString &shown)
{
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, shown);
    qsizetype to = shown.size();
    const qsizetype goal = shown.size() - std::max<qsizetype>(1, shown.size() / 8);
    letters.toEnd();
    while (to > 0 && to > goal) {
        const qsizetype before = letters.toPreviousBoundary();
        if (before < 0) {
            to = 0;
            break;
        }
        to = before;
    }
    QString kept = shown.left(to);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept;
}

} // namespace

QSizeF Text::layout(double maxWidth)
{
    const double width = std::max(1.0, std::min(maxWidth, naturalWidth()));
    const QFont font = fontOf(style_);
    QTextOption o;
    o.setTextDirection(direction_);
    o.setUseDesignMetrics(true);
    // Lines break between words; a word (or figure) is broken only when it is wider than
    // the whole width and could not stand otherwise.
    o.setWrapMode(unbreakableWidth() <= width ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    o.setAlignment(horizontalAlignment());
    double y = 0;
    // Lays `shown` out; true when lines beyond the limit were left out.
    auto lay = [&](const QString &shown) {
        layout_ = std::make_shared<QTextLayout>(shown, font, layoutDevice());
        layout_->setTextOption(o);
        layout_->beginLayout();
        y = 0;
        lines_ = 0;
        bool cut = false;
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            if (maxLines_ > 0 && lines_ >= maxLines_) {
                line.setNumColumns(0);
                line.setPosition(QPointF(0, -unbounded));
                cut = true;
                break;
            }
            line.setLineWidth(width);
            if (o.wrapMode() == QTextOption::WordWrap)
                breakBetweenWords(line, shown, width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++lines_;
        }
        layout_->endLayout();
        return cut;
    };
    if (lay(text_) && lines_ > 0) {
        // A cut text ends its last line with an ellipsis, after the last whole letter that
        // leaves it room on that line.
        const QTextLine lastLine = layout_->lineAt(lines_ - 1);
        const int lastStart = lastLine.textStart();
        QString last = text_.mid(lastStart, lastLine.textLength());
        const qsizetype lineEnd = last.indexOf(QChar::LineSeparator);
        if (lineEnd >= 0)
            last.truncate(lineEnd);
        while (!last.isEmpty() && last.back().isSpace())
            last.chop(1);
        const QString ellipsis(QChar(0x2026));
        // The ellipsis must stand on the last line shown: where the line with it still
        // wraps, it would go with the line cut off, and the text would stop with no mark.
        QString kept = last;
        while (lay(BidiText::forDisplay(text_.left(lastStart) + kept + ellipsis)) && !kept.isEmpty())
            kept = shortenedByLetters(kept);
    }
    laidWidth_ = width;
    size_ = QSizeF(width, text_.isEmpty() ? QFontMetricsF(fontOf(style_), layoutDevice()).height() : y);
    return size_;
}

QStringList Text::shownLines() const
{
    QStringList shown;
    if (!layout_)
        return shown;
    const QString all = layout_->text();
    for (int i = 0; i < lines_ && i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        shown << BidiText::withoutControls(all.mid(line.textStart(), line.textLength())).trimmed();
    }
    return shown;
}

namespace {

// Whether a font draws pictures (colour emoji) rather than outlines.
bool drawsPictures(const QRawFont &font)
{
    return !font.fontTable("CBDT").isEmpty() || !font.fontTable("sbix").isEmpty() || !font.fontTable("COLR").isEmpty();
}

// The outlines of a face's glyphs, each at the origin, made once per face and glyph in each
// thread that draws documents (a raw font belongs to the thread that made it). They are
// held at a thousand units to the em with every point on a whole unit, a thousandth of
// the type's size and far below what print or screen shows, so that a PDF writes them in
// few digits; `unitsPerSize` brings them back to the face's size.
struct Outlines {
    QHash<quint32, QPainterPath> glyphs;
    QRawFont large;
    double unitsPerSize = 1000;

    QPainterPath of(quint32 glyph)
    {
        auto it = glyphs.constFind(glyph);
        if (it != glyphs.constEnd())
            return *it;
        const QPainterPath exact = large.pathForGlyph(glyph);
        QPainterPath whole;
        whole.setFillRule(exact.fillRule());
        auto at = [&](int i) {
            const QPainterPath::Element e = exact.elementAt(i);
            return QPointF(std::round(e.x), std::round(e.y));
        };
        for (int i = 0; i < exact.elementCount(); ++i) {
            switch (exact.elementAt(i).type) {
            case QPainterPath::MoveToElement:
                whole.moveTo(at(i));
                break;
            case QPainterPath::LineToElement:
                whole.lineTo(at(i));
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < exact.elementCount()) {
                    whole.cubicTo(at(i), at(i + 1), at(i + 2));
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        return *glyphs.insert(glyph, whole);
    }
};

Outlines &outlinesOf(const QRawFont &font)
{
    thread_local QHash<QString, Outlines> faces;
    const QString key = font.familyName() + u'\n' + font.styleName() + u'\n' + QString::number(font.weight());
    auto it = faces.find(key);
    if (it == faces.end()) {
        Outlines made;
        made.large = font;
        made.large.setPixelSize(made.unitsPerSize);
        it = faces.insert(key, made);
    }
    return *it;
}

// The glyphs of a laid-out line, in `color`, drawn exactly as the line was shaped and
// carrying no text of their own: as filled outlines, which no reader takes for text (a
// font without its character map still gives glyph numbers to some readers). Each glyph
// is one outline moved into place, so that the repeats of a page compress well.
void drawSilentGlyphs(QPainter &p, const QTextLine &line, const QPointF &origin, const QColor &color)
{
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        if (drawsPictures(font)) {
            p.setPen(color);
            p.drawGlyphRun(origin, run);
            continue;
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QList<QPainterPath> outlines;
        outlines.reserve(glyphs.size());
        Outlines &known = outlinesOf(font);
        for (quint32 glyph : glyphs)
            outlines.append(known.of(glyph));
        const double scale = font.pixelSize() / known.unitsPerSize;
        // A pen that leaves no mark (one dash of no length, flat ends) lets the PDF carry each
        // outline in the glyph's own coordinates with its place as a transform, so that the
        // same glyph repeats byte for byte and the page compresses; without a pen every
        // outline would be written out at its place on the page.
        QPen none(color, 0.01);
        none.setCapStyle(Qt::FlatCap);
        none.setDashPattern({0.0, 1e9});
        p.setPen(none);
        p.setBrush(color);
        const QTransform base = p.transform();
        for (qsizetype k = 0; k < outlines.size() && k < positions.size(); ++k) {
            if (outlines[k].isEmpty())
                continue;
            const QPointF at = origin + positions[k];
            p.setTransform(QTransform(scale, 0, 0, scale, at.x(), at.y()) * base);
            p.drawPath(outlines[k]);
        }
        p.setTransform(base);
    }
}

} // namespace

void Text::paint(QPainter &p, const QPointF &at) const
{
    if (!layout_)
        return;
    p.save();
    const double dx = (size_.width() - laidWidth_) * alignFactor(horizontalAlignment());
    const QPointF origin = at + QPointF(dx, 0);
    // Pictures (previews, invoice images) are painted as they are laid out; a PDF gets
    // glyphs that carry no text, and the document's text layer gets the letters of each
    // line, so that what is copied out of it is what it shows.
    const bool pdf = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf;
    if (!pdf) {
        p.setPen(style_.color);
        for (int i = 0; i < lines_ && i < layout_->lineCount(); ++i)
            layout_->lineAt(i).draw(&p, origin);
        p.restore();
        return;
    }
    const QFontMetricsF metrics(fontOf(style_), layoutDevice());
    for (int i = 0; i < lines_ && i < layout_->lineCount(); ++i) {
        const QTextLine line = layout_->lineAt(i);
        drawSilentGlyphs(p, line, origin, style_.color);
        if (style_.strikeOut) {
            const QRectF r = line.naturalTextRect().translated(origin);
            const double y = line.y() + origin.y() + line.ascent() - metrics.strikeOutPos();
            p.setPen(QPen(style_.color, metrics.lineWidth()));
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
    }
    if (TextLayer *layer = TextLayer::active())
        layer->addLines(*layout_, lines_, origin, p.transform(), style_.size, direction_);
    p.restore();
}

// ---- Image ------------------------------------------------------------------------------

Image::Image(QImage image, double width, double height, Fit fit)
    : image_(std::move(image)), width_(width), height_(height), fit_(fit)
{
}

double Image::naturalWidth()
{
    if (width_ > 0) return width_;
    if (height_ > 0 && !image_.isNull() && image_.height() > 0)
        return height_ * image_.width() / image_.height();
    return image_.isNull() ? 0 : image_.width();
}

QSizeF Image::layout(double maxWidth)
{
    const double aspect = (!image_.isNull() && image_.height() > 0) ? double(image_.width()) / image_.height() : 1.0;
    double w = width_, h = height_;
    if (w <= 0 && h <= 0) {
        w = image_.isNull() ? 0 : image_.width();
        h = image_.isNull() ? 0 : image_.height();
        if (w > maxWidth) { w = maxWidth; h = w / aspect; }
    } else if (w <= 0) {
        w = h * aspect;
    } else if (h <= 0) {
        w = std::min(w, maxWidth);
        h = w / aspect;
    }
    if (maxHeight_ > 0 && h > maxHeight_) {
        w = (width_ > 0 && height_ > 0) ? w : maxHeight_ * aspect;
        h = maxHeight_;
    }
    size_ = QSizeF(w, h);
    return size_;
}

QRectF Image::targetRect(const QSizeF &img, const QRectF &frame, Fit fit, QRectF *source)
{
    QRectF src(QPointF(0, 0), img);
    QRectF target = frame;
    if (img.isEmpty() || frame.isEmpty()) {
        if (source) *source = src;
        return target;
    }
    if (fit == Fit::contain) {
        const double s = std::min(frame.width() / img.width(), frame.height() / img.height());
        const QSizeF sz = img * s;
        target = QRectF(frame.center() - QPointF(sz.width() / 2, sz.height() / 2), sz);
    } else if (fit == Fit::cover) {
        const double s = std::max(frame.width() / img.width(), frame.height() / img.height());
        const QSizeF part(frame.width() / s, frame.height() / s);
        src = QRectF(QPointF((img.width() - part.width()) / 2, (img.height() - part.height()) / 2), part);
    }
    if (source) *source = src;
    return target;
}

void Image::paint(QPainter &p, const QPointF &at) const
{
    if (image_.isNull() || size_.isEmpty())
        return;
    p.save();
    const QRectF frame(at, size_);
    p.setOpacity(p.opacity() * std::clamp(opacity_, 0.0, 1.0));
    if (rotation_ != 0) {
        p.translate(frame.center());
        p.rotate(rotation_);
        p.translate(-frame.center());
    }
    if (clip_ == ClipShape::circle) {
        QPainterPath path;
        path.addEllipse(frame);
        p.setClipPath(path, Qt::IntersectClip);
    } else if (clip_ == ClipShape::rounded && radius_ > 0) {
        p.setClipPath(roundedPath(frame, Corners(radius_)), Qt::IntersectClip);
    } else if (fit_ == Fit::cover) {
        p.setClipRect(frame, Qt::IntersectClip);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF src;
    const QRectF target = targetRect(image_.size(), frame, fit_, &src);
    p.drawImage(target, image_, src);
    p.restore();
}

// ---- Box --------------------------------------------------------------------------------

Box::Box(BlockPtr child) : child_(std::move(child)) {}

double Box::unbreakableWidth()
{
    if (fixedWidth_ > 0)
        return naturalWidth();
    const double inner = child_ ? child_->unbreakableWidth() : 0;
    return std::max(minWidth_, inner + padding_.left() + padding_.right()) + margin_.left() + margin_.right();
}

double Box::naturalWidth()
{
    if (fixedWidth_ > 0)
        return fixedWidth_ + margin_.left() + margin_.right();
    const double inner = child_ ? child_->naturalWidth() : 0;
    return std::max(minWidth_, inner + padding_.left() + padding_.right()) + margin_.left() + margin_.right();
}

QSizeF Box::layout(double maxWidth)
{
    const double mh = margin_.left() + margin_.right();
    const double ph = padding_.left() + padding_.right();
    double outer = 0;
    if (fixedWidth_ > 0)
        outer = fixedWidth_;
    else if (expand_)
        outer = std::max(0.0, maxWidth - mh);
    const double childMax = (outer > 0 ? outer : maxWidth - mh) - ph;
    QSizeF c(0, 0);
    if (child_)
        c = child_->layout(std::max(0.0, childMax));
    if (outer <= 0)
        outer = std::max(minWidth_, c.width() + ph);
    double h = fixedHeight_ > 0 ? fixedHeight_ : std::max(minHeight_, c.height() + padding_.top() + padding_.bottom());
    size_ = QSizeF(outer + mh, h + margin_.top() + margin_.bottom());
    return size_;
}

void Box::paint(QPainter &p, const QPointF &at) const
{
    const QRectF outer(at.x() + margin_.left(), at.y() + margin_.top(),
                       size_.width() - margin_.left() - margin_.right(),
                       size_.height() - margin_.top() - margin_.bottom());
    paintFill(p, outer, fill_, corners_);
    if (child_) {
        const QRectF inner = outer.marginsRemoved(padding_);
        const QSizeF c = child_->size();
        const double x = inner.left() + (inner.width() - c.width()) * alignFactor(align_);
        const double y = inner.top() + (inner.height() - c.height()) * vFactor(align_);
        if (fixedHeight_ > 0 || fixedWidth_ > 0) {
            p.save();
            p.setClipRect(outer, Qt::IntersectClip);
            child_->paint(p, QPointF(x, y));
            p.restore();
        } else {
            child_->paint(p, QPointF(x, y));
        }
    }
    paintBorder(p, outer, border_, corners_);
}

// ---- Row --------------------------------------------------------------------------------

Row::Row(std::vector<BlockPtr> children, std::vector<double> flex)
    : children_(std::move(children)), flex_(std::move(flex))
{
    flex_.resize(children_.size(), 0);
}

double Row::naturalWidth()
{
    double w = 0;
    for (auto &c : children_) w += c->naturalWidth();
    if (children_.size() > 1) w += spacing_ * (children_.size() - 1);
    return w;
}

QSizeF Row::layout(double maxWidth)
{
    const size_t n = children_.size();
    x_.assign(n, 0);
    y_.assign(n, 0);
    std::vector<double> w(n, 0), h(n, 0);
    const double gaps = n > 1 ? spacing_ * (n - 1) : 0;
    double used = gaps, flexSum = 0;
    // A child of its own width leaves the flex children what they need to hold their widest
    // word or figure whole, down to its own widest word: a label wraps between its words
    // before the figure beside it is broken.
    double reserved = 0;
    for (size_t i = 0; i < n; ++i)
        if (flex_[i] > 0) reserved += children_[i]->unbreakableWidth();
    for (size_t i = 0; i < n; ++i) {
        if (flex_[i] > 0) { flexSum += flex_[i]; continue; }
        const double room = std::max(0.0, maxWidth - used);
        const QSizeF s = children_[i]->layout(std::min(room, std::max(room - reserved, children_[i]->unbreakableWidth())));
        w[i] = s.width(); h[i] = s.height();
        used += w[i];
    }
    const double rest = std::max(0.0, maxWidth - used);
    for (size_t i = 0; i < n; ++i) {
        if (flex_[i] <= 0) continue;
        const double share = rest * flex_[i] / flexSum;
        const QSizeF s = children_[i]->layout(share);
        children_[i]->stretchTo(QSizeF(share, s.height()));
        w[i] = share; h[i] = s.height();
        used += share;
    }
    const double height = n ? *std::max_element(h.begin(), h.end()) : 0;
    const double width = (expand_ || flexSum > 0) ? std::max(maxWidth, used) : used;
    const double free = std::max(0.0, width - used);
    double lead = 0, between = spacing_;
    switch (main_) {
    case MainAlign::start: break;
    case MainAlign::end: lead = free; break;
    case MainAlign::center: lead = free / 2; break;
    case MainAlign::spaceBetween: if (n > 1) between += free / (n - 1); else lead = 0; break;
    case MainAlign::spaceAround: if (n) { lead = free / n / 2; between += free / n; } break;
    case MainAlign::spaceEvenly: if (n) { lead = free / (n + 1); between += free / (n + 1); } break;
    }
    double x = lead;
    for (size_t i = 0; i < n; ++i) {
        x_[i] = direction_ == Qt::RightToLeft ? width - x - w[i] : x;
        x += w[i] + between;
        if (cross_ == CrossAlign::stretch) {
            children_[i]->stretchTo(QSizeF(w[i], height));
            y_[i] = 0;
        } else {
            const double f = cross_ == CrossAlign::start ? 0 : cross_ == CrossAlign::center ? 0.5 : 1;
            y_[i] = (height - h[i]) * f;
        }
    }
    size_ = QSizeF(width, height);
    return size_;
}

void Row::paint(QPainter &p, const QPointF &at) const
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->paint(p, at + QPointF(x_[i], y_[i]));
}

// ---- Column -----------------------------------------------------------------------------

Column::Column(std::vector<BlockPtr> children) : children_(std::move(children)) {}

double Column::naturalWidth()
{
    double w = 0;
    for (auto &c : children_) w = std::max(w, c->naturalWidth());
    return w;
}

QSizeF Column::layout(double maxWidth)
{
    pos_.assign(children_.size(), QPointF());
    double y = 0, width = cross_ == CrossAlign::stretch ? maxWidth : 0;
    std::vector<QSizeF> sizes;
    for (auto &c : children_) {
        sizes.push_back(c->layout(maxWidth));
        if (cross_ != CrossAlign::stretch) width = std::max(width, sizes.back().width());
    }
    if (cross_ == CrossAlign::center || cross_ == CrossAlign::end)
        width = std::max(width, 0.0);
    for (size_t i = 0; i < children_.size(); ++i) {
        const QSizeF s = sizes[i];
        double x = 0;
        switch (cross_) {
        case CrossAlign::stretch: x = direction_ == Qt::RightToLeft ? width - s.width() : 0; break;
        case CrossAlign::center: x = (width - s.width()) / 2; break;
        case CrossAlign::start: x = direction_ == Qt::RightToLeft ? width - s.width() : 0; break;
        case CrossAlign::end: x = direction_ == Qt::RightToLeft ? 0 : width - s.width(); break;
        }
        pos_[i] = QPointF(x, y);
        y += s.height();
        if (i + 1 < children_.size() && !children_[i]->isPageBreak()) y += spacing_;
    }
    size_ = QSizeF(width, y);
    return size_;
}

void Column::paint(QPainter &p, const QPointF &at) const
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->paint(p, at + pos_[i]);
}

std::optional<std::pair<BlockPtr, BlockPtr>> Column::split(double width, double height)
{
    layout(width);
    std::vector<BlockPtr> head, tail;
    size_t i = 0;
    for (; i < children_.size(); ++i) {
        const double bottom = pos_[i].y() + children_[i]->size().height();
        if (children_[i]->isPageBreak()) {
            tail.assign(children_.begin() + i + 1, children_.end());
            break;
        }
        if (bottom <= height + 1e-6) {
            head.push_back(children_[i]);
            continue;
        }
        auto parts = children_[i]->split(width, height - pos_[i].y());
        if (parts) {
            head.push_back(parts->first);
            if (parts->second) tail.push_back(parts->second);
        } else {
            tail.push_back(children_[i]);
        }
        tail.insert(tail.end(), children_.begin() + i + 1, children_.end());
        break;
    }
    if (head.empty())
        return std::nullopt;
    auto make = [this](std::vector<BlockPtr> c) {
        auto col = std::make_shared<Column>(std::move(c));
        col->cross(cross_).direction(direction_).spacing(spacing_);
        return col;
    };
    return std::make_pair(BlockPtr(make(head)), tail.empty() ? BlockPtr() : BlockPtr(make(tail)));
}

// ---- Wrap -------------------------------------------------------------------------------

Wrap::Wrap(std::vector<BlockPtr> children, Qt::Orientation axis) : children_(std::move(children)), axis_(axis) {}

double Wrap::naturalWidth()
{
    if (axis_ == Qt::Vertical) {
        double w = 0;
        for (auto &c : children_) w = std::max(w, c->naturalWidth());
        return w;
    }
    double w = 0;
    for (auto &c : children_) w += c->naturalWidth();
    return w + (children_.size() > 1 ? spacing_ * (children_.size() - 1) : 0);
}

QSizeF Wrap::layout(double maxWidth)
{
    pos_.assign(children_.size(), QPointF());
    std::vector<QSizeF> s;
    for (auto &c : children_) s.push_back(c->layout(maxWidth));
    runs_ = 0;
    if (children_.empty()) { size_ = {axis_ == Qt::Horizontal ? maxWidth : 0, 0}; return size_; }
    if (axis_ == Qt::Horizontal) {
        double y = 0;
        size_t i = 0;
        while (i < children_.size()) {
            size_t j = i;
            double used = 0, h = 0;
            while (j < children_.size()) {
                const double add = (j > i ? spacing_ : 0) + s[j].width();
                if (j > i && used + add > maxWidth + 1e-6) break;
                used += add; h = std::max(h, s[j].height()); ++j;
            }
            const double free = std::max(0.0, maxWidth - used);
            const size_t n = j - i;
            double lead = 0, between = spacing_;
            if (main_ == MainAlign::center) lead = free / 2;
            else if (main_ == MainAlign::end) lead = free;
            else if (main_ == MainAlign::spaceBetween && n > 1) between += free / (n - 1);
            else if (main_ == MainAlign::spaceEvenly) { lead = free / (n + 1); between += free / (n + 1); }
            else if (main_ == MainAlign::spaceAround) { lead = free / n / 2; between += free / n; }
            double x = lead;
            for (size_t k = i; k < j; ++k) {
                const double left = direction_ == Qt::RightToLeft ? maxWidth - x - s[k].width() : x;
                pos_[k] = QPointF(left, y);
                x += s[k].width() + between;
            }
            y += h + runSpacing_;
            ++runs_;
            i = j;
        }
        size_ = QSizeF(maxWidth, y - runSpacing_);
    } else {
        const double limit = maxExtent_ > 0 ? maxExtent_ : unbounded;
        double x = 0, y = 0, runW = 0, maxH = 0;
        runs_ = 1;
        for (size_t k = 0; k < children_.size(); ++k) {
            if (y > 0 && y + s[k].height() > limit + 1e-6) {
                x += runW + runSpacing_; y = 0; runW = 0; ++runs_;
            }
            pos_[k] = QPointF(x, y);
            y += s[k].height() + spacing_;
            maxH = std::max(maxH, y - spacing_);
            runW = std::max(runW, s[k].width());
        }
        const double width = x + runW;
        if (direction_ == Qt::RightToLeft)
            for (size_t k = 0; k < children_.size(); ++k)
                pos_[k].setX(width - pos_[k].x() - s[k].width());
        size_ = QSizeF(width, maxH);
    }
    return size_;
}

std::optional<std::pair<BlockPtr, BlockPtr>> Wrap::split(double width, double height)
{
    if (axis_ != Qt::Horizontal || children_.empty())
        return std::nullopt;
    layout(width);
    // The first child whose run reaches below the height starts the second part; children
    // of one run share its top.
    size_t cut = children_.size();
    for (size_t i = 0; i < children_.size(); ++i) {
        double runBottom = pos_[i].y();
        for (size_t k = 0; k < children_.size(); ++k)
            if (std::abs(pos_[k].y() - pos_[i].y()) < 1e-6)
                runBottom = std::max(runBottom, pos_[k].y() + children_[k]->size().height());
        if (runBottom > height + 1e-6) { cut = i; break; }
    }
    if (cut == 0)
        return std::nullopt;
    if (cut >= children_.size())
        return std::make_pair(copyWith(children_), BlockPtr());
    return std::make_pair(copyWith({children_.begin(), children_.begin() + cut}),
                          copyWith({children_.begin() + cut, children_.end()}));
}

BlockPtr Wrap::copyWith(std::vector<BlockPtr> children) const
{
    auto w = std::make_shared<Wrap>(std::move(children), axis_);
    w->spacing_ = spacing_;
    w->runSpacing_ = runSpacing_;
    w->maxExtent_ = maxExtent_;
    w->direction_ = direction_;
    w->main_ = main_;
    return w;
}

void Wrap::paint(QPainter &p, const QPointF &at) const
{
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->paint(p, at + pos_[i]);
}

// ---- Stack ------------------------------------------------------------------------------

QSizeF Stack::layout(double maxWidth)
{
    QSizeF s(0, 0);
    for (auto &c : children_) s = s.expandedTo(c->layout(maxWidth));
    size_ = s;
    return size_;
}

double Stack::naturalWidth()
{
    double w = 0;
    for (auto &c : children_) w = std::max(w, c->naturalWidth());
    return w;
}

void Stack::stretchTo(const QSizeF &size)
{
    size_ = size;
    for (auto &c : children_) c->stretchTo(size);
}

void Stack::paint(QPainter &p, const QPointF &at) const
{
    for (auto &c : children_) c->paint(p, at);
}

// ---- Spacer, Rule -----------------------------------------------------------------------

QSizeF Spacer::layout(double maxWidth)
{
    size_ = QSizeF(std::min(w_, maxWidth), h_);
    return size_;
}

QSizeF Rule::layout(double maxWidth)
{
    size_ = QSizeF(width_ > 0 ? std::min(width_, maxWidth) : maxWidth, std::max(strip_, thickness_));
    return size_;
}

void Rule::paint(QPainter &p, const QPointF &at) const
{
    if (thickness_ <= 0) return;
    const double y = at.y() + (size_.height() - thickness_) / 2;
    p.fillRect(QRectF(at.x(), y, size_.width(), thickness_), color_);
}

// ---- Barcode ----------------------------------------------------------------------------

Barcode::Barcode(QString data, double width, double height, TextStyle textStyle, bool showText)
    : data_(std::move(data)), width_(width), height_(height), textStyle_(std::move(textStyle)), showText_(showText)
{
    zint_symbol *sym = ZBarcode_Create();
    if (!sym) { error_ = QStringLiteral("barcode: out of memory"); return; }
    sym->symbology = BARCODE_CODE128;
    sym->show_hrt = 0;
    sym->input_mode = UNICODE_MODE;
    const QByteArray utf8 = data_.toUtf8();
    int rc = utf8.isEmpty() ? ZINT_ERROR_INVALID_DATA
                            : ZBarcode_Encode(sym, reinterpret_cast<const unsigned char *>(utf8.constData()), utf8.size());
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(sym, 0);
    if (rc >= ZINT_ERROR || !sym->vector) {
        error_ = QString::fromUtf8(sym->errtxt);
        if (error_.isEmpty()) error_ = QStringLiteral("barcode: cannot encode");
    } else {
        symbol_ = QSizeF(sym->vector->width, sym->vector->height);
        for (auto *r = sym->vector->rectangles; r; r = r->next)
            bars_.emplace_back(r->x, r->y, r->width, r->height);
    }
    ZBarcode_Delete(sym);
    if (showText_)
        caption_ = std::make_shared<Text>(error_.isEmpty() ? data_ : data_, textStyle_, Qt::AlignHCenter, Qt::LeftToRight, 1);
}

QSizeF Barcode::layout(double maxWidth)
{
    const double w = std::min(width_, maxWidth);
    double h = height_;
    if (caption_) h += caption_->layout(w).height();
    if (caption_) caption_->stretchTo(QSizeF(w, caption_->size().height()));
    size_ = QSizeF(w, h);
    return size_;
}

void Barcode::paint(QPainter &p, const QPointF &at) const
{
    const double w = size_.width();
    if (!bars_.empty() && symbol_.width() > 0 && symbol_.height() > 0) {
        p.save();
        p.translate(at);
        p.scale(w / symbol_.width(), height_ / symbol_.height());
        for (const QRectF &r : bars_)
            p.fillRect(r, textStyle_.color);
        p.restore();
    }
    if (caption_)
        caption_->paint(p, at + QPointF(0, height_));
}

} // namespace doc
