/*
 * Turns a caught error into JSON, or into seven numbered storage fields from which the adapter
 * rebuilds it.
 */
#include "models/bug.h"

using namespace JsonFields;

JsonMap Bug::toMap() const
{
    JsonMap m = JsonMap::object();
    m["title"] = text(title);
    m["errorText"] = text(errorText);
    m["count"] = integer(count);
    m["directory"] = text(directory);
    m["bugDate"] = date(bugDate);
    m["bugId"] = text(bugId);
    m["stacktrace"] = text(stacktrace);
    return m;
}

QString Bug::toJson() const { return dump(toMap()); }

using FieldValues::of;

// Each number from 0 to 6 must mean the same member here and in read(), or stored values land in
// the wrong place.
void BugAdapter::write(yurn::BinaryWriter &writer, const Bug &x)
{
    FieldWriter w(writer, 7);
    w.field(0, of(x.title));
    w.field(1, of(x.errorText));
    w.field(2, of(x.count));
    w.field(3, of(x.directory));
    w.field(4, of(x.bugDate));
    w.field(5, of(x.bugId));
    w.field(6, of(x.stacktrace));
}

std::shared_ptr<Bug> BugAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Bug>();
    x->title = r.optText(0);
    x->errorText = r.optText(1);
    x->count = r.integer(2);
    x->directory = r.optText(3);
    x->bugDate = r.date(4);
    // Read with text, not optText, since bugId is a plain string without an absent state.
    x->bugId = r.text(5);
    x->stacktrace = r.optText(6);
    return x;
}
