/*
 * Shows print templates as a sideways strip of cards, each with a small drawing of its layout. A
 * click on a card reports its key through the callback and changes nothing on the card; the
 * selection moves when setSelectedKey() is called, which passes it on to the cards. Each card then
 * runs one progress number between 0 and 1, from which its painting derives size, colours and
 * border. Arrow keys move the focus between cards, and the strip scrolls to follow the focus. The
 * first scroll position is set once, after the first show.
 */
#include "template_selector.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

#include "common/widgets/kit_style.h"
#include "kit_motion.h"
#include "settings_sections.h"

namespace {

// Scales the alpha the colour already has instead of replacing it, so a stroke that is translucent
// to begin with gets fainter still.
QColor tint(QColor c, double opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // Held to 0 to 1 so that no channel can leave 0 to 255. Alpha is blended like the colours:
    // from 31 to 255 at 0.5 gives 143.
    t = std::clamp(t, 0.0, 1.0);
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

} // namespace

namespace TemplateMiniature {

// Draws in coordinates local to the area's top left corner and puts the painter back as it was.
// The key picks the drawing. Many offsets are fixed lengths and others are shares of the width and
// height, so the picture does not scale evenly; the card passes an area of 60 by 66, which the
// numbers below use.
void paint(QPainter &p, const QRectF &area, const QString &key, const QColor &stroke, const QColor &fill)
{
    p.save();
    p.translate(area.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    const double w = area.width();
    const double h = area.height();
    auto outline = [&](double width) {
        QPen pen(stroke, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    };
    // The outline is centred on the rectangle's edge, so half its width falls outside. Without
    // filling, whatever lies beneath shows through.
    auto box = [&](const QRectF &r, double radius, double width, bool filled = true) {
        p.setBrush(filled ? QBrush(fill) : Qt::NoBrush);
        p.setPen(outline(width));
        p.drawRoundedRect(r, radius, radius);
    };
    auto block = [&](const QRectF &r, double radius, double opacity) {
        p.setPen(Qt::NoPen);
        p.setBrush(tint(stroke, opacity));
        p.drawRoundedRect(r, radius, radius);
    };
    auto line = [&](QPointF a, QPointF b, double width, double opacity = 1.0) {
        QPen pen(tint(stroke, opacity), width);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(a, b);
    };

    if (key == QLatin1String("custom")) {
        const QRectF r(QPointF(2, 6), QPointF(w - 2, h - 6));
        box(r, 4, 1.6);
        block(QRectF(QPointF(2.8, 6.8), QPointF(w - 2.8, 16)), 3, 0.9);
        const double top = 16;
        // The space below the heading block is split in three: from 16 to 60 each row is about
        // 14.7 high. The loops start at 1 and draw just the two inner lines each way, because the
        // frame already gives the outer ones.
        const double rowH = (r.bottom() - top) / 3;
        for (int i = 1; i < 3; ++i)
            line({r.left(), top + rowH * i}, {r.right(), top + rowH * i}, 0.8);
        for (int i = 1; i < 3; ++i)
            line({r.left() + r.width() * i / 3, top}, {r.left() + r.width() * i / 3, r.bottom()}, 0.8);
    } else if (key == QLatin1String("modernCustom")) {
        const QRectF r(QPointF(2, 6), QPointF(w - 2, h - 6));
        box(r, 8, 1.2);
        QPainterPath band;
        band.addRoundedRect(QRectF(QPointF(2.6, 6.6), QPointF(w - 2.6, 19)), 7, 7);
        QPainterPath cut;
        cut.addRect(QRectF(QPointF(0, 15), QPointF(w, 20)));
        p.setPen(Qt::NoPen);
        p.setBrush(tint(stroke, 0.85));
        // Cutting away everything below y = 15 leaves a heading band with round upper corners and
        // a straight lower edge.
        p.drawPath(band.subtracted(cut));
        const double inner = r.width() - 8;
        // A shaded column at the right: the inner width is 48, so it is 7.68 wide and ends 4
        // before the frame. The last size is a height, so starting at 19 it ends 4 above the
        // frame's bottom.
        block(QRectF(r.right() - 4 - inner * 0.16, 19, inner * 0.16, r.bottom() - 23), 3, 0.35);
        for (int i = 1; i <= 3; ++i) {
            // Row lines at the quarters of the space below the band, at 26.25, 37.5 and 48.75;
            // they stop 3 short of the shaded column.
            const double y = 15 + (r.bottom() - 15) * i / 4;
            line({r.left() + 4, y}, {r.right() - 4 - inner * 0.16 - 3, y}, 0.6, 0.25);
        }
    } else if (key == QLatin1String("catalog") || key == QLatin1String("imagesOnly")) {
        const bool gallery = key == QLatin1String("imagesOnly");
        // Two tiles and a gap of 4 fill each direction, giving tiles of 28 by 31.
        const double tw = (w - 4) / 2;
        const double th = (h - 4) / 2;
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                const QRectF t(col * (tw + 4), row * (th + 4), tw, th);
                // Moving in by half the pen width of 1.2 keeps the outline inside its tile.
                box(t.adjusted(0.6, 0.6, -0.6, -0.6), gallery ? 4 : 3, 1.2);
                if (gallery) {
                    QPainterPath m;
                    const double base = t.bottom() - 5;
                    // An open zigzag like a mountain skyline: peaks at 30 and 70 percent of the
                    // width, the right one higher, with a dip between them.
                    m.moveTo(t.left() + 4, base);
                    m.lineTo(t.left() + t.width() * 0.3, base - t.height() * 0.35);
                    m.lineTo(t.left() + t.width() * 0.5, base - t.height() * 0.15);
                    m.lineTo(t.left() + t.width() * 0.7, base - t.height() * 0.45);
                    m.lineTo(t.right() - 4, base);
                    QPen pen(tint(stroke, 0.55), 1.1);
                    pen.setJoinStyle(Qt::RoundJoin);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(m);
                } else {
                    block(QRectF(t.left() + 3, t.top() + 3, t.width() - 6, t.height() / 2), 2, 0.35);
                    // The picture block ends 3 below the tile's middle, so this caption line runs
                    // 3 beneath it.
                    line({t.left() + 4, t.center().y() + 6}, {t.right() - 4, t.center().y() + 6}, 1);
                }
            }
    } else if (key == QLatin1String("catalog2")) {
        // Three rows and two gaps of 4 fill the height, about 19.3 for each row.
        const double rh = (h - 8) / 3;
        for (int i = 0; i < 3; ++i) {
            const QRectF r(0.5, i * (rh + 4), w - 1, rh);
            box(r, 3, 1.0);
            // The square keeps 3 free above and below, and the text line stops 4 before it.
            const double s = rh - 6;
            block(QRectF(r.right() - 3 - s, r.top() + 3, s, s), 2, 0.4); // the start of a right-to-left row
            line({r.left() + 4, r.center().y()}, {r.right() - 7 - s, r.center().y()}, 1);
        }
    } else if (key == QLatin1String("catalog3")) {
        const QRectF r(QPointF(4, 3), QPointF(w - 4, h - 3));
        box(r, 6, 1.4);
        const QRectF inner = r.adjusted(4, 4, -4, -4);
        const QRectF img(inner.left(), inner.top(), inner.width(), inner.height() * 0.55);
        block(img, 4, 0.4);
        line({inner.left(), img.bottom() + 6}, {inner.right(), img.bottom() + 6}, 1);
        // The second line is shorter but keeps its right end, as the last line of a right-to-left
        // paragraph does.
        line({inner.left() + inner.width() * 0.3, img.bottom() + 12}, {inner.right(), img.bottom() + 12}, 1);
    } else if (key == QLatin1String("catalogFullPage")) {
        const QRectF r(QPointF(4, 3), QPointF(w - 4, h - 3));
        // The page is left unfilled here, so the large picture stands on the card's own
        // background.
        box(r, 6, 1.4, false);
        const QRectF inner = r.adjusted(4, 4, -4, -4);
        const QRectF img(inner.left(), inner.top(), inner.width(), inner.height() * 0.78);
        block(img, 4, 0.4);
        line({w / 2 - 10, img.bottom() + 6}, {w / 2 + 10, img.bottom() + 6}, 1.4);
    } else if (key == QLatin1String("social")) {
        // The middle 56 percent of the width, an upright phone-like shape from 13.2 to 46.8. The
        // dot at y = 11 sits above the picture, which starts at 19.
        const QRectF r(QPointF(w * 0.22, 3), QPointF(w * 0.78, h - 3));
        box(r, 10, 1.4);
        p.setPen(Qt::NoPen);
        p.setBrush(tint(stroke, 0.7));
        p.drawEllipse(QPointF(r.center().x(), 11), 2.2, 2.2);
        const QRectF inner = r.adjusted(4, 0, -4, 0);
        const QRectF img(inner.left(), 19, inner.width(), r.height() * 0.4);
        block(img, 4, 0.35);
        line({inner.left(), img.bottom() + 6}, {inner.right(), img.bottom() + 6}, 1);
        line({inner.left() + inner.width() * 0.3, img.bottom() + 12}, {inner.right(), img.bottom() + 12}, 1);
    } else if (key == QLatin1String("ticket")) {
        // One closed outline, drawn clockwise from the top left: down the right edge, then up the
        // left one, with half-round notches bitten out of both sides.
        QPainterPath t;
        const double top = 6, bottom = h - 6, left = 2, right = w - 2, rad = 6;
        t.moveTo(left + rad, top);
        t.lineTo(right - rad, top);
        // The control point is the corner itself, which rounds the corner.
        t.quadTo(right, top, right, top + rad);
        double y = 8 + 3.5;
        t.lineTo(right, 8);
        // Each notch is a half circle of diameter 7 centred on the edge; starting at its top and
        // turning 180 degrees counterclockwise bends it inward. The step equals the diameter, so
        // one arc begins where the last ended. At height 66 the centres run from 11.5 to 53.5,
        // seven notches.
        while (y + 3.5 <= h - 8) {
            t.arcTo(QRectF(right - 3.5, y - 3.5, 7, 7), 90, 180);
            y += 7;
        }
        t.lineTo(right, bottom - rad);
        t.quadTo(right, bottom, right - rad, bottom);
        t.lineTo(left + rad, bottom);
        t.quadTo(left, bottom, left, bottom - rad);
        y = h - 8 - 3.5;
        t.lineTo(left, h - 8);
        // The mirror image for the way up: the arcs start at their bottom point, so that the same
        // turning direction bends them inward from the left edge.
        while (y - 3.5 >= 8) {
            t.arcTo(QRectF(left - 3.5, y - 3.5, 7, 7), 270, 180);
            y -= 7;
        }
        t.lineTo(left, top + rad);
        t.quadTo(left, top, left + rad, top);
        p.setBrush(fill);
        p.setPen(outline(1.6));
        p.drawPath(t);
        // A tear line of dashes 3 long with gaps of 3, kept 8 from both sides; at width 60 that is
        // seven dashes, the last from 44 to 47.
        for (double x = 8; x + 3 <= w - 8; x += 6)
            line({x, h / 2}, {x + 3, h / 2}, 1, 0.6);
    } else {
        // A page of text lines for "simple" and for any key not matched above, so an unknown key
        // still gets a picture.
        const QRectF r(QPointF(3, 6), QPointF(w - 3, h - 6));
        box(r, 3, 1.6);
        int i = 0;
        for (double y : {14.0, 24.0, 34.0, 44.0}) {
            // A lower area gets fewer lines instead of lines running over the frame; at height 66
            // the limit is 56 and all four fit.
            if (y > r.bottom() - 4)
                break;
            line({7, y}, {r.right() - (i % 2 == 0 ? 4 : 14), y}, 1);
            ++i;
        }
    }
    p.restore();
}

} // namespace TemplateMiniature

// The progress starts at its end value, so a card created as selected is drawn that way at once,
// without an animation.
TemplateCard::TemplateCard(const QString &key, const QString &title, bool selected,
                           std::function<void(const QString &)> onTap, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent), key_(key), selected_(selected), shown_(selected ? 1.0 : 0.0), accent_(accent)
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(96, 122);
    setCheckable(false);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(200);
    // This curve runs a little past its target before settling, so the progress can briefly exceed
    // 1 or fall below 0. paintEvent() has to allow for that.
    anim_->setEasingCurve(QEasingCurve::OutBack);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shown_ = v.toDouble();
        update();
    });
    // Reports the key and leaves the selection alone; the look changes when setSelectedCard() is
    // called.
    connect(this, &QAbstractButton::clicked, this, [this, onTap] {
        if (onTap)
            onTap(key_);
    });
}

