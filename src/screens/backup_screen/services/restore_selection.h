#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "models/server_models/db.h"

// What the restore screen shows and which records it restores: the records of a backup
// by kind, each with whether a record of its id is stored, and the user's choices.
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

    void setBackup(const DB &db);
    void clear();
    bool hasBackup() const { return m_backup.has_value(); }
    const std::optional<DB> &backup() const { return m_backup; }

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

    // The container of the chosen records (absent lists stay absent).
    DB chosenContainer() const;

    // Re-reads which ids are stored (after the boxes changed).
    void markStored();

private:
    std::optional<DB> m_backup;
    QList<Row> m_rows[kindCount];
    QHash<QString, bool> m_chosen[kindCount];
};
