#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

#include "constants/global_task.h"

class QStackedWidget;

// The name and the argument of one navigation. Every page the navigator shows keeps
// the settings it was built for, so a screen (and the error handler) can tell in which
// route it is shown.
struct RouteSettings {
    QString name;
    QVariant arguments;
};

// The frame of one page on the navigator's stack: holds the screen and its settings.
class RoutePage : public QWidget {
    Q_OBJECT
public:
    RoutePage(const RouteSettings &settings, QWidget *screen, QWidget *parent = nullptr);

    const RouteSettings &settings() const { return m_settings; }
    QWidget *screen() const { return m_screen; }

    // Asked before a back action pops this page; returning false keeps the page.
    void setWillPop(std::function<bool()> willPop) { m_willPop = std::move(willPop); }
    bool willPop() const { return m_willPop ? m_willPop() : true; }

    // Asked when the window is asked to close, before anything else of the close: true
    // when the page may go as it stands; otherwise the page's own leave question is open
    // (the page brought to the top first) and `answered` is called once it is answered:
    // true when the page was left (stored, or let go), false when it stays (the question
    // cancelled, a save refused). A question already open takes the new `answered`.
    using CloseQuestion = std::function<bool(std::function<void(bool left)> answered)>;
    void setCloseQuestion(CloseQuestion question) { m_closeQuestion = std::move(question); }
    bool askBeforeClose(std::function<void(bool left)> answered) const
    {
        return m_closeQuestion ? m_closeQuestion(std::move(answered)) : true;
    }

    // Takes the page off: emits leaving() once, whatever way it is left.
    void leave();

    // Runs `work` when the page that shows `screen` is left: popped, replaced, cleared
    // away, or the window closed. A screen that keeps its edits until it is left stores
    // them there and says there what it kept; its destructor only lets go of what it
    // owns. The screen may be put into its page after this call (as the route table
    // builds it first); `work` ends with the screen.
    static void whenLeft(QWidget *screen, std::function<void()> work);

    // Asks the page's screen to store what it holds now and stay as it is (the program is
    // about to write its exit backup, which must carry it): emits storing() unless the
    // page was left.
    void storeHeld();
    // Runs `work` each time the page that shows `screen` is asked to store what it holds
    // (storeHeld). The work stores the screen's edits as leaving would and keeps the
    // screen working: a later change is stored again when it is left.
    static void whenStoring(QWidget *screen, std::function<void()> work);

    // The settings of the page that encloses a widget, or none when the widget is not
    // shown inside a page.
    static const RouteSettings *settingsOf(const QWidget *widget);
    static RoutePage *pageOf(const QWidget *widget);
    // The page whose own screen the widget is; none for a widget shown inside another
    // screen (a section in the home screen's panel), which must leave that page's back
    // action to its screen.
    static RoutePage *ownPageOf(const QWidget *screen);

signals:
    // The page is being taken off the stack (popped, replaced or cleared away): emitted
    // while its screen is still whole and before the opener hears the result, so that a
    // screen that keeps its edits until it is left can store them first.
    void leaving();
    // The page is asked to store what it holds, and stays (storeHeld).
    void storing();

private:
    RouteSettings m_settings;
    QWidget *m_screen;
    std::function<bool()> m_willPop;
    CloseQuestion m_closeQuestion;
    bool m_left = false;
};

// One stack of screens shown in the main window. Screens are opened by route name
// through a route table (the builder); the top of the stack is the one shown. While it
// exists it is the program's navigator (GlobalTask::navigator()), and the current
// page is GlobalTask::context().
class RouteNavigator : public QObject, public Navigator {
    Q_OBJECT
public:
    using RouteBuilder = std::function<QWidget *(const RouteSettings &)>;
    using ResultHandler = Navigator::ResultCallback;

    RouteNavigator(QStackedWidget *host, RouteBuilder builder, QObject *parent = nullptr);
    ~RouteNavigator() override;

    // Opens the named route on top. `onResult` is called once, with the value the page
    // is popped with (none when it is popped without one or removed otherwise).
    RoutePage *open(const QString &name, const QVariant &arguments = {}, ResultHandler onResult = {});
    // Replaces the top page by the named route.
    RoutePage *replace(const QString &name, const QVariant &arguments = {}, ResultHandler onResult = {});
    // Opens the named route and removes every page below it.
    RoutePage *openAndRemoveAll(const QString &name, const QVariant &arguments = {});

    // Navigator
    void pushNamed(const QString &route, const QVariant &arguments, ResultCallback onResult) override;
    bool canPop() const override { return m_entries.size() > 1; }
    // Pops the top page with a result; nothing happens when it is the last page.
    void pop(const QVariant &result = QVariant()) override;

    // A back action: asks the top page first; when it agrees and the page is the last
    // one, rootPopped() is emitted instead of popping: the first page is never popped.
    // True when a page was popped.
    bool maybePop();

    // The window is asked to close: every page that asks on leaving is asked, the top
    // one first, each brought to the top as it asks. True when no page had to ask;
    // otherwise a question is open and `done` is called once it is over: true when every
    // page that asked was left, false as soon as one stays.
    bool askBeforeClose(std::function<void(bool go)> done);
    // Pops the pages above `page`, the top one first, each with no result.
    void popAbove(const RoutePage *page);

    // The window closes: every page is left, the top one first, while all are whole.
    void leaveAll();
    // Every page stores what it holds and stays, the top one first (storeHeld).
    void storeAll();

    int depth() const { return int(m_entries.size()); }
    RoutePage *currentPage() const;
    RouteSettings currentSettings() const;
    QStringList routeNames() const;
    QStackedWidget *host() const { return m_host; }

    // The navigator of the running program, if one was made.
    static RouteNavigator *instance();

signals:
    void routesChanged();
    // A back action reached the last page and was let through: the person asks to leave
    // the program (the window answers with its exit flow).
    void rootPopped();

private:
    struct Entry {
        QPointer<RoutePage> page;
        ResultHandler onResult;
    };
    RoutePage *makePage(const QString &name, const QVariant &arguments);
    void removeEntry(Entry entry, const std::optional<QVariant> &result);
    void showTop();

    QStackedWidget *m_host;
    RouteBuilder m_builder;
    std::vector<Entry> m_entries;
};
