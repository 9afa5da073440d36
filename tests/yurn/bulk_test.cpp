// Large batches and large boxes: the key index filled in bulk (sorted and linked in one
// pass), replays that outgrow the index's first size, the two ways a box file is read
// at opening, and the batch check that skips sorting objects met in address order.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

#include "box/keystore.h"
#include "crypto/crc32.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

struct BulkCase {
    const char *name;
    std::vector<Key> keys;
};

// Texts whose UTF-8 byte order differs from their UTF-16 order, and texts that share
// their first eight bytes, so that the sort cannot decide on its byte prefixes alone.
std::vector<BulkCase> bulkCases()
{
    std::vector<BulkCase> cases;
    BulkCase ints{"integers", {}};
    // 7919 and 100003 share no factor, so the 3000 keys are distinct, and they come out of order:
    // k = 12 gives 95028, then k = 13 gives 102947 % 100003 = 2944.
    for (std::int64_t k = 0; k < 3000; ++k)
        ints.keys.emplace_back(k * 7919 % 100003);
    // The largest integer key that the format accepts. The 0 after it repeats the key from k = 0,
    // so the list also has to replace a frame.
    ints.keys.emplace_back(std::int64_t{4294967295});
    ints.keys.emplace_back(std::int64_t{0});
    cases.push_back(ints);

    BulkCase texts{"texts sharing long prefixes", {}};
    // k and k + 1000 give the same text, since both have the same parity: 7 and 1007 both make
    // "customer-007-b". That leaves 1000 texts, met twice.
    for (int k = 0; k < 2000; ++k)
        texts.keys.emplace_back("customer-00" + std::to_string(k % 1000) + (k % 2 ? "-b" : ""));
    texts.keys.emplace_back("");
    // Exactly the eight bytes that the longer texts begin with, so only its length places it
    // before them.
    texts.keys.emplace_back("customer");
    cases.push_back(texts);

    BulkCase wide{"non-ASCII texts", {}};
    // The first two pieces, U+1F600 and U+FF21, change places between the two orders: in UTF-8 the
    // byte EF comes before F0, but in UTF-16 the surrogate D83D comes before FF21.
    const char *pieces[] = {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1", "\xD8\xB3", "a", "Z", "\xE2\x82\xAC", "\xDB\xB1"};
    for (int k = 0; k < 1500; ++k) {
        std::string s;
        // The four base-7 digits of k pick the pieces, lowest digit first: k = 8 gives pieces 1,
        // 1, 0, 0. As 7^4 = 2401 is more than 1500, no text repeats.
        for (int i = 0, v = k; i < 4; ++i, v /= 7)
            s += pieces[v % 7];
        wide.keys.emplace_back(s);
    }
    cases.push_back(wide);

    BulkCase mixed{"integers and texts", {}};
    for (int k = 0; k < 1500; ++k) {
        // The same digits go in as an integer and as a text. They must stay two keys, with the
        // integers ordered before the texts.
        mixed.keys.emplace_back(std::int64_t{k} * 13);
        mixed.keys.emplace_back(std::to_string(k * 13));
    }
    cases.push_back(mixed);
    return cases;
}

} // namespace

