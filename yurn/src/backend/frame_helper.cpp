#include "backend/frame_helper.h"

#include "binary/binary_reader_impl.h"
#include "box/keystore.h"

namespace yurn {

std::int64_t FrameHelper::framesFromBytes(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                          const TypeRegistry *registry)
{
    BinaryReaderImpl reader(bytes.data(), bytes.size(), registry);
    const bool bulk = keystore && keystore->length() == 0;
    if (bulk)
        keystore->beginBulk();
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
        auto frame = reader.readFrame();
        if (!frame)
            return static_cast<std::int64_t>(start);
        if (keystore)
            keystore->insert(std::move(*frame), false);
    }
    return -1;
}

} // namespace yurn
