#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>

#include "constants/device_info.h"
#include "constants/network_check.h"

namespace {

NetworkCheck::Outcome runCheck(NetworkCheck *check)
{
    QSignalSpy spy(check, &NetworkCheck::finished);
    check->start();
    if (spy.isEmpty())
        spy.wait(10000);
    return spy.isEmpty() ? NetworkCheck::Outcome::error : spy.first().first().value<NetworkCheck::Outcome>();
}

TEST(NetworkCheck, NoInterfaceMeansOffline)
{
    auto *check = new NetworkCheck;
    check->setInterfaceProbe([] { return false; });
    EXPECT_EQ(runCheck(check), NetworkCheck::Outcome::noConnection);
}

TEST(NetworkCheck, ResolvingHostMeansOnline)
{
    auto *check = new NetworkCheck;
    check->setInterfaceProbe([] { return true; });
    check->setHostName(QStringLiteral("localhost"));
    EXPECT_EQ(runCheck(check), NetworkCheck::Outcome::online);
}

TEST(NetworkCheck, FailedOrLateLookupIsAnError)
{
    auto *check = new NetworkCheck;
    check->setInterfaceProbe([] { return true; });
    check->setHostName(QStringLiteral("no-such-host.invalid"));
    EXPECT_EQ(runCheck(check), NetworkCheck::Outcome::error);

    auto *late = new NetworkCheck;
    late->setInterfaceProbe([] { return true; });
    late->setHostName(QStringLiteral("no-such-host.invalid"));
    late->setTimeoutMs(0);
    EXPECT_EQ(runCheck(late), NetworkCheck::Outcome::error);
    EXPECT_EQ(NetworkCheck::messageOf(NetworkCheck::Outcome::error), QStringLiteral("connection found but Network error"));
}

TEST(NetworkCheck, HostNameIsASetting)
{
    QStandardPaths::setTestModeEnabled(true); // keep the user's own settings untouched
    NetworkCheck::setConfiguredHostName(QStringLiteral("lookup.test"));
    EXPECT_EQ(NetworkCheck::configuredHostName(), QStringLiteral("lookup.test"));
    NetworkCheck::setConfiguredHostName(QString());
    EXPECT_EQ(NetworkCheck::configuredHostName(), QStringLiteral("example.com"));
}

TEST(DeviceInfo, ReportsTheRunningSystem)
{
    const DeviceDescription d = utils::getDeviceDescription();
    EXPECT_FALSE(d.platform.isEmpty());
#if defined(Q_OS_LINUX)
    EXPECT_EQ(d.platform, QStringLiteral("Linux"));
#elif defined(Q_OS_WIN)
    EXPECT_EQ(d.platform, QStringLiteral("Windows"));
#endif
    EXPECT_EQ(d.name, utils::getDeviceInfo2());
}

} // namespace
