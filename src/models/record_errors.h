#pragma once

#include "util/errors.h"

// Errors raised while turning stored bytes or JSON maps into records, the same kinds the
// storage engine raises:
//   RecordTypeError: a value of the wrong kind, or a required value that is missing;
//   RecordFormatError: a text that should hold a date-time or JSON and does not.
using RecordTypeError = yurn::TypeError;
using RecordFormatError = yurn::FormatError;
