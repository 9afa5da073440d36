// CRC-32 of IEEE 802.3 (zlib's): the checksum of every frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yurn {

std::uint32_t crc32(const std::uint8_t *data, std::size_t size, std::uint32_t crc = 0);

} // namespace yurn
