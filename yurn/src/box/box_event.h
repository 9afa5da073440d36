// BoxEvent: one change of a box's content in memory. value is null when the key
// was removed (a put of a null value looks the same).
#pragma once

#include "util/value.h"

namespace yurn {

struct BoxEvent {
    Key key;
    Value value;
    friend bool operator==(const BoxEvent &a, const BoxEvent &b) { return a.key == b.key && a.value == b.value; }
    std::size_t hash() const { return 0x6b7a1e3dU ^ key.hash() ^ value.hash(); }
};

} // namespace yurn
