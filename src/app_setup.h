#pragma once

class QApplication;
class QCoreApplication;
class QString;

// Process-wide set-up of the window toolkit: the Persian (Iran) locale, right-to-left
// layout and the shipped Vazirmatn font as the application font.
namespace AppSetup {

inline constexpr const char *applicationTitle = "Vemko Rudu";

// The family name of the shipped font, once it has been loaded.
QString fontFamily();

// Loads the shipped fonts from the resources; true when both faces loaded.
bool loadFonts();

// Installs Qt's Persian translations of its own texts; false when they are not found.
bool loadQtTranslations(QCoreApplication &app);

// Applies locale, layout direction, names, Qt's Persian texts, Qt's own (non-native)
// dialogs and the font to the running application.
void configureApplication(QApplication &app);

} // namespace AppSetup
