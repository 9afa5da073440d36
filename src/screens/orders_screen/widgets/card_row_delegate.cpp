#include "screens/orders_screen/widgets/card_row_delegate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCache>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/widgets/kit_style.h"
#include "constants/utils.h"

namespace {

constexpr int kPillHeight = 22;
constexpr int kPillGap = 6;
constexpr int kActionHeight = 32;
constexpr int kFooterHeight = 22;
// The narrowest card a row asks its list for.
constexpr int kMinCardWidth = 260;
// How many measured texts are kept before they are forgotten at once: a few screens' worth.
constexpr int kKeptTexts = 4096;

QFont pillFont(const QFont &base)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.85);
    return f;
}

// The room a pill's text has inside it, at each side.
constexpr int kPillPadding = 6;

// The pills laid out from the start edge, wrapping inside `width`; each rect is relative
// to the pills' area. A pill wider than the row takes the whole row and its text wraps on
// as many lines as it needs, so a note is never cut.
QList<QRect> pillRects(const QStringList &pills, const QFont &font, int width, Qt::LayoutDirection direction)
{
    QList<QRect> out;
    const QFontMetrics fm(pillFont(font));
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QString &pill : pills) {
        const int natural = fm.horizontalAdvance(pill) + 18;
        const int w = std::min(width, natural);
        int h = kPillHeight;
        if (natural > width) {
            const QRect text = fm.boundingRect(QRect(0, 0, std::max(1, w - 2 * kPillPadding), 1 << 20),
                                               Qt::TextWordWrap, pill);
            h = std::max(kPillHeight, text.height() + 2 * kPillPadding);
        }
        if (x > 0 && x + w > width) {
            x = 0;
            y += rowHeight + kPillGap;
            rowHeight = 0;
        }
        out << (direction == Qt::RightToLeft ? QRect(width - x - w, y, w, h) : QRect(x, y, w, h));
        rowHeight = std::max(rowHeight, h);
        x += w + kPillGap;
    }
    return out;
}

int pillsHeight(const QStringList &pills, const QFont &font, int width, Qt::LayoutDirection direction)
{
    int bottom = -1;
    for (const QRect &r : pillRects(pills, font, width, direction))
        bottom = std::max(bottom, r.bottom());
    return bottom < 0 ? 0 : bottom + 1 + kPillGap;
}

// The card's rounded ground and its border, drawn once for each size and colour and then
// copied: filling a wide rounded shape is most of a card's painting.
constexpr int kGroundMargin = 2;

QPixmap drawCardGround(const QSize &size, const QColor &fill, const QColor &border, int penWidth, qreal dpr)
{
    const QSize outer = size + QSize(2 * kGroundMargin, 2 * kGroundMargin);
    QPixmap ground((QSizeF(outer) * dpr).toSize());
    ground.setDevicePixelRatio(dpr);
    ground.fill(Qt::transparent);
    QPainter q(&ground);
    q.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRect(QPoint(kGroundMargin, kGroundMargin), size), 10, 10);
    q.fillPath(path, fill);
    q.setPen(QPen(border, penWidth));
    q.drawPath(path);
    return ground;
}

// What a card's ground is drawn for.
struct GroundKey {
    int width, height;
    QRgb fill, border;
    int penWidth;
    qreal dpr;
    bool operator==(const GroundKey &o) const
    {
        return width == o.width && height == o.height && fill == o.fill && border == o.border &&
               penWidth == o.penWidth && dpr == o.dpr;
    }
};

size_t qHash(const GroundKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.width, k.height, k.fill, k.border, k.penWidth, k.dpr);
}

// The most pictures (grounds, icons, action pills) kept before they are drawn anew: the
// sizes and colours of a few lists.
constexpr int kKeptPictures = 256;
// The room around a labelled action pill in its picture, for its outline's soft edge.
constexpr int kPillMargin = 2;
// The pictures of whole cards kept, in device pixels: a few screens of a wide list.
constexpr int kKeptCardPixels = 2500000;
// Card heights kept (a few bytes each): the longest lists a device or the history shows.
constexpr qsizetype kKeptSizes = 50000;

// What a card's picture is drawn for.
struct CardPictureKey {
    qulonglong card;
    int width, height;
    bool selected, focused, rtl;
    qreal dpr;
    bool operator==(const CardPictureKey &o) const
    {
        return card == o.card && width == o.width && height == o.height && selected == o.selected &&
               focused == o.focused && rtl == o.rtl && dpr == o.dpr;
    }
};

