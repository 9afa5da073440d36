#include "screens/home_screen/widgets/carousel.h"

#include <QEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

Carousel::Carousel(bool reverse, bool lowerSides, QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_slide(new QVariantAnimation(this)), m_reverse(reverse),
      m_lowerSides(lowerSides)
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &Carousel::advance);
    m_slide->setDuration(slideMs);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placePages(value.toDouble()); });
}

void Carousel::setPages(const QList<QWidget *> &pages)
{
    m_slide->stop();
    for (const QPointer<QWidget> &page : m_pages)
        if (page)
            page->deleteLater();
    m_pages.clear();
    for (QWidget *page : pages) {
        page->setParent(this);
        page->installEventFilter(this);
        page->show();
        m_pages.append(page);
    }
    m_current = m_previous = 0;
    placePages(1.0);
}

void Carousel::advance()
{
    const int n = count();
    if (n == 0)
        return;
    m_previous = m_current;
    m_current = (m_current + (m_reverse ? n - 1 : 1)) % n;
    if (isVisible()) {
        m_slide->stop();
        m_slide->start();
    } else {
        placePages(1.0);
    }
}

// Lays the pages out for a slide from the previous page to the current one that is
// `progress` (0 to 1) done. A page's place counts pages along the reading direction
// from the previous page: 0 is the centre, 1 the next page, -1 the one before.
void Carousel::placePages(double progress)
{
    const int n = count();
    if (n == 0)
        return;
    const double pageWidth = width() * pageFraction;
    const double step = pageWidth + width() * 0.02;
    const double along = layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0;
    const int delta = m_previous == m_current ? 0 : (m_reverse ? -1 : 1);
    for (int i = 0; i < n; ++i) {
        QWidget *page = m_pages[i];
        if (!page)
            continue;
        // The shortest way round, ties towards the side the row comes from.
        int d = ((i - m_previous) % n + n) % n;
        if (m_reverse ? 2 * d >= n : 2 * d > n)
            d -= n;
        const double place = d - delta * progress;
        if (std::abs(place) > 1.5) {
            page->hide();
            continue;
        }
        const double centre = width() / 2.0 + along * place * step;
        double h = height();
        if (m_lowerSides)
            h *= 1.0 - 0.15 * std::min(1.0, std::abs(place));
        page->setGeometry(int(centre - pageWidth / 2), int((height() - h) / 2), int(pageWidth), int(h));
        page->show();
    }
    if (progress >= 1.0)
        m_previous = m_current;
}

void Carousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePages(m_slide->state() == QAbstractAnimation::Running ? m_slide->currentValue().toDouble() : 1.0);
}

void Carousel::pause() { m_timer->stop(); }

void Carousel::resume()
{
    if (isVisible())
        m_timer->start();
}

void Carousel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placePages(1.0);
    m_timer->start();
}

void Carousel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

bool Carousel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        pause();
    else if (event->type() == QEvent::MouseButtonRelease)
        resume();
    return QWidget::eventFilter(watched, event);
}

void Carousel::mousePressEvent(QMouseEvent *event)
{
    pause();
    QWidget::mousePressEvent(event);
}

void Carousel::mouseReleaseEvent(QMouseEvent *event)
{
    resume();
    QWidget::mouseReleaseEvent(event);
}
