#pragma once

#include <QDateTime>

#include <functional>

// The program's notion of "now". Everything that decides what "today" is asks this
// clock, so tests can fix the moment.
class Clock {
public:
    static QDateTime now();

    // Replaces the source of the present moment; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
    static void reset();
    // True while a source other than the system clock is set.
    static bool isReplaced();
};
