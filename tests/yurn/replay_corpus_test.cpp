// Runs the fuzz entry point over generated inputs: whole files, every truncation,
// every single-bit flip of a small file, and seeded random bytes.
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "binary/binary_writer_impl.h"
#include "crypto/crc32.h"
#include "engine_test_support.h"
#include "fuzz_replay.h"

using namespace yurn;
using namespace yurn::test;

namespace {
std::vector<std::uint8_t> sampleFile()
{
    TypeRegistryImpl reg;
    reg.registerAdapter(std::make_shared<NoteAdapter>());
    // The writer holds a pointer to the registry, so the registry is declared first and outlives
    // it.
    BinaryWriterImpl w(&reg);
    auto note = makeNote("یادداشت", 2.5);
    note->children.push_back(makeNote("child"));
    ValueMap m;
    m.set(Value("k"), Value(IntList{1, 2}));
    // The frames mix integer and text keys, nested and empty values, and a deletion of the earlier
    // "txt", so cuts and flips land in many kinds of data.
    for (const Frame &f : {Frame(0, true), Frame("txt", "value"), Frame(7, Value(m)), Frame(1, Value::object(note)),
                           Frame::deletion("txt"), Frame(2, Value(DateTime::utc(1'000'000))),
                           Frame(3, Value(BigInt::parse("-99"))), Frame(4, Value(DoubleList{})),
                           Frame(5, Value(IntList{})), Frame(6, Value(Bytes{}))})
        w.writeFrame(f);
    auto b = w.toBytes();
    return {b.begin(), b.end()};
}
} // namespace

