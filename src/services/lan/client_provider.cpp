#include "services/lan/client_provider.h"

#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/lan/kept_order.h"
#include "services/lan/order_states.h"
#include "services/lan/server_order_desk.h"
#include "services/lan/staff_names.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "constants/error_handler.h"
#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "services/lan/lan_messages.h"
#include "services/lan/lan_timings.h"
#include "services/lan/pack_tools.h"
#include "services/yurn_boxes.h"

namespace {
std::unique_ptr<ClientProvider> &slot()
{
    static std::unique_ptr<ClientProvider> provider;
    return provider;
}

// The kept envelope of an order the till deleted: the order as the device last held it,
// marked as told, under the deleted message.
std::shared_ptr<Pack> deletedAtTill(const Pack &kept, const Order &order)
{
    Order marked = order;
    marked.isChecked = true;
    // Its number is the till's where the device heard one; a number this device gave
    // alone (its answer lost) may be another order's at the till.
    if (PackTools::orderState(kept) != PackTools::OrderState::deleted)
        marked.billNumber = KeptOrder::heardNumber(kept);
    Pack taken = kept;
    taken.message = PackTools::deletedText();
    taken.object = QVariantList{marked.toJson()};
    return std::make_shared<Pack>(KeptOrder::keepingRefusedEdit(kept, taken));
}
} // namespace

ClientProvider &ClientProvider::instance()
{
    if (!slot()) {
        slot() = std::make_unique<ClientProvider>();
        // Its sockets go before the application does.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { slot().reset(); });
    }
    return *slot();
}

void ClientProvider::reset() { slot().reset(); }

ClientProvider::ClientProvider()
{
    clientPack_.type = QStringLiteral("respond");
    clientPack_.device = QStringLiteral("client side device");
    clientPack_.packId = QStringLiteral("145");
    StaffNames::forget();
}

ClientProvider::~ClientProvider()
{
    if (search_)
        search_->stop();
    if (client_) {
        client_->disconnect(this);
        delete client_.data();
    }
    StaffNames::forget();
}

void ClientProvider::connectOrDisconnectClient(const QString &ip, int port, std::function<void()> done)
{
    if (connecting_) {
        if (done)
            done();
        return;
    }
    if (client_ && client_->isConnected()) {
        Client *old = client_;
        client_ = nullptr;
        old->disconnect(this);
        old->disconnectFrom(clientPack_);
        old->deleteLater();
        forgetAwaited();
        emit changed();
        if (done)
            done();
        return;
    }
    if (client_)
        client_->deleteLater();
    auto *client = new Client(ip.trimmed(), port, this);
    client_ = client;
    client->setPayloadReader([](const Pack &pack) -> std::any { return readRecords(pack); });
    connect(client, &Client::envelope, this, [this](const Pack &pack, const std::any &payload) {
        if (const auto *records = std::any_cast<Records>(&payload))
            receive(pack, *records);
        else
            onData(pack);
    });
    connect(client, &Client::failure, this, [](const QString &) { /* an undecodable message is dropped */ });
    connect(client, &Client::refused, this, &ClientProvider::onError);
    connect(client, &Client::settled, this, [this] { ++settledRuns_; });
    connect(client, &Client::disconnected, this, [this] {
        forgetAwaited();
        emit changed();
        emit lost();
    });
    connecting_ = true;
    linkProblem_.clear();
    forgetAwaited();
    emit changed();
    QPointer<ClientProvider> self(this);
    client->connectTo(clientPack_, [self, done, client](bool ok, const QString &error) {
        if (self) {
            self->connecting_ = false;
            if (ok)
                self->askOrderStates();
            if (!ok) {
                self->linkProblem_ = LanMessages::connectFailure(client->failureKind(), client->ip(), client->port());
                ErrorHandler::errorManger(nullptr, error,
                                          {.title = QStringLiteral("********* error on connect client to server *********"),
                                           .reason = self->linkProblem_});
            }
            emit self->changed();
        }
        if (done)
            done();
    });
}

