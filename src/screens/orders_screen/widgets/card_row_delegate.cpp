#include "screens/orders_screen/widgets/card_row_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/widgets/kit_style.h"

CardRowDelegate::CardRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize CardRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int h = rowHeight;
    const QVariant hasDetail = index.data(CardRoles::HasDetail);
    if (hasDetail.isValid() ? !hasDetail.toBool() : index.data(CardRoles::Detail).toString().isEmpty())
        h -= 16;
    return {option.rect.width() > 0 ? option.rect.width() : 300, h};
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
    const QStringList labels = index.data(CardRoles::ActionLabels).toStringList();
    if (labels.isEmpty())
        return actionRect(card, i, option.direction);
    // Pills of icon and text, from the end edge inwards.
    const QFontMetrics fm(option.font);
    const int h = 30;
    const int y = card.center().y() - h / 2;
    int offset = 10;
    for (int k = 0; k < i && k < labels.size(); ++k)
        offset += fm.horizontalAdvance(labels[k]) + 40;
    const int w = fm.horizontalAdvance(labels.value(i)) + 36;
    if (option.direction == Qt::RightToLeft)
        return {card.left() + offset, y, w, h};
    return {card.right() - offset - w, y, w, h};
}

void CardRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect card = option.rect.adjusted(6, 3, -6, -3);
    const bool selected = index.data(CardRoles::Selected).toBool();
    const bool focused = option.state & QStyle::State_HasFocus;
    QColor fill = index.data(CardRoles::Highlight).value<QColor>();
    if (!fill.isValid())
        fill = Qt::white;
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    p->fillPath(path, fill);
    p->setPen(QPen(selected || focused ? KitStyle::accent() : QColor(0xE0, 0xE0, 0xE0), selected ? 2 : 1));
    p->drawPath(path);

    int start = rtl ? card.right() - 10 : card.left() + 10;
    auto advance = [&](int w) { start += rtl ? -w : w; };
    auto box = [&](int w, int top, int h) { return rtl ? QRect(start - w, top, w, h) : QRect(start, top, w, h); };

    const QColor strip = index.data(CardRoles::Strip).value<QColor>();
    if (strip.isValid()) {
        const QRect s = rtl ? QRect(card.right() - 5, card.top() + 6, 4, card.height() - 12)
                            : QRect(card.left() + 1, card.top() + 6, 4, card.height() - 12);
        p->fillRect(s, strip);
        advance(6);
    }
    const QString badge = index.data(CardRoles::Badge).toString();
    if (!badge.isEmpty()) {
        const QRect b = box(30, card.center().y() - 15, 30);
        QPainterPath bp;
        bp.addRoundedRect(b, 6, 6);
        p->fillPath(bp, QColor(0xFF, 0xF3, 0xE0));
        p->setPen(KitStyle::accent().darker(130));
        p->drawText(b, Qt::AlignCenter, badge);
        advance(38);
    }

    const QStringList actions = index.data(CardRoles::Actions).toStringList();
    const QStringList labels = index.data(CardRoles::ActionLabels).toStringList();
    const QVariantList colours = index.data(CardRoles::ActionColors).toList();
    int actionsWidth = actions.isEmpty() ? 0 : int(actions.size()) * 32 + 10;
    for (int i = 0; i < actions.size(); ++i) {
        const QColor c = i < colours.size() ? colours[i].value<QColor>() : QColor(0x61, 0x61, 0x61);
        const QRect r = actionRect(option, index, card, i);
        if (i < labels.size()) {
            // A pill: tinted ground, the icon and the action's name.
            QPainterPath pill;
            pill.addRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
            QColor ground = c;
            ground.setAlpha(28);
            p->fillPath(pill, ground);
            p->setPen(QPen(c, 1));
            p->drawPath(pill);
            const QRect icon = rtl ? QRect(r.right() - 26, r.center().y() - 9, 18, 18)
                                   : QRect(r.left() + 8, r.center().y() - 9, 18, 18);
            p->drawPixmap(icon, KitStyle::icon(actions[i], c, 18).pixmap(18, 18));
            const QRect text = rtl ? r.adjusted(8, 0, -28, 0) : r.adjusted(28, 0, -8, 0);
            p->setFont(option.font);
            p->drawText(text, Qt::AlignCenter, labels[i]);
            actionsWidth = std::max(actionsWidth, rtl ? r.right() - card.left() + 8 : card.right() - r.left() + 8);
        } else {
            p->drawPixmap(r.adjusted(4, 4, -4, -4), KitStyle::icon(actions[i], c, 20).pixmap(20, 20));
        }
    }

    const QString trailing = index.data(CardRoles::Trailing).toString();
    QFont bold = option.font;
    bold.setBold(true);
    QFontMetrics bm(bold);
    const int trailingWidth = trailing.isEmpty() ? 0 : bm.horizontalAdvance(trailing) + 12;
    const int textWidth = std::max(40, card.width() - (rtl ? card.right() - start : start - card.left()) -
                                           actionsWidth - trailingWidth - 10);

    const bool three = !index.data(CardRoles::Detail).toString().isEmpty();
    const int lineH = 18;
    int top = card.top() + (card.height() - lineH * (three ? 3 : 2)) / 2;
    p->setFont(bold);
    p->setPen(QColor(0x21, 0x21, 0x21));
    QString title = index.data(CardRoles::Title).toString();
    const QStringList chips = index.data(CardRoles::Chips).toStringList();
    if (!chips.isEmpty())
        title += QStringLiteral("   ") + chips.join(QStringLiteral(" · "));
    p->drawText(box(textWidth, top, lineH), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                bm.elidedText(title, Qt::ElideRight, textWidth));
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.9);
    QFontMetrics sm(small);
    p->setFont(small);
    p->setPen(QColor(0x61, 0x61, 0x61));
    top += lineH;
    p->drawText(box(textWidth, top, lineH), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                sm.elidedText(index.data(CardRoles::Subtitle).toString(), Qt::ElideRight, textWidth));
    if (three) {
        top += lineH;
        p->drawText(box(textWidth, top, lineH), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                    sm.elidedText(index.data(CardRoles::Detail).toString(), Qt::ElideRight, textWidth));
    }
    if (!trailing.isEmpty()) {
        QColor tc = index.data(CardRoles::TrailingColor).value<QColor>();
        p->setFont(bold);
        p->setPen(tc.isValid() ? tc : QColor(0x21, 0x21, 0x21));
        const int edge = rtl ? card.left() + actionsWidth + 6 : card.right() - actionsWidth - 6 - trailingWidth;
        const QString status = index.data(CardRoles::Status).toString();
        const QRect trailingBox(edge, card.top(), trailingWidth, status.isEmpty() ? card.height() : card.height() / 2 + 6);
        p->drawText(trailingBox, status.isEmpty() ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignBottom), trailing);
        if (!status.isEmpty()) {
            // The mark of a confirmed order, teal with its check.
            p->setFont(small);
            p->setPen(KitStyle::teal());
            const QRect statusBox(edge - 20, card.center().y() + 8, trailingWidth + 20, lineH);
            p->drawText(statusBox, Qt::AlignCenter, QStringLiteral("✓ ") + status);
        }
    }
    p->restore();
}

bool CardRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            const QRect card = option.rect.adjusted(6, 3, -6, -3);
            const int n = int(index.data(CardRoles::Actions).toStringList().size());
            for (int i = 0; i < n; ++i) {
                if (actionRect(option, index, card, i).contains(me->position().toPoint())) {
                    emit actionClicked(index.row(), i);
                    return true;
                }
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
