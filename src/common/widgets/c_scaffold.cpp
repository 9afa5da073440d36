#include "common/widgets/c_scaffold.h"

#include <QScrollArea>
#include <QVBoxLayout>

CScaffold::CScaffold(QWidget *appBar, QWidget *body, QWidget *floatingActionButton, QWidget *parent)
    : QWidget(parent), m_fab(floatingActionButton)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    if (appBar)
        column->addWidget(appBar);
    if (body)
        column->addWidget(body, 1);
    m_scroll->setWidget(page);
    outer->addWidget(m_scroll);
    if (m_fab) {
        m_fab->setParent(this);
        m_fab->raise();
    }
}

void CScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_fab)
        return;
    const QSize s = m_fab->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? width() - s.width() - 16 : 16;
    m_fab->setGeometry(x, height() - s.height() - 16, s.width(), s.height());
    m_fab->raise();
}
