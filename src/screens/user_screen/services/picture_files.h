#pragma once

#include <QString>

#include <optional>

// Keeps a picked picture inside a picture folder. A file already in the folder is kept
// as it is; a file of the same name with the same bytes is reused; one with other bytes
// gets a free name ("name-1.jpg", ...) so that no other record's picture is ever
// replaced or borrowed. A failed copy is logged ("خطا در کپی کردن تصویر در مسیر جدید")
// and gives none.
namespace PictureFiles {

std::optional<QString> keep(const std::optional<QString> &source, const QString &folder);

} // namespace PictureFiles
