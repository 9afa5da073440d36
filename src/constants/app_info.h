#pragma once

#include <QString>

// Fixed facts about the program itself.
namespace AppInfo {

// The application's title, shown in the window title.
QString title();

// The application's version, as built.
QString version();

} // namespace AppInfo
