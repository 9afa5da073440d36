#include <QApplication>
#include <QFontInfo>
#include <QLocale>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app_setup.h"
#include "main_window.h"

TEST(MainWindow, OpensRightToLeftWithTitleAndShippedFont)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vemko Rudu"));
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QLocale().language(), QLocale::Persian);
    EXPECT_EQ(QLocale().territory(), QLocale::Iran);

    ASSERT_FALSE(AppSetup::fontFamily().isEmpty());
    EXPECT_EQ(AppSetup::fontFamily(), QStringLiteral("Vazirmatn"));
    EXPECT_EQ(QApplication::font().family(), AppSetup::fontFamily());
    // The font really resolves to the shipped face, not a fallback.
    EXPECT_EQ(QFontInfo(window.font()).family(), AppSetup::fontFamily());
}
