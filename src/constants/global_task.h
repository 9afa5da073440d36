#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QObject;

// Opens screens by route name. The route table implements it and the main window
// installs it at start; tests install a recording one.
class Navigator {
public:
    using ResultCallback = std::function<void(const std::optional<QVariant> &result)>;

    virtual ~Navigator() = default;

    // Shows the route's screen; `onResult`, when given, receives what the screen gives
    // back when it closes (none when it gives nothing).
    virtual void pushNamed(const QString &route, const QVariant &arguments, ResultCallback onResult = {}) = 0;

    // Closes the current route when there is one below it.
    virtual bool canPop() const = 0;
    virtual void pop(const QVariant &result = QVariant()) = 0;

    // The installed navigator (GlobalTask::navigator()), or null.
    static Navigator *instance();
};

// The way for code without a view of its own to reach the navigator and the current
// view (to show a message, read the app-wide state or navigate).
class GlobalTask {
public:
    // The installed navigator, or null before the window has installed one.
    static Navigator *navigator();
    static void setNavigator(Navigator *navigator);

    // The current view (the window's active screen), or null before there is one.
    static QObject *context();
    static void setContext(QObject *context);

private:
    static Navigator *navigator_;
    static QPointer<QObject> context_;
};

inline Navigator *Navigator::instance() { return GlobalTask::navigator(); }
