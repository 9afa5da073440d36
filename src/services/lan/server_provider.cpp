#include "services/lan/server_provider.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QPromise>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>

#include <exception>
#include <memory>

#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "constants/user_notices.h"
#include "constants/utils.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "services/lan/lan_timings.h"
#include "screens/side_bar/services/shop_record.h"
#include "services/lan/pack_tools.h"
#include "services/lan/order_states.h"
#include "services/lan/server_order_desk.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"

namespace {
std::unique_ptr<ServerProvider> &slot()
{
    static std::unique_ptr<ServerProvider> provider;
    return provider;
}

bool isSubmission(const Pack &pack)
{
    return pack.type == QStringLiteral("order") && pack.object && !pack.object->isEmpty();
}

bool isQuestion(const Pack &pack) { return pack.type == PackTools::askType(); }

// A device's question, read as a submission of its user copy alone: its password is
// checked as an order's is.
ServerOrderDesk::Submission questionAsSubmission(const Pack &pack)
{
    ServerOrderDesk::Submission out;
    out.order.user = OrderStates::parse(pack).user;
    return out;
}

// About what an envelope holds in memory while it waits for its turn (twice that with
// the order read from it).
qsizetype weight(const Pack &pack, bool read)
{
    qsizetype bytes = 256 + pack.message.value_or(QString()).size() * 2;
    if (pack.object)
        for (const QVariant &element : *pack.object)
            bytes += element.typeId() == QMetaType::QString ? element.toString().size() * 2 : 64;
    return read ? 2 * bytes : bytes;
}
} // namespace

