// BoxListenable: listeners without arguments that run after the changes of a box.
// Changes delivered together (the keys of one putAll, or puts made one after the other
// before the event loop turns) wake the listeners once, in the step after the last of
// them, so a view rebuilds once per batch and not once per record.
// The first listener subscribes to the box's events, the last removal cancels the
// subscription; events raised while no listener was registered are not delivered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "box/change_notifier.h"

namespace yurn {

class BoxImpl;

class BoxListenable {
public:
    explicit BoxListenable(std::shared_ptr<BoxImpl> box) : box_(std::move(box)) {}

    const std::shared_ptr<BoxImpl> &value() const { return box_; }
    // Returns an id for removeListener. Adding the same function twice registers it twice.
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    bool isListening() const { return subscription_.isActive(); }
    std::size_t listenerCount() const { return listeners_->size(); }

private:
    using Listeners = std::vector<std::pair<int, std::function<void()>>>;
    std::shared_ptr<BoxImpl> box_;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    Subscription subscription_;
    int nextId_ = 1;
};

} // namespace yurn
