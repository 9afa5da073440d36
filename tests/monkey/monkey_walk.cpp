#include "monkey_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTabBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QWindow>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "common/pdf/pdf_api.h"
#include "constants/start_up.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/record_id.h"
#include "models/register_adapters.h"
#include "monkey_store.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "screens/home_screen/services/program_exit.h"
#include "registry/yurn.h"
#include "screens/side_bar/setting/print_services/print_roads.h"
#include "services/address.h"
#include "walk_clock.h"
#include "window_input.h"

namespace monkey {

QString editionOf(const QString &route)
{
    return route.startsWith(QLatin1String("/waiter"), Qt::CaseInsensitive) ? QStringLiteral("waiter") : QStringLiteral("main");
}

const QStringList &hostileTexts()
{
    static const QStringList texts = {
        QStringLiteral("12abc"),                                  // letters into a number
        QStringLiteral("-5"),                                     // a minus
        QStringLiteral("-"),
        QStringLiteral("\u2212" "3"),                             // the typographic minus
        QStringLiteral("1000000000000000"),                       // 10^15
        QStringLiteral("99999999999"),
        QStringLiteral("0"),
        QStringLiteral("۲/۵"),                                    // Persian digits, "/" as the decimal sign
        QStringLiteral("1e3"),
        QStringLiteral("١،٥"),
        QString(100, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("قهوه ")), // 500 characters
        QStringLiteral("☕😀👍🏽🇮🇷"),                               // emoji, a skin tone, a flag
        QStringLiteral("\u200F\u202Eabc\u202C\u200E۱۲\u2067x\u2069"), // direction marks and isolates
        QStringLiteral("کافه Rudo ۱۲"),                           // a Latin name in Persian
        QStringLiteral("Cheesecake نیویورکی"),
        QStringLiteral("   "),
        QStringLiteral("'; DROP \"x\" %s %n \\"),
        QString(),                                                // the field emptied: Ctrl+A, Backspace
    };
    return texts;
}

QStringList walkArguments(const WalkPlan &plan)
{
    QStringList out = {QStringLiteral("--walk"), QStringLiteral("--route=") + plan.route,
                       QStringLiteral("--seed=") + QString::number(plan.seed),
                       QStringLiteral("--size=%1x%2").arg(plan.size.width()).arg(plan.size.height()),
                       QStringLiteral("--actions=") + QString::number(plan.actions)};
    if (plan.failAt > 0)
        out << QStringLiteral("--fail-at=") + QString::number(plan.failAt);
    if (plan.quitAt > 0)
        out << QStringLiteral("--quit-at=") + QString::number(plan.quitAt);
    return out;
}

bool planFromArguments(const QStringList &arguments, WalkPlan &plan)
{
    if (!arguments.contains(QLatin1String("--walk")))
        return false;
    for (const QString &a : arguments) {
        const QString value = a.section(QLatin1Char('='), 1);
        if (a.startsWith(QLatin1String("--route=")))
            plan.route = value;
        else if (a.startsWith(QLatin1String("--seed=")))
            plan.seed = value.toULongLong();
        else if (a.startsWith(QLatin1String("--actions=")))
            plan.actions = value.toInt();
        else if (a.startsWith(QLatin1String("--fail-at=")))
            plan.failAt = value.toInt();
        else if (a.startsWith(QLatin1String("--quit-at=")))
            plan.quitAt = value.toInt();
        else if (a.startsWith(QLatin1String("--size=")))
            plan.size = QSize(value.section(QLatin1Char('x'), 0, 0).toInt(), value.section(QLatin1Char('x'), 1).toInt());
    }
    return !plan.route.isEmpty() && plan.size.isValid();
}

namespace {

// The walk's temporary folder, named in what it writes as "<dir>": a text that shows a
// path (a backup folder, say) reads the same on every run.
QString &walkFolder()
{
    static QString folder;
    return folder;
}

void say(QString line)
{
    if (!walkFolder().isEmpty())
        line.replace(walkFolder(), QStringLiteral("<dir>"));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Printers that take every job at once: the walk prints as often as it likes, and
// nothing reaches a real queue or a printer on the network.
class PaperlessRoads : public PrintRoads {
public:
    void sendToNetwork(const QString &address, const QByteArray &, Done done) override
    {
        say(QStringLiteral("monkey: a receipt job for %1 taken").arg(address));
        later(std::move(done));
    }
    bool systemPrinterExists(const QVariantMap &) override { return true; }
    void printOnSystem(const QVariantMap &, const QByteArray &, Done done) override { later(std::move(done)); }
    void printWithDialog(QObject *, const QByteArray &, Done done) override { later(std::move(done)); }

private:
    static void later(Done done)
    {
        QTimer::singleShot(0, qApp, [done = std::move(done)] { done(std::nullopt); });
    }
};

// Stands in for the desktop: a link, a mail or a document the program opens is named,
// never handed to a browser or a viewer.
class DesktopStandIn : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl &url) { say(QStringLiteral("monkey: the program opened %1").arg(url.toDisplayString())); }
};

// Controls that would take the walk off this machine: the LAN addresses (kept on
// loopback in the store, but a typed one could name another host), the detection of
// this machine's LAN address, the SMS service's host.
bool offLimits(const QWidget *w)
{
    static const QStringList names = {QStringLiteral("subnetField"), QStringLiteral("addressField"),
                                      QStringLiteral("serverAddress"), QStringLiteral("detectIp"),
                                      QStringLiteral("smsHost")};
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (names.contains(p->objectName()))
            return true;
    return false;
}

bool isTextField(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(w))
        return !t->isReadOnly();
    if (const auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

QString shortText(QString text)
{
    text = walk::seenText(text).simplified();
    if (!walkFolder().isEmpty())
        text.replace(walkFolder(), QStringLiteral("<dir>")); // before it is cut short
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// What the walk names in its log: the widget as a failure names it, with a field's text
// (or hint) and an icon button's tooltip.
QString describe(const QWidget *w)
{
    QString text = walk::describe(w);
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->text().isEmpty() && !b->toolTip().isEmpty())
        text += QStringLiteral(" (%1)").arg(shortText(b->toolTip()));
    else if (const auto *e = qobject_cast<const QLineEdit *>(w))
        text += QStringLiteral(" \"%1\"").arg(shortText(e->text().isEmpty() ? e->placeholderText() : e->text()));
    // A field's editor is named by the field that holds it (the port field, say).
    if (isTextField(w) && w->objectName().isEmpty())
        for (const QWidget *p = w->parentWidget(); p && p != w->window(); p = p->parentWidget())
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
                text += QStringLiteral(" of '%1'").arg(p->objectName());
                break;
            }
    return text;
}

// A spot a person can click: where it lands in its window, and what it is.
struct Spot {
    QPointer<QWidget> window;
    QPoint at; // in the window
    QString what;
};

enum class Move { Click, Row, MenuEntry, LongPress, DoubleClick, Wheel, Enter, Escape, Tab, Type };

class Walker : public QObject {
public:
    // `startAgain` opens the program's window anew on its home with the route over it,
    // as a person starts the program again after leaving it.
    Walker(const WalkPlan &plan, std::function<void()> startAgain)
        : m_rng(plan.seed), m_total(plan.actions), m_failAt(plan.failAt), m_quitAt(plan.quitAt), m_startAgain(std::move(startAgain))
    {
    }

