#include "services/address.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

namespace {

std::optional<Address::BaseFolders> &overrideFolders()
{
    static std::optional<Address::BaseFolders> folders;
    return folders;
}

std::optional<QString> downloadsFolder()
{
    if (overrideFolders())
        return overrideFolders()->downloads;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path)) {
        QTextStream(stdout) << "Cannot create folder " << QDir::toNativeSeparators(path) << Qt::endl;
        return std::nullopt;
    }
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

std::optional<QString> underApp(const QString &relative)
{
    const std::optional<QString> documents = Address::documentsDirectory();
    if (!documents)
        return std::nullopt;
    QString path = QDir::fromNativeSeparators(*documents) + QLatin1Char('/') + QLatin1String(Address::appFolderName);
    if (!relative.isEmpty())
        path += QLatin1Char('/') + relative;
    return ensureFolder(path);
}

} // namespace

void Address::setBaseFolders(std::optional<BaseFolders> folders) { overrideFolders() = std::move(folders); }

std::optional<QString> Address::documentsDirectory()
{
    if (overrideFolders())
        return QDir::toNativeSeparators(overrideFolders()->documents);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

std::optional<QString> Address::appDirectory() { return underApp(QString()); }
std::optional<QString> Address::yurnDirectory() { return underApp(QStringLiteral("db")); }
std::optional<QString> Address::itemsDirectory() { return underApp(QStringLiteral("items")); }
std::optional<QString> Address::itemsImage() { return underApp(QStringLiteral("items/images")); }
std::optional<QString> Address::waresImage() { return itemsImage(); }
std::optional<QString> Address::customersDirectory() { return underApp(QStringLiteral("customers")); }
std::optional<QString> Address::customersImage() { return underApp(QStringLiteral("customers/images")); }
std::optional<QString> Address::profileDirectory() { return underApp(QStringLiteral("users/profiles")); }

std::optional<QString> Address::backupDirectoryPath()
{
    const std::optional<QString> downloads = downloadsFolder();
    if (!downloads)
        return std::nullopt;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(*downloads) + QLatin1Char('/')
                                                    + QLatin1String(appFolderName) + QStringLiteral("-backup")));
}

std::optional<QString> Address::backupDirectory()
{
    const std::optional<QString> path = backupDirectoryPath();
    if (!path)
        return std::nullopt;
    return ensureFolder(QDir::fromNativeSeparators(*path));
}

std::optional<QString> Address::privateTempDirectory()
{
    QString path;
    if (overrideFolders())
        path = QDir::fromNativeSeparators(overrideFolders()->documents) + QLatin1Char('/') + QLatin1String(appFolderName)
            + QStringLiteral("/.temp");
    else {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (cache.isEmpty())
            return std::nullopt;
        path = cache + QLatin1Char('/') + QLatin1String(appFolderName) + QStringLiteral("/temp");
    }
    if (!QDir().mkpath(path))
        return std::nullopt;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(::geteuid()))
        return std::nullopt;
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (QFile::permissions(path) != ownerOnly && !QFile::setPermissions(path, ownerOnly))
        return std::nullopt;
    static QString swept;
    if (swept != path) {
        swept = path;
        const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
        const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.lastModified() >= weekAgo)
                continue;
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    }
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

std::optional<QString> Address::uniqueTempFolder()
{
    const std::optional<QString> folder = privateTempDirectory();
    if (!folder)
        return std::nullopt;
    QDir base(*folder);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
        if (base.mkdir(name)) // fails when the name is taken
            return QDir::toNativeSeparators(base.filePath(name));
    }
    return std::nullopt;
}