ServerProvider &ServerProvider::instance()
{
    if (!slot()) {
        slot() = std::make_unique<ServerProvider>();
        slot()->loadSettings();
        // What the till stores reaches the devices through the running server.
        StockedSave::setOrderListener([](const QString &orderId, const std::shared_ptr<const Order> &stored) {
            if (slot())
                slot()->tillChanged(orderId, stored);
        });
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

void ServerProvider::loadSettings()
{
    const std::optional<Shop> shop = ShopRecord::load();
    if (!shop)
        return;
    if (shop->serverIp && !shop->serverIp->trimmed().isEmpty())
        address_ = shop->serverIp->trimmed();
    if (shop->serverPort && *shop->serverPort > 0 && *shop->serverPort <= 65535)
        port_ = int(*shop->serverPort);
}

void ServerProvider::keepSettings()
{
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return;
    Shop shop = ShopRecord::loadOrDefault();
    if (shop.serverIp == address_ && (port_ <= 0 || shop.serverPort == port_))
        return;
    shop.serverIp = address_;
    if (port_ > 0)
        shop.serverPort = port_;
    try {
        ShopRecord::store(shop);
    } catch (const std::exception &e) {
        onError(QString::fromUtf8(e.what()));
    }
}

void ServerProvider::initServer()
{
    if (services_)
        return;
    auto *services = new ServerServices(this);
    // A submission's order is read by the worker that decodes its envelope; an order that
    // does not read fails that envelope there.
    services->setPayloadReader([](const Pack &pack) -> std::any {
        if (isQuestion(pack))
            return questionAsSubmission(pack);
        if (!isSubmission(pack))
            return {};
        return ServerOrderDesk::parse(pack);
    });
    connect(services, &ServerServices::envelopeReceived, this, &ServerProvider::receive);
    connect(services, &ServerServices::failed, this, &ServerProvider::onError);
    connect(services, &ServerServices::connectionEnded, this, &ServerProvider::connectionEnded);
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
    startError_.clear();
    startFailure_.reset();
    if (port_ < 0 || port_ > 65535) {
        startFailure_ = LanMessages::StartFailure::other;
        startError_ = QStringLiteral("the port %1 is outside 0 to 65535").arg(port_);
        onError(startError_);
    } else {
        QString error;
        QMetaObject::Connection c = connect(services_, &ServerServices::failed, this, [&error](const QString &e) { error = e; });
        const bool bound = services_->start(serverPack_, address_, quint16(port_));
        disconnect(c);
        startFailure_ = services_->startFailure();
        if (bound)
            keepSettings();
        else
            startError_ = error.isEmpty() ? QStringLiteral("cannot listen on %1:%2").arg(address_).arg(port_) : error;
    }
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

void ServerProvider::appendLog(const LanLogLine &line)
{
    LanLogLine::append(log_, line);
    emit changed();
}

int ServerProvider::pendingCount() const
{
    int n = 0;
    for (const Link &l : links_)
        n += int(l.queue.size()) + (l.busy ? 1 : 0);
    return n;
}

void ServerProvider::receive(const Pack &pack, const QString &source, quint64 connection, const std::any &payload)
{
    const auto *read = std::any_cast<ServerOrderDesk::Submission>(&payload);
    // Waiting envelopes count against the same bound as the bytes of unfinished ones.
    const qsizetype bytes = weight(pack, read != nullptr);
    if (waitingBytes_ + bytes > LanTimings::current().maxTotalBuffer) {
        onError(QStringLiteral("dropped an envelope from %1: %2 bytes already wait for their turn").arg(source).arg(waitingBytes_));
        return;
    }
    waitingBytes_ += bytes;
    Link &l = links_[connection];
    l.address = source;
    l.queue.push_back({pack, read ? std::optional<ServerOrderDesk::Submission>(*read) : std::nullopt, bytes, ++arrivals_});
    if (!l.busy)
        drain(connection);
}

QByteArray ServerProvider::guessKey(const User &copy)
{
    // Kept only to compare with the next guess: salted with this run's own random bytes,
    // it tells nothing of the password.
    static const QByteArray salt = [] {
        QByteArray bytes(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        return bytes;
    }();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(copy.userName.value_or(QString()).toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(copy.password.toUtf8());
    return hash.result();
}

int ServerProvider::checkDelay(const QString &source) const
{
    const auto it = guards_.constFind(source);
    return it == guards_.constEnd() ? 0 : guessDelay(*it);
}

int ServerProvider::guessDelay(const Guard &g) const
{
    const LanTimings &t = LanTimings::current();
    if (g.failures < t.freeGuesses)
        return 0;
    qint64 delay = t.guessDelay;
    for (int i = t.freeGuesses; i < g.failures && delay < t.maxGuessDelay; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, t.maxGuessDelay));
}

bool ServerProvider::linkOpen(quint64 connection) const
{
    // Envelopes handed in directly have no connection to lose.
    return connection == 0 || (services_ && services_->isConnected(connection));
}

void ServerProvider::connectionEnded(quint64 connection)
{
    // What it queued stays: each check is given up when its turn comes with a wait.
    const auto it = links_.constFind(connection);
    if (it != links_.constEnd() && !it->busy && it->queue.empty())
        links_.erase(it);
}

void ServerProvider::drain(quint64 connection)
{
    while (true) {
        auto it = links_.find(connection);
        if (it == links_.end())
            return;
        Link &l = *it;
        if (l.queue.empty()) {
            links_.erase(it);
            return;
        }
        l.busy = true;
        Waiting waiting = std::move(l.queue.front());
        l.queue.pop_front();
        waitingBytes_ -= waiting.weight;
        const Pack pack = std::move(waiting.pack);
        const QString source = l.address;
        if (!isSubmission(pack) && !isQuestion(pack)) {
            appendLog(LanLogLine::now(pack));
            continue;
        }
        ServerOrderDesk::Submission incoming;
        if (waiting.order) {
            incoming = std::move(*waiting.order);
        } else {
            try {
                incoming = isQuestion(pack) ? questionAsSubmission(pack) : ServerOrderDesk::parse(pack);
            } catch (const std::exception &e) {
                onError(QString::fromUtf8(e.what()));
                continue;
            }
        }
        auto guard = guards_.find(source);
        // Failures long ago no longer count.
        if (guard != guards_.end() && guard->lastFailure.isValid() && guard->lastFailure.elapsed() > 15 * 60 * 1000) {
            guards_.erase(guard);
            guard = guards_.end();
        }
        // The same wrong password, sent with the one just refused before its refusal
        // came (a typing's questions and orders go out together), is refused as that one
        // was: no wait and no check, as the guess was counted and checked once. Typed
        // again afterwards, it is a guess like any other.
        const std::optional<User> &copy = incoming.order.user;
        if (guard != guards_.end() && guard->failures > 0 && waiting.arrival <= guard->arrivedBefore && copy
            && guessKey(*copy) == guard->lastGuess) {
            QMetaObject::invokeMethod(this, [this, connection, source, pack, incoming] {
                settle(connection, source, pack, incoming, std::nullopt, true);
            }, Qt::QueuedConnection);
            return;
        }
        const int wait = guard == guards_.end() ? 0 : guessDelay(*guard);
        if (wait <= 0) {
            check(connection, source, pack, incoming);
            return;
        }
        if (!linkOpen(connection)) {
            ++droppedChecks_;
            continue;
        }
        // The device hears that its order's check waits, and for how long.
        if (services_)
            services_->sendTo(connection, PackTools::waitNotice(pack.packId, wait).toJson());
        QTimer::singleShot(wait, this, [this, connection, source, pack, incoming] {
            if (!linkOpen(connection)) {
                ++droppedChecks_;
                drain(connection);
                return;
            }
            check(connection, source, pack, incoming);
        });
        return;
    }
}

void ServerProvider::check(quint64 connection, const QString &source, const Pack &pack,
                           const ServerOrderDesk::Submission &incoming)
{
    // The key stretch runs on a worker thread over a copy of the staff records; the
    // answer comes back to this thread.
    std::vector<User> staff;
    try {
        staff = ServerOrderDesk::staffSnapshot();
    } catch (const std::exception &e) {
        if (isSubmission(pack))
            refuseUnstored(connection, pack, incoming, e); // its device hears why
        else
            onError(QString::fromUtf8(e.what()));
        drain(connection);
        return;
    }
    auto promise = std::make_shared<QPromise<std::optional<User>>>();
    auto *watcher = new QFutureWatcher<std::optional<User>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, connection, source, pack, incoming] {
        const std::optional<User> found = watcher->future().resultCount() > 0 ? watcher->result() : std::nullopt;
        watcher->deleteLater();
        settle(connection, source, pack, incoming, found);
    });
    promise->start();
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, copy = incoming.order.user, staff = std::move(staff)] {
        promise->addResult(ServerOrderDesk::authenticate(copy, staff));
        promise->finish();
    });
}

