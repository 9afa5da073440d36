// The list of screens the screenshots program renders. The shell's shots are listed in
// screenshots.cpp; every other area adds its own in a file shots_<area>.cpp of this
// folder, with a static ShotArea:
//
//   static ShotArea orders{[](QList<Shot> &shots) { shots << Shot{"orders", "/order-screen"}; },
//                          [] { /* put sample records into the boxes */ }};
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class MainWindow;
class QWidget;

struct Shot {
    QString file;
    QString route;
    // Optional: runs after the route is shown and returns the widget to capture (a
    // dialog), or null for the window.
    std::function<QWidget *(MainWindow &)> then;
    // Optional: undoes what `then` changed in the store.
    std::function<void()> after;
    // Optional: the route's argument.
    QVariant argument;
};

struct ShotArea {
    using AddShots = std::function<void(QList<Shot> &)>;
    using FillSample = std::function<void()>;

    explicit ShotArea(AddShots add, FillSample fill = {}) : addShots(std::move(add)), fillSample(std::move(fill))
    {
        registry().append(this);
    }

    static const QList<ShotArea *> &all() { return registry(); }

    AddShots addShots;
    FillSample fillSample;

private:
    static QList<ShotArea *> &registry()
    {
        static QList<ShotArea *> areas;
        return areas;
    }
};
