/*
 * Replays one fuzz input through the engine: the bytes, with new checksums if the first byte asks
 * for them, become a box file that is opened, read, given one more record, closed and opened
 * again. Both readings must agree, apart from the added record, or the process aborts. An input
 * refused with one of the four caught exceptions counts as passed. Runs in one process share a
 * folder, which is emptied at the end of a run.
 */
#include "fuzz_replay.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <cstring>

#include "crypto/crc32.h"
#include "engine_test_support.h"

namespace yurn::test {

namespace {
const std::string &fuzzFolder()
{
    static TempDir dir;
    return dir.path();
}

std::vector<std::pair<std::string, Value>> contentOf(Box<Value> &box)
{
    std::vector<std::pair<std::string, Value>> out;
    box.raw().forEach([&](const Key &k, const Value &v) {
        // The prefix keeps an integer key apart from a string key of the same text: 1 gives "i1",
        // "1" gives "s1".
        out.emplace_back((k.isInt() ? "i" : "s") + k.toString(), v);
        return true;
    });
    return out;
}
} // namespace

// With an odd first byte, the rest of the input gets right checksums, so that the
// fuzzer reaches the decoding of frames instead of stopping at their checksums.
std::vector<std::uint8_t> withChecksums(const std::uint8_t *data, std::size_t size)
{
    // An even first byte leaves the input whole, that byte included, so wrong checksums get tried
    // too; an odd one is only a switch and is dropped.
    if (size == 0 || (data[0] & 1) == 0)
        return {data, data + size};
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    std::size_t pos = 0;
    while (pos + 8 <= bytes.size()) {
        std::uint32_t length;
        std::memcpy(&length, bytes.data() + pos, 4);
        // A length counts its own 4 bytes and the 4 of the checksum, so below 8 the loop stops and
        // length - 4 cannot wrap. Given 20 bytes with lengths 12 and 8, checksums land at offsets
        // 8 and 16.
        if (length < 8 || length > bytes.size() - pos)
            break;
        const std::uint32_t crc = yurn::crc32(bytes.data() + pos, length - 4);
        std::memcpy(bytes.data() + pos + length - 4, &crc, 4);
        pos += length;
    }
    return bytes;
}

int replayFuzzInput(const std::uint8_t *data, std::size_t size)
{
    const std::string folder = fuzzFolder();
    {
        const auto bytes = withChecksums(data, size);
        std::ofstream out(folder + "/fuzz.yurn", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static auto env = [] {
        auto e = std::make_shared<FaultyEnv>();
        e->skipSync = true;
        return e;
    }();
    YurnImpl engine;
    engine.setEnv(env);
    engine.setErrorHook([](const std::string &, const std::string &) {});
    engine.registerAdapter(std::make_shared<NoteAdapter>());
    bool opened = false;
    std::vector<std::pair<std::string, Value>> first;
    try {
        auto box = engine.openBox("fuzz", folder);
        opened = true;
        first = contentOf(box);
        box.put("after", Value(1));
        box.close();
    } catch (const YurnError &) {
    } catch (const std::out_of_range &) {
    } catch (const FormatError &) {
    } catch (const TypeError &) {
    }
    if (opened) {
        // This opening stands outside the try: once a file has opened, an exception here leaves
        // the function instead of counting as a refusal.
        auto again = engine.openBox("fuzz", folder);
        auto second = contentOf(again);
        second.erase(std::remove_if(second.begin(), second.end(), [](const auto &e) { return e.first == "safter"; }),
                     second.end());
        // Records come back as new objects; their text form is compared.
        bool same = second.size() == first.size();
        for (std::size_t i = 0; same && i < first.size(); ++i)
            same = first[i].first == second[i].first && first[i].second.toString() == second[i].second.toString();
        if (!same) {
            std::cerr << "a box that opened reads differently when opened again\n";
            std::abort();
        }
        again.close();
    }
    for (const auto &e : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(e.path());
    return 0;
}

} // namespace yurn::test

#ifdef YURN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return yurn::test::replayFuzzInput(data, size);
}
#endif
