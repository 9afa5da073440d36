#pragma once

// The keys a box's change events named since they were last taken, for an index kept
// beside the box: while every change the box raised has been heard of, the index looks
// again at those keys only; otherwise (changes not delivered yet, too many of them to
// look at one by one, another box) it walks the box.
//
//   if (heard.follows(box) && heard.heardAll(box))
//       for (const yurn::Key &key : heard.take()) ...;   // the rows of these keys anew
//   else { heard.follows(box) ? heard.forget() : heard.follow(box); walk(box); }

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "box/change_notifier.h"
#include "util/key.h"

namespace yurn {
class BoxImpl;
}

class HeardKeys {
public:
    explicit HeardKeys(std::size_t limit = 512) : limit_(limit) {}

    // Hears the box's change events from now on (a new subscription).
    void follow(const std::shared_ptr<yurn::BoxImpl> &box);
    // Hears nothing any more.
    void stop();
    bool follows(const std::shared_ptr<yurn::BoxImpl> &box) const { return heard_ && followed_.lock() == box; }
    // Whether every change the followed box raised has been heard of, and no more than
    // the limit of keys since they were last taken.
    bool heardAll(const std::shared_ptr<yurn::BoxImpl> &box) const;
    // The keys heard since the last take (a key may come more than once).
    std::vector<yurn::Key> take();
    // Forgets the keys heard (the box is walked as it is now; changes still on their way
    // are heard when they arrive).
    void forget();

private:
    struct Heard {
        std::vector<yurn::Key> keys;
        std::uint64_t delivered = 0;
        bool overflow = false;
    };
    std::size_t limit_;
    std::weak_ptr<yurn::BoxImpl> followed_;
    std::shared_ptr<Heard> heard_;
    yurn::Subscription subscription_;
    std::uint64_t subscribedAt_ = 0; // the box's raised changes when the subscription began
};
