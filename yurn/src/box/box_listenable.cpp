#include "box/box_listenable.h"

#include "box/box.h"

namespace yurn {

int BoxListenable::addListener(std::function<void()> listener)
{
    if (listeners_->empty()) {
        std::weak_ptr<Listeners> weak = listeners_;
        subscription_ = box_->watch([weak](const BoxEvent &) {
            auto listeners = weak.lock();
            if (!listeners)
                return;
            const Listeners snapshot = *listeners; // listeners may change the list
            for (const auto &[id, l] : snapshot)
                l();
        });
    }
    const int id = nextId_++;
    listeners_->emplace_back(id, std::move(listener));
    return id;
}

void BoxListenable::removeListener(int id)
{
    for (auto it = listeners_->begin(); it != listeners_->end(); ++it) {
        if (it->first == id) {
            listeners_->erase(it);
            break;
        }
    }
    if (listeners_->empty())
        subscription_.cancel();
}

} // namespace yurn
