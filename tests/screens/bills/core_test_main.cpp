// The main of the bill logic tests: a headless Qt core loop (change events are
// delivered on it) and GoogleTest, without the widget library.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
