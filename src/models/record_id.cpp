/*
 * Gives new record identifiers from a replaceable function kept in one function-local static, or
 * as time-based UUID text while that function is empty.
 */
#include "models/record_id.h"

#include <uuid/uuid.h>

namespace {
std::function<QString()> &source()
{
    static std::function<QString()> fn;
    return fn;
}
} // namespace

QString newRecordId()
{
    if (source())
        return source()();
    uuid_t id;
    uuid_generate_time(id);
    // A UUID's text is 36 characters; the 37th holds the terminating zero that uuid_unparse_lower
    // writes and fromLatin1 stops at.
    char text[37];
    uuid_unparse_lower(id, text);
    return QString::fromLatin1(text);
}

void setRecordIdSource(std::function<QString()> fn) { source() = std::move(fn); }
