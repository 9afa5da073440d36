#pragma once

#include <QMainWindow>
#include <QPointer>

class ProgramExit;
class RouteNavigator;
class QStackedWidget;

// Told when the user asks to close the main window while closing is intercepted.
class WindowCloseListener {
public:
    virtual ~WindowCloseListener() = default;
    virtual void onWindowClose() = 0;
};

// The program's one window. Screens are shown inside it, one stack of them, through
// its navigator. A close request first asks the pages that ask on leaving (an editor with
// unsaved changes), top first; a page that stays stops the close. While closing is intercepted (set by the main program's screens) a close
// request goes to the listeners instead, and the window stays until one of them calls
// destroyWindow(); the window's own exit flow (ProgramExit) is always one of them.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    RouteNavigator *navigator() const { return m_navigator; }
    ProgramExit *programExit() const { return m_exit; }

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
    ProgramExit *m_exit = nullptr;
    QList<WindowCloseListener *> m_listeners;
    bool m_preventClose = false;
    bool m_destroying = false;
};