bool ClientProvider::sendPack(const Pack &pack)
{
    if (!isConnected())
        return false;
    if (!client_->write(PackTools::wireText(pack, staffPassword_)))
        return false;
    if (pack.type == QStringLiteral("order")) {
        awaiting_[pack.packId].append(pack.date);
        checkWaits_.remove(pack.packId);
        const quint64 send = ++sendCount_;
        sends_.insert(pack.packId, send);
        // Told only when no answer came first: a refusal is its own message.
        QTimer::singleShot(LanTimings::current().answerGrace, this, [this, id = pack.packId, send] {
            if (awaiting_.contains(id) && sends_.value(id) == send)
                emit orderStillAwaited(id);
        });
        emit ordersChanged();
    }
    appendLog(LanLogLine::now(pack));
    return true;
}

QString ClientProvider::waiterName()
{
    const std::optional<User> &waiter = AppProviders::user().activeUser;
    return waiter && waiter->userName ? waiter->userName->trimmed() : QString();
}

bool ClientProvider::passedOver(const QString &packId) const
{
    const auto it = passedOver_.constFind(packId);
    return it != passedOver_.constEnd() && *it == waiterName();
}

void ClientProvider::askOrderStates()
{
    if (!isConnected() || !hasStaffPassword())
        return;
    askKeys_.clear();
    askAt_ = 0;
    if (YurnBoxes::isOpen(YurnBoxes::packDb)) {
        try {
            askKeys_ = YurnBoxes::getPack().keys();
        } catch (const std::exception &e) {
            onError(QString::fromUtf8(e.what()));
            return;
        }
    }
    askNext();
}

void ClientProvider::askAbout(const QStringList &ids)
{
    // Added to the round under way (a run of refusals asks no new round each).
    const bool idle = askAt_ >= askKeys_.size();
    for (const QString &id : ids)
        askKeys_.emplace_back(id.toStdString());
    if (idle)
        askNext();
}

void ClientProvider::askNext()
{
    if (!isConnected() || !hasStaffPassword())
        return;
    const std::optional<User> &waiter = AppProviders::user().activeUser;
    const QString name = waiterName();
    if (!waiter || name.isEmpty())
        return;
    // Every question of a round goes out at once, whether the password was proven yet or
    // not, so a device keeping thousands of orders waits for one round of answers. The
    // till counts the same wrong password in them as one guess.
    // The orders to ask about, each read (decoded) only as its question is made: one
    // question in a turn of the event loop, made within a slice of the window's time, so
    // a device keeping thousands of orders never holds its window while it asks.
    QStringList ids;
    // The till's copy each order was last known by here, so the answer says the till
    // changed it only when it did.
    QHash<QString, DateTime> copies;
    const qint64 slice = LanTimings::current().askSlice;
    QElapsedTimer spent;
    spent.start();
    try {
        yurn::Box<Pack> box = YurnBoxes::getPack();
        for (; askAt_ < askKeys_.size(); ++askAt_) {
            ++lookedAt_;
            const QString id = QString::fromStdString(askKeys_[askAt_].toString());
            // One the till said is another waiter's is asked as another waiter.
            if (asked_.contains(id) || answered_.contains(id) || (passedOverHere_.contains(id) && passedOver_.value(id) == name))
                continue;
            // Read as it stands now: an order deleted here since the round began is gone.
            const std::shared_ptr<Pack> stored = box.get(askKeys_[askAt_]);
            if (!stored || stored->type != QStringLiteral("order"))
                continue;
            const Pack &kept = *stored;
            // What the till deleted stays deleted: nothing to ask.
            if (kept.message == PackTools::deletedText() && PackTools::orderState(kept) == PackTools::OrderState::deleted)
                continue;
            ids << kept.packId;
            const PackTools::Base base = PackTools::baseFor(kept);
            if (const std::optional<DateTime> copy = base.copy ? base.copy : base.own)
                copies.insert(kept.packId, *copy);
            if (ids.size() == OrderStates::maxIds || spent.elapsed() >= slice) {
                ++askAt_;
                break;
            }
        }
    } catch (const std::exception &e) {
        onError(QString::fromUtf8(e.what()));
        return;
    }
    if (ids.isEmpty())
        return;
    // Each question its own moment (a millisecond apart at least), and so its own id.
    lastQuestion_ = std::max(DateTimes::micros(DateTimes::now()), lastQuestion_ + 1000);
    const DateTime date = DateTimes::fromMicros(lastQuestion_);
    const Pack question = OrderStates::question(ids, *waiter, clientPack_.device.value_or(QString()), date, copies);
    if (!client_->write(PackTools::wireText(question, staffPassword_)))
        return;
    for (const QString &id : std::as_const(ids))
        asked_.insert(id, question.packId);
    questions_.insert(question.packId, Question{ids, staffPassword_, name, date, int(ids.size())});
    appendLog(LanLogLine::now(question));
    // The rest in the next turns.
    if (askAt_ < askKeys_.size() && !askQueued_) {
        askQueued_ = true;
        QMetaObject::invokeMethod(this, [this] {
            askQueued_ = false;
            askNext();
        }, Qt::QueuedConnection);
    }
}

