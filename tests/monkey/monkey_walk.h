#pragma once

// A seeded random walk of a person's input through the program's window: clicks on the
// controls, list rows and menu entries a person sees, long presses, double clicks, the
// wheel, Enter, Escape, Tab and hostile texts typed into the focused field. Dialogs and
// popups that open are walked too: the walk goes on in whatever window is in front.

#include <QSize>
#include <QString>
#include <QStringList>

namespace monkey {

struct WalkPlan {
    QString route;
    quint64 seed = 1;
    QSize size{1280, 800};
    int actions = 60;
    // The crash hunt's own check: the walk fails on purpose at this action (0: never),
    // as a fault of the program would end it there.
    int failAt = 0;
    // The same check for a quiet early end: at this action (0: never) the program's loop
    // is left as a stray quit in the program would leave it, and the walk exits as if all
    // went well, having held through fewer actions than its plan.
    int quitAt = 0;
};

// "waiter" for the routes of the order-taker edition, else "main".
QString editionOf(const QString &route);

// The texts the walk types: letters into numbers, a minus, 10^15, 500 characters, emoji,
// direction marks, a Latin name in Persian, ...
const QStringList &hostileTexts();

// Runs one walk in this process: a store in a temporary folder, the program's window at
// the plan's size on the edition's home with the route opened over it. Every action is
// written to stderr as a line starting "monkey #" before it is done. Returns 0 when the
// walk ends (a crash never returns).
int runWalk(const WalkPlan &plan);

// The command-line arguments that make the test program run `plan` as a walk.
QStringList walkArguments(const WalkPlan &plan);
// The plan named by the arguments; false when they do not ask for a walk.
bool planFromArguments(const QStringList &arguments, WalkPlan &plan);

} // namespace monkey
