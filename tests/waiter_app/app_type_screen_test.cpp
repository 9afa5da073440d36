#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "../screens/shell_fixture.h"
#include "common/widgets/card_button.h"
#include "providers/user_provider.h"
#include "screens/side_bar/services/shop_record.h"
#include "waiter_app/app_type_screen.h"

using AppTypeTest = shell_test::ShellTest;

TEST_F(AppTypeTest, ChoosingTheOrderTakerStoresItAndOpensItsHome)
{
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<AppTypeScreen>(QStringLiteral("/app-type-screen"));
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->waiterCard(), Qt::LeftButton);
    testing_store::drainEvents();
    ASSERT_TRUE(ShopRecord::load().has_value());
    EXPECT_EQ(ShopRecord::load()->appType, QStringLiteral("waiter"));
    EXPECT_EQ(AppProviders::user().appType, QStringLiteral("waiter"));
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/waiter-home-screen")});
}

TEST_F(AppTypeTest, ChoosingTheMainProgramStartsOverAtTheSplash)
{
    auto *screen = open<AppTypeScreen>(QStringLiteral("/app-type-screen"));
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->mainCard(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_EQ(ShopRecord::load()->appType, QStringLiteral("main"));
    EXPECT_EQ(nav->routeNames().value(0), QStringLiteral("/splash-screen"));
}
