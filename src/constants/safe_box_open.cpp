#include "constants/safe_box_open.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cerrno>

#include "constants/error_handler.h"
#include "services/yurn_boxes.h"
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
        if (file->errorNumber() == EACCES || file->errorNumber() == EPERM)
            return true;
    }
    const QString text = textOf(error);
    return text.contains(QLatin1String("lock failed")) || text.contains(QLatin1String("used by another process"));
}

void openWith(const QString &name, const QString &folder, const std::function<void()> &open, Report *report)
{
    Report local;
    Report &r = report ? *report : local;
    if (yurn::Yurn::isBoxOpen(name.toStdString()))
        return;

    QString firstError;
    bool lockConflict = false;
    try {
        open();
        return;
    } catch (const std::exception &e) {
        firstError = textOf(e);
        print(QStringLiteral("Error opening Yurn box '") + name + QStringLiteral("': ") + firstError);
        lockConflict = isLockConflict(e);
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
            QStringLiteral("برنامه هم‌اکنون در حال اجراست. نسخه دیگر برنامه را ببندید و دوباره امتحان کنید. (فایل «")
                + name + QStringLiteral("» در اختیار برنامه دیگری است یا دسترسی به آن ممکن نیست.)"),
            QStringLiteral("The program is already running: box '") + name
                + QStringLiteral("' is in use by another process (or access to it was refused). Close the other copy "
                                 "and start again."));
    }

    // Keep the damaged file before anything is removed.
    const QString boxFile = QDir(folder).filePath(name + QStringLiteral(".yurn"));
    if (QFileInfo::exists(boxFile)) {
        const QString copy = QDir(folder).filePath(name + QStringLiteral(".corrupted_")
                                                   + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                   + QStringLiteral(".bak"));
        QFile source(boxFile);
        if (!source.copy(copy)) {
            const QString why = source.errorString();
            print(QStringLiteral("Failed to copy corrupted box '") + name + QStringLiteral("': ") + why);
            throw StartUpError(
                QStringLiteral("فایل داده «") + name
                    + QStringLiteral("» باز نشد و نمی‌توان از آن نسخه پشتیبان گرفت. برای جلوگیری از از دست رفتن داده‌ها چیزی حذف نشد. فایل: ")
                    + QDir::toNativeSeparators(boxFile),
                QStringLiteral("Box '") + name + QStringLiteral("' could not be opened (") + firstError
                    + QStringLiteral(") and its file could not be copied aside (") + why
                    + QStringLiteral("); nothing was deleted. File: ") + QDir::toNativeSeparators(boxFile));
        }
        r.backupPath = QDir::toNativeSeparators(copy);
        print(QStringLiteral("Created backup for corrupted box '") + name + QStringLiteral("' at: ") + *r.backupPath);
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
        throw StartUpError(QStringLiteral("فایل داده «") + name + QStringLiteral("» بازیابی نشد: ") + textOf(e),
                           QStringLiteral("Box '") + name + QStringLiteral("' could not be recovered: ")
                               + textOf(e));
    }
}

} // namespace SafeBoxOpen