TEST(IndexableSkipList, BulkFillOrdersEveryKindOfKey)
{
    for (const auto &c : bulkCases()) {
        SCOPED_TRACE(c.name);
        // A fixed seed, so that a failing order of insertion can be repeated.
        std::mt19937 rng(11);
        std::vector<Key> shuffled = c.keys;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);

        IndexableSkipList list;
        // The reference for the whole test: a std::set ordered by KeyLess, which is changed
        // together with the list and at the end gives both the expected order and the expected
        // length.
        std::set<Key, KeyLess> model;
        auto insert = [&](const Key &k, int v) {
            list.insert(Frame(k, v));
            model.insert(k);
        };
        auto remove = [&](const Key &k) {
            // remove must tell truly whether the key was there, even for a key still waiting in
            // the bulk fill or one whose duplicate was removed a moment ago.
            EXPECT_EQ(list.remove(k).has_value(), model.erase(k) > 0);
        };
        // A few keys are linked before the bulk fill, so that both are merged.
        const std::size_t before = shuffled.size() / 10;
        for (std::size_t i = 0; i < before; ++i)
            insert(shuffled[i], static_cast<int>(i));
        list.beginBulk();
        // Far fewer than the keys that follow (at least 1350), so the fill has to go on past what
        // was reserved.
        list.reserve(64);
        for (std::size_t i = before; i < shuffled.size(); ++i)
            insert(shuffled[i], static_cast<int>(i));
        // Removed while waiting (some for good, some put back) and replaced.
        for (std::size_t i = before; i < shuffled.size(); i += 5)
            remove(shuffled[i]);
        // Steps of 10 hit every second key removed above: the one at before + 10 comes back with
        // the value -1, the one at before + 5 is not put back here.
        for (std::size_t i = before; i < shuffled.size(); i += 10)
            insert(shuffled[i], -1);
        list.endBulk();

        const std::vector<Key> expected(model.begin(), model.end());
        // These two checks stop the test on failure because the walk below uses its running count
        // as an index into expected.
        ASSERT_TRUE(list.checkInvariants());
        ASSERT_EQ(list.length(), expected.size());
        std::size_t i = 0;
        for (auto *n = list.first(); n; n = IndexableSkipList::next(n), ++i)
            ASSERT_EQ(n->key(), expected[i]) << i;
        // Looking up by position takes another path than following next, so it is sampled
        // separately; 97 keeps the number of lookups small.
        for (std::size_t p = 0; p < expected.size(); p += 97)
            EXPECT_EQ(list.getNodeAt(p)->key(), expected[p]);
        // The index keeps working normally afterwards.
        list.insert(Frame(Key("zzz-after"), 1));
        // Taking out the first key right after adding a new one tests that ordinary changes find
        // the links and positions that the bulk fill left behind.
        list.remove(expected.front());
        EXPECT_TRUE(list.checkInvariants());
    }
}

TEST(IndexableSkipList, KeysRemovedForGoodInBulkAreGone)
{
    IndexableSkipList list;
    list.beginBulk();
    for (int k = 0; k < 300; ++k)
        list.insert(Frame(k, k));
    // Removes 0, 3, 6 and so on up to 297, which is 100 of the 300 keys. The 200 left start with
    // key 1.
    for (int k = 0; k < 300; k += 3)
        EXPECT_TRUE(list.remove(k).has_value());
    // Key 0 went in the loop above, so a second removal in the same bulk fill must find nothing.
    EXPECT_FALSE(list.remove(0).has_value());
    list.endBulk();
    EXPECT_TRUE(list.checkInvariants());
    EXPECT_EQ(list.length(), 200u);
    EXPECT_EQ(list.find(0), nullptr);
    EXPECT_EQ(list.getNodeAt(0)->key(), Key(1));
}

// ---------------------------------------------------------------- boxes

class BulkBoxTest : public ::testing::Test {
protected:
    // Box name and folder stay the same within a test, so a second engine opening the box reads
    // the file that the first one wrote.
    Box<Value> open(YurnImpl &engine) { return engine.openBox("bulk", dir.path()); }
    TempDir dir;
};

TEST_F(BulkBoxTest, ReplayOfManySmallFramesMatchesWhatWasWritten)
{
    // Small frames: far more keys than the index is first sized for at opening.
    std::map<std::string, std::int64_t> model;
    {
        YurnImpl engine;
        auto box = open(engine);
        // With no strategy to compact by, overwritten and deleted entries are left for the replay
        // to work through.
        box.raw().setCompactionStrategy(nullptr);
        std::mt19937 rng(5);
        for (int batch = 0; batch < 12; ++batch) {
            std::vector<std::pair<Key, Value>> entries;
            // Batches 0, 3, 6 and 9 have 900 entries and the other eight have 40, in all 3920 puts
            // on 2500 possible keys, so overwriting is certain.
            const int size = batch % 3 == 0 ? 900 : 40; // large batches take the bulk path
            for (int i = 0; i < size; ++i) {
                const std::string k = "k" + std::to_string(rng() % 2500);
                const auto v = static_cast<std::int64_t>(rng() % 1000);
                entries.emplace_back(k, v);
                // A key drawn twice in one batch keeps its last value, and putAll has to agree.
                model[k] = v;
            }
            box.raw().putAll(entries);
            std::vector<Key> gone;
            // Some of these keys may be absent or drawn twice; deleteAll must pass over them just
            // as erase does on the map.
            for (int i = 0; i < 60; ++i) {
                const std::string k = "k" + std::to_string(rng() % 2500);
                gone.emplace_back(k);
                model.erase(k);
            }
            box.deleteAll(gone);
        }
        box.close();
    }
    YurnImpl engine;
    auto box = open(engine);
    ASSERT_EQ(box.length(), model.size());
    EXPECT_TRUE(box.raw().keystore().store().checkInvariants());
    std::size_t i = 0;
    // The map sorts by bytes, which for these ASCII texts is also the key order ("k10" before
    // "k9"), so the running index i is the position that keyAt must know.
    for (const auto &[k, v] : model) {
        EXPECT_EQ(box.get(k), Value(v)) << k;
        EXPECT_EQ(box.raw().keyAt(i++), Key(k));
    }
}

