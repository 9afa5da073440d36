#pragma once

#include <QString>

#include <optional>

// The program's folders, each created (with its parents) when missing:
// "vemko-cafe" in the documents folder with "db", "items", "items/images",
// "customers", "customers/images" and "users/profiles", and the default backup folder
// "vemko-cafe-backup" in the downloads folder. Paths use the platform's separator.
// Each operation gives none when the folder cannot be made.
class Address {
public:
    static std::optional<QString> appDirectory();
    static std::optional<QString> yurnDirectory();      // the store folder
    static std::optional<QString> itemsDirectory();
    static std::optional<QString> itemsImage();
    static std::optional<QString> waresImage();         // the same folder as itemsImage
    static std::optional<QString> customersDirectory();
    static std::optional<QString> customersImage();
    static std::optional<QString> profileDirectory();
    // None also when the system has no downloads folder (nothing is created then).
    static std::optional<QString> backupDirectory();
    // The default backup folder's path, whether or not it exists or can be made; none
    // only when the system has no downloads folder.
    static std::optional<QString> backupDirectoryPath();

    // The user's own folder for passing files (a picture being edited, a social post before
    // it is opened): under the user's cache folder, readable by its owner only. None when
    // it cannot be made private (it is then a link, or someone else's). Files and folders in it
    // older than a week are removed the first time it is asked for in a run.
    static std::optional<QString> privateTempDirectory();
    // A fresh, empty folder inside it, so a file keeps the name the user will see.
    static std::optional<QString> uniqueTempFolder();

    // The user's documents folder (the base of every folder above but the backup one).
    static std::optional<QString> documentsDirectory();

    // Replaces the platform's standard folders (tests use temporary folders). A
    // `downloads` of none stands for a system without a downloads folder.
    struct BaseFolders {
        QString documents;
        std::optional<QString> downloads;
    };
    static void setBaseFolders(std::optional<BaseFolders> folders);

    static constexpr const char *appFolderName = "vemko-cafe";
};

// Stands where the program would ask for access to the user's files; this platform
// needs no permission, so it asks nothing.
inline void storagePermission() {}
