#include "services/lan/server_provider.h"

#include <QTimer>

#include <QCoreApplication>

#include <exception>
#include <memory>

#include "constants/error_handler.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "services/lan/lan_timings.h"
#include "services/lan/server_order_desk.h"
#include "services/yurn_boxes.h"

namespace {
std::unique_ptr<ServerProvider> &slot()
{
    static std::unique_ptr<ServerProvider> provider;
    return provider;
}
} // namespace

ServerProvider &ServerProvider::instance()
{
    if (!slot()) {
        slot() = std::make_unique<ServerProvider>();
        // Its sockets go before the application does.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { slot().reset(); });
    }
    return *slot();
}

void ServerProvider::reset() { slot().reset(); }

ServerProvider::ServerProvider()
{
    serverPack_.type = QStringLiteral("respond");
    serverPack_.device = QStringLiteral("Server");
    serverPack_.packId = QStringLiteral("145");
}

ServerProvider::~ServerProvider()
{
    if (services_)
        delete services_.data();
}

void ServerProvider::initServer()
{
    if (services_)
        return;
    auto *services = new ServerServices(this);
    connect(services, &ServerServices::envelopeReceived, this, &ServerProvider::onData);
    connect(services, &ServerServices::failed, this, &ServerProvider::onError);
    services_ = services;
}

void ServerProvider::setIpAndPort(const QString &ip, int port)
{
    address_ = ip;
    port_ = port;
    emit changed();
}

void ServerProvider::startOrCloseServer(std::function<void()> done)
{
    if (!services_ || stopping_) {
        if (done)
            done();
        return;
    }
    if (services_->isRunning()) {
        stopping_ = true;
        QPointer<ServerProvider> self(this);
        services_->close(serverPack_, [self, done] {
            if (self) {
                self->stopping_ = false;
                self->log_.clear();
                emit self->changed();
            }
            if (done)
                done();
        });
        emit changed();
        return;
    }
    if (port_ < 0 || port_ > 65535)
        onError(QStringLiteral("the port %1 is outside 0 to 65535").arg(port_));
    else
        services_->start(serverPack_, address_, quint16(port_));
    emit changed();
    if (done)
        done();
}

void ServerProvider::closeServer()
{
    if (!services_)
        return;
    ServerServices *old = services_;
    services_ = nullptr;
    stopping_ = false;
    disconnect(old, nullptr, this, nullptr);
    old->close(serverPack_, [old] { old->deleteLater(); });
    emit changed();
}

void ServerProvider::handleMessage(const Pack &pack)
{
    if (services_)
        services_->broadcast(pack.toJson());
    emit changed();
}

void ServerProvider::sendText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    serverPack_.type = QStringLiteral("respond");
    serverPack_.object.reset();
    serverPack_.message = trimmed;
    handleMessage(serverPack_);
}

void ServerProvider::pushLists(std::function<void(const QString &error)> done)
{
    QVariantList wares;
    try {
        for (const auto &ware : YurnBoxes::getRawWare().values())
            if (ware)
                wares.append(ware->toJson());
    } catch (const std::exception &e) {
        if (done)
            done(QString::fromUtf8(e.what()));
        return;
    }
    serverPack_.type = QStringLiteral("wareList");
    serverPack_.object = wares;
    serverPack_.message = wareListText();
    handleMessage(serverPack_);
    QPointer<ServerProvider> self(this);
    QTimer::singleShot(LanTimings::current().pushPause, this, [self, done] {
        QString error;
        try {
            QVariantList items;
            for (const auto &item : YurnBoxes::getItem().values())
                if (item)
                    items.append(item->toJson());
            self->serverPack_.type = QStringLiteral("itemList");
            self->serverPack_.object = items;
            self->serverPack_.message = itemListText();
            self->handleMessage(self->serverPack_);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (done)
            done(error);
    });
}

void ServerProvider::clearLogs()
{
    log_.clear();
    emit changed();
}

void ServerProvider::onData(const Pack &pack)
{
    Pack logged = pack;
    if (pack.type == QStringLiteral("order") && pack.object && !pack.object->isEmpty()) {
        ServerOrderDesk::Outcome outcome;
        try {
            outcome = ServerOrderDesk::receive(pack);
        } catch (const std::exception &e) {
            onError(QString::fromUtf8(e.what()));
            return;
        }
        if (outcome.verdict == ServerOrderDesk::Verdict::accepted) {
            handleMessage(outcome.reply);
        } else {
            serverPack_.type = QStringLiteral("respond");
            serverPack_.message = ServerOrderDesk::rejectionText();
            serverPack_.object.reset();
            handleMessage(serverPack_);
        }
        logged = outcome.logged;
    }
    log_.append(logged);
    emit changed();
}

void ServerProvider::onError(const QString &error)
{
    ErrorHandler::errorManger(nullptr, error, {.title = QStringLiteral("**** server provider onError ****")});
}

QList<Pack> ServerProvider::shownLog(const QList<Pack> &log, const QString &filter)
{
    const QString f = filter.trimmed().toLower();
    QList<Pack> out;
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (!f.isEmpty() && !it->device.value_or(QString()).toLower().contains(f)
            && !it->message.value_or(QString()).toLower().contains(f))
            continue;
        out.append(*it);
    }
    return out;
}
