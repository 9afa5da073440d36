#pragma once

// Input as a person gives it: mouse clicks and typed text sent through the QWindow that
// shows a widget, at the widget's place in that window.

#include <QtTest/QTest>

#include <QAbstractItemView>
#include <QWidget>
#include <QWindow>

namespace window_input {

inline QWindow *windowOf(QWidget *w)
{
    QWidget *top = w->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

// Clicks the widget at `at` (its centre when not given).
inline void click(QWidget *w, QPoint at = QPoint(-1, -1))
{
    const QPoint local = at.x() < 0 ? w->rect().center() : at;
    QTest::mouseClick(windowOf(w), Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), local));
    QCoreApplication::processEvents();
}

// Clicks a point of a list's row (in the viewport's coordinates).
inline void clickInView(QAbstractItemView *view, QPoint inViewport)
{
    click(view->viewport(), inViewport);
}

// Types text into the window's focused widget, one key event per character.
inline void type(QWidget *inWindow, const QString &text)
{
    QWindow *window = windowOf(inWindow);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QCoreApplication::processEvents();
}

inline void key(QWidget *inWindow, Qt::Key k)
{
    QTest::keyClick(windowOf(inWindow), k);
    QCoreApplication::processEvents();
}

// Clicks the field and types into it.
inline void fill(QWidget *field, const QString &text)
{
    click(field);
    type(field, text);
}

template <class W>
W *findByText(QWidget *root, const QString &text)
{
    for (W *w : root->findChildren<W *>())
        if (w->isVisible() && w->text() == text)
            return w;
    return nullptr;
}

} // namespace window_input