void TemplateCard::setSelectedCard(bool selected)
{
    // The selector calls this on every card for each change, so cards that keep their state must
    // not restart their animation.
    if (selected == selected_)
        return;
    selected_ = selected;
    anim_->stop();
    if (KitMotion::enabled() && isVisible()) {
        // Starts from the value now on screen, so a change of mind midway does not make the card
        // jump.
        anim_->setStartValue(shown_);
        anim_->setEndValue(selected ? 1.0 : 0.0);
        anim_->start();
    } else {
        shown_ = selected ? 1.0 : 0.0;
        update();
    }
    setAccessibleDescription(selected ? QStringLiteral("انتخاب شده") : QString());
}

void TemplateCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TemplateCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = shown_;
    // Colours and opacity need a value within 0 to 1, while the scale below uses the raw one, so
    // the overshoot shows as a slight bounce: 0.94 at rest, 1 when selected, 1.006 at 1.1.
    const double colourT = std::clamp(t, 0.0, 1.0);
    const double scale = 0.94 + 0.06 * t;
    // Moving the middle to the origin and back makes the card grow from its centre instead of its
    // top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);

    // The larger inset at the bottom leaves room for the shadow.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -5);
    // A soft shadow below the card.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // Three faint layers from the widest inward, grown by 2, 1 and 0, so the shadow adds up
        // towards the card. Their alphas are 4, 2 and 1 on an unselected card and 8, 5 and 2 on a
        // selected one.
        p.setBrush(QColor(0, 0, 0, int((4 + 4 * colourT) * i / 3.0)));
        p.drawRoundedRect(card.translated(0, 3).adjusted(-i + 1, -i + 1, i - 1, i - 1), 16, 16);
    }
    // The background goes from white to white with 8 percent of the accent, while the border takes
    // the full accent and thickens from 1 to 2.
    const QColor fill = mix(Qt::white, mix(Qt::white, accent_, 0.08), colourT);
    const QColor border = mix(QColor(0, 0, 0, 31), accent_, colourT);
    p.setBrush(fill);
    p.setPen(QPen(border, 1 + colourT));
    p.drawRoundedRect(card, 16, 16);
    if (hasFocus())
        KitStyle::drawFocusRing(p, card, 16);

    const QColor stroke = mix(QColor(0, 0, 0, 115), accent_, colourT);
    const QColor paintFill = mix(QColor(0, 0, 0, 10), tint(accent_, 0.15), colourT);
    // Centred across the card: at width 96 it runs from 18 to 78, and from 12 to 78 downwards.
    const QRectF mini((width() - 60) / 2.0, card.top() + 10, 60, 66);
    TemplateMiniature::paint(p, mini, key_, stroke, paintFill);

    // The test is on the wanted state and the opacity on the progress, so the tick fades in with a
    // selection but vanishes at once when it is taken away.
    if (selected_) {
        // A disc of radius 8 around this point reaches 6 beyond the miniature's right and top
        // edges.
        const QPointF c(mini.right() + 6 - 8, mini.top() - 6 + 8);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(accent_);
        p.setOpacity(colourT);
        p.drawEllipse(c, 8, 8);
        p.drawPixmap(QRectF(c.x() - 6, c.y() - 6, 12, 12).toRect(),
                     KitStyle::icon(QStringLiteral("done"), Qt::white, 12).pixmap(12, 12));
        p.setOpacity(1);
    }

    QFont f = font();
    f.setPixelSize(11);
    // Weight and text colour switch at the halfway point instead of blending. The metrics below
    // are taken from this font, so a title may wrap differently once it turns bold.
    f.setWeight(colourT >= 0.5 ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(colourT >= 0.5 ? accent_.darker(115) : QColor(0, 0, 0, 222));
    // On the fixed card size this leaves 76 by 27 for the title.
    const QRectF textBox(card.left() + 8, mini.bottom() + 8, card.width() - 16, card.bottom() - 4 - mini.bottom() - 8);
    // Two lines at most, the second ending with an ellipsis when the title is longer.
    const QFontMetrics fm(f);
    QString first = text();
    QString second;
    if (fm.horizontalAdvance(first) > textBox.width()) {
        const QStringList words = text().split(QLatin1Char(' '));
        first.clear();
        int used = 0;
        for (; used < words.size(); ++used) {
            const QString tryLine = first.isEmpty() ? words.at(used) : first + QLatin1Char(' ') + words.at(used);
            // Words are taken until the next one would not fit. The first is accepted even when it
            // is too wide; otherwise the first line would stay empty, and the elision below
            // shortens it.
            if (!first.isEmpty() && fm.horizontalAdvance(tryLine) > textBox.width())
                break;
            first = tryLine;
        }
        // Everything left over goes into the second line and is cut there. For a single long word
        // nothing is left, so this stays empty and is not drawn.
        second = fm.elidedText(words.mid(used).join(QLatin1Char(' ')), Qt::ElideRight, int(textBox.width()));
        first = fm.elidedText(first, Qt::ElideRight, int(textBox.width()));
    }
    p.drawText(QRectF(textBox.left(), textBox.top(), textBox.width(), fm.height()), Qt::AlignCenter, first);
    if (!second.isEmpty())
        p.drawText(QRectF(textBox.left(), textBox.top() + fm.height(), textBox.width(), fm.height()), Qt::AlignCenter,
                   second);
}

