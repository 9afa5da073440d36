#pragma once

#include <QGuiApplication>

// Whether the settings kit animates its changes (the accordion's body and arrow, the
// toggle chip's and template cards' colours, sheets sliding up). With it off every change
// shows at once. It starts off on the offscreen platform (tests, screenshots), where
// nobody watches, and tests may switch it either way.
namespace KitMotion {
inline bool &enabledFlag()
{
    static bool on = QGuiApplication::platformName() != QLatin1String("offscreen");
    return on;
}
inline bool enabled() { return enabledFlag(); }
inline void setEnabled(bool on) { enabledFlag() = on; }
} // namespace KitMotion