    // Walks until the plan's actions are done, or until the walk fails; returns then.
    void run()
    {
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(300, this, [this] { tick(); });
        loop.exec();
        m_loop = nullptr;
    }
    int done() const { return m_done; }
    // Why the walk ended before its length; empty when it did not.
    const QString &failure() const { return m_failure; }

    // A close request to the program's window that nothing intercepts: the window goes.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched == MainWindow::instance() && !MainWindow::instance()->isPreventClose())
            leaving(Leaving::CloseRequest);
        return false;
    }

    // How the window is being left, as the program's window tells it: through the exit
    // flow, or by a close request where closing is not intercepted (the order-taker's
    // edition).
    enum class Leaving { ExitFlow, CloseRequest };
    void leaving(Leaving how)
    {
        if (!m_leaving || how == Leaving::ExitFlow)
            m_leaving = how;
    }
    // A back action on the first page (route `route`) asked to close the window.
    void backOnFirstPage(const QString &route) { m_backRoute = route; }

private:
    static constexpr int kGapMs = 25;
    // A walk whose route leaves the program more often than this goes round in circles.
    static constexpr int kMostRestarts = 40;
    // Steps the walk waits for a window to come back inside a dialog's own loop.
    static constexpr int kMostWaits = 400;

    // One step of the walk. The next step is set before this one acts: a dialog that
    // opens runs a loop of its own, and the walk goes on inside it. Time here is the
    // walk's own (walk_clock.h): the steps come at the same points of the program's
    // work on every run.
    void tick()
    {
        if (m_finished)
            return;
        QTimer::singleShot(kGapMs, this, [this] { tick(); });
        if (m_pressing)
            return; // the long press ends on its own timer
        if (m_depth > 0 && m_done >= m_total) {
            closeFront();
            return;
        }
        if (m_done >= m_total) {
            finish();
            return;
        }
        if (m_failAt > 0 && m_done + 1 == m_failAt)
            return fail(QStringLiteral("a failure planted at action %1").arg(m_failAt));
        if (m_quitAt > 0 && m_done + 1 == m_quitAt) {
            log(QStringLiteral("a quit planted at action %1").arg(m_quitAt));
            m_finished = true;
            QCoreApplication::exit(0);
            return;
        }
        QWidget *top = front();
        if (!top) {
            windowGone();
            return;
        }
        m_waits = 0;
        if (MainWindow *main = MainWindow::instance(); main && main->isVisible()) {
            m_leaving.reset(); // a close request the exit flow turned down
            m_backRoute.clear();
        }
        ++m_done;
        ++m_depth;
        act(top);
        --m_depth;
    }

