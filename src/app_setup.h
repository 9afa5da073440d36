#pragma once

class QApplication;
class QString;

// Process-wide set-up of the window toolkit: the Persian (Iran) locale, right-to-left
// layout and the shipped Vazirmatn font as the application font.
namespace AppSetup {

inline constexpr const char *applicationTitle = "Vemko Rudu";

// The family name of the shipped font, once it has been loaded.
QString fontFamily();

// Loads the shipped fonts from the resources; true when both faces loaded.
bool loadFonts();

// Applies locale, layout direction, names and font to the running application.
void configureApplication(QApplication &app);

} // namespace AppSetup