size_t qHash(const CardPictureKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.card, k.width, k.height, k.selected, k.focused, k.rtl, k.dpr);
}

} // namespace

// What a card shows, read from its row once for a painting.
struct CardRowDelegate::Card {
    explicit Card(const QModelIndex &index)
        : title(index.data(CardRoles::Title).toString()), subtitle(index.data(CardRoles::Subtitle).toString()),
          detail(index.data(CardRoles::Detail).toString()), trailing(index.data(CardRoles::Trailing).toString()),
          trailingTop(index.data(CardRoles::TrailingTop).toString()), badge(index.data(CardRoles::Badge).toString()),
          icon(index.data(CardRoles::Icon).toString()), footer(index.data(CardRoles::Footer).toString()),
          status(index.data(CardRoles::Status).toString()),
          statusColor(index.data(CardRoles::StatusColor).value<QColor>()),
          trailingColor(index.data(CardRoles::TrailingColor).value<QColor>()),
          strip(index.data(CardRoles::Strip).value<QColor>()),
          highlight(index.data(CardRoles::Highlight).value<QColor>()),
          chips(index.data(CardRoles::Chips).toStringList()), actions(index.data(CardRoles::Actions).toStringList()),
          pills(index.data(CardRoles::Pills).toStringList()),
          actionLabels(index.data(CardRoles::ActionLabels).toStringList()),
          inlineLabels(index.data(CardRoles::InlineActionLabels).toStringList()),
          colours(index.data(CardRoles::ActionColors).toList()), selected(index.data(CardRoles::Selected).toBool()),
          subtitleKept(index.data(CardRoles::SubtitleKept).toInt())
    {
    }
    QString title, subtitle, detail, trailing, trailingTop, badge, icon, footer, status;
    QColor statusColor, trailingColor, strip, highlight;
    QStringList chips, actions, pills, actionLabels, inlineLabels;
    QVariantList colours;
    bool selected = false;
    int subtitleKept = 0;
};

namespace {
// The status a card shows under its amount: a confirmed order's with its check.
QString statusMark(const QString &status, const QColor &colour)
{
    return colour.isValid() ? status : QStringLiteral("✓ ") + status;
}
} // namespace