TEST(ReplayCorpus, GeneratedInputsOpenOrFailCleanly)
{
    const auto file = sampleFile();
    replayFuzzInput(file.data(), file.size());
    // Starts at 0, the empty file, and stops one byte short, as the whole file has just been run.
    for (std::size_t cut = 0; cut < file.size(); ++cut)
        replayFuzzInput(file.data(), cut);
    // A step of 3 shares no factor with 8, so the flips move through all eight bit positions: bits
    // 0, 3 and 6 of the first byte, then 1, 4 and 7 of the second.
    for (std::size_t bit = 0; bit < file.size() * 8; bit += 3) {
        auto flipped = file;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        replayFuzzInput(flipped.data(), flipped.size());
    }
    // The same with checksums made right (first byte odd), so frames get decoded.
    for (std::size_t bit = 0; bit < file.size() * 8; bit += 5) {
        std::vector<std::uint8_t> input{1};
        input.insert(input.end(), file.begin(), file.end());
        // The extra 1 skips the leading byte, which must stay odd. Bit 10, for example, flips mask
        // 4 in input[2], the file's second byte.
        input[1 + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        replayFuzzInput(input.data(), input.size());
    }
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    for (int i = 0; i < 100; ++i) {
        // Lengths run from 0 to 199, so an empty input can occur.
        std::vector<std::uint8_t> bytes(rng() % 200);
        for (auto &b : bytes)
            b = static_cast<std::uint8_t>(rng());
        replayFuzzInput(bytes.data(), bytes.size());
    }
    // Nothing is compared: the test passes by getting here without a crash or an escaped
    // exception.
    SUCCEED();
}

namespace {

// A frame under integer key 1 holding `payload`, with right length and checksum.
std::vector<std::uint8_t> craftedFrame(const std::vector<std::uint8_t> &payload, std::uint32_t length = 0)
{
    // The first four bytes are room for the length, filled in below; the other five hold the key.
    std::vector<std::uint8_t> f{0, 0, 0, 0, 0, 1, 0, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    // The length counts the four checksum bytes not yet appended: a payload of 2 bytes gives 9 + 2
    // + 4 = 15.
    const auto real = static_cast<std::uint32_t>(f.size() + 4);
    // A `length` of 0 means "use the real one"; another value is stored as given, even when it is
    // false.
    const std::uint32_t stored = length ? length : real;
    std::memcpy(f.data(), &stored, 4);
    // Computed after the length is in place, because the checksum covers it; a false length thus
    // still comes with a matching checksum.
    const std::uint32_t crc = crc32(f.data(), f.size());
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return f;
}

std::vector<std::uint8_t> f64(double d)
{
    std::vector<std::uint8_t> b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

} // namespace

// Files crafted against the reader: each opens, or fails with a clear error, and never
// brings the process down.
TEST(ReplayCorpus, CraftedFilesOpenOrFailCleanly)
{
    std::vector<std::pair<const char *, std::vector<std::uint8_t>>> corpus;
    {
        std::vector<std::uint8_t> deep;
        // Each round opens a list of one element, and the next round's list is that element. A
        // reader that calls itself per level would go 50,000 calls deep.
        for (int i = 0; i < 50000; ++i)
            deep.insert(deep.end(), {10, 1, 0, 0, 0});
        // The innermost list still needs its one element, so the nesting is well formed and only
        // its depth is unusual.
        deep.push_back(0);
        corpus.emplace_back("50,000 nested lists", craftedFrame(deep));
        std::vector<std::uint8_t> maps;
        // Here the sixth byte is the entry's key, and the next map is its value.
        for (int i = 0; i < 50000; ++i)
            maps.insert(maps.end(), {11, 1, 0, 0, 0, 0});
        maps.push_back(0);
        corpus.emplace_back("50,000 nested maps", craftedFrame(maps));
    }
    {
        // The count is stored low byte first: 0x0186A0 is 100,000. Unlike the huge counts further
        // down, it is true, and the keys all differ.
        std::vector<std::uint8_t> map{11, 0xA0, 0x86, 0x01, 0}; // 100,000 entries
        for (int i = 0; i < 100000; ++i) {
            map.push_back(1);
            const auto k = f64(i);
            map.insert(map.end(), k.begin(), k.end());
            map.push_back(0);
        }
        corpus.emplace_back("map of 100,000 entries", craftedFrame(map));
    }
    // 8.64e15 milliseconds are 100,000,000 days; the first two values lie one millisecond past
    // that on either side. 1e300 does not even fit a 64-bit integer, so the range must be checked
    // before converting.
    for (double ms : {8.64e15 + 1, -8.64e15 - 1, 1e300, -1e300}) {
        std::vector<std::uint8_t> date{18};
        const auto b = f64(ms);
        date.insert(date.end(), b.begin(), b.end());
        date.push_back(1);
        corpus.emplace_back("date-time out of range", craftedFrame(date));
        std::vector<std::uint8_t> plain{16};
        plain.insert(plain.end(), b.begin(), b.end());
        corpus.emplace_back("date-time without zone out of range", craftedFrame(plain));
    }
    // The count claims 4,294,967,295 bytes and one follows, so a reader has to compare it with
    // what is left before it reserves memory.
    corpus.emplace_back("text of 4 GB", craftedFrame({4, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}));
    corpus.emplace_back("list of 4 G values", craftedFrame({10, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    corpus.emplace_back("text list of 4 G texts", craftedFrame({9, 0xFF, 0xFF, 0xFF, 0xFF}));
    // 0x1FFFFFFF numbers of eight bytes each come to 4,294,967,288 bytes, just below 2^32.
    corpus.emplace_back("integer list of 4 G numbers", craftedFrame({6, 0xFF, 0xFF, 0xFF, 0x1F}));
    corpus.emplace_back("reference list of 4 G keys", craftedFrame({12, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'b', 0}));
    corpus.emplace_back("frame length beyond the file", craftedFrame({3, 1}, 0xFFFFFFF0));
    // The length of 3 is right for "x12", so only parsing the digits can reject it.
    corpus.emplace_back("big integer that is no number", craftedFrame({17, 3, 'x', '1', '2'}));
    for (const auto &[name, bytes] : corpus) {
        // Adds the entry's name to a failure reported inside the replay.
        SCOPED_TRACE(name);
        // A leading odd byte makes the replay keep the checksums right and drop it.
        std::vector<std::uint8_t> input{1};
        input.insert(input.end(), bytes.begin(), bytes.end());
        replayFuzzInput(input.data(), input.size());
    }
}
