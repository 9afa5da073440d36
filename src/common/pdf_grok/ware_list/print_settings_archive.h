#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

#include "models/print_settings.h"

// The backup archive of the ware-list settings: "print_settings.json" and the pictures the
// settings point to under "images/". Plain file work, no screen: the caller picks the files
// and reports.
class PrintSettingsArchive {
public:
    // A failure of either direction, with the text the user is shown.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
        QString message() const { return message_; }

    private:
        QString message_;
    };

    static inline const QString archiveName = QStringLiteral("print_settings_backup.zip");
    static inline const QString jsonEntry = QStringLiteral("print_settings.json");
    static inline const QString imagesFolderName = QStringLiteral("print_settings_images");
    static QString invalidArchiveText() { return QStringLiteral("فایل زیپ معتبر نیست"); }
    static QString exportedText() { return QStringLiteral("فایل پشتیبان (همراه تصاویر) ذخیره شد"); }
    static QString importedText() { return QStringLiteral("تنظیمات و تصاویر با موفقیت بازیابی شد"); }
    static QString exportFailedTitle() { return QStringLiteral("خطا در ذخیره فایل پشتیبان تنظیمات"); }
    static QString importFailedTitle() { return QStringLiteral("خطا در بازیابی فایل پشتیبان تنظیمات"); }
    // The four settings whose files travel in the archive, in their order.
    static const QStringList &imageKeys();

    // Writes the archive to `zipPath` (replacing it only once complete). Throws Error.
    static void exportTo(const PrintSettingsFields &settings, const QString &zipPath);
    // Reads an archive: the settings it holds, their pictures copied into `imagesFolder`
    // as "<ms>_<entry's base name>" and pointed to. Throws Error; nothing is changed then
    // except pictures already copied. `nowMs` names the copies (milliseconds since the epoch).
    static PrintSettingsFields importFrom(const QString &zipPath, const QString &imagesFolder, qint64 nowMs);

    static constexpr qint64 maxEntryBytes = 64ll * 1024 * 1024;
    static constexpr qint64 maxJsonBytes = 1024ll * 1024;
};
