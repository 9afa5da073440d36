/*
 * Bridges the engine to Qt: posted tasks become queued calls, box events become signals.
 */
#include "qt_executor.h"

#include <QMetaObject>

void QtExecutor::post(std::function<void()> task)
{
    // Queued even on the owning thread, so post never runs the task itself.
    QMetaObject::invokeMethod(this, [task = std::move(task)]() { task(); }, Qt::QueuedConnection);
}

BoxListenableObject::BoxListenableObject(std::shared_ptr<yurn::BoxImpl> box, QObject *parent)
    : QObject(parent), box_(std::move(box))
{
    QPointer<BoxListenableObject> self(this);
    subscription_ = box_->watch([self](const yurn::BoxEvent &event) {
        // Null once the QObject is destroyed; later events are dropped.
        if (!self)
            return;
        emit self->keyChanged(QString::fromStdString(event.key.toString()), event.value.isNull());
        emit self->changed();
    });
}
