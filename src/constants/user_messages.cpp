/*
 * Routes a short message to one of three process-wide sinks: a notice tries the notice sink and
 * falls back to a snack, and a snack tries the detailed sink, then the plain one, then the
 * console. A snack asked for on another thread is first queued to the application's thread.
 */
#include "constants/user_messages.h"
#include "constants/user_notices.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextStream>
#include <QThread>

namespace UserMessages {

namespace {
SnackSink &sink()
{
    static SnackSink s;
    return s;
}
DetailedSnackSink &detailedSink()
{
    static DetailedSnackSink s;
    return s;
}
NoticeSink &noticeSink()
{
    static NoticeSink s;
    return s;
}
} // namespace

// Both snack setters clear the notice sink, so setNoticeSink has to be called after them.
void setSnackSink(SnackSink s)
{
    sink() = std::move(s);
    detailedSink() = nullptr;
    noticeSink() = nullptr;
}

void setDetailedSnackSink(DetailedSnackSink s)
{
    detailedSink() = std::move(s);
    sink() = nullptr;
    noticeSink() = nullptr;
}

void setNoticeSink(NoticeSink s) { noticeSink() = std::move(s); }

void showNotice(QObject *context, const QString &kind, const QString &message, SnackType type)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Off the application's thread the notice goes on as a snack, which makes the thread hop but
    // drops the kind.
    if (noticeSink() && (!app || QThread::currentThread() == app->thread()))
        noticeSink()(context, kind, message, type);
    else
        showSnack(context, message, type);
}

void showSnack(QObject *context, const QString &message, SnackType type, const QString &detail)
{
    // Work done off the window's thread (a backup being written) shows its messages on
    // the window's thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The pointer turns null if the context dies before the queued call runs; hadContext tells
        // that from a call made without a context, which is still shown.
        QPointer<QObject> guarded(context);
        const bool hadContext = context != nullptr;
        QMetaObject::invokeMethod(app, [guarded, hadContext, message, type, detail] {
            if (hadContext && !guarded)
                return; // the view that asked has gone
            showSnack(guarded.data(), message, type, detail);
        }, Qt::QueuedConnection);
        return;
    }
    if (detailedSink())
        detailedSink()(context, message, detail, type);
    else if (sink())
        sink()(context, message, type);
    else
        QTextStream(stdout) << enumText(type) << ": " << message << (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')) << Qt::endl;
}

} // namespace UserMessages
