#pragma once

#include <QString>

#include <functional>

// A new identifier for a record: a version 1 UUID in lower-case text.
QString newRecordId();

// Replaces the source of new identifiers (a test that must replay the same records);
// an empty function restores the UUIDs.
void setRecordIdSource(std::function<QString()> source);
