/*
 * Collects the keys of one box's change events through a subscription whose callback writes to a
 * shared Heard record. Completeness is judged by counting: events delivered against changes the
 * box raised since follow().
 */
#include "services/heard_keys.h"

#include "box/box.h"

void HeardKeys::follow(const std::shared_ptr<yurn::BoxImpl> &box)
{
    subscription_.cancel();
    heard_ = std::make_shared<Heard>();
    followed_ = box;
    subscribedAt_ = box->changesRaised();
    std::weak_ptr<Heard> heard = heard_;
    const std::size_t limit = limit_;
    subscription_ = box->watch([heard, limit](const yurn::BoxEvent &event) {
        const auto h = heard.lock();
        if (!h)
            return;
        ++h->delivered;
        if (h->overflow)
            return;
        if (h->keys.size() >= limit) {
            h->overflow = true;
            h->keys.clear();
            h->keys.shrink_to_fit();
            return;
        }
        h->keys.push_back(event.key);
    });
}

void HeardKeys::stop()
{
    subscription_.cancel();
    heard_.reset();
    followed_.reset();
}

bool HeardKeys::heardAll(const std::shared_ptr<yurn::BoxImpl> &box) const
{
    // With 10 changes raised at subscription and 13 now, delivered must be 3; a count of 2 means
    // one is still on its way.
    return follows(box) && !heard_->overflow && heard_->delivered == box->changesRaised() - subscribedAt_;
}

std::vector<yurn::Key> HeardKeys::take()
{
    std::vector<yurn::Key> keys;
    if (heard_)
        keys.swap(heard_->keys);
    return keys;
}

void HeardKeys::forget()
{
    if (!heard_)
        return;
    // delivered is kept, as heardAll() compares it with everything raised since follow().
    heard_->keys.clear();
    heard_->overflow = false;
}
