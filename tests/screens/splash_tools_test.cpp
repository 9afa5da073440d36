/*
 * Runs SplashTools::firstRoute over a table of app type, active-user flag and staff user count,
 * and compares each answer with the route expected for it.
 */
#include <QList>
#include <gtest/gtest.h>

#include "screens/splash_screen/splash_tools.h"

TEST(SplashTools, FirstScreenByAppTypeAndUserState)
{
    struct Case {
        std::optional<QString> appType;
        bool activeUser;
        std::size_t staffUsers;
        QString route;
    };
    // The type is matched by case, so "Main" counts as no type. For "main" the staff count matters
    // only without an active user: 0 gives home, 1 gives the user choice. For "waiter" it changes
    // nothing.
    const QList<Case> cases = {
        {std::nullopt, false, 0, QStringLiteral("/app-type-screen")},
        {std::nullopt, true, 3, QStringLiteral("/app-type-screen")},
        {QString(), false, 0, QStringLiteral("/app-type-screen")},
        {QStringLiteral("Main"), false, 0, QStringLiteral("/app-type-screen")},
        {QStringLiteral("main"), false, 0, QStringLiteral("/home-screen")},
        {QStringLiteral("main"), false, 1, QStringLiteral("/choose-user-screen")},
        {QStringLiteral("main"), true, 0, QStringLiteral("/home-screen")},
        {QStringLiteral("main"), true, 5, QStringLiteral("/home-screen")},
        {QStringLiteral("waiter"), false, 0, QStringLiteral("/waiter-home-screen")},
        {QStringLiteral("waiter"), false, 2, QStringLiteral("/waiter-home-screen")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.appType.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(SplashTools::firstRoute(c.appType, c.activeUser, c.staffUsers), c.route);
    }
}
