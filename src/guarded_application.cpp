#include "guarded_application.h"

#include <exception>
#include <stdexcept>

#include "constants/error_handler.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ErrorHandler::reportEscaped(receiver, e);
    } catch (...) {
        ErrorHandler::reportEscaped(receiver, std::runtime_error("unknown failure"));
    }
    return false;
}
