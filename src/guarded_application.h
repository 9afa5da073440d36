#pragma once

#include <QApplication>

// The program's application object. A failure that escapes an action (a click, a key,
// a timer, a paint, a queued call) into the event loop does not end the program: it goes
// the error path (ErrorHandler::reportEscaped), the person at the counter is told why
// and the window keeps running. Actions still catch their own failures where a message
// of their own or a clean undo is wanted; this is the floor under all of them.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
