#include <QApplication>

#include "app_setup.h"
#include "main_window.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);
    MainWindow window;
    window.show();
    return app.exec();
}
