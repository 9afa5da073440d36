// ChangeNotifier: a box's stream of BoxEvents. Each event is handed, through the
// engine's executor, to the listeners that were subscribed when it was raised,
// in a later step of the event loop, never inside the call that raised it;
// events arrive in the order raised. Destroying or cancelling a Subscription
// stops delivery to it at once, also of events already raised.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "box/box_event.h"
#include "util/executor.h"

namespace yurn {

class ChangeNotifier;

class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel();
    bool isActive() const;

private:
    friend class ChangeNotifier;
    Subscription(std::weak_ptr<void> state, int id) : state_(std::move(state)), id_(id) {}
    std::weak_ptr<void> state_;
    int id_ = -1;
};

class ChangeNotifier {
public:
    using Listener = std::function<void(const BoxEvent &)>;

    explicit ChangeNotifier(std::shared_ptr<Executor> executor);
    ~ChangeNotifier();

    void notify(const Key &key, const Value &value);
    Subscription watch(Listener listener);
    // How many changes have been raised since the box was opened, listened to or not: a
    // listener that has been handed as many events since it subscribed as this count grew
    // has heard of every change so far.
    std::uint64_t raisedCount() const;
    // Ends the stream: no further events are delivered.
    void close();
    bool isClosed() const;
    bool hasListeners() const;

    struct State; // shared with subscriptions

private:
    std::shared_ptr<State> state_;
};

} // namespace yurn
