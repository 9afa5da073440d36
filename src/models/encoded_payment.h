#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace yurn {
class TypeRegistry;
}

// What the sums take from an expense or income (a Payment kept on its own), read
// straight from its stored bytes without decoding it (as EncodedOrder does for orders):
// its amount, method, date and type. Texts are views into the bytes.
struct EncodedPayment {
    double amount = 0;
    std::optional<std::string_view> method;
    std::int64_t deliveryMicros = 0;
    std::optional<std::string_view> type;

    // Reads a payment's bytes as the box holds them. False when they hold no payment, or
    // a field in a form the payment's own reading would refuse or read otherwise (decode
    // it whole then).
    bool read(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry);
};
