#include "screens/home_screen/services/program_exit.h"

#include <QProgressDialog>

#include "common/time/clock.h"
#include "common/widgets/custom_alert.h"
#include "constants/bidi_text.h"
#include "constants/error_reasons.h"
#include "constants/unwritten_boxes.h"
#include "services/box_names.h"
#include "constants/user_messages.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "registry/yurn.h"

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
    if (m_closeAlert || m_failureAlert || m_unwrittenAlert || m_exitBackup.isRunning())
        return;
    ask(kExitQuestion, QStringLiteral("exitQuestion"), &ProgramExit::m_closeAlert, &ProgramExit::leave);
}

void ProgramExit::ask(const QString &question, const QString &name, QPointer<CustomAlert> ProgramExit::*held,
                      void (ProgramExit::*onYes)())
{
    QPointer<ProgramExit> self(this);
    auto *alert = new CustomAlert(
        question,
        [self, held, onYes] {
            if (!self)
                return;
            if (self->*held)
                (self->*held)->closeWith(true);
            (self.data()->*onYes)();
        },
        {}, nullptr, m_window);
    alert->setObjectName(name);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    this->*held = alert;
    alert->open();
}

bool ProgramExit::boxesWritten()
{
    // A box file replaced or deleted since the last write is written back now.
    yurn::Yurn::checkBoxFiles();
    const std::vector<yurn::FileChangeReport> unwritten = UnwrittenBoxes::list();
    if (unwritten.empty())
        return true;
    QStringList names;
    QStringList reasons;
    for (const yurn::FileChangeReport &r : unwritten) {
        names << BoxNames::shownName(QString::fromStdString(r.boxName));
        const QString reason = ErrorReasons::of(QString::fromStdString(r.error));
        if (!reason.isEmpty() && !reasons.contains(reason))
            reasons << reason;
    }
    QString text = QStringLiteral("فایل ") + names.join(QStringLiteral("، "))
                   + QStringLiteral(" هنگام کار برنامه از بیرون پاک یا جابه‌جا شد و برنامه نتوانست داده‌های آن را دوباره بنویسد؛ "
                                    "این داده‌ها اکنون فقط در برنامه مانده‌اند و با بستن آن از دست می‌روند. ");
    if (!reasons.isEmpty())
        text += reasons.join(QLatin1Char(' ')) + QLatin1Char(' ');
    text += QStringLiteral("پس از درست کردن آن دوباره تلاش شود؟");
    ask(text, QStringLiteral("unwrittenBoxes"), &ProgramExit::m_unwrittenAlert, &ProgramExit::leave);
    return false;
}

void ProgramExit::leave()
{
    // What the pages hold and store when they are left (the settings page's changes) is
    // stored now, so that the exit backup carries it; the pages stay as they are in case
    // the window stays.
    if (RouteNavigator *navigator = m_window->navigator())
        navigator->storeAll();
    if (!boxesWritten())
        return;
    UserProvider &u = AppProviders::user();
    if (!u.backupOnExit) {
        closeProgram();
        return;
    }
    // The folder the backup screen shows: the stored one, or the default one.
    const std::optional<QString> folder = BackupTools::folderFor(u.backupDirectory);
    if (!folder) {
        askToLeaveWithoutBackup(QStringLiteral("فایل پشتیبان ذخیره نشد: پوشه‌ای برای پشتیبان انتخاب نشده است و این سیستم "
                                               "پوشه دانلودها (جای پیش‌فرض پشتیبان) ندارد. "
                                               "پوشه پشتیبان را در صفحه پشتیبان‌گیری انتخاب کنید."));
        return;
    }
    m_backupFolder = *folder;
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
    m_exitBackup.start(*folder, Clock::now());
}

void ProgramExit::onExitBackupFinished(const BackupTools::ArchiveResult &result)
{
    if (m_progress)
        m_progress->close();
    if (const std::optional<QString> path = BackupTools::report(result, m_window)) {
        m_lastBackup = path;
        closeProgram();
        return;
    }
    // The archive could not be written (a read-only folder, a full disk): the window
    // stays, the person is told where and why, and may still leave without it.
    const QString reason = result.reason.isEmpty() ? ErrorReasons::of(result.error) : result.reason;
    askToLeaveWithoutBackup(QStringLiteral("فایل پشتیبان در پوشه ") + BidiText::path(m_backupFolder)
                            + QStringLiteral(" ذخیره نشد. ")
                            + (reason.isEmpty() ? ErrorReasons::seeErrorList() : reason)
                            + QStringLiteral(" پوشه پشتیبان در صفحه پشتیبان‌گیری عوض می‌شود."));
}

void ProgramExit::askToLeaveWithoutBackup(const QString &why)
{
    ask(why + QStringLiteral("\nآیا بدون پشتیبان از برنامه خارج می‌شوید؟"), QStringLiteral("exitBackupFailed"),
        &ProgramExit::m_failureAlert, &ProgramExit::closeProgram);
}

void ProgramExit::closeProgram()
{
    m_window->destroyWindow();
    emit programLeft();
}
