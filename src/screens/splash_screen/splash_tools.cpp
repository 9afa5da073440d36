#include "screens/splash_screen/splash_tools.h"

#include <QPointer>

#include "constants/app_info.h"
#include "constants/device_info.h"
#include "constants/network_check.h"
#include "models/shop.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "providers/ware_provider.h"
#include "screens/user_screen/services/staff_session.h"
#include "services/backend_services.h"
#include "services/yurn_boxes.h"

namespace SplashTools {

QString firstRoute(const std::optional<QString> &appType, bool hasActiveUser, std::size_t staffUserCount)
{
    if (appType == QStringLiteral("main")) {
        if (!hasActiveUser && staffUserCount > 0)
            return QStringLiteral("/choose-user-screen");
        return QStringLiteral("/home-screen");
    }
    if (appType == QStringLiteral("waiter"))
        return QStringLiteral("/waiter-home-screen");
    return QStringLiteral("/app-type-screen");
}

void loadStartData()
{
    AppProviders::value().initAddress();
    AppProviders::ware().loadCategories();
    auto shops = YurnBoxes::getShopInfo();
    if (shops.isNotEmpty()) {
        if (const auto shop = shops.getAt(0)) {
            AppProviders::user().getData(*shop);
            // A start-over (after a restore) keeps whoever is logged in.
            if (!AppProviders::user().activeUser)
                AppProviders::user().takeRememberedUser(*shop);
        }
        // The remembered user as stored now: renamed, another role, or deleted.
        StaffSession::refreshRemembered();
    } else {
        // The first start: a default record under key 0; the user state keeps its
        // defaults, which are the same values.
        shops.add(std::make_shared<Shop>());
    }
    AppProviders::user().setAppVersion(AppInfo::version());
}

void startOnlineWork(QObject *context)
{
    if (!BackendConfig::current().isEnabled())
        return;
    QPointer<QObject> guard(context);
    auto *check = new NetworkCheck;
    QObject::connect(check, &NetworkCheck::finished, [guard](NetworkCheck::Outcome outcome) {
        if (outcome != NetworkCheck::Outcome::online)
            return;
        try {
            BackendServices::fetchUserData(guard.data(), utils::getDeviceInfo());
        } catch (const std::exception &) {
            // The usage report is best effort; it prints its own outcome.
        }
        NoticeTools::readNotifications(nullptr, {}, 5);
    });
    check->start();
}

QString chooseFirstRoute()
{
    const UserProvider &user = AppProviders::user();
    const std::size_t staff = YurnBoxes::isOpen(YurnBoxes::userDb) ? YurnBoxes::getUsers().length() : 0;
    return firstRoute(user.appType, user.activeUser.has_value(), staff);
}

} // namespace SplashTools
