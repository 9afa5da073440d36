#pragma once

#include <QMainWindow>

// The program's one window. Screens are shown inside it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
