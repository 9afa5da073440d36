/*
 * Builds a description of the running machine from what QSysInfo reports. The record for reports
 * is made from that same description, so the two carry the same four values.
 */
#include "constants/device_info.h"

#include <QSysInfo>

namespace utils {

namespace {

QString platformName()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    if (kernel == QLatin1String("darwin"))
        return QSysInfo::productType() == QLatin1String("ios") ? QStringLiteral("iOS") : QStringLiteral("macOS");
    // Android runs on a Linux kernel, so the product type has to be asked before the kernel name
    // is compared with "linux".
    if (QSysInfo::productType() == QLatin1String("android"))
        return QStringLiteral("Android");
    if (kernel == QLatin1String("linux"))
        return QStringLiteral("Linux");
    // Other systems go by their raw kernel name.
    return kernel.isEmpty() ? QSysInfo::productType() : kernel;
}

} // namespace

DeviceDescription getDeviceDescription()
{
    DeviceDescription d;
    d.platform = platformName();
    d.name = QSysInfo::machineHostName();
    d.brand = QSysInfo::prettyProductName();
    d.id = QString::fromLatin1(QSysInfo::machineUniqueId());
    return d;
}

Device getDeviceInfo()
{
    const DeviceDescription d = getDeviceDescription();
    return Device(d.platform, d.name, d.brand, d.id);
}

QString getDeviceInfo2() { return QSysInfo::machineHostName(); }

} // namespace utils
