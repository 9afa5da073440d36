#include "window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace walk {
namespace {

QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

bool shows(const QWidget *w, const QString &name)
{
    if (w->objectName() == name || (!w->accessibleName().isEmpty() && w->accessibleName() == name))
        return true;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text() == name || b->text().remove(QLatin1Char('&')) == name;
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text() == name || plain(l->text()) == name;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text() == name || e->placeholderText() == name;
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->placeholderText() == name;
    return false;
}

// Shown to a person: visible all the way up, in a window that is shown, with some size.
bool seen(const QWidget *w)
{
    return w->isVisible() && w->window()->isVisible() && w->width() > 0 && w->height() > 0;
}

// What a person means by a name: a button that shows it before a field, a field before
// a plain label (a screen's title often repeats its button's text), then anything else.
int rank(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w))
        return 0;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w))
        return 1;
    if (qobject_cast<const QLabel *>(w))
        return 3;
    return 2;
}

QWidget *findIn(QWidget *root, const QString &name)
{
    if (!seen(root))
        return nullptr;
    QWidget *best = shows(root, name) ? root : nullptr;
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (seen(child) && shows(child, name) && (!best || rank(child) < rank(best)))
            best = child;
    }
    return best;
}

// The windows a person looks at first: a modal dialog, a popup, the active window, then
// every other shown window, newest first.
QList<QWidget *> windowsInOrder()
{
    QList<QWidget *> out;
    auto add = [&out](QWidget *w) {
        if (w && w->isVisible() && !out.contains(w))
            out << w;
    };
    add(QApplication::activePopupWidget());
    add(QApplication::activeModalWidget());
    add(QApplication::activeWindow());
    const auto tops = QApplication::topLevelWidgets();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        add(*it);
    return out;
}

// Returns to the event loop as the program's own loop does between two actions of a
// person: queued work runs and widgets let go with deleteLater() are gone.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QWindow *windowOf(QWidget *w)
{
    QWidget *top = w->window();
    return top ? top->windowHandle() : nullptr;
}

} // namespace

QWidget *find(const QString &name, QWidget *root)
{
    if (root)
        return findIn(root, name);
    for (QWidget *top : windowsInOrder())
        if (QWidget *w = findIn(top, name))
            return w;
    return nullptr;
}

void click(QWidget *w, Qt::MouseButton button, QPoint pos)
{
    if (!w) {
        ADD_FAILURE() << "click on no widget";
        return;
    }
    QWindow *window = windowOf(w);
    if (!window) {
        ADD_FAILURE() << "click on a widget without a window: " << w->objectName().toStdString();
        return;
    }
    const QPoint at = w->mapTo(w->window(), pos.isNull() ? w->rect().center() : pos);
    QTest::mouseClick(window, button, Qt::NoModifier, at);
    settle();
}

void clickText(const QString &name, QWidget *root)
{
    QWidget *w = find(name, root);
    if (!w) {
        ADD_FAILURE() << "nothing shows \"" << name.toStdString() << "\"";
        return;
    }
    click(w);
}

void typeText(QWidget *field, const QString &text)
{
    if (!field) {
        ADD_FAILURE() << "typing into no field";
        return;
    }
    click(field);
    QWindow *window = windowOf(field);
    if (!window)
        return;
    for (const QChar c : text) {
        Qt::Key code = Qt::Key_unknown;
        if (c.unicode() < 0x80) {
            if (c.isLetterOrNumber())
                code = Qt::Key(c.toUpper().unicode());
            else if (c == QLatin1Char(' '))
                code = Qt::Key_Space;
        }
        QTest::sendKeyEvent(QTest::Click, window, code, QString(c), Qt::NoModifier);
    }
    settle();
}

void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWindow *window = w ? windowOf(w) : QGuiApplication::focusWindow();
    if (!window) {
        ADD_FAILURE() << "key press without a window";
        return;
    }
    QTest::keyClick(window, k, mods);
    settle();
}

bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > ms)
            return cond();
        settle();
        QTest::qWait(10);
    }
    return true;
}

} // namespace walk