    // No window of the program is shown. The program may only go away through its exit
    // flow, or by a close request where the window does not intercept closing (the
    // order-taker's edition: a second back action on its home, its "leave" control);
    // then it is started again on the route and the walk goes on. Any other way is a
    // failure of the program.
    void windowGone()
    {
        if (m_depth > 0) {
            // Inside a dialog's own loop: it ends first, and the window may come back.
            if (++m_waits > kMostWaits)
                fail(QStringLiteral("no window was shown for %1 steps inside a dialog's loop").arg(kMostWaits));
            return;
        }
        QString how;
        bool allowed = false;
        if (m_leaving == Leaving::ExitFlow) {
            how = QStringLiteral("the program was left through its exit flow");
            allowed = true;
        } else if (m_leaving == Leaving::CloseRequest) {
            how = QStringLiteral("a close request closed the window, which does not intercept closing");
            allowed = true;
        } else if (!m_backRoute.isEmpty()) {
            how = QStringLiteral("a back action on %1, the first page, closed the window outside the exit flow").arg(m_backRoute);
        } else {
            how = QStringLiteral("the window went away outside the exit flow");
        }
        m_leaving.reset();
        m_backRoute.clear();
        if (!allowed)
            return fail(how);
        if (++m_restarts > kMostRestarts)
            return fail(QStringLiteral("the program was left %1 times").arg(m_restarts - 1));
        log(how + QStringLiteral(": started again"));
        m_startAgain();
    }

    void fail(const QString &why)
    {
        m_failure = why;
        say(QStringLiteral("monkey: the walk failed after %1 actions: %2").arg(m_done).arg(why));
        m_finished = true;
        if (m_depth > 0)
            QCoreApplication::exit(4); // out of the dialogs' own loops as well
        else if (m_loop)
            m_loop->quit();
    }

