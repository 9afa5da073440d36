/*
 * Turns the small enumerations into names and back through one array of names per enumeration. The
 * value itself is the index into its array, so the bare names, the qualified texts and the readers
 * all rest on the same arrays. A message kind's colour comes from a switch instead.
 */
#include "constants/enums.h"

namespace {

// A value past the end of the array, or a negative one, which becomes huge as std::size_t, gives
// an empty string instead of reading outside it.
template <typename E, std::size_t N>
QString nameOf(E v, const char *const (&names)[N])
{
    const auto i = static_cast<std::size_t>(v);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

// The match is exact, case included: "list" gives index 1 and so ListViewMode::list, but "List"
// gives false. Without a match *out keeps what it held; out may be null to test a name only.
template <typename E, std::size_t N>
bool fromName(const QString &name, const char *const (&names)[N], E *out)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) {
            if (out)
                *out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

// Each array must keep the order in which its enumeration declares the values.
const char *const kTextFormatter[] = {"normal", "number", "price"};
const char *const kBorderType[] = {"outline"};
const char *const kListViewMode[] = {"grid", "list"};
const char *const kOrientationType[] = {"portrait", "landscape"};
const char *const kSnackType[] = {"normal", "success", "warning", "error"};
const char *const kScreenType[] = {"mobile", "tablet", "desktop"};

} // namespace

QString enumName(TextFormatter v) { return nameOf(v, kTextFormatter); }
QString enumName(BorderType v) { return nameOf(v, kBorderType); }
QString enumName(ListViewMode v) { return nameOf(v, kListViewMode); }
QString enumName(OrientationType v) { return nameOf(v, kOrientationType); }
QString enumName(SnackType v) { return nameOf(v, kSnackType); }
QString enumName(ScreenType v) { return nameOf(v, kScreenType); }

QString enumText(TextFormatter v) { return QStringLiteral("TextFormatter.") + enumName(v); }
QString enumText(BorderType v) { return QStringLiteral("BorderType.") + enumName(v); }
QString enumText(ListViewMode v) { return QStringLiteral("ListViewMode.") + enumName(v); }
QString enumText(OrientationType v) { return QStringLiteral("OrientationType.") + enumName(v); }
QString enumText(SnackType v) { return QStringLiteral("SnackType.") + enumName(v); }
QString enumText(ScreenType v) { return QStringLiteral("ScreenType.") + enumName(v); }

bool listViewModeFromName(const QString &name, ListViewMode *out) { return fromName(name, kListViewMode, out); }
bool orientationTypeFromName(const QString &name, OrientationType *out) { return fromName(name, kOrientationType, out); }

unsigned snackTypeColor(SnackType v)
{
    switch (v) {
    case SnackType::normal: return 0x2196F3;
    case SnackType::success: return 0x4CAF50;
    case SnackType::warning: return 0xFF9800;
    case SnackType::error: return 0xF44336;
    }
    // Reached only by a number cast to SnackType that names none of the four kinds.
    return 0x2196F3;
}
