/*
 * Brings a chosen picture into a folder without overwriting what is there. keep() returns the path
 * to use, comparing SHA-256 digests to tell a same-named copy from a different picture.
 */
#include "screens/user_screen/services/picture_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "constants/error_handler.h"

namespace PictureFiles {

namespace {

std::optional<QByteArray> digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Hashes from the open file, so a large picture is not loaded whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

void logFailure(const QString &error)
{
    ErrorHandler::errorManger(nullptr, error,
                              {.errorText = QStringLiteral("خطا در کپی کردن تصویر در مسیر جدید"),
                               .route = QStringLiteral("PictureFiles keep")});
}

} // namespace

std::optional<QString> keep(const std::optional<QString> &source, const QString &folder)
{
    if (!source || source->isEmpty())
        return std::nullopt;
    const QFileInfo info(*source);
    const QDir dir(folder);
    // Only a file directly in the folder counts; one in a subfolder is copied.
    if (info.absoluteDir() == QDir(dir.absolutePath()) && info.isFile())
        return *source;
    const auto sourceDigest = digest(*source);
    if (!sourceDigest) {
        logFailure(QStringLiteral("cannot read ") + info.fileName());
        return std::nullopt;
    }
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 0; n < 10000; ++n) {
        // Tries a.jpg, then a-1.jpg, a-2.jpg and so on up to 9999.
        const QString name = n == 0 ? info.fileName() : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        const QString target = dir.filePath(name);
        if (QFileInfo::exists(target)) {
            // An unreadable target gives nullopt, which never equals the source's digest, so its
            // name is skipped.
            if (digest(target) == sourceDigest)
                return target;
            continue;
        }
        QFile file(*source);
        // QFile::copy refuses an existing target, so a file that appears after the check is not
        // overwritten.
        if (!file.copy(target)) {
            logFailure(file.errorString());
            return std::nullopt;
        }
        return target;
    }
    logFailure(QStringLiteral("no free name for ") + info.fileName());
    return std::nullopt;
}

} // namespace PictureFiles
