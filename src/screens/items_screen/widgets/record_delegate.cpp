/*
 * Paints a record as a grid card or a list row, depending on the grid flag. The source callback
 * supplies the data by row number, while selection and highlight come from model roles. Painting
 * and picture preloading share one set of geometry functions, so a picture is requested at the
 * size it is later drawn. Each paint also remembers the name text as it was fitted, which can be
 * read back by row.
 */
#include "screens/items_screen/widgets/record_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QAbstractItemView>
#include <QPainterPath>
#include <QSet>

#include "common/category/list_icons.h"
#include "common/widgets/shown_name.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/items_screen/widgets/item_price_widget.h"
#include "screens/items_screen/widgets/list_pictures.h"

namespace {

const QColor accent(0xED, 0x92, 0x1B);

// The icon takes 42% of the shorter side, kept between 12 and 96 pixels: a 42 by 40 box gives 16.
void drawPlaceholder(QPainter &p, const QRectF &r, bool ware, const QPainterPath &clip)
{
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, ware ? QColor(0xFF, 0xF3, 0xE0) : QColor(0xED, 0x92, 0x1B, 0x22));
    const int size = qMin(96, int(qMin(r.width(), r.height()) * 0.42));
    const QPixmap icon = ListIcons::pixmap(ware ? QStringLiteral("box") : QStringLiteral("drink"), accent, qMax(size, 12));
    p.drawPixmap(QPointF(r.center().x() - icon.width() / 2.0, r.center().y() - icon.height() / 2.0), icon);
    p.restore();
}

void drawPicture(QPainter &p, const QRectF &r, const CardData &d, const QPainterPath &clip)
{
    // The pixmap is requested at the box size because it is drawn from the top left corner without
    // scaling. A null result falls back to the placeholder in the same clip.
    const QPixmap pm = ListPictures::load(d.imagePath, r.size().toSize());
    if (pm.isNull()) {
        drawPlaceholder(p, r, d.isWare, clip);
        return;
    }
    p.save();
    p.setClipPath(clip);
    p.drawPixmap(r.topLeft(), pm);
    p.restore();
}

// A small rounded chip with text; anchored by its right or left edge.
QRectF chip(QPainter &p, const QPointF &anchor, bool fromRight, const QString &text, const QColor &bg, const QColor &fg,
            double maxWidth)
{
    // The font, pen and brush set here stay on the painter after the call, so callers must set
    // their own before drawing anything else.
    QFont f = p.font();
    f.setPointSizeF(8.5);
    p.setFont(f);
    const QFontMetrics fm(f);
    // The 16 extra pixels are room for the sides. A text 50 wide gets a 66 pixel chip; with a
    // limit of 40 the text is elided to 30.
    const double w = qMin(maxWidth, double(fm.horizontalAdvance(text) + 16));
    const QRectF box(fromRight ? anchor.x() - w : anchor.x(), anchor.y(), w, fm.height() + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(box, 7, 7);
    p.setPen(fg);
    // Isolation is applied after eliding, so the cut cannot drop its closing mark.
    p.drawText(box.adjusted(6, 0, -6, 0), Qt::AlignCenter,
               BidiText::isolate(fm.elidedText(BidiText::withoutControls(text), Qt::ElideRight, int(w - 10))));
    return box;
}

// Selection wins over highlight for both fill and border. A highlighted card keeps its white fill
// and shows the state by its border alone, while a highlighted row also turns grey. The dashed
// focus frame is independent of both and lies 2 pixels inside.
void frame(QPainter &p, const QRectF &r, double radius, bool selected, bool highlighted, bool focused, bool card)
{
    QColor bg = Qt::white;
    if (selected)
        bg = QColor(0xED, 0x92, 0x1B, 0x18);
    else if (highlighted && !card)
        bg = QColor(0xF0, 0xF2, 0xF5);
    p.setBrush(bg);
    if (selected)
        p.setPen(QPen(accent, card ? 1.5 : 1));
    else if (highlighted)
        p.setPen(QPen(QColor(0xED, 0x92, 0x1B, 102), card ? 1.5 : 1));
    else
        p.setPen(QPen(QColor(0, 0, 0, 18), 1));
    p.drawRoundedRect(r, radius, radius);
    if (focused) {
        p.setPen(QPen(QColor(0x54, 0x30, 0x00), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), radius, radius);
    }
}

// The tick is scaled into the disc less 3 pixels a side: 16 in a card's disc of 22, 14 in a row's
// disc of 20. The unmarked circle is inset so that its outline stays within the disc.
void drawMark(QPainter &p, const QRectF &disc, bool marked)
{
    p.save();
    if (marked) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(disc);
        p.drawPixmap(disc.adjusted(3, 3, -3, -3).toRect(), ListIcons::pixmap(QStringLiteral("check"), Qt::white, 16));
    } else {
        p.setPen(QPen(QColor(0x75, 0x75, 0x75), 1.5));
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    }
    p.restore();
}

} // namespace

