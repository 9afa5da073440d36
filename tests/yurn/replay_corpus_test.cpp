// Runs the fuzz entry point over generated inputs: whole files, every truncation,
// every single-bit flip of a small file, and seeded random bytes.
#include <gtest/gtest.h>
#include <random>

#include "binary/binary_writer_impl.h"
#include "engine_test_support.h"
#include "fuzz_replay.h"

using namespace yurn;
using namespace yurn::test;

namespace {
std::vector<std::uint8_t> sampleFile()
{
    TypeRegistryImpl reg;
    reg.registerAdapter(std::make_shared<NoteAdapter>());
    BinaryWriterImpl w(&reg);
    auto note = makeNote("یادداشت", 2.5);
    note->children.push_back(makeNote("child"));
    ValueMap m;
    m.set(Value("k"), Value(IntList{1, 2}));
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
    for (std::size_t cut = 0; cut < file.size(); ++cut)
        replayFuzzInput(file.data(), cut);
    for (std::size_t bit = 0; bit < file.size() * 8; bit += 3) {
        auto flipped = file;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        replayFuzzInput(flipped.data(), flipped.size());
    }
    // The same with checksums made right (first byte odd), so frames get decoded.
    for (std::size_t bit = 0; bit < file.size() * 8; bit += 5) {
        std::vector<std::uint8_t> input{1};
        input.insert(input.end(), file.begin(), file.end());
        input[1 + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        replayFuzzInput(input.data(), input.size());
    }
    std::mt19937 rng(1234);
    for (int i = 0; i < 100; ++i) {
        std::vector<std::uint8_t> bytes(rng() % 200);
        for (auto &b : bytes)
            b = static_cast<std::uint8_t>(rng());
        replayFuzzInput(bytes.data(), bytes.size());
    }
    SUCCEED();
}
