#include "models/note.h"
#include "models/json_text.h"

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const Note &r, Out &out)
{
    out.text("title", r.title);
    out.text("subTitle", r.subTitle);
    out.date("deadline", r.deadline);
    out.date("registrationDate", r.registrationDate);
    out.text("noteId", r.noteId);
    out.boolean("isDone", r.isDone);
}

template void JsonFields::writeFields(const Note &, TreeFields &);
template void JsonFields::writeFields(const Note &, TextFields &);

JsonMap Note::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    return std::move(out.map);
}

QString Note::toJson() const { return dump(toMap()); }

Note Note::fromMap(const JsonMap &map)
{
    Note n;
    n.title = textOr(map, "title");
    n.subTitle = textOr(map, "subTitle");
    n.deadline = dateOrNow(map, "deadline");
    n.registrationDate = dateOrNow(map, "registrationDate");
    n.noteId = optText(map, "noteId");
    n.isDone = flagAs1OrTrue(map, "isDone");
    return n;
}

Note Note::fromJson(const QString &text) { return fromMap(parseObject(text)); }

using FieldValues::of;

void NoteAdapter::write(yurn::BinaryWriter &writer, const Note &x)
{
    FieldWriter w(writer, 6);
    w.field(0, of(x.title));
    w.field(1, of(x.subTitle));
    w.field(2, of(x.deadline));
    w.field(3, of(x.registrationDate));
    w.field(4, of(x.noteId));
    w.field(5, of(x.isDone));
}

std::shared_ptr<Note> NoteAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Note>();
    x->title = r.text(0);
    x->subTitle = r.text(1);
    x->deadline = r.date(2);
    x->registrationDate = r.date(3);
    x->noteId = r.optText(4);
    x->isDone = r.flag(5);
    return x;
}
