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
// the person is told at that start: what is told is kept as a notice (which stays shown
// until the person closes it, and stays in the notices list) before the file goes, so a
// crash in the start's own finishing tells it again at the next start, never not at all.
// A file of a kind this version does not know (a newer version wrote it), or whose
// arguments do not fit its kind (each checked for its type and range before anything is
// written), is set aside ("<file>.damaged") and told with what was left half done, as far
// as its target says, and the way the program offers to finish it. A file that cannot be
// read now (an I/O error) is not damaged: it stays, and the next start reads it again.
//
// A change cut while the program runs is told at once the same way: what the person is
// told is kept as a notice under its intention's name (told), which the next start
// replaces with what it did; a later run of the change that ends whole marks it read.
//
// Recording the same target again (the person runs the change again) keeps the file left
// behind until the new attempt has written something: an attempt whose first batch fails
// (the disk still full) removes only its own file, so the earlier one is still finished
// at the next start; once the new attempt wrote a batch, its file replaces the earlier.
//
// A failure after the first batch throws PartlyDone: what was done, what was not, and
// how it is finished; the intention stays recorded, so the next start finishes it when
// the person does not run it again first.
//
//   LargeWrite intent("range-delete", "range-delete:orders:...", args, keys.size());
//   try { box.deleteAllInBatches(keys); }
//   catch (const yurn::PartialWriteError &) { intent.partlyWritten(); throw ...PartlyDone; }
//   catch (...) { intent.nothingWritten(); throw; }
//   intent.finish();

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/json_fields.h"
#include "util/key.h"

class LargeWrite {
public:
    // Writes `bytes` as the file `name` of `folder`, whole or not at all: under the name with
    // `temporarySuffix` added, synced, renamed over `name` (a file this program wrote), the
    // folder synced. Throws when a step fails, the temporary file removed.
    static void writeFileWhole(const std::string &folder, const std::string &name, std::string_view bytes,
                               const char *temporarySuffix);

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
        // Says the change in Persian ("تغییر نام دسته «الف» به «ب»"). Reads every
        // argument, and throws Damaged for one that does not fit (called before finish).
        std::function<QString(const Intent &)> describe;
        // Does the rest of the change. Returns what the person is told, or an empty
        // text for the usual "finished" message. Throws when the change cannot be
        // finished now: the intention stays for the next start.
        std::function<QString(const Intent &)> finish;
        // For an intention of the kind set aside as damaged: what was left half done, as
        // far as its target says, and how the person finishes it in the program; empty
        // when the target says nothing (the general text is told then).
        std::function<QString(const std::string &target)> setAside;
    };

    static constexpr const char *filePrefix = "large_write_";

    // Records the intention durably. Throws when it cannot be written (nothing of the
    // change is written then). An intention of the same target left behind stays until
    // this attempt writes something (progress, partlyWritten) or ends whole (finish).
    LargeWrite(std::string kind, std::string target, JsonMap args, qint64 total = 0);
    // Without finish() or nothingWritten(), the intention stays recorded: the next start
    // finishes it.
    ~LargeWrite();
    LargeWrite(const LargeWrite &) = delete;
    LargeWrite &operator=(const LargeWrite &) = delete;

    // Counts `done` as written, durably; a failure is kept in the error list only (the
    // count recorded lags behind then). This attempt replaces an earlier one of its target.
    void progress(qint64 done) noexcept;
    // Part of the change is written and the rest failed: this intention stays for the
    // next start and replaces an earlier one of its target.
    void partlyWritten() noexcept;
    // The first batch failed and nothing of this attempt was written: only this attempt's
    // intention goes; one an earlier attempt left stays as it was, for the next start.
    void nothingWritten() noexcept;
    // The change is whole: the intention (and an earlier one of its target, or one of
    // its target set aside as damaged) is removed, and what was told of an earlier one
    // marked read. A failure goes to the error list (the next start then finishes a
    // change that is whole, which changes nothing).
    void finish() noexcept;
    // What the person is told now of this change cut part way (`title`, `told`): kept as
    // a notice under this intention's name and shown until the person closes it
    // (StartNotices::tell). A notice that cannot be written goes to the error list; the
    // next start tells the change anyway.
    void tell(const QString &title, const QString &told) const noexcept;

    // The intentions recorded now, oldest first. A file that cannot be read is left out.
    static std::vector<Intent> recorded();
    // Whether an intention of this kind and target is recorded now.
    static bool isRecorded(const std::string &kind, const std::string &target);
    // Whether an intention of this kind and target was set aside as damaged and the
    // change not done since (its way out is to do the change again).
    static bool isSetAside(const std::string &kind, const std::string &target);

    // Keeps what the start tells of one intention where the person reads it again, under
    // a name made from the intention's file (told again, it replaces what was kept).
    // Throws when it cannot be kept: the intention then stays for the next start.
    using Keep = std::function<void(const std::string &name, const QString &told)>;

    // At start, once the boxes are open: every intention left behind, oldest first, is
    // finished by its kind (or told), what is told of it kept (`keep`), then it is
    // removed; one whose finishing fails stays. One that cannot be read, of a kind not in
    // `kinds`, or whose arguments its kind cannot read (Damaged, a JSON error) is told as
    // damaged and set aside. The messages for the person, in Persian (empty when none was
    // left). Never throws.
    static QStringList finishLeftBehind(const std::map<std::string, Kind> &kinds, const Keep &keep = {});

    // Thrown by a kind's describe or finish for arguments it cannot read.
    class Damaged : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // The arguments of an intention, each read with its type and range checked: one
    // missing, of another type or out of range throws Damaged. `in` is the intention's
    // arguments or an object among them.
    // A list; an empty one is Damaged unless `mayBeEmpty`.
    static const JsonMap &listArgument(const JsonMap &in, const char *name, bool mayBeEmpty = false);
    static const JsonMap &objectArgument(const JsonMap &in, const char *name);
    // A text; an empty one is Damaged unless `mayBeEmpty`.
    static std::string textArgument(const JsonMap &in, const char *name, bool mayBeEmpty = false);
    static bool flagArgument(const JsonMap &in, const char *name);
    // A whole number from `least` to `most` (a fraction, a text or true is Damaged).
    static std::int64_t wholeArgument(const JsonMap &in, const char *name, std::int64_t least, std::int64_t most);
    // A value that is a key of a box: a whole number from 0 to 2^32 - 1, or a text of 1
    // to 255 bytes.
    static yurn::Key keyArgument(const JsonMap &value);
    static const JsonMap &listArgument(const Intent &intent, const char *name) { return listArgument(intent.args, name); }
    static std::string textArgument(const Intent &intent, const char *name, bool mayBeEmpty = false)
    {
        return textArgument(intent.args, name, mayBeEmpty);
    }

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
    void replaceEarlier() noexcept;

    std::string file_;
    std::string target_;
    JsonMap record_;
    std::vector<std::string> earlier_; // left behind by an earlier attempt of the target
    bool finished_ = false;
};
