#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "screens/backup_screen/services/backup_jobs.h"
#include "screens/backup_screen/services/backup_tools.h"

class CustomTextField;
class QCheckBox;
class QLabel;
class QProgressDialog;
class QVBoxLayout;

// The backup screen: the archive's name and date stamp, the filter drawer (sections,
// date, categories), the full and data-only backup buttons, the backup-on-exit switch,
// the backup folder and the way to the restore screen. The folder and the switch are
// kept in the shop record (on each change and when the screen closes).
class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget *parent = nullptr);
    ~BackupScreen() override;

    // How the folder is chosen: the picker answers with a folder or none. Tests replace it.
    using FolderPicker = std::function<void(QWidget *parent, std::function<void(std::optional<QString>)> answer)>;
    static void setFolderPicker(FolderPicker picker);

    static constexpr int maxNameLength = 35;

    // "<n> بخش از ۷ بخش انتخاب شده" or "تمام بخش‌ها", then the date and category parts.
    static QString summaryText(const BackupFilterOptions &options);

    const QString &backupName() const { return m_backupName; }
    bool appendDate() const { return m_appendDate; }
    const std::optional<QString> &backupFolder() const { return m_backupFolder; }
    bool backupOnExit() const { return m_backupOnExit; }
    const BackupFilterOptions &filterOptions() const { return m_options; }
    bool filtersOpen() const { return m_filtersOpen; }
    const QStringList &availableItemCategories() const { return m_itemCategories; }
    const QStringList &availableWareCategories() const { return m_wareCategories; }
    CustomTextField *nameField() const { return m_nameField; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *summaryLabel() const { return m_summary; }

    void setFiltersOpen(bool open);
    void setOptions(const BackupFilterOptions &options);
    void setBackupOnExit(bool on);
    void setBackupFolder(const std::optional<QString> &folder);
    void chooseFolder();
    // Starts a backup (false: data and images) off the window's thread with a progress
    // dialog. Refused while the typed name cannot name a file or a backup is running.
    bool startBackup(bool quick);
    bool isBackingUp() const { return m_job != nullptr; }
    void openRestore();

signals:
    // A backup ended: its archive, or none.
    void backupFinished(std::optional<QString> path);

private:
    void getData();
    void loadAvailableCategories();
    void storeInfoShop();
    void onNameChanged(const QString &text);
    void rebuildDrawer();
    void refresh();

    QString m_backupName = QString::fromLatin1(BackupTools::defaultFileName);
    bool m_appendDate = true;
    std::optional<QString> m_backupFolder;
    bool m_backupOnExit = false;
    bool m_filtersOpen = false;
    bool m_nameValid = true;
    BackupFilterOptions m_options;
    QStringList m_itemCategories;
    QStringList m_wareCategories;

    CustomTextField *m_nameField = nullptr;
    QLabel *m_nameError = nullptr;
    QCheckBox *m_dateStamp = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_drawer = nullptr;
    QWidget *m_drawerBody = nullptr;
    QCheckBox *m_exitSwitch = nullptr;
    QLabel *m_folderLabel = nullptr;
    QPointer<BackupJob> m_job;
    QPointer<QProgressDialog> m_progress;
};
