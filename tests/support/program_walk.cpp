/*
 * Runs the whole program inside a test: startProgram() runs the start-up, shows the main window
 * and opens the first route, and stopProgram() takes the window down before the services under it.
 * In between, route() and screen() ask the navigator for its current page at each call, so
 * reaches() can poll until a navigation has landed. SetUp() points the folders into `dir` before a
 * walk starts, and TearDown() undoes that only once the program has stopped.
 */
#include "program_walk.h"

#include <QApplication>
#include <QtTest/QTest>

#include "common/widgets/custom_alert.h"
#include "constants/start_up.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/register_adapters.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "registry/yurn.h"
#include "services/address.h"
#include "services/lan/client_provider.h"
#include "window_input.h"

namespace {

void registerAdapters()
{
    // The registry is one instance for the whole process, so what an earlier walk registered is
    // cleared first.
    yurn::Yurn::instance().resetAdapters();
    RecordAdapters::registerAllAdapters();
}

} // namespace

// Defined here because the header only declares StartUp and MainWindow, and the unique_ptr members
// need the full types to delete them.
ProgramWalk::ProgramWalk() = default;
ProgramWalk::~ProgramWalk() = default;

void ProgramWalk::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                 dir.filePath(QStringLiteral("downloads"))});
}

void ProgramWalk::noteSnacks()
{
    // The sink holds this fixture's address, so it must be cleared before the fixture goes;
    // TearDown() does that.
    UserMessages::setSnackSink([this](QObject *context, const QString &message, SnackType type) {
        told << message;
        utils::showSnackBar(context, message, type);
    });
}

void ProgramWalk::TearDown()
{
    stopProgram();
    UserMessages::setSnackSink({});
    Address::setBaseFolders(std::nullopt);
}

::testing::AssertionResult ProgramWalk::startProgram(QSize size)
{
    startUp = std::make_unique<StartUp>();
    startUp->setAdapterRegistration(&registerAdapters);
    // A failed start leaves startUp set, so stopProgram() still shuts down what was begun.
    if (!startUp->run())
        return ::testing::AssertionFailure() << "the start stopped: " << startUp->stopMessageEnglish().toStdString();
    window = std::make_unique<MainWindow>();
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return ::testing::AssertionFailure() << "the window never showed";
    window->activateWindow();
    window->navigator()->open(StartUp::initialRoute());
    QCoreApplication::processEvents();
    return ::testing::AssertionSuccess();
}

void ProgramWalk::stopProgram()
{
    if (window)
        window->setPreventClose(false);
    window.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // processEvents() leaves deleteLater() deletions waiting, so they are sent by hand while the
    // providers still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null when nothing was started or a walk has already stopped the program, so a second call
    // ends here.
    if (!startUp)
        return;
    ClientProvider::reset();
    StartUp::shutdown();
    AppProviders::reset();
    startUp.reset();
}

::testing::AssertionResult ProgramWalk::chooseEdition(const QString &card, const QString &landing)
{
    if (auto r = reaches(QStringLiteral("/app-type-screen")); !r)
        return r << " (the first start asks for the program's kind)";
    walk::clickText(card);
    return reaches(landing);
}

QString ProgramWalk::route() const
{
    RoutePage *page = window ? window->navigator()->currentPage() : nullptr;
    return page ? page->settings().name : QString();
}

QWidget *ProgramWalk::screen() const
{
    RoutePage *page = window ? window->navigator()->currentPage() : nullptr;
    return page ? page->screen() : nullptr;
}

::testing::AssertionResult ProgramWalk::reaches(const QString &name, int ms) const
{
    if (walk::waitFor([&] { return route() == name; }, ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << name.toStdString() << ", on " << route().toStdString();
}

CustomAlert *ProgramWalk::shownQuestion(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *alert = qobject_cast<CustomAlert *>(top); alert && alert->isVisible())
            if (walk::find(text, alert))
                return alert;
    return nullptr;
}
