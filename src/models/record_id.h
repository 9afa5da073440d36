#pragma once

#include <QString>

// A new identifier for a record: a version 1 UUID in lower-case text.
QString newRecordId();