const QStringList &PrintTemplateSelector::keys()
{
    // The order here is the order of the cards. Apart from "simple", each key has its own branch
    // in TemplateMiniature::paint(), so a new key needs one there too or it gets the plain page.
    static const QStringList all{
        QStringLiteral("custom"),   QStringLiteral("modernCustom"),    QStringLiteral("catalog"),
        QStringLiteral("catalog2"), QStringLiteral("catalog3"),        QStringLiteral("catalogFullPage"),
        QStringLiteral("imagesOnly"), QStringLiteral("social"),        QStringLiteral("ticket"),
        QStringLiteral("simple")};
    return all;
}

PrintTemplateSelector::PrintTemplateSelector(std::function<QString(const QString &)> title,
                                             std::function<void(const QString &)> onSelected,
                                             const QString &selectedKey, QWidget *parent)
    : QScrollArea(parent), selected_(selectedKey)
{
    setFixedHeight(138);
    setFrameShape(QFrame::NoFrame);
    // No bar over the cards: the wheel, the arrows and the focus move the strip.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("templateStrip"));
    strip->setStyleSheet(QStringLiteral("QWidget#templateStrip { background: transparent; }"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(12);
    for (const QString &key : keys()) {
        // Without a title function the key itself serves as the caption. The strip is the card's
        // parent and deletes it.
        auto *card = new TemplateCard(key, title ? title(key) : key, key == selectedKey, onSelected, accentColor, strip);
        // Arrow keys pressed on a card reach this object's eventFilter() first.
        card->installEventFilter(this);
        row->addWidget(card);
        cards_ << card;
    }
    // Spare width goes behind the last card, so the cards stay together at the start edge.
    row->addStretch();
    setWidget(strip);
    // Listening to the application catches focus arriving by mouse, Tab or code alike. The
    // membership test leaves out cards that belong to another selector, and the connection ends
    // with this object.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (auto *card = qobject_cast<TemplateCard *>(now); card && cards_.contains(card))
            QuickShortcutBar::bringIntoView(this, card, 12);
    });
}