void ServerProvider::settle(quint64 connection, const QString &source, const Pack &pack,
                            const ServerOrderDesk::Submission &incoming, const std::optional<User> &staff, bool repeat)
{
    const std::optional<User> &copy = incoming.order.user;
    if (staff) {
        guards_.remove(source);
    } else if (!repeat && copy && copy->userName && !copy->userName->isEmpty()) {
        Guard &g = guards_[source];
        // The same wrong password again (the questions and orders one typing of it sent
        // together) is one guess; another one is a guess of its own.
        const QByteArray guess = guessKey(*copy);
        if (g.failures == 0 || guess != g.lastGuess)
            ++g.failures;
        g.lastGuess = guess;
        g.lastFailure.start();
        g.arrivedBefore = arrivals_;
    }
    if (isQuestion(pack)) {
        answer(connection, pack, staff);
        drain(connection);
        return;
    }
    ServerOrderDesk::Outcome outcome;
    settling_ = true;
    try {
        outcome = ServerOrderDesk::settle(pack, incoming, staff);
    } catch (const std::exception &e) {
        settling_ = false;
        refuseUnstored(connection, pack, incoming, e);
        drain(connection);
        return;
    }
    settling_ = false;
    if (outcome.verdict == ServerOrderDesk::Verdict::accepted) {
        handleMessage(outcome.reply);
        appendLog(LanLogLine::now(outcome.logged));
    } else if (outcome.verdict == ServerOrderDesk::Verdict::outdated || outcome.verdict == ServerOrderDesk::Verdict::deleted) {
        // The edit was made on an older copy, or on an order the till deleted: nothing
        // stored; the device that sent it gets the order as stored, or the deletion, with
        // the reason (the others' copies are not in question).
        if (connection != 0 && services_)
            services_->sendTo(connection, outcome.reply.toJson());
        else
            handleMessage(outcome.reply);
        emit changed();
        appendLog(LanLogLine::now(outcome.logged, outcome.verdict == ServerOrderDesk::Verdict::outdated
                                                      ? PackTools::outdatedText()
                                                      : PackTools::deletedText()));
    } else if (outcome.verdict == ServerOrderDesk::Verdict::invalid) {
        // An amount out of the till's bounds: the sending device hears which one.
        if (connection != 0 && services_)
            services_->sendTo(connection, outcome.reply.toJson());
        else
            handleMessage(outcome.reply);
        emit changed();
        appendLog(LanLogLine::now(outcome.logged, outcome.reply.message.value_or(QString())));
    } else if (outcome.verdict == ServerOrderDesk::Verdict::otherUser && incoming.readsOtherOwner) {
        // The password proved a staff user, not the one the order is stored under: the
        // sending device alone hears why, naming its send. A device that does not read
        // this is refused below, as that device's release was.
        Pack refusal = serverPack_;
        refusal.type = QStringLiteral("respond");
        refusal.message = PackTools::otherOwnerText();
        refusal.object.reset();
        refusal.packId = pack.packId;
        refusal.date = pack.date;
        if (connection != 0 && services_)
            services_->sendTo(connection, refusal.toJson());
        else
            handleMessage(refusal);
        emit changed();
        appendLog(LanLogLine::now(outcome.logged, PackTools::otherOwnerText()));
    } else {
        // The rejection names the refused order by its packId, so the device that sent it
        // can tell the waiter; every other device only logs it.
        serverPack_.type = QStringLiteral("respond");
        serverPack_.message = ServerOrderDesk::rejectionText();
        serverPack_.object.reset();
        Pack rejection = serverPack_;
        rejection.packId = pack.packId;
        handleMessage(rejection);
        appendLog(LanLogLine::now(outcome.logged, ServerOrderDesk::rejectionText()));
    }
    drain(connection);
}

