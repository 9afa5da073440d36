#include "backend/frame_helper.h"

#include <cstring>
#include <string_view>

#include "binary/binary_reader_impl.h"
#include "box/keystore.h"

namespace yurn {

namespace {

// The hash of the key of the frame that starts at `at`, read straight from the
// bytes; false when they hold no whole key there.
bool peekKeyHash(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t &hash)
{
    const std::size_t left = bytes.size() - at;
    if (left < 6)
        return false;
    const std::uint8_t *key = bytes.data() + at + 4;
    if (key[0] == 0 && left >= 9) {
        std::uint32_t k;
        std::memcpy(&k, key + 1, 4);
        hash = Key::hashOfInt(k);
        return true;
    }
    if (key[0] == 1 && left >= 6u + key[1]) {
        hash = Key::hashOfText(std::string_view(reinterpret_cast<const char *>(key + 2), key[1]));
        return true;
    }
    return false;
}

} // namespace

std::int64_t FrameHelper::framesFromBytes(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                          const TypeRegistry *registry)
{
    BinaryReaderImpl reader(bytes.data(), bytes.size(), registry);
    const bool bulk = keystore && keystore->length() == 0;
    // Room in the key index for a key per 512 bytes of file: most boxes hold larger
    // records than that, so the index rarely has to grow while it is filled.
    if (bulk)
        keystore->beginBulk(bytes.size() / 512);
    struct EndBulk {
        Keystore *keystore;
        ~EndBulk()
        {
            if (keystore)
                keystore->endBulk();
        }
    } endBulk{bulk ? keystore : nullptr};
    while (reader.availableBytes() > 0) {
        const std::size_t start = reader.offset();
        // The index slot of the key arrives while the frame is checked and decoded.
        if (std::size_t hash; keystore && peekKeyHash(bytes, start, hash))
            keystore->store().prefetch(hash);
        auto frame = reader.readFrame();
        if (!frame)
            return static_cast<std::int64_t>(start);
        if (keystore)
            keystore->insert(std::move(*frame), false);
    }
    return -1;
}

} // namespace yurn
