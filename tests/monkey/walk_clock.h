#pragma once

// The walk's own time. A walk replays from its seed only when nothing it sees depends on
// how fast the machine runs: a snack bar that hides after three seconds, a search that
// waits for typing to pause, a slide between pages, a long press. So the main thread's
// timers and animations run on a clock of the walk's own instead of the real one: the
// clock stands still while the thread has work, and when the thread would wait it jumps
// to the next timer that is due and fires it. Work of other threads (the global thread
// pool) is waited for in real time before the clock moves, so its results land at the
// same point of the walk every time.
//
// install() must be called before the QApplication is made; the animations and the
// program's clock (Clock) follow once the application exists (follow()).

#include <QAbstractEventDispatcher>
#include <QDateTime>

#include <atomic>
#include <map>

class WalkClock : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    // Makes the clock the main thread's event dispatcher; call before QApplication exists.
    static WalkClock *install();
    // The installed clock, or null when walks run on real time.
    static WalkClock *instance();

    // Milliseconds of the walk's time since the clock was made.
    qint64 now() const { return m_now; }
    // Puts the program on the walk's time: "now" (Clock) is `start` plus the walk's time,
    // and every frame of an animation moves it by one frame's length of the walk's time.
    // Call once the application exists.
    void follow(const QDateTime &start);

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;
    void startingUp() override;
    void closingDown() override;

private:
    WalkClock();

    struct Timer {
        QObject *object;
        qint64 interval;
        Qt::TimerType type;
        qint64 due;
        quint64 order; // registration order: ties fire in it
        bool firing = false;
    };

    // Sends the events of the timers due now, each once, earliest first: Timed when one
    // with an interval fired, Idle when only timers of no interval did.
    enum class Fired { None, Idle, Timed };
    Fired fireDue();
    // Real events: posted events, window-system events, sockets.
    bool processReal();
    // Waits in real time while other threads still work for this one; true when
    // something arrived meanwhile.
    bool waitForOtherThreads();

    QAbstractEventDispatcher *m_real;
    std::map<int, Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_order = 0;
    int m_notifiers = 0;
    std::atomic<bool> m_interrupted = false;
};
