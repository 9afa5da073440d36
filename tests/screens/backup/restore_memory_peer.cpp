// A restore measured in a process of its own: restore_memory_peer <archive> <folder>
// opens a fresh store under <folder> the way the program starts, reads the archive's
// preview and restores every record of it, as the restore screen does, and prints one
// line:
//   restore peak <MB> records <n> oversized <n> sanitized <0|1>
// where MB is the peak of its resident memory during the preview and the merge, above
// what it held with the store open. A failure prints "restore failed: <why>" and ends
// with 1.
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "constants/start_up.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "services/address.h"

namespace {

double statusMb(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
    return 0;
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    Address::setBaseFolders(Address::BaseFolders{QDir(folder).filePath(QStringLiteral("documents")),
                                                 QDir(folder).filePath(QStringLiteral("downloads"))});
    StartUp startUp;
    if (!startUp.run()) {
        std::printf("restore failed: %s\n", startUp.stopMessageEnglish().toUtf8().constData());
        return 1;
    }

    // The peak from here on, above the memory the opened store holds.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = statusMb("VmRSS:");
    const auto preview = RestoreSelection::readPreview(archive);
    if (!preview->ok || !preview->source) {
        std::printf("restore failed: %s\n", preview->detail.toUtf8().constData());
        return 1;
    }
    const auto report = LoadBackupTools::finishRestore(
        nullptr, *preview->source, [](BackupJsonReader::Section, const QString &) { return true; }, {});
    const double peak = statusMb("VmHWM:") - before;
    if (!report.ok) {
        std::printf("restore failed: %s\n", report.error.toUtf8().constData());
        return 1;
    }
    std::printf("restore peak %.1f records %d oversized %d sanitized %d\n", peak, report.records,
                report.oversizedRecords, sanitized() ? 1 : 0);
    std::fflush(stdout);
    StartUp::shutdown();
    return 0;
}