    void finish()
    {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) {
            closeFront();
            return;
        }
        m_finished = true;
        say(QStringLiteral("monkey: walk done after %1 actions").arg(m_done));
        if (m_loop)
            m_loop->quit();
    }

    // Leaves the walk's last dialog or popup, so the walk ends on the window itself.
    void closeFront()
    {
        if (++m_closing > 40) {
            m_finished = true;
            QCoreApplication::exit(0);
            return;
        }
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    static bool usable(const QWidget *w)
    {
        return w && w->isVisible() && w->windowHandle() && w->width() > 0 && w->height() > 0 &&
               w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop;
    }

    // The window a person's input goes to: an open popup, a modal dialog, the active
    // window, else a shown window of the program (the main window last).
    QWidget *front() const
    {
        if (QWidget *p = QApplication::activePopupWidget(); usable(p))
            return p;
        if (QWidget *m = QApplication::activeModalWidget(); usable(m))
            return m;
        if (QWidget *a = QApplication::activeWindow(); usable(a))
            return a;
        QWidget *main = MainWindow::instance();
        QList<QWidget *> others;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (usable(w) && w != main && !qobject_cast<QMenu *>(w))
                others << w;
        // The same order on every run, whatever order the program keeps its windows in
        // (Qt keeps them in a set ordered by address).
        std::sort(others.begin(), others.end(), [](QWidget *a, QWidget *b) { return windowKey(a) < windowKey(b); });
        if (!others.isEmpty())
            return others.last();
        return usable(main) ? main : nullptr;
    }

    // Where a window stands among the program's objects, and what it shows: the same
    // for the same window on every run, unlike its address.
    static QString windowKey(QWidget *w)
    {
        QStringList path;
        for (QObject *o = w; o; o = o->parent()) {
            const QObject *parent = o->parent();
            path.prepend(QStringLiteral("%1#%2").arg(QString::fromLatin1(o->metaObject()->className()))
                             .arg(parent ? parent->children().indexOf(o) : 0));
        }
        return describe(w) + QStringLiteral("|%1|%2,%3 %4x%5|").arg(w->windowTitle()).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()) +
               path.join(QLatin1Char('/'));
    }

    int pick(int n) { return n <= 0 ? 0 : int(m_rng() % quint64(n)); }

    // A point well inside the rectangle (not on its border).
    QPoint inside(const QRect &r)
    {
        const int mx = r.width() / 5, my = r.height() / 5;
        return QPoint(r.left() + mx + pick(std::max(1, r.width() - 2 * mx)), r.top() + my + pick(std::max(1, r.height() - 2 * my)));
    }

    // The spot of widget w at `local`, when a person sees w there (nothing covers it).
    static std::optional<Spot> spotOf(QWidget *top, QWidget *w, QPoint local, const QString &what)
    {
        const QPoint at = w->mapTo(top, local);
        if (!top->rect().contains(at))
            return std::nullopt;
        QWidget *hit = top->childAt(at);
        if (!hit)
            hit = top;
        if (hit != w && !w->isAncestorOf(hit))
            return std::nullopt;
        return Spot{top, at, what};
    }

    struct Reach {
        QList<Spot> controls;
        QList<Spot> rows;
        QList<Spot> entries;
        QList<Spot> fields;
        QList<Spot> scrollables;
    };

    Reach reach(QWidget *top)
    {
        Reach r;
        QList<QWidget *> all = top->findChildren<QWidget *>();
        all.prepend(top);
        for (QWidget *w : all) {
            if (!w->isVisible() || !w->isEnabled() || w->window() != top || offLimits(w) || w->rect().isEmpty())
                continue;
            if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                addRows(top, view, r.rows);
                if (auto s = spotOf(top, view->viewport(), inside(view->viewport()->rect()), describe(view)))
                    r.scrollables << *s;
                continue;
            }
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                if (auto s = spotOf(top, area->viewport(), inside(area->viewport()->rect()), describe(area)))
                    r.scrollables << *s;
            }
            if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->isTabEnabled(i))
                        if (auto s = spotOf(top, tabs, tabs->tabRect(i).center(), QStringLiteral("tab \"%1\"").arg(shortText(tabs->tabText(i)))))
                            r.controls << *s;
                continue;
            }
            const bool pointing = w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSlider *>(w) ||
                isTextField(w) || pointing) {
                if (auto s = spotOf(top, w, inside(w->rect()), describe(w)))
                    (isTextField(w) ? r.fields : r.controls) << *s;
            }
        }
        if (auto *menu = qobject_cast<QMenu *>(top)) {
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || qobject_cast<QWidgetAction *>(a))
                    continue;
                const QRect g = menu->actionGeometry(a);
                if (auto s = spotOf(top, menu, g.center(), QStringLiteral("menu entry \"%1\"").arg(shortText(a->text()))))
                    r.entries << *s;
            }
        }
        return r;
    }

    void addRows(QWidget *top, QAbstractItemView *view, QList<Spot> &rows)
    {
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QRect shown = view->viewport()->rect();
        const int count = std::min(model->rowCount(view->rootIndex()), 300);
        for (int row = 0; row < count; ++row) {
            const QModelIndex i = model->index(row, 0, view->rootIndex());
            const QRect rect = view->visualRect(i) & shown;
            if (rect.isEmpty())
                continue;
            const QString what = QStringLiteral("row %1 \"%2\" of %3").arg(row).arg(shortText(i.data(Qt::DisplayRole).toString()), describe(view));
            if (auto s = spotOf(top, view->viewport(), inside(rect), what))
                rows << *s;
        }
    }

    Move chooseMove(const Reach &r, QWidget *top)
    {
        if (qobject_cast<QMenu *>(top) && !r.entries.isEmpty() && pick(10) < 7)
            return Move::MenuEntry;
        struct Weighted {
            Move move;
            int weight;
        };
        const Weighted table[] = {{Move::Click, 40}, {Move::Row, r.rows.isEmpty() ? 0 : 14}, {Move::LongPress, 6},
                                  {Move::DoubleClick, 6}, {Move::Wheel, 6},  {Move::Enter, 4},
                                  {Move::Escape, 3},     {Move::Tab, 5},    {Move::Type, 16}};
        int sum = 0;
        for (const Weighted &w : table)
            sum += w.weight;
        int roll = pick(sum);
        for (const Weighted &w : table) {
            if (roll < w.weight)
                return w.move;
            roll -= w.weight;
        }
        return Move::Click;
    }

    void log(const QString &text) { say(QStringLiteral("monkey #%1: %2").arg(m_done).arg(text)); }

    QString where(const Spot &s) const
    {
        return QStringLiteral("%1 at (%2,%3) in %4").arg(s.what).arg(s.at.x()).arg(s.at.y()).arg(describe(s.window));
    }

    void act(QWidget *top)
    {
        if (qobject_cast<QFileDialog *>(top) || top->inherits("QPrintDialog") || top->inherits("QPageSetupDialog")) {
            // The system's own dialogs lead to the disk and the printers, not to the program.
            log(QStringLiteral("Escape in the system dialog %1").arg(describe(top)));
            walk::clickKey(top->windowHandle(), Qt::Key_Escape, QString());
            return;
        }
        const Reach r = reach(top);
        QList<Spot> clickable = r.controls + r.fields + r.rows + r.entries;
        const Move move = chooseMove(r, top);
        QWindow *window = top->windowHandle();
        switch (move) {
        case Move::MenuEntry:
        case Move::Row:
        case Move::Click: {
            const QList<Spot> &from = move == Move::MenuEntry ? r.entries : move == Move::Row ? r.rows : clickable;
            if (from.isEmpty())
                return log(QStringLiteral("waits (nothing to click in %1)").arg(describe(top)));
            const Spot s = from.at(pick(from.size()));
            const Qt::MouseButton button = move == Move::Click && pick(12) == 0 ? Qt::RightButton : Qt::LeftButton;
            log(QStringLiteral("%1click on %2").arg(button == Qt::RightButton ? QStringLiteral("right ") : QString(), where(s)));
            QTest::mouseClick(window, button, Qt::NoModifier, s.at);
            return;
        }
        case Move::LongPress:
        case Move::DoubleClick: {
            const QList<Spot> &from = !r.rows.isEmpty() && pick(2) == 0 ? r.rows : clickable;
            if (from.isEmpty())
                return log(QStringLiteral("nothing to press"));
            const Spot s = from.at(pick(from.size()));
            if (move == Move::DoubleClick) {
                log(QStringLiteral("double click on %1").arg(where(s)));
                QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, s.at);
                return;
            }
            const int ms = 700 + pick(801);
            log(QStringLiteral("long press (%1 ms) on %2").arg(ms).arg(where(s)));
            m_pressWindow = window;
            m_pressAt = s.at;
            m_pressing = true;
            QTimer::singleShot(ms, this, [this] { release(); });
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, s.at);
            return;
        }
        case Move::Wheel: {
            const QList<Spot> &from = r.scrollables.isEmpty() ? clickable : r.scrollables;
            if (from.isEmpty())
                return log(QStringLiteral("nothing to scroll"));
            const Spot s = from.at(pick(from.size()));
            const int notches = (pick(2) == 0 ? -1 : 1) * (1 + pick(5));
            log(QStringLiteral("wheel %1 notches on %2").arg(notches).arg(where(s)));
            QWheelEvent wheel(QPointF(s.at), QPointF(top->mapToGlobal(s.at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
            return;
        }
        case Move::Enter:
        case Move::Escape:
        case Move::Tab: {
            const Qt::Key k = move == Move::Enter ? Qt::Key_Return : move == Move::Escape ? Qt::Key_Escape : Qt::Key_Tab;
            const Qt::KeyboardModifiers mods = move == Move::Tab && pick(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            log(QStringLiteral("%1%2 in %3 (focus: %4)")
                    .arg(mods ? QStringLiteral("Shift+") : QString(),
                         move == Move::Enter ? QStringLiteral("Enter") : move == Move::Escape ? QStringLiteral("Escape") : QStringLiteral("Tab"),
                         describe(top), describe(QApplication::focusWidget())));
            walk::key(top, k, mods);
            return;
        }
        case Move::Type:
            type(top, r);
            return;
        }
    }

    // Hostile text into the focused field (a field is clicked first when none has the focus).
    void type(QWidget *top, const Reach &r)
    {
        QWidget *field = QApplication::focusWidget();
        if (!field || field->window() != top || !isTextField(field) || offLimits(field)) {
            if (r.fields.isEmpty())
                return log(QStringLiteral("nothing to type into in %1").arg(describe(top)));
            const Spot s = r.fields.at(pick(r.fields.size()));
            log(QStringLiteral("click on %1 to type").arg(where(s)));
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, s.at);
            QCoreApplication::processEvents();
            field = QApplication::focusWidget();
            if (!field || !isTextField(field) || offLimits(field) || !field->window()->windowHandle())
                return;
        }
        const QString text = hostileTexts().at(pick(hostileTexts().size()));
        const bool replace = pick(3) == 0;
        QPointer<QWidget> guard(field);
        // A key can close the field's window: every event checks it is still there, as a
        // keyboard never sends to a window that is gone.
        QPointer<QWindow> window(field->window()->windowHandle());
        if (text.isEmpty()) {
            log(QStringLiteral("empty %1 (Ctrl+A, Backspace)").arg(describe(field)));
            if (walk::clickKey(window, Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier) && guard && QApplication::focusWidget() == guard)
                walk::clickKey(window, Qt::Key_Backspace, QStringLiteral("\b"));
            return;
        }
        log(QStringLiteral("type \"%1\"%2 into %3").arg(shortText(text), replace ? QStringLiteral(" over all") : QString(), describe(field)));
        if (replace)
            walk::clickKey(window, Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);
        // One key per character as a keyboard sends it (a character beyond the first
        // plane, an emoji, in one key).
        const QList<uint> points = text.toUcs4();
        for (uint cp : points) {
            if (!guard || !window || QApplication::focusWidget() != guard)
                return; // the field went away or gave up the focus (a dialog opened)
            const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
            Qt::Key code = Qt::Key_unknown;
            if (cp >= '0' && cp <= '9')
                code = Qt::Key(Qt::Key_0 + (cp - '0'));
            else if (cp == ' ')
                code = Qt::Key_Space;
            else if (cp < 0x80 && QChar(cp).isLetter())
                code = Qt::Key(QChar(cp).toUpper().unicode());
            else if (cp < 0x80)
                code = Qt::Key(cp);
            const Qt::KeyboardModifiers mods = (cp < 0x80 && QChar(cp).isUpper()) ? Qt::ShiftModifier : Qt::NoModifier;
            if (mods & Qt::ShiftModifier)
                QTest::simulateEvent(window, true, Qt::Key_Shift, Qt::NoModifier, QString(), false);
            for (const bool press : {true, false})
                if (window)
                    QTest::simulateEvent(window, press, code, mods, ch, false);
            if (window && (mods & Qt::ShiftModifier))
                QTest::simulateEvent(window, false, Qt::Key_Shift, Qt::ShiftModifier, QString(), false);
            if (!window)
                return;
        }
    }

    void release()
    {
        if (!m_pressing)
            return;
        m_pressing = false;
        log(QStringLiteral("release of the long press"));
        if (m_pressWindow)
            QTest::mouseRelease(m_pressWindow, Qt::LeftButton, Qt::NoModifier, m_pressAt);
    }

    std::mt19937_64 m_rng;
    QEventLoop *m_loop = nullptr;
    int m_total;
    int m_failAt;
    int m_quitAt;
    int m_done = 0;
    int m_depth = 0;
    int m_closing = 0;
    int m_restarts = 0;
    int m_waits = 0;
    std::function<void()> m_startAgain;
    std::optional<Leaving> m_leaving;
    QString m_backRoute;
    QString m_failure;
    bool m_finished = false;
    bool m_pressing = false;
    QPointer<QWindow> m_pressWindow;
    QPoint m_pressAt;
};

} // namespace

