// Test main for every Qt test program: runs headless unless a platform is chosen,
// with the program's locale, layout direction and font, as the running program has them.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_setup.h"
#include "guarded_application.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    AppSetup::configureApplication(app);
    // Settings the program keeps between runs (the window's size) go to a folder of
    // the run's own, never into the user's.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
