#include "window_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "screens/orders_screen/widgets/card_row_delegate.h"

namespace walk {

QString seenText(const QString &text)
{
    // Direction marks, and the zero-width space, word joiner and no-break space a path is
    // shown with to keep its names whole on a line.
    static const QRegularExpression marks(
        QStringLiteral("[\\x{200B}\\x{200E}\\x{200F}\\x{2060}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return QString(text).remove(marks).replace(QChar(0x00A0), QLatin1Char(' '));
}

namespace {

QString plainLabelText(const QLabel *label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// Button texts carry '&' for their shortcut letter; a person never sees it.
QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool shows(const QWidget *w, const QString &name)
{
    if (w->objectName() == name || w->accessibleName() == name)
        return true;
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return seenText(withoutMnemonic(b->text())).trimmed() == name.trimmed();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return seenText(plainLabelText(l)).trimmed() == name.trimmed();
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return seenText(e->text()) == name || e->placeholderText() == name;
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return withoutMnemonic(g->title()).trimmed() == name;
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return t->toPlainText().isEmpty() && t->placeholderText() == name;
    if (const auto *t = qobject_cast<const QTextEdit *>(w))
        return t->toPlainText().isEmpty() && t->placeholderText() == name;
    return false;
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

// The best-ranked shown widget under root that shows the name (of class kind, when one is
// named); the first met wins a tie.
void findUnder(QWidget *root, const QString &name, QWidget *&best, const QMetaObject *kind)
{
    if (!root->isVisible() || root->width() <= 0 || root->height() <= 0)
        return;
    if (shows(root, name) && (!kind || kind->cast(root)) && (!best || rank(root) < rank(best)))
        best = root;
    for (QObject *child : root->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow())
            findUnder(w, name, best, kind);
    }
}

QWidget *findUnder(QWidget *root, const QString &name, const QMetaObject *kind = nullptr)
{
    QWidget *best = nullptr;
    findUnder(root, name, best, kind);
    return best;
}

// Returns to the event loop as the program's own loop does between two actions of a
// person: queued work runs and widgets let go with deleteLater() are gone.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The windows in the order a person meets them: an open popup, then a modal dialog,
// then the active window, then the others, the most recently created first.
QList<QWidget *> windowsInReach()
{
    QList<QWidget *> out;
    auto add = [&out](QWidget *w) {
        if (w && w->isVisible() && !out.contains(w))
            out.append(w);
    };
    add(QApplication::activePopupWidget());
    add(QApplication::activeModalWidget());
    add(QApplication::activeWindow());
    const QWidgetList all = QApplication::topLevelWidgets();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        add(*it);
    return out;
}

} // namespace

QString describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QStringLiteral(" '%1'").arg(w->objectName());
    if (!w->accessibleName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(w->accessibleName());
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        text += QStringLiteral(" \"%1\"").arg(b->text());
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        text += QStringLiteral(" \"%1\"").arg(l->text());
    return text;
}

namespace {

// A person scrolls a widget well into view before clicking it, clear of what floats at
// the edges of the area (a floating button, a message bar).
void scrollIntoView(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            if (area->widget() && area->widget()->isAncestorOf(w)) {
                const QRect shown(area->viewport()->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size());
                const int margin = std::max(8, (area->viewport()->height() - w->height()) / 3);
                const QRect comfortable = area->viewport()->rect().adjusted(0, margin, 0, -margin);
                if (!comfortable.contains(shown)) {
                    // As a person scrolls: the widget comes to the middle of the area.
                    QScrollBar *bar = area->verticalScrollBar();
                    bar->setValue(bar->value() + shown.center().y() - area->viewport()->rect().center().y());
                    area->ensureWidgetVisible(w, 8, 8);
                    QCoreApplication::processEvents();
                }
            }
        }
    }
}

// The window that holds `w`, once it is shown. Events run while it is waited for, and they
// can close the window and delete it with `w`: then null (the caller's `w` may be gone too,
// which a QPointer of the caller's tells).
QWindow *windowOf(QWidget *w)
{
    QPointer<QWindow> handle = w->window()->windowHandle();
    if (handle && !handle->isExposed())
        (void)QTest::qWaitFor([&handle] { return !handle || handle->isExposed(); }, 2000);
    return handle;
}

} // namespace

QWidget *find(const QString &name, QWidget *root)
{
    return findKind(name, root, nullptr);
}

void click(QWidget *w, Qt::MouseButton button, QPoint pos)
{
    click(w, button, pos, Qt::NoModifier);
}

void click(QWidget *w, Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers mods)
{
    if (!w) {
        ADD_FAILURE() << "click on a missing widget";
        return;
    }
    if (!w->isVisible()) {
        ADD_FAILURE() << "click on a hidden widget: " << describe(w).toStdString();
        return;
    }
    scrollIntoView(w);
    const QPointer<QWidget> alive(w);
    QWindow *window = windowOf(w);
    if (!alive)
        return; // its window was closed while it was waited for
    if (!window) {
        ADD_FAILURE() << "no window holds " << describe(w).toStdString();
        return;
    }
    const QPoint local = pos.isNull() ? w->rect().center() : pos;
    const QPoint inWindow = w->mapTo(w->window(), local);
    // What a person's pointer lands on at that spot must be the widget or a part of it.
    QWidget *hit = w->window()->childAt(inWindow);
    if (!hit)
        hit = w->window();
    if (hit != w && !w->isAncestorOf(hit)) {
        ADD_FAILURE() << "the pointer at " << describe(w).toStdString() << " lands on "
                      << describe(hit).toStdString();
    }
    QTest::mouseClick(window, button, mods, inWindow);
    settle();
}

void drag(QWidget *w, QPoint from, QPoint to)
{
    if (!w || !w->isVisible()) {
        ADD_FAILURE() << "drag on a missing or hidden widget";
        return;
    }
    const QPointer<QWidget> alive(w);
    QWindow *window = windowOf(w);
    if (!alive || !window) {
        ADD_FAILURE() << "no window holds the widget to drag on";
        return;
    }
    const QPoint start = w->mapTo(w->window(), from);
    const QPoint end = w->mapTo(w->window(), to);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, start + (end - start) * step / 4);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    settle();
}

void wheel(QWidget *w, int notches, QPoint pos)
{
    if (!w || !w->isVisible()) {
        ADD_FAILURE() << "wheel over a missing or hidden widget";
        return;
    }
    const QPointer<QWidget> alive(w);
    QWindow *window = windowOf(w);
    if (!alive || !window)
        return;
    const QPoint local = pos.isNull() ? w->rect().center() : pos;
    const QPoint inWindow = w->mapTo(w->window(), local);
    // The widget under the pointer gets the turn first; what it leaves goes to its parents,
    // one after the other, as the window system's wheel travels (an event made here is not
    // passed on by the application itself).
    QWidget *under = w->window()->childAt(inWindow);
    for (QPointer<QWidget> target = under ? under : w->window(); target; target = target->parentWidget()) {
        const QPoint at = target->mapFrom(target->window(), inWindow);
        QWheelEvent event(QPointF(at), QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.ignore();
        QApplication::sendEvent(target, &event);
        if (event.isAccepted() || !target || target->isWindow() || target->testAttribute(Qt::WA_NoMousePropagation))
            break;
    }
    settle();
}

namespace {

void findRowUnder(QWidget *root, const QString &name, ShownRow &found)
{
    if (found || !root->isVisible() || root->width() <= 0 || root->height() <= 0)
        return;
    if (auto *view = qobject_cast<QAbstractItemView *>(root); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QModelIndex index = model->index(r, 0, view->rootIndex());
            if (seenText(index.data(Qt::DisplayRole).toString()).trimmed() == name.trimmed()) {
                found = {view, index};
                return;
            }
        }
    }
    for (QObject *child : root->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow())
            findRowUnder(w, name, found);
    }
}

} // namespace

