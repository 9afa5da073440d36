/*
 * Lays a content row over a strip of action buttons and slides it left to uncover them.
 * eventFilter watches the content tile and turns mouse drags into dragBy and endDrag, while a
 * plain tap goes through toggleActions. Both paths end in m_offset, zero when closed and negative
 * when open, which place turns into geometry. Once dismiss has set m_dismissed, drags, taps and
 * the context menu are ignored.
 */
#include "common/widgets/custom_tile.h"

#include "common/shape/background_shape1.h"
#include "common/widgets/action_button.h"
#include "common/widgets/my_list_tile.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVariantAnimation>

CustomTile::CustomTile(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setMinimumHeight(int(std::max(60.0, m_options.height)));
    m_actions = new QWidget(this);
    m_actions->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(0);
    auto addAction = [&](const QString &label, const QString &icon, const QColor &color, std::function<void()> fn) {
        ActionButton::Options o;
        o.label = label;
        o.icon = icon;
        o.bgColor = color;
        o.borderRadius = 6;
        // The 12 matches the margins: 4 above and 4 below in the row, 2 and 2 around the button. A
        // tile 70 high gets buttons of 58.
        o.height = int(m_options.height) - 12;
        o.margin = QMargins(2, 2, 2, 2);
        auto *b = new ActionButton([this, fn] {
            showActions(false);
            if (fn)
                fn();
        }, o, m_actions);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumWidth(0);
        row->addWidget(b, 1);
        m_buttons << b;
    };
    if (m_options.onInfo)
        addAction(QStringLiteral("جزئیات"), QStringLiteral("edit"), QColor(0x44, 0x8A, 0xFF), m_options.onInfo);
    addAction(QStringLiteral("حذف"), QStringLiteral("delete"), QColor(0xF4, 0x43, 0x36), m_options.onDelete);

    MyListTile::Options t;
    t.enable = m_options.enable;
    t.icon = m_options.icon;
    t.title = m_options.title;
    t.subTitle = m_options.subTitle;
    t.caption = m_options.caption;
    t.trailingTitle = m_options.trailingTitle;
    t.trailingText = m_options.trailingText;
    t.trailingValue = m_options.trailingValue;
    m_tile = new MyListTile(t);
    // Created after m_actions, so it stacks above the strip; the white fill set below keeps the
    // buttons from showing through.
    m_front = new BackgroundShape1(m_tile, m_options.color, m_options.height, this);
    m_front->setAutoFillBackground(true);
    QPalette pal = m_front->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_front->setPalette(pal);
    m_tile->installEventFilter(this);
    connect(m_tile, &MyListTile::tapped, this, [this] {
        // The release that ends a drag may also arrive as a tap; m_moved, kept until the next
        // press, stops it from undoing what endDrag settled.
        if (!m_moved)
            toggleActions();
    });
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(300);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        place();
    });
    setEnabled(m_options.enable);
}

QStringList CustomTile::actionLabels() const
{
    QStringList labels;
    for (ActionButton *b : m_buttons)
        labels << b->options().label;
    return labels;
}

ActionButton *CustomTile::actionButton(const QString &label) const
{
    for (ActionButton *b : m_buttons)
        if (b->options().label == label)
            return b;
    return nullptr;
}

// The strip stays at the right edge and only the front moves. At width 400 with onInfo set, the
// strip is 160 wide from x = 240; with delete alone it is 80 wide from x = 320.
void CustomTile::place()
{
    const int actionsWidth = int(width() * actionsFraction());
    m_actions->setGeometry(width() - actionsWidth, 0, actionsWidth, height());
    m_front->setGeometry(int(m_offset), 0, width(), height());
}

void CustomTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An open row snaps to the strip's new width. A dismissed one keeps its offset, or the resizes
    // during the shrink in dismiss would bring it back into view.
    if (m_offset != 0 && !m_dismissed)
        m_offset = -width() * actionsFraction();
    place();
}

void CustomTile::animateTo(double offset, std::function<void()> then)
{
    m_anim->stop();
    m_anim->disconnect(this, nullptr);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toDouble();
        place();
    });
    if (then)
        connect(m_anim, &QVariantAnimation::finished, this, [then] { then(); }, Qt::SingleShotConnection);
    m_anim->setStartValue(m_offset);
    m_anim->setEndValue(offset);
    m_anim->start();
}

void CustomTile::showActions(bool show)
{
    if (!m_options.enable || m_dismissed)
        return;
    m_offset = show ? -width() * actionsFraction() : 0;
    m_anim->stop();
    place();
}

void CustomTile::toggleActions() { showActions(!actionsShown()); }

void CustomTile::dragBy(double dx)
{
    if (!m_options.enable || m_dismissed)
        return;
    // dx counts from the press, not from the last move, so it is added to m_pressOffset. At width
    // 400, a row open at -160 goes to -210 for dx = -50 and stops at 0 for dx = 200.
    m_offset = std::clamp(m_pressOffset + dx, -double(width()), 0.0);
    place();
}

void CustomTile::endDrag()
{
    if (!m_options.enable || m_dismissed)
        return;
    // At width 400, more than 300 dismisses. Short of that the row opens past half the strip: over
    // 80 with two actions, over 40 with one, so ending at 60 closes the first and opens the
    // second.
    const double moved = -m_offset;
    if (moved > 0.75 * width()) {
        dismiss();
        return;
    }
    showActions(moved > width() * actionsFraction() / 2);
    m_pressOffset = m_offset;
}

void CustomTile::dismiss()
{
    m_dismissed = true;
    // Slide out, then shrink, then hand over to the caller.
    m_anim->stop();
    m_offset = -width();
    place();
    auto *shrink = new QVariantAnimation(this);
    shrink->setDuration(300);
    shrink->setStartValue(height());
    shrink->setEndValue(0);
    // setFixedHeight also replaces the minimum height set in the constructor, which would
    // otherwise stop the shrink at 60 or more.
    connect(shrink, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setFixedHeight(v.toInt()); });
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
    if (m_options.onDelete)
        m_options.onDelete();
}

bool CustomTile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tile && m_options.enable && !m_dismissed) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                m_dragging = true;
                m_moved = false;
                // Global, because the tile moves with the drag and local coordinates would shift
                // under the pointer.
                m_pressX = e->globalPosition().x();
                m_pressOffset = m_offset;
            }
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            const double dx = static_cast<QMouseEvent *>(event)->globalPosition().x() - m_pressX;
            // Up to 6 pixels still counts as a tap; once passed, coming back to the start does not
            // turn the drag into one.
            if (std::fabs(dx) > 6)
                m_moved = true;
            if (m_moved)
                dragBy(dx);
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            if (m_moved)
                endDrag();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomTile::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_options.enable || m_dismissed)
        return;
    QMenu *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_options.onInfo)
        menu->addAction(QStringLiteral("جزئیات"), this, [this] { m_options.onInfo(); });
    menu->addAction(QStringLiteral("حذف"), this, [this] {
        if (m_options.onDelete)
            m_options.onDelete();
    });
    menu->popup(event->globalPos());
}
