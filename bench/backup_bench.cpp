// backup_bench: backing up and restoring a cafe's store of 50,000 orders, against what
// the same data costs with Python's json module and the zip and unzip commands (run by
// backup_reference.py beside this file, as a child process), and the merge against
// putAll of the same records. Prints a table of the ratios at the end. The data-only
// backup (the exit backup) is timed on the wall clock and by the process's CPU time (all
// its threads), each beside `gzip -1` of the same JSON text.
//
//   QT_QPA_PLATFORM=offscreen build/bench/backup_bench [--store=plain|realistic] [--folder=DIR]
//                                                      [--exit-only[=RUNS]]
//
// --folder takes the box files of a store filled before (startup_bench --folder DIR/..
// leaves one in DIR), copied into a temporary folder, instead of filling one.
// --exit-only times the data-only backup alone, RUNS times (5 by default), each beside
// `gzip -1` of the same text, and prints the medians of both and of their ratios.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_store_fill.h"
#include "constants/start_up.h"
#include "models/register_adapters.h"
#include "providers/app_providers.h"
#include "registry/yurn.h"
#include "screens/backup_screen/services/backup_json_stream.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

#ifndef VR_BENCH_DIR
#define VR_BENCH_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

QTemporaryDir *folder;
QString archiveFull;
QString archiveData;
DB container;

// Best seconds of each measure, for the table at the end.
double backupSeconds = 0;
double backupCpuSeconds = 0;
double readSeconds = 0;
double mergeSeconds = 0;
double putAllSeconds = 0;
double backupPeakMb = 0;
double readPeakMb = 0;
double readRetainedMb = 0;
double previewSeconds = 0;
double markSeconds = 0;
double streamedMergeSeconds = 0;
double replacingMergeSeconds = 0;
double restorePeakMb = 0;
double previewRowsMb = 0;
double previewPeakMb = 0;
double mergePeakMb = 0;
double mergeRetainedMb = 0;
double mergeTrimmedMb = 0;
double mergeKeptAnonMb = 0;
double mergeKeptFileMb = 0;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
// The CPU time of every thread of this process so far.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
double best(double sofar, double now) { return sofar == 0 ? now : std::min(sofar, now); }

std::unique_ptr<StartUp> openedStore;

// Closes the boxes and opens them again from their files, as the program finds them
// after a start (outside any timing).
bool reopenStore()
{
    openedStore.reset();
    StartUp::shutdown();
    openedStore = BenchStore::openStore(*folder);
    return openedStore != nullptr;
}

// reopenStore() outside the timing of `state`; false (the run marked failed) when the
// store did not open again.
bool reopenUntimed(benchmark::State &state)
{
    state.PauseTiming();
    const bool opened = reopenStore();
    state.ResumeTiming();
    if (!opened)
        state.SkipWithError("the store did not open again");
    return opened;
}

// Resident memory in MB: now, and the peak since the last reset.
double statusMb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
    }
    return 0;
}
void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}
// The peak of `work` above the memory in use before it.
template <class Work>
double peakAbove(Work work)
{
    resetPeak();
    const double before = statusMb("VmRSS:");
    work();
    return statusMb("VmHWM:") - before;
}

void BM_DataOnlyBackup(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t = Clock::now();
        const double cpu = cpuSeconds();
        double peak = peakAbove([] {
            auto records = std::make_shared<const BackupSnapshot>(BackupTools::snapshot({}));
            const auto r = BackupTools(true, QStringLiteral("bench"), false).writeArchive(records, folder->path());
            archiveData = r.path.value_or(QString());
        });
        backupSeconds = best(backupSeconds, seconds(t));
        backupCpuSeconds = best(backupCpuSeconds, cpuSeconds() - cpu);
        backupPeakMb = std::max(backupPeakMb, peak);
        if (archiveData.isEmpty())
            state.SkipWithError("the backup failed");
    }
    state.counters["peak_MB"] = backupPeakMb;
}

