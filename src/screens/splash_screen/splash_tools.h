#pragma once

#include <QString>

#include <cstddef>
#include <optional>

class QObject;

// The choice of the first real screen after the splash.
namespace SplashTools {

// How long the splash stays after the start data is loaded.
inline constexpr int splashDelayMs = 1100;

// The main program goes to the login screen when staff users exist and none is
// remembered, else to its home screen; the order-taker edition goes to its own home;
// without a known app type the user chooses one first.
QString firstRoute(const std::optional<QString> &appType, bool hasActiveUser, std::size_t staffUserCount);

// Loads the start data: the item-image folder, the categories, the shop record into
// the user state (storing a first, default record at key 0 of an empty "shop_db") and
// the application version.
void loadStartData();

// The online work of the start, not waited for: when the maker's service is configured
// and the machine is online, sends the usage report and downloads the notices (5 s).
void startOnlineWork(QObject *context);

// The first screen for the current user state, "user_db" and shop record.
QString chooseFirstRoute();

} // namespace SplashTools
