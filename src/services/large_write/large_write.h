#pragma once

// LargeWrite: a change the program writes in many batches (a restore, deleting a date
// range, renaming a group or a tag in every record, a custom order), made one change in
// the person's eyes.
//
// The engine makes each batch durable on its own, so a crash or a full disk between two
// batches leaves part of the change written. Each such change therefore records its
// intention first:
//   1. what the change is and what finishing it needs (its kind, its target, its
//      arguments) is written durably to a file of its own beside the boxes
//      ("large_write_<ms>_<n>.json": written under a temporary name, synced, renamed,
//      the folder synced) before the first batch; a change that cannot record it writes
//      nothing;
//   2. the batches are written; a restore counts what it merged in the file as it goes;
//   3. after the last batch the file is removed (a removal needs no room on the disk).
// A file left behind (a crash, a power cut, a full disk part way) is finished at the
// next start, before any screen opens, by its kind's finisher, which does the whole
// change again from the file alone (each kind's work is absolute: done twice it changes
// nothing more), or, where the program does not hold what finishing needs (a restore
// reads the archive), tells the person what was cut and how to finish it. Either way
// the person is told at that start. Recording the same target again (the person runs
// the change again) replaces the file left behind, once the new one is durable.
//
// A failure after the first batch throws PartlyDone: what was done, what was not, and
// how it is finished; the intention stays recorded, so the next start finishes it when
// the person does not run it again first.
//
//   LargeWrite intent("range-delete", "range-delete:orders:...", args, keys.size());
//   try { box.deleteAllInBatches(keys); } catch (...) { throw LargeWrite::partly(...); }
//   intent.finish();

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/json_fields.h"

class LargeWrite {
public:
    // One recorded intention.
    struct Intent {
        std::string file; // its file's name in the store folder
        std::string kind;
        std::string target;
        JsonMap args;
        qint64 done = 0;  // what was counted as written (a restore's records)
        qint64 total = 0; // what the whole change writes
    };

    // How a kind of large write is finished from its intention, at start.
    struct Kind {
        // Says the change in Persian ("تغییر نام دسته «الف» به «ب»").
        std::function<QString(const Intent &)> describe;
        // Does the rest of the change. Returns what the person is told, or an empty
        // text for the usual "finished" message. Throws when the change cannot be
        // finished now: the intention stays for the next start.
        std::function<QString(const Intent &)> finish;
    };

    static constexpr const char *filePrefix = "large_write_";

    // Records the intention durably. Throws when it cannot be written (nothing of the
    // change is written then). Replaces an intention of the same target left behind.
    LargeWrite(std::string kind, std::string target, JsonMap args, qint64 total = 0);
    // Without finish(), the intention stays recorded: the next start finishes it.
    ~LargeWrite();
    LargeWrite(const LargeWrite &) = delete;
    LargeWrite &operator=(const LargeWrite &) = delete;

    // Counts `done` as written, durably; a failure is kept in the error list only (the
    // count recorded lags behind then).
    void progress(qint64 done) noexcept;
    // The change is whole: the intention is removed. A failure goes to the error list
    // (the next start then finishes a change that is whole, which changes nothing).
    void finish() noexcept;

    // The intentions recorded now, oldest first. A file that cannot be read is left out.
    static std::vector<Intent> recorded();
    // Whether an intention of this kind and target is recorded now.
    static bool isRecorded(const std::string &kind, const std::string &target);

    // At start, once the boxes are open: every intention left behind, oldest first, is
    // finished by its kind (or told) and removed; one whose finishing fails stays. The
    // messages for the person, in Persian (empty when none was left). Never throws.
    static QStringList finishLeftBehind(const std::map<std::string, Kind> &kinds);

    // The store folder, where the intentions are kept (beside the boxes).
    static std::string folder();

    // A change that failed part way: what was done, what was not, and how to finish it.
    // what() is the English detail with the underlying failure (its cause is read from
    // it); title() and told() are what the person reads.
    class PartlyDone : public std::runtime_error {
    public:
        PartlyDone(QString title, QString told, const std::string &detail);
        const QString &title() const { return title_; }
        // What was done and what not, how it is finished, and the failure's cause and way
        // out when known.
        const QString &told() const { return told_; }

    private:
        QString title_;
        QString told_;
    };

    // The ending shared by the messages of a change that failed part way.
    static QString howToFinish();

private:
    std::string file_;
    std::string target_;
    JsonMap record_;
    bool finished_ = false;
};