void BM_FullBackup(benchmark::State &state)
{
    for (auto _ : state) {
        BackupTools tools(false, QStringLiteral("bench"), false);
        tools.prepareImageFolders();
        const auto r = tools.writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder->path());
        if (!r.path)
            state.SkipWithError(r.error.toStdString().c_str());
        archiveFull = r.path.value_or(QString());
    }
}

void BM_ReadBackup(benchmark::State &state)
{
    for (auto _ : state) {
        container = DB();
        const auto t = Clock::now();
        std::optional<DB> db;
        const double before = statusMb("VmRSS:");
        const double peak = peakAbove([&] {
            auto r = LoadBackupTools::read(archiveData);
            db = std::move(r.db);
        });
        readSeconds = best(readSeconds, seconds(t));
        readPeakMb = std::max(readPeakMb, peak);
        readRetainedMb = std::max(readRetainedMb, statusMb("VmRSS:") - before);
        if (!db)
            state.SkipWithError("the archive was not read");
        else
            container = std::move(*db);
    }
    state.counters["peak_MB"] = readPeakMb;
    state.counters["container_MB"] = readRetainedMb;
}

// The merge of a read container into a store that already holds the same records.
void BM_Restore(benchmark::State &state)
{
    for (auto _ : state) {
        if (!reopenUntimed(state))
            break;
        const auto t = Clock::now();
        const auto report = LoadBackupTools::mergeRecords(container);
        mergeSeconds = best(mergeSeconds, seconds(t));
        benchmark::DoNotOptimize(report.records);
    }
}

// The baseline: the same records written with putAll, one batch per box.
template <class R, class Id>
void putAllOf(yurn::Box<R> box, const QList<R> &records, Id id)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> entries;
    entries.reserve(std::size_t(records.size()));
    for (const R &r : records)
        entries.emplace_back(id(r).toStdString(), std::make_shared<R>(r));
    box.putAll(entries);
}

void BM_PutAllSameRecords(benchmark::State &state)
{
    for (auto _ : state) {
        if (!reopenUntimed(state))
            break;
        const auto t = Clock::now();
        putAllOf(YurnBoxes::getRawWare(), container.wares, [](const RawWare &r) { return r.wareId; });
        putAllOf(YurnBoxes::getItem(), container.items, [](const Item &r) { return r.itemId; });
        putAllOf(YurnBoxes::getCustomers(), *container.customers, [](const User &r) { return r.userId; });
        putAllOf(YurnBoxes::getBills(), container.bills, [](const Bill &r) { return r.billId; });
        putAllOf(YurnBoxes::getOrders(), container.orders, [](const Order &r) { return r.orderId; });
        putAllOf(YurnBoxes::getNotes(), *container.notes, [](const Note &r) { return r.noteId.value_or(QString()); });
        putAllOf(YurnBoxes::getExpenses(), *container.expenses, [](const Payment &r) { return r.paymentId; });
        putAllSeconds = best(putAllSeconds, seconds(t));
    }
}

// The whole restore of the full archive: images unpacked, paths re-pointed, records merged.
void BM_RestoreFullArchive(benchmark::State &state)
{
    for (auto _ : state) {
        auto r = LoadBackupTools::read(archiveFull);
        if (!r.db) {
            state.SkipWithError(r.detail.toStdString().c_str());
            break;
        }
        const auto report = LoadBackupTools::restoreSelectedItems(nullptr, std::move(*r.db), archiveFull);
        if (!report.ok)
            state.SkipWithError(report.error.toStdString().c_str());
    }
}

