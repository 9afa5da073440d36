#include "screens/home_screen/services/program_exit.h"

#include <QProgressDialog>

#include "common/time/clock.h"
#include "common/widgets/custom_alert.h"
#include "constants/user_messages.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

namespace {
const QString kExitQuestion = QStringLiteral("آیا از بستن برنامه مطمئن هستید؟");
} // namespace

ProgramExit::ProgramExit(MainWindow *window) : QObject(window), m_window(window)
{
    connect(&m_exitBackup, &ExitBackup::finished, this, &ProgramExit::onExitBackupFinished);
    window->addWindowListener(this);
}

ProgramExit::~ProgramExit()
{
    m_window->removeWindowListener(this);
}

ProgramExit *ProgramExit::ofWindow()
{
    MainWindow *window = MainWindow::instance();
    return window ? window->programExit() : nullptr;
}

void ProgramExit::onWindowClose()
{
    if (m_window->isPreventClose())
        askToLeave();
}

void ProgramExit::askToLeave()
{
    if (m_closeAlert || m_failureAlert || m_exitBackup.isRunning())
        return;
    QPointer<ProgramExit> self(this);
    auto *alert = new CustomAlert(
        kExitQuestion,
        [self] {
            if (!self)
                return;
            if (self->m_closeAlert)
                self->m_closeAlert->closeWith(true);
            self->leave();
        },
        {}, nullptr, m_window);
    alert->setObjectName(QStringLiteral("exitQuestion"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_closeAlert = alert;
    alert->open();
}

void ProgramExit::leave()
{
    UserProvider &u = AppProviders::user();
    if (!u.backupOnExit) {
        closeProgram();
        return;
    }
    const QString folder = u.backupDirectory.value_or(QString());
    if (folder.isEmpty()) {
        // Nothing to write into: the user is told, and the program ends as asked.
        UserMessages::showSnack(m_window, QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!"), SnackType::warning);
        closeProgram();
        return;
    }
    auto *progress = new QProgressDialog(QStringLiteral("در حال ذخیره فایل پشتیبان..."), QString(), 0, 0, m_window);
    progress->setObjectName(QStringLiteral("exitBackupProgress"));
    progress->setWindowTitle(QStringLiteral("پشتیبان‌گیری"));
    progress->setLayoutDirection(Qt::RightToLeft);
    progress->setCancelButton(nullptr);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress = progress;
    progress->show();
    m_exitBackup.start(folder, Clock::now());
}

void ProgramExit::onExitBackupFinished(const std::optional<QString> &path)
{
    if (m_progress)
        m_progress->close();
    if (path) {
        m_lastBackup = path;
        closeProgram();
        return;
    }
    // The archive could not be written (a read-only folder, a full disk): the window
    // stays, the user is told, and may still leave without it.
    UserMessages::showSnack(m_window, QStringLiteral("ذخیره فایل پشتیبان انجام نشد"), SnackType::error);
    QPointer<ProgramExit> self(this);
    auto *alert = new CustomAlert(
        QStringLiteral("فایل پشتیبان ذخیره نشد. آیا بدون پشتیبان از برنامه خارج می‌شوید؟"),
        [self] {
            if (!self)
                return;
            if (self->m_failureAlert)
                self->m_failureAlert->closeWith(true);
            self->closeProgram();
        },
        {}, nullptr, m_window);
    alert->setObjectName(QStringLiteral("exitBackupFailed"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_failureAlert = alert;
    alert->open();
}

void ProgramExit::closeProgram()
{
    m_window->destroyWindow();
    emit programLeft();
}
