/*
 * Declares a plain record of four texts, its JSON conversions and the adapter that carries it
 * through the binary reader and writer.
 */
#pragma once

#include <QString>

#include "models/json_fields.h"
#include "models/stored_record.h"

struct DeviceFields
{
    QString platform;
    QString name;
    QString brand;
    QString id;
    // Defaulted, so a field added to this struct takes part in the comparison without further
    // code.
    bool operator==(const DeviceFields &) const = default;
};

// The machine the program runs on, as the error and usage reports carry it.
class Device : public StoredRecord<DeviceFields>
{
public:
    Device() = default;
    Device(const QString &platform, const QString &name, const QString &brand, const QString &id);

    JsonMap toMap() const;
    QString toJson() const;
    static Device fromMap(const JsonMap &map);
};

#include "models/record_adapter.h"

class DeviceAdapter : public RecordAdapter<Device, 20>
{
public:
    std::shared_ptr<Device> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Device &d) override;
};
