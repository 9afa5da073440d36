#pragma once

// One delegate for the order area's lists: a rounded card with an optional coloured
// strip at the start edge, a badge, a title, up to two lines under it, a trailing text
// and action icons at the end edge. Models fill the roles below; a click on an action
// icon is reported with its row and index, a click elsewhere as the row's activation.

#include <QColor>
#include <QStyledItemDelegate>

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

signals:
    void actionClicked(int row, int action);

private:
    struct Card;
    struct Fonts;
    // The card's fonts for the list's font, and the widths and shortened forms of texts
    // already measured in them: a scrolled list draws the same amounts, places and
    // buttons on many cards, and a card drawn again measures none of its lines anew.
    Fonts &fonts(const QFont &base) const;
    QRect cardRect(const QStyleOptionViewItem &option, const Card &card) const;
    QRect textRect(const QStyleOptionViewItem &option, const Card &card, const QRect &cardRect) const;
    QRect actionRect(const QStyleOptionViewItem &option, const Card &card, const QRect &cardRect, int i) const;
    mutable std::unique_ptr<Fonts> m_fonts;
};
