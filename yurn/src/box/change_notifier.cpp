/*
 * Keeps listeners by id in a State block and delivers raised events to them in tasks posted to the
 * executor. The notifier owns the State; subscriptions and posted tasks refer to it weakly, so
 * they may outlive the notifier and then do nothing. A task carries ids, not functions, and looks
 * each one up when its turn comes, which lets a cancellation take effect between raising and
 * delivery.
 */
#include "box/change_notifier.h"

#include <vector>

namespace yurn {

struct ChangeNotifier::State {
    std::shared_ptr<Executor> executor;
    std::map<int, Listener> listeners;
    int nextId = 1;
    bool closed = false;
    std::uint64_t raised = 0;
};

namespace {
ChangeNotifier::State *stateOf(const std::weak_ptr<void> &w, std::shared_ptr<void> &keep)
{
    keep = w.lock();
    return static_cast<ChangeNotifier::State *>(keep.get());
}
} // namespace

Subscription::Subscription(Subscription &&other) noexcept : state_(std::move(other.state_)), id_(other.id_)
{
    other.id_ = -1;
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // Drops the registration held so far; otherwise its listener would stay in the map with no
        // Subscription left to cancel it.
        cancel();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = -1;
    }
    return *this;
}

void Subscription::cancel()
{
    std::shared_ptr<void> keep;
    if (auto *s = stateOf(state_, keep))
        s->listeners.erase(id_);
    state_.reset();
    id_ = -1;
}

bool Subscription::isActive() const
{
    std::shared_ptr<void> keep;
    auto *s = stateOf(state_, keep);
    return s && !s->closed && s->listeners.count(id_) > 0;
}

ChangeNotifier::ChangeNotifier(std::shared_ptr<Executor> executor) : state_(std::make_shared<State>())
{
    state_->executor = std::move(executor);
}

ChangeNotifier::~ChangeNotifier() { close(); }

void ChangeNotifier::notify(const Key &key, const Value &value)
{
    // Counted before the early return, so events nobody hears, even after close, still raise the
    // count.
    ++state_->raised;
    if (state_->closed || state_->listeners.empty() || !state_->executor)
        return;
    std::vector<int> ids;
    ids.reserve(state_->listeners.size());
    for (const auto &[id, l] : state_->listeners)
        ids.push_back(id);
    std::weak_ptr<State> weak = state_;
    state_->executor->post([weak, ids = std::move(ids), event = BoxEvent{key, value}]() {
        for (int id : ids) {
            // Locked and checked anew for each id: the listener just run may have closed or
            // destroyed the notifier.
            auto s = weak.lock();
            if (!s || s->closed)
                return;
            auto it = s->listeners.find(id);
            if (it == s->listeners.end())
                continue;
            Listener listener = it->second; // may unsubscribe itself while running
            listener(event);
        }
    });
}

Subscription ChangeNotifier::watch(Listener listener)
{
    // Ids are not reused, so a pending task cannot reach a later listener through an old id.
    const int id = state_->nextId++;
    state_->listeners.emplace(id, std::move(listener));
    return Subscription(std::weak_ptr<void>(std::static_pointer_cast<void>(state_)), id);
}

void ChangeNotifier::close()
{
    state_->closed = true;
    state_->listeners.clear();
}

std::uint64_t ChangeNotifier::raisedCount() const { return state_->raised; }

bool ChangeNotifier::isClosed() const { return state_->closed; }

bool ChangeNotifier::hasListeners() const { return !state_->listeners.empty(); }

} // namespace yurn
