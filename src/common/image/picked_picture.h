#pragma once

#include <QString>

#include <optional>

// The private copy that a one-picture field makes of a picked file: "resized-" and the
// file's name, in a folder under the user's own temporary folder (never beside the picked
// file, never in the temporary folder all users share). Only such a copy is ever deleted by the field.
namespace PickedPicture {

// What a person is told when the chosen file is no picture.
inline const QString notAPicture = QStringLiteral("فایل انتخاب شده تصویر نیست");

// Whether a file decodes as a picture, judged by its bytes, not by its name: a text file
// named .png is no picture.
bool isPicture(const QString &path);

// The folder of the copies (created when missing); empty when it cannot be made.
QString folder();
// Copies the picked file; the copy's path, or none when it cannot be copied (throws
// std::runtime_error with the reason).
QString copyPicked(const QString &pickedPath);
// Whether a path is a copy this field made.
bool isOwnCopy(const QString &path);
// Deletes the path when it is an own copy; true when deleted.
bool deleteOwnCopy(const QString &path);

} // namespace PickedPicture
