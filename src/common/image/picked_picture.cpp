#include "common/image/picked_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace PickedPicture {

QString folder()
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("vemko-cafe-pictures"));
    QDir().mkpath(path);
    return path;
}

QString copyPicked(const QString &pickedPath)
{
    const QFileInfo source(pickedPath);
    if (!source.isFile())
        throw std::runtime_error(("no such file: " + pickedPath).toStdString());
    const QString target = QDir(folder()).filePath(QStringLiteral("resized-") + source.fileName());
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
    return info.fileName().startsWith(QStringLiteral("resized-"))
        && QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(folder()).canonicalFilePath();
}

bool deleteOwnCopy(const QString &path)
{
    return isOwnCopy(path) && QFile::remove(path);
}

} // namespace PickedPicture
