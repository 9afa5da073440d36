#pragma once

// The calendar day of a record's date-time, for lists that sort many records into days.

#include <QDate>

#include "models/date_time.h"

namespace DateTimes {

// The calendar day of the moment: in local time, or UTC's day for a UTC date-time; what
// toQDateTime(value).date() gives, with the local offset looked up once per hour (the
// system's own lookup asks the zone's file on every call).
QDate dayOf(const DateTime &value);

} // namespace DateTimes