// The restore as the restore screen makes it: the preview reads the archive into rows
// (no record kept) and marks the stored ones, and those stored newer than the archive's
// copies; then the merge reads it again and puts every record, a batch at a time, into a
// store that already holds them, keeping any stored record newer than its copy (checked
// as each batch is written).
void BM_StreamedRestore(benchmark::State &state)
{
    for (auto _ : state) {
        RestoreSelection selection;
        const double before = statusMb("VmRSS:");
        const auto t = Clock::now();
        const double previewPeak = peakAbove([&] {
            auto preview = RestoreSelection::readPreview(archiveData);
            if (preview->ok && preview->source)
                selection.setPreview(std::move(*preview));
        });
        previewSeconds = best(previewSeconds, seconds(t));
        if (!selection.source()) {
            state.SkipWithError("the archive was not previewed");
            break;
        }
        // The marking of the preview alone (done again; the restore does it once more
        // before it asks).
        const auto k = Clock::now();
        selection.markStored();
        markSeconds = best(markSeconds, seconds(k));
        // The preview gives pages back as it ends, so memory can be below where it began:
        // the rows then hold nothing above it.
        const double rows = std::max(0.0, statusMb("VmRSS:") - before);
        const auto m = Clock::now();
        const double atMerge = statusMb("VmRSS:");
        const double anonAtMerge = statusMb("RssAnon:");
        const double fileAtMerge = statusMb("RssFile:");
        const double mergePeak = peakAbove([&] {
            const auto report = LoadBackupTools::finishRestore(nullptr, *selection.source(), selection.chooser(), {},
                                                               LoadBackupTools::Limits(),
                                                               LoadBackupTools::NewerStored::keep);
            if (!report.ok)
                state.SkipWithError(report.error.toStdString().c_str());
        });
        streamedMergeSeconds = best(streamedMergeSeconds, seconds(m));
        const double grown = statusMb("VmRSS:") - atMerge;
        // What of it is pages the allocator keeps (freed records of one thread's arena
        // while the new ones were made in the workers' arenas) rather than memory in use.
        malloc_trim(0);
        mergeTrimmedMb = std::max(mergeTrimmedMb, statusMb("VmRSS:") - atMerge);
        // Of what stays: the process's own memory, and pages of box files it reads,
        // which the system takes back whenever it needs them.
        mergeKeptAnonMb = std::max(mergeKeptAnonMb, statusMb("RssAnon:") - anonAtMerge);
        mergeKeptFileMb = std::max(mergeKeptFileMb, statusMb("RssFile:") - fileAtMerge);
        restorePeakMb = std::max(restorePeakMb, std::max(previewPeak, rows + mergePeak));
        previewRowsMb = std::max(previewRowsMb, rows);
        previewPeakMb = std::max(previewPeakMb, previewPeak);
        mergePeakMb = std::max(mergePeakMb, mergePeak);
        mergeRetainedMb = std::max(mergeRetainedMb, grown);
    }
    state.counters["peak_MB"] = restorePeakMb;
    state.counters["rows_MB"] = previewRowsMb;
}

// The same merge putting every record over the stored one without comparing their change
// dates (the person chose to replace newer stored records): what the comparison costs.
void BM_StreamedRestoreReplacing(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        RestoreSelection selection;
        auto preview = RestoreSelection::readPreview(archiveData);
        if (preview->ok && preview->source)
            selection.setPreview(std::move(*preview));
        state.ResumeTiming();
        if (!selection.source()) {
            state.SkipWithError("the archive was not previewed");
            break;
        }
        const auto m = Clock::now();
        const auto report = LoadBackupTools::finishRestore(nullptr, *selection.source(), selection.chooser(), {},
                                                           LoadBackupTools::Limits(),
                                                           LoadBackupTools::NewerStored::replace);
        replacingMergeSeconds = best(replacingMergeSeconds, seconds(m));
        if (!report.ok)
            state.SkipWithError(report.error.toStdString().c_str());
    }
}

