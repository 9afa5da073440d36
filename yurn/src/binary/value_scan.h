// ValueScan: checks that bytes hold one value this version can read, without
// decoding it and without allocating: every type byte is built in or registered,
// every length stays inside the bytes, texts are UTF-8, numbers that are read as
// integers are finite, date-times are in range, and values nest at most
// BinaryReaderImpl::kMaxNesting levels. Records whose adapter declares the field
// layout (AnyAdapter::fieldLayout) are walked field by field; any other adapter's
// value is decoded once to check it.
//
// A value that passes decodes with BinaryReaderImpl::read, unless a record adapter
// refuses what it finds in its fields. A value that fails throws what the reader
// would throw: std::out_of_range, FormatError or YurnError.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yurn {

class TypeRegistry;

class ValueScan {
public:
    // `check` false only finds where values end, in bytes a checking scan has passed
    // (texts and numbers are not looked at).
    ValueScan(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry, bool check = true);

    // Checks the value at `offset`; returns where it ends.
    std::size_t value(std::size_t offset);

private:
    // at + n, or throws when the bytes end before that.
    std::size_t need(std::size_t at, std::size_t n) const
    {
        if (at > size_ || n > size_ - at) [[unlikely]]
            tooShort();
        return at + n;
    }
    [[noreturn]] static void tooShort();
    std::uint32_t u32(std::size_t at) const;
    double f64(std::size_t at) const;
    std::size_t text(std::size_t at, std::size_t n) const;
    std::size_t key(std::size_t at) const;
    std::size_t adapterValue(int type, std::size_t at);

    const std::uint8_t *data_;
    std::size_t size_;
    const TypeRegistry *registry_;
    bool check_;
    int depth_ = 0;
};

} // namespace yurn
