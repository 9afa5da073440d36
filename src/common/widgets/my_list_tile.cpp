/*
 * Lays out one list row, right to left, from a set of options. The constructor builds the labels
 * once; after that only the visibility of the outer blocks and the font size of the value change,
 * both in arrange(), which runs at the end of construction and on each resize. When the tile is
 * enabled, a left press is accepted so that its release arrives here and emits tapped().
 */
#include "common/widgets/my_list_tile.h"

#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
QLabel *smallLabel(const QString &text, int size, const QString &color, QWidget *parent)
{
    auto *l = new QLabel(BidiText::forDisplay(text), parent);
    l->setStyleSheet(QStringLiteral("font-size:%1px;color:%2;").arg(size).arg(color));
    return l;
}
} // namespace

MyListTile::MyListTile(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setLayoutDirection(Qt::RightToLeft);
    setMinimumHeight(56);
    const QString blue = QStringLiteral("#1E88E5");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(5);
    // Without an icon the caption is left out too, and m_leading stays null, which is why
    // leadingShown() and arrange() test it.
    if (!m_options.icon.isEmpty()) {
        m_leading = new QWidget(this);
        auto *col = new QVBoxLayout(m_leading);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto *icon = new QLabel(m_leading);
        icon->setPixmap(KitStyle::icon(m_options.icon, QColor(0x61, 0x61, 0x61), 20).pixmap(20, 20));
        col->addWidget(icon, 0, Qt::AlignHCenter);
        col->addWidget(smallLabel(m_options.caption, 12, m_options.selected ? blue : QStringLiteral("#BDBDBD"), m_leading),
                       0, Qt::AlignHCenter);
        row->addWidget(m_leading);
    }
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setWordWrap(true);
    // AlignAbsolute keeps the text on the right; in a right-to-left layout a plain AlignRight
    // would be mirrored to the left.
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_title->setText(BidiText::forDisplay(m_options.title));
    // Caps the title at two lines: with a line spacing of 16 that is 34 pixels.
    m_title->setMaximumHeight(2 * m_title->fontMetrics().lineSpacing() + 2);
    middle->addWidget(m_title);
    middle->addWidget(smallLabel(m_options.subTitle, 11, QStringLiteral("#9E9E9E"), this));
    row->addLayout(middle, 1);

    m_trailing = new QWidget(this);
    auto *tcol = new QVBoxLayout(m_trailing);
    tcol->setContentsMargins(0, 0, 0, 0);
    const QString trailColor = m_options.selected ? blue : QStringLiteral("#9E9E9E");
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(smallLabel(m_options.trailingTitle, 11, trailColor, m_trailing));
    line->addWidget(smallLabel(m_options.trailingText, 11, trailColor, m_trailing));
    tcol->addLayout(line);
    tcol->addStretch(1);
    m_value = new QLabel(BidiText::forDisplay(m_options.trailingValue), m_trailing);
    m_value->setLayoutDirection(Qt::LeftToRight);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_value->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(m_options.selected ? blue : QStringLiteral("#212121")));
    m_value->setWordWrap(true);
    tcol->addWidget(m_value);
    row->addWidget(m_trailing);
    arrange();
}

// Reads the tile's own hidden flag, not isVisible(), so the answer holds before the window is
// shown.
bool MyListTile::leadingShown() const { return m_leading && !m_leading->isHidden(); }
bool MyListTile::trailingShown() const { return !m_trailing->isHidden(); }
QString MyListTile::titleText() const { return m_options.title; }

void MyListTile::arrange()
{
    if (m_leading)
        m_leading->setHidden(width() < 200);
    m_trailing->setHidden(width() < 300);
    // Shrink the value between sizes 12 and 9 to fit two lines.
    QFont f = m_value->font();
    int size = 12;
    // The limit is twice the column's width, counted as at least 60. A value 150 wide at size 12
    // in a column of 60 has a limit of 120: about 138 at 11 and 125 at 10 are still too wide, so
    // the loop ends at 9, which is used without measuring.
    for (; size > 9; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(m_options.trailingValue) <= 2 * std::max(60, m_trailing->width()))
            break;
    }
    // Swaps only the number in the existing font-size rule, so the colour set in the constructor
    // stays.
    m_value->setStyleSheet(m_value->styleSheet().replace(QRegularExpression(QStringLiteral("font-size:\\d+px")),
                                                          QStringLiteral("font-size:%1px").arg(size)));
}

void MyListTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MyListTile::mousePressEvent(QMouseEvent *event)
{
    // A tile that taps takes the press, so that no enclosing widget acts on it and the
    // release that taps comes back here.
    if (m_options.enable && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MyListTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the tile cancels the tap.
    if (m_options.enable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}

void MyListTile::paintEvent(QPaintEvent *)
{
    if (!m_options.selected)
        return;
    QPainter p(this);
    // Low alpha (25 of 255) gives a faint tint; the labels are child widgets and paint over it.
    p.fillRect(rect(), QColor(0x1E, 0x88, 0xE5, 25));
}
