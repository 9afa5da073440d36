#pragma once

// Input as a person gives it: mouse clicks and key presses sent to the window a widget
// sits in, at the widget's place in that window.

#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace through_window {

// Shows the widget's window (when it is not shown yet) and waits until it can be used.
inline void ensureShown(QWidget *w)
{
    QWidget *top = w->window();
    if (!top->isVisible())
        top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
}

// Scrolls every scroll area the widget sits in until it is in view, as a person would.
inline void scrollTo(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(w);
}

// Clicks the middle of the widget.
inline void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    ensureShown(w);
    scrollTo(w);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

// Clicks into a line edit and types Latin letters and digits into it.
inline void type(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    click(edit);
    QWidget *top = edit->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    for (const QChar c : text)
        QTest::keyClick(top->windowHandle(), c.toLatin1());
    ASSERT_EQ(edit->text().right(text.size()), text);
}

// The widget of this class whose visible text is `text`, under `root`.
template <class W>
W *withText(QWidget *root, const QString &text)
{
    for (W *w : root->findChildren<W *>())
        if (w->text() == text)
            return w;
    return nullptr;
}

} // namespace through_window
