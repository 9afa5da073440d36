// yurn_bench: the storage engine against SQLite and LevelDB, and against raw
// write+fdatasync and crc32 baselines, on the same machine, folder and records
// (about 300 bytes each). Prints one table with ratios. Like is set against like: where
// the engine hands out records decoded, the others' bytes are decoded too, and where it
// hands out its bytes (an opening reads, checks and indexes; a held value), the others'
// bytes are taken as they are.
//
//   yurn_bench [--folder DIR] [--puts N] [--records N] [--gets N] [--bulk-rounds N]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <zlib.h>

#include "binary/binary_reader_impl.h"
#include "binary/binary_writer_impl.h"
#include "box/held_values.h"
#include "crypto/crc32.h"
#include "registry/yurn.h"

using namespace yurn;

namespace {

// ---------------------------------------------------------------- the record

struct Ware : YurnObject {
    // Each field goes by a fixed number in WareAdapter, from 0 for wareId to 8 for tags. A field
    // added here needs a new number in both read and write, and a higher count in write.
    std::string wareId, name, category, unit, description;
    double cost = 0, sale = 0, quantity = 0;
    StringList tags;
};

// Turns a Ware into bytes and back. The two directions share no table: read's cases and write's
// numbers are kept in step by hand, and every blob given to the other stores is coded through here
// too.
class WareAdapter : public TypeAdapter<Ware> {
public:
    int typeId() const override { return 0; }
    std::shared_ptr<Ware> read(BinaryReader &r) override
    {
        auto w = std::make_shared<Ware>();
        // The count comes first and says how many number-and-value pairs follow. With 9, the loop
        // takes nine pairs and leaves the reader just after the record.
        const int n = r.readByte();
        for (int i = 0; i < n; ++i) {
            const int field = r.readByte();
            // The value is read before its number is looked at, so a pair with a number the switch
            // doesn't know is still consumed and the next pair starts at the right byte. A field
            // that never comes keeps the default from Ware.
            Value v = r.read();
            switch (field) {
            case 0: w->wareId = v.asString(); break;
            case 1: w->name = v.asString(); break;
            case 2: w->category = v.asString(); break;
            case 3: w->unit = v.asString(); break;
            case 4: w->description = v.asString(); break;
            case 5: w->cost = v.asNumber(); break;
            case 6: w->sale = v.asNumber(); break;
            case 7: w->quantity = v.asNumber(); break;
            case 8: w->tags = v.toStringList(); break;
            default: break;
            }
        }
        return w;
    }
    bool fieldLayout() const override { return true; } // a count, then number and value per field
    void write(BinaryWriter &w, const Ware &x) override
    {
        // Must equal the number of pairs written below. With 8 here, read would stop before the
        // tags and leave their bytes to be taken for whatever comes next.
        w.writeByte(9);
        w.writeByte(0); w.write(Value(x.wareId));
        w.writeByte(1); w.write(Value(x.name));
        w.writeByte(2); w.write(Value(x.category));
        w.writeByte(3); w.write(Value(x.unit));
        w.writeByte(4); w.write(Value(x.description));
        w.writeByte(5); w.write(Value(x.cost));
        w.writeByte(6); w.write(Value(x.sale));
        w.writeByte(7); w.write(Value(x.quantity));
        w.writeByte(8); w.write(Value(x.tags));
    }
};

// Makes a 36-character id in the 8-4-4-4-12 shape of a UUID, without setting its version bits. It
// takes exactly 32 draws from the generator, so the same seed and the same order of calls give the
// same ids again.
std::string uuidLike(std::mt19937_64 &rng)
{
    static const char *hex = "0123456789abcdef";
    // Starts as all dashes; the loop overwrites every place but the four separators.
    std::string s(36, '-');
    for (int i = 0; i < 36; ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23)
            s[static_cast<std::size_t>(i)] = hex[rng() % 16];
    return s;
}

// Builds the record for number i. Only the id comes from the generator; all else follows from i,
// so sizes stay close from record to record. For i = 130: "Category 10", a description of 120
// times 'a' and then " 130", cost 1130.5, sale 1630.25, quantity 30 and first tag "tag4".
std::shared_ptr<Ware> makeWare(std::mt19937_64 &rng, int i)
{
    auto w = std::make_shared<Ware>();
    w->wareId = uuidLike(rng);
    w->name = "Ware number " + std::to_string(i) + " with a longer name";
    w->category = "Category " + std::to_string(i % 40);
    w->unit = "kilogram";
    w->description = std::string(120, static_cast<char>('a' + i % 26)) + " " + std::to_string(i);
    w->cost = 1000.5 + i;
    w->sale = 1500.25 + i;
    w->quantity = i % 100;
    w->tags = {"tag" + std::to_string(i % 7), "seasonal", "kitchen"};
    return w;
}

// ---------------------------------------------------------------- timing and memory

double seconds(const std::function<void()> &f)
{
    // The steady clock never goes back when the system time is set, so a difference can't turn
    // negative. The callable runs once, and whatever it builds and destroys inside itself counts
    // towards the time.
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// Reads one figure in kB from the kernel's status page for this process. The field is given with
// its colon, as in "VmRSS:", so that the rest of the line is blanks and the number: "VmRSS:
// 5120 kB" gives 5120, as stol skips the blanks and stops at the unit. Gives -1 when no line
// starts with the field.
long statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

void resetPeak()
{
    // Sets the kernel's peak figure (VmHWM) back to the present resident size, so that a peak read
    // later belongs to the work done after this call and not to the start of the process.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void check(int rc, sqlite3 *db)
{
    // A step reports success as DONE or ROW and the other calls as OK, so one check serves them
    // all. Anything else ends the whole run, since a table with a failed contender would compare
    // nothing.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::cerr << "sqlite: " << sqlite3_errmsg(db) << "\n";
        std::exit(1);
    }
}

void check(const leveldb::Status &s)
{
    if (!s.ok()) {
        std::cerr << "leveldb: " << s.ToString() << "\n";
        std::exit(1);
    }
}

// Opens a database and creates its table. The table must not exist yet: CREATE TABLE would fail
// and end the run, which is why each load works on a new file. The caller owns the handle and
// closes it.
sqlite3 *openSqlite(const std::string &path)
{
    sqlite3 *db;
    check(sqlite3_open(path.c_str(), &db), nullptr);
    // In WAL mode with synchronous=FULL the log is synced at each commit, which sets a lone insert
    // against the other contenders' synced writes. WITHOUT ROWID keeps the rows in the key's own
    // tree, so a get by key needs one search and not two.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                           "CREATE TABLE kv(k TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID;",
                       nullptr, nullptr, nullptr),
          db);
    return db;
}