struct CardRowDelegate::Fonts {
    enum Kind { plain, bold, small, pill, kinds };
    explicit Fonts(const QFont &b)
        : base(b), font{b, b, b, pillFont(b)}, metrics{QFontMetrics(b), QFontMetrics(b), QFontMetrics(b), QFontMetrics(b)}
    {
        font[bold].setBold(true);
        font[small].setPointSizeF(b.pointSizeF() * 0.9);
        for (int k = 0; k < kinds; ++k)
            metrics[k] = QFontMetrics(font[k]);
    }
    int advance(Kind kind, const QString &text)
    {
        if (text.isEmpty())
            return 0;
        auto &kept = widths[kind];
        if (auto it = kept.constFind(text); it != kept.cend())
            return *it;
        if (kept.size() >= kKeptTexts)
            kept.clear();
        return *kept.insert(text, metrics[kind].horizontalAdvance(text));
    }
    // The start square of a badge: 30 wide, or as wide as its text needs with room at its sides.
    int badgeWidth(const QString &badge) { return std::max(30, advance(plain, badge) + 10); }
    // The column of the trailing amount, the line over it and the status mark under it.
    int trailingWidth(const Card &c)
    {
        if (c.trailing.isEmpty() && c.trailingTop.isEmpty() && c.status.isEmpty())
            return 0;
        const int mark = c.status.isEmpty() ? 0 : advance(small, statusMark(c.status, c.statusColor)) - 20;
        return std::max({advance(bold, c.trailing), advance(bold, c.trailingTop), mark}) + 12;
    }
    // `text` cut with an ellipsis to fit `width`; a text that fits is kept as it is.
    QString elided(Kind kind, const QString &text, int width)
    {
        if (advance(kind, text) <= width)
            return text;
        auto &kept = shortened[kind];
        const QString key = text + QChar(0) + QString::number(width);
        if (auto it = kept.constFind(key); it != kept.cend())
            return *it;
        if (kept.size() >= kKeptTexts)
            kept.clear();
        return *kept.insert(key, metrics[kind].elidedText(text, Qt::ElideRight, width));
    }
    // elided, but the last `whole` characters stay as they are: only the text before them
    // is cut (a name before the time it was ordered at).
    QString elidedBefore(Kind kind, const QString &text, qsizetype whole, int width)
    {
        if (whole <= 0 || whole >= text.size() || advance(kind, text) <= width)
            return elided(kind, text, width);
        const QString tail = text.right(whole);
        const QString head = elided(kind, text.left(text.size() - whole), std::max(0, width - advance(kind, tail)));
        return head + tail;
    }
    QFont base;
    QFont font[kinds];
    QFontMetrics metrics[kinds];
    QHash<QString, int> widths[kinds];
    QHash<QString, QString> shortened[kinds];
    // Pictures every card of a list shares, drawn once: the grounds, the action icons
    // and the labelled action pills (their rounded outline, icon and name).
    QHash<GroundKey, QPixmap> grounds;
    QHash<QString, QPixmap> pictures;
    // Whole cards, the least recently drawn forgotten first.
    QCache<CardPictureKey, QPixmap> cards{kKeptCardPixels};
    const QPixmap &ground(const QSize &size, const QColor &fill, const QColor &border, int penWidth, qreal dpr)
    {
        const GroundKey key{size.width(), size.height(), fill.rgba(), border.rgba(), penWidth, dpr};
        if (auto it = grounds.constFind(key); it != grounds.cend())
            return *it;
        if (grounds.size() >= kKeptPictures)
            grounds.clear();
        return *grounds.insert(key, drawCardGround(size, fill, border, penWidth, dpr));
    }
    // A kit icon as QIcon::pixmap gives it at `size`.
    const QPixmap &icon(const QString &name, const QColor &color, int size)
    {
        const QString key = QStringLiteral("icon:") + name + QLatin1Char(':') + QString::number(color.rgba(), 16) +
                            QLatin1Char(':') + QString::number(size);
        if (auto it = pictures.constFind(key); it != pictures.cend())
            return *it;
        if (pictures.size() >= kKeptPictures)
            pictures.clear();
        return *pictures.insert(key, KitStyle::icon(name, color, size).pixmap(size, size));
    }
    // A labelled action pill of `size`, drawn kPillMargin pixels in from its picture's edges.
    const QPixmap &actionPill(const QSize &size, const QString &iconName, const QString &label, const QColor &color,
                              bool rtl, Qt::LayoutDirection textDirection, qreal dpr)
    {
        const QString key = QStringLiteral("pill:") + iconName + QLatin1Char(':') + label + QLatin1Char(':') +
                            QString::number(color.rgba(), 16) + QLatin1Char(':') + QString::number(size.width()) +
                            QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(':') +
                            QString::number(dpr) + (rtl ? QLatin1Char('r') : QLatin1Char('l')) +
                            (textDirection == Qt::RightToLeft ? QLatin1Char('r') : QLatin1Char('l'));
        if (auto it = pictures.constFind(key); it != pictures.cend())
            return *it;
        const QPixmap &glyph = icon(iconName, color, 18);
        QPixmap picture((QSizeF(size + QSize(2 * kPillMargin, 2 * kPillMargin)) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            QPainter q(&picture);
            q.setRenderHint(QPainter::Antialiasing);
            const QRect r(QPoint(kPillMargin, kPillMargin), size);
            QPainterPath pill;
            pill.addRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
            QColor ground = color;
            ground.setAlpha(28);
            q.fillPath(pill, ground);
            q.setPen(QPen(color, 1));
            q.drawPath(pill);
            const QRect iconBox = rtl ? QRect(r.right() - 26, r.center().y() - 9, 18, 18)
                                      : QRect(r.left() + 8, r.center().y() - 9, 18, 18);
            q.drawPixmap(iconBox, glyph);
            const QRect text = rtl ? r.adjusted(8, 0, -28, 0) : r.adjusted(28, 0, -8, 0);
            q.setFont(font[plain]);
            q.setLayoutDirection(textDirection);
            q.drawText(text, Qt::AlignCenter, label);
        }
        if (pictures.size() >= kKeptPictures)
            pictures.clear();
        return *pictures.insert(key, picture);
    }
};

CardRowDelegate::CardRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

CardRowDelegate::~CardRowDelegate() = default;

CardRowDelegate::Fonts &CardRowDelegate::fonts(const QFont &base) const
{
    if (!m_fonts || m_fonts->base != base || m_fonts->base.resolveMask() != base.resolveMask())
        m_fonts = std::make_unique<Fonts>(base);
    return *m_fonts;
}

QSize CardRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int width = option.rect.width();
    if (width <= 0 && option.widget)
        if (auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget))
            width = view->viewport()->width();
    if (width <= 0)
        width = 300;
    const QVariant key = index.data(CardRoles::PictureKey);
    if (!key.isValid())
        return measure(option, index, width);
    measuredIn(option);
    const std::pair<qulonglong, int> card{key.toULongLong(), width};
    if (const auto it = m_sizes.constFind(card); it != m_sizes.cend())
        return *it;
    if (m_sizes.size() >= kKeptSizes)
        m_sizes.clear();
    return *m_sizes.insert(card, measure(option, index, width));
}

