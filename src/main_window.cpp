#include "main_window.h"

#include "app_setup.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(AppSetup::applicationTitle));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(360, 560);
    resize(1280, 800);
}
