#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "models/server_models/db.h"
#include "screens/backup_screen/services/load_backup_tools.h"

// What the restore screen shows and which records it restores: a row for each record of
// a backup by kind, each with whether a record of its id is stored, and the user's
// choices. A backup file is previewed as a stream and its records are not held: the
// restore reads them again from the file (LoadBackupTools::finishRestore with the
// source and chooser). A container given whole (setBackup) is held as it is.
//
// Every record starts chosen. With the load filter off, the records of the kind shown
// are all chosen again each time it is shown; with the filter on, the choices are the
// user's, or, with an option on, those of the option ("only new": the ids not stored;
// "only newer": those, and the ones whose stored copy is older than the backup's).
class RestoreSelection {
public:
    enum Kind { wares, items, customers, bills, orders, expenses, notes };
    static constexpr int kindCount = 7;

    // One record as a row of the preview.
    struct Row {
        QString id;
        QString title;
        QString line1;
        QString line2;
        std::optional<QDateTime> date; // compared by "only newer"
        bool exists = false;           // a record of this id is stored
    };

    static QString tabTitle(Kind kind);
    static QString kindLabel(Kind kind);

    // The rows of a backup file and where its records are; held records only when the
    // file's text was unusual and read whole.
    struct Preview {
        bool ok = false;
        QString error;  // why the file could not be read, for the user
        QString detail; // the underlying error
        QList<Row> rows[kindCount];
        std::optional<LoadBackupTools::Source> source;
        std::optional<DB> held;
    };
    // Reads a backup file for the preview, record batch by record batch. Any thread.
    static std::shared_ptr<Preview> readPreview(const QString &path,
                                                const LoadBackupTools::Limits &limits = LoadBackupTools::Limits());
    void setPreview(Preview preview);

    void setBackup(const DB &db);
    void clear();
    bool hasBackup() const { return m_backup.has_value() || m_source.has_value(); }
    // The file the rows were read from; none for a container held whole.
    const std::optional<LoadBackupTools::Source> &source() const { return m_source; }
    // Whether a record is restored: its id chosen in its kind.
    LoadBackupTools::Choose chooser() const;

    // The rows of a kind, in the backup's order, marked against the stored records.
    const QList<Row> &rows(Kind kind) const { return m_rows[kind]; }

    bool filterEnabled = false;
    bool onlyNew = false;
    bool onlyNewer = false;

    // Recomputes the choices of one kind (the shown tab) by the filter; reads the box.
    void applyFilter(Kind kind);
    bool isChosen(Kind kind, const QString &id) const;
    void setChosen(Kind kind, const QString &id, bool chosen);
    void setAllChosen(Kind kind, bool chosen);
    bool allChosen(Kind kind) const;
    int chosenCount(Kind kind) const;

    // The container of the chosen records (absent lists stay absent); for a previewed
    // file, read from it again (empty when it no longer reads).
    DB chosenContainer() const;

    // Re-reads which ids are stored (after the boxes changed).
    void markStored();

private:
    std::optional<DB> m_backup;
    std::optional<LoadBackupTools::Source> m_source;
    QList<Row> m_rows[kindCount];
    QHash<QString, bool> m_chosen[kindCount];
};
