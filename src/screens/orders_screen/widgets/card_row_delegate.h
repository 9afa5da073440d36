#pragma once

// One delegate for the order area's lists: a rounded card with an optional coloured
// strip at the start edge, a badge, a title, up to two lines under it, a trailing text
// and action icons at the end edge. Models fill the roles below; a click on an action
// icon is reported with its row and index, a click elsewhere as the row's activation.
//
// A card whose model gives it a picture key is drawn once into a picture, and a painting
// of the same card (same key, size and state) copies the picture: a list scrolled by the
// wheel is drawn again whole at every step (a floating button over it keeps the window
// from moving what it shows), and laying out its texts again each time is most of a step.

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class QListView;

#include <memory>

namespace CardRoles {
enum : int {
    Title = Qt::UserRole + 1, // QString
    Subtitle,                 // QString
    Detail,                   // QString (third line, optional)
    Trailing,                 // QString (amount at the end)
    TrailingColor,            // QColor
    Badge,                    // QString shown in a square at the start
    Strip,                    // QColor of the start strip (invalid: none)
    Chips,                    // QStringList of small chips after the title
    Actions,                  // QStringList of kit icon names
    ActionColors,             // QVariantList of QColor
    Selected,                 // bool: orange border
    Highlight,                // QColor tint of the card (invalid: white)
    Icon,                     // QString kit icon drawn in the start square, tinted by Strip
    TrailingTop,              // QString small line over the trailing text
    Pills,                    // QStringList of grey pills, wrapped on as many lines as they need
    ActionLabels,             // QStringList: the actions become labelled buttons on a row of their own
    Footer,                   // QString centred line at the foot of the card (a fold toggle)
    HasDetail,                // bool, when the model knows it without making Detail (sizes)
    InlineActionLabels,       // QStringList: texts written beside the action icons, in the card's row
    Status,                   // QString: a small mark under the trailing text ("تایید شده")
    PictureKey,               // qulonglong: the same for a card as long as nothing it shows changes
    StatusColor,              // QColor of the Status mark; invalid: teal with a check (a confirmed order)
    SubtitleKept,             // int: the Subtitle's last characters kept whole (a time); the rest is cut first
};
}

class CardRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CardRowDelegate(QObject *parent = nullptr);
    ~CardRowDelegate() override;
    int rowHeight = 74;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where action `i` of a row is drawn; actions with inline labels are wider pills.
    static QRect actionRect(const QRect &row, int i, Qt::LayoutDirection direction);
    QRect actionRect(const QStyleOptionViewItem &option, const QModelIndex &index, const QRect &card, int i) const;
    // The card of a row, without the pills, labelled actions and footer under its head.
    QRect cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The column of the title and the lines under it, between the start marks and the
    // trailing text and actions; longer texts are cut with an ellipsis.
    QRect textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Where labelled action `i` of a card is drawn (the row of buttons above the footer).
    static QRect labelledActionRect(const QRect &card, const QStringList &labels, int i, const QFont &font,
                                    Qt::LayoutDirection direction, bool footer);

    // The title the row's card showed when it was last drawn, as it was drawn (with the
    // marks that keep its direction; "…" where it was cut); "" before it was drawn.
    QString shownTitle(int row) const;
    // The same of the subtitle line.
    QString shownSubtitle(int row) const;
    // The same of the pills under the card.
    QStringList shownPills(int row) const;
    // The same of the state mark under the amount (or in its place), with its check.
    QString shownStatus(int row) const;

    // Draws, after each step of `list`'s scroll, the pictures of the few cards just beyond
    // those in view, so that the next step copies them instead of laying them out.
    void drawAhead(QListView *list);

signals:
    void actionClicked(int row, int action);

private:
    struct Card;
    struct Fonts;
    void paintCard(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The picture of a card (drawn now when not kept); none for a card without a picture key.
    const QPixmap *picture(const QStyleOptionViewItem &option, const QModelIndex &index, qreal dpr,
                           Qt::LayoutDirection painterDirection, const QFont &painterFont) const;
    void drawAround(QListView *list) const;
    // The card's fonts for the list's font, and the widths and shortened forms of texts
    // already measured in them: a scrolled list draws the same amounts, places and
    // buttons on many cards, and a card drawn again measures none of its lines anew.
    Fonts &fonts(const QFont &base) const;
    QRect cardRect(const QStyleOptionViewItem &option, const Card &card) const;
    QRect textRect(const QStyleOptionViewItem &option, const Card &card, const QRect &cardRect) const;
    QRect actionRect(const QStyleOptionViewItem &option, const Card &card, const QRect &cardRect, int i) const;
    mutable std::unique_ptr<Fonts> m_fonts;
    mutable QHash<int, QString> m_shownTitles;
    mutable QHash<int, QString> m_shownSubtitles;
    mutable QHash<int, QStringList> m_shownPills;
    mutable QHash<int, QString> m_shownStatus;
    // The sizes of cards with a picture key, by the key and the width they were measured
    // at, in one font and direction: a list laid out again measures only the cards that
    // changed.
    QSize measure(const QStyleOptionViewItem &option, const QModelIndex &index, int width) const;
    // Forgets the sizes kept when the cards are measured in another font or direction.
    void measuredIn(const QStyleOptionViewItem &option) const;
    mutable QHash<std::pair<qulonglong, int>, QSize> m_sizes;
    mutable QHash<std::pair<QString, int>, int> m_pillHeights; // by the pills' texts and width
    mutable QFont m_sizesFont;
    mutable Qt::LayoutDirection m_sizesDirection = Qt::LayoutDirectionAuto;
};
