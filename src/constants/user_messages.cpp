#include "constants/user_messages.h"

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
} // namespace

void setSnackSink(SnackSink s) { sink() = std::move(s); }

void showSnack(QObject *context, const QString &message, SnackType type)
{
    // Work done off the window's thread (a backup being written) shows its messages on
    // the window's thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QPointer<QObject> guarded(context);
        const bool hadContext = context != nullptr;
        QMetaObject::invokeMethod(app, [guarded, hadContext, message, type] {
            if (hadContext && !guarded)
                return; // the view that asked has gone
            showSnack(guarded.data(), message, type);
        }, Qt::QueuedConnection);
        return;
    }
    if (sink())
        sink()(context, message, type);
    else
        QTextStream(stdout) << enumText(type) << ": " << message << Qt::endl;
}

} // namespace UserMessages
