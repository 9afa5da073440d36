/*
 * Lays out a page head of leading views, title and wrapped actions, and paints the brand gradient
 * behind them. Its fixed height depends on the width of the window it sits in, so it is worked out
 * again when the bar changes parent, shows or is resized. The rounding of the corners is looked up
 * from the page's route at each paint.
 */
#include "common/widgets/custom_app_bar.h"

#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/utils.h"
#include "navigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CustomAppBar::CustomAppBar(const QString &title, const QList<QWidget *> &actions, const QList<QWidget *> &leading,
                           int height, QWidget *parent)
    : QWidget(parent), m_title(title), m_height(height)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 5, 10, 5);
    // The way back sits at the start of the title's row, as on every screen's head; the
    // actions wrap below it.
    auto *titleRow = new QHBoxLayout;
    m_titleRow = titleRow;
    titleRow->setSpacing(6);
    m_leading = int(leading.size());
    for (QWidget *w : leading) {
        w->setParent(this);
        titleRow->addWidget(w, 0, Qt::AlignVCenter);
    }
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setStyleSheet(QStringLiteral("color:white;font-size:20px;"));
    titleRow->addWidget(titleLabel, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto *flow = new FlowLayout(5, 5);
    flow->setLineAlignment(Qt::AlignTrailing);
    for (QWidget *w : actions) {
        w->setParent(this);
        flow->addWidget(w);
    }
    column->addLayout(flow);
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A first estimate: a bar built without a parent is its own window, so the width read here may
    // not be the final one. event() corrects it.
    setFixedHeight(preferredHeight(window() ? window()->width() : 1000));
}

void CustomAppBar::addLeading(QWidget *w)
{
    w->setParent(this);
    // Index 0 is the right end of the row in this right-to-left layout, so a view added later
    // stands before the earlier ones and the title.
    m_titleRow->insertWidget(0, w, 0, Qt::AlignVCenter);
    ++m_leading;
    // A child added to a parent that is already visible stays hidden until it is shown.
    w->show();
}

int CustomAppBar::preferredHeight(double windowWidth) const
{
    return utils::screenType(windowWidth) == ScreenType::desktop ? m_height : 100;
}

bool CustomAppBar::roundedCorners() const
{
    // A bar that has no route settings gets square corners.
    const RouteSettings *settings = RoutePage::settingsOf(this);
    return settings && settings->name == QLatin1String("/home-screen");
}

QSize CustomAppBar::sizeHint() const { return QSize(400, preferredHeight(window()->width())); }

bool CustomAppBar::event(QEvent *e)
{
    // Both events can mean a different window, and with it another width class.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show)
        setFixedHeight(preferredHeight(window()->width()));
    return QWidget::event(e);
}

void CustomAppBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const int h = preferredHeight(window()->width());
    // Setting the height brings on another resize event; in that one the heights agree and the
    // chain ends.
    if (h != height())
        setFixedHeight(h);
}

void CustomAppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath path;
    const double r = roundedCorners() ? 20 : 0;
    path.addRoundedRect(box, r, r);
    p.fillPath(path, KitStyle::brandGradient(box));
}
