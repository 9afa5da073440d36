/*
 * Converts a device record to a JSON map or text and back, and to four numbered binary fields and
 * back. Map keys and field numbers must agree between the writing and the reading side.
 */
#include "models/device.h"

using namespace JsonFields;

Device::Device(const QString &platform_, const QString &name_, const QString &brand_,
               const QString &id_)
{
    platform = platform_;
    name = name_;
    brand = brand_;
    id = id_;
}

JsonMap Device::toMap() const
{
    JsonMap m = JsonMap::object();
    m["platform"] = text(platform);
    m["name"] = text(name);
    m["brand"] = text(brand);
    m["id"] = text(id);
    return m;
}

QString Device::toJson() const { return dump(toMap()); }

Device Device::fromMap(const JsonMap &map)
{
    return Device(textOr(map, "platform"), textOr(map, "name"), textOr(map, "brand"),
                  textOr(map, "id"));
}

using FieldValues::of;

void DeviceAdapter::write(yurn::BinaryWriter &writer, const Device &x)
{
    // The count matches the four field calls below, so a new field must change both.
    FieldWriter w(writer, 4);
    w.field(0, of(x.platform));
    w.field(1, of(x.name));
    w.field(2, of(x.brand));
    w.field(3, of(x.id));
}

std::shared_ptr<Device> DeviceAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    // Field order and constructor order are the same here; all four are QStrings, so a swapped
    // pair would still compile.
    return std::make_shared<Device>(r.text(0), r.text(1), r.text(2), r.text(3));
}