std::pair<int, int> inkColumns(QWidget *w)
{
    const QImage image = w->grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

ShownRow findRow(const QString &name, QWidget *root)
{
    ShownRow found;
    if (root) {
        findRowUnder(root, name, found);
        return found;
    }
    for (QWidget *top : windowsInReach()) {
        findRowUnder(top, name, found);
        if (found)
            break;
    }
    return found;
}

void clickRow(const ShownRow &row, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos)
{
    if (!row) {
        ADD_FAILURE() << "click on a missing row";
        return;
    }
    row.view->scrollTo(row.index);
    settle();
    const QRect rect = row.view->visualRect(row.index);
    click(row.view->viewport(), button, pos.isNull() ? rect.center() : rect.topLeft() + pos, mods);
}

void wheelToEnd(QWidget *w, QPoint pos)
{
    if (!w)
        return;
    auto positions = [window = w->window()] {
        QList<int> out;
        for (QScrollBar *bar : window->findChildren<QScrollBar *>())
            out << bar->value();
        return out;
    };
    for (int turn = 0; turn < 400; ++turn) {
        const QList<int> before = positions();
        wheel(w, -3, pos);
        if (positions() == before)
            return;
    }
}

bool uncovered(QWidget *w, const QRect &area)
{
    if (!w || !w->isVisible())
        return false;
    QWidget *window = w->window();
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            QWidget *hit = window->childAt(w->mapTo(window, QPoint(x, y)));
            if (!hit || (hit != w && !w->isAncestorOf(hit)))
                return false;
        }
    return true;
}

