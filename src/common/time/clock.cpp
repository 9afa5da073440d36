#include "common/time/clock.h"

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now()
{
    if (source())
        return source()();
    return QDateTime::currentDateTime();
}

void Clock::setSource(std::function<QDateTime()> fn) { source() = std::move(fn); }

void Clock::reset() { source() = nullptr; }

bool Clock::isReplaced() { return bool(source()); }
