#include "crypto/crc32.h"

#include <libdeflate.h>

namespace yurn {

// libdeflate's CRC-32 is zlib's (same polynomial, same start and end), worked out with
// the processor's carry-less multiply where it has one: several times zlib's speed,
// which every frame read at opening and every record read from its box file pays.
std::uint32_t crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc)
{
    return libdeflate_crc32(crc, data, size);
}

} // namespace yurn
