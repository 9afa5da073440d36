#pragma once

#include <QString>

#include "models/device.h"

// What the system reports about the machine the program runs on.
struct DeviceDescription {
    QString platform; // the operating system's name ("Windows", "Linux", "macOS", ...)
    QString name;     // the computer's name
    QString brand;    // the system's product name and version
    QString id;       // the machine identifier the system reports
};

namespace utils {

// The running machine's description, taken from the system.
DeviceDescription getDeviceDescription();

// The same as the record the error and usage reports carry.
Device getDeviceInfo();

// The computer's name alone.
QString getDeviceInfo2();

} // namespace utils
