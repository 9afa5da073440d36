// Batches whose records are held in their written bytes afterwards (a restore's merge):
// reads give equal records, later writes and reopening work, events carry the records,
// and a failed write keeps nothing of the batch.
#include <gtest/gtest.h>

#include "box/keystore.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

class KeptEncodedTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    // The adapter is registered before the box is opened, so that stored notes can be decoded.
    // Environment and executor outlive the engine and are handed to each new one.
    void open()
    {
        engine = std::make_unique<YurnImpl>();
        engine->setEnv(env);
        engine->setExecutor(executor);
        engine->registerAdapter(std::make_shared<NoteAdapter>());
        notes = engine->openBox<Note>("notes", dir.path());
        sub = notes.watch([this](const BoxEvent &e) { events.push_back(e); });
    }
    // The subscription and the box handle are dropped before their engine is destroyed; the new
    // engine then has only the file to read from.
    void reopen()
    {
        sub = Subscription();
        notes = Box<Note>();
        engine.reset();
        open();
    }
    // Looks at the stored frame directly, because notes.get() would decode the record and change
    // the answer. A missing key gives false.
    bool heldEncoded(const Key &k) const
    {
        const Frame *f = notes.raw().keystore().store().find(k);
        return f && f->isEncoded();
    }
    // How many records the box holds in its file only.
    std::size_t heldInFile() const
    {
        std::size_t n = 0;
        for (auto *node = notes.raw().keystore().store().first(); node; node = IndexableSkipList::next(node))
            n += node->frame.isEncoded();
        return n;
    }
    // Notes "n<i>" with amounts i, every tenth with a child.
    static std::vector<std::pair<Key, std::shared_ptr<Note>>> batch(int count, double shift = 0)
    {
        // The shift moves the note's own amount but not its child's: batch(100, 1000) gives "n10"
        // the amount 1010 and a child with -10.
        std::vector<std::pair<Key, std::shared_ptr<Note>>> out;
        for (int i = 0; i < count; ++i) {
            auto n = makeNote("note " + std::to_string(i), i + shift);
            if (i % 10 == 0)
                n->children.push_back(makeNote("child", -i));
            out.emplace_back(Key("n" + std::to_string(i)), n);
        }
        return out;
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next record.
    // Children are compared one level deep.
    static void expectSame(const std::shared_ptr<Note> &got, const Note &want, const std::string &where)
    {
        ASSERT_TRUE(got) << where;
        EXPECT_EQ(got->name, want.name) << where;
        EXPECT_DOUBLE_EQ(got->amount, want.amount) << where;
        ASSERT_EQ(got->children.size(), want.children.size()) << where;
        for (std::size_t c = 0; c < want.children.size(); ++c) {
            EXPECT_EQ(got->children[c]->name, want.children[c]->name) << where;
            EXPECT_DOUBLE_EQ(got->children[c]->amount, want.children[c]->amount) << where;
        }
    }
    // Equal length plus a match for each wanted key rules out extra records, provided that want
    // names no key twice. The reads decode what they touch, so checks for encoded records have to
    // come before this call.
    void expectContent(const std::vector<std::pair<Key, std::shared_ptr<Note>>> &want, const std::string &where)
    {
        ASSERT_EQ(notes.length(), want.size()) << where;
        for (const auto &[k, n] : want)
            expectSame(notes.get(k), *n, where + " " + k.toString());
    }

    // Members are destroyed in reverse order: the subscription and the box go before the engine,
    // and the folder goes last.
    TempDir dir;
    std::shared_ptr<FaultyEnv> env = std::make_shared<FaultyEnv>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::unique_ptr<YurnImpl> engine;
    Box<Note> notes;
    Subscription sub;
    std::vector<BoxEvent> events;
};

} // namespace

TEST_F(KeptEncodedTest, RecordsAreHeldEncodedAndReadBackEqual)
{
    env->skipSync = true;
    auto written = batch(600);
    // The same key twice in one batch: the later record holds it.
    auto twice = makeNote("later", 99);
    // The batch has 601 entries for 600 keys; written holds the expected outcome, with "n5"
    // replaced by the later note.
    auto entries = written;
    entries.emplace_back(Key("n5"), twice);
    written[5].second = twice;
    notes.putAllKeepEncoded(entries);

    for (const auto &[k, n] : written)
        EXPECT_TRUE(heldEncoded(k)) << k.toString();
    EXPECT_EQ(heldInFile(), written.size());
    // The instances put left the box; a read makes a new one, bound to the box and key.
    EXPECT_FALSE(written[1].second->isInBox());
    expectContent(written, "after the batch");
    auto read = notes.get("n7");
    EXPECT_NE(read, written[7].second);
    EXPECT_EQ(read, notes.get("n7")); // decoded once, then held
    EXPECT_EQ(read->key(), Key("n7"));
    EXPECT_EQ(read->box(), notes.impl());

    // Every record of the batch was announced with its value.
    executor->runAll();
    // Events are counted by entry, not by key: 601 of them, both notes put under "n5" included, in
    // the order of the batch.
    ASSERT_EQ(events.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(events[i].key, entries[i].first);
        EXPECT_EQ(events[i].value.asObject<Note>(), entries[i].second);
    }
    // A record decoded from kept bytes can be edited and saved like one that was put; after
    // reopening, "n7" must read 70 instead of 7.
    read->amount = 70;
    read->save();

    reopen();
    written[7].second = read;
    expectContent(written, "reopened");
}

