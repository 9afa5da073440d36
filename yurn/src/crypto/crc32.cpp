#include "crypto/crc32.h"

#include <climits>
#include <zlib.h>

namespace yurn {

std::uint32_t crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc)
{
    uLong c = crc;
    while (size > 0) {
        const uInt chunk = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
        c = ::crc32(c, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(c);
}

} // namespace yurn
