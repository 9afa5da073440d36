#include "constants/safe_box_open.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cerrno>

#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "services/box_names.h"
#include "services/yurn_boxes.h"
#include "io/env.h"
#include "util/errors.h"

namespace SafeBoxOpen {

namespace {

std::function<void(int)> &sleeper()
{
    static std::function<void(int)> s = [](int ms) { QThread::msleep(ms); };
    return s;
}

void print(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

QString textOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

void setSleep(std::function<void(int)> sleep)
{
    sleeper() = sleep ? std::move(sleep) : [](int ms) { QThread::msleep(ms); };
}

bool isLockConflict(const std::exception &error)
{
    if (const auto *file = dynamic_cast<const yurn::FileError *>(&error)) {
        // Only a lock held elsewhere; a refused or read-only file is no conflict.
        const int e = file->errorNumber();
        return e == EWOULDBLOCK || e == EAGAIN;
    }
    const QString text = textOf(error);
    return text.contains(QLatin1String("lock failed")) || text.contains(QLatin1String("used by another process"));
}

namespace {

// Why an open failed, when the failure must stop start-up with every file left as it is.
// The Persian message names the box, the cause and the way out; the engine's own text
// stays in the English one and in the error list.
std::optional<StartUpError> stopWithoutRecovery(const QString &name, const std::exception &error)
{
    const QString what = textOf(error);
    const QString opened = QStringLiteral("فایل ") + BoxNames::shownName(name) + QStringLiteral(" باز نشد. ");
    const QString untouched = QStringLiteral(" برای حفظ داده‌ها هیچ چیز تغییر داده نشد.");
    if (const auto *frame = dynamic_cast<const yurn::UndecodableFrameError *>(&error)) {
        // Its frames passed their checksums: the data is whole, only unreadable to this
        // version (a record written by a newer one, say). Emptying the box would lose it.
        return StartUpError(opened + ErrorReasons::of(error) + untouched,
                            QStringLiteral("Box '") + name + QStringLiteral("' holds a record this version cannot read (at byte ")
                                + QString::number(frame->offset()) + QStringLiteral(": ")
                                + QString::fromStdString(frame->reason()) + QStringLiteral("). Nothing was changed. File: ")
                                + QString::fromStdString(frame->path()));
    }
    if (const auto *file = dynamic_cast<const yurn::FileError *>(&error)) {
        const int e = file->errorNumber();
        const QString reason = ErrorReasons::of(error);
        const QString persian = opened + (reason.isEmpty() ? QStringLiteral("خطای فایل پیش آمد (جزئیات به انگلیسی در زیر آمده است).") : reason)
                                + untouched;
        if (e == EACCES || e == EPERM) {
            return StartUpError(persian, QStringLiteral("Box '") + name + QStringLiteral("' cannot be opened: permission denied (")
                                             + what + QStringLiteral("). Nothing was changed."));
        }
        if (e == EROFS) {
            return StartUpError(persian, QStringLiteral("Box '") + name
                                             + QStringLiteral("' cannot be opened: the file system is read-only (") + what
                                             + QStringLiteral("). Nothing was changed."));
        }
        if (e == ENOSPC) {
            return StartUpError(persian, QStringLiteral("Box '") + name + QStringLiteral("' cannot be opened: the disk is full (")
                                             + what + QStringLiteral("). Nothing was changed."));
        }
        return StartUpError(persian, QStringLiteral("Box '") + name
                                         + QStringLiteral("' cannot be opened because of a file error (") + what
                                         + QStringLiteral("). Nothing was changed."));
    }
    return std::nullopt;
}

} // namespace

void openWith(const QString &name, const QString &folder, const std::function<void()> &open, Report *report,
              std::exception_ptr failed)
{
    Report local;
    Report &r = report ? *report : local;
    if (yurn::Yurn::isBoxOpen(name.toStdString()))
        return;

    QString firstError;
    bool lockConflict = false;
    std::optional<StartUpError> stop;
    try {
        if (failed)
            std::rethrow_exception(failed);
        open();
        return;
    } catch (const std::exception &e) {
        firstError = textOf(e);
        print(QStringLiteral("Error opening Yurn box '") + name + QStringLiteral("': ") + firstError);
        lockConflict = isLockConflict(e);
        if (!lockConflict)
            stop = stopWithoutRecovery(name, e);
    }

    if (lockConflict) {
        print(QStringLiteral("Lock conflict for ") + name + QStringLiteral(", retrying..."));
        sleeper()(300);
        try {
            if (!yurn::Yurn::isBoxOpen(name.toStdString()))
                open();
            return;
        } catch (const std::exception &) {
            // The retry's own failure is neither printed nor kept.
        }
    }

    const QString title = QStringLiteral("Error opening Yurn box '") + name + QLatin1Char('\'');
    ErrorHandler::errorManger(nullptr, firstError, {.title = title});
    r.recorded = YurnBoxes::isOpen(YurnBoxes::bugDb);
    r.error = firstError;

    if (lockConflict) {
        throw StartUpError(
            QStringLiteral("برنامه هم‌اکنون در حال اجراست. نسخه دیگر برنامه را ببندید و دوباره امتحان کنید. (فایل ")
                + BoxNames::shownName(name) + QStringLiteral(" در اختیار برنامه دیگری است.)"),
            QStringLiteral("The program is already running: box '") + name
                + QStringLiteral("' is in use by another process. Close the other copy and start again."));
    }

    if (stop)
        throw *stop;

    // Keep the damaged file before anything is removed: a durable copy (written under a
    // temporary name, synced, renamed, the folder synced), so that a power cut between
    // the copy and the deletion cannot lose both.
    const QString boxFile = QDir(folder).filePath(name + QStringLiteral(".yurn"));
    if (QFileInfo::exists(boxFile)) {
        const QString copy = QDir(folder).filePath(name + QStringLiteral(".corrupted_")
                                                   + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                   + QStringLiteral(".bak"));
        QString why;
        try {
            yurn::Yurn::instance().env().copyFile(boxFile.toStdString(), copy.toStdString());
        } catch (const std::exception &e) {
            why = textOf(e);
        }
        if (!why.isEmpty()) {
            print(QStringLiteral("Failed to copy corrupted box '") + name + QStringLiteral("': ") + why);
            throw StartUpError(
                QStringLiteral("فایل ") + BoxNames::shownName(name)
                    + QStringLiteral(" باز نشد و نمی‌توان از آن نسخه پشتیبان گرفت. برای جلوگیری از از دست رفتن داده‌ها چیزی حذف نشد. فایل: ")
                    + QDir::toNativeSeparators(boxFile),
                QStringLiteral("Box '") + name + QStringLiteral("' could not be opened (") + firstError
                    + QStringLiteral(") and its file could not be copied aside (") + why
                    + QStringLiteral("); nothing was deleted. File: ") + QDir::toNativeSeparators(boxFile));
        }
        r.backupPath = QDir::toNativeSeparators(copy);
        print(QStringLiteral("Created backup for corrupted box '") + name + QStringLiteral("' at: ") + *r.backupPath);
        try {
            yurn::pruneDamagedCopies(yurn::Yurn::instance().env(), folder.toStdString(), name.toStdString());
        } catch (const std::exception &e) {
            print(QStringLiteral("Old copies of box '") + name + QStringLiteral("' could not be removed: ") + textOf(e));
        }
    }

    try {
        try {
            yurn::Yurn::deleteBoxFromDisk(name.toStdString(), folder.toStdString());
        } catch (const std::exception &e) {
            print(QStringLiteral("Yurn.deleteBoxFromDisk failed for '") + name + QStringLiteral("': ") + textOf(e));
            if (QFileInfo::exists(boxFile) && !QFile::remove(boxFile)) {
                print(QStringLiteral("Manual delete of '") + name + QStringLiteral(".yurn' failed"));
                QFile empty(boxFile);
                if (empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    empty.close();
            }
            const QString lockFile = QDir(folder).filePath(name + QStringLiteral(".lock"));
            if (QFileInfo::exists(lockFile))
                QFile::remove(lockFile);
        }
        print(QStringLiteral("Re-opening box '") + name + QStringLiteral("' after cleanup..."));
        open();
        r.recovered = true;
    } catch (const std::exception &e) {
        print(QStringLiteral("Critical recovery error for box '") + name + QStringLiteral("': ") + textOf(e));
        const QString reason = ErrorReasons::of(e);
        throw StartUpError(QStringLiteral("فایل ") + BoxNames::shownName(name) + QStringLiteral(" بازیابی نشد. ")
                               + (reason.isEmpty() ? QStringLiteral("جزئیات به انگلیسی در زیر آمده است.") : reason),
                           QStringLiteral("Box '") + name + QStringLiteral("' could not be recovered: ")
                               + textOf(e));
    }
}

} // namespace SafeBoxOpen