TEST_F(KeptEncodedTest, LaterWritesOverKeptRecords)
{
    env->skipSync = true;
    auto written = batch(400);
    notes.putAllKeepEncoded(written);
    auto replaced = makeNote("replaced", -1);
    // An ordinary put over a kept record leaves the new one held decoded.
    notes.put("n150", replaced);
    EXPECT_FALSE(heldEncoded("n150"));
    notes.deleteKey("n4");
    notes.deleteAll({"n8", "n9", "n200"});
    EXPECT_TRUE(heldEncoded("n201"));
    // A second kept batch over part of the first one.
    auto second = batch(100, 1000);
    // This batch covers "n0" to "n99", so the deleted "n4", "n8" and "n9" come back, "n4" with the
    // amount 1004.
    notes.putAllKeepEncoded(second);


    std::vector<std::pair<Key, std::shared_ptr<Note>>> want;
    // Of the deleted keys only "n200" stays away, which leaves 399 records: the second batch below
    // 100, the replaced "n150", and the first batch elsewhere.
    for (int i = 0; i < 400; ++i)
        if (i != 200)
            want.push_back(i < 100 ? second[i] : i == 150 ? std::make_pair(Key("n150"), replaced) : written[i]);
    expectContent(want, "after later writes");
    // Enough superseded frames to compact the file, whose kept frames are written from their bytes.
    notes.compact();
    expectContent(want, "after compaction");
    reopen();
    expectContent(want, "reopened");
    notes.clear();
    EXPECT_EQ(heldInFile(), 0u);
}

TEST_F(KeptEncodedTest, FailedWriteKeepsNothingOfTheBatch)
{
    auto first = batch(300);
    notes.putAllKeepEncoded(first);
    auto decoded = makeNote("decoded", 1);
    notes.put("plain", decoded);
    const auto bytes = readBytes(dir.file("notes.yurn"));
    const std::size_t heldBefore = heldInFile();

    struct Fault {
        const char *name;
        bool failWrite, failSync;
    };
    // The second round starts from whatever the first failure left, so a box damaged by the failed
    // write would show there as well.
    for (const Fault c : {Fault{"write fails", true, false}, Fault{"sync fails", false, true}}) {
        // Both hooks are set in each round, which also takes away the fault of the round before.
        env->beforeWrite = c.failWrite ? std::function<void(const std::string &)>(injectedFault) : nullptr;
        env->beforeSync = c.failSync ? std::function<void(const std::string &)>(injectedFault) : nullptr;
        // The keys are those of the first batch with amounts 500 higher, so a leaked "n1" would
        // read 501 instead of 1. The two entries added below cover a record held decoded and a key
        // the box does not have.
        auto attempt = batch(300, 500);
        attempt.emplace_back(Key("plain"), makeNote("over", 2));
        attempt.emplace_back(Key("fresh"), makeNote("fresh", 3));
        EXPECT_THROW(notes.putAllKeepEncoded(attempt), FileError) << c.name;
        // At most, not equal: reading "n1" further down decodes it, so the second round may find
        // one encoded record fewer than the 300 counted at the start.
        EXPECT_LE(heldInFile(), heldBefore) << c.name << ": nothing of the failed batch is held in the file";
        EXPECT_FALSE(notes.containsKey("fresh")) << c.name;
        // Compares pointers: the box must still hold the very instance put before, not an equal
        // copy.
        EXPECT_EQ(notes.get("plain"), decoded) << c.name;
        EXPECT_TRUE(decoded->isInBox()) << c.name;
        expectSame(notes.get("n1"), *first[1].second, c.name);
        EXPECT_FALSE(attempt[1].second->isInBox()) << c.name;
        // A failed sync can come after the bytes were written, so the file must also be back at
        // its former content, byte for byte.
        EXPECT_EQ(readBytes(dir.file("notes.yurn")), bytes) << c.name;
    }
    // The environment passes to the next engine in reopen(), so its faults are removed first.
    env->beforeWrite = nullptr;
    env->beforeSync = nullptr;
    reopen();
    auto want = first;
    want.emplace_back(Key("plain"), decoded);
    expectContent(want, "reopened");
}
