#include "app_setup.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>

#include "screens/side_bar/setting/print_services/system_print_roads.h"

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
    SystemPrintRoads::installForApp();
    if (loadFonts()) {
        QFont font(fontFamily());
        font.setPointSizeF(10);
        QApplication::setFont(font);
    }
}

} // namespace AppSetup
