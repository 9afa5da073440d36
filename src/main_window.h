#pragma once

#include <QMainWindow>
#include <QPointer>

class RouteNavigator;
class QStackedWidget;

// Told when the user asks to close the main window while closing is intercepted.
class WindowCloseListener {
public:
    virtual ~WindowCloseListener() = default;
    virtual void onWindowClose() = 0;
};

// The program's one window. Screens are shown inside it, one stack of them, through
// its navigator. A listener (the home screen) may intercept the close request: the
// window then stays until the listener calls destroyWindow(). While no listener is
// registered (the home screen has been left), closing is never held up.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    RouteNavigator *navigator() const { return m_navigator; }

    void addWindowListener(WindowCloseListener *listener);
    void removeWindowListener(WindowCloseListener *listener);
    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }
    // Closes the window without asking anyone.
    void destroyWindow();

    // The program's window, if one exists.
    static MainWindow *instance();

    // The window opens at the size and place kept from the last run (never larger than
    // the screen, and on it); the first time at the screen's whole available area.
    static QSize firstRunSize(const QRect &available);
    // Keeps the window's size and place for the next run (the program's settings).
    void savePlacement();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restorePlacement();
    QStackedWidget *m_stack;
    RouteNavigator *m_navigator;
    QList<WindowCloseListener *> m_listeners;
    bool m_preventClose = false;
    bool m_destroying = false;
};
