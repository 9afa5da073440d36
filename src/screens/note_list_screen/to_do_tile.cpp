/*
 * Draws one reminder as a rounded card with an optional check box, a title, a subtitle and an
 * optional icon. The look is settled from the options at construction and a tile never restyles
 * itself: a tick only calls `onChanged`, and the owner is expected to build a new tile for the new
 * state. The frame is painted by paintEvent() beneath the child widgets, and a click on a tile
 * that is not done calls `onTap`.
 */
#include "screens/note_list_screen/to_do_tile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/widgets/app_icon.h"

namespace {
const QColor kTeal(0x00, 0x96, 0x88);
}

ToDoTile::ToDoTile(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("toDoTile"));
    setMinimumHeight(64);
    const QColor color = m_options.color.value_or(kTeal);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    if (m_options.showCheckBox) {
        m_check = new QCheckBox;
        m_check->setObjectName(QStringLiteral("toDoCheck"));
        // Set before the signal is connected; the other way round, building a done tile would call
        // `onChanged` and store the note again.
        m_check->setChecked(m_options.done);
        connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
            if (m_options.onChanged)
                m_options.onChanged(on);
        });
        row->addWidget(m_check);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel;
    title->setObjectName(QStringLiteral("toDoTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    // Cut with the bold font's metrics, hence after setFont(). The limit is a fixed 420 px,
    // whatever width the tile gets.
    title->setText(title->fontMetrics().elidedText(m_options.title, Qt::ElideRight, 420));
    // Done wins over the tile's own colour, and that over the dark default: a done red tile has a
    // grey title.
    const QString titleColor = m_options.done ? QStringLiteral("#9E9E9E")
                               : m_options.color ? m_options.color->name() : QStringLiteral("#212121");
    title->setStyleSheet(QStringLiteral("color: %1;").arg(titleColor));
    texts->addWidget(title);
    auto *subtitle = new QLabel(m_options.subtitle);
    subtitle->setObjectName(QStringLiteral("toDoSubtitle"));
    subtitle->setWordWrap(true);
    // Room for two lines: with a line spacing of 18 px the limit is 18 * 2 + 2 = 38 px, and
    // further lines are not seen.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(m_options.done ? "#9E9E9E" : "#616161"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (!m_options.icon.isEmpty())
        row->addWidget(new AppIcon(m_options.icon, m_options.done ? QColor(0x9E, 0x9E, 0x9E) : color, 24));
    setCursor(m_options.done ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ToDoTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the 1.5 px border reaches 0.75 px outside it; the inset
    // of 1 px keeps that within the widget. A tile of 100 x 64 gets a path of 98 x 62.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    if (m_options.done) {
        p.fillPath(path, QColor(0xEE, 0xEE, 0xEE));
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    } else {
        p.fillPath(path, Qt::white);
        p.setPen(QPen(m_options.color.value_or(kTeal), 1.5));
    }
    p.drawPath(path);
}

void ToDoTile::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The release must fall inside the tile, so dragging off it before letting go cancels the tap.
    // Clicks that the check box takes do not arrive here, so ticking does not open the details.
    if (event->button() == Qt::LeftButton && !m_options.done && rect().contains(event->position().toPoint())
        && m_options.onTap)
        m_options.onTap();
}
