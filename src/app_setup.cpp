#include "app_setup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "common/scanner/barcode_scanner_screen.h"
#include "common/widgets/plain_texts.h"
#include "screens/present_orders/present_order_screen.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"
#include "services/lan/server_provider.h"

static void initAssets() { Q_INIT_RESOURCE(assets); }

namespace AppSetup {

namespace {
QString &loadedFamily()
{
    static QString family;
    return family;
}
} // namespace

QString fontFamily() { return loadedFamily(); }

bool loadQtTranslations(QCoreApplication &app)
{
    // Qt's own texts (context menus, file dialogs, buttons of message boxes) in Persian,
    // from Qt's translations (the qt6-translations-l10n package on Debian).
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto *loaded = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!loaded->load(QLocale(QLocale::Persian, QLocale::Iran), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete loaded;
        return false;
    }
    app.installTranslator(loaded);
    translator = loaded;
    return true;
}

bool loadFonts()
{
    if (!loadedFamily().isEmpty())
        return true;
    initAssets();
    const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Vazirmatn-Regular.ttf"));
    const int bold = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Vazirmatn-Bold.ttf"));
    if (regular < 0 || bold < 0)
        return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    if (families.isEmpty())
        return false;
    loadedFamily() = families.first();
    return true;
}

void configureApplication(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QApplication::setApplicationName(QString::fromLatin1(applicationTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(applicationTitle));
    QApplication::setOrganizationName(QStringLiteral("vemko"));
    QApplication::setApplicationVersion(QStringLiteral(VR_APP_VERSION));
    app.setLayoutDirection(Qt::RightToLeft);
    // Qt's own file and colour dialogs follow the right-to-left layout and the Persian
    // texts; the system's native dialogs would do neither.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // What a person typed is shown as typed, never read as markup.
    PlainTexts::install(app);
    loadQtTranslations(app);
    SystemPrintRoads::installForApp();
    BarcodeScannerScreen::install();
    PresentOrderScreen::setServerRunningSource([] { return ServerProvider::instance().isRunning(); });
    if (loadFonts()) {
        QFont font(fontFamily());
        font.setPointSizeF(10);
        QApplication::setFont(font);
    }
}

} // namespace AppSetup
