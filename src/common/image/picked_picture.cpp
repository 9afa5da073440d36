#include "common/image/picked_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

#include "services/address.h"

namespace PickedPicture {

bool isPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

QString folder()
{
    // In the user's own temporary folder: a shared one would let another local user
    // plant a link under the name the copy is about to take.
    const std::optional<QString> base = Address::privateTempDirectory();
    if (!base)
        return QString();
    const QString path = QDir(*base).filePath(QStringLiteral("pictures"));
    return QDir().mkpath(path) ? path : QString();
}

QString copyPicked(const QString &pickedPath)
{
    const QFileInfo source(pickedPath);
    if (!source.isFile())
        throw std::runtime_error(("no such file: " + pickedPath).toStdString());
    const QString into = folder();
    if (into.isEmpty())
        throw std::runtime_error("The private temporary folder cannot be made.");
    const QString target = QDir(into).filePath(QStringLiteral("resized-") + source.fileName());
    if (QFileInfo(target).canonicalFilePath() == source.canonicalFilePath())
        return target;
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw std::runtime_error(("cannot replace " + target).toStdString());
    QFile file(pickedPath);
    if (!file.copy(target))
        throw std::runtime_error((file.errorString() + QStringLiteral(": ") + target).toStdString());
    return target;
}

bool isOwnCopy(const QString &path)
{
    const QFileInfo info(path);
    const QString own = folder();
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !own.isEmpty() && !canonical.isEmpty() && info.fileName().startsWith(QStringLiteral("resized-"))
        && canonical == QFileInfo(own).canonicalFilePath();
}

bool deleteOwnCopy(const QString &path)
{
    return isOwnCopy(path) && QFile::remove(path);
}

} // namespace PickedPicture
