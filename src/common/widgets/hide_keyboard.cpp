/*
 * Wraps a child without margins and takes the focus from a field inside it when a press reaches
 * the wrapper.
 */
#include "common/widgets/hide_keyboard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

HideKeyboard::HideKeyboard(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    setFocusPolicy(Qt::ClickFocus);
}

// Focus outside the wrapper, or on the wrapper itself, is left alone because isAncestorOf is false
// for both.
void HideKeyboard::mousePressEvent(QMouseEvent *event)
{
    // Clicks that no child control took end up here.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