// Takes the full item rectangle, margins included. For a 200 by 200 cell the card disc starts at
// (166, 12), 6 pixels inside the picture's top right corner.
QRect RecordDelegate::markRect(const QRect &itemRect, bool grid)
{
    if (grid) {
        const QRectF r(itemRect.adjusted(5, 5, -5, -5));
        return QRectF(r.right() - 1 - 28, r.top() + 1 + 6, 22, 22).toRect();
    }
    const QRectF r(itemRect.adjusted(8, 3, -8, -3));
    // Repeats the list formula of pictureBox(), so the two must change together. The disc
    // overhangs the picture by 2 pixels on the right and 5 above.
    const QRectF pic(r.right() - 8 - 42, r.top() + (r.height() - 40) / 2, 42, 40);
    return QRectF(pic.right() - 18, pic.top() - 5, 20, 20).toRect();
}

// Expects the item rectangle before margins are removed. A 200 by 200 cell gives a 188 by 133
// picture, leaving 56 pixels below it for the name and price.
QRectF RecordDelegate::pictureBox(const QRect &itemRect, bool grid)
{
    if (grid) {
        const QRectF r(itemRect.adjusted(5, 5, -5, -5));
        constexpr double footer = 56;
        return QRectF(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - footer - 1);
    }
    const QRectF r(itemRect.adjusted(8, 3, -8, -3));
    return QRectF(r.right() - 8 - 42, r.top() + (r.height() - 40) / 2, 42, 40);
}

// Collects the records visible in the area, given in viewport coordinates, and hands their
// pictures over in one batch.
void RecordDelegate::preparePictures(const QAbstractItemView *view, const QRect &area) const
{
    if (!view || !view->model() || area.isEmpty())
        return;
    // The cells are found by looking at points closer together than any cell is wide or high.
    const int stepX = qMax(20, (m_grid ? m_cell.width() : area.width()) / 2);
    // 64 is the lower of the two list row heights, so a step of 32 also hits the 82 pixel rows.
    const int stepY = qMax(20, (m_grid ? m_cell.height() : 64) / 2);
    QSet<int> rows;
    std::vector<std::pair<QString, QSize>> wanted;
    // The loops run past the far edge and the points are clamped to it, so the last row and column
    // are sampled too. With a step of 30 over 0 to 99, the points are 0, 30, 60, 90 and 99.
    for (int y = area.top(); y <= area.bottom() + stepY - 1; y += stepY)
        for (int x = area.left(); x <= area.right() + stepX - 1; x += stepX) {
            const QModelIndex index = view->indexAt(QPoint(qMin(x, area.right()), qMin(y, area.bottom())));
            if (!index.isValid() || rows.contains(index.row()))
                continue;
            // Neighbouring points often hit the same cell; the set keeps the source from being
            // asked twice for a row.
            rows.insert(index.row());
            const CardData d = m_source(index.row());
            // Records whose path does not resolve are left out. The size is rounded just as
            // drawPicture() rounds it, so both ask for the same dimensions.
            const auto path = ListPictures::resolve(d.imagePath);
            if (path)
                wanted.emplace_back(*path, pictureBox(view->visualRect(index), m_grid).size().toSize());
        }
    ListPictures::preload(wanted);
}

RecordDelegate::RecordDelegate(Source source, QObject *parent) : QStyledItemDelegate(parent), m_source(std::move(source)) {}

QSize RecordDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    if (m_grid)
        return m_cell;
    // A view may ask before the option has a width; 400 stands in then.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    return QSize(width, width - 60 < widePriceRow ? 82 : 64);
}

void RecordDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CardData d = m_source(index.row());
    const bool selected = index.data(RecordListModel::SelectedRole).toBool();
    const bool highlighted = index.data(RecordListModel::HighlightedRole).toBool();
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    // The helpers leave fonts, pens and brushes changed, so the state is restored before the next
    // item is painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Texts shape right to left; their boxes are placed from the right edge, so each one is
    // drawn at that edge (AlignAbsolute: a right-to-left painter would swap AlignRight).
    painter->setLayoutDirection(Qt::RightToLeft);
    // These margins are the ones pictureBox() and markRect() subtract themselves; a change must be
    // made in all of them.
    if (m_grid)
        paintCard(*painter, index.row(), option.rect.adjusted(5, 5, -5, -5), d, selected, highlighted, focused);
    else
        paintRow(*painter, index.row(), option.rect.adjusted(8, 3, -8, -3), d, selected, highlighted, focused);
    // Drawn last so that the disc lies over the picture, and given the full item rectangle.
    drawMark(*painter, markRect(option.rect, m_grid), selected);
    painter->restore();
}

void RecordDelegate::drawName(QPainter &p, int row, const QRectF &box, const QFont &font, const QString &name) const
{
    const QStringList lines = ShownName::lines(name, font, box.width(), 1);
    ShownName::paint(p, box, Qt::AlignRight | Qt::AlignVCenter, font, lines);
    // Records what was actually drawn, after fitting to one line. The key is the row number, so an
    // entry describes that row as last painted.
    m_shownNames.insert(row, lines.join(QLatin1Char('\n')));
}

// Empty for a row that has not been painted yet.
QString RecordDelegate::shownName(int row) const { return m_shownNames.value(row); }

void RecordDelegate::paintCard(QPainter &p, int row, const QRect &rect, const CardData &d, bool selected, bool highlighted,
                               bool focused) const
{
    const QRectF r(rect);
    frame(p, r, 12, selected, highlighted, focused, true);
    // Adds back the margin paint() removed, because pictureBox() takes it off again.
    const QRectF pic = pictureBox(rect.adjusted(-5, -5, 5, 5), true);
    QPainterPath clip;
    // The rounded shape reaches 12 pixels below the picture, more than its radius of 11. Cutting
    // it back to the picture leaves round top corners and a straight bottom edge against the
    // footer.
    clip.addRoundedRect(pic.adjusted(0, 0, 0, 12), 11, 11);
    QPainterPath cut;
    cut.addRect(pic);
    drawPicture(p, pic, d, clip.intersected(cut));

    // A card has room for the first tag only. The half width limit keeps the chip on the left,
    // away from the mark disc at the right.
    if (d.tags && !d.tags->isEmpty()) {
        const QString text = d.isWare ? QStringLiteral("#") + d.tags->first() : QStringLiteral("🏷 ") + d.tags->first();
        chip(p, QPointF(pic.left() + 6, pic.top() + 6), false, d.isWare ? text : QStringLiteral("#") + d.tags->first(),
             QColor(0x37, 0x47, 0x4F), Qt::white, pic.width() / 2);
    }
    const double chipY = pic.bottom() - 24;
    // A ware shows its stock here even if it has a category; other records show the category, or
    // no chip when it is empty.
    if (d.isWare) {
        chip(p, QPointF(pic.right() - 6, chipY), true, d.stock, QColor(0, 0, 0, 140),
             d.lowStock ? QColor(0xFF, 0x52, 0x52) : QColor(255, 255, 255, 178), pic.width() - 12);
    } else if (!d.category.isEmpty()) {
        chip(p, QPointF(pic.right() - 6, chipY), true, d.category, QColor(0, 0, 0, 140), Qt::white, pic.width() - 12);
    }
    // Footer: the name shrunk to fit, then the price.
    const QRectF name(r.left() + 8, pic.bottom() + 4, r.width() - 16, 24);
    QFont nf = p.font();
    nf.setBold(true);
    nf.setPointSizeF(11);
    const QFontMetrics nfm(nf);
    const int advance = nfm.horizontalAdvance(d.name);
    // The size shrinks in proportion to the overflow: a name 232 wide in a box of 174 drops from
    // 11 to 8.25 points. It stops at 7, and drawName() fits what is still too long.
    if (advance > name.width())
        nf.setPointSizeF(qMax(7.0, 11.0 * name.width() / advance));
    p.setFont(nf);
    p.setPen(QColor(0x21, 0x21, 0x21));
    drawName(p, row, name, nf, d.name);
    ItemPriceWidget::paint(p, QRect(int(r.left() + 8), int(name.bottom()), int(r.width() - 16), 22), d.priceItem, 11);
}

