#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

#include "main_window.h"
#include "screens/home_screen/services/exit_backup.h"

#include "common/widgets/custom_alert.h"

// How the main program is left, whatever screen shows (the home screen, the log-in
// screen, a section): the question "آیا از بستن برنامه مطمئن هستید؟", then what every
// open page holds is stored (RouteNavigator::storeAll), then, as the shop
// record says, the data-only exit backup under a progress dialog into the folder the
// backup screen shows (BackupTools::folderFor); one that cannot be written keeps the
// window, says where and why, and offers to leave without it; then the window goes. A box whose file went
// from outside and whose records could not be written back (a full disk) would lose them
// with the program: then the window stays, the person is told which box and why, and is
// asked to try again once it can be written. It lives with the window and answers every
// close request while closing is intercepted.
class ProgramExit : public QObject, public WindowCloseListener {
    Q_OBJECT
public:
    explicit ProgramExit(MainWindow *window);
    ~ProgramExit() override;

    // The window's exit flow, or none without a program window.
    static ProgramExit *ofWindow();

    void onWindowClose() override;
    // Asks whether to leave (a close request, or a back action on the home screen); a
    // question already open, or a backup on its way, is left alone.
    void askToLeave();

    CustomAlert *closeAlert() const { return m_closeAlert; }
    QWidget *exitProgress() const { return m_progress; }
    CustomAlert *exitFailureAlert() const { return m_failureAlert; }
    CustomAlert *unwrittenAlert() const { return m_unwrittenAlert; }
    ExitBackup &exitBackup() { return m_exitBackup; }
    // The path of the last exit backup written, if any.
    const std::optional<QString> &lastBackupPath() const { return m_lastBackup; }

signals:
    // The user chose to leave and the exit work is done (the window is being destroyed).
    void programLeft();

private:
    void leave();
    // True when every box's records are in its file (written back now where needed);
    // otherwise tells the person and keeps the window.
    bool boxesWritten();
    // Opens a yes/no question (deleted once answered) held in `held`; "بله" closes it and
    // runs `onYes`.
    void ask(const QString &question, const QString &name, QPointer<CustomAlert> ProgramExit::*held,
             void (ProgramExit::*onYes)());
    void onExitBackupFinished(const BackupTools::ArchiveResult &result);
    // The exit backup was not written (`why`, with the way out): the window stays, and
    // the person is asked whether to leave without it.
    void askToLeaveWithoutBackup(const QString &why);
    void closeProgram();

    MainWindow *m_window;
    QPointer<CustomAlert> m_closeAlert;
    QPointer<CustomAlert> m_failureAlert;
    QPointer<CustomAlert> m_unwrittenAlert;
    QPointer<QWidget> m_progress;
    ExitBackup m_exitBackup;
    QString m_backupFolder;
    std::optional<QString> m_lastBackup;
};
