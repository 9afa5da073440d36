// The engine's glue to Qt's event loop.
//
// QtExecutor runs the engine's posted work (delivery of change events) in a later
// step of the Qt event loop of the thread that owns it:
//
//   yurn::Yurn::setExecutor(std::make_shared<QtExecutor>());
//
// BoxListenableObject is a box's listenable as a QObject: it emits changed() once
// per change of the box while it exists (a list screen rebuilds on it).
//
//   auto *watch = new BoxListenableObject(orders.impl(), this);
//   connect(watch, &BoxListenableObject::changed, this, &OrderList::rebuild);
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "box/box.h"
#include "util/executor.h"

class QtExecutor : public QObject, public yurn::Executor {
    Q_OBJECT
public:
    explicit QtExecutor(QObject *parent = nullptr) : QObject(parent) {}
    void post(std::function<void()> task) override;
};

class BoxListenableObject : public QObject {
    Q_OBJECT
public:
    explicit BoxListenableObject(std::shared_ptr<yurn::BoxImpl> box, QObject *parent = nullptr);
    template <class E>
    explicit BoxListenableObject(const yurn::Box<E> &box, QObject *parent = nullptr)
        : BoxListenableObject(box.impl(), parent)
    {
    }

    const std::shared_ptr<yurn::BoxImpl> &box() const { return box_; }

signals:
    // One change of the box: the key (as text) and whether it was removed.
    void changed();
    void keyChanged(const QString &key, bool removed);

private:
    std::shared_ptr<yurn::BoxImpl> box_;
    yurn::Subscription subscription_;
};