TEST_F(BulkBoxTest, BothWaysOfReadingTheFileGiveTheSameBox)
{
    {
        YurnImpl engine;
        auto box = open(engine);
        std::vector<std::pair<Key, Value>> entries;
        // Lengths run from 0 to 49 and start again, so empty texts are among the values.
        for (int i = 0; i < 500; ++i)
            entries.emplace_back(i, std::string(static_cast<std::size_t>(i % 50), 'x'));
        box.raw().putAll(entries);
        box.close();
    }
    // The plain file layer maps the file; the wrapped one reads it through readAt.
    YurnImpl mapped;
    auto a = open(mapped);
    std::vector<Value> viaMap = a.values();
    a.close();
    YurnImpl read;
    // The environment has to be set before the box is opened, as the file is read during opening.
    read.setEnv(std::make_shared<FaultyEnv>());
    auto b = open(read);
    EXPECT_EQ(b.values(), viaMap);
    // Without the count, two boxes that both came back empty would pass as equal.
    EXPECT_EQ(viaMap.size(), 500u);
    b.close();

    const auto bytes = readBytes(dir.file("bulk.yurn"));
    for (const auto &env : {Env::posix(), std::shared_ptr<Env>(std::make_shared<FaultyEnv>())}) {
        auto f = env->open(dir.file("bulk.yurn"), Env::Mode::Read);
        auto contents = f->readAll();
        // std::equal below reads as many bytes from the second range as the first one has, so the
        // sizes must match before it runs.
        ASSERT_EQ(contents->bytes().size(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), contents->bytes().begin()));
        EXPECT_EQ(crc32(contents->bytes().data(), contents->bytes().size()), crc32(bytes.data(), bytes.size()));
    }
    // An empty file is a case of its own, because mmap refuses a length of zero; readAll must
    // still give contents, with no bytes in them.
    writeBytes(dir.file("empty.bin"), {});
    auto empty = Env::posix()->open(dir.file("empty.bin"), Env::Mode::Read)->readAll();
    EXPECT_TRUE(empty->bytes().empty());
}

TEST_F(BulkBoxTest, BatchCheckFindsRepeatedObjectsInAnyAddressOrder)
{
    YurnImpl engine;
    engine.registerAdapter(std::make_shared<NoteAdapter>());
    auto notes = engine.openBox<Note>("notes", dir.path());
    struct Case {
        const char *name;
        bool falling;
        bool repeatFirst;
    };
    const Case cases[] = {{"rising, distinct", false, false},
                          {"falling, distinct", true, false},
                          {"rising, first again at the end", false, true},
                          {"falling, first again at the end", true, true}};
    int base = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Note>> fresh;
        for (int i = 0; i < 40; ++i)
            fresh.push_back(makeNote("n" + std::to_string(i)));
        // Comparing shared_ptrs compares the addresses they hold, so this puts the notes in rising
        // address order whatever the allocator did.
        std::sort(fresh.begin(), fresh.end());
        if (c.falling)
            std::reverse(fresh.begin(), fresh.end());
        // The repeat stands at index 40, far from its first place at index 0, so comparing
        // neighbours for equality would miss it. In the rising case it breaks the order with a
        // fall, in the falling case with a rise.
        if (c.repeatFirst)
            fresh.push_back(fresh.front());
        std::vector<std::pair<Key, std::shared_ptr<Note>>> entries;
        // The keys differ even for the repeated note, so a refusal can only come from the object.
        // Starting each case 100 higher keeps its keys apart from the last case's, which the
        // length check relies on.
        for (std::size_t i = 0; i < fresh.size(); ++i)
            entries.emplace_back(base + static_cast<int>(i), fresh[i]);
        base += 100;
        const std::size_t before = notes.length();
        if (c.repeatFirst) {
            EXPECT_THROW(notes.putAll(entries), YurnError);
            EXPECT_EQ(notes.length(), before); // refused before anything changed
            // The refused batch must not leave its notes marked as belonging to the box either.
            EXPECT_FALSE(fresh.front()->isInBox());
        } else {
            notes.putAll(entries);
            EXPECT_EQ(notes.length(), before + fresh.size());
            EXPECT_TRUE(fresh.back()->isInBox());
        }
    }
}

