#include "constants/network_check.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

namespace {
const char *const kHostKey = "network/lookupHost";
}

NetworkCheck::NetworkCheck(QObject *parent)
    : QObject(parent), probe_(&NetworkCheck::anyInterfaceUp), host_(configuredHostName())
{
}

QString NetworkCheck::configuredHostName()
{
    return QSettings().value(QLatin1String(kHostKey), QStringLiteral("example.com")).toString();
}

void NetworkCheck::setConfiguredHostName(const QString &host)
{
    QSettings settings;
    if (host.isEmpty())
        settings.remove(QLatin1String(kHostKey));
    else
        settings.setValue(QLatin1String(kHostKey), host);
}

bool NetworkCheck::anyInterfaceUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning))
            return true;
    }
    return false;
}

QString NetworkCheck::messageOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::online: return QStringLiteral("Network is connected!");
    case Outcome::noConnection: return QStringLiteral("No connection found!");
    case Outcome::noNetwork: return QStringLiteral("connection found but no Network");
    case Outcome::error: return QStringLiteral("connection found but Network error");
    }
    return QString();
}

void NetworkCheck::start()
{
    if (!probe_ || !probe_()) {
        QTimer::singleShot(0, this, [this] { finish(Outcome::noConnection); });
        return;
    }
    QTimer::singleShot(timeoutMs_, this, [this] {
        if (lookupId_ >= 0)
            QHostInfo::abortHostLookup(lookupId_);
        finish(Outcome::error);
    });
    lookupId_ = QHostInfo::lookupHost(host_, this, [this](const QHostInfo &info) {
        lookupId_ = -1;
        if (info.error() != QHostInfo::NoError) {
            finish(Outcome::error);
            return;
        }
        const auto addresses = info.addresses();
        if (addresses.isEmpty() || addresses.first().toString().isEmpty())
            finish(Outcome::noNetwork);
        else
            finish(Outcome::online);
    });
}

void NetworkCheck::finish(Outcome outcome)
{
    if (done_)
        return;
    done_ = true;
    QTextStream(stdout) << messageOf(outcome) << Qt::endl;
    emit finished(outcome);
    deleteLater();
}