void RecordDelegate::paintRow(QPainter &p, int row, const QRect &rect, const CardData &d, bool selected, bool highlighted,
                              bool focused) const
{
    const QRectF r(rect);
    frame(p, r, 10, selected, highlighted, focused, false);
    const QRectF pic = pictureBox(rect.adjusted(-8, -3, 8, 3), false);
    QPainterPath clip;
    clip.addRoundedRect(pic, 8, 8);
    drawPicture(p, pic, d, clip);
    const double left = r.left() + 8;
    const double contentWidth = pic.left() - 10 - left;
    // A wide row puts the price in a column at the left, at most 260 pixels or half the content.
    // Otherwise the price goes below and the text gets the full width, hence a price width of 0.
    const bool priceAtEnd = contentWidth >= widePriceRow;
    const double textRight = pic.left() - 10;
    const double priceWidth = priceAtEnd ? qMin(260.0, contentWidth / 2) : 0;
    const double textWidth = textRight - left - priceWidth;
    // The name (20), gap (2) and detail line (18) make 40 pixels, so starting 20 above the centre
    // centres the block beside the price.
    const double top = priceAtEnd ? r.center().y() - 20 : r.top() + 6;

    QFont nf = p.font();
    nf.setBold(true);
    nf.setPointSizeF(11);
    p.setFont(nf);
    p.setPen(QColor(0x21, 0x21, 0x21));
    const QRectF nameBox(textRight - textWidth, top, textWidth, 20);
    drawName(p, row, nameBox, nf, d.name);

    QFont sf = p.font();
    sf.setBold(false);
    sf.setPointSizeF(9);
    p.setFont(sf);
    const QFontMetrics sfm(sf);
    double x = textRight;
    const double y = nameBox.bottom() + 2;
    // Draws one detail text ending at x, then moves x left past it and an 8 pixel gap. A text 50
    // wide takes 56, so the next one ends 64 further left. Empty texts, and those with under 20
    // pixels left, are skipped without moving x. Calls therefore run in reading order from the
    // right.
    auto piece = [&](const QString &text, const QColor &color, bool bold) {
        if (text.isEmpty() || x - left - priceWidth < 20)
            return;
        QFont f = sf;
        f.setBold(bold);
        // Measured with the font actually used, since bold text is wider than the plain detail
        // font.
        p.setFont(f);
        const QFontMetrics fm(f);
        const double w = qMin(double(fm.horizontalAdvance(text) + 6), x - left - priceWidth);
        p.setPen(color);
        p.drawText(QRectF(x - w, y, w, 18), Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, fm.elidedText(text, Qt::ElideRight, int(w)));
        x -= w + 8;
    };
    // The category and the stock, apart by the list separator; a record without a
    // category shows its stock alone, with nothing before it.
    piece(d.isWare && !d.category.isEmpty() ? BidiText::isolate(d.category) + utils::listSeparator().trimmed() : BidiText::isolate(d.category),
          QColor(0x75, 0x75, 0x75), false);
    if (d.isWare)
        piece(d.stock, d.lowStock ? QColor(0xFF, 0x52, 0x52) : QColor(0x75, 0x75, 0x75), d.lowStock);
    if (d.tags && !d.tags->isEmpty()) {
        QStringList hashed;
        for (const QString &t : *d.tags)
            hashed << QStringLiteral("#") + t;
        const QString text = hashed.join(QLatin1Char(' '));
        // The tags share one box in whatever space the earlier pieces left. With 24 pixels or
        // less, or when x has passed the limit, none is drawn.
        const double w = qMin(double(sfm.horizontalAdvance(text) + 18), x - left - priceWidth);
        if (w > 24) {
            const QRectF box(x - w, y, w, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x00, 0x96, 0x88, 0x1A));
            p.drawRoundedRect(box, 6, 6);
            p.setFont(sf);
            p.setPen(QColor(0x00, 0x69, 0x5C));
            p.drawText(box.adjusted(5, 0, -5, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, sfm.elidedText(text, Qt::ElideRight, int(w - 8)));
        }
    }
    // Below the text, in an 82 pixel row, the price box runs from 51 to 75 pixels under the item's
    // top, inside the frame that ends at 79.
    const QRectF priceBox = priceAtEnd ? QRectF(left, r.center().y() - 13, priceWidth, 26)
                                       : QRectF(left, y + 20, textRight - left, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x89, 0x7B, 0x12));
    const double used = ItemPriceWidget::paint(p, priceBox.adjusted(6, 0, -6, 0).toRect(), d.priceItem, priceAtEnd ? 12 : 11);
    Q_UNUSED(used);
}
