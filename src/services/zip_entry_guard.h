#pragma once

#include <QByteArray>

#include <optional>

#include <zip.h>

// Checks on one entry of an archive from outside, before and while it is inflated.
namespace ZipEntryGuard {

// The inflated size a picture entry may reach per packed byte.
inline constexpr qint64 maxPictureRatio = 100;

// Whether the directory says the entry inflates to more than `maxRatio` times its packed
// size (a decompression bomb): such an entry is refused before it is inflated. A ratio
// of 0 or less checks nothing.
bool inflatesTooFar(const zip_stat_t &st, qint64 maxRatio);

// The most bytes that may come out of the entry: `cap`, and no more than `maxRatio`
// times its packed size, since the directory may lie about the inflated size.
qint64 inflatedCap(const zip_stat_t &st, qint64 cap, qint64 maxRatio);

// The whole entry, or none when it is damaged or more than `cap` bytes come out.
std::optional<QByteArray> readCapped(zip_file_t *file, qint64 cap);

// Whether the bytes decode as a picture in a format the program reads.
bool decodesAsPicture(const QByteArray &bytes);

} // namespace ZipEntryGuard
