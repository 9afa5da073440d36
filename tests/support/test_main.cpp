// Test main for every Qt test program: runs headless unless a platform is chosen,
// with the program's locale, layout direction and font, as the running program has them.
#include <QApplication>
#include <gtest/gtest.h>

#include "app_setup.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