void CardRowDelegate::measuredIn(const QStyleOptionViewItem &option) const
{
    if (option.direction == m_sizesDirection && option.font == m_sizesFont)
        return;
    m_sizes.clear();
    m_pillHeights.clear();
    m_sizesDirection = option.direction;
    m_sizesFont = option.font;
}

QSize CardRowDelegate::measure(const QStyleOptionViewItem &option, const QModelIndex &index, int width) const
{
    int h = rowHeight;
    const QVariant hasDetail = index.data(CardRoles::HasDetail);
    if (hasDetail.isValid() ? !hasDetail.toBool() : index.data(CardRoles::Detail).toString().isEmpty())
        h -= 16;
    const int inner = std::max(60, width - 12 - 20);
    const QStringList pills = index.data(CardRoles::Pills).toStringList();
    if (!pills.isEmpty()) {
        // Many cards carry the same note: its wrapping is measured once for the width.
        measuredIn(option);
        const std::pair<QString, int> key{pills.join(QChar(0x1F)), inner};
        auto it = m_pillHeights.constFind(key);
        if (it == m_pillHeights.cend()) {
            if (m_pillHeights.size() >= kKeptPictures)
                m_pillHeights.clear();
            it = m_pillHeights.insert(key, pillsHeight(pills, option.font, inner, option.direction));
        }
        h += *it;
    }
    if (!index.data(CardRoles::ActionLabels).toStringList().isEmpty())
        h += kActionHeight + 6;
    if (!index.data(CardRoles::Footer).toString().isEmpty())
        h += kFooterHeight;
    // Only the height is asked for: a list lays its rows across its whole width, so a row
    // never asks for more than the narrowest card and the list needs no sideways scroll.
    return {std::min(width, kMinCardWidth), h};
}

QRect CardRowDelegate::cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return cardRect(option, Card(index));
}

QRect CardRowDelegate::cardRect(const QStyleOptionViewItem &option, const Card &card) const
{
    const QRect whole = option.rect.adjusted(6, 3, -6, -3);
    const bool plain = card.pills.isEmpty() && card.actionLabels.isEmpty() && card.footer.isEmpty();
    // The head of the card (the lines and the trailing text) keeps the usual row height;
    // pills, labelled actions and the footer follow under it.
    const int headHeight = rowHeight - (card.detail.isEmpty() ? 16 : 0) - 6;
    return plain ? whole : QRect(whole.left(), whole.top(), whole.width(), headHeight);
}

QRect CardRowDelegate::textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Card card(index);
    return textRect(option, card, cardRect(option, card));
}

QRect CardRowDelegate::textRect(const QStyleOptionViewItem &option, const Card &c, const QRect &card) const
{
    const bool rtl = option.direction == Qt::RightToLeft;
    // What sits at the start edge before the lines: the strip, then an icon or a badge.
    int used = 10;
    if (c.strip.isValid())
        used += 6;
    Fonts &f = fonts(option.font);
    if (!c.icon.isEmpty())
        used += 48;
    else if (!c.badge.isEmpty())
        used += f.badgeWidth(c.badge) + 8;
    // The actions at the end edge.
    const bool iconActions = c.actionLabels.isEmpty();
    int actionsWidth = c.actions.isEmpty() || !iconActions ? 0 : int(c.actions.size()) * 32 + 10;
    for (int i = 0; iconActions && i < c.actions.size() && i < c.inlineLabels.size(); ++i) {
        const QRect r = actionRect(option, c, card, i);
        actionsWidth = std::max(actionsWidth, rtl ? r.right() - card.left() + 8 : card.right() - r.left() + 8);
    }
    const int trailingWidth = f.trailingWidth(c);
    const int width = std::max(40, card.width() - used - actionsWidth - trailingWidth - 10);
    return rtl ? QRect(card.right() - used - width + 1, card.top(), width, card.height())
               : QRect(card.left() + used, card.top(), width, card.height());
}

