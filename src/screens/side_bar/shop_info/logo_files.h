#pragma once

#include <QString>

#include <optional>

// The shop logo's private copies. Every pick is copied under a name no earlier pick
// used, so the logo the shop record names stays in place until a new one is saved;
// only then is the replaced copy removed.
namespace LogoFiles {

// The folder of the copies: "cache/images" under the documents folder (created).
QString cacheFolder();

// Whether a file decodes as a picture.
bool isPicture(const QString &path);

// Copies a picked picture into the folder under a new name; none when the file is no
// picture or copying fails.
std::optional<QString> keepCopy(const QString &pickedPath, const QString &folder = cacheFolder());

// After a save: removes the replaced copy when it lies in the folder and is not the
// logo now stored. Files outside the folder are never touched.
void removeReplaced(const std::optional<QString> &oldLogo, const std::optional<QString> &newLogo,
                    const QString &folder = cacheFolder());

} // namespace LogoFiles
