/*
 * Supplies a fixed title and a version from the macro VR_APP_VERSION.
 */
#include "app_info.h"

namespace AppInfo {

QString title() { return QStringLiteral("Vemko Rudu"); }

QString version() { return QStringLiteral(VR_APP_VERSION); }

} // namespace AppInfo
