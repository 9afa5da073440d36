#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "models/server_models/db.h"
#include "screens/backup_screen/services/change_dates.h"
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

    // One record as a row of the preview, its texts made when asked for (Rows::at).
    struct Row {
        QString id;
        QString title;
        QString line1;
        QString line2;
        std::optional<QDateTime> date; // compared by "only newer"
        bool exists = false;           // a record of this id is stored
        bool newer = false;            // ... and it was changed after the backup's copy (or its stock moved)
    };

    // The rows of one kind, kept small: a row holds its id and the few values its texts
    // are made from (a number, an amount, two dates, a stock, at most two texts of the record),
    // and its texts are made when a row is asked for. A store of two years previews in a
    // few megabytes this way.
    class Rows {
    public:
        explicit Rows(Kind kind = wares) : m_kind(kind) {}
        Kind kind() const { return m_kind; }
        qsizetype size() const { return qsizetype(m_entries.size()); }
        bool isEmpty() const { return m_entries.empty(); }
        // The row with its texts, made now.
        Row at(qsizetype i) const;
        QStringView id(qsizetype i) const;
        bool exists(qsizetype i) const { return m_entries[std::size_t(i)].exists; }
        // Whether the stored record of the id was changed after the backup's copy (by
        // their change dates, and for raw wares and items by their stock; ChangeDates).
        bool newer(qsizetype i) const { return m_entries[std::size_t(i)].newer; }
        // The date "only newer" compares.
        std::optional<QDateTime> date(qsizetype i) const;
        // The first row of the id, or -1.
        qsizetype indexOf(QStringView id) const;

        // What a row is made from, taken from its record.
        struct Parts {
            QString id;
            QString text1; // a name, a title, a payment's method
            QString text2; // a customer's phones, a note's subtitle
            qint64 number = 0;
            double amount = 0;
            std::optional<DateTime> shown;
            std::optional<DateTime> compared;
            std::optional<double> stock; // a raw ware's or an item's, compared with the stored one
        };
        void add(const Parts &parts);
        void squeeze();

        class const_iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Row;
            using difference_type = qsizetype;
            using reference = Row;
            struct pointer {
                Row row;
                const Row *operator->() const { return &row; }
            };
            const_iterator() = default;
            const_iterator(const Rows *rows, qsizetype at) : m_rows(rows), m_at(at) {}
            Row operator*() const { return m_rows->at(m_at); }
            pointer operator->() const { return {m_rows->at(m_at)}; }
            const_iterator &operator++()
            {
                ++m_at;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator was = *this;
                ++m_at;
                return was;
            }
            bool operator==(const const_iterator &o) const { return m_rows == o.m_rows && m_at == o.m_at; }

        private:
            const Rows *m_rows = nullptr;
            qsizetype m_at = 0;
        };
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }

    private:
        friend class RestoreSelection;
        QString text(qsizetype from, quint32 length) const { return m_texts.mid(from, length); }

        // What a row is made from; its texts sit one after another in m_texts.
        struct Entry {
            qsizetype at = 0;
            quint32 idLength = 0;
            quint32 text1Length = 0;
            quint32 text2Length = 0;
            qint64 number = 0;
            double amount = 0;
            qint64 shownMicros = 0;    // the date the lines show
            qint64 comparedMicros = 0; // the date "only newer" compares
            double stock = 0;
            bool hasStock = false;
            bool hasShown = false;
            bool shownUtc = false;
            bool hasCompared = false;
            bool comparedUtc = false;
            bool exists = false;
            bool newer = false;
        };
        Kind m_kind = wares;
        QString m_texts;
        std::vector<Entry> m_entries;
    };

    static QString tabTitle(Kind kind);
    static QString kindLabel(Kind kind);

    // The rows of a backup file and where its records are; held records only when the
    // file's text was unusual and read whole.
    struct Preview {
        bool ok = false;
        QString error;  // why the file could not be read, for the user
        QString detail; // the underlying error
        QString damage; // what is wrong with the file, for the user (empty: nothing more to say)
        Rows rows[kindCount];
        std::optional<LoadBackupTools::Source> source;
        std::optional<DB> held;
        std::optional<qint64> takenAt; // when the held records were taken (LoadBackupTools::takenAtOf)
        std::optional<StoreMarks::ArchiveMark> mark; // the mark they carry (LoadBackupTools::markOf)
        int skipped = 0; // records too large for any real cafe's, left out
    };
    // How far the reading of a preview is: the kind of the records read last (none before
    // the first), and the bytes of the backup's text read of its whole size.
    using ReadProgress = std::function<void(std::optional<Kind> kind, qint64 done, qint64 total)>;
    // Reads a backup file for the preview, record batch by record batch, telling
    // `progress` (on the reading thread) as it goes. Any thread.
    static std::shared_ptr<Preview> readPreview(const QString &path,
                                                const LoadBackupTools::Limits &limits = LoadBackupTools::Limits(),
                                                const ReadProgress &progress = {});
    void setPreview(Preview preview);

    // A container held whole; `takenAt` is when its records were taken from the store,
    // when known.
    // `mark` the mark it carries (StoreMarks), when it carries one.
    void setBackup(const DB &db, std::optional<qint64> takenAt = std::nullopt,
                   std::optional<StoreMarks::ArchiveMark> mark = std::nullopt);
    void clear();
    bool hasBackup() const { return m_backup.has_value() || m_source.has_value(); }
    // The file the rows were read from; none for a container held whole.
    const std::optional<LoadBackupTools::Source> &source() const { return m_source; }
    // Whether a record is restored: its id chosen in its kind.
    LoadBackupTools::Choose chooser() const;

    // The rows of a kind, in the backup's order, marked against the stored records.
    const Rows &rows(Kind kind) const { return (*m_rows)[kind]; }

    bool filterEnabled = false;
    bool onlyNew = false;
    bool onlyNewer = false;

    // Recomputes the choices of one kind (the shown tab) by the filter; reads the box.
    void applyFilter(Kind kind);
    // By id: every row of the id (a backup may hold an id twice) has one choice; an id
    // of no row counts as chosen.
    bool isChosen(Kind kind, const QString &id) const;
    void setChosen(Kind kind, const QString &id, bool chosen);
    // By row, as the list shows them.
    bool isChosenAt(Kind kind, qsizetype row) const;
    void setChosenAt(Kind kind, qsizetype row, bool chosen);
    void setAllChosen(Kind kind, bool chosen);
    bool allChosen(Kind kind) const;
    int chosenCount(Kind kind) const;
    // The rows of every kind: the records of the backup.
    qint64 recordCount() const;

    // The container of the chosen records (absent lists stay absent); for a previewed
    // file, read from it again (empty when it no longer reads).
    DB chosenContainer() const;

    // Re-reads which ids are stored, and which stored records were changed after the
    // backup's copies: a later change date, or a raw ware's or an item's stock that differs
    // from the copy's (a stock move leaves the change date as it was). After the boxes
    // changed: a restore marks them again before it asks.
    void markStored();
    // Whether the file at `path` holds every order and bill of its store, as it tells by
    // itself (LoadBackupTools::wholeOf); none when only the person can tell.
    std::optional<bool> wholeByItself(const QString &path) const;
    // Whether the stock a restore with `newer` leaves depends on whether the backup holds
    // every order and bill of its store: it puts back the backup's copies of raw wares that
    // stored orders or bills the backup does not hold move (each either made after the
    // backup, so not yet in the copy's stock, or left out by the backup's filter, so in it
    // already). Reads the stored orders and bills the backup does not hold. After markStored.
    bool stockDependsOnWhole(LoadBackupTools::NewerStored newer) const;
    // Before a restore of the file at `path` with `newer`: whether the person is to be asked
    // if it holds every order and bill (only where it does not tell by itself and the stock
    // depends on it, or the store cannot be read through), and else what it tells (none:
    // nothing depends on it).
    struct WholeBeforeRestore {
        bool ask = false;
        std::optional<bool> whole;
    };
    WholeBeforeRestore wholeBeforeRestore(const QString &path, LoadBackupTools::NewerStored newer) const;

    // The rows of a kind whose stored record is newer than the backup's copy.
    int newerCount(Kind kind) const;
    // The chosen records, of every kind, whose stored record is newer than the backup's
    // copy: those a restore would put an older copy over (an id given twice counts once).
    qint64 newerChosenCount() const;
    qint64 newerChosenCount(Kind kind) const;

private:
    std::optional<DB> m_backup;
    // What the backup tells of when the raw wares' stock moved, the store's side read
    // again by each markStored; none when nothing was read.
    std::optional<ChangeDates::StockMoves> m_moves;
    std::optional<LoadBackupTools::Source> m_source;
    // The choice of a row is kept at the first row of its id.
    qsizetype firstOf(Kind kind, qsizetype row) const;
    void resetChoices();

    std::shared_ptr<std::array<Rows, kindCount>> m_rows = std::make_shared<std::array<Rows, kindCount>>();
    std::vector<bool> m_chosen[kindCount];
    // For each row, the first row of its id; empty when no id of the kind repeats.
    std::vector<qint32> m_first[kindCount];
};
