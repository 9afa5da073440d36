/*
 * Gives a screen its common frame: a title bar with back arrow and actions above a scrolling body,
 * all on the brand gradient. The constructor lays the frame into the screen and leaves the body
 * column empty; setBody then places a widget there, and setCardBody does so with a light card
 * whose layout the caller fills. The gradient is painted by the frame itself, so the scrolling
 * widgets above it must stay unfilled.
 */
#include "screens/side_bar/widgets/screen_frame.h"

#include "common/widgets/editor_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"
#include "navigator.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/home_screen/widgets/layout_tools.h"

// Creates the layout of the screen itself, so screen must not be null or already have a layout.
ScreenFrame::ScreenFrame(const QString &title, const QList<QWidget *> &actions, QWidget *screen)
    : QWidget(screen)
{
    setObjectName(QStringLiteral("screenFrame"));
    auto *screenLayout = new QVBoxLayout(screen);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("screenAppBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 10, 8);
    // The kit's back arrow: white, on a darker ring under the pointer so it stays seen.
    auto *back = makeBackArrow(nullptr, [this] {
        // Goes back when this frame's page is the current one, so a click cannot close a page
        // lying on top of it.
        if (RouteNavigator *nav = RouteNavigator::instance())
            if (nav->currentPage() == RoutePage::pageOf(this))
                nav->maybePop();
    });
    back->setObjectName(QStringLiteral("screenBack"));
    row->addWidget(back);
    m_title = LayoutTools::boldLabel(title, 1.25, Qt::white);
    m_title->setObjectName(QStringLiteral("screenTitle"));
    // A long title folds onto a second line in a narrow window.
    m_title->setWordWrap(true);
    row->addWidget(m_title);
    row->addStretch();
    for (QWidget *action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
    column->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The gradient painted by the frame shows through the scrolling area.
    scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(16, 8, 16, 16);
    m_bodyColumn = new QVBoxLayout;
    holderRow->addLayout(m_bodyColumn);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // setWidget turned it on
    column->addWidget(scroll, 1);
}

// Reserves a strip below the scrolling area, which ends that much higher. Each call adds another
// strip.
void ScreenFrame::keepBottomBand(int height)
{
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->addSpacing(height);
}

void ScreenFrame::setBody(QWidget *body)
{
    // As wide as the body may be, centred.
    body->setSizePolicy(QSizePolicy::Expanding, body->sizePolicy().verticalPolicy());
    // Stretches of 1, 100 and 1 give the body nearly the whole width; once it reaches its maximum,
    // the rest is split evenly between the sides.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(body, 100);
    row->addStretch(1);
    m_bodyColumn->addLayout(row);
    // Keeps a short body at the top instead of spreading it over the height.
    m_bodyColumn->addStretch();
}

QVBoxLayout *ScreenFrame::setCardBody(int maxWidth, int margin, int spacing)
{
    auto *card = new LightCard;
    card->setObjectName(QStringLiteral("screenCard"));
    // The minimum may not exceed the maximum: 560 gives a card of 320 to 560 pixels, while 200
    // fixes it at 200.
    card->setMinimumWidth(qMin(320, maxWidth));
    card->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    setBody(card);
    // The layout belongs to the card, so the caller adds widgets to it but must not delete it.
    return column;
}

void ScreenFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), KitStyle::brandGradient(QRectF(rect())));
}