// Runs the prepared two-parameter insert once. Outside a transaction each call is a commit of its
// own; between BEGIN and COMMIT it only adds to the open one.
void sqlitePut(sqlite3 *db, sqlite3_stmt *st, const std::string &key, const std::string &blob)
{
    // SQLITE_STATIC makes SQLite use the caller's memory without a copy, so key and blob must stay
    // unchanged until the step is done.
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob(st, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    check(sqlite3_step(st), db);
    // A statement has to be reset before it can be bound again, so the next call relies on this
    // one.
    sqlite3_reset(st);
}

// Takes its own copy, so the sort leaves the caller's samples in the order they were measured. For
// an even count it averages the middle two: 1, 2, 3 and 10 give 2.5, where the mean would be
// pulled up to 4. An empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One line of the final table. `seconds` is the time for all `ops` together; the rate and the
// ratio are worked out from it when the table is printed. Rows are filled by position, so the
// order of the fields matters.
struct Row {
    std::string workload, contender;
    double seconds;
    std::size_t ops;
    std::string note;
};

} // namespace

int main(int argc, char **argv)
{
    // The program starts itself again in this mode for the fresh-process figures. The folder must
    // already hold the box "bulk", closed by the process that wrote it.
    if (argc == 3 && std::string(argv[1]) == "--measure-open") {
        // A fresh process: the box is opened (timed, with memory), then crc32 runs over
        // the same bytes read from the file, then every value is decoded (its first read).
        YurnImpl engine;
        engine.registerAdapter(std::make_shared<WareAdapter>());
        const long before = statusKb("VmRSS:");
        // The peak is reset after the engine is set up and right before the opening, so that it
        // covers the opening alone.
        resetPeak();
        Box<Ware> box;
        const double open = seconds([&] { box = engine.openBox<Ware>("bulk", argv[2]); });
        // Both figures are taken before the file buffer below is allocated, or its size would be
        // counted as the box's memory.
        const long after = statusKb("VmRSS:"), peak = statusKb("VmHWM:");
        // The file read into a buffer used before (as the other benches' reference does):
        // the pages of a fresh buffer would be counted against the reading.
        const std::string path = std::string(argv[2]) + "/bulk.yurn";
        std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
        const auto readFile = [&] {
            std::ifstream(path, std::ios::binary)
                .read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
        // An untimed first pass touches each page of the buffer; the timed pass after it then
        // measures only the reading.
        readFile();
        const double read = seconds(readFile);
        std::uint32_t c = 0;
        const double crc = seconds([&] { c = ::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())); }); // zlib's
        // Makes the result count as used. Otherwise the compiler could drop the checksum and leave
        // nothing to time.
        benchmark::DoNotOptimize(c);
        std::size_t n = 0;
        const double values = seconds([&] { n = box.values().size(); });
        benchmark::DoNotOptimize(n);
        // Seven figures in the order the parent's fscanf expects: three sizes in kB, then four
        // times in seconds. A change here has to be made there too, and nothing else may be
        // printed to standard output before it.
        std::printf("%ld %ld %ld %.9f %.9f %.9f %.9f\n", before, after, peak, open, read, crc, values);
        return 0;
    }
    std::string folder;
    std::size_t puts = 10000, records = 100000, gets = 1000000;
    int bulkRounds = 5;
    // Options come as name and value pairs. An unknown name is passed over together with its
    // value, and a last name without a value is ignored, since the loop asks for i + 1 to be in
    // range.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--folder")
            folder = argv[i + 1];
        else if (a == "--puts")
            puts = std::stoul(argv[i + 1]);
        else if (a == "--records")
            records = std::stoul(argv[i + 1]);
        else if (a == "--gets")
            gets = std::stoul(argv[i + 1]);
        else if (a == "--bulk-rounds")
            bulkRounds = std::max(1, std::stoi(argv[i + 1]));
    }
    if (folder.empty()) {
        // mkdtemp replaces the six X's in place, so the template has to be a writable string that
        // ends in them; afterwards it holds the name of the new folder.
        std::string tmpl = (std::filesystem::current_path() / "yurn-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            return 1;
        folder = tmpl;
    }
    std::filesystem::create_directories(folder);
    std::cout << "folder " << folder << ", " << puts << " durable puts, " << records << " records, " << gets
              << " gets\n";

    YurnImpl engine;
    // Needed before the first record is coded or read, as the blobs, the boxes and `decode` all
    // work through this engine.
    engine.registerAdapter(std::make_shared<WareAdapter>());
    // A fixed seed gives the same ids and records in every run. The bulk rounds start a second
    // generator from the same seed to build these records again.
    std::mt19937_64 rng(42);
    std::vector<std::shared_ptr<Ware>> wares;
    wares.reserve(records);
    for (std::size_t i = 0; i < records; ++i)
        wares.push_back(makeWare(rng, static_cast<int>(i)));
    // The same bytes for every contender: the record as the engine codes it.
    std::vector<std::string> blobs;
    // blobs[i] is the coded form of wares[i]. The loads below pair ids and bytes by this index, so
    // the two lists must keep the same order.
    blobs.reserve(records);
    for (const auto &w : wares) {
        BinaryWriterImpl bw(&engine);
        bw.write(Value::object(w));
        blobs.emplace_back(reinterpret_cast<const char *>(bw.toBytes().data()), bw.size());
    }
    double avg = 0;
    for (const auto &b : blobs)
        avg += static_cast<double>(b.size());
    std::cout << "average record " << avg / static_cast<double>(blobs.size()) << " bytes\n";
    // Decodes a blob the way the engine does, so that SQLite's and LevelDB's "decode" rows pay for
    // the same work on top of their own reading.
    auto decode = [&](const std::string &blob) {
        BinaryReaderImpl r(reinterpret_cast<const std::uint8_t *>(blob.data()), blob.size(), &engine);
        return r.read().asObject<Ware>();
    };

    std::vector<Row> rows;
    const std::size_t singles = std::min(puts, records);

    // ---------------------------------------------------------------- durable single puts
    // The disk's speed drifts a lot between runs and within one, so the contenders take
    // turns in short blocks and each one's median block is reported.
    {
        constexpr std::size_t kBlock = 50;
        // Whole blocks only, and at least one: 10,020 puts make 200 blocks and run 10,000 times,
        // while 20 puts still make one block of 50. That can be more than there are records, hence
        // the `i % records` below.
        const std::size_t blocks = std::max<std::size_t>(1, singles / kBlock);
        std::vector<std::vector<std::uint8_t>> frames;
        for (std::size_t i = 0; i < blocks * kBlock; ++i) {
            BinaryWriterImpl bw(&engine);
            // The raw baseline writes frames coded by the engine's own writer, so that it puts
            // down records of the engine's format and not just some bytes. They are coded ahead of
            // the clock, which leaves only the write and the sync to be timed.
            bw.writeFrame(Frame(Key(wares[i % records]->wareId), Value::object(makeWare(rng, 0))));
            frames.emplace_back(bw.toBytes().begin(), bw.toBytes().end());
        }
        const std::string raw = folder + "/raw.bin";
        const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        auto box = engine.openBox<Ware>("singles", folder);
        sqlite3 *db = openSqlite(folder + "/singles.sqlite");
        sqlite3_stmt *st;
        check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?, ?)", -1, &st, nullptr), db);
        leveldb::DB *ldb;
        leveldb::Options o;
        o.create_if_missing = true;
        check(leveldb::DB::Open(o, folder + "/singles.ldb", &ldb));
        leveldb::WriteOptions wo;
        // Without this LevelDB returns once the data is with the operating system, and its puts
        // would not be durable like the others'.
        wo.sync = true;
        std::vector<double> tRaw, tYurn, tSqlite, tLevel;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t first = b * kBlock;
            tRaw.push_back(seconds([&] {
                // The sync comes after every single frame, not once per block, to match one
                // durable put. A short write counts as a failure as well.
                for (std::size_t i = first; i < first + kBlock; ++i)
                    if (::write(fd, frames[i].data(), frames[i].size()) != static_cast<ssize_t>(frames[i].size()) ||
                        ::fdatasync(fd))
                        std::exit(1);
            }));
            tYurn.push_back(seconds([&] {
                // A new record is made for each put, because a stored object belongs to its box
                // and can't be shared with `wares`.
                for (std::size_t i = first; i < first + kBlock; ++i)
                    box.put(wares[i % records]->wareId, makeWare(rng, 0));
            }));
            tSqlite.push_back(seconds([&] {
                for (std::size_t i = first; i < first + kBlock; ++i)
                    sqlitePut(db, st, wares[i % records]->wareId, blobs[i % records]);
            }));
            tLevel.push_back(seconds([&] {
                for (std::size_t i = first; i < first + kBlock; ++i)
                    check(ldb->Put(wo, wares[i % records]->wareId, blobs[i % records]));
            }));
        }
        const std::string note = "median of " + std::to_string(blocks) + " interleaved blocks of " +
                                 std::to_string(kBlock);
        auto row = [&](const char *name, std::vector<double> &t) {
            // The median block is scaled up to the whole run, so that time and count fit together.
            // With 200 blocks and a median of 0.25 s the row says 50 s for 10,000 puts, which is
            // 200 a second, and one stalled block doesn't move it.
            rows.push_back({"durable single puts", name, median(t) * static_cast<double>(blocks), blocks * kBlock,
                            note});
        };
        row("raw write+fdatasync", tRaw);
        row("yurn", tYurn);
        row("SQLite (WAL, FULL)", tSqlite);
        row("LevelDB (sync)", tLevel);
        ::close(fd);
        std::filesystem::remove(raw);
        box.deleteFromDisk();
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        sqlite3_finalize(st);
        sqlite3_close(db);
        delete ldb;
    }

    // ---------------------------------------------------------------- bulk load
    // One batch of every record into an empty store. A single load swings with the disk's
    // flush, so the contenders take turns for a few rounds, each on a fresh file, and each
    // one's median round is reported; the last round's files stay for what follows.
    std::vector<double> tBulkYurn, tBulkSqlite, tBulkLevel;
    sqlite3 *sdb = nullptr;
    leveldb::DB *ldb = nullptr;
    for (int round = 0; round < bulkRounds; ++round) {
        const bool last = round + 1 == bulkRounds;
        // The earlier rounds have "-round" in their file names, so removing their files can't
        // touch those of the last round, which the later sections read.
        const std::string suffix = last ? "" : "-round";
        {
            // Fresh objects each round: a stored object belongs to its box.
            std::mt19937_64 again(42);
            std::vector<std::pair<Key, std::shared_ptr<Ware>>> entries;
            entries.reserve(records);
            for (std::size_t i = 0; i < records; ++i) {
                // The generator has the seed of the first one and is drawn from in the same order,
                // so this equals wares[i], id included, and all three stores end up with the same
                // keys.
                auto w = makeWare(again, static_cast<int>(i));
                // The key is built from the id before the pointer is moved: std::move is only a
                // cast, and the move itself happens when the pair is constructed, after both
                // arguments exist.
                entries.emplace_back(Key(w->wareId), std::move(w));
            }
            auto box = engine.openBox<Ware>("bulk" + suffix, folder);
            tBulkYurn.push_back(seconds([&] { box.putAll(entries); }));
            // The last box is closed, not deleted, so that its file is complete on disk for the
            // child processes and for the opening in this process.
            if (last)
                box.close();
            else
                box.deleteFromDisk();
        }
        {
            const std::string path = folder + "/bulk" + suffix + ".sqlite";
            sqlite3 *db = openSqlite(path);
            sqlite3_stmt *st;
            check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?, ?)", -1, &st, nullptr), db);
            tBulkSqlite.push_back(seconds([&] {
                // One transaction around all the inserts means one commit for the load, the
                // counterpart of the single putAll and the single write batch.
                check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
                for (std::size_t i = 0; i < records; ++i)
                    sqlitePut(db, st, wares[i]->wareId, blobs[i]);
                check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            }));
            sqlite3_finalize(st);
            if (last) {
                // The connection stays open for the opening, get and compaction sections, and is
                // closed just before the table is printed.
                sdb = db;
            } else {
                sqlite3_close(db);
                // WAL mode can leave two side files next to the database. Removing a file that
                // isn't there is no error, so the list needs no test.
                for (const char *end : {"", "-wal", "-shm"})
                    std::filesystem::remove(path + end);
            }
        }
        {
            const std::string path = folder + "/bulk" + suffix + ".ldb";
            leveldb::DB *db;
            leveldb::Options o;
            o.create_if_missing = true;
            check(leveldb::DB::Open(o, path, &db));
            leveldb::WriteOptions wo;
            wo.sync = true;
            tBulkLevel.push_back(seconds([&] {
                leveldb::WriteBatch batch;
                for (std::size_t i = 0; i < records; ++i)
                    batch.Put(wares[i]->wareId, blobs[i]);
                check(db->Write(wo, &batch));
            }));
            if (last) {
                ldb = db;
            } else {
                // The database has to be closed before its folder is removed, as it keeps its
                // files open and locked while it lives.
                delete db;
                std::filesystem::remove_all(path);
            }
        }
    }
    {
        const std::string note = "median of " + std::to_string(bulkRounds) + " interleaved rounds";
        rows.push_back({"bulk load", "yurn (one putAll)", median(tBulkYurn), records, note});
        rows.push_back({"bulk load", "SQLite (one transaction)", median(tBulkSqlite), records, note});
        rows.push_back({"bulk load", "LevelDB (one write batch)", median(tBulkLevel), records, note});
    }
    // Nothing below reads these records: the keys come back from the opened box and the bytes from
    // `blobs`. Dropping them frees their memory before the opening is measured.
    wares.clear();

    // ---------------------------------------------------------------- opening
    const std::string boxFile = folder + "/bulk.yurn";
    const auto fileSize = std::filesystem::file_size(boxFile);
    {
        std::vector<std::uint8_t> bytes(fileSize);
        std::ifstream(boxFile, std::ios::binary).read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(fileSize));
        std::uint32_t c = 0;
        // With two arguments the call goes to the engine's crc32; the row below asks for zlib's
        // with the leading :: and three arguments. Both run over the same buffer.
        rows.push_back({"open 100k-record box", "crc32 over the file (in memory)",
                        seconds([&] { c = crc32(bytes.data(), bytes.size()); }), records, "the engine's crc32"});
        benchmark::DoNotOptimize(c);
        uLong z = 0;
        rows.push_back({"open 100k-record box", "zlib crc32 over the file (in memory)",
                        seconds([&] { z = ::crc32(0, bytes.data(), static_cast<uInt>(bytes.size())); }), records,
                        "for reference"});
        benchmark::DoNotOptimize(z);
    }
    // Opening, crc32 over the same bytes and a full decode are timed in fresh processes
    // (a warm process hides much of the opening's cost); medians of five.
    long rssBefore = 0, rssAfter = 0, peak = 0;
    std::vector<double> tOpen, tRead, tCrc, tValues;
    for (int run = 0; run < 5; ++run) {
        // The process id is spelled out because popen goes through a shell, where /proc/self would
        // no longer mean this program.
        const std::string cmd = "/proc/" + std::to_string(::getpid()) + "/exe --measure-open " + folder;
        if (FILE *p = ::popen(cmd.c_str(), "r")) {
            double o = 0, r = 0, c = 0, v = 0;
            // Only a full set of seven figures adds samples, so the four lists stay equally long.
            // The three sizes are overwritten by each run, so the memory line at the end shows the
            // last process and not a median.
            if (std::fscanf(p, "%ld %ld %ld %lf %lf %lf %lf", &rssBefore, &rssAfter, &peak, &o, &r, &c, &v) == 7) {
                tOpen.push_back(o);
                tRead.push_back(r);
                tCrc.push_back(c);
                tValues.push_back(v);
            } else {
                std::cerr << "fresh-process measurement failed\n";
            }
            ::pclose(p);
        }
    }
    // If no process gave its figures the rows are left out, since a median of nothing would print
    // as a time of 0.
    if (!tOpen.empty()) {
        rows.push_back({"open, fresh process", "zlib crc32 over the file's bytes", median(tCrc), records,
                        "the bytes already in memory"});
        // The two parts are timed apart in the child, so the row adds their medians: 20 ms of
        // reading and 10 ms of checksum show as 30 ms. It is the least that any opening which
        // reads and checks the whole file has to spend.
        rows.push_back({"open, fresh process", "read the file + crc32", median(tRead) + median(tCrc), records, ""});
        rows.push_back({"open, fresh process", "yurn open", median(tOpen), records, "median of 5 processes"});
        rows.push_back({"open, fresh process", "yurn values() after open", median(tValues), records,
                        "every value decoded (the first read)"});
    }
    {
        // A map of 100,000 entries: reading it must take linear time.
        ValueMap m;
        for (int i = 0; i < 100000; ++i)
            m.set(Value(i), Value(i * 2.0));
        BinaryWriterImpl w(&engine);
        w.write(Value(std::move(m)));
        std::size_t n = 0;
        // The map is coded ahead of the clock; the timed part builds a reader, reads the whole map
        // and also frees it again.
        rows.push_back({"read a 100k-entry map", "yurn reader", seconds([&] {
                            BinaryReaderImpl r(w.toBytes().data(), w.size(), &engine);
                            n = r.read().asMap().size();
                        }),
                        100000, std::to_string(w.size() / 1024) + " kB"});
        benchmark::DoNotOptimize(n);
    }
    // Declared outside the timed call because the gets and the compaction go on using this box.
    Box<Ware> opened;
    rows.push_back({"open 100k-record box", "yurn (read, check, index)",
                    seconds([&] { opened = engine.openBox<Ware>("bulk", folder); }), records, "warm process"});
    {
        std::unordered_map<std::string, std::string> map;
        rows.push_back({"open 100k-record box", "SQLite (select all, bytes)", seconds([&] {
                            sqlite3_stmt *st;
                            check(sqlite3_prepare_v2(sdb, "SELECT k, v FROM kv", -1, &st, nullptr), sdb);
                            while (sqlite3_step(st) == SQLITE_ROW)
                                map.emplace(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                            std::string(static_cast<const char *>(sqlite3_column_blob(st, 1)),
                                                        static_cast<std::size_t>(sqlite3_column_bytes(st, 1))));
                            sqlite3_finalize(st);
                        }),
                        records, "like the engine's opening: bytes kept, none decoded"});
    }
    {
        std::unordered_map<std::string, std::string> map;
        rows.push_back({"open 100k-record box", "LevelDB (iterate, bytes)", seconds([&] {
                            // Held by a unique_ptr inside the timed call, so the iterator is gone
                            // before the database is deleted, as LevelDB requires.
                            std::unique_ptr<leveldb::Iterator> it(ldb->NewIterator(leveldb::ReadOptions()));
                            for (it->SeekToFirst(); it->Valid(); it->Next())
                                map.emplace(it->key().ToString(), it->value().ToString());
                        }),
                        records, "like the engine's opening: bytes kept, none decoded"});
    }
    {
        std::unordered_map<std::string, std::shared_ptr<Ware>> map;
        rows.push_back({"open 100k-record box", "SQLite (select all, decode)", seconds([&] {
                            sqlite3_stmt *st;
                            check(sqlite3_prepare_v2(sdb, "SELECT k, v FROM kv", -1, &st, nullptr), sdb);
                            while (sqlite3_step(st) == SQLITE_ROW) {
                                // Copied out of SQLite's buffer, which is valid only until the
                                // next step and isn't the std::string that `decode` takes.
                                std::string blob(static_cast<const char *>(sqlite3_column_blob(st, 1)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
                                map.emplace(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), decode(blob));
                            }
                            sqlite3_finalize(st);
                        }),
                        records, ""});
    }
    {
        std::unordered_map<std::string, std::shared_ptr<Ware>> map;
        rows.push_back({"open 100k-record box", "LevelDB (iterate, decode)", seconds([&] {
                            std::unique_ptr<leveldb::Iterator> it(ldb->NewIterator(leveldb::ReadOptions()));
                            for (it->SeekToFirst(); it->Valid(); it->Next())
                                map.emplace(it->key().ToString(), decode(it->value().ToString()));
                        }),
                        records, ""});
    }

    // ---------------------------------------------------------------- random gets
    std::vector<std::string> keys;
    for (const auto &k : opened.keys())
        keys.push_back(k.asString());
    // One list of positions, drawn once and used by every contender, so that all of them look up
    // the same keys in the same order. With the default sizes, 1,000,000 draws from 100,000 keys
    // hit each key about ten times.
    std::vector<std::size_t> order(gets);
    for (auto &o : order)
        o = rng() % keys.size();
    {
        // The box's bytes as it holds them, before any record is read (so none decoded).
        std::size_t bytes = 0;
        rows.push_back({"random gets, bytes", "yurn (held bytes)", seconds([&] {
                            // This block has to stay ahead of the "random gets, records" one:
                            // `opened.get` decodes records and keeps them, after which the box
                            // would no longer be in the state measured here.
                            HeldValue held;
                            for (auto i : order)
                                if (heldValue(opened.raw(), Key(keys[i]), held))
                                    bytes += held.size;
                        }),
                        gets, ""});
        benchmark::DoNotOptimize(bytes);
    }
    // The others' random gets, each value handed to `take` as its bytes.
    auto sqliteGets = [&](const std::function<void(std::string_view)> &take) {
        sqlite3_stmt *st;
        // Prepared once and outside the clock, so a get costs a bind, a step and a reset but no
        // parsing of SQL.
        check(sqlite3_prepare_v2(sdb, "SELECT v FROM kv WHERE k = ?", -1, &st, nullptr), sdb);
        const double s = seconds([&] {
            for (auto i : order) {
                sqlite3_bind_text(st, 1, keys[i].c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW)
                    take({static_cast<const char *>(sqlite3_column_blob(st, 0)),
                          static_cast<std::size_t>(sqlite3_column_bytes(st, 0))});
                // Comes after `take`, because the view handed over points into SQLite's row and
                // ends with the reset. `take` must therefore not keep it.
                sqlite3_reset(st);
            }
        });
        sqlite3_finalize(st);
        return s;
    };
    auto levelGets = [&](const std::function<void(std::string_view)> &take) {
        // One string serves all the gets, so its memory is reused once it has grown to the largest
        // value. The view given to `take` holds only until the next get.
        std::string value;
        return seconds([&] {
            for (auto i : order)
                if (ldb->Get(leveldb::ReadOptions(), keys[i], &value).ok())
                    take(value);
        });
    };
    {
        std::size_t bytes = 0;
        // Adding up the sizes uses each value without reading its bytes, so the row shows the cost
        // of finding a value and not of going through it.
        auto count = [&](std::string_view v) { bytes += v.size(); };
        rows.push_back({"random gets, bytes", "SQLite", sqliteGets(count), gets, ""});
        rows.push_back({"random gets, bytes", "LevelDB", levelGets(count), gets, ""});
        benchmark::DoNotOptimize(bytes);
    }
    {
        std::size_t found = 0;
        // With the default sizes at most 100,000 of the 1,000,000 gets decode anything; the rest
        // find the record ready. The two rows below decode a million times, so the ratio shows the
        // gain of keeping records as well as the speed of a lookup.
        rows.push_back({"random gets, records", "yurn", seconds([&] {
                            for (auto i : order)
                                found += opened.get(keys[i]) != nullptr;
                        }),
                        gets, "a record is decoded at its first read and kept"});
        benchmark::DoNotOptimize(found);
    }
    {
        std::size_t found = 0;
        auto decoded = [&](std::string_view v) { found += decode(std::string(v)) != nullptr; };
        rows.push_back({"random gets, records", "SQLite (decoded)", sqliteGets(decoded), gets, "decoded at every read"});
        rows.push_back({"random gets, records", "LevelDB (decoded)", levelGets(decoded), gets, "decoded at every read"});
        benchmark::DoNotOptimize(found);
    }

    // ---------------------------------------------------------------- compaction of a half-dead box
    {
        // Every second key gets a new record: of five keys, those at 0, 2 and 4. The loops for
        // SQLite and LevelDB below step through `keys` in the same way, so the same keys are
        // overwritten in each store.
        std::vector<std::pair<Key, std::shared_ptr<Ware>>> half;
        for (std::size_t i = 0; i < keys.size(); i += 2)
            half.emplace_back(Key(keys[i]), makeWare(rng, static_cast<int>(i)));
        // Keep the rule out of the way: overwrite half the records, then compact by hand.
        opened.raw().setCompactionStrategy(nullptr);
        opened.putAll(half);
        // Taken after the overwriting, so that it includes what the old versions of the records
        // still occupy.
        const auto before = std::filesystem::file_size(boxFile);
        // The values in a braced list are worked out from left to right, so the second file size
        // in the note is read after the compaction has run. As plain function arguments they would
        // have no set order.
        rows.push_back({"compaction, half dead", "yurn", seconds([&] { opened.compact(); }), keys.size(),
                        std::to_string(before / 1024) + " kB -> " +
                            std::to_string(std::filesystem::file_size(boxFile) / 1024) + " kB"});
    }
    {
        sqlite3_stmt *st;
        check(sqlite3_prepare_v2(sdb, "INSERT OR REPLACE INTO kv VALUES(?, ?)", -1, &st, nullptr), sdb);
        check(sqlite3_exec(sdb, "BEGIN", nullptr, nullptr, nullptr), sdb);
        for (std::size_t i = 0; i < keys.size(); i += 2)
            sqlitePut(sdb, st, keys[i], blobs[i]);
        // The transaction has to be over before VACUUM, which SQLite refuses to run inside one.
        // The overwriting itself isn't timed.
        check(sqlite3_exec(sdb, "COMMIT", nullptr, nullptr, nullptr), sdb);
        sqlite3_finalize(st);
        rows.push_back({"compaction, half dead", "SQLite (VACUUM)",
                        seconds([&] { check(sqlite3_exec(sdb, "VACUUM", nullptr, nullptr, nullptr), sdb); }),
                        keys.size(), ""});
    }
    {
        leveldb::WriteBatch batch;
        for (std::size_t i = 0; i < keys.size(); i += 2)
            batch.Put(keys[i], blobs[i]);
        leveldb::WriteOptions wo;
        wo.sync = true;
        check(ldb->Write(wo, &batch));
        // Two null bounds stand for the whole key range, so all levels are compacted, as the other
        // two contenders rewrite their whole store.
        rows.push_back({"compaction, half dead", "LevelDB (CompactRange)",
                        seconds([&] { ldb->CompactRange(nullptr, nullptr); }), keys.size(), ""});
    }
    sqlite3_close(sdb);
    delete ldb;

    // ---------------------------------------------------------------- the table
    std::printf("\n%-24s %-34s %12s %14s %8s  %s\n", "workload", "contender", "total ms", "ops/s", "ratio",
                "note");
    std::string group;
    double base = 0;
    for (const auto &r : rows) {
        // The first row of each unbroken run of one workload becomes the base for its ratios, so
        // the order of the push_backs decides what is compared with what. The opening rows come in
        // two runs: the in-memory checksums are set against the engine's crc32, the later ones
        // against yurn's opening.
        if (r.workload != group) {
            group = r.workload;
            base = r.seconds;
        }
        std::printf("%-24s %-34s %12.1f %14.0f %8.2f  %s\n", r.workload.c_str(), r.contender.c_str(),
                    r.seconds * 1000, static_cast<double>(r.ops) / r.seconds, r.seconds / base, r.note.c_str());
    }
    std::printf("\nratio: time against the first line of its workload (lower is faster)\n");
    // The sizes from the status page are in kB, so they are multiplied by 1024 before being
    // divided by the file's bytes. A growth of 51,200 kB over a file of 30,000,000 bytes prints as
    // +50.0 MB and 1.75x.
    std::printf("box file %.1f MB; opened box: RSS +%.1f MB, peak %.1f MB over the RSS before opening "
                "(%.2fx / %.2fx the file)\n",
                static_cast<double>(fileSize) / 1e6, (rssAfter - rssBefore) / 1024.0, (peak - rssBefore) / 1024.0,
                (rssAfter - rssBefore) * 1024.0 / static_cast<double>(fileSize),
                (peak - rssBefore) * 1024.0 / static_cast<double>(fileSize));
    // The box is closed before the folder goes, so that the engine is done with its file by then;
    // the SQLite and LevelDB handles were closed above for the same reason.
    opened.close();
    std::filesystem::remove_all(folder);
    return 0;
}
