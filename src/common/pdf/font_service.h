#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Which fonts a document may use and where their TrueType files are. A font is named by
// a key: the 13 built-in keys name the packaged files "assets/fonts/<key>.ttf"; custom keys
// are the base names of the ".ttf" files in the "custom_fonts" folder of the documents folder.
class FontService {
public:
    static const QStringList &builtInKeys();
    // The custom fonts folder, created with its parents when missing. Throws
    // std::runtime_error when it cannot be made.
    static QString getFontsDirectory();
    // Keys of the custom fonts in the folder's listing order; empty on any failure. Only
    // names ending in ".ttf" (lower case) count, and a name that could leave the folder
    // ("/", "\", "..", a leading ".") is no custom font.
    static QStringList getCustomFonts();
    static bool isCustomFont(const QString &key);
    // "assets/fonts/<key>.ttf" for a built-in key (no disk access), the custom file's path
    // when it exists, otherwise none.
    static std::optional<QString> getFontPath(const QString &key);
    // The custom keys, then the built-in keys.
    static QStringList getAllFonts();

    // Whether a key may name a custom font file.
    static bool isSafeCustomKey(const QString &key);
    // A path of the packaged assets ("assets/...") or a file path, read as bytes; empty
    // when it cannot be read.
    static QByteArray readFontBytes(const QString &path);
    static bool isAssetPath(const QString &path) { return path.startsWith(QLatin1String("assets/")); }
};

// Fonts registered with the toolkit for documents. Loading a key follows the fallbacks of
// the invoice: a custom file, else the packaged "assets/fonts/<name>.ttf", else "mitra".
namespace DocumentFonts {
// The family name of the loaded font; the bytes of one file are registered once.
QString loadFamily(const QString &name);
// The family of "tahoma" (the Latin fallback of every document).
QString fallbackFamily();
} // namespace DocumentFonts
