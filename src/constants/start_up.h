#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace yurn {
class Executor;
struct DamageReport;
struct FileChangeReport;
struct FoundFileNotice;
}

// The program's start: sets the storage engine up in the store folder, registers the
// record adapters, opens the eighteen boxes one after the other through the safe-open
// routine, makes the app-wide state objects and names the first route. run() does it
// all at once. The window instead calls begin() once it shows the splash: the boxes open
// on a thread of their own, one after the other, while the window's thread goes on
// painting; a box that fails to open there is handed, with its failure, to the safe-open
// routine on the window's thread, which opens it and the rest as run() does. finished()
// tells the outcome; the window shows the stop message when it failed, otherwise tells
// the user about recoveredBoxes(). Nothing reads a box before then: the splash starts
// its work through whenStarted(). At quit shutdown() closes every box (releasing the
// locks).
//
// A box file replaced, deleted or cut from outside while the program runs (a sync or
// backup tool): each box looks at its file before a write counts as done, and every open
// box does when the program comes back to the front and before it ends; a box that finds
// its file changed writes what it holds back to its place. The person at the counter is
// told once per event, naming the box, with the way out (fileChangeMessage); the details
// go to the error list.
class StartUp : public QObject {
    Q_OBJECT
public:
    struct RecoveredBox {
        QString boxName;
        QString backupPath;   // the kept copy of the damaged file (empty when none)
        QString error;
        qint64 recordsKept = -1; // when the engine repaired the box: records read back
        qint64 recordsCut = -1;  // and records that could not be read
    };

    explicit StartUp(QObject *parent = nullptr);
    ~StartUp() override;

    // The store folder; by default the program's "db" folder under the documents folder.
    void setStoreFolder(const QString &folder) { storeFolder_ = folder; }
    // Registers every record adapter; by default the records' own registration.
    void setAdapterRegistration(std::function<void()> registration) { registration_ = std::move(registration); }
    // Where the engine delivers change events; by default Qt's event loop.
    void setExecutor(std::shared_ptr<yurn::Executor> executor);

    // Runs the start. False when the program must stop: stopMessage() says why.
    bool run();

    // Starts the start: set up here, the boxes opened on a thread of their own, the rest
    // on this thread once they are open; finished() follows, on this thread, in a later
    // turn of its event loop. With `deferOpening` the boxes wait for openBoxes(): the
    // window paints its first frame first, without sharing the machine with the opening.
    void begin(bool deferOpening = false);
    // Opens the boxes of a start begun with their opening deferred; once (later calls,
    // and calls before begin(), do nothing).
    void openBoxes();
    // Whether a start begun with begin() has not finished yet.
    static bool isStarting();
    // Runs `then` in a later turn of `context`'s event loop once no start is under way
    // (the boxes open, the state objects made); never when the start fails, nor once
    // `context` is gone.
    static void whenStarted(QObject *context, std::function<void()> then);

    QString stopMessage() const { return stopPersian_; }
    QString stopMessageEnglish() const { return stopEnglish_; }
    // What the person reads when the start stops: the Persian message, followed by the
    // English details only when the message names no cause and points to them (the
    // details always go to the program's log).
    QString stopNotice() const;

    // Boxes that were damaged and started anew (or cut back by the engine) in this run.
    const QList<RecoveredBox> &recoveredBoxes() const { return recovered_; }
    // The user's message about one of them, in Persian.
    static QString recoveryMessage(const RecoveredBox &box);
    // What the person is told about a box whose file was changed from outside, in
    // Persian: which box, what happened, what was kept or lost, where a found file lies.
    static QString fileChangeMessage(const yurn::FileChangeReport &report);
    // What the person is told, at every start, about a file kept beside a box that holds
    // records the box does not (and the way out), in Persian.
    static QString foundFileMessage(const yurn::FoundFileNotice &notice);

    // What the user must hear about the saves an abrupt end of the last run left half
    // done, and about the large writes (a restore, a range deletion, a rename in every
    // record, a custom order) it or a full disk cut part way: finished now, or how to
    // finish them (empty when nothing), in Persian.
    QString journalMessage() const { return journalMessage_; }
    // The same, one message each: what this start told, and what an earlier start told
    // that the person has not closed yet (StartNotices). Shown until closed.
    const QStringList &told() const { return told_; }

    static QString initialRoute() { return QStringLiteral("/splash-screen"); }

    // Closes every open box, after a last look at their files; the lock files are removed.
    static void shutdown();

signals:
    // A problem the engine met after start-up (a failed compaction, a box cut back).
    void engineProblem(const QString &title, const QString &message);
    // The start begun with begin() is over: the program goes on, or stops.
    void finished(bool ok);

private slots:
    // The program came back to the front: every open box looks at its file.
    void onApplicationState(Qt::ApplicationState state);

private:
    // The steps of the start: the folder and the engine's set-up, the record types (or
    // the failure another thread met registering them), the boxes from the `first` on
    // (with the failure another thread met opening that one), and what follows the boxes.
    bool prepare();
    bool registerRecords(std::exception_ptr failure);
    bool openBoxesFrom(std::size_t first, std::exception_ptr failure);
    bool finishStart();
    // On this thread, when the boxes' thread is done.
    void completeBegin();
    void endBegin(bool ok);
    void onDamage(const yurn::DamageReport &report);
    void onFoundFile(const yurn::FoundFileNotice &notice);
    void onEngineError(const QString &title, const QString &message);
    void fail(const QString &persian, const QString &english);

    QString storeFolder_;
    QString folder_; // the store folder in use
    std::function<void()> registration_;
    // begin()'s thread, what it opened and where it stopped.
    std::thread opener_;
    std::size_t openedApart_ = 0;
    std::exception_ptr failedApart_;
    bool registeredApart_ = false;
    bool begun_ = false;     // begin() set up, the boxes not handed to their thread yet
    bool opening_ = false;   // the boxes' thread started
    std::shared_ptr<yurn::Executor> executor_;
    QList<RecoveredBox> recovered_;
    QList<std::pair<QString, QString>> deferredErrors_; // met before "bug_db" was open
    bool starting_ = false;
    // The boxes (by the engine's title) with a record found unreadable after start-up:
    // one error record each.
    QStringList unreadableBoxes_;
    QString journalMessage_;
    QStringList told_;
    QStringList foundFiles_; // files kept beside a box holding records it does not: told at the start's end
    QString stopPersian_;
    QString stopEnglish_;
};