void ServerProvider::refuseUnstored(quint64 connection, const Pack &pack, const ServerOrderDesk::Submission &incoming,
                                    const std::exception &error)
{
    // Kept in the error list (which a full disk may refuse too: then printed only).
    ErrorHandler::errorManger(nullptr, error, {.title = QStringLiteral("**** server provider: an order not stored ****")});
    // The device that sent it hears why, naming its send, and sends it again later.
    const Pack refusal = ServerOrderDesk::unstoredRefusal(pack, error);
    if (connection != 0 && services_)
        services_->sendTo(connection, refusal.toJson());
    else
        handleMessage(refusal);
    // The log names the order and the reason.
    Pack logged = pack;
    logged.object.reset();
    logged.message = ServerOrderDesk::describe(incoming.order);
    appendLog(LanLogLine::now(logged, *refusal.message));
    // The cashier sees it on the till's screen: one notice for a run of such orders, the
    // newest replacing the one still shown.
    ++unstored_;
    const QString reason = ErrorReasons::of(error);
    UserMessages::showNotice(nullptr, QStringLiteral("lan-unstored"),
                             unstoredNotice(unstored_, PackLogModel::deviceText(pack))
                                 + QLatin1Char('\n') + (reason.isEmpty() ? ErrorReasons::seeErrorList() : reason),
                             SnackType::error);
}

QString ServerProvider::unstoredNotice(int count, const QString &device)
{
    return QStringLiteral("سفارش دستگاه «%1» در صندوق ذخیره نشد و به دستگاه گفته شد دوباره ارسال کند (%2 سفارش تا کنون).")
        .arg(device, utils::showCount(count));
}

void ServerProvider::tillChanged(const QString &orderId, const std::shared_ptr<const Order> &stored)
{
    if (settling_ || !isRunning())
        return;
    handleMessage(stored ? PackTools::storedNotice(*stored) : PackTools::deletedNotice(orderId));
}

void ServerProvider::onError(const QString &error)
{
    ErrorHandler::errorManger(nullptr, error, {.title = QStringLiteral("**** server provider onError ****")});
}


void ServerProvider::answer(quint64 connection, const Pack &question, const std::optional<User> &staff)
{
    Pack logged = question;
    logged.object.reset();
    if (!staff) {
        // Told to the asking device alone: it names no order.
        Pack rejection = serverPack_;
        rejection.type = QStringLiteral("respond");
        rejection.message = ServerOrderDesk::rejectionText();
        rejection.object.reset();
        rejection.packId = question.packId;
        if (connection != 0 && services_)
            services_->sendTo(connection, rejection.toJson());
        appendLog(LanLogLine::now(logged, ServerOrderDesk::rejectionText()));
        return;
    }
    std::vector<Pack> answers;
    try {
        answers = OrderStates::answers(question, OrderStates::parse(question), *staff);
    } catch (const std::exception &e) {
        onError(QString::fromUtf8(e.what()));
        return;
    }
    appendLog(LanLogLine::now(logged));
    for (const Pack &a : answers) {
        if (connection != 0 && services_)
            services_->sendTo(connection, a.toJson());
        else
            handleMessage(a);
    }
}
