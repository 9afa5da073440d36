// The frame probe: a Qt generic plugin that startup_bench loads into the real program
// (QT_QPA_GENERIC_PLUGINS=vrframeprobe, the plugin's folder on QT_PLUGIN_PATH) to tell
// it, through the socket in VR_FRAME_PROBE_FD, what the program's window shows
// and when. It changes nothing the program does. One line per fact, times in nanoseconds
// on CLOCK_MONOTONIC (the bench's clock too):
//
//   F <start> <end> <painted width> <painted height> <paintings> <route> <CPU>
//       a frame: the window's backing store painted and handed to the X server (the
//       size of the part of the window it painted, and the CPU time the window's thread
//       spent on it)
//   I <kind> <X server time, ms> <arrival> <x> <y>
//       an input event as the window received it (kind: release, wheel, key)
//   S <route>            the page on top of the window's stack changed
//   G <name> <x> <y> <w> <h>   where a widget a person would reach is seen (window
//       coordinates; its visible part): card0..card7, screenBack, list, vbar, thumb
//   R <minimum> <maximum> <value> <page step>   the list's scroll bar
//   M <milestone> <time> <thread CPU>  the probe loaded (the window toolkit up:
//       "toolkit"), the window first shown ("shown"), the first frame painted ("painted");
//       with the CPU time the window's thread has used by then
//
// A frame is the handling of the window's update request (or of its exposure): the
// painting of every widget it made dirty and the flush, timed around that handling.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QInputEvent>
#include <QListView>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

class FrameProbe : public QObject {
public:
    explicit FrameProbe(int fd) : fd_(fd) {}

    void milestone(const char *name)
    {
        char line[128];
        const int n = std::snprintf(line, sizeof line, "M %s %lld %lld\n", name, nowNs(), threadCpuNs());
        write(line, n);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (!shown_ && isMainWindow(watched)) {
                shown_ = true;
                milestone("shown");
            }
            break;
        case QEvent::UpdateRequest:
        case QEvent::Expose:
            if (!inFrame_ && isMainWindow(watched))
                return frame(watched, event);
            break;
        case QEvent::Paint:
            if (inFrame_ && watched->isWidgetType())
                painted(static_cast<QWidget *>(watched), static_cast<QPaintEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            if (watched->isWindowType() && isMainWindow(watched))
                input(event);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *mainWindow() const
    {
        if (!window_) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow *>(w)) {
                    window_ = w;
                    break;
                }
        }
        return window_;
    }

    bool isMainWindow(QObject *o) const
    {
        QWidget *w = mainWindow();
        if (!w)
            return false;
        return o == w || (w->windowHandle() && o == w->windowHandle());
    }

    // Handles the event here, timed, and stops its delivery (it has been delivered).
    bool frame(QObject *watched, QEvent *event)
    {
        inFrame_ = true;
        bounds_ = QRect();
        paintings_ = 0;
        const long long start = nowNs();
        const long long cpuStart = threadCpuNs();
        QCoreApplication::sendEvent(watched, event);
        const long long end = nowNs();
        const long long cpu = threadCpuNs() - cpuStart;
        inFrame_ = false;
        if (paintings_ > 0) {
            if (!painted_) {
                painted_ = true;
                milestone("painted");
            }
            const QString route = currentRoute();
            char line[512];
            const int n = std::snprintf(line, sizeof line, "F %lld %lld %d %d %d %s %lld\n", start, end, bounds_.width(),
                                        bounds_.height(), paintings_, route.isEmpty() ? "-" : route.toUtf8().constData(),
                                        cpu);
            write(line, n);
            if (route != route_) {
                route_ = route;
                const int m = std::snprintf(line, sizeof line, "S %s\n", route.isEmpty() ? "-" : route.toUtf8().constData());
                write(line, m);
                list_ = nullptr;
            }
            const QWidget *w = mainWindow();
            // Places are looked up again after frames that changed much of the window.
            if (w && (static_cast<long long>(bounds_.width()) * bounds_.height() * 4 >=
                          static_cast<long long>(w->width()) * w->height() ||
                      !list_))
                places();
            range();
        }
        return true;
    }

    void painted(QWidget *widget, QPaintEvent *event)
    {
        ++paintings_;
        // The part of the window the frame painted: a frame that painted only a thin line
        // (a text cursor blinking) is told apart by the bench.
        QWidget *w = mainWindow();
        QRect r = event->rect();
        if (w && widget != w && w->isAncestorOf(widget))
            r.moveTopLeft(widget->mapTo(w, r.topLeft()));
        bounds_ = bounds_.united(r);
    }