// Runs the Python reference; its seconds by part, or none.
std::optional<QJsonObject> reference(const QString &mode, const QString &source)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(VR_BENCH_DIR "/backup_reference.py"), mode, source, folder->path()});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::fprintf(stderr, "reference %s failed: %s\n", qPrintable(mode), python.readAllStandardError().constData());
        return std::nullopt;
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The backup's JSON text as a plain file, for the reference to load.
QString writeJsonText()
{
    const QString path = folder->filePath(QStringLiteral("data.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    BackupJsonStream stream(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})));
    std::string piece;
    while (stream.next(piece))
        out.write(piece.data(), qint64(piece.size()));
    return path;
}

// `gzip -1` of the file into nothing: its wall and CPU seconds (user and system), or none.
std::optional<std::pair<double, double>> gzipFast(const QString &path)
{
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto t = Clock::now();
    const std::string cmd = "gzip -1 -c '" + path.toStdString() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0)
        return std::nullopt;
    const double wall = seconds(t);
    getrusage(RUSAGE_CHILDREN, &after);
    auto secs = [](const timeval &v) { return double(v.tv_sec) + double(v.tv_usec) / 1e6; };
    const double cpu = secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
    return std::pair{wall, cpu};
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The exit backup alone, `runs` times, each beside `gzip -1` of the same text: wall and
// CPU seconds of each, their medians and the medians of the ratios. 1 when one failed.
int exitBackupOnly(int runs)
{
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("store: %s\n  %lld orders; load before %.2f %.2f %.2f\n", qPrintable(BenchStore::openedFill()),
                static_cast<long long>(YurnBoxes::getOrders().length()), load[0], load[1], load[2]);
    const QString text = writeJsonText();
    std::printf("data entry: %.1f MB of JSON\n", double(QFileInfo(text).size()) / 1e6);
    std::vector<double> wall, cpu, gzipWall, gzipCpu, wallRatio, cpuRatio;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        const double c = cpuSeconds();
        auto records = std::make_shared<const BackupSnapshot>(BackupTools::snapshot({}));
        const auto r = BackupTools(true, QStringLiteral("bench"), false).writeArchive(records, folder->path());
        const double w = seconds(t);
        const double used = cpuSeconds() - c;
        if (!r.path) {
            std::fprintf(stderr, "the backup failed: %s\n", qPrintable(r.error));
            return 1;
        }
        QFile::remove(*r.path);
        const auto gzip = gzipFast(text);
        if (!gzip) {
            std::fprintf(stderr, "gzip -1 failed\n");
            return 1;
        }
        ::getloadavg(load, 3);
        std::printf("run %d: backup %.2fs wall, %.2fs CPU; gzip -1 %.2fs wall, %.2fs CPU; load %.2f\n", i + 1, w, used,
                    gzip->first, gzip->second, load[0]);
        std::fflush(stdout);
        wall.push_back(w);
        cpu.push_back(used);
        gzipWall.push_back(gzip->first);
        gzipCpu.push_back(gzip->second);
        wallRatio.push_back(w / gzip->first);
        cpuRatio.push_back(used / gzip->second);
    }
    QFile::remove(text);
    std::printf("%-52s %9s %9s %8s %s\n", "medians of the runs", "backup", "gzip -1", "ratio", "target");
    std::printf("%-52s %8.2fs %8.2fs %7.2fx %s\n", "data-only backup, wall", median(wall), median(gzipWall),
                median(wallRatio), "<= 1x");
    std::printf("%-52s %8.2fs %8.2fs %7.2fx %s\n", "data-only backup, CPU (all threads)", median(cpu), median(gzipCpu),
                median(cpuRatio), "<= 2x");
    return 0;
}

void printTable(BenchStore::Kind kind)
{
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("\nstore: %s\n  (%s), %lld orders; load %.2f %.2f %.2f\n", qPrintable(BenchStore::openedFill()),
                BenchStore::name(kind),
                static_cast<long long>(YurnBoxes::getOrders().length()), load[0], load[1], load[2]);
    const QString text = writeJsonText();
    std::printf("data entry: %.1f MB of JSON\n", double(QFileInfo(text).size()) / 1e6);
    const auto gzip = gzipFast(text);
    const auto write = reference(QStringLiteral("write"), text);
    QFile::remove(text);
    const auto read = reference(QStringLiteral("read"), archiveData);
    std::printf("%-58s %10s %10s %8s %s\n", "measure", "ours", "reference", "ratio", "target");
    if (write) {
        const double ref = (*write)[QStringLiteral("json")].toDouble() + (*write)[QStringLiteral("zip")].toDouble();
        std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "data-only backup / (json.dumps + zip)", backupSeconds, ref,
                    backupSeconds / ref, "<= 1x");
    }
    if (gzip) {
        std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "data-only backup, wall / gzip -1 of the same text", backupSeconds,
                    gzip->first, backupSeconds / gzip->first, "<= 1x");
        std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "data-only backup, CPU (all threads) / gzip -1's CPU",
                    backupCpuSeconds, gzip->second, backupCpuSeconds / gzip->second, "<= 2x");
    }
    if (read) {
        const double ref = (*read)[QStringLiteral("json")].toDouble() + (*read)[QStringLiteral("zip")].toDouble();
        std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "reading the archive / (unzip + json.loads)", readSeconds, ref,
                    readSeconds / ref, "<= 1x");
    }
    std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "restore merge / putAll of the same records", mergeSeconds, putAllSeconds,
                mergeSeconds / putAllSeconds, "<= 2x");
    std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "restore read again + merge / putAll of the same records",
                streamedMergeSeconds, putAllSeconds, streamedMergeSeconds / putAllSeconds, "");
    std::printf("%-58s %9.2fs %9.2fs %7.2fx %s\n", "restore read again + merge keeping newer / replacing all",
                streamedMergeSeconds, replacingMergeSeconds, streamedMergeSeconds / replacingMergeSeconds, "");
    std::printf("%-58s %9.2fs %10s %8s %s\n", "restore preview (rows only)", previewSeconds, "", "", "");
    std::printf("%-58s %9.2fs %10s %8s %s\n", "  of which marking stored and newer stored records", markSeconds, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "peak memory of a restore (preview, merge) above the store", restorePeakMb,
                "", "", "< 100 MB");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  the preview's peak", previewPeakMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  the preview's rows, held until the merge", previewRowsMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  the merge's peak above the rows", mergePeakMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  of which kept after it (the store's new records)", mergeRetainedMb, "", "",
                "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  of which still kept after malloc_trim", mergeTrimmedMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "    the process's own memory", mergeKeptAnonMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "    pages of box files read (the system's to take back)", mergeKeptFileMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "peak memory of a backup above the opened store", backupPeakMb, "", "", "< 100 MB");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "peak memory of reading it, above the opened store", readPeakMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  of which the container it gives (the records read)", readRetainedMb, "", "", "");
    std::printf("%-58s %8.1fMB %10s %8s %s\n", "  the reader's own peak above the container", readPeakMb - readRetainedMb, "", "",
                "< 100 MB");
}

} // namespace

