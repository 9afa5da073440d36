#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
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

TEST(MainWindow, OpensAtTheAvailableScreenThenWhereItWasLeft)
{
    QSettings().remove(QStringLiteral("window/geometry"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QSize left;
    {
        MainWindow first;
        EXPECT_EQ(first.size(), available.size()) << "the first run fills the available screen";
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        left = QSize(std::max(first.minimumWidth(), available.width() - 40),
                     std::max(first.minimumHeight(), available.height() - 30));
        first.resize(left);
        first.close();
    }
    MainWindow second;
    EXPECT_EQ(second.size(), left.boundedTo(available.size())) << "the size is kept between runs";
    EXPECT_LE(second.width(), available.width());
    EXPECT_LE(second.height(), available.height());
    QSettings().remove(QStringLiteral("window/geometry"));
}

TEST(MainWindow, QtsOwnTextsArePersianAndItsDialogsAreNotNative)
{
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    ASSERT_TRUE(AppSetup::loadQtTranslations(*QCoreApplication::instance()));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
