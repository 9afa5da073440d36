// A box whose file is replaced, deleted or cut from outside while the box is open (a
// sync or backup tool writing a file of its own and renaming it over the box's, a
// person emptying the folder, a file cut short), and large writes under damage from
// outside. Every save acknowledged is found at the next start, a file found at the box's
// place is kept beside it, and the engine tells which box, once per event.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backend/frame_helper.h"
#include "engine_test_support.h"
#include "power_cut_env.h"

using namespace yurn;
using namespace yurn::test;
using Bytes8 = std::vector<std::uint8_t>;

namespace {

Value valueOf(std::int64_t k, int generation = 0)
{
    return Value("order " + std::to_string(k) + " of " + std::to_string(generation) + std::string(200, 'x'));
}

// The program with its box "orders" open, in a process of its own, driven one command
// at a time; each command is answered once it is done (a save once it is acknowledged).
// The process ends by SIGKILL, so nothing is written at its end that a crash would not
// write.
class RunningStore {
public:
    static constexpr std::int64_t kFailed = -1;

    explicit RunningStore(const std::string &folder)
    {
        int commands[2], answers[2];
        if (::pipe(commands) != 0 || ::pipe(answers) != 0)
            throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("no fork");
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(answers[0]);
            serve(folder, commands[0], answers[1]);
            ::_exit(0);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        to_ = commands[1];
        from_ = answers[0];
    }
    ~RunningStore() { kill(); }

    // 'f': put records 0 to 999 in one batch; answers the records acknowledged.
    // 'p': put the next record; answers the records acknowledged.
    // 'c': look at every open box's file (the program came back to the front); answers
    //      the boxes written back.
    // 'h': answers the file-change reports so far.
    // 'n': answers the records the file kept by the last write-back holds that the box
    //      does not.
    std::int64_t ask(char command)
    {
        std::int64_t answer = kFailed;
        if (::write(to_, &command, 1) != 1 || ::read(from_, &answer, sizeof answer) != sizeof answer)
            ADD_FAILURE() << "the store process is gone";
        return answer;
    }

    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(to_);
        ::close(from_);
        pid_ = 0;
    }

private:
    static void serve(const std::string &folder, int in, int out)
    {
        YurnImpl engine;
        std::int64_t changes = 0, foundNotHeld = 0;
        engine.setFileChangeHook([&](const FileChangeReport &r) {
            ++changes;
            foundNotHeld = static_cast<std::int64_t>(r.foundRecordsNotHeld);
        });
        auto box = engine.openBox("orders", folder);
        std::int64_t next = 0;
        for (char c; ::read(in, &c, 1) == 1;) {
            std::int64_t answer = kFailed;
            try {
                switch (c) {
                case 'f': {
                    std::vector<std::pair<Key, Value>> all;
                    for (std::int64_t k = 0; k < 1000; ++k)
                        all.emplace_back(Key(k), valueOf(k));
                    box.putAll(all);
                    answer = next = 1000;
                    break;
                }
                case 'p':
                    box.put(next, valueOf(next));
                    answer = ++next;
                    break;
                case 'c': answer = static_cast<std::int64_t>(engine.checkBoxFiles()); break;
                case 'h': answer = changes; break;
                case 'n': answer = foundNotHeld; break;
                default: break;
                }
            } catch (...) {
                answer = kFailed;
            }
            report(out, answer);
        }
    }

    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
};

// Files in a folder whose names start with `prefix`.
std::vector<std::string> filesStarting(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder))
        return names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().starts_with(prefix))
            names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether another holder has the lock file locked.
bool lockedElsewhere(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

} // namespace

// The box file is replaced by rename (another file written and renamed over it), or it
// is deleted, or the whole folder goes, while the program runs; then the program saves,
// or only comes back to the front. At the next start every acknowledged save is there
// with its own value, the file found at the box's place lies beside it as it was, the
// lock is the running program's again, and the engine told of it once.
TEST(BoxFileSwapTest, EveryAcknowledgedSaveSurvivesTheBoxFileReplacedOrDeletedUnderARunningStore)
{
    struct Case {
        const char *name;
        enum { replaced, deleted, folderRemoved } change;
        char then; // 'p' a save, 'c' the program comes back to the front
    };
    const std::vector<Case> cases = {
        {"replaced by rename, then a save", Case::replaced, 'p'},
        {"replaced by rename, then back to the front", Case::replaced, 'c'},
        {"deleted, then a save", Case::deleted, 'p'},
        {"deleted, then back to the front", Case::deleted, 'c'},
        {"the folder removed with its lock file, then a save", Case::folderRemoved, 'p'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, elsewhere;
        const std::string folder = dir.path() + "/db";
        const std::string path = folder + "/orders.yurn";
        // What a sync tool puts in the box's place: the same box, as another machine had it.
        {
            YurnImpl other;
            auto box = other.openBox("orders", elsewhere.path());
            for (std::int64_t k = 0; k < 3; ++k)
                box.put(k, Value("from the other machine " + std::to_string(k)));
            box.close();
        }
        const Bytes8 replacement = readBytes(elsewhere.file("orders.yurn"));

        RunningStore store(folder);
        ASSERT_EQ(store.ask('f'), 1000);
        switch (c.change) {
        case Case::replaced: ASSERT_EQ(::rename(elsewhere.file("orders.yurn").c_str(), path.c_str()), 0); break;
        case Case::deleted: ASSERT_EQ(::unlink(path.c_str()), 0); break;
        case Case::folderRemoved: std::filesystem::remove_all(folder); break;
        }
        std::int64_t acknowledged = 1000;
        if (c.then == 'p') {
            acknowledged = store.ask('p');
            ASSERT_EQ(acknowledged, 1001);
            EXPECT_EQ(store.ask('p'), 1002) << "the next save goes on as usual";
            acknowledged = 1002;
        } else {
            EXPECT_EQ(store.ask('c'), 1);
            EXPECT_EQ(store.ask('c'), 0) << "looked at again: nothing more to do";
        }
        EXPECT_EQ(store.ask('h'), 1) << "told once";
        EXPECT_TRUE(lockedElsewhere(folder + "/orders.lock")) << "the running program holds its lock";
        store.kill();

        YurnImpl restarted;
        std::vector<DamageReport> damages;
        restarted.setDamageHook([&](const DamageReport &r) { damages.push_back(r); });
        auto box = restarted.openBox("orders", folder);
        EXPECT_TRUE(damages.empty());
        EXPECT_EQ(box.length(), static_cast<std::size_t>(acknowledged));
        std::int64_t right = 0;
        for (std::int64_t k = 0; k < acknowledged; ++k)
            right += box.containsKey(k) && box.get(k) == valueOf(k);
        EXPECT_EQ(right, acknowledged) << "acknowledged saves found with their values at the next start";

        const std::vector<std::string> found = filesStarting(folder, "orders.yurn.found_");
        if (c.change == Case::replaced) {
            EXPECT_EQ(found.size(), 1u);
            for (const std::string &f : found) {
                EXPECT_TRUE(f.ends_with(".bak")) << f;
                EXPECT_EQ(readBytes(f), replacement) << "the file found in the box's place is kept as it was";
            }
        } else {
            EXPECT_TRUE(found.empty());
        }
        EXPECT_TRUE(filesStarting(folder, "orders.yurnc").empty());
        box.close();
    }
}

namespace {

class BoxFileCutTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void fresh()
    {
        errors.clear();
        changes.clear();
        damages.clear();
        engine = std::make_unique<YurnImpl>();
        engine->setErrorHook([this](const std::string &t, const std::string &m) { errors.push_back(t + ": " + m); });
        engine->setFileChangeHook([this](const FileChangeReport &r) { changes.push_back(r); });
        engine->setDamageHook([this](const DamageReport &r) { damages.push_back(r); });
    }
    Box<Value> open() { return engine->openBox("box", dir.path()); }
    std::string file() const { return dir.file("box.yurn"); }

    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
    std::vector<std::string> errors;
    std::vector<FileChangeReport> changes;
    std::vector<DamageReport> damages;
};

} // namespace

