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

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    AppSetup::configureApplication(app);

    StartUp startUp;
    if (!startUp.run()) {
        QMessageBox::critical(nullptr, QString::fromLatin1(AppSetup::applicationTitle),
                              startUp.stopMessage() + QStringLiteral("\n\n") + startUp.stopMessageEnglish());
        return 1;
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { StartUp::shutdown(); });
    utils::installUiSeams();

    MainWindow window;
    window.show();
    window.navigator()->open(StartUp::initialRoute());

    // Boxes that had to be started anew are named once the window is up.
    const auto recovered = startUp.recoveredBoxes();
    const QString journalMessage = startUp.journalMessage();
    QTimer::singleShot(0, &window, [recovered, journalMessage] {
        if (!journalMessage.isEmpty())
            UserMessages::showSnack(nullptr, journalMessage, SnackType::warning);
        for (const auto &box : recovered) {
            // The kept copy's path is shown as it is, digits and direction included.
            QString message = StartUp::recoveryMessage(box);
            if (!box.backupPath.isEmpty())
                message.replace(box.backupPath, BidiText::path(box.backupPath));
            UserMessages::showSnack(nullptr, message, SnackType::warning);
        }
    });
    return app.exec();
}
