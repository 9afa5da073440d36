// Opens arbitrary bytes as a box file: the box must open, or fail with one of the
// engine's clear errors; whatever opens must open again to the same content.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yurn::test {
int replayFuzzInput(const std::uint8_t *data, std::size_t size);
}