QRect CardRowDelegate::labelledActionRect(const QRect &card, const QStringList &labels, int i, const QFont &font,
                                          Qt::LayoutDirection direction, bool footer)
{
    // Equal shares of the card's width, from the start edge.
    const int n = std::max<int>(1, int(labels.size()));
    const int gap = 8;
    const int w = (card.width() - 20 - gap * (n - 1)) / n;
    const int y = card.bottom() - (footer ? kFooterHeight : 4) - kActionHeight;
    Q_UNUSED(font);
    const int x = direction == Qt::RightToLeft ? card.right() - 10 - (i + 1) * w - i * gap : card.left() + 10 + i * (w + gap);
    return {x, y, w, kActionHeight};
}

QRect CardRowDelegate::actionRect(const QRect &row, int i, Qt::LayoutDirection direction)
{
    const int size = 28;
    const int y = row.center().y() - size / 2;
    if (direction == Qt::RightToLeft)
        return {row.left() + 10 + i * (size + 4), y, size, size};
    return {row.right() - 10 - (i + 1) * (size + 4), y, size, size};
}

QRect CardRowDelegate::actionRect(const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &card,
                                  int i) const
{
    return actionRect(option, Card(index), card, i);
}

QRect CardRowDelegate::actionRect(const QStyleOptionViewItem &option, const Card &c, const QRect &card, int i) const
{
    const QStringList &labels = c.inlineLabels;
    if (labels.isEmpty())
        return actionRect(card, i, option.direction);
    // Pills of icon and text, from the end edge inwards.
    Fonts &f = fonts(option.font);
    const int h = 30;
    const int y = card.center().y() - h / 2;
    int offset = 10;
    for (int k = 0; k < i && k < labels.size(); ++k)
        offset += f.advance(Fonts::plain, labels[k]) + 40;
    const int w = f.advance(Fonts::plain, labels.value(i)) + 36;
    if (option.direction == Qt::RightToLeft)
        return {card.left() + offset, y, w, h};
    return {card.right() - offset - w, y, w, h};
}

const QPixmap *CardRowDelegate::picture(const QStyleOptionViewItem &option, const QModelIndex &index, qreal dpr,
                                        Qt::LayoutDirection painterDirection, const QFont &painterFont) const
{
    const QVariant pictureKey = index.data(CardRoles::PictureKey);
    const QSize size = option.rect.size();
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    if (!pictureKey.isValid() || size.isEmpty() || qint64(pixels.width()) * pixels.height() > kKeptCardPixels / 4)
        return nullptr;
    Fonts &f = fonts(option.font);
    const CardPictureKey key{pictureKey.toULongLong(), size.width(), size.height(),
                             index.data(CardRoles::Selected).toBool(), bool(option.state & QStyle::State_HasFocus),
                             option.direction == Qt::RightToLeft, dpr};
    if (const QPixmap *kept = f.cards.object(key))
        return kept;
    auto *drawn = new QPixmap(pixels);
    drawn->setDevicePixelRatio(dpr);
    drawn->fill(Qt::transparent);
    {
        QPainter q(drawn);
        q.setLayoutDirection(painterDirection);
        q.setFont(painterFont);
        QStyleOptionViewItem at = option;
        at.rect = QRect(QPoint(0, 0), size);
        paintCard(&q, at, index);
    }
    // Not kept (and deleted) only when larger than the whole budget, which the size
    // check above rules out.
    return f.cards.insert(key, drawn, pixels.width() * pixels.height()) ? drawn : nullptr;
}

void CardRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    if (const QPixmap *drawn = picture(option, index, dpr, p->layoutDirection(), p->font()))
        p->drawPixmap(option.rect.topLeft(), *drawn);
    else
        paintCard(p, option, index);
}

QString CardRowDelegate::shownTitle(int row) const { return m_shownTitles.value(row); }

QString CardRowDelegate::shownSubtitle(int row) const { return m_shownSubtitles.value(row); }

QStringList CardRowDelegate::shownPills(int row) const { return m_shownPills.value(row); }

QString CardRowDelegate::shownStatus(int row) const { return m_shownStatus.value(row); }

void CardRowDelegate::drawAhead(QListView *list)
{
    QPointer<QListView> view(list);
    auto *pending = new QTimer(list);
    pending->setSingleShot(true);
    pending->setInterval(0);
    connect(pending, &QTimer::timeout, this, [this, view] {
        if (view)
            drawAround(view);
    });
    // After each step of a scroll, once the step is on the screen.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, pending, qOverload<>(&QTimer::start));
}