// Another process cuts the box file in half while the program holds records: some read
// (decoded) since the opening, some saved since, the rest still only in the file. The
// next write, a compaction with nothing to drop, or the program coming back to the front
// writes what the box holds at the file's real end: at the next start every record the
// box held is there, the file has no hole, and only records whose bytes only the cut
// half held are gone (told as lost).
TEST_F(BoxFileCutTest, AfterACutTheHeldRecordsAreWrittenOutAtTheFilesRealEnd)
{
    constexpr std::int64_t kStored = 300;
    struct Case {
        const char *name;
        std::function<void(Box<Value> &)> then;
        bool wrote; // key 5000 was put
    };
    const std::vector<Case> cases = {
        {"the next write", [](Box<Value> &box) { box.put(5000, valueOf(5000)); }, true},
        {"a compaction with nothing to drop", [](Box<Value> &box) { box.compact(); }, false},
        {"back to the front", [this](Box<Value> &) { EXPECT_EQ(engine->checkBoxFiles(), 1u); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        fresh();
        {
            auto box = open();
            for (std::int64_t k = 0; k < kStored; ++k)
                box.put(k, valueOf(k));
            box.close();
        }
        fresh();
        auto box = open();
        for (std::int64_t k = 200; k < kStored; ++k)
            ASSERT_EQ(box.get(k), valueOf(k)); // read: held decoded from now on
        for (std::int64_t k = 1000; k < 1050; ++k)
            box.put(k, valueOf(k)); // saved since the opening
        ASSERT_EQ(box.raw().deletedEntries(), 0u) << "nothing to drop";
        const auto half = std::filesystem::file_size(file()) / 2;
        // The records of keys 0..199 that only the file holds and whose frames end past
        // the cut are gone with it.
        std::size_t lost = 0;
        {
            const Bytes8 bytes = readBytes(file());
            for (std::int64_t k = 0; k < 200; ++k) {
                const std::string text = valueOf(k).asString();
                const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
                ASSERT_NE(at, bytes.end());
                lost += static_cast<std::size_t>(at - bytes.begin()) + text.size() + 4 > half;
            }
        }
        ASSERT_GT(lost, 0u);
        ASSERT_LT(lost, 200u);
        inChild([&] { ASSERT_EQ(::truncate(file().c_str(), static_cast<off_t>(half)), 0); });

        c.then(box);
        const auto gone = [&](std::int64_t k) { return k < 200 && static_cast<std::size_t>(k) >= 200 - lost; };
        for (std::int64_t k = 0; k < 200; ++k) {
            if (gone(k))
                EXPECT_THROW(box.get(k), UnreadableRecordError) << k;
            else
                EXPECT_EQ(box.get(k), valueOf(k)) << k;
        }
        // Told once: which box, that its file was cut, how many records were lost.
        EXPECT_EQ(changes.size(), 1u);
        for (const FileChangeReport &r : changes) {
            EXPECT_EQ(r.change, FileChangeReport::Change::cut);
            EXPECT_EQ(r.boxName, "box");
            EXPECT_TRUE(r.error.empty()) << r.error;
            EXPECT_TRUE(r.foundPath.empty());
            EXPECT_EQ(r.recordsLost, lost);
        }
        box.close();

        fresh();
        auto again = open();
        EXPECT_TRUE(damages.empty()) << "no hole, nothing to repair";
        EXPECT_EQ(again.length(), kStored - lost + 50 + (c.wrote ? 1 : 0));
        std::size_t kept = 0, expected = 0;
        for (std::int64_t k = 0; k < 5001; ++k) {
            const bool held = (k < kStored && !gone(k)) || (k >= 1000 && k < 1050) || (c.wrote && k == 5000);
            expected += held;
            kept += held && again.containsKey(k) && again.get(k) == valueOf(k);
        }
        EXPECT_EQ(kept, expected) << "every record the box held is there at the next start";
        again.close();
    }
}

// A write that cannot put the box's records back in place (the disk is full) fails with
// the reason and leaves memory as it was; once there is room the next write puts
// everything back and goes through.
TEST_F(BoxFileCutTest, AWriteThatCannotPutTheFileBackFailsAndTheNextOneDoes)
{
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    bool full = true;
    env->beforeWrite = [&](const std::string &path) {
        if (full && path.ends_with(".yurnc"))
            throw FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    engine->setEnv(env);
    auto box = open();
    for (std::int64_t k = 0; k < 10; ++k)
        box.put(k, valueOf(k));
    ASSERT_EQ(::unlink(file().c_str()), 0);

    try {
        box.put(10, valueOf(10));
        ADD_FAILURE() << "acknowledged into a file no name points to";
    } catch (const YurnError &e) {
        EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"box\""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(box.containsKey(10));
    EXPECT_THROW(box.put(11, valueOf(11)), YurnError);
    ASSERT_EQ(changes.size(), 1u) << "the failure is told once";
    EXPECT_NE(changes[0].error.find("No space left"), std::string::npos);

    full = false;
    box.put(10, valueOf(10));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[1].error.empty());
    EXPECT_EQ(changes[1].change, FileChangeReport::Change::deleted);
    box.close();
    fresh();
    auto again = open();
    EXPECT_EQ(again.length(), 11u);
    EXPECT_EQ(again.get(10), valueOf(10));
    again.close();
}

// ---------------------------------------------------------------- large writes

// A large write goes in batches of at most 1000 records and about 2 MB, each a durable
// write of its own; a deletion of many keys too.
TEST_F(BoxFileCutTest, ALargeWriteGoesInBoundedBatches)
{
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    int appends = 0;
    env->beforeWrite = [&](const std::string &path) { appends += path.ends_with("box.yurn"); };
    engine->setEnv(env);
    auto box = open();
    box.raw().setCompactionStrategy(nullptr);
    struct Case {
        const char *name;
        std::size_t records, valueBytes;
        int batches;
    };
    for (const Case &c : std::vector<Case>{{"2500 small records", 2500, 100, 3},
                                           {"1000 records", 1000, 100, 1},
                                           {"900 records of 5 KB", 900, 5000, 3}}) {
        SCOPED_TRACE(c.name);
        appends = 0;
        std::vector<Frame> frames;
        for (std::size_t k = 0; k < c.records; ++k)
            frames.emplace_back(Key(static_cast<std::int64_t>(k)), Value(std::string(c.valueBytes, 'v')));
        box.raw().putFramesInBatches(std::move(frames));
        EXPECT_EQ(appends, c.batches);
        EXPECT_EQ(box.length(), c.records);
        std::vector<Key> keys;
        for (std::size_t k = 0; k < c.records; ++k)
            keys.emplace_back(static_cast<std::int64_t>(k));
        appends = 0;
        box.deleteAllInBatches(keys);
        EXPECT_EQ(appends, static_cast<int>((c.records + 999) / 1000));
        EXPECT_EQ(box.length(), 0u);
    }
    box.close();
}

// The box file cut from outside inside a large write: written a bounded batch at a time,
// it loses the records of the batch the cut fell in that lie before the cut (at most one
// batch); written as one batch, it loses all of them.
TEST_F(BoxFileCutTest, ACutInsideALargeWriteCostsAtMostOneBatch)
{
    constexpr std::int64_t kRecords = 10000;
    struct Case {
        const char *name;
        bool bounded;
        std::size_t kept;
    };
    for (const Case &c : std::vector<Case>{{"in bounded batches", true, 5000}, {"as one batch", false, 0}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        fresh();
        std::int64_t cutAt = 0;
        {
            auto box = open();
            std::vector<std::pair<Key, Value>> all;
            for (std::int64_t k = 0; k < kRecords; ++k)
                all.emplace_back(Key(k), valueOf(k));
            if (c.bounded) {
                std::vector<Frame> frames;
                for (auto &[k, v] : all)
                    frames.emplace_back(k, v);
                box.raw().putFramesInBatches(std::move(frames));
            } else {
                box.putAll(all);
            }
            box.close();
        }
        {
            // Inside the frame of record 5500, in the sixth of ten batches.
            const Bytes8 bytes = readBytes(file());
            const std::string text = valueOf(5500).asString();
            const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
            ASSERT_NE(at, bytes.end());
            cutAt = at - bytes.begin();
        }
        ASSERT_EQ(::truncate(file().c_str(), static_cast<off_t>(cutAt)), 0);
        fresh();
        auto box = open();
        EXPECT_EQ(box.length(), c.kept);
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(c.kept); k += 7)
            ASSERT_EQ(box.get(k), valueOf(k)) << k;
        ASSERT_EQ(damages.size(), 1u);
        EXPECT_TRUE(damages[0].tornBatch);
        box.close();
    }
}

// A large write whose third batch fails: the first two stay written and durable, the
// error says how many records they held, memory holds what the file holds.
TEST_F(BoxFileCutTest, ALargeWriteThatFailsPartWaySaysHowManyRecordsWereWritten)
{
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    int appends = 0;
    env->beforeWrite = [&](const std::string &path) {
        if (path.ends_with("box.yurn") && ++appends == 3)
            throw FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    engine->setEnv(env);
    auto box = open();
    std::vector<Frame> frames;
    for (std::int64_t k = 0; k < 2500; ++k)
        frames.emplace_back(Key(k), valueOf(k));
    try {
        box.raw().putFramesInBatches(std::move(frames));
        ADD_FAILURE() << "no failure";
    } catch (const PartialWriteError &e) {
        EXPECT_EQ(e.written(), 2000u);
        EXPECT_EQ(e.total(), 2500u);
        EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
    }
    EXPECT_EQ(box.length(), 2000u);
    box.close();
    fresh();
    auto again = open();
    EXPECT_EQ(again.length(), 2000u);
    EXPECT_EQ(again.get(1999), valueOf(1999));
    again.close();

    // A failure of the first batch passes on as it is: nothing was written.
    fresh();
    engine->setEnv(env);
    auto third = open();
    std::vector<Frame> one;
    for (std::int64_t k = 3000; k < 3010; ++k)
        one.emplace_back(Key(k), valueOf(k));
    appends = 2;
    EXPECT_THROW(third.raw().putFramesInBatches(std::move(one)), FileError);
    EXPECT_EQ(third.length(), 2000u);
    third.close();
}

// ---------------------------------------------------------------- one writer

namespace {

// A second copy of the program opening a box of the store in this process.
// How many of the keys 0 to n-1 the box holds with the values the first copy saved.
template <class Box>
std::int64_t recordsAsSaved(Box &box, std::int64_t n)
{
    std::int64_t right = 0;
    for (std::int64_t k = 0; k < n; ++k)
        right += box.containsKey(k) && box.get(k) == valueOf(k);
    return right;
}

bool secondCopyOpens(const std::string &folder, const std::string &box)
{
    try {
        YurnImpl second;
        auto opened = second.openBox(box, folder);
        opened.put(std::string("second copy"), Value("written by the second copy"));
        opened.close();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// The box's lock file is removed from outside (a cleaning or sync tool), or every file
// of the folder is deleted, while the program runs; a second copy is started then. It
// opens no box of the store, creates no file there and writes nothing; the running
// program takes its lock again before its next save and every acknowledged save is
// found at the next start.
TEST(OneWriterTest, ASecondCopyNeverOpensABoxWhoseLockFileWentFromOutside)
{
    struct Case {
        const char *name;
        bool everyFile;
    };
    for (const Case &c : {Case{"the lock file removed", false}, Case{"every file of the folder deleted", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.path() + "/db";
        RunningStore store(folder);
        ASSERT_EQ(store.ask('f'), 1000);
        if (c.everyFile) {
            for (const auto &e : std::filesystem::directory_iterator(folder))
                std::filesystem::remove(e.path());
        } else {
            ASSERT_EQ(::unlink((folder + "/orders.lock").c_str()), 0);
        }
        EXPECT_FALSE(secondCopyOpens(folder, "orders")) << "the second copy opened the box the first one holds";
        EXPECT_FALSE(secondCopyOpens(folder, "bills")) << "the second copy opened a box of the store the first one holds";
        EXPECT_TRUE(filesStarting(folder, "bills").empty()) << "the second copy created a box";
        EXPECT_EQ(store.ask('p'), 1001);
        EXPECT_EQ(store.ask('p'), 1002);
        EXPECT_TRUE(lockedElsewhere(folder + "/orders.lock")) << "the running program took its lock again";
        store.kill();

        YurnImpl restarted;
        auto box = restarted.openBox("orders", folder);
        EXPECT_EQ(box.length(), 1002u);
        EXPECT_FALSE(box.containsKey(std::string("second copy")));
        EXPECT_EQ(recordsAsSaved(box, 1002), 1002);
        box.close();
    }
}

// The whole folder is removed while the program runs, and with it the store's lock file
// beside it (a cleaning tool). A second copy started then is refused all the same. A
// program the store's own locks cannot reach (a copy on another machine sharing the
// folder) that takes the box's lock in the folder made anew and puts its own box file
// there holds the box now: the first copy refuses its writes with the reason instead of
// writing its file back over the other's.
TEST(OneWriterTest, ABoxAnotherProgramHoldsNowIsNeverWrittenAgain)
{
    TempDir dir, elsewhere;
    const std::string folder = dir.path() + "/db";
    {
        YurnImpl other;
        auto box = other.openBox("orders", elsewhere.path());
        box.put(std::string("other program"), Value("written by the other program"));
        box.put(std::string("other program again"), Value("written by the other program"));
        box.close();
    }
    RunningStore store(folder);
    ASSERT_EQ(store.ask('f'), 1000);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::remove(storeLockPath(folder)));
    EXPECT_FALSE(secondCopyOpens(folder, "orders")) << "a second copy opened the store once its lock file went";
    std::filesystem::create_directories(folder);
    const int held = ::open((folder + "/orders.lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::filesystem::copy_file(elsewhere.file("orders.yurn"), folder + "/orders.yurn",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(store.ask('p'), RunningStore::kFailed) << "two programs wrote one box";
    EXPECT_EQ(store.ask('p'), RunningStore::kFailed);
    EXPECT_EQ(store.ask('c'), 0) << "no write-back either";
    ::close(held);
    store.kill();
    EXPECT_TRUE(filesStarting(folder, "orders.yurn.found_").empty()) << "the other program's file was moved aside";
    YurnImpl restarted;
    auto box = restarted.openBox("orders", folder);
    EXPECT_EQ(box.length(), 2u) << "only the other program's records";
    box.close();
}

namespace {

// A sync tool puts the store's folder back from a copy of itself, as `cp -a` without the
// lock files and two renames do: every other file copied into a new folder, the old
// folder moved away, the copy moved in. `change`, when given, changes the copy first.
void replaceFolderByCopy(const std::string &folder, const std::function<void(const std::string &copy)> &change = {})
{
    const std::string copy = folder + ".copy", away = folder + ".moved";
    std::filesystem::create_directory(copy);
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() != ".lock")
            std::filesystem::copy_file(e.path(), std::filesystem::path(copy) / e.path().filename());
    if (change)
        change(copy);
    std::filesystem::rename(folder, away);
    std::filesystem::rename(copy, folder);
}

} // namespace

// The store's folder is replaced by a copy of itself while the program is idle; a second
// copy of the program is started then. It opens no box of the store, however new the
// folder is; the first copy's saves go on, and every acknowledged save is found at the
// next start. Once the last box closes, the store's lock file goes.
TEST(OneWriterTest, ASecondCopyIsRefusedWhenTheFolderIsReplacedByACopyOfItselfOrMadeAnew)
{
    for (const bool madeAnew : {false, true}) {
        SCOPED_TRACE(madeAnew ? "the folder removed and made anew" : "the folder replaced by a copy of itself");
        TempDir dir;
        const std::string folder = dir.path() + "/db";
        RunningStore store(folder);
        ASSERT_EQ(store.ask('f'), 1000);
        if (madeAnew) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        } else {
            replaceFolderByCopy(folder);
        }
        EXPECT_FALSE(secondCopyOpens(folder, "orders")) << "the second copy opened the box the first one holds";
        EXPECT_FALSE(secondCopyOpens(folder, "bills")) << "the second copy opened a box of the store the first one holds";
        EXPECT_TRUE(filesStarting(folder, "bills").empty()) << "the second copy created a box";
        EXPECT_EQ(store.ask('p'), 1001);
        EXPECT_EQ(store.ask('p'), 1002);
        EXPECT_FALSE(secondCopyOpens(folder, "orders")) << "the second copy opened the box once the first wrote it back";
        store.kill();

        YurnImpl restarted;
        auto box = restarted.openBox("orders", folder);
        EXPECT_EQ(box.length(), 1002u);
        EXPECT_FALSE(box.containsKey(std::string("second copy")));
        EXPECT_EQ(recordsAsSaved(box, 1002), 1002);
        EXPECT_TRUE(std::filesystem::exists(storeLockPath(folder)));
        box.close();
        EXPECT_FALSE(std::filesystem::exists(storeLockPath(folder))) << "the store's lock file stayed";
    }
}

namespace {

// A copy of `from` at `to` as `cp -a` makes it: every file, the lock files too.
void copyAll(const std::string &from, const std::string &to)
{
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
}

} // namespace

// While the program is idle, the folder above the store (which holds the store's lock
// file) or the store's folder itself is changed from outside: replaced by a copy of
// itself, removed and made anew, or replaced by a link to a copy. A second copy of the
// program started then opens no box of the store, whatever the folders now are; the
// first copy's saves go on, and every acknowledged save is found at the next start.
TEST(OneWriterTest, ASecondCopyIsRefusedWhateverBecomesOfTheFoldersAboveTheStore)
{
    struct Case {
        const char *name;
        std::function<void(const std::string &top, const std::string &folder)> change;
    };
    const std::vector<Case> cases = {
        {"the folder above replaced by a copy of itself",
         [](const std::string &top, const std::string &) {
             copyAll(top, top + ".copy");
             std::filesystem::rename(top, top + ".moved");
             std::filesystem::rename(top + ".copy", top);
         }},
        {"the folder above removed and made anew",
         [](const std::string &top, const std::string &) {
             std::filesystem::remove_all(top);
             std::filesystem::create_directory(top);
         }},
        {"the folder above replaced by a link to a copy of itself",
         [](const std::string &top, const std::string &) {
             copyAll(top, top + ".copy");
             std::filesystem::rename(top, top + ".moved");
             std::filesystem::create_directory_symlink(top + ".copy", top);
         }},
        {"the store's folder replaced by a link to a copy of itself",
         [](const std::string &, const std::string &folder) {
             copyAll(folder, folder + ".copy");
             std::filesystem::rename(folder, folder + ".moved");
             std::filesystem::create_directory_symlink(folder + ".copy", folder);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string top = dir.path() + "/cafe", folder = top + "/db";
        std::filesystem::create_directory(top);
        RunningStore store(folder);
        ASSERT_EQ(store.ask('f'), 1000);
        c.change(top, folder);
        EXPECT_FALSE(secondCopyOpens(folder, "orders")) << "the second copy opened the box the first one holds";
        EXPECT_FALSE(secondCopyOpens(folder, "bills")) << "the second copy opened a box of the store the first one holds";
        EXPECT_TRUE(filesStarting(folder, "bills").empty()) << "the second copy created a box";
        EXPECT_EQ(store.ask('p'), 1001);
        EXPECT_EQ(store.ask('p'), 1002);
        EXPECT_FALSE(secondCopyOpens(folder, "orders")) << "the second copy opened the box once the first wrote it back";
        store.kill();

        YurnImpl restarted;
        auto box = restarted.openBox("orders", folder);
        EXPECT_EQ(box.length(), 1002u);
        EXPECT_FALSE(box.containsKey(std::string("second copy")));
        EXPECT_EQ(recordsAsSaved(box, 1002), 1002);
        box.close();
    }
}

// The store's folder is replaced by a copy in which another copy of the program saved 300
// orders (on another machine, its folder brought over by a sync tool). The running
// program writes its box back at its next save and keeps the file it found beside it;
// that file holds 300 records the box does not, which is told then and at every start
// after, naming the file, until the person removes it. The file holds them all.
TEST(OneWriterTest, AFoundFileWithRecordsTheBoxDoesNotHoldIsToldAtEveryStartUntilRemoved)
{
    TempDir dir;
    const std::string folder = dir.path() + "/db";
    RunningStore store(folder);
    ASSERT_EQ(store.ask('f'), 1000);
    replaceFolderByCopy(folder, [](const std::string &copy) {
        YurnImpl other;
        auto box = other.openBox("orders", copy);
        for (std::int64_t k = 5000; k < 5300; ++k)
            box.put(k, valueOf(k, 7));
        box.close();
    });
    EXPECT_EQ(store.ask('p'), 1001);
    EXPECT_EQ(store.ask('h'), 1) << "the write-back was not told";
    EXPECT_EQ(store.ask('n'), 300) << "the write-back did not tell the records it kept aside";
    store.kill();
    std::vector<std::string> kept = filesStarting(folder, "orders.yurn.found_");
    std::erase_if(kept, [](const std::string &p) { return !p.ends_with(".bak"); });
    ASSERT_EQ(kept.size(), 1u);

    const auto start = [&](std::vector<FoundFileNotice> &told) {
        YurnImpl restarted;
        restarted.setFoundFileHook([&](const FoundFileNotice &n) { told.push_back(n); });
        auto box = restarted.openBox("orders", folder);
        EXPECT_EQ(box.length(), 1001u);
        box.close();
    };
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE("start " + std::to_string(again + 1));
        std::vector<FoundFileNotice> told;
        start(told);
        ASSERT_EQ(told.size(), 1u) << "the found file was not told at the start";
        EXPECT_EQ(told[0].boxName, "orders");
        EXPECT_EQ(told[0].foundPath, kept[0]);
        EXPECT_EQ(told[0].recordsNotHeld, 300u);
        EXPECT_NE(told[0].message().find(kept[0]), std::string::npos) << told[0].message();
    }
    {
        // The way out the notice gives: the file opened as the box of a store of its own.
        TempDir own;
        std::filesystem::copy_file(kept[0], own.file("orders.yurn"));
        YurnImpl reader;
        auto box = reader.openBox("orders", own.path());
        EXPECT_EQ(box.length(), 1300u);
        EXPECT_EQ(box.get(5299), valueOf(5299, 7));
        box.close();
    }
    std::filesystem::remove(kept[0]);
    std::vector<FoundFileNotice> told;
    start(told);
    EXPECT_TRUE(told.empty()) << "told after the file was removed";
    EXPECT_TRUE(filesStarting(folder, "orders.yurn.found_").empty()) << "its note stayed";
}

// ---------------------------------------------------------------- the file written over in place

namespace {

// The box file of `records` puts under keys 0.. of generation `generation` (key `other`,
// when given, of generation `otherGeneration`), written in `folder` (the same layout for
// every generation).
Bytes8 boxFileOf(const std::string &folder, std::int64_t records, int generation, std::int64_t other = -1,
                 int otherGeneration = 0)
{
    std::filesystem::remove(folder + "/orders.yurn");
    YurnImpl engine;
    auto box = engine.openBox("orders", folder);
    for (std::int64_t k = 0; k < records; ++k)
        box.put(k, valueOf(k, k == other ? otherGeneration : generation));
    box.close();
    return readBytes(folder + "/orders.yurn");
}

// The box file's change time, in nanoseconds.
std::int64_t changeTimeOf(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

} // namespace

// A person copies another copy of the box file onto the open box (the same file, written
// over as a backup put back by hand is). The next save notices it before it is
// acknowledged: what the box holds is written back, the copied file is kept beside it as
// it was, and none of its records joins the box. Each of the three looks at the file
// (its size, its change time, its last bytes) is the only one that tells some copy:
//  - of the same size, within one tick of the change time, only its last bytes differ;
//  - longer, its last bytes where the box's were the same (records added behind the
//    box's own), within one tick;
//  - of the same size and the same last bytes, differing in the middle, written a tick
//    later.
TEST_F(BoxFileCutTest, AnOlderCopyWrittenOverTheOpenBoxIsNoticedAndKept)
{
    constexpr std::int64_t kRecords = 200;
    struct Case {
        const char *name;
        std::function<Bytes8(const std::string &folder, const Bytes8 &box)> copy;
        bool sameSize;
        bool withinOneTick; // a file system whose change time does not move meanwhile
    };
    const std::vector<Case> cases = {
        {"older, of the same size", [](const std::string &f, const Bytes8 &) { return boxFileOf(f, kRecords, 1); },
         true, false},
        {"older, longer", [](const std::string &f, const Bytes8 &) { return boxFileOf(f, kRecords + 50, 1); }, false,
         false},
        {"older, shorter", [](const std::string &f, const Bytes8 &) { return boxFileOf(f, kRecords - 50, 1); }, false,
         false},
        {"of the same size within one tick: only the last bytes differ",
         [](const std::string &f, const Bytes8 &) { return boxFileOf(f, kRecords, 1); }, true, true},
        {"with records added behind the box's own within one tick: only the size differs",
         [](const std::string &, const Bytes8 &box) {
             Bytes8 longer = box;
             const Bytes8 more = orderFrames(50);
             longer.insert(longer.end(), more.begin(), more.end());
             return longer;
         },
         false, true},
        {"of the same size and last bytes, differing in the middle: only the change time differs",
         [](const std::string &f, const Bytes8 &) { return boxFileOf(f, kRecords, 2, kRecords / 2, 1); }, true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        fresh();
        auto env = std::make_shared<FaultyEnv>();
        env->stillChangeTime = c.withinOneTick;
        engine->setEnv(env);
        auto box = open();
        for (std::int64_t k = 0; k < kRecords; ++k)
            box.put(k, Value(valueOf(k, 2))); // acknowledged, the same layout as the older copy
        const Bytes8 own = readBytes(file());
        TempDir elsewhere;
        const Bytes8 older = c.copy(elsewhere.path(), own);
        ASSERT_NE(older, own);
        ASSERT_EQ(own.size() == older.size(), c.sameSize);
        const std::int64_t before = changeTimeOf(file());
        inChild([&] { writeBytes(file(), older); });
        // A change time that must move is waited for: written again until it has.
        for (int again = 0; !c.withinOneTick && changeTimeOf(file()) == before && again < 1000; ++again) {
            ::usleep(1000);
            inChild([&] { writeBytes(file(), older); });
        }

        box.put(5000, valueOf(5000));
        ASSERT_EQ(changes.size(), 1u) << "not noticed";
        EXPECT_EQ(changes[0].change, FileChangeReport::Change::replaced);
        EXPECT_TRUE(changes[0].error.empty()) << changes[0].error;
        std::vector<std::string> found = filesStarting(dir.path(), "box.yurn.found_");
        ASSERT_EQ(found.size(), 1u) << "the copied file is kept";
        EXPECT_EQ(changes[0].foundPath, found[0]);
        EXPECT_EQ(readBytes(found[0]), older) << "kept as it was";
        box.close();
        std::filesystem::remove(found[0]);

        fresh();
        auto again = open();
        EXPECT_TRUE(damages.empty());
        EXPECT_EQ(again.length(), static_cast<std::size_t>(kRecords + 1)) << "records of the copied file joined the box";
        std::int64_t right = 0;
        for (std::int64_t k = 0; k < kRecords; ++k)
            right += again.get(k) == valueOf(k, 2);
        EXPECT_EQ(right, kRecords) << "acknowledged saves found with their values";
        EXPECT_EQ(again.get(5000), valueOf(5000));
        again.close();
    }
}

// ---------------------------------------------------------------- a cut that races a save

// The file is cut short from outside at the worst moments of a save: between the look
// before the write and the write itself, or while the write is being synced. Either way
// the save is acknowledged only once the file holds, without a hole, every record the
// box holds and the save; a crash right after the acknowledgement loses nothing of it.
TEST_F(BoxFileCutTest, ACutRacingASaveIsWrittenBackBeforeTheSaveCounts)
{
    constexpr std::int64_t kStored = 300;
    struct Case {
        const char *name;
        bool duringSync; // else just before the write
    };
    for (const Case &c : {Case{"between the look and the write", false}, Case{"during the save's sync", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        fresh();
        {
            auto box = open();
            for (std::int64_t k = 0; k < kStored; ++k)
                box.put(k, valueOf(k));
            box.close();
        }
        auto env = std::make_shared<FaultyEnv>();
        bool armed = false;
        const auto cut = [&](const std::string &path) {
            if (!armed || !path.ends_with("box.yurn"))
                return;
            armed = false;
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) / 2)), 0);
        };
        (c.duringSync ? env->beforeSync : env->beforeWrite) = cut;
        fresh();
        engine->setEnv(env);
        auto box = open();
        for (std::int64_t k = 0; k < kStored; ++k)
            ASSERT_EQ(box.get(k), valueOf(k)); // held in memory from now on: nothing may be lost
        armed = true;
        box.put(5000, valueOf(5000));
        ASSERT_FALSE(armed);
        EXPECT_EQ(changes.size(), 1u) << "the cut is written back before the save counts";
        // A crash right after the acknowledgement: the box file as it is now.
        TempDir crashed;
        writeBytes(crashed.file("box.yurn"), readBytes(file()));
        box.close();

        YurnImpl after;
        std::vector<DamageReport> found;
        after.setDamageHook([&](const DamageReport &r) { found.push_back(r); });
        auto again = after.openBox("box", crashed.path());
        EXPECT_TRUE(found.empty()) << "a hole below the save";
        EXPECT_EQ(again.length(), static_cast<std::size_t>(kStored + 1));
        ASSERT_TRUE(again.containsKey(5000)) << "the acknowledged save is lost";
        EXPECT_EQ(again.get(5000), valueOf(5000));
        std::int64_t right = 0;
        for (std::int64_t k = 0; k < kStored; ++k)
            right += again.containsKey(k) && again.get(k) == valueOf(k);
        EXPECT_EQ(right, kStored) << "records the box held";
        again.close();
    }
}

// ---------------------------------------------------------------- a power cut during a write-back

// The box file is deleted from outside while the box holds 300 records; the next save
// writes them back to its place as a fresh file first. The power is cut at each step of
// that save in turn (each sync of a file or a folder, rename and removal; a cut loses
// every byte not synced and every name whose folder's sync did not follow): the next
// opening finds either no box file (as the deletion left it) or, once the file is back
// at its name, every record the box held; once the save has returned, nothing of it is
// lost.
TEST(PowerCutTest, ACutDuringAWriteBackLeavesTheBoxWholeAndLosesNothingAcknowledged)
{
    constexpr std::int64_t kHeld = 300;
    int steps = 0, backInPlace = 0;
    for (int cutAt = 1;; ++cutAt) {
        SCOPED_TRACE("cut at step " + std::to_string(cutAt));
        TempDir dir;
        const std::string file = dir.file("orders.yurn");
        auto env = std::make_shared<PowerCutEnv>();
        std::optional<PowerCutEnv::Picture> picture;
        {
            YurnImpl engine;
            engine.setEnv(env);
            engine.setErrorHook([](const std::string &, const std::string &) {});
            engine.setFileChangeHook([](const FileChangeReport &) {});
            auto box = engine.openBox("orders", dir.path());
            for (std::int64_t k = 0; k < kHeld; ++k)
                box.put(k, valueOf(k));
            env->outsideRemove(file);
            steps = 0;
            env->onStep = [&] {
                if (++steps == cutAt)
                    picture = env->cut();
            };
            box.put(5000, valueOf(5000));
            env->onStep = nullptr;
        } // whatever the closing writes is lost with the power
        const bool done = !picture;
        if (done)
            picture = env->cut(); // right after the save returned
        const bool fileBack = picture->contains(file);
        env->restore(*picture);

        YurnImpl after;
        std::vector<DamageReport> damages;
        after.setDamageHook([&](const DamageReport &r) { damages.push_back(r); });
        auto box = after.openBox("orders", dir.path());
        std::int64_t right = 0;
        for (std::int64_t k = 0; k < kHeld; ++k)
            right += box.containsKey(k) && box.get(k) == valueOf(k);
        if (done) {
            EXPECT_EQ(right, kHeld) << "records the box held are lost after the save returned";
            EXPECT_TRUE(box.containsKey(5000)) << "the acknowledged save is lost";
        } else if (fileBack) {
            ++backInPlace;
            EXPECT_EQ(right, kHeld) << "the box file was back at its name without every record the box held";
        } else {
            EXPECT_EQ(box.length(), 0u);
        }
        EXPECT_TRUE(damages.empty()) << "the box file was torn";
        box.close();
        if (done || HasFailure())
            break;
    }
    EXPECT_GT(steps, 3) << "the write-back was not cut";
    EXPECT_GT(backInPlace, 0) << "no cut fell after the box file was back at its name";
}

// Until its folder is synced, a file system may write a folder's name changes in any
// order: a power cut could keep a file's new name and lose a name made before it. So a
// file found at the box's place takes its kept name only once its note's name is on the
// disk: whatever a cut keeps, the file set aside is never there without its note (and
// so untold and free to prune).
TEST(PowerCutTest, AFoundFileTakesItsKeptNameOnlyOnceItsNoteIsOnTheDisk)
{
    class Watched : public PowerCutEnv {
    public:
        std::vector<std::string> kept, withoutNote;
        void renameNoReplace(const std::string &from, const std::string &to) override
        {
            if (to.find(".found_") != std::string::npos) {
                kept.push_back(to);
                if (!cut().contains(foundRecordsNote(to)))
                    withoutNote.push_back(to);
            }
            PowerCutEnv::renameNoReplace(from, to);
        }
    };
    TempDir dir;
    auto env = std::make_shared<Watched>();
    {
        YurnImpl engine;
        engine.setEnv(env);
        engine.setErrorHook([](const std::string &, const std::string &) {});
        engine.setFileChangeHook([](const FileChangeReport &) {});
        auto box = engine.openBox("orders", dir.path());
        for (std::int64_t k = 0; k < 50; ++k)
            box.put(k, valueOf(k));
        writeBytes(dir.file("other"), Bytes8(100, 'a'));
        ASSERT_EQ(::rename(dir.file("other").c_str(), dir.file("orders.yurn").c_str()), 0);
        box.put(5000, valueOf(5000));
        box.close();
    }
    ASSERT_EQ(env->kept.size(), 1u) << "the file found at the box's place was not set aside";
    EXPECT_TRUE(env->withoutNote.empty()) << "set aside before its note's name was on the disk: " << env->withoutNote[0];
}

namespace {

// The box file of the orders another program saved under keys 5000 to 5299.
Bytes8 theirBoxFile()
{
    TempDir theirs;
    YurnImpl other;
    auto box = other.openBox("orders", theirs.path());
    for (std::int64_t k = 5000; k < 5300; ++k)
        box.put(k, valueOf(k, 7));
    box.close();
    return readBytes(theirs.file("orders.yurn"));
}

// What a start after tells of the found files: how many records each holds that the box
// does not, by the file's path.
struct Started {
    std::map<std::string, std::size_t> told;
    std::int64_t theirs = 0, own = 0; // records of each the box holds as saved
};
Started startOn(const std::string &folder, std::int64_t own)
{
    Started s;
    YurnImpl engine;
    engine.setFoundFileHook([&](const FoundFileNotice &n) { s.told[n.foundPath] = n.recordsNotHeld; });
    engine.setFileChangeHook([](const FileChangeReport &) {});
    auto box = engine.openBox("orders", folder);
    for (std::int64_t k = 5000; k < 5300; ++k)
        s.theirs += box.containsKey(k) && box.get(k) == valueOf(k, 7);
    s.own = recordsAsSaved(box, own);
    box.close();
    return s;
}

// Six more files put at the box's place from outside (files of another program, with no
// records of a box), each found and set aside by the next save.
void sixMoreFilesFound(const std::string &folder)
{
    YurnImpl engine;
    engine.setFileChangeHook([](const FileChangeReport &) {});
    engine.setFoundFileHook([](const FoundFileNotice &) {});
    auto box = engine.openBox("orders", folder);
    for (int i = 0; i < 6; ++i) {
        writeBytes(folder + "/other", Bytes8(100, static_cast<std::uint8_t>('a' + i)));
        ASSERT_EQ(::rename((folder + "/other").c_str(), (folder + "/orders.yurn").c_str()), 0);
        box.put(std::string("after ") + std::to_string(i), Value("a save"));
    }
    box.close();
}

} // namespace

// A write-back finds the box replaced from outside by a file holding 300 records the box
// lacks, and sets it aside. The program is killed at each call of that write-back in
// turn (every open, write, sync, rename and removal it makes). At every start after,
// the file set aside is named with its 300 records, or it was never moved (it is the box
// then, as the outside change left it); six more files found after it never prune it;
// and once the file is back at the box's name, every record the box held is in it.
TEST(KillTest, AKillAnywhereInAWriteBackThatSetsAFileAsideNeverLosesTrackOfIt)
{
    constexpr std::int64_t kOwn = 100;
    const Bytes8 theirs = theirBoxFile();
    int setAside = 0, killPoints = 0;
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed before call " + std::to_string(killAt));
        TempDir dir;
        {
            YurnImpl engine;
            auto box = engine.openBox("orders", dir.path());
            for (std::int64_t k = 0; k < kOwn; ++k)
                box.put(k, valueOf(k));
            box.close();
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto env = std::make_shared<FaultyEnv>();
            YurnImpl engine;
            engine.setEnv(env);
            engine.setErrorHook([](const std::string &, const std::string &) {});
            engine.setFileChangeHook([](const FileChangeReport &) {});
            auto box = engine.openBox("orders", dir.path());
            writeBytes(dir.file("other"), theirs);
            if (::rename(dir.file("other").c_str(), dir.file("orders.yurn").c_str()) != 0)
                ::_exit(2);
            int calls = 0;
            const auto call = [&](const std::string &) {
                if (++calls == killAt)
                    ::raise(SIGKILL);
            };
            env->beforeOpen = env->beforeWrite = env->beforeSync = env->beforeTruncate = env->beforeRename =
                env->beforeRemove = call;
            try {
                box.put(9000, valueOf(9000));
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool done = WIFEXITED(status);
        if (done)
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the write-back failed";
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start) + (start == 3 ? ", after six more files found" : ""));
            if (start == 3)
                sixMoreFilesFound(dir.path());
            const Started s = startOn(dir.path(), kOwn);
            std::vector<std::string> kept = filesStarting(dir.path(), "orders.yurn.found_");
            std::erase_if(kept, [&](const std::string &p) { return !p.ends_with(".bak") || readBytes(p) != theirs; });
            if (s.theirs == 300) {
                EXPECT_TRUE(kept.empty()) << "their file is both the box and set aside";
                EXPECT_TRUE(s.told.empty()) << "a file was told that was never set aside";
                continue;
            }
            EXPECT_EQ(s.theirs, 0) << "the box holds part of their file";
            EXPECT_EQ(s.own, kOwn) << "the box is back at its name without every record it held";
            ASSERT_EQ(kept.size(), 1u) << "the file set aside with 300 records the box lacks is gone";
            EXPECT_EQ(s.told.count(kept[0]), 1u) << "the file set aside was not named at the start";
            if (s.told.count(kept[0]))
                EXPECT_EQ(s.told.at(kept[0]), 300u);
            setAside += start == 1;
        }
        if (done || HasFailure())
            break;
        killPoints = killAt;
    }
    EXPECT_GT(killPoints, 10) << "the write-back was not cut";
    EXPECT_GT(setAside, 5) << "no kill fell after the file was set aside";
}

// A file set aside without its note (as an earlier version left one a kill had cut)
// holding records the box lacks: six more files found after it leave it in place, and
// it is told at the next start.
TEST(KillTest, AFoundFileWithoutItsNoteIsNeverPrunedWhileItHoldsRecordsTheBoxLacks)
{
    TempDir dir;
    {
        YurnImpl engine;
        auto box = engine.openBox("orders", dir.path());
        for (std::int64_t k = 0; k < 100; ++k)
            box.put(k, valueOf(k));
        box.close();
    }
    const std::string kept = foundCopyName(dir.file("orders.yurn"), 1);
    writeBytes(kept, theirBoxFile());
    EXPECT_TRUE(startOn(dir.path(), 100).told.empty()) << "a file without a note was told";
    sixMoreFilesFound(dir.path());
    ASSERT_TRUE(std::filesystem::exists(kept)) << "the file holding records the box lacks was pruned";
    const Started s = startOn(dir.path(), 100);
    ASSERT_EQ(s.told.count(kept), 1u) << "the file was not named at the start";
    EXPECT_EQ(s.told.at(kept), 300u);
    EXPECT_EQ(filesStarting(dir.path(), "orders.yurn.found_").size(), 6u) << "the newest five and that one";
}

// ---------------------------------------------------------------- found files are never replaced

namespace {

// Every write-back within one millisecond.
class StillClockEnv : public FaultyEnv {
public:
    std::int64_t nowMilliseconds() override { return 1700000000000; }
};

std::string foreignText(int i) { return "a file of another program, number " + std::to_string(i); }
Bytes8 foreignFile(int i)
{
    const std::string text = foreignText(i);
    return Bytes8(text.begin(), text.end());
}
std::string textOf(const std::string &path)
{
    const Bytes8 bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Files put at the box's place one after the other, each found by the next write within
// the same millisecond: each is kept under a name of its own, none replaces another.
TEST_F(BoxFileCutTest, FilesFoundWithinOneMillisecondAreEachKept)
{
    auto env = std::make_shared<StillClockEnv>();
    env->skipSync = true;
    engine->setEnv(env);
    auto box = open();
    box.put(0, valueOf(0));
    std::vector<std::string> kept;
    for (int i = 0; i < 4; ++i) {
        const std::string other = dir.file("other");
        writeBytes(other, foreignFile(i));
        ASSERT_EQ(::rename(other.c_str(), file().c_str()), 0);
        box.put(1 + i, valueOf(1 + i));
        ASSERT_EQ(changes.size(), static_cast<std::size_t>(i + 1));
        kept.push_back(changes.back().foundPath);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(textOf(kept[i]), foreignText(i)) << "found file " << i << " was replaced by a later one";
    box.close();
}

// A file renamed over the box at the moment its compaction puts the new file in place is
// kept beside it and told, not replaced.
TEST_F(BoxFileCutTest, AFileRenamedOverTheBoxDuringACompactionIsKept)
{
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    bool armed = true;
    env->beforeRename = [&](const std::string &from) {
        if (!armed || !from.ends_with(".yurnc"))
            return;
        armed = false;
        const std::string other = dir.file("other");
        writeBytes(other, foreignFile(7));
        ASSERT_EQ(::rename(other.c_str(), file().c_str()), 0);
    };
    engine->setEnv(env);
    auto box = open();
    box.raw().setCompactionStrategy(nullptr);
    for (std::int64_t k = 0; k < 50; ++k)
        box.put(k % 10, valueOf(k));
    box.compact();
    ASSERT_FALSE(armed);
    ASSERT_EQ(changes.size(), 1u) << "not told";
    ASSERT_FALSE(changes[0].foundPath.empty());
    EXPECT_EQ(textOf(changes[0].foundPath), foreignText(7));
    box.close();
    fresh();
    auto again = open();
    EXPECT_TRUE(damages.empty());
    EXPECT_EQ(again.length(), 10u);
    for (std::int64_t k = 40; k < 50; ++k)
        EXPECT_EQ(again.get(k % 10), valueOf(k));
    again.close();
}
