#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>

#include "app_setup.h"
#include "navigator.h"
#include "router.h"
#include "screens/home_screen/services/program_exit.h"

namespace {
MainWindow *&currentWindow()
{
    static MainWindow *window = nullptr;
    return window;
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(AppSetup::applicationTitle));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(360, 560);
    restorePlacement();

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("routeStack"));
    setCentralWidget(m_stack);
    m_navigator = new RouteNavigator(m_stack, &router::generateRoute, this);
    // Every close request, whatever screen shows, is answered by the exit flow while
    // closing is intercepted.
    m_exit = new ProgramExit(this);
    // A back action let through on the first page leaves the program the one way out:
    // the close question, then the exit backup. It never takes the window away itself.
    connect(m_navigator, &RouteNavigator::rootPopped, m_exit, &ProgramExit::askToLeave);

    // The keyboard's back action.
    auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(back, &QShortcut::activated, m_navigator, [this] { m_navigator->maybePop(); });

    // A dialog of the program that closes hands the keyboard back to the window it came
    // from, so Escape and the shortcuts work again without a click on the background.
    qApp->installEventFilter(this);

    currentWindow() = this;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto *closing = static_cast<QWidget *>(watched);
        QWidget *owner = closing->isWindow() && closing->parentWidget() ? closing->parentWidget()->window() : nullptr;
        if (owner) {
            QPointer<QWidget> back(owner);
            QTimer::singleShot(0, this, [back] {
                // Only when nothing else took the keyboard meanwhile.
                if (back && back->isVisible() && !QApplication::activeWindow() && !QApplication::activePopupWidget())
                    back->activateWindow();
            });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QSize MainWindow::firstRunSize(const QRect &available)
{
    // The whole available screen; 1280x800 where no screen is known.
    return available.isEmpty() ? QSize(1280, 800) : available.size();
}

void MainWindow::restorePlacement()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QByteArray saved = QSettings().value(QStringLiteral("window/geometry")).toByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        // Kept from the last run; never larger than the screen it opens on.
        if (!available.isEmpty()) {
            resize(size().boundedTo(available.size()));
            if (!available.intersects(geometry()))
                move(available.topLeft());
        }
        return;
    }
    resize(firstRunSize(available));
    if (!available.isEmpty())
        move(available.topLeft());
}

void MainWindow::savePlacement() { QSettings().setValue(QStringLiteral("window/geometry"), saveGeometry()); }

MainWindow::~MainWindow()
{
    delete m_exit; // before the listener list goes
    m_exit = nullptr;
    if (currentWindow() == this)
        currentWindow() = nullptr;
}

MainWindow *MainWindow::instance() { return currentWindow(); }

void MainWindow::addWindowListener(WindowCloseListener *listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void MainWindow::removeWindowListener(WindowCloseListener *listener) { m_listeners.removeAll(listener); }

void MainWindow::destroyWindow()
{
    m_destroying = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The open editors ask their own leave question first; once each was stored or let
    // go, the close goes on as asked (the exit question where it is asked, the backup).
    if (!m_destroying) {
        QPointer<MainWindow> self(this);
        const bool nobodyAsks = m_navigator->askBeforeClose([self](bool go) {
            if (go && self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->close();
                });
        });
        if (!nobodyAsks) {
            event->ignore();
            return;
        }
    }
    // Without a listener nobody would ever answer: the window closes as usual.
    if (m_destroying || !m_preventClose || m_listeners.isEmpty()) {
        // The pages keep what they hold and say so while the window is still whole.
        m_navigator->leaveAll();
        savePlacement();
        event->accept();
        return;
    }
    event->ignore();
    const auto listeners = m_listeners;
    for (WindowCloseListener *listener : listeners)
        listener->onWindowClose();
}
