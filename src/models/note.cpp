#include "models/note.h"

using namespace JsonFields;

JsonMap Note::toMap() const
{
    JsonMap m = JsonMap::object();
    m["title"] = text(title);
    m["subTitle"] = text(subTitle);
    m["deadline"] = date(deadline);
    m["registrationDate"] = date(registrationDate);
    m["noteId"] = text(noteId);
    m["isDone"] = isDone;
    return m;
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
