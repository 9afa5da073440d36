/*
 * Hashes and prints frames from what they hold in memory: a value still in the file counts as the
 * null Value.
 */
#include "binary/frame.h"

namespace yurn {

static std::string keyText(const Key &k) { return k.toString(); }

static std::string lengthText(const std::optional<std::int64_t> &l) { return l ? std::to_string(*l) : "null"; }

std::size_t Frame::hash() const
{
    std::size_t h = key.hash();
    h = h * 31 + value->hash();
    // An unset length hashes as -1; the offset stays out, as operator== ignores it too.
    h = h * 31 + std::hash<std::int64_t>()(length.value_or(-1));
    return h * 31 + (deleted ? 1 : 0);
}

std::string Frame::toString() const
{
    if (deleted)
        return "Frame.deleted(key: " + keyText(key) + ", length: " + lengthText(length) + ")";
    return "Frame(key: " + keyText(key) + ", value: " + value->toString() + ", length: " + lengthText(length) +
           ", offset: " + std::to_string(offset) + ")";
}

} // namespace yurn
