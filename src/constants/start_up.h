#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace yurn {
class Executor;
struct DamageReport;
struct FileChangeReport;
}

// The program's start: sets the storage engine up in the store folder, registers the
// record adapters, opens the seventeen boxes one after the other through the safe-open
// routine, makes the app-wide state objects and names the first route. The window
// calls run() before it shows anything, shows the stop message when run() fails,
// otherwise opens initialRoute() and tells the user about recoveredBoxes(). At quit it
// calls shutdown(), which closes every box (releasing the locks).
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

    QString stopMessage() const { return stopPersian_; }
    QString stopMessageEnglish() const { return stopEnglish_; }

    // Boxes that were damaged and started anew (or cut back by the engine) in this run.
    const QList<RecoveredBox> &recoveredBoxes() const { return recovered_; }
    // The user's message about one of them, in Persian.
    static QString recoveryMessage(const RecoveredBox &box);
    // What the person is told about a box whose file was changed from outside, in
    // Persian: which box, what happened, what was kept or lost, where a found file lies.
    static QString fileChangeMessage(const yurn::FileChangeReport &report);

    // What the user must hear about the saves an abrupt end of the last run left half
    // done (empty when nothing), in Persian.
    QString journalMessage() const { return journalMessage_; }

    static QString initialRoute() { return QStringLiteral("/splash-screen"); }

    // Closes every open box, after a last look at their files; the lock files are removed.
    static void shutdown();

signals:
    // A problem the engine met after start-up (a failed compaction, a box cut back).
    void engineProblem(const QString &title, const QString &message);

private slots:
    // The program came back to the front: every open box looks at its file.
    void onApplicationState(Qt::ApplicationState state);

private:
    void onDamage(const yurn::DamageReport &report);
    void onEngineError(const QString &title, const QString &message);
    void fail(const QString &persian, const QString &english);

    QString storeFolder_;
    std::function<void()> registration_;
    std::shared_ptr<yurn::Executor> executor_;
    QList<RecoveredBox> recovered_;
    QList<std::pair<QString, QString>> deferredErrors_; // met before "bug_db" was open
    bool starting_ = false;
    // The boxes (by the engine's title) with a record found unreadable after start-up:
    // one error record each.
    QStringList unreadableBoxes_;
    QString journalMessage_;
    QString stopPersian_;
    QString stopEnglish_;
};
