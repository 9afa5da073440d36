/*
 * Shows an item's price either as child labels or painted straight into a rectangle. Both ways
 * take their texts from ItemTexts and their fonts from the same size helpers, so a painted price
 * and a live widget match in wording and type. The widget keeps its own copy of the item, and the
 * constructor and setItem both end in rebuild, which makes the labels and the layout anew. The
 * static paint needs no widget: it draws piece by piece from the right edge leftwards, with one
 * running x as the space still free.
 */
#include "screens/items_screen/widgets/item_price_widget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "common/widgets/flow_layout.h"
#include "screens/items_screen/services/item_texts.h"

namespace {

QFont sized(double size, int weight, bool strike = false)
{
    QFont f;
    f.setPointSizeF(size);
    f.setWeight(QFont::Weight(weight));
    f.setStrikeOut(strike);
    return f;
}

double oldSize(double size) { return qBound(9.0, size * 0.8, 14.0); }
double badgeSize(double size) { return qBound(8.0, size * 0.75, 11.0); }

} // namespace

ItemPriceWidget::ItemPriceWidget(const Item &item, double fontSize, const QColor &color, bool stacked, QWidget *parent)
    : QWidget(parent), m_item(item), m_size(fontSize), m_color(color), m_stacked(stacked)
{
    setObjectName(QStringLiteral("itemPriceWidget"));
    rebuild();
}

void ItemPriceWidget::setItem(const Item &item)
{
    m_item = item;
    rebuild();
}

QStringList ItemPriceWidget::texts() const
{
    QStringList out;
    // Children come back in the order they were made, so rebuild has to create the old price, the
    // badge and the new price in reading order.
    for (QLabel *l : findChildren<QLabel *>())
        out << l->text();
    return out;
}

void ItemPriceWidget::rebuild()
{
    // The old layout has to go as well: a widget holds one layout at a time, and a new one would
    // not be installed beside it.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    delete layout();
    const double level = ItemTexts::levelPrice(m_item);
    auto label = [this](const QString &text, const QFont &font, const QString &style) {
        auto *l = new QLabel(text, this);
        l->setFont(font);
        l->setStyleSheet(style);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        return l;
    };
    const QString colorStyle = QStringLiteral("color:%1;background:transparent;").arg(m_color.name());
    // The discounted form dereferences the item's discount without a test of its own, so it relies
    // on hasDiscount being true only when one is set.
    if (!ItemTexts::hasDiscount(m_item)) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel *price = label(ItemTexts::amount(level), sized(m_size, QFont::Bold), colorStyle);
        price->setObjectName(QStringLiteral("priceNew"));
        row->addWidget(price);
        row->addStretch();
        return;
    }
    QLabel *old = label(ItemTexts::bare(level), sized(oldSize(m_size), QFont::Normal, true),
                        QStringLiteral("color:#9E9E9E;background:transparent;"));
    old->setObjectName(QStringLiteral("priceOld"));
    QLabel *badge = label(ItemTexts::discountBadge(*m_item.discount), sized(badgeSize(m_size), QFont::Bold),
                          QStringLiteral("color:white;background:#EC407A;border-radius:6px;padding:0 5px;"));
    badge->setObjectName(QStringLiteral("priceBadge"));
    QLabel *now = label(ItemTexts::amount(m_item.saleConverted()), sized(m_size, QFont::ExtraBold), colorStyle);
    now->setObjectName(QStringLiteral("priceNew"));
    if (m_stacked) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *first = new QHBoxLayout;
        first->setSpacing(4);
        first->addWidget(old);
        first->addWidget(badge);
        first->addStretch();
        column->addLayout(first);
        column->addWidget(now);
    } else {
        auto *flow = new FlowLayout(6, 2, this);
        flow->addWidget(old);
        flow->addWidget(badge);
        flow->addWidget(now);
    }
}

int ItemPriceWidget::paint(QPainter &p, const QRect &rect, const Item &item, double fontSize, const QColor &color)
{
    p.save();
    const double level = ItemTexts::levelPrice(item);
    int x = rect.right(); // right to left
    auto draw = [&](const QString &text, const QFont &font, const QColor &c) {
        p.setFont(font);
        const QFontMetrics fm(font);
        // A piece gets its text width plus 4, but no more than what is left of the rectangle, and
        // never less than 0; a longer text is elided.
        const int w = qMin(fm.horizontalAdvance(text) + 4, qMax(0, x - rect.left()));
        const QRect box(x - w, rect.top(), w, rect.height());
        p.setPen(c);
        // AlignAbsolute keeps the right edge the right edge when the painter's layout direction is
        // right to left.
        p.drawText(box, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, fm.elidedText(text, Qt::ElideRight, w));
        x -= w + 6;
        return box;
    };
    if (!ItemTexts::hasDiscount(item)) {
        draw(ItemTexts::amount(level), sized(fontSize, QFont::Bold), color);
    } else {
        draw(ItemTexts::bare(level), sized(oldSize(fontSize), QFont::Normal, true), QColor(0x9E, 0x9E, 0x9E));
        const QFont bf = sized(badgeSize(fontSize), QFont::Bold);
        const QString badge = ItemTexts::discountBadge(*item.discount);
        const int bw = QFontMetrics(bf).horizontalAdvance(badge) + 10;
        // The badge is drawn whole or left out; when it is left out x stays put, and the new price
        // takes its place.
        if (x - bw > rect.left()) {
            const QRect b(x - bw, rect.center().y() - 8, bw, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xEC, 0x40, 0x7A));
            p.drawRoundedRect(b, 6, 6);
            p.setFont(bf);
            p.setPen(Qt::white);
            p.drawText(b, Qt::AlignCenter, badge);
            x -= bw + 6;
        }
        draw(ItemTexts::amount(item.saleConverted()), sized(fontSize, QFont::ExtraBold), color);
    }
    p.restore();
    // The width counts the gap of 6 after the last piece: one text box of 44 gives 50.
    return rect.right() - x;
}