void PrintTemplateSelector::setSelectedKey(const QString &key)
{
    selected_ = key;
    // A key without a card leaves the strip with no selected card. The scroll position is not
    // touched here.
    for (TemplateCard *card : std::as_const(cards_))
        card->setSelectedCard(card->key() == key);
}

bool PrintTemplateSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A watched object that is no card becomes null, which is not in the list, so the index is
        // -1 and the key passes through.
        const int at = cards_.indexOf(qobject_cast<TemplateCard *>(watched));
        if (at >= 0 && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            // The cards run from the start edge: in a right-to-left page "left" goes on.
            const bool forward = (key->key() == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight);
            // Stops at the first and last card instead of wrapping round.
            const int next = std::clamp(at + (forward ? 1 : -1), 0, int(cards_.size()) - 1);
            cards_.at(next)->setFocus(Qt::TabFocusReason);
            // The key counts as used even at the ends, so neither the card nor the scroll area
            // acts on it as well.
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void PrintTemplateSelector::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Done for the first show alone, so hiding and showing the page again keeps the position the
    // user scrolled to.
    if (!placed_) {
        placed_ = true;
        // After the strip's layout has given the bar its range.
        QTimer::singleShot(0, this, &PrintTemplateSelector::place);
    }
}

void PrintTemplateSelector::place()
{
    // The given start position comes first, and the selected card then moves the strip just as far
    // as it needs to be seen; if it is already in view, the start position stands.
    horizontalScrollBar()->setValue(startAt_);
    for (TemplateCard *card : std::as_const(cards_))
        if (card->key() == selected_)
            QuickShortcutBar::bringIntoView(this, card, 12);
}

void PrintTemplateSelector::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int step = delta.y() != 0 ? delta.y() : delta.x();
    // Turning the wheel up lowers the value, and the bar stops it at the ends of its range.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    // Accepting the event keeps the page around the strip from scrolling along.
    event->accept();
}
