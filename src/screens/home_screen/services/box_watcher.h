#pragma once

#include <QObject>

#include <functional>
#include <list>
#include <utility>

#include "box/box.h"

// Tells a view when any of the boxes it shows has changed, so it can rebuild. The
// engine delivers the changes in a later turn of the event loop. Listening stops when
// the watcher is destroyed.
//
// A view that is costly to rebuild can have its changes held while nobody sees it (a
// page behind another, such as the order history behind the restore screen while
// thousands of records are merged a batch at a time): they are told once, when the view
// lets them go (as it is shown again).
class BoxWatcher : public QObject {
    Q_OBJECT
public:
    explicit BoxWatcher(QObject *parent = nullptr) : QObject(parent) {}
    ~BoxWatcher() override;

    // Changes are held while `hidden` says so.
    void holdWhile(std::function<bool()> hidden) { m_hidden = std::move(hidden); }
    // Tells the changes held, once.
    void release();
    // A change the view shows from elsewhere (a setting it lists by): told, or held, as
    // a box's change is.
    void note();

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
    std::function<bool()> m_hidden;
    bool m_held = false; // a change waits for release
    // A list keeps each listenable at one address while it is subscribed.
    std::list<std::pair<yurn::BoxListenable, int>> m_listeners;
};