TEST(IndexableSkipList, RemovingKeysFromTheMiddleKeepsTheOrder)
{
    struct Case {
        const char *name;
        std::vector<Key> keys;
    };
    // The keys are listed in key order, because the list is compared with them position by
    // position.
    const Case cases[] = {
        {"texts", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
        {"integers", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"integers and texts", {1, 2, 3, 4, 5, 6, "1", "2", "3", "4", "5", "6"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int attempt = 0; attempt < 20; ++attempt) { // levels are drawn at random
            IndexableSkipList list;
            for (const Key &k : c.keys)
                list.insert(Frame(k, 0));
            std::vector<Key> left = c.keys;
            // The indexes refer to c.keys, which does not change, so earlier removals don't shift
            // them. In the mixed case they take out "2", 4, "4" and 6, so an integer and the text
            // with the same digits both go.
            for (std::size_t i : {7u, 3u, 9u, 5u}) {
                EXPECT_TRUE(list.remove(c.keys[i]).has_value());
                left.erase(std::find(left.begin(), left.end(), c.keys[i]));
                ASSERT_TRUE(list.checkInvariants());
            }
            ASSERT_EQ(list.length(), left.size());
            for (std::size_t p = 0; p < left.size(); ++p)
                EXPECT_EQ(list.getNodeAt(p)->key(), left[p]);
        }
    }
}

TEST_F(BulkBoxTest, DeletedTextKeysLeaveTheRestInOrder)
{
    YurnImpl engine;
    auto box = open(engine);
    box.raw().putAll({{"apple", 1}, {"banana", 2}, {"cherry", 3}, {"date", 4}, {"elder", 5}, {"fig", 6}});
    box.deleteKey("cherry");
    box.deleteKey("elder");
    const std::vector<Key> expected{"apple", "banana", "date", "fig"};
    EXPECT_EQ(box.keys(), expected);
    // With "cherry" gone, "date" moves up from position 3 to position 2.
    EXPECT_EQ(box.getAt(2), Value(4));
    box.close();
    // A new engine has to reach the same keys from the file alone, deletions included.
    YurnImpl again;
    auto reopened = open(again);
    EXPECT_EQ(reopened.keys(), expected);
}

TEST_F(BulkBoxTest, BatchLargerThanItsFirstFrameForetellsReadsBackWhole)
{
    // The batch's buffer is sized from its first frame; here the first frame is tiny and
    // the rest are large, so the buffer outgrows its estimate and the size from which
    // buffers are mapped on their own, and the file is read back the same way at opening.
    std::vector<std::pair<Key, Value>> entries;
    entries.emplace_back(Key("a"), Value(std::int64_t{1}));
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        // Lengths lie between 20000 and 24999, about 6.75 million bytes for 300 texts. The fixed
        // seed makes the total the same on each run, which the size check further down depends on.
        std::string text(20000 + rng() % 5000, ' ');
        // Random letters make a shifted or misplaced stretch of the file visible; in texts of
        // blanks it could go unnoticed.
        for (char &c : text)
            c = static_cast<char>('a' + rng() % 26);
        entries.emplace_back(Key("k" + std::to_string(i)), Value(std::move(text)));
    }
    {
        YurnImpl engine;
        auto box = open(engine);
        box.raw().putAll(entries);
        ASSERT_EQ(box.length(), entries.size());
        box.close();
    }
    ASSERT_GT(readBytes(dir.file("bulk.yurn")).size(), std::size_t(6) << 20);
    // The same file is opened twice, first with the default environment and then with the wrapped
    // one, and both must give back what was put in.
    for (const bool throughReads : {false, true}) {
        YurnImpl engine;
        if (throughReads)
            engine.setEnv(std::make_shared<FaultyEnv>());
        auto box = open(engine);
        ASSERT_EQ(box.length(), entries.size()) << throughReads;
        for (const auto &[k, v] : entries)
            EXPECT_EQ(box.get(k), v) << k.toString() << " " << throughReads;
        box.close();
    }
}