void CardRowDelegate::drawAround(QListView *list) const
{
    QAbstractItemModel *model = list->model();
    if (!model || !list->isVisible() || model->rowCount() == 0)
        return;
    const QRect view = list->viewport()->rect();
    const QModelIndex top = list->indexAt(QPoint(view.center().x(), view.top() + 1));
    const QModelIndex bottom = list->indexAt(QPoint(view.center().x(), view.bottom() - 1));
    if (!top.isValid())
        return;
    const int first = top.row();
    const int last = bottom.isValid() ? bottom.row() : model->rowCount() - 1;
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.state &= ~QStyle::State_HasFocus;
    option.font = list->viewport()->font();
    option.widget = list;
    const qreal dpr = list->viewport()->devicePixelRatioF();
    for (int row : {last + 1, last + 2, first - 1, last + 3, first - 2}) {
        if (row < 0 || row >= model->rowCount())
            continue;
        const QModelIndex index = model->index(row, 0);
        option.rect = list->visualRect(index);
        picture(option, index, dpr, list->viewport()->layoutDirection(), option.font);
    }
}

void CardRowDelegate::paintCard(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect whole = option.rect.adjusted(6, 3, -6, -3);
    const Card d(index);
    Fonts &f = fonts(option.font);
    const QStringList &pills = d.pills;
    const QStringList &actionLabels = d.actionLabels;
    const QString &footer = d.footer;
    const QRect card = cardRect(option, d);
    const bool selected = d.selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    QColor fill = d.highlight;
    if (!fill.isValid())
        fill = Qt::white;
    const QColor border = selected || focused ? KitStyle::accent() : QColor(0xE0, 0xE0, 0xE0);
    if (!whole.isEmpty()) {
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        p->drawPixmap(whole.topLeft() - QPoint(kGroundMargin, kGroundMargin),
                      f.ground(whole.size(), fill, border, selected ? 2 : 1, dpr));
    }

    int start = rtl ? card.right() - 10 : card.left() + 10;
    auto advance = [&](int w) { start += rtl ? -w : w; };
    auto box = [&](int w, int top, int h) { return rtl ? QRect(start - w, top, w, h) : QRect(start, top, w, h); };

    const QColor &strip = d.strip;
    if (strip.isValid()) {
        const QRect s = rtl ? QRect(card.right() - 5, card.top() + 6, 4, card.height() - 12)
                            : QRect(card.left() + 1, card.top() + 6, 4, card.height() - 12);
        p->fillRect(s, strip);
        advance(6);
    }
    const QString &badge = d.badge;
    const QString &icon = d.icon;
    if (!icon.isEmpty()) {
        const QColor tint = strip.isValid() ? strip : KitStyle::accent();
        const QRect b = box(40, card.center().y() - 20, 40);
        QPainterPath bp;
        bp.addRoundedRect(b, 10, 10);
        QColor soft = tint;
        soft.setAlpha(40);
        p->fillPath(bp, soft);
        p->drawPixmap(b.adjusted(9, 9, -9, -9), f.icon(icon, tint, 22));
        advance(48);
    } else if (!badge.isEmpty()) {
        // A square for a short number, widened for a long one (a list's 10,000th row).
        const int w = f.badgeWidth(badge);
        const QRect b = box(w, card.center().y() - 15, 30);
        QPainterPath bp;
        bp.addRoundedRect(b, 6, 6);
        p->fillPath(bp, QColor(0xFF, 0xF3, 0xE0));
        p->setPen(KitStyle::accent().darker(130));
        p->setFont(f.font[Fonts::plain]);
        p->drawText(b, Qt::AlignCenter, badge);
        advance(w + 8);
    }

    const QStringList &actions = d.actions;
    const QVariantList &colours = d.colours;
    const bool iconActions = actionLabels.isEmpty();
    const QStringList &inlineLabels = d.inlineLabels;
    int actionsWidth = actions.isEmpty() || !iconActions ? 0 : int(actions.size()) * 32 + 10;
    for (int i = 0; iconActions && i < actions.size(); ++i) {
        const QColor c = i < colours.size() ? colours[i].value<QColor>() : QColor(0x61, 0x61, 0x61);
        const QRect r = actionRect(option, d, card, i);
        if (i < inlineLabels.size()) {
            // A pill: tinted ground, the icon and the action's name, alike on every card.
            const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
            p->drawPixmap(r.topLeft() - QPoint(kPillMargin, kPillMargin),
                          f.actionPill(r.size(), actions[i], inlineLabels[i], c, rtl, p->layoutDirection(), dpr));
            p->setPen(QPen(c, 1));
            p->setFont(f.font[Fonts::plain]);
            actionsWidth = std::max(actionsWidth, rtl ? r.right() - card.left() + 8 : card.right() - r.left() + 8);
        } else {
            p->drawPixmap(r.adjusted(4, 4, -4, -4), f.icon(actions[i], c, 20));
        }
    }

    const QString &trailing = d.trailing;
    const QString &trailingTop = d.trailingTop;
    const QFont &bold = f.font[Fonts::bold];
    const int trailingWidth = f.trailingWidth(d);
    const int textWidth = textRect(option, d, card).width();

    const bool three = !d.detail.isEmpty();
    const int lineH = 18;
    const int firstTop = card.top() + (card.height() - lineH * (three ? 3 : 2)) / 2;
    int top = firstTop;
    p->setFont(bold);
    p->setPen(QColor(0x21, 0x21, 0x21));
    QString title = d.title;
    if (!d.chips.isEmpty())
        title += QStringLiteral("   ") + d.chips.join(utils::listSeparator());
    // A title that does not fit beside a long trailing amount (a remainder in a currency with
    // cents) takes the amount's column too, and the amount steps down beside the lines under
    // it: the number and the table are never cut for the amount.
    const bool titleAbove = !trailing.isEmpty() && trailingTop.isEmpty() && f.advance(Fonts::bold, title) > textWidth;
    const int titleWidth = titleAbove ? textWidth + trailingWidth + 10 : textWidth;
    const QString shownTitle = f.elided(Fonts::bold, title, titleWidth);
    p->drawText(box(titleWidth, top, lineH), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                shownTitle);
    m_shownTitles.insert(index.row(), shownTitle);
    const QFont &small = f.font[Fonts::small];
    p->setFont(small);
    p->setPen(QColor(0x61, 0x61, 0x61));
    top += lineH;
    const QString shownSubtitle = f.elidedBefore(Fonts::small, d.subtitle, d.subtitleKept, textWidth);
    p->drawText(box(textWidth, top, lineH), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                shownSubtitle);
    m_shownSubtitles.insert(index.row(), shownSubtitle);
    if (three) {
        top += lineH;
        p->drawText(box(textWidth, top, lineH), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter,
                    f.elided(Fonts::small, d.detail, textWidth));
    }
    m_shownStatus.remove(index.row());
    if (!trailing.isEmpty()) {
        const QColor &tc = d.trailingColor;
        p->setFont(bold);
        p->setPen(tc.isValid() ? tc : QColor(0x21, 0x21, 0x21));
        const int edge = rtl ? card.left() + actionsWidth + 6 : card.right() - actionsWidth - 6 - trailingWidth;
        const QString &status = d.status;
        if (titleAbove) {
            // On the second line, and the status mark on the third.
            p->drawText(QRect(edge, firstTop + lineH, trailingWidth, lineH), Qt::AlignCenter, trailing);
            if (!status.isEmpty()) {
                p->setFont(small);
                p->setPen(d.statusColor.isValid() ? d.statusColor : KitStyle::teal());
                p->drawText(QRect(edge - 20, firstTop + 2 * lineH, trailingWidth + 20, lineH), Qt::AlignCenter,
                            statusMark(d.status, d.statusColor));
            }
        } else if (!status.isEmpty()) {
            const QRect trailingBox(edge, card.top(), trailingWidth, card.height() / 2 + 6);
            p->drawText(trailingBox, Qt::AlignHCenter | Qt::AlignBottom, trailing);
            // The mark of a confirmed order, teal with its check; any other state in its
            // own colour.
            p->setFont(small);
            p->setPen(d.statusColor.isValid() ? d.statusColor : KitStyle::teal());
            const QRect statusBox(edge - 20, card.center().y() + 8, trailingWidth + 20, lineH);
            p->drawText(statusBox, Qt::AlignCenter, statusMark(d.status, d.statusColor));
        } else if (trailingTop.isEmpty()) {
            p->drawText(QRect(edge, card.top(), trailingWidth, card.height()), Qt::AlignCenter, trailing);
        } else {
            const QRect area(edge, card.top(), trailingWidth, card.height());
            p->drawText(area.adjusted(0, 0, 0, -area.height() / 2), Qt::AlignHCenter | Qt::AlignBottom, trailing);
            p->setFont(small);
            p->setPen(QColor(0x42, 0x42, 0x42));
            p->drawText(area.adjusted(0, area.height() / 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, trailingTop);
        }
        if (!d.status.isEmpty())
            m_shownStatus.insert(index.row(), statusMark(d.status, d.statusColor));
    } else if (!d.status.isEmpty() && trailingTop.isEmpty()) {
        // Nothing owed to show (an order the till deleted): the mark stands alone where the
        // amount would be, in its own colour.
        const int edge = rtl ? card.left() + actionsWidth + 6 : card.right() - actionsWidth - 6 - trailingWidth;
        p->setFont(small);
        p->setPen(d.statusColor.isValid() ? d.statusColor : KitStyle::teal());
        const QString mark = statusMark(d.status, d.statusColor);
        p->drawText(QRect(edge - 20, card.top(), trailingWidth + 20, card.height()), Qt::AlignCenter, mark);
        m_shownStatus.insert(index.row(), mark);
    }

    // Pills, wrapped on as many lines as they need.
    if (!pills.isEmpty()) {
        const int inner = whole.width() - 20;
        const QPoint origin(whole.left() + 10, card.bottom() + 2);
        const QList<QRect> rects = pillRects(pills, option.font, inner, option.direction);
        p->setFont(f.font[Fonts::pill]);
        QStringList shown;
        for (int i = 0; i < pills.size(); ++i) {
            const QRect r = rects[i].translated(origin);
            QPainterPath pp;
            pp.addRoundedRect(r, kPillHeight / 2.0, kPillHeight / 2.0);
            p->fillPath(pp, QColor(0xF1, 0xF1, 0xF1));
            p->setPen(QColor(0x42, 0x42, 0x42));
            if (r.height() > kPillHeight) {
                // A long note: wrapped whole inside its pill.
                p->drawText(r.adjusted(kPillPadding, kPillPadding, -kPillPadding, -kPillPadding),
                            Qt::AlignCenter | Qt::TextWordWrap, pills[i]);
                shown << pills[i];
            } else {
                shown << f.elided(Fonts::pill, pills[i], r.width() - 2 * kPillPadding);
                p->drawText(r.adjusted(kPillPadding, 0, -kPillPadding, 0), Qt::AlignCenter, shown.last());
            }
        }
        m_shownPills.insert(index.row(), shown);
    }
    // Labelled actions: outlined buttons with their icon and label in their colour.
    for (int i = 0; i < actionLabels.size(); ++i) {
        const QColor c = i < colours.size() ? colours[i].value<QColor>() : QColor(0x61, 0x61, 0x61);
        const QRect r = labelledActionRect(whole, actionLabels, i, option.font, option.direction, !footer.isEmpty());
        QPainterPath bp;
        bp.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p->setPen(QPen(c, 1.2));
        p->drawPath(bp);
        const QString name = i < actions.size() ? actions[i] : QString();
        const QString label = f.elided(Fonts::bold, actionLabels[i], std::max(10, r.width() - 36));
        const int lw = f.advance(Fonts::bold, label);
        const int contentWidth = (name.isEmpty() ? 0 : 22) + lw;
        const int x0 = r.center().x() - contentWidth / 2;
        int x = rtl ? x0 + contentWidth : x0;
        if (!name.isEmpty()) {
            const QRect ir(rtl ? x - 18 : x, r.center().y() - 9, 18, 18);
            p->drawPixmap(ir, f.icon(name, c, 18));
            x += rtl ? -22 : 22;
        }
        p->setFont(bold);
        p->setPen(c);
        p->drawText(QRect(rtl ? x - lw : x, r.top(), lw, r.height()), Qt::AlignVCenter | Qt::AlignHCenter, label);
    }
    if (!footer.isEmpty()) {
        p->setFont(small);
        p->setPen(KitStyle::accent().darker(120));
        p->drawText(QRect(whole.left(), whole.bottom() - kFooterHeight, whole.width(), kFooterHeight), Qt::AlignCenter,
                    footer);
    }
    p->restore();
}

bool CardRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            // Each action is hit where it is drawn: labelled ones on their row under the
            // card, the others beside the card's head (above its notes, where it has any).
            const QRect card = option.rect.adjusted(6, 3, -6, -3);
            const Card d(index);
            const QRect head = cardRect(option, d);
            const bool footer = !d.footer.isEmpty();
            const int n = int(d.actions.size());
            for (int i = 0; i < n; ++i) {
                const QRect r = d.actionLabels.isEmpty()
                                    ? actionRect(option, d, head, i)
                                    : labelledActionRect(card, d.actionLabels, i, option.font, option.direction, footer);
                if (r.contains(me->position().toPoint())) {
                    emit actionClicked(index.row(), i);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