// A port of the walk's own on loopback, for the LAN server or client it may start: the
// same for a seed on every run (the settings show it), the next free one when another
// walk holds it.
int portFor(quint64 seed)
{
    for (int i = 0; i < 200; ++i) {
        const quint16 port = quint16(20000 + (seed + quint64(i)) % 20000);
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    return 20000 + int(seed % 20000);
}

// Record identifiers in the order the walk makes them, the same on every run.
QString countedRecordId()
{
    static quint64 next = 0;
    return QStringLiteral("00000000-0000-1000-8000-%1").arg(++next, 12, 16, QLatin1Char('0'));
}

int runWalk(const WalkPlan &plan)
{
    const QString edition = editionOf(plan.route);
    say(QStringLiteral("monkey: route %1, seed %2, %3x%4, %5 actions, %6 edition")
            .arg(plan.route)
            .arg(plan.seed)
            .arg(plan.size.width())
            .arg(plan.size.height())
            .arg(plan.actions)
            .arg(edition));
    // The program's "now" is a fixed moment plus the walk's own time; its records are
    // numbered in the order they are made.
    if (WalkClock *clock = WalkClock::instance())
        clock->follow(QDateTime(QDate(2025, 1, 15), QTime(10, 30)));
    setRecordIdSource(&countedRecordId);
    QTemporaryDir dir;
    walkFolder() = dir.path();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")), dir.filePath(QStringLiteral("downloads"))});
    StartUp startUp;
    startUp.setAdapterRegistration([] {
        yurn::Yurn::instance().resetAdapters();
        RecordAdapters::registerAllAdapters();
    });
    if (!startUp.run()) {
        say(QStringLiteral("monkey: the store did not open: ") + startUp.stopMessageEnglish());
        return 3;
    }
    // The log-in screen is walked as the program shows it at a start: staff to choose
    // from, and nobody logged in yet.
    fillStore(edition, portFor(plan.seed), plan.route != QLatin1String("/choose-user-screen"));
    utils::installUiSeams();
    PaperlessRoads roads;
    DesktopStandIn desktop;
    for (const char *scheme : {"file", "http", "https", "mailto", "tel", "sms", "tg"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &desktop, "open");
    PdfApi::setOpener([](const QString &path) {
        say(QStringLiteral("monkey: the program opened %1").arg(path));
        return true;
    });

    // Leaving the last window does not end the process: the walk starts the program again.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString home = edition == QLatin1String("waiter") ? QStringLiteral("/waiter-home-screen") : QStringLiteral("/home-screen");
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Walker> walker;
    auto startProgram = [&] {
        if (window) {
            window->setPreventClose(false);
            window.reset();
        }
        window = std::make_unique<MainWindow>();
        PrintRoads::install(&roads); // after the window's own set-up
        // How the window is left, for the walk to tell the exit flow from a fault.
        QObject::connect(window->programExit(), &ProgramExit::programLeft, walker.get(),
                         [&walker] { walker->leaving(Walker::Leaving::ExitFlow); });
        RouteNavigator *navigator = window->navigator();
        QObject::connect(navigator, &RouteNavigator::rootPopped, walker.get(),
                         [&walker, navigator] { walker->backOnFirstPage(navigator->currentSettings().name); });
        window->installEventFilter(walker.get());
        window->setMinimumSize(0, 0);
        window->resize(plan.size);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get(), 5000);
        window->activateWindow();
        window->navigator()->open(home);
        if (plan.route != home)
            window->navigator()->open(plan.route);
    };
    walker = std::make_unique<Walker>(plan, startProgram);
    startProgram();
    walker->run();

    window->setPreventClose(false);
    window.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrintRoads::install(nullptr);
    for (const char *scheme : {"file", "http", "https", "mailto", "tel", "sms", "tg"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    StartUp::shutdown();
    AppProviders::reset();
    Address::setBaseFolders(std::nullopt);
    setRecordIdSource(nullptr);
    if (!walker->failure().isEmpty())
        return 4;
    say(QStringLiteral("monkey: the program held through %1 actions").arg(walker->done()));
    return 0;
}

} // namespace monkey

#include "monkey_walk.moc"
