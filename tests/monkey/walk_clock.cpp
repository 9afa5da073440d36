/*
 * Wraps the platform's Unix event dispatcher and keeps the timers out of it: they live in m_timers
 * and are measured against m_now, a plain millisecond counter. Each processEvents call first lets
 * the wrapped dispatcher handle real events, then sends the timers already due. Only when the
 * caller is ready to wait and nothing but idle timers ran does it give other threads their time
 * and move m_now to the next due timer. Registering, stopping and querying timers therefore touch
 * the map alone, while sockets and wake-ups go to the wrapped dispatcher.
 */
#include "walk_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimerEvent>

#include <QtCore/private/qabstractanimation_p.h>
#include <QtGui/private/qunixeventdispatcher_qpa_p.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "common/time/clock.h"

namespace {
WalkClock *g_clock = nullptr;
// How long other threads' work is waited for before the clock moves on regardless.
constexpr int kOtherThreadsMs = 60000;
} // namespace

WalkClock::WalkClock() : m_real(new QUnixEventDispatcherQPA(this))
{
    // Blocking happens inside m_real, so its two signals are passed on to listeners that know only
    // the installed dispatcher.
    connect(m_real, &QAbstractEventDispatcher::aboutToBlock, this, &QAbstractEventDispatcher::aboutToBlock);
    connect(m_real, &QAbstractEventDispatcher::awake, this, &QAbstractEventDispatcher::awake);
}

WalkClock *WalkClock::install()
{
    if (!g_clock) {
        g_clock = new WalkClock;
        // Qt accepts a dispatcher only while the main thread has none, and takes ownership of it.
        QCoreApplication::setEventDispatcher(g_clock);
    }
    return g_clock;
}

WalkClock *WalkClock::instance() { return g_clock; }

void WalkClock::follow(const QDateTime &start)
{
    // Each frame the same step, whatever time painting it took.
    QUnifiedTimer::instance(true)->setConsistentTiming(true);
    // m_now is read at each call, not captured: with a start of 12:00:00 and m_now at 3000, the
    // program reads 12:00:03.
    Clock::setSource([this, start] { return start.addMSecs(m_now); });
}

bool WalkClock::processReal()
{
    return m_real->processEvents(QEventLoop::AllEvents);
}