void clickText(const QString &name, QWidget *root)
{
    QWidget *w = find(name, root);
    if (!w) {
        ADD_FAILURE() << "nothing on the screen shows \"" << name.toStdString() << "\"";
        return;
    }
    click(w);
}

// A key typed as a person types it: the modifiers pressed, the key pressed and released,
// the modifiers released; each event only while the window is still there (every event is
// followed by the events it posted, and a key can close or delete the window it went to).
// False when the window went away on the way.
bool clickKey(QWindow *target, Qt::Key code, const QString &text, Qt::KeyboardModifiers mods)
{
    QPointer<QWindow> window(target);
    static const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
        {Qt::ShiftModifier, Qt::Key_Shift},
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt},
        {Qt::MetaModifier, Qt::Key_Meta},
    };
    Qt::KeyboardModifiers held;
    for (const auto &[modifier, modifierKey] : modifierKeys) {
        if (!(mods & modifier))
            continue;
        if (!window)
            return false;
        QTest::simulateEvent(window, true, modifierKey, held, QString(), false);
        held |= modifier;
    }
    if (!window)
        return false;
    QTest::simulateEvent(window, true, code, mods, text, false);
    if (!window)
        return false;
    QTest::simulateEvent(window, false, code, mods, text, false);
    for (auto it = std::rbegin(modifierKeys); it != std::rend(modifierKeys); ++it) {
        if (!(mods & it->first))
            continue;
        if (!window)
            return false;
        QTest::simulateEvent(window, false, it->second, held, QString(), false);
        held &= ~it->first;
    }
    return bool(window);
}

void typeText(QWidget *field, const QString &text)
{
    if (!field) {
        ADD_FAILURE() << "typing into a missing field";
        return;
    }
    const QPointer<QWidget> alive(field);
    click(field);
    if (!alive)
        return;
    typeKeys(field, text);
}

void typeKeys(QWidget *field, const QString &text)
{
    if (!field) {
        ADD_FAILURE() << "typing into a missing field";
        return;
    }
    QWindow *window = windowOf(field);
    if (!window)
        return;
    for (const QChar ch : text) {
        Qt::Key code = Qt::Key_unknown;
        if (ch.unicode() >= '0' && ch.unicode() <= '9')
            code = Qt::Key(Qt::Key_0 + (ch.unicode() - '0'));
        else if (ch == QLatin1Char(' '))
            code = Qt::Key_Space;
        else if (ch.unicode() < 0x80 && ch.isLetter())
            code = Qt::Key(ch.toUpper().unicode());
        else if (ch.unicode() < 0x80)
            code = Qt::Key(ch.unicode());
        else
            code = Qt::Key(ch.toUpper().unicode());
        const Qt::KeyboardModifiers mods =
            (ch.unicode() < 0x80 && ch.isUpper()) ? Qt::ShiftModifier : Qt::NoModifier;
        if (!clickKey(window, code, QString(ch), mods))
            break; // the text closed its own window
    }
    settle();
}

void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    if (!w) {
        ADD_FAILURE() << "key press into a missing widget";
        return;
    }
    const QPointer<QWidget> alive(w);
    QWindow *window = windowOf(w);
    if (!alive)
        return; // its window was closed while it was waited for
    if (!window) {
        ADD_FAILURE() << "no window holds " << describe(w).toStdString();
        return;
    }
    clickKey(window, k, QTest::keyToAscii(k) ? QString(QChar::fromLatin1(QTest::keyToAscii(k))) : QString(), mods);
    settle();
}

bool waitFor(const std::function<bool()> &cond, int ms)
{
    return QTest::qWaitFor(cond, ms);
}

QWidget *findKind(const QString &name, QWidget *root, const QMetaObject *kind)
{
    if (root)
        return findUnder(root, name, kind);
    for (QWidget *top : windowsInReach()) {
        if (QWidget *hit = findUnder(top, name, kind))
            return hit;
    }
    return nullptr;
}

void typeInto(QLineEdit *field, const QString &text)
{
    typeText(field, text);
    if (field && !field->text().endsWith(text)) {
        ADD_FAILURE() << "typed \"" << text.toStdString() << "\" but the field holds \""
                      << field->text().toStdString() << "\"";
    }
}

QRect cardActionRect(QListView *list, int row, int i)
{
    auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
    if (!delegate)
        return {};
    const QModelIndex index = list->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(index);
    option.font = list->font();
    option.widget = list;
    return delegate->actionRect(option, index, delegate->cardRect(option, index), i);
}

} // namespace walk
