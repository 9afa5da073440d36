// The main of the bill logic tests: a headless Qt core loop (change events are
// delivered on it) and GoogleTest, without the widget library. Preferences go to a
// folder of the run's own.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("vemko-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("bills"));
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
