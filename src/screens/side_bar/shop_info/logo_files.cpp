/*
 * Copies a picked logo into an image folder under a fresh name and deletes a copy that has been
 * replaced. The two steps belong to different moments: keepCopy runs at pick time and returns the
 * new path, while removeReplaced deletes for good and so has to wait until the record naming the
 * new file is written.
 */
#include "screens/side_bar/shop_info/logo_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/image/picked_picture.h"
#include "models/record_id.h"
#include "services/address.h"

namespace LogoFiles {

QString cacheFolder()
{
    const QString documents = Address::documentsDirectory().value_or(QDir::tempPath());
    const QString folder = QDir(documents).filePath(QStringLiteral("cache/images"));
    QDir().mkpath(folder);
    return folder;
}

bool isPicture(const QString &path) { return PickedPicture::isPicture(path); }

std::optional<QString> keepCopy(const QString &pickedPath, const QString &folder)
{
    if (pickedPath.isEmpty() || !QFileInfo(pickedPath).isFile() || !isPicture(pickedPath))
        return std::nullopt;
    QDir().mkpath(folder);
    // "Photo.JPG" gives "jpg"; a name without a suffix gets "png".
    const QString suffix = QFileInfo(pickedPath).suffix().isEmpty() ? QStringLiteral("png")
                                                                     : QFileInfo(pickedPath).suffix().toLower();
    const QString target = QDir(folder).filePath(newRecordId() + QStringLiteral(" shop_logo.") + suffix);
    if (!QFile::copy(pickedPath, target))
        return std::nullopt;
    return target;
}

void removeReplaced(const std::optional<QString> &oldLogo, const std::optional<QString> &newLogo,
                    const QString &folder)
{
    if (!oldLogo || oldLogo->isEmpty())
        return;
    const QString oldPath = QFileInfo(*oldLogo).absoluteFilePath();
    // Saving with the logo unchanged passes the same file twice, and it must survive.
    if (newLogo && QFileInfo(*newLogo).absoluteFilePath() == oldPath)
        return;
    // Compares the direct parent, so a file in a subfolder is left alone too.
    if (QFileInfo(oldPath).absolutePath() != QDir(folder).absolutePath())
        return;
    QFile::remove(oldPath);
}

} // namespace LogoFiles
