/*
 * Builds two framed tiles, one stacked and one in a row, from the same parts: a painted picture, a
 * bold title and a button that receives the caller's action. Both constructors share the picture
 * and frame helpers, and the layouts make the tile the parent of the widgets added to them.
 */
#include "screens/backup_screen/widgets/backup_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "common/widgets/custom_button.h"
#include "common/widgets/kit_style.h"

namespace {

// The tile's picture: the icon on a soft disc of the accent colour.
QLabel *picture(const QString &icon, int size)
{
    // Twice the pixels at a ratio of 2 keep the picture sharp on dense screens, while the painter
    // below still works in units of size: 64 gives 128 pixels drawn as 64.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor disc = KitStyle::accent();
        disc.setAlpha(40);
        p.setBrush(disc);
        p.drawEllipse(QRectF(0, 0, size, size));
        // Integer arithmetic: a size of 64 gives an icon of 35 set in by 14, and 48 gives 26 set
        // in by 11.
        const int inner = size * 55 / 100;
        p.drawPixmap(QRect((size - inner) / 2, (size - inner) / 2, inner, inner),
                     KitStyle::icon(icon, KitStyle::accent(), inner).pixmap(inner * 2, inner * 2));
    }
    auto *label = new QLabel;
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void styleTile(QFrame *tile)
{
    // The style sheet selects by this name. QLabel is a QFrame too, so a plain QFrame rule would
    // also draw the border around the labels inside.
    tile->setObjectName(QStringLiteral("backupTile"));
    tile->setStyleSheet(QStringLiteral("QFrame#backupTile { background: white; border: 1px solid #e0e0e0; border-radius: 12px; }"));
}

} // namespace

FancyButtonTileVertical::FancyButtonTileVertical(const QString &icon, const QString &title, const QString &subtitle,
                                                 const QString &buttonLabel, std::function<void()> action,
                                                 QWidget *parent)
    : QFrame(parent)
{
    styleTile(this);
    setMinimumWidth(150);
    auto *column = new QVBoxLayout(this);
    column->addWidget(picture(icon, 64));
    auto *t = new QLabel(title);
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    column->addWidget(t);
    auto *s = new QLabel(subtitle);
    s->setAlignment(Qt::AlignCenter);
    s->setWordWrap(true);
    QFont sf = s->font();
    sf.setPointSizeF(sf.pointSizeF() * 0.85);
    s->setFont(sf);
    s->setStyleSheet(QStringLiteral("color: #666;"));
    column->addWidget(s);
    CustomButtonOptions o;
    o.height = 36;
    auto *b = new CustomButton(buttonLabel, std::move(action), o);
    b->setObjectName(QStringLiteral("tileButton"));
    m_button = b;
    column->addWidget(b);
}

FancyButtonTile::FancyButtonTile(const QString &icon, const QString &title, const QString &buttonLabel,
                                 std::function<void()> action, QWidget *parent)
    : QFrame(parent)
{
    styleTile(this);
    setMinimumHeight(70);
    auto *row = new QHBoxLayout(this);
    row->addWidget(picture(icon, 48));
    auto *t = new QLabel(title);
    t->setWordWrap(true);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    // The stretch gives the title the spare width, so the button stays at the row's end.
    row->addWidget(t, 1);
    CustomButtonOptions o;
    o.height = 36;
    o.width = 100;
    auto *b = new CustomButton(buttonLabel, std::move(action), o);
    b->setObjectName(QStringLiteral("tileButton"));
    m_button = b;
    row->addWidget(b);
}
