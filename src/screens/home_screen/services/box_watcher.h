#pragma once

#include <QObject>

#include <list>
#include <utility>

#include "box/box.h"

// Tells a view when any of the boxes it shows has changed, so it can rebuild. The
// engine delivers the changes in a later turn of the event loop. Listening stops when
// the watcher is destroyed.
class BoxWatcher : public QObject {
    Q_OBJECT
public:
    explicit BoxWatcher(QObject *parent = nullptr) : QObject(parent) {}
    ~BoxWatcher() override;

    template <class E>
    void watch(yurn::Box<E> box)
    {
        if (box && box.isOpen())
            add(box.listenable());
    }

signals:
    void changed();

private:
    void add(yurn::BoxListenable listenable);
    // A list keeps each listenable at one address while it is subscribed.
    std::list<std::pair<yurn::BoxListenable, int>> m_listeners;
};