    void input(QEvent *event)
    {
        const char *kind = event->type() == QEvent::Wheel ? "wheel" : event->type() == QEvent::KeyPress ? "key" : "release";
        auto *e = static_cast<QInputEvent *>(event);
        QPointF at;
        if (event->type() != QEvent::KeyPress)
            at = static_cast<QSinglePointEvent *>(event)->position();
        char line[160];
        const int n = std::snprintf(line, sizeof line, "I %s %llu %lld %d %d\n", kind,
                                    static_cast<unsigned long long>(e->timestamp()), nowNs(), int(at.x()), int(at.y()));
        write(line, n);
    }

    QWidget *currentPage() const
    {
        QWidget *w = mainWindow();
        auto *stack = w ? w->findChild<QStackedWidget *>(QStringLiteral("routeStack")) : nullptr;
        return stack ? stack->currentWidget() : nullptr;
    }

    QString currentRoute() const
    {
        QWidget *page = currentPage();
        return page ? page->property("routeName").toString() : QString();
    }

    // The visible part of a widget in the window's coordinates (empty when hidden).
    QRect seen(QWidget *widget) const
    {
        if (!widget->isVisible())
            return {};
        const QRect part = widget->visibleRegion().boundingRect();
        if (part.isEmpty())
            return {};
        return QRect(widget->mapTo(mainWindow(), part.topLeft()), part.size());
    }

    void place(const char *name, const QRect &r)
    {
        char line[160];
        const int n = std::snprintf(line, sizeof line, "G %s %d %d %d %d\n", name, r.x(), r.y(), r.width(), r.height());
        write(line, n);
    }

    void places()
    {
        QWidget *w = mainWindow();
        QWidget *page = currentPage();
        if (!w || !page)
            return;
        for (int i = 0; i < 8; ++i) {
            const QString name = QStringLiteral("card%1").arg(i);
            QWidget *card = page->findChild<QWidget *>(name);
            place(name.toLatin1().constData(), card ? seen(card) : QRect());
        }
        QWidget *back = nullptr;
        for (QWidget *b : page->findChildren<QWidget *>(QStringLiteral("screenBack")))
            if (!seen(b).isEmpty())
                back = b;
        place("screenBack", back ? seen(back) : QRect());
        // The list a person scrolls: the largest one shown.
        QListView *best = nullptr;
        long long bestArea = 0;
        for (QListView *l : page->findChildren<QListView *>()) {
            const QRect r = seen(l);
            const long long a = static_cast<long long>(r.width()) * r.height();
            if (a > bestArea) {
                bestArea = a;
                best = l;
            }
        }
        list_ = best;
        place("list", best ? seen(best->viewport()) : QRect());
        place("vbar", best ? seen(best->verticalScrollBar()) : QRect());
    }

    void range()
    {
        if (!list_)
            return;
        QScrollBar *bar = list_->verticalScrollBar();
        char line[160];
        const int n = std::snprintf(line, sizeof line, "R %d %d %d %d\n", bar->minimum(), bar->maximum(), bar->value(),
                                    bar->pageStep());
        write(line, n);
        // The thumb, where a person grabs it.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        place("thumb", bar->isVisible() ? QRect(bar->mapTo(mainWindow(), thumb.topLeft()), thumb.size()) : QRect());
    }

    void write(const char *line, int n)
    {
        if (fd_ < 0 || n <= 0)
            return;
        for (int at = 0; at < n;) {
            const ssize_t w = ::send(fd_, line + at, std::size_t(n - at), MSG_NOSIGNAL);
            if (w <= 0) {
                fd_ = -1; // the bench is gone: the program goes on without the probe
                return;
            }
            at += int(w);
        }
    }

    int fd_;
    mutable QPointer<QWidget> window_;
    QPointer<QListView> list_;
    QString route_;
    bool inFrame_ = false;
    bool shown_ = false;
    bool painted_ = false;
    QRect bounds_;
    int paintings_ = 0;
};

} // namespace

class FrameProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "frame_probe.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("vrframeprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        const char *fd = std::getenv("VR_FRAME_PROBE_FD");
        auto *probe = new FrameProbe(fd ? std::atoi(fd) : -1);
        probe->milestone("toolkit");
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(probe);
        return probe;
    }
};

#include "frame_probe.moc"
