#include "services/address.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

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

std::optional<QString> Address::backupDirectory()
{
    const std::optional<QString> downloads = downloadsFolder();
    if (!downloads)
        return std::nullopt;
    return ensureFolder(QDir::fromNativeSeparators(*downloads) + QLatin1Char('/')
                        + QLatin1String(appFolderName) + QStringLiteral("-backup"));
}