void ClientProvider::forgetAwaited()
{
    asked_.clear();
    answered_.clear();
    lookedAt_ = 0;
    // What the till said of another waiter's order stays its card's word until the till
    // tells more; a new connection asks it again.
    passedOverHere_.clear();
    questions_.clear();
    provenName_.clear();
    provenPassword_.clear();
    if (awaiting_.isEmpty() && checkWaits_.isEmpty())
        return;
    awaiting_.clear();
    sends_.clear();
    checkWaits_.clear();
    emit ordersChanged();
}

bool ClientProvider::takeAnswer(const QString &packId, const std::optional<DateTime> &date)
{
    const auto it = awaiting_.find(packId);
    if (it == awaiting_.end())
        return false;
    qsizetype at = date ? -1 : 0;
    for (qsizetype i = 0; date && i < it->size(); ++i)
        if (PackTools::sameMoment(it->at(i), *date)) {
            at = i;
            break;
        }
    if (at < 0)
        return false;
    it->removeAt(at);
    if (it->isEmpty()) {
        awaiting_.erase(it);
        sends_.remove(packId);
    }
    return true;
}

std::optional<qint64> ClientProvider::checkWaitLeft(const QString &packId) const
{
    const auto it = checkWaits_.constFind(packId);
    if (it == checkWaits_.constEnd() || it->hasExpired())
        return std::nullopt;
    return it->remainingTime();
}

void ClientProvider::appendLog(const LanLogLine &line)
{
    LanLogLine::append(log_, line);
    emit changed();
}

bool ClientProvider::sendText(const QString &text, const QString &device)
{
    clientPack_.message = text;
    clientPack_.device = device;
    return sendPack(clientPack_);
}

