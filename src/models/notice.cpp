#include "models/notice.h"

using namespace JsonFields;

JsonMap Notice::toMap() const
{
    JsonMap m = JsonMap::object();
    m["title"] = text(title);
    m["content"] = text(content);
    m["link"] = text(link);
    m["linkTitle"] = text(linkTitle);
    m["image"] = text(image);
    m["seen"] = seen;
    m["important"] = important;
    m["noticeDate"] = date(noticeDate);
    m["noticeId"] = text(noticeId);
    return m;
}

QString Notice::toJson() const { return dump(toMap()); }

Notice Notice::fromMap(const JsonMap &map)
{
    Notice n;
    n.title = textOr(map, "title");
    n.content = textOr(map, "content");
    n.link = textOr(map, "link");
    n.linkTitle = textOr(map, "linkTitle");
    n.image = textOr(map, "image");
    n.seen = flagAs1(map, "seen");
    n.important = flagAs1(map, "important");
    n.noticeDate = dateOrNowStrict(map, "noticeDate");
    n.noticeId = textOr(map, "noticeId", QStringLiteral("0"));
    return n;
}

Notice Notice::fromJson(const QString &text) { return fromMap(parseObject(text)); }

Notice Notice::copyWith() const
{
    Notice n(*this);
    n.seen = true;
    return n;
}

using FieldValues::of;

void NoticeAdapter::write(yurn::BinaryWriter &writer, const Notice &x)
{
    FieldWriter w(writer, 9);
    w.field(0, of(x.title));
    w.field(1, of(x.content));
    w.field(2, of(x.link));
    w.field(3, of(x.linkTitle));
    w.field(4, of(x.image));
    w.field(5, of(x.noticeDate));
    w.field(6, of(x.seen));
    w.field(7, of(x.important));
    w.field(8, of(x.noticeId));
}

std::shared_ptr<Notice> NoticeAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Notice>();
    x->title = r.text(0);
    x->content = r.optText(1);
    x->link = r.optText(2);
    x->linkTitle = r.optText(3);
    x->image = r.optText(4);
    x->noticeDate = r.optDate(5);
    x->seen = r.flag(6);
    x->important = r.flag(7);
    x->noticeId = r.text(8);
    return x;
}
