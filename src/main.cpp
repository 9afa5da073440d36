#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app_setup.h"
#include "constants/bidi_text.h"
#include "guarded_application.h"
#include "constants/start_up.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "navigator.h"
#include "screens/side_bar/notification_screen/start_notices_view.h"
#include "screens/splash_screen/splash_screen.h"

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    AppSetup::configureApplication(app);
    utils::installUiSeams();

    // The splash is painted first; then the boxes open on a thread of their own while it
    // shows, and it starts its own work once they are open (StartUp::whenStarted). A
    // window that is not painted soon (not shown on any screen) opens them all the same.
    StartUp startUp;
    startUp.begin(true);
    MainWindow window;
    window.show();
    RoutePage *splashPage = window.navigator()->open(StartUp::initialRoute());
    if (auto *splash = splashPage ? qobject_cast<SplashScreen *>(splashPage->screen()) : nullptr)
        QObject::connect(splash, &SplashScreen::painted, &startUp, &StartUp::openBoxes);
    QTimer::singleShot(300, &startUp, &StartUp::openBoxes);

    QObject::connect(&startUp, &StartUp::finished, &window, [&startUp, &window](bool ok) {
        if (!ok) {
            QMessageBox::critical(nullptr, QString::fromLatin1(AppSetup::applicationTitle), startUp.stopNotice());
            QCoreApplication::exit(1);
            return;
        }
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { StartUp::shutdown(); });
        // Boxes that had to be started anew are named once the start is over.
        const auto recovered = startUp.recoveredBoxes();
        const QStringList told = startUp.told();
        QTimer::singleShot(0, &window, [recovered, told, &window] {
            // Stays until the person closes it; a kept one is read again among the notices.
            StartNoticesView::show(&window, told);
            // So does a large change cut while the program runs.
            StartNoticesView::tellWhileRunning(&window);
            for (const auto &box : recovered) {
                // The kept copy's path is shown as it is, digits and direction included.
                QString message = StartUp::recoveryMessage(box);
                if (!box.backupPath.isEmpty())
                    message.replace(box.backupPath, BidiText::path(box.backupPath));
                UserMessages::showSnack(nullptr, message, SnackType::warning);
            }
        });
    });
    return app.exec();
}