WalkClock::Fired WalkClock::fireDue()
{
    struct Due {
        qint64 due;
        quint64 order;
        int id;
    };
    // A copy of what is due is taken first, because a handler may start or stop timers and so
    // change m_timers during the loop.
    std::vector<Due> due;
    for (const auto &[id, t] : m_timers)
        if (!t.firing && t.due <= m_now)
            due.push_back({t.due, t.order, id});
    std::sort(due.begin(), due.end(), [](const Due &a, const Due &b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    Fired fired = Fired::None;
    for (const Due &d : due) {
        auto it = m_timers.find(d.id);
        // Stopped, or stopped and started again under the same id, by an earlier one.
        if (it == m_timers.end() || it->second.order != d.order || it->second.firing)
            continue;
        Timer &t = it->second;
        // The next due time counts from m_now, so a late timer does not fire repeatedly to catch
        // up. A timer of no interval is due again at once, but waits for the next pass.
        t.due = m_now + t.interval;
        // Keeps a handler that runs a nested event loop from receiving the same timer again before
        // it returns.
        t.firing = true;
        if (t.interval > 0)
            fired = Fired::Timed;
        else if (fired == Fired::None)
            fired = Fired::Idle;
        QObject *object = t.object;
        QTimerEvent event(d.id);
        QCoreApplication::sendEvent(object, &event);
        // The handler may have erased the entry, so the old iterator cannot be used. The order
        // check leaves a new timer under the same id alone.
        it = m_timers.find(d.id);
        if (it != m_timers.end() && it->second.order == d.order)
            it->second.firing = false;
    }
    return fired;
}

bool WalkClock::waitForOtherThreads()
{
    const QDeadlineTimer limit(kOtherThreadsMs);
    while (QThreadPool::globalInstance()->activeThreadCount() > 0 && !limit.hasExpired()) {
        // One handled event ends the wait even if the pool is still busy, since that event may
        // have given the main thread new work.
        if (processReal())
            return true;
        QThread::usleep(500);
    }
    // An answer on a socket of this machine may be on its way.
    if (m_notifiers > 0) {
        // Four tries 250 microseconds apart, about one millisecond in all.
        for (int i = 0; i < 4; ++i) {
            if (processReal())
                return true;
            QThread::usleep(250);
        }
    }
    // A last look catches a result posted just before the pool's active count fell to zero.
    return processReal();
}

bool WalkClock::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    m_interrupted = false;
    const bool wait = flags & QEventLoop::WaitForMoreEvents;
    const bool timers = !(flags & QEventLoop::X11ExcludeTimers);
    // Without the wait flag the real dispatcher returns at once instead of blocking before the
    // timers were looked at.
    bool did = m_real->processEvents(flags & ~QEventLoop::WaitForMoreEvents);
    const Fired fired = timers ? fireDue() : Fired::None;
    // Idle timers do not count as work here. A timer of no interval is always due, and would
    // otherwise keep the clock from ever moving.
    if (fired == Fired::Timed)
        did = true;
    if (did || !wait)
        return did || fired != Fired::None;
    if (!timers)
        return m_real->processEvents(flags);
    // The thread has nothing to do but idle work (timers of no interval): the work of
    // other threads first, then the clock moves to the next timer that is due.
    if (waitForOtherThreads())
        return true;
    if (m_interrupted)
        return fired != Fired::None;
    // Only later due times count. With m_now at 1000 and timers due at 1000, 1250 and 4000, the
    // clock moves to 1250.
    qint64 next = std::numeric_limits<qint64>::max();
    for (const auto &[id, t] : m_timers)
        if (!t.firing && t.due > m_now)
            next = std::min(next, t.due);
    if (next == std::numeric_limits<qint64>::max()) {
        if (fired != Fired::None)
            return true; // idle work goes on
        return m_real->processEvents(flags); // nothing will come from the clock: wait for the world
    }
    m_now = next;
    fireDue();
    return true;
}

void WalkClock::registerSocketNotifier(QSocketNotifier *notifier)
{
    ++m_notifiers;
    m_real->registerSocketNotifier(notifier);
}

void WalkClock::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    --m_notifiers;
    m_real->unregisterSocketNotifier(notifier);
}

void WalkClock::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    // A negative interval becomes 0. Each registration takes a new order number, by which fireDue
    // tells a restarted timer from the one it replaced under the same id.
    m_timers[timerId] = Timer{object, std::max<qint64>(0, interval), timerType, m_now + std::max<qint64>(0, interval), ++m_order};
}

bool WalkClock::unregisterTimer(int timerId) { return m_timers.erase(timerId) > 0; }

bool WalkClock::unregisterTimers(QObject *object)
{
    bool any = false;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second.object == object) {
            it = m_timers.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> WalkClock::registeredTimers(QObject *object) const
{
    QList<TimerInfo> out;
    for (const auto &[id, t] : m_timers)
        if (t.object == object)
            out.append(TimerInfo(id, int(t.interval), t.type));
    return out;
}

int WalkClock::remainingTime(int timerId)
{
    const auto it = m_timers.find(timerId);
    // -1 stands for an unknown id; an overdue timer reports 0, not a negative time.
    return it == m_timers.end() ? -1 : int(std::max<qint64>(0, it->second.due - m_now));
}

void WalkClock::wakeUp() { m_real->wakeUp(); }

void WalkClock::interrupt()
{
    // The flag keeps the running processEvents from moving the clock after its wait for other
    // threads; the call below ends a block in the real dispatcher.
    m_interrupted = true;
    m_real->interrupt();
}

void WalkClock::startingUp() { m_real->startingUp(); }

void WalkClock::closingDown() { m_real->closingDown(); }
