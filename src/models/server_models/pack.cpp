/*
 * Converts a link message to and from JSON and the engine's binary fields, keeping both forms in
 * step with PackFields. A missing packId becomes "0" when read from JSON, while the binary form
 * requires it.
 */
#include "models/server_models/pack.h"

using namespace JsonFields;

JsonMap Pack::toMap() const
{
    JsonMap m = JsonMap::object();
    m["type"] = text(type);
    m["message"] = text(message);
    m["device"] = text(device);
    m["object"] = variants(object);
    // The qualification is needed: inside this method plain `date` is the member, which hides the
    // JsonFields function of that name.
    m["date"] = JsonFields::date(date);
    m["packId"] = text(packId);
    return m;
}

QString Pack::toJson() const { return dump(toMap()); }

Pack Pack::fromMap(const JsonMap &map)
{
    Pack p;
    p.type = optText(map, "type");
    p.message = optText(map, "message");
    p.device = optText(map, "device");
    p.object = optVariants(map, "object");
    p.date = dateOrNowStrict(map, "date");
    p.packId = textOr(map, "packId", QStringLiteral("0"));
    return p;
}

Pack Pack::fromJson(const QString &text) { return fromMap(parseObject(text)); }

using FieldValues::of;

void PackAdapter::write(yurn::BinaryWriter &writer, const Pack &x)
{
    FieldWriter w(writer, 6);
    w.field(0, of(x.type));
    w.field(1, of(x.message));
    w.field(2, of(x.device));
    w.field(3, of(x.object));
    w.field(4, of(x.date));
    w.field(5, of(x.packId));
}

std::shared_ptr<Pack> PackAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Pack>();
    x->type = r.optText(0);
    x->message = r.optText(1);
    x->device = r.optText(2);
    x->object = r.optVariants(3);
    // The date and packId are required here and raise RecordTypeError when absent, unlike the four
    // fields before them, which become none.
    x->date = r.date(4);
    x->packId = r.text(5);
    return x;
}