// One run of each: the realistic store's runs take minutes.
BENCHMARK(BM_DataOnlyBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FullBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
// Before the container of BM_ReadBackup is held, so the peak is that of a restore alone.
BENCHMARK(BM_StreamedRestore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamedRestoreReplacing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PutAllSameRecords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestoreFullArchive)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchStore::Kind kind = BenchStore::kindFromArguments(argc, argv);
    const QString from = BenchStore::optionFromArguments(argc, argv, "folder");
    const QString exitOnly = BenchStore::optionFromArguments(argc, argv, "exit-only", "5");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    if (!from.isEmpty()) {
        if (!BenchStore::copyStore(dir, from))
            return 1;
        kind = BenchStore::Kind::realistic;
    } else {
        openedStore = BenchStore::openStore(dir);
        if (!openedStore)
            return 1;
        BenchStore::fill(kind);
    }
    // The program restores into a store it opened from its files at start: its records
    // held as their stored bytes, not as the objects the fill put.
    if (!reopenStore())
        return 1;
    if (!exitOnly.isEmpty()) {
        const int code = exitBackupOnly(std::max(1, exitOnly.toInt()));
        openedStore.reset();
        StartUp::shutdown();
        AppProviders::reset();
        return code;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    container = DB();
    printTable(kind);
    openedStore.reset();
    StartUp::shutdown();
    AppProviders::reset();
    return 0;
}
