/*
 * Fans a box's change events out to argument-free listeners through one shared subscription,
 * opened by the first listener added and cancelled when none remain. With an executor, a burst of
 * events collapses into one posted pass.
 */
#include "box/box_listenable.h"

#include "box/box.h"
#include "util/executor.h"

namespace yurn {

int BoxListenable::addListener(std::function<void()> listener)
{
    if (listeners_->empty()) {
        // Weak, so the subscription's callback does not keep the list alive; a pass posted before
        // the list went does nothing.
        std::weak_ptr<Listeners> weak = listeners_;
        auto run = [weak] {
            auto listeners = weak.lock();
            if (!listeners)
                return;
            const Listeners snapshot = *listeners; // listeners may change the list
            for (const auto &[id, l] : snapshot)
                l();
        };
        std::shared_ptr<Executor> executor = box_->executor();
        auto pending = std::make_shared<bool>(false);
        subscription_ = box_->watch([run, executor, pending](const BoxEvent &) {
            if (!executor) {
                run();
                return;
            }
            // The events already queued arrive before this step: one call for all.
            if (*pending)
                return;
            *pending = true;
            executor->post([run, pending] {
                *pending = false;
                // The flag is cleared first, so a change event arriving while listeners run posts
                // another pass.
                run();
            });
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
            // A pass already under way still calls this listener from its snapshot.
            listeners_->erase(it);
            break;
        }
    }
    if (listeners_->empty())
        subscription_.cancel();
}

} // namespace yurn
