#pragma once

// Record texts and flags beside the JSON field helpers of json_fields.h.

#include <optional>
#include <string>

#include "models/json_fields.h"

namespace JsonFields {

// The JSON text of a map as UTF-8 bytes (the text of dump(), without passing through a
// QString). A number that is not finite cannot be written and raises RecordFormatError.
std::string dumpUtf8(const JsonMap &map);

// A flag read as 1 or true (flagAs1OrTrue), with no value for an absent key or null: an
// optional flag that was written as null comes back absent.
std::optional<bool> optFlagAs1OrTrue(const JsonMap &map, const char *key);

} // namespace JsonFields