ClientProvider::Records ClientProvider::readRecords(const Pack &pack)
{
    Records out;
    if (!pack.object)
        return out;
    try {
        if (pack.type == QStringLiteral("itemList")) {
            for (const QVariant &element : *pack.object)
                out.items.append(Item::fromJson(element.toString()));
        } else if (pack.type == QStringLiteral("wareList")) {
            for (const QVariant &element : *pack.object)
                out.wares.append(RawWare::fromJson(element.toString()));
        } else if ((pack.type == QStringLiteral("order") || pack.type == PackTools::outdatedType()
                    || pack.type == PackTools::storedType() || pack.type == PackTools::stateType())
                   && !pack.object->isEmpty()) {
            out.order = Order::fromJson(pack.object->first().toString());
        }
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

void ClientProvider::receive(const Pack &pack, const Records &records)
{
    QString refusal;
    std::optional<Order> confirmed;
    std::optional<Order> returned; // stored by the till after the waiter deleted it here
    std::optional<Order> refused;
    std::optional<Order> atTill;
    bool tillDeleted = false;
    bool answered = false;
    bool passwordRefused = false;
    bool askAgain = false;
    QStringList askAgainAbout; // a refused question's orders, asked again with the password typed since
    try {
        if (pack.type == QStringLiteral("respond") && questions_.contains(pack.packId)) {
            // The server refused this device's question: its orders are asked again once
            // a password proves the waiter. One typed since the question asks at once.
            const Question question = questions_.take(pack.packId);
            for (const QString &id : question.ids) {
                const auto it = asked_.constFind(id);
                if (it != asked_.constEnd() && *it == pack.packId)
                    asked_.remove(id);
            }
            if (pack.message == PackTools::rejectionText()) {
                refusal = *pack.message;
                if (staffPassword_ == question.password && waiterName() == question.userName) {
                    staffPassword_.clear();
                    provenPassword_.clear();
                    // An order sent with it waits: its own refusal tells the waiter.
                    passwordRefused = awaiting_.isEmpty();
                } else {
                    askAgainAbout = question.ids;
                }
            }
        } else if (pack.type == QStringLiteral("itemList") && pack.object) {
            // One write for the list (the elements before one that did not decode).
            std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> entries;
            entries.reserve(std::size_t(records.items.size()));
            for (const Item &item : records.items)
                entries.emplace_back(item.itemId.toStdString(), std::make_shared<Item>(item));
            if (!entries.empty())
                YurnBoxes::getItem().putAll(entries);
            if (!records.error.isEmpty())
                throw std::runtime_error(records.error.toStdString());
        } else if (pack.type == QStringLiteral("wareList") && pack.object) {
            std::vector<std::pair<yurn::Key, std::shared_ptr<RawWare>>> entries;
            entries.reserve(std::size_t(records.wares.size()));
            for (const RawWare &ware : records.wares)
                entries.emplace_back(ware.wareId.toStdString(), std::make_shared<RawWare>(ware));
            if (!entries.empty())
                YurnBoxes::getRawWare().putAll(entries);
            if (!records.error.isEmpty())
                throw std::runtime_error(records.error.toStdString());
        } else if ((pack.type == QStringLiteral("order") || pack.type == PackTools::storedType()) && pack.object
                   && !pack.object->isEmpty()) {
            // A confirmation (of a send of this device's, or of another device's), or the
            // order as the till stored it.
            auto packs = YurnBoxes::getPack();
            const std::string key = pack.packId.toStdString();
            const auto kept = packs.get(key);
            const bool fromTill = pack.type == PackTools::storedType();
            if (kept && (!fromTill || kept->type == QStringLiteral("order"))) {
                // Heard whatever waiter asks: the card says where it stands again.
                passedOver_.remove(pack.packId);
                if (!records.order)
                    throw std::runtime_error(records.error.isEmpty() ? std::string("the confirmed order does not read")
                                                                     : records.error.toStdString());
                if (!fromTill)
                    answered = takeAnswer(pack.packId, pack.date);
                Order order = *records.order;
                order.isChecked = true;
                if (isAwaiting(pack.packId) || (!answered && KeptOrder::holdsEdit(*kept))) {
                    // The waiter's edit the till has not stored (a later send that waits,
                    // or one not sent) stays; the till's side follows.
                    packs.put(key, std::make_shared<Pack>(KeptOrder::withTillSide(*kept, order)));
                    if (!answered)
                        atTill = order;
                } else {
                    Pack taken = pack;
                    taken.type = QStringLiteral("order");
                    taken.object = QVariantList{order.toJson()};
                    packs.put(key, std::make_shared<Pack>(answered ? taken : KeptOrder::keepingRefusedEdit(*kept, taken)));
                    // Only the answer to this device's own send confirms it; another
                    // device's confirmation is the till's change to this one.
                    (answered ? confirmed : atTill) = order;
                }
            } else if (!kept && !fromTill && records.order && isAwaiting(pack.packId)) {
                // Deleted here while its answer was awaited: the till stored it after all
                // (its kitchen has it), so it comes back, confirmed, and the waiter is told.
                answered = takeAnswer(pack.packId, pack.date);
                if (answered && !isAwaiting(pack.packId)) {
                    Order order = *records.order;
                    order.isChecked = true;
                    Pack taken = pack;
                    taken.type = QStringLiteral("order");
                    taken.object = QVariantList{order.toJson()};
                    packs.put(key, std::make_shared<Pack>(taken));
                    returned = order;
                }
            }
        } else if (pack.type == PackTools::outdatedType() && pack.object && !pack.object->isEmpty()) {
            // An edit of this device made on an older copy than the server's: the device
            // keeps the order as the server holds it, with the reason, so the waiter adds
            // the change again on it.
            auto packs = YurnBoxes::getPack();
            const std::string key = pack.packId.toStdString();
            const auto kept = packs.get(key);
            // Only the device whose edit it answers takes it.
            if (kept && kept->type == QStringLiteral("order") && takeAnswer(pack.packId, pack.date)) {
                answered = true;
                if (!records.order)
                    throw std::runtime_error(records.error.isEmpty() ? std::string("the stored order does not read")
                                                                     : records.error.toStdString());
                Order order = *records.order;
                order.isChecked = true;
                if (isAwaiting(pack.packId)) {
                    // A later send waits: its answer decides; the till's side follows.
                    packs.put(key, std::make_shared<Pack>(KeptOrder::withTillSide(*kept, order)));
                } else {
                    const std::optional<Order> edit = KeptOrder::holdsEdit(*kept) ? PackTools::packToOrder(*kept) : std::nullopt;
                    Pack taken = pack;
                    taken.type = QStringLiteral("order");
                    taken.message = PackTools::outdatedText();
                    taken.object = QVariantList{order.toJson()};
                    // The refused edit stays beside it, so its lines can be entered again.
                    packs.put(key, std::make_shared<Pack>(KeptOrder::withRefusedEdit(taken, edit)));
                    refusal = PackTools::outdatedText();
                    refused = PackTools::packToOrder(*kept);
                }
            }
        } else if (pack.type == PackTools::deletedType()) {
            // The till deleted the order: told to every device, or in answer to an edit of
            // this device's. The device keeps its copy, marked deleted, to show what it was.
            auto packs = YurnBoxes::getPack();
            const std::string key = pack.packId.toStdString();
            const auto kept = packs.get(key);
            const std::optional<Order> order = kept && kept->type == QStringLiteral("order") ? PackTools::packToOrder(*kept) : std::nullopt;
            const bool already = kept && PackTools::orderState(*kept) == PackTools::OrderState::deleted;
            passedOver_.remove(pack.packId);
            if (order)
                answered = takeAnswer(pack.packId, pack.date);
            if (order && (isAwaiting(pack.packId) || (!answered && KeptOrder::holdsEdit(*kept)))) {
                // The waiter's edit not stored stays, beside the till's word that the order
                // is gone; sending it is refused with the reason.
                if (!KeptOrder::tillDeleted(*kept)) {
                    packs.put(key, std::make_shared<Pack>(KeptOrder::withTillSide(*kept, std::nullopt)));
                    if (!answered) {
                        atTill = order;
                        tillDeleted = true;
                    }
                }
            } else if (order && (answered || !already)) {
                packs.put(key, deletedAtTill(*kept, *order));
                if (answered) {
                    refusal = PackTools::deletedText();
                    refused = order;
                } else {
                    atTill = order;
                    tillDeleted = true;
                }
            }
        } else if (pack.type == PackTools::stateType()) {
            takeState(pack, records, confirmed, atTill, tillDeleted, askAgain);
        } else if (pack.type == PackTools::waitType()) {
            // The server's password check of an order sent from here waits.
            if (const auto wait = PackTools::waitMillis(pack); wait && isAwaiting(pack.packId))
                checkWaits_.insert(pack.packId, QDeadlineTimer(*wait));
        } else if (pack.type == QStringLiteral("respond") && pack.message && !pack.message->isEmpty()) {
            // A rejection that names an order this device keeps and the server has not
            // confirmed: the order stays unconfirmed and keeps the reason.
            auto packs = YurnBoxes::getPack();
            const std::string key = pack.packId.toStdString();
            const auto kept = packs.get(key);
            const std::optional<Order> order = kept && kept->type == QStringLiteral("order") ? PackTools::packToOrder(*kept) : std::nullopt;
            if (order && !order->isChecked) {
                auto marked = std::make_shared<Pack>(*kept);
                marked->message = *pack.message;
                packs.put(key, marked);
                refusal = *pack.message;
                refused = order;
                // It names no send: it answers the first still awaited.
                answered = takeAnswer(pack.packId, std::nullopt);
            }
        }
    } catch (const std::exception &e) {
        // A list element or an order that does not decode stops this envelope here; the
        // records put before it stay.
        onError(QString::fromUtf8(e.what()));
    }
    // The till's copy names its waiter as the cashier does.
    if (records.order)
        StaffNames::learn(*records.order);
    if (refused && refusal == PackTools::rejectionText())
        staffPassword_.clear();
    if (answered || pack.type == PackTools::waitType()) {
        if (answered && !isAwaiting(pack.packId))
            checkWaits_.remove(pack.packId);
        emit ordersChanged();
    }
    appendLog(LanLogLine::now(pack, refusal));
    if (passwordRefused)
        emit credentialRefused();
    if (confirmed && confirmed->orderId == pack.packId && pack.type == QStringLiteral("order")) {
        // The password this send carried proves the waiter: what a refused question left
        // unasked is asked now.
        answered_.insert(pack.packId);
        askAgain = true;
    }
    if (askAgain)
        askOrderStates();
    else if (!askAgainAbout.isEmpty())
        askAbout(askAgainAbout);
    if (confirmed)
        emit orderConfirmed(*confirmed);
    if (returned)
        emit orderStoredAfterDelete(*returned);
    if (refused)
        emit orderRefused(*refused, refusal);
    if (atTill)
        emit orderChangedAtTill(*atTill, tillDeleted);
}

void ClientProvider::onError(const QString &error)
{
    ErrorHandler::errorManger(nullptr, error, {.title = QStringLiteral("**** onError in the ClientProvider ****")});
}

void ClientProvider::clearLogs()
{
    log_.clear();
    emit changed();
}

void ClientProvider::getIpAddress(bool cancel, int port, const QString &subnet)
{
    if (search_) {
        search_->stop();
        search_->deleteLater();
        search_ = nullptr;
    }
    if (cancel) {
        searching_ = false;
        emit changed();
        return;
    }
    // "192.168.1.3" and "192.168.1" both search 192.168.1.x.
    QStringList parts = subnet.trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() > 3)
        parts.removeLast();
    const QString prefix = parts.join(QLatin1Char('.'));
    auto *search = new SubnetSearch(this);
    search_ = search;
    searching_ = true;
    emit changed();
    connect(search, &SubnetSearch::answered, this, [this](const QString &host) {
        foundAddress_ = host;
        searching_ = false;
        emit changed();
    });
    connect(search, &SubnetSearch::failed, this, &ClientProvider::onError);
    connect(search, &SubnetSearch::finished, this, [this, search] {
        if (search_ == search) {
            searching_ = false;
            emit changed();
        }
    });
    search->start(prefix, port, searchFirst_, searchLast_);
}

void ClientProvider::takeState(const Pack &pack, const Records &records, std::optional<Order> &confirmed,
                               std::optional<Order> &atTill, bool &tillDeleted, bool &askMore)
{
    // Only an answer to this connection's question is taken.
    const auto asked = asked_.find(pack.packId);
    const auto question = asked == asked_.end() ? questions_.end() : questions_.find(*asked);
    if (question == questions_.end() || !PackTools::sameMoment(question->date, pack.date))
        return;
    asked_.erase(asked);
    const QString askedAs = question->userName;
    // Answered: the password the question carried proves its waiter; what one question
    // of a password not proven before left unasked is asked now.
    if (question->password == staffPassword_ && askedAs == waiterName()
        && (provenName_ != askedAs || provenPassword_ != staffPassword_)) {
        provenName_ = askedAs;
        provenPassword_ = staffPassword_;
        askMore = true;
    }
    if (--question->left <= 0)
        questions_.erase(question);
    const bool carries = pack.object && !pack.object->isEmpty();
    if (!carries && pack.message == PackTools::otherWaiterStateText()) {
        // Not this waiter's to hear of: asked again as another waiter.
        passedOver_.insert(pack.packId, askedAs);
        passedOverHere_.insert(pack.packId);
        emit ordersChanged();
        return;
    }
    passedOver_.remove(pack.packId);
    answered_.insert(pack.packId);
    auto packs = YurnBoxes::getPack();
    const std::string key = pack.packId.toStdString();
    const auto kept = packs.get(key);
    const std::optional<Order> shown = kept && kept->type == QStringLiteral("order") ? PackTools::packToOrder(*kept) : std::nullopt;
    if (!shown)
        return;
    if (carries && !records.order)
        throw std::runtime_error(records.error.isEmpty() ? std::string("the stored order does not read") : records.error.toStdString());
    const bool awaited = isAwaiting(pack.packId);
    if (carries) {
        Order stored = *records.order;
        stored.isChecked = true;
        if (awaited) {
            packs.put(key, std::make_shared<Pack>(KeptOrder::withTillSide(*kept, stored)));
        } else if (KeptOrder::holdsEdit(*kept)) {
            if (ServerOrderDesk::sameEdits(*shown, stored)) {
                // The till stored this edit (its answer was lost): it is confirmed.
                Pack taken = pack;
                taken.type = QStringLiteral("order");
                taken.message = ServerOrderDesk::confirmationText(stored.billNumber.value_or(0));
                taken.object = QVariantList{stored.toJson()};
                packs.put(key, std::make_shared<Pack>(taken));
                confirmed = stored;
            } else {
                const Pack beside = KeptOrder::withTillSide(*kept, stored);
                packs.put(key, std::make_shared<Pack>(beside));
                if (KeptOrder::tillChangedSinceEdit(beside))
                    atTill = stored;
            }
        } else if (!ServerOrderDesk::sameEdits(*shown, stored) || !PackTools::sameMoment(shown->modifiedDate, stored.modifiedDate)
                   || PackTools::orderState(*kept) == PackTools::OrderState::deleted) {
            Pack taken = pack;
            taken.type = QStringLiteral("order");
            taken.message = PackTools::tillChangedText();
            taken.object = QVariantList{stored.toJson()};
            packs.put(key, std::make_shared<Pack>(KeptOrder::keepingRefusedEdit(*kept, taken)));
            atTill = stored;
        }
        return;
    }
    // Not stored. A send in flight is answered on its own.
    if (awaited)
        return;
    if (pack.message && *pack.message == PackTools::deletedText()) {
        // The till deleted it. A send that left the device is gone with it (sent again it
        // is refused): the card says deleted now. An edit that never reached the till
        // stays, beside the till's word.
        const PackTools::OrderState state = PackTools::orderState(*kept);
        if (state == PackTools::OrderState::deleted || (KeptOrder::holdsEdit(*kept) && KeptOrder::tillDeleted(*kept)))
            return;
        if (KeptOrder::holdsEdit(*kept) && state != PackTools::OrderState::pending)
            packs.put(key, std::make_shared<Pack>(KeptOrder::withTillSide(*kept, std::nullopt)));
        else
            packs.put(key, deletedAtTill(*kept, *shown));
        atTill = shown;
        tillDeleted = true;
        return;
    }
    if (KeptOrder::holdsEdit(*kept)) {
        // An edit made on the till's copy: the till deleted that copy. One of an order the
        // till never confirmed: it never arrived. It is this device's own order, not sent,
        // and goes out as the waiter now on the device (one refused for what it holds
        // keeps the reason until it is changed).
        if ((PackTools::baseOf(*kept) || KeptOrder::tillCopy(*kept)) && !KeptOrder::tillDeleted(*kept)) {
            packs.put(key, std::make_shared<Pack>(KeptOrder::withTillSide(*kept, std::nullopt)));
            atTill = shown;
            tillDeleted = true;
        } else if (KeptOrder::neverStoredIfSent(*kept)) {
            packs.put(key, std::make_shared<Pack>(KeptOrder::neverStored(*kept)));
            emit ordersChanged();
        }
        return;
    }
    if (PackTools::orderState(*kept) == PackTools::OrderState::deleted)
        return;
    // The till stored it once and holds it no more: it deleted it.
    packs.put(key, deletedAtTill(*kept, *shown));
    atTill = shown;
    tillDeleted = true;
}
