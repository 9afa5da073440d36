#include "screens/home_screen/services/box_watcher.h"

#include <QPointer>

BoxWatcher::~BoxWatcher()
{
    for (auto &[listenable, id] : m_listeners)
        listenable.removeListener(id);
}

void BoxWatcher::add(yurn::BoxListenable listenable)
{
    QPointer<BoxWatcher> self(this);
    auto &entry = m_listeners.emplace_back(std::move(listenable), 0);
    entry.second = entry.first.addListener([self] {
        if (self)
            self->note();
    });
}

void BoxWatcher::note()
{
    if (m_hidden && m_hidden()) {
        m_held = true;
        return;
    }
    m_held = false;
    emit changed();
}

void BoxWatcher::release()
{
    if (!m_held)
        return;
    m_held = false;
    emit changed();
}
