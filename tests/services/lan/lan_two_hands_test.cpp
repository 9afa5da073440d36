// Two hands on one order over the real link on 127.0.0.1: the server of this process and
// the order-taker's own saving code (WaiterOrderSaver, ClientProvider). An edit made on an
// older copy than the stored order never silently undoes the change made since: it is
// refused, the device is given the stored order, and nothing of the other change is
// lost. A resend of what the server may already hold still lands exactly once.
//
// Two order-takers are the one device's saving code with two boxes of its own: the
// second device's copy is put into "pack_db" before it saves (as that device's box would
// hold it), then the answer is read from there.
#include <gtest/gtest.h>

#include "constants/error_handler.h"
#include "lan_fixture.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "models/json_fields.h"
#include "services/lan/kept_order.h"
#include "services/deleted_orders.h"
#include "services/lan/order_states.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "services/stocked_save/stocked_save.h"
#include "waiter_app/services/waiter_order_saver.h"

using namespace lan_fixture;
using namespace order_fixture;

namespace {

class LanTwoHandsTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
        staff = storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        AppProviders::user().setUser(deviceCopy(*staff));
        port = startServer();
        ASSERT_TRUE(link());
        ClientProvider::instance().setStaffPassword(QStringLiteral("1234"));
        QObject::connect(&ClientProvider::instance(), &ClientProvider::orderRefused,
                         [this](const Order &, const QString &reason) { refusals << reason; });
    }
    void TearDown() override
    {
        LanTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    bool link()
    {
        bool done = false;
        ClientProvider::instance().connectOrDisconnectClient(QStringLiteral("127.0.0.1"), port, [&] { done = true; });
        return waitUntil([&] { return done; }) && ClientProvider::instance().isConnected();
    }
    void disconnect()
    {
        ClientProvider::instance().connectOrDisconnectClient(QString(), 0);
        ASSERT_FALSE(ClientProvider::instance().isConnected());
    }

    // The device's kept envelope of the order.
    std::optional<Pack> kept(const QString &id)
    {
        const auto p = YurnBoxes::getPack().get(id.toStdString());
        return p ? std::optional<Pack>(*p) : std::nullopt;
    }
    std::optional<Order> copyOnDevice(const QString &id)
    {
        const auto p = kept(id);
        return p ? PackTools::packToOrder(*p) : std::nullopt;
    }
    std::shared_ptr<Order> stored(const QString &id) { return YurnBoxes::getOrders().get(id.toStdString()); }
    bool answered(const QString &id) { return !ClientProvider::instance().isAwaiting(id); }

    // The order-taker's editor on its copy of the order (a new one without), changed by
    // `edit`, then saved as its save button does; the server's answer is awaited.
    QString saveOnDevice(const QString &id, const std::function<void(OrderEditorState &)> &edit)
    {
        std::shared_ptr<const Order> copy;
        if (const auto o = copyOnDevice(id))
            copy = std::make_shared<Order>(*o);
        OrderEditorState state(copy);
        edit(state);
        EXPECT_EQ(WaiterOrderSaver::save(state), WaiterOrderSaver::Result::sent);
        const QString sent = state.orderId();
        EXPECT_TRUE(waitUntil([&] { return answered(sent); }, 8000)) << "no answer";
        pump(5); // the next save's moment differs from this one's
        return sent;
    }
    // The cashier's order editor on the stored order, changed by `edit` and saved.
    void saveAtTheTill(const QString &id, const std::function<void(OrderEditorState &)> &edit)
    {
        OrderEditorState state(stored(id));
        edit(state);
        ASSERT_EQ(state.save(), OrderEditorState::SaveResult::saved) << state.lastError().toStdString();
        pump(5);
    }
    // What the device's copy and the stored order say of what either side edits.
    static QString edits(const Order &o)
    {
        QStringList lines;
        for (const Item &i : o.items)
            lines << i.itemName + QLatin1Char('x') + QString::number(i.quantity);
        return lines.join(QLatin1Char(',')) + QStringLiteral(" | ") + o.description.value_or(QString()) +
               QStringLiteral(" | #") + QString::number(o.billNumber.value_or(0)) + QStringLiteral(" @") +
               DateTimes::toIso(DateTimes::toMillis(o.modifiedDate));
    }
    void expectCopyEqualsStored(const QString &id)
    {
        const auto copy = copyOnDevice(id);
        ASSERT_TRUE(copy);
        ASSERT_TRUE(stored(id));
        EXPECT_EQ(edits(*copy), edits(*stored(id)));
    }

    std::shared_ptr<User> staff;
    quint16 port = 0;
    QStringList refusals;
};

void addTea(OrderEditorState &s) { s.appendLine(line(QStringLiteral("چای"), 2, 30000)); }

} // namespace

// Device A and device B hold the same confirmed order. A adds a line; B, on the copy it
// held before, changes the description: B's save is refused with the reason, A's line
// stays stored, and B's copy becomes the stored order; saved again on that copy, B's
// change lands beside A's.
TEST_F(LanTwoHandsTest, AnEditOfAnOlderCopyFromAnotherDeviceIsRefusedAndTheStoredOrderBroughtToIt)
{
    const QString id = saveOnDevice(QString(), [](OrderEditorState &s) {
        s.appendLine(line(QStringLiteral("کیک"), 1, 100000));
    });
    ASSERT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    const Pack deviceB = *kept(id); // B holds the same confirmed order

    saveOnDevice(id, addTea); // device A
    ASSERT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    ASSERT_EQ(stored(id)->items.size(), 2);
    const std::int64_t number = *stored(id)->billNumber;

    // Device B's box.
    YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(deviceB));
    saveOnDevice(id, [](OrderEditorState &s) { s.setDescription(QStringLiteral("بدون شکر")); });
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first(), PackTools::outdatedText());
    EXPECT_TRUE(PackTools::outdatedText().startsWith(QStringLiteral("این سفارش در صندوق تغییر کرده است؛")));
    EXPECT_EQ(stored(id)->items.size(), 2) << "device A's line was undone";
    EXPECT_EQ(stored(id)->description.value_or(QString()), QString());
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::outdated);
    expectCopyEqualsStored(id);

    // The waiter adds the change again, now on the current order.
    saveOnDevice(id, [](OrderEditorState &s) { s.setDescription(QStringLiteral("بدون شکر")); });
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    EXPECT_EQ(stored(id)->items.size(), 2);
    EXPECT_EQ(stored(id)->description, QStringLiteral("بدون شکر"));
    EXPECT_EQ(stored(id)->billNumber, number);
    expectCopyEqualsStored(id);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
}

// The cashier adds a line to a waiter's confirmed order; the waiter, on the copy the
// server last confirmed, changes only the description: the cashier's line survives and
// the device's copy ends equal to the stored order, cashier's line included.
TEST_F(LanTwoHandsTest, AWaitersEditNeverUndoesALineTheCashierAdded)
{
    const QString id = saveOnDevice(QString(), [](OrderEditorState &s) {
        s.appendLine(line(QStringLiteral("اسپرسو"), 5, 78200));
    });
    ASSERT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    expectCopyEqualsStored(id);

    saveAtTheTill(id, addTea);
    ASSERT_EQ(stored(id)->items.size(), 2);

    saveOnDevice(id, [](OrderEditorState &s) { s.setDescription(QStringLiteral("کنار پنجره")); });
    EXPECT_EQ(refusals, QStringList{PackTools::outdatedText()});
    ASSERT_EQ(stored(id)->items.size(), 2) << "the cashier's line was undone";
    EXPECT_EQ(stored(id)->items.last().itemName, QStringLiteral("چای"));
    expectCopyEqualsStored(id);
    EXPECT_EQ(copyOnDevice(id)->items.size(), 2);

    // On the current order, the waiter's description goes in beside the cashier's line.
    saveOnDevice(id, [](OrderEditorState &s) { s.setDescription(QStringLiteral("کنار پنجره")); });
    EXPECT_EQ(stored(id)->items.size(), 2);
    EXPECT_EQ(stored(id)->description, QStringLiteral("کنار پنجره"));
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    expectCopyEqualsStored(id);
}

// The link drops after the order went out and before its answer came, while the server
// took it: sent again unchanged from its card, it lands once with its number, a new order
// and an edit of a confirmed one alike.
TEST_F(LanTwoHandsTest, AnUnchangedResendAfterALostAnswerLandsOnceWithItsNumber)
{
    // A new order: the answer is lost.
    OrderEditorState fresh;
    addTea(fresh);
    ASSERT_EQ(WaiterOrderSaver::save(fresh), WaiterOrderSaver::Result::sent);
    const QString id = fresh.orderId();
    ASSERT_NO_FATAL_FAILURE(disconnect());
    ASSERT_TRUE(waitUntil([&] { return stored(id) != nullptr; }, 8000));
    EXPECT_EQ(PackTools::liveState(*kept(id), false), PackTools::OrderState::unconfirmed);
    ASSERT_TRUE(link());
    saveOnDevice(id, [](OrderEditorState &) {});
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    EXPECT_EQ(stored(id)->billNumber, 1);
    expectCopyEqualsStored(id);

    // An edit of the confirmed order: its answer is lost too.
    OrderEditorState edit(std::make_shared<Order>(*copyOnDevice(id)));
    edit.appendLine(line(QStringLiteral("کیک"), 1, 100000));
    pump(5);
    ASSERT_EQ(WaiterOrderSaver::save(edit), WaiterOrderSaver::Result::sent);
    ASSERT_NO_FATAL_FAILURE(disconnect());
    ASSERT_TRUE(waitUntil([&] { return stored(id)->items.size() == 2; }, 8000));
    ASSERT_TRUE(link());
    saveOnDevice(id, [](OrderEditorState &) {});
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    EXPECT_EQ(stored(id)->billNumber, 1);
    EXPECT_EQ(stored(id)->items.size(), 2);
    expectCopyEqualsStored(id);
}

// The base rides in the order's text only: the stored order and the confirmation carry
// none, and a submission without one (a device that does not name its copy) is taken.
TEST_F(LanTwoHandsTest, TheBaseIsReadFromTheSubmissionOnlyAndNeverStored)
{
    const QString id = saveOnDevice(QString(), addTea);
    saveOnDevice(id, [](OrderEditorState &s) { s.setDescription(QStringLiteral("داغ")); });
    ASSERT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    EXPECT_FALSE(PackTools::baseOf(*kept(id)));
    EXPECT_FALSE(stored(id)->toJson().contains(QLatin1String(PackTools::baseKey)));

    // What went out on the wire last named the copy it was made on.
    OrderEditorState state(std::make_shared<Order>(*copyOnDevice(id)));
    state.setDescription(QStringLiteral("سرد"));
    const Pack withBase = PackTools::submission(*WaiterOrderSaver::build(state), QStringLiteral("T1"), DateTimes::now(),
                                                PackTools::nextBase(kept(id)));
    ASSERT_TRUE(PackTools::baseOf(withBase));
    EXPECT_TRUE(PackTools::sameMoment(*PackTools::baseOf(withBase), stored(id)->modifiedDate));

    // The cashier changes it; a device that names no copy is taken as before.
    saveAtTheTill(id, addTea);
    auto other = peer(port);
    Order plain = *copyOnDevice(id);
    plain.description = QStringLiteral("بی‌نام");
    other->send(orderWire(plain, QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return stored(id)->description == QStringLiteral("بی‌نام"); }, 8000));
}

namespace {

// A second order-taker device: raw bytes on its own connection, sending as the
// order-taker does (the typed password on the wire, the copy it edited named).
class SecondDevice {
public:
    explicit SecondDevice(quint16 port) { EXPECT_TRUE(peer.connectTo(port)); }
    void send(const Order &order, const std::optional<DateTime> &base)
    {
        const Pack pack = PackTools::submission(order, QStringLiteral("B"), DateTimes::now(), base);
        peer.send(PackTools::wireText(pack, QStringLiteral("1234")).toUtf8());
    }
    Peer peer;
};

void addCake(OrderEditorState &s) { s.appendLine(line(QStringLiteral("کیک"), 1, 100000)); }
void addWater(OrderEditorState &s) { s.appendLine(line(QStringLiteral("آب"), 1, 20000)); }

} // namespace

// The waiter's editor is open on #n when device B's line is confirmed and reaches this
// device: the waiter's save, made on the copy the editor opened, is refused with the
// stored order brought, and B's line stays stored.
TEST_F(LanTwoHandsTest, AnOpenEditorSavesOnTheCopyItOpenedNotOnAnotherDevicesLaterOne)
{
    const QString id = saveOnDevice(QString(), addTea);
    const Order opened = *copyOnDevice(id);
    OrderEditorState editor(std::make_shared<Order>(opened));
    const WaiterOrderSaver::Opened openedCopy = WaiterOrderSaver::opened(id);

    // Device B, on the same confirmed copy, adds ZZ-B; its confirmation reaches here.
    SecondDevice b(port);
    Order fromB = opened;
    fromB.items.append(line(QStringLiteral("ZZ-B"), 1, 50000));
    fromB.modifiedDate = DateTimes::now();
    b.send(fromB, opened.modifiedDate);
    ASSERT_TRUE(waitUntil([&] { return copyOnDevice(id)->items.size() == 2; }, 8000));
    ASSERT_EQ(stored(id)->items.size(), 2);

    addCake(editor);
    ASSERT_EQ(WaiterOrderSaver::save(editor, openedCopy), WaiterOrderSaver::Result::sent);
    ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000));
    EXPECT_EQ(refusals, QStringList{PackTools::outdatedText()});
    ASSERT_EQ(stored(id)->items.size(), 2) << "device B's line was undone";
    EXPECT_EQ(stored(id)->items.last().itemName, QStringLiteral("ZZ-B"));
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::outdated);
    expectCopyEqualsStored(id);
}

// The waiter's edit on an older copy waits for its answer; the waiter opens the order
// again; the refusal arrives while that editor is open: a save from it, still showing the
// older lines, is refused too, and the cashier's line stays.
TEST_F(LanTwoHandsTest, AnEditorOpenedOnAnEditInFlightDoesNotUndoTheCashiersLineWhenItIsRefused)
{
    const QString id = saveOnDevice(QString(), addTea);
    const Order before = *copyOnDevice(id);
    // The cashier adds a cake; the waiter, before hearing of it, edits the copy it holds.
    saveAtTheTill(id, addCake);
    ASSERT_EQ(copyOnDevice(id)->items.size(), 1);
    OrderEditorState first(std::make_shared<Order>(before));
    first.setDescription(QStringLiteral("داغ"));
    ASSERT_EQ(WaiterOrderSaver::save(first), WaiterOrderSaver::Result::sent);
    // Opened again while that edit waits.
    OrderEditorState second(std::make_shared<Order>(*copyOnDevice(id)));
    const WaiterOrderSaver::Opened openedCopy = WaiterOrderSaver::opened(id);
    ASSERT_TRUE(openedCopy.awaited);
    ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000));
    ASSERT_EQ(refusals, QStringList{PackTools::outdatedText()});
    ASSERT_EQ(copyOnDevice(id)->items.size(), 2);

    addWater(second);
    pump(5);
    ASSERT_EQ(WaiterOrderSaver::save(second, openedCopy), WaiterOrderSaver::Result::sent);
    ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000));
    EXPECT_EQ(refusals.size(), 2);
    ASSERT_EQ(stored(id)->items.size(), 2) << "the cashier's cake was undone";
    EXPECT_EQ(stored(id)->items.last().itemName, QStringLiteral("کیک"));
    expectCopyEqualsStored(id);
}

// The cashier deletes a waiter's confirmed order (its stock comes back): the device's
// card says the till deleted it; an edit of it, from that card or from a copy the device
// kept while away, is refused with that reason, and nothing is stored, no stock taken.
TEST_F(LanTwoHandsTest, AnEditOfAnOrderTheTillDeletedIsRefusedAndStoresNothing)
{
    storeWare(QStringLiteral("W"), 100);
    const QString id = saveOnDevice(QString(), [](OrderEditorState &s) {
        s.appendLine(line(QStringLiteral("چای"), 2, 30000, {ingredient(QStringLiteral("W"), 5)}));
    });
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("W")), 90);
    const Pack confirmed = *kept(id);

    StockedSave::deleteOrder(id, true);
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
    ASSERT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(id)) == PackTools::OrderState::deleted; }, 8000));

    const QList<std::function<void()>> copies = {
        [] {}, // the card marked deleted
        [&] { YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(confirmed)); }, // away when it went
    };
    for (const auto &copy : copies) {
        copy();
        refusals.clear();
        saveOnDevice(id, addCake);
        EXPECT_EQ(refusals, QStringList{PackTools::deletedText()});
        EXPECT_EQ(stored(id), nullptr) << "the deleted order came back";
        EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
        EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::deleted);
    }
}

// The till stored new orders, their answers never reached the device, and the cashier
// deleted them (one alone, or several with their day's orders): whatever the device sends
// of each later, as it resends an unanswered order, as an edit, or as an order-taker that
// names no copy, is refused as deleted, also once the store was closed and opened again,
// and stores nothing and takes no stock. Either way the device's cards said deleted at
// once. An order the till never received still lands once.
TEST_F(LanTwoHandsTest, AnOrderTheTillDeletedIsRefusedWhateverItsDeviceSendsOfItAfterARestart)
{
    struct Deletion {
        const char *name;
        int orders;
        std::function<void(const QStringList &)> run;
    };
    const QList<Deletion> deletions = {
        {"the order deleted", 1, [](const QStringList &ids) { StockedSave::deleteOrder(ids.first(), true); }},
        {"its day deleted", 3,
         [](const QStringList &ids) {
             const QDateTime now = QDateTime::currentDateTime();
             ASSERT_EQ(StorageTools::deleteOrders(now.addDays(-1), now.addDays(1)), ids.size());
         }},
    };
    storeWare(QStringLiteral("W"), 100);
    auto tea = [](OrderEditorState &s) { s.appendLine(line(QStringLiteral("چای"), 2, 30000, {ingredient(QStringLiteral("W"), 5)})); };
    for (const Deletion &deletion : deletions) {
        SCOPED_TRACE(deletion.name);
        QStringList ids;
        QHash<QString, Pack> unanswered; // as each left the device
        for (int i = 0; i < deletion.orders; ++i) {
            OrderEditorState fresh;
            tea(fresh);
            ASSERT_EQ(WaiterOrderSaver::save(fresh), WaiterOrderSaver::Result::sent);
            const QString id = fresh.orderId();
            ids << id;
            unanswered.insert(id, *kept(id));
            ASSERT_TRUE(waitUntil([&] { return answered(id) && stored(id); }, 8000));
            pump(5);
        }
        deletion.run(ids);
        const double after = stock(QStringLiteral("W"));
        for (const QString &id : ids) {
            ASSERT_EQ(stored(id), nullptr);
            ASSERT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(id)) == PackTools::OrderState::deleted; }, 8000))
                << "the device was not told";
        }

        // The next day: the store is opened again.
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        ASSERT_TRUE(startUp.run()) << startUp.stopMessageEnglish().toStdString();
        AppProviders::user().setUser(deviceCopy(*staff));
        ASSERT_TRUE(ClientProvider::instance().isConnected());

        for (const QString &id : ids) {
            const QList<std::pair<const char *, std::function<void()>>> sends = {
                {"sent again as it was", [&] { saveOnDevice(id, [](OrderEditorState &) {}); }},
                {"edited", [&] { saveOnDevice(id, addCake); }},
                {"sent naming no copy",
                 [&] {
                     auto other = peer(port);
                     other->send(orderWire(*PackTools::packToOrder(unanswered.value(id)), QStringLiteral("1234")));
                     ASSERT_TRUE(waitUntil([&] { return !other->ofType(PackTools::deletedType()).isEmpty(); }, 8000));
                     EXPECT_EQ(other->ofType(PackTools::deletedType()).first().packId, id);
                     refusals << PackTools::deletedText();
                 }},
            };
            for (const auto &[name, send] : sends) {
                SCOPED_TRACE(name);
                // The device heard nothing of the deletion: its card says the send was not confirmed.
                YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(unanswered.value(id)));
                refusals.clear();
                send();
                EXPECT_EQ(refusals, QStringList{PackTools::deletedText()});
                EXPECT_EQ(stored(id), nullptr) << "the deleted order came back";
                EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
                EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), after);
            }
        }
    }

    // An order the till never received lands once, however often it is sent.
    OrderEditorState another;
    tea(another);
    const Order never = *WaiterOrderSaver::build(another);
    auto device = peer(port);
    for (int i = 0; i < 2; ++i)
        device->send(orderWire(never, QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return device->ofType(QStringLiteral("order")).size() == 2; }, 8000));
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    ASSERT_NE(stored(never.orderId), nullptr);
    EXPECT_TRUE(device->ofType(PackTools::deletedType()).isEmpty());
}

// A new order whose answer was lost, sent again: the server may hold it or not. Not held,
// it is new and lands once; it is never taken for a deleted one.
TEST_F(LanTwoHandsTest, ANewOrderSentAgainAfterItsFirstSendWasLostLandsOnce)
{
    OrderEditorState fresh;
    addTea(fresh);
    // Kept as sent, but it never reached the server.
    ASSERT_NO_FATAL_FAILURE(disconnect());
    ASSERT_EQ(WaiterOrderSaver::save(fresh), WaiterOrderSaver::Result::notConnected);
    const QString id = fresh.orderId();
    Pack sent = *kept(id);
    sent.message = QStringLiteral("سفارش ارسال شد");
    YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(sent));
    ASSERT_TRUE(link());
    saveOnDevice(id, addCake);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    ASSERT_NE(stored(id), nullptr);
    EXPECT_EQ(stored(id)->items.size(), 2);
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
}

// The waiter saves edit 1 (cake) and edit 2 (milk) before edit 1's answer. Both land when
// nothing came between; when the cashier changes the order between the two, edit 2 is
// refused and the device is told, whichever answer comes first.
TEST_F(LanTwoHandsTest, ASecondEditSavedBeforeTheFirstsAnswerIsEitherStoredOrTold)
{
    for (const bool cashierBetween : {false, true}) {
        SCOPED_TRACE(cashierBetween ? "the cashier between" : "nothing between");
        refusals.clear();
        const QString id = saveOnDevice(QString(), addTea);
        std::optional<QMetaObject::Connection> hook;
        if (cashierBetween) {
            // Once edit 1 is stored, and before edit 2 is read, the cashier adds water.
            hook = QObject::connect(&ServerProvider::instance(), &ServerProvider::changed, [&] {
                const auto now = stored(id);
                if (now && now->items.size() == 2) {
                    QObject::disconnect(*hook);
                    OrderEditorState till(now);
                    addWater(till);
                    ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
                }
            });
        }
        OrderEditorState one(std::make_shared<Order>(*copyOnDevice(id)));
        addCake(one);
        ASSERT_EQ(WaiterOrderSaver::save(one), WaiterOrderSaver::Result::sent);
        OrderEditorState two(std::make_shared<Order>(*copyOnDevice(id)));
        two.appendLine(line(QStringLiteral("شیر"), 1, 40000));
        QThread::msleep(2);
        ASSERT_EQ(WaiterOrderSaver::save(two), WaiterOrderSaver::Result::sent);
        EXPECT_EQ(ClientProvider::instance().awaitedSends(id), 2);
        ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000));
        if (hook)
            QObject::disconnect(*hook);

        QStringList names;
        for (const Item &i : stored(id)->items)
            names << i.itemName;
        if (!cashierBetween) {
            EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(names, (QStringList{QStringLiteral("چای"), QStringLiteral("کیک"), QStringLiteral("شیر")}));
            EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
        } else {
            EXPECT_EQ(refusals, QStringList{PackTools::outdatedText()});
            EXPECT_EQ(names, (QStringList{QStringLiteral("چای"), QStringLiteral("کیک"), QStringLiteral("آب")}));
            EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::outdated);
        }
        expectCopyEqualsStored(id);
    }
}

// When the cashier saves a waiter's order, the device's card shows the stored order
// (confirmed, saying the till changed it); when the cashier deletes it, the card says so.
// Another device's order is not taken by this one, and the form is one an earlier
// order-taker only logs.
TEST_F(LanTwoHandsTest, TheTillsSaveAndDeleteReachTheDevicesCard)
{
    QList<bool> told;
    QObject::connect(&ClientProvider::instance(), &ClientProvider::orderChangedAtTill,
                     [&](const Order &, bool deleted) { told << deleted; });
    const QString id = saveOnDevice(QString(), addTea);
    saveAtTheTill(id, addCake);
    ASSERT_TRUE(waitUntil([&] { return copyOnDevice(id)->items.size() == 2; }, 8000));
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::confirmed);
    EXPECT_EQ(kept(id)->message, PackTools::tillChangedText());
    expectCopyEqualsStored(id);
    EXPECT_DOUBLE_EQ(copyOnDevice(id)->payable(), stored(id)->payable());
    EXPECT_EQ(told, QList<bool>{false});

    // An order of the till's own reaches no card.
    const auto own = storeOrder({line(QStringLiteral("آب"), 1, 20000)}, 50);
    OrderEditorState tillsOwn(own);
    addCake(tillsOwn);
    ASSERT_EQ(tillsOwn.save(), OrderEditorState::SaveResult::saved);

    StockedSave::deleteOrder(id, true);
    ASSERT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(id)) == PackTools::OrderState::deleted; }, 8000));
    EXPECT_EQ(told, (QList<bool>{false, true}));
    EXPECT_EQ(YurnBoxes::getPack().get(own->orderId.toStdString()), nullptr);
    EXPECT_NE(PackTools::storedType(), QStringLiteral("order"));
    EXPECT_NE(PackTools::deletedType(), QStringLiteral("order"));
}

// What an edit on an older copy is compared in: a change of any field the waiter edits
// (a line, the table, the description, either date) is refused; the same order sent
// again is taken.
TEST_F(LanTwoHandsTest, AnOlderCopysEditIsComparedInEveryFieldTheWaiterEdits)
{
    struct Row {
        const char *name;
        std::function<void(Order &)> edit;
        bool taken;
    };
    const QList<Row> table = {
        {"unchanged", [](Order &) {}, true},
        {"a line", [](Order &o) { o.items.first().quantity += 1; }, false},
        {"the table", [](Order &o) { o.tableNumber = o.tableNumber.value_or(0) + 3; }, false},
        {"the description", [](Order &o) { o.description = QStringLiteral("بدون یخ"); }, false},
        {"the order date", [](Order &o) { o.orderDate = DateTimes::local(2026, 1, 2, 9, 0); }, false},
        {"the due date", [](Order &o) { o.dueDate = DateTimes::local(2026, 1, 3, 9, 0); }, false},
        {"the take-away mark", [](Order &o) { o.takeaway = !o.takeaway.value_or(false); }, false},
    };
    const QString id = saveOnDevice(QString(), addTea);
    const DateTime older = copyOnDevice(id)->modifiedDate;
    saveAtTheTill(id, [](OrderEditorState &s) { s.setDescription(QStringLiteral("میز کنار پنجره")); });
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const Order before = *stored(id);
        Order sent = before;
        sent.user = deviceCopy(*staff);
        sent.modifiedDate = DateTimes::now();
        row.edit(sent);
        const ServerOrderDesk::Outcome out =
            ServerOrderDesk::receive(Pack::fromJson(PackTools::wireText(
                PackTools::submission(sent, QStringLiteral("T1"), DateTimes::now(), older), QStringLiteral("1234"))));
        EXPECT_EQ(out.verdict, row.taken ? ServerOrderDesk::Verdict::accepted : ServerOrderDesk::Verdict::outdated);
        if (!row.taken)
            EXPECT_EQ(stored(id)->toJson(), before.toJson());
    }
}

namespace {
QStringList names(const Order &o)
{
    QStringList out;
    for (const Item &i : o.items)
        out << i.itemName;
    return out;
}
const QString tea = QStringLiteral("چای");
const QString cake = QStringLiteral("کیک");
const QString water = QStringLiteral("آب");
} // namespace

// The waiter's edit, kept without being sent (the password not typed yet), stays when the
// till saves the order or another device's edit of it is confirmed: the till's copy
// beside it follows, the edit is not taken for confirmed, and sent it is refused as made
// on an older copy, with the stored order brought and the edit's own lines kept beside it.
TEST_F(LanTwoHandsTest, AnUnsentEditOutlivesAnotherHandsChangeAndIsRefusedNotLost)
{
    for (const bool fromDevice : {false, true}) {
        SCOPED_TRACE(fromDevice ? "another device's edit is confirmed" : "the till saves");
        refusals.clear();
        int confirmations = 0;
        const auto counting = QObject::connect(&ClientProvider::instance(), &ClientProvider::orderConfirmed,
                                               [&](const Order &) { ++confirmations; });
        ClientProvider::instance().setStaffPassword(QStringLiteral("1234"));
        const QString id = saveOnDevice(QString(), addTea);
        ASSERT_EQ(confirmations, 1);

        ClientProvider::instance().clearStaffPassword();
        OrderEditorState edit(std::make_shared<Order>(*copyOnDevice(id)));
        addWater(edit);
        ASSERT_EQ(WaiterOrderSaver::save(edit), WaiterOrderSaver::Result::noPassword);

        const Order held = *stored(id);
        if (fromDevice) {
            SecondDevice b(port);
            Order fromB = held;
            fromB.items.append(line(cake, 1, 100000));
            fromB.modifiedDate = DateTimes::now();
            b.send(fromB, held.modifiedDate);
            ASSERT_TRUE(waitUntil([&] { return stored(id)->items.size() == 2; }, 8000));
        } else {
            saveAtTheTill(id, addCake);
        }
        // The device hears it: the till's copy beside the edit follows, the edit stays.
        ASSERT_TRUE(waitUntil([&] {
            const auto till = KeptOrder::tillCopy(*kept(id));
            return till && till->items.size() == 2;
        }, 8000));
        EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::notSent);
        EXPECT_EQ(names(*copyOnDevice(id)), (QStringList{tea, water}));
        EXPECT_TRUE(KeptOrder::tillChangedSinceEdit(*kept(id)));
        EXPECT_EQ(confirmations, 1) << "another hand's change was told as this device's confirmation";

        // Sent: refused as made on an older copy; nothing of the other hand's change is lost.
        ClientProvider::instance().setStaffPassword(QStringLiteral("1234"));
        OrderEditorState again(std::make_shared<Order>(*copyOnDevice(id)));
        ASSERT_EQ(WaiterOrderSaver::save(again), WaiterOrderSaver::Result::sent);
        ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000));
        EXPECT_EQ(refusals, QStringList{PackTools::outdatedText()});
        EXPECT_EQ(names(*stored(id)), (QStringList{tea, cake}));
        EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::outdated);
        expectCopyEqualsStored(id);
        ASSERT_TRUE(KeptOrder::refusedEdit(*kept(id)));
        EXPECT_EQ(names(*KeptOrder::refusedEdit(*kept(id))), (QStringList{tea, water}));
        EXPECT_EQ(confirmations, 1);
        QObject::disconnect(counting);
    }
}

// A device away while the till changes and deletes its orders is told, once connected
// with its waiter known, where each order it keeps stands: the stored copy, or deleted.
// An edit it kept offline stays, beside the till's word; a new order whose send never
// reached the till is the device's own unsent order again and lands once. Another
// waiter's order is not told,
// and no other device hears the answers.
TEST_F(LanTwoHandsTest, AReconnectedDeviceIsToldWhereEachOrderItKeepsStands)
{
    const QString changed = saveOnDevice(QString(), addTea);
    const QString deleted = saveOnDevice(QString(), addTea);
    const QString same = saveOnDevice(QString(), addTea);
    const QString editGone = saveOnDevice(QString(), addTea);
    // Another waiter's order of which this device keeps an older copy.
    const auto reza = storeStaff(QStringLiteral("reza"), QStringLiteral("9999"));
    auto theirs = storeOrder({line(tea, 1, 30000), line(cake, 1, 100000)}, 9);
    theirs->user = reza->withoutCredential();
    YurnBoxes::getOrders().put(theirs->orderId.toStdString(), theirs);
    Order theirCopy = *theirs;
    theirCopy.items.removeLast();
    theirCopy.isChecked = true;
    Pack theirEnvelope = PackTools::submission(theirCopy, QStringLiteral("T1"), DateTimes::now());
    YurnBoxes::getPack().put(theirs->orderId.toStdString(), std::make_shared<Pack>(theirEnvelope));

    ASSERT_NO_FATAL_FAILURE(disconnect());
    OrderEditorState offline(std::make_shared<Order>(*copyOnDevice(editGone)));
    addWater(offline);
    ASSERT_EQ(WaiterOrderSaver::save(offline), WaiterOrderSaver::Result::notConnected);
    OrderEditorState fresh;
    addTea(fresh);
    ASSERT_EQ(WaiterOrderSaver::save(fresh), WaiterOrderSaver::Result::notConnected);
    const QString lost = fresh.orderId();
    Pack sent = *kept(lost); // went out, and the link dropped before the till read it
    sent.message = QStringLiteral("سفارش ارسال شد");
    YurnBoxes::getPack().put(lost.toStdString(), std::make_shared<Pack>(sent));

    saveAtTheTill(changed, addCake);
    StockedSave::deleteOrder(deleted, true);
    StockedSave::deleteOrder(editGone, true);
    auto other = peer(port);
    ASSERT_TRUE(link());
    ASSERT_TRUE(waitUntil([&] {
        return copyOnDevice(changed)->items.size() == 2 && PackTools::orderState(*kept(deleted)) == PackTools::OrderState::deleted
               && KeptOrder::tillDeleted(*kept(editGone));
    }, 8000));
    EXPECT_EQ(PackTools::orderState(*kept(changed)), PackTools::OrderState::confirmed);
    EXPECT_EQ(kept(changed)->message, PackTools::tillChangedText());
    expectCopyEqualsStored(changed);
    EXPECT_EQ(PackTools::orderState(*kept(same)), PackTools::OrderState::confirmed);
    expectCopyEqualsStored(same);
    EXPECT_EQ(PackTools::orderState(*kept(editGone)), PackTools::OrderState::notSent);
    EXPECT_EQ(names(*copyOnDevice(editGone)), (QStringList{tea, water}));
    ASSERT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(lost)) == PackTools::OrderState::notSent; }, 8000));
    EXPECT_FALSE(KeptOrder::tillDeleted(*kept(lost)));
    EXPECT_EQ(copyOnDevice(theirs->orderId)->items.size(), 1) << "another waiter's order was told";
    pump(50);
    EXPECT_TRUE(other->ofType(PackTools::stateType()).isEmpty());

    // Sent again unchanged, the order the till never received lands once.
    saveOnDevice(lost, [](OrderEditorState &) {});
    EXPECT_EQ(PackTools::orderState(*kept(lost)), PackTools::OrderState::confirmed);
    EXPECT_NE(stored(lost), nullptr);
    int landed = 0;
    for (const auto &o : YurnBoxes::getOrders().values())
        landed += o && o->orderId == lost ? 1 : 0;
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
}

// The question of where orders stand is checked as an order is: a wrong password gets no
// answer and counts as a wrong guess; a question of more orders than allowed is refused
// whole, and the server goes on.
TEST_F(LanTwoHandsTest, TheQuestionOfWhereOrdersStandIsCheckedAsAnOrderIs)
{
    const QString id = saveOnDevice(QString(), addTea);
    auto device = peer(port);
    const User copy = deviceCopy(*staff);
    const auto ask = [&](const QStringList &orderIds, const QString &password) {
        const Pack q = OrderStates::question(orderIds, copy, QStringLiteral("T9"), DateTimes::now());
        device->send(PackTools::wireText(q, password).toUtf8());
    };
    ask({id}, QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return !device->ofType(QStringLiteral("respond")).isEmpty(); }, 8000));
    EXPECT_EQ(device->ofType(QStringLiteral("respond")).first().message, ServerOrderDesk::rejectionText());
    EXPECT_TRUE(device->ofType(PackTools::stateType()).isEmpty());

    // One order id more than a question may carry (the device never asks so many at once).
    QStringList many;
    for (int i = 0; i < OrderStates::maxIds; ++i)
        many << QStringLiteral("o%1").arg(i);
    Pack tooMany = OrderStates::question(many, copy, QStringLiteral("T9"), DateTimes::now());
    JsonMap text = JsonFields::parseObject(tooMany.object->first().toString());
    text["orderIds"].push_back("o-extra");
    tooMany.object = QVariantList{JsonFields::dump(text)};
    device->send(PackTools::wireText(tooMany, QStringLiteral("1234")).toUtf8());
    ask({id, QStringLiteral("never-stored")}, QStringLiteral("1234"));
    ASSERT_TRUE(waitUntil([&] { return device->ofType(PackTools::stateType()).size() == 2; }, 8000)) << [&] {
        QStringList types;
        for (int i = 0; i < device->received.size(); ++i)
            types << device->pack(i).type.value_or(QString()) + QLatin1Char(':') + device->pack(i).packId;
        return types.join(QLatin1Char(' ')).toStdString();
    }();
    pump(50);
    const QList<Pack> answers = device->ofType(PackTools::stateType());
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].packId, id);
    EXPECT_EQ(PackTools::packToOrder(answers[0])->items.size(), 1);
    EXPECT_FALSE(answers[0].toJson().contains(QStringLiteral("1234")));
    EXPECT_EQ(answers[1].packId, QStringLiteral("never-stored"));
    EXPECT_FALSE(PackTools::packToOrder(answers[1]));
    EXPECT_EQ(answers[1].message, PackTools::notStoredText());
}

// Another device's confirmation of the order arrives while this device's edit of it waits
// for its password check: it is not the answer to that send. The send's own answer (a
// refusal: the order changed) comes after it and is told.
TEST_F(LanTwoHandsTest, AnotherDevicesConfirmationIsNotTakenForTheAnswerToThisDevicesSend)
{
    const QString id = saveOnDevice(QString(), addTea);
    const Order opened = *copyOnDevice(id);
    // Wrong guesses from this address: the next check from it waits.
    LanTimings::current().guessDelay = 1500;
    auto guesser = peer(port);
    for (int i = 0; i < LanTimings::current().freeGuesses; ++i) {
        Order guess = opened;
        guess.orderId = newRecordId();
        guess.user = deviceCopy(*staff);
        guesser->send(orderWire(guess, QStringLiteral("wrong%1").arg(i)));
    }
    ASSERT_TRUE(waitUntil([&] { return guesser->ofType(QStringLiteral("respond")).size() >= LanTimings::current().freeGuesses; }, 8000));

    OrderEditorState mine(std::make_shared<Order>(opened));
    addWater(mine);
    ASSERT_EQ(WaiterOrderSaver::save(mine), WaiterOrderSaver::Result::sent);
    ASSERT_TRUE(waitUntil([&] { return ClientProvider::instance().checkWaitLeft(id).has_value(); }, 8000));

    // Meanwhile another device's edit is stored and confirmed to every device.
    Order fromB = opened;
    fromB.items.append(line(cake, 1, 100000));
    fromB.modifiedDate = DateTimes::now();
    fromB.user = deviceCopy(*staff);
    const Pack b = PackTools::submission(fromB, QStringLiteral("B"), DateTimes::now(), opened.modifiedDate);
    ServerProvider::instance().onData(Pack::fromJson(PackTools::wireText(b, QStringLiteral("1234"))));
    ASSERT_TRUE(waitUntil([&] {
        const auto till = KeptOrder::tillCopy(*kept(id));
        return till && till->items.size() == 2;
    }, 8000));
    EXPECT_TRUE(ClientProvider::instance().isAwaiting(id)) << "another device's confirmation was taken for this send's answer";

    ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000));
    EXPECT_EQ(refusals, QStringList{PackTools::outdatedText()});
    EXPECT_EQ(names(*stored(id)), (QStringList{tea, cake}));
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::outdated);
    ASSERT_TRUE(KeptOrder::refusedEdit(*kept(id)));
    EXPECT_EQ(names(*KeptOrder::refusedEdit(*kept(id))), (QStringList{tea, water}));
}

// The cashier deletes a date range of orders while two devices are connected: each
// device hears of every order the range deleted (this device's cards say deleted at once,
// the other gets the deletion of each), and of none outside the range.
TEST_F(LanTwoHandsTest, TheTillsRangeDeleteReachesEveryConnectedDevice)
{
    QStringList toldDeleted;
    QObject::connect(&ClientProvider::instance(), &ClientProvider::orderChangedAtTill, [&](const Order &o, bool deleted) {
        if (deleted)
            toldDeleted << o.orderId;
    });
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << saveOnDevice(QString(), addTea);
    // One of the device's orders, taken days before the range.
    const QString before = saveOnDevice(QString(), addTea);
    auto old = stored(before);
    old->orderDate = DateTimes::local(2020, 1, 1, 12);
    YurnBoxes::getOrders().put(before.toStdString(), old);
    auto other = peer(port);

    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_EQ(StorageTools::deleteOrders(now.addDays(-1), now.addDays(1)), 3);
    for (const QString &id : ids)
        ASSERT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(id)) == PackTools::OrderState::deleted; }, 8000))
            << "a card still says confirmed";
    ASSERT_TRUE(waitUntil([&] { return other->ofType(PackTools::deletedType()).size() >= 3; }, 8000));
    pump(50);
    QStringList heard;
    for (const Pack &p : other->ofType(PackTools::deletedType()))
        heard << p.packId;
    heard.sort();
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(heard, sorted);
    toldDeleted.sort();
    EXPECT_EQ(toldDeleted, sorted);
    EXPECT_EQ(PackTools::orderState(*kept(before)), PackTools::OrderState::confirmed);
    EXPECT_NE(stored(before), nullptr);
}

// A range deletion cut before its first batch is finished at the next start, while no
// device is connected. A device that connects then asks where its orders stand, and its
// cards say deleted at once, also the one whose answer was lost, before any send of it
// is refused.
TEST_F(LanTwoHandsTest, ARangeDeletionFinishedAtStartIsToldToADeviceThatAsks)
{
    QStringList toldDeleted;
    QObject::connect(&ClientProvider::instance(), &ClientProvider::orderChangedAtTill, [&](const Order &o, bool deleted) {
        if (deleted)
            toldDeleted << o.orderId;
    });
    const QString confirmed = saveOnDevice(QString(), addTea);
    OrderEditorState fresh;
    addTea(fresh);
    ASSERT_EQ(WaiterOrderSaver::save(fresh), WaiterOrderSaver::Result::sent);
    const QString lost = fresh.orderId();
    const Pack unanswered = *kept(lost);
    ASSERT_TRUE(waitUntil([&] { return answered(lost) && stored(lost); }, 8000));
    ASSERT_NO_FATAL_FAILURE(disconnect());
    YurnBoxes::getPack().put(lost.toStdString(), std::make_shared<Pack>(unanswered)); // its answer was lost
    ASSERT_EQ(PackTools::liveState(*kept(lost), false), PackTools::OrderState::unconfirmed);

    {
        // Cut before its first batch: its intention alone is recorded.
        JsonMap args = JsonMap::object();
        args["kind"] = int(StorageTools::Kind::orders);
        args["range"] = "today";
        args["keys"] = JsonMap::array({confirmed.toStdString(), lost.toStdString()});
        LargeWrite cut("range-delete", "range-delete:2:0:86400000", args, 2);
    }
    testing_store::drainEvents();
    StartUp::shutdown();
    AppProviders::reset();
    ASSERT_TRUE(startUp.run()) << startUp.stopMessageEnglish().toStdString();
    AppProviders::user().setUser(deviceCopy(*staff));
    ASSERT_EQ(stored(confirmed), nullptr);
    ASSERT_EQ(stored(lost), nullptr);

    ASSERT_TRUE(link());
    for (const QString &id : {confirmed, lost})
        EXPECT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(id)) == PackTools::OrderState::deleted; }, 8000))
            << "the card does not say deleted";
    EXPECT_EQ(names(*copyOnDevice(lost)), QStringList{tea});
    toldDeleted.sort();
    QStringList both{confirmed, lost};
    both.sort();
    EXPECT_EQ(toldDeleted, both);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
}

// The answer to where an order stands says what the till holds: deleted for an order the
// till deleted, not stored for one it never had, and that the till changed the order only
// where the stored order is not the copy the device names. A question whose named copies
// do not read is refused whole. The other connected device hears none of it.
TEST_F(LanTwoHandsTest, TheStateAnswerSaysDeletedAndTheTillsChangeOnlyWhereTrue)
{
    const QString untouched = saveOnDevice(QString(), addTea);
    const QString changed = saveOnDevice(QString(), addTea);
    const QString unnamed = saveOnDevice(QString(), addTea);
    const QString gone = saveOnDevice(QString(), addTea);
    const DateTime copyOfChanged = stored(changed)->modifiedDate;
    saveAtTheTill(changed, addCake);
    StockedSave::deleteOrder(gone, true);
    auto asking = peer(port);
    auto other = peer(port);
    const User copy = deviceCopy(*staff);
    const QStringList ids{untouched, changed, unnamed, gone, QStringLiteral("never-stored")};
    const QHash<QString, DateTime> copies{
        {untouched, stored(untouched)->modifiedDate}, {changed, copyOfChanged}, {gone, copyOfChanged}};

    Pack bad = OrderStates::question(ids, copy, QStringLiteral("T9"), DateTimes::now(), copies);
    JsonMap text = JsonFields::parseObject(bad.object->first().toString());
    text["copies"][untouched.toStdString()] = 12;
    bad.object = QVariantList{JsonFields::dump(text)};
    asking->send(PackTools::wireText(bad, QStringLiteral("1234")).toUtf8());
    const Pack q = OrderStates::question(ids, copy, QStringLiteral("T9"), DateTimes::now(), copies);
    asking->send(PackTools::wireText(q, QStringLiteral("1234")).toUtf8());
    ASSERT_TRUE(waitUntil([&] { return asking->ofType(PackTools::stateType()).size() >= ids.size(); }, 8000));
    pump(50);

    struct Expected {
        QString id;
        QString message;
        bool carriesOrder;
    };
    const QList<Expected> expected = {
        {untouched, PackTools::storedStateText(), true},
        {changed, PackTools::tillChangedText(), true},
        {unnamed, PackTools::storedStateText(), true},
        {gone, PackTools::deletedText(), false},
        {QStringLiteral("never-stored"), PackTools::notStoredText(), false},
    };
    const QList<Pack> answers = asking->ofType(PackTools::stateType());
    ASSERT_EQ(answers.size(), expected.size()) << "the question whose copies do not read was answered";
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id.toStdString());
        EXPECT_EQ(answers[i].packId, expected[i].id);
        EXPECT_EQ(answers[i].message, expected[i].message);
        EXPECT_EQ(PackTools::packToOrder(answers[i]).has_value(), expected[i].carriesOrder);
    }
    EXPECT_TRUE(other->ofType(PackTools::stateType()).isEmpty());
}

// A device that reconnects names the copy it holds of each order: the answers it logs say
// the till changed an order only where it did.
TEST_F(LanTwoHandsTest, AReconnectedDeviceHearsTheTillChangedOnlyTheOrderItChanged)
{
    const QString untouched = saveOnDevice(QString(), addTea);
    const QString changed = saveOnDevice(QString(), addTea);
    ASSERT_NO_FATAL_FAILURE(disconnect());
    saveAtTheTill(changed, addCake);
    ASSERT_TRUE(link());
    const auto stateLines = [] {
        QHash<QString, QString> out;
        for (const LanLogLine &l : ClientProvider::instance().log())
            if (l.pack.type == PackTools::stateType())
                out.insert(l.pack.packId, l.pack.message.value_or(QString()));
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return stateLines().size() == 2; }, 8000));
    EXPECT_EQ(stateLines().value(untouched), PackTools::storedStateText());
    EXPECT_EQ(stateLines().value(changed), PackTools::tillChangedText());
    ASSERT_TRUE(waitUntil([&] { return copyOnDevice(changed)->items.size() == 2; }, 8000));
    EXPECT_EQ(kept(changed)->message, PackTools::tillChangedText());
}

namespace {
// `count` orders the device keeps as confirmed, which the till deleted while it was away;
// their ids.
QStringList keepOrdersTheTillDeleted(int count, const User &waiter)
{
    QStringList ids;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Pack>>> packs;
    std::vector<yurn::Key> keys;
    for (int i = 0; i < count; ++i) {
        Order o;
        o.orderId = newRecordId();
        o.billNumber = 1000 + i;
        o.tableNumber = 1 + i % 20;
        o.isChecked = true;
        o.user = waiter;
        o.items = {line(tea, 1, 30000)};
        Pack p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
        p.message = ServerOrderDesk::confirmationText(*o.billNumber);
        ids << o.orderId;
        keys.push_back(o.orderId.toStdString());
        packs.emplace_back(o.orderId.toStdString(), std::make_shared<Pack>(p));
    }
    YurnBoxes::getPack().putAll(packs);
    DeletedOrders::remember(keys);
    return ids;
}
} // namespace

// A device keeping more orders than one question may name (520, 1,200), all deleted at the
// till while it was away, connects with a mistyped password, then the right one: every
// card says deleted, not only the last question's. The mistyped password cost the till
// one wrong guess, not one per question, and its questions sent together were refused
// at once, not each after the wait a wrong guess sets. As on a slow machine, where each
// question is cut short by its slice: one order a question.
TEST_F(LanTwoHandsTest, EveryOrderOfADeviceKeepingManyIsAskedAfterAWrongThenARightPassword)
{
    LanTimings &t = LanTimings::current();
    t.freeGuesses = 1;
    t.guessDelay = 100;
    t.askSlice = 0;
    ClientProvider &client = ClientProvider::instance();
    const auto waitNotices = [&] {
        return std::count_if(client.log().cbegin(), client.log().cend(),
                             [](const LanLogLine &l) { return l.pack.type == QStringLiteral("wait"); });
    };
    for (const int count : {520, 1200}) {
        SCOPED_TRACE(count);
        ASSERT_NO_FATAL_FAILURE(disconnect());
        const QStringList ids = keepOrdersTheTillDeleted(count, deviceCopy(*staff));
        const QSet<QString> idSet(ids.cbegin(), ids.cend());
        const auto deletedCards = [&] {
            int n = 0;
            for (const Pack &p : PackTools::storedOrderPacks())
                n += idSet.contains(p.packId) && PackTools::orderState(p) == PackTools::OrderState::deleted ? 1 : 0;
            return n;
        };
        // Counting reads every kept order: counted at every turn, it would leave a slow
        // machine little time for the answers.
        QElapsedTimer sinceCounted;
        sinceCounted.start();
        const auto allDeleted = [&] {
            if (sinceCounted.elapsed() < 250)
                return false;
            sinceCounted.restart();
            return deletedCards() == count;
        };

        const auto noticesBefore = waitNotices();
        client.setStaffPassword(QStringLiteral("12345"));
        ASSERT_TRUE(link());
        ASSERT_TRUE(waitUntil([&] { return !client.hasStaffPassword(); }, 10000)) << "the mistyped password was not refused";
        pump(300); // what is still on the wire arrives
        ASSERT_TRUE(waitUntil([&] { return ServerProvider::instance().pendingCount() == 0; }, 60000))
            << ServerProvider::instance().pendingCount() << " questions of the mistyped password still wait";
        EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), t.guessDelay)
            << "more than one wrong guess counted";
        // One question may cross the refusal on the wire; it alone waits.
        EXPECT_LE(waitNotices() - noticesBefore, 1) << "the mistyped password's own questions waited";
        EXPECT_EQ(deletedCards(), 0);

        client.setStaffPassword(QStringLiteral("1234"));
        client.askOrderStates();
        EXPECT_TRUE(waitUntil(allDeleted, 60000));
        EXPECT_EQ(deletedCards(), count);
        EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), 0);
        EXPECT_TRUE(client.hasStaffPassword());
    }
}

// A device asks about the orders it keeps a slice of the window's time at a time: a
// question cut short by its slice leaves the rest to the questions after it, and every
// order is asked and looked at once (at the shortest slice, one order a question), all of
// them at once with a password the till has not answered yet.
TEST_F(LanTwoHandsTest, QuestionsCutShortByTheirSliceAskEveryKeptOrderOnce)
{
    ASSERT_NO_FATAL_FAILURE(disconnect());
    LanTimings::current().askSlice = 0;
    const int count = 6;
    const QStringList ids = keepOrdersTheTillDeleted(count, deviceCopy(*staff));
    const qsizetype before = ClientProvider::instance().log().size();
    ASSERT_TRUE(link());
    const auto deletedCards = [&] {
        int n = 0;
        for (const Pack &p : PackTools::storedOrderPacks())
            n += ids.contains(p.packId) && PackTools::orderState(p) == PackTools::OrderState::deleted ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return deletedCards() == count; }, 10000)) << deletedCards() << " of " << count;
    pump(100);
    // Every question went out before the first answer came: a password not proven yet
    // does not hold the rest back for a round of answers.
    int questions = 0, beforeAnswers = 0;
    bool answered = false;
    const QList<LanLogLine> &log = ClientProvider::instance().log();
    for (qsizetype i = before; i < log.size(); ++i) {
        answered = answered || log.at(i).pack.type == PackTools::stateType();
        if (log.at(i).pack.type == PackTools::askType()) {
            ++questions;
            beforeAnswers += answered ? 0 : 1;
        }
    }
    EXPECT_EQ(questions, count);
    EXPECT_EQ(beforeAnswers, count);
    // Each question went on from where the one before it stopped: a round looked at each
    // kept order once (and once more in the round the first answer asks, which skips
    // those asked), never at every kept order again for each question.
    EXPECT_LE(ClientProvider::instance().keptLookedAt(), std::size_t(2 * count));
}

// The question of a refused password is asked again by the first send of this device the
// till confirms: its password proves the waiter.
TEST_F(LanTwoHandsTest, AConfirmedSendAsksWhatARefusedQuestionLeftUnasked)
{
    const QString changed = saveOnDevice(QString(), addTea);
    ASSERT_NO_FATAL_FAILURE(disconnect());
    saveAtTheTill(changed, addCake);
    ClientProvider &client = ClientProvider::instance();
    client.setStaffPassword(QStringLiteral("12345"));
    ASSERT_TRUE(link());
    ASSERT_TRUE(waitUntil([&] { return !client.hasStaffPassword(); }, 8000));
    client.setStaffPassword(QStringLiteral("1234")); // typed, not asked with
    pump(100);
    EXPECT_EQ(names(*copyOnDevice(changed)), QStringList{tea});

    saveOnDevice(QString(), addWater);
    EXPECT_TRUE(waitUntil([&] { return names(*copyOnDevice(changed)) == (QStringList{tea, cake}); }, 8000))
        << names(*copyOnDevice(changed)).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(PackTools::orderState(*kept(changed)), PackTools::OrderState::confirmed);
}

// The device keeps an order of the staff user reza beside its own; the till adds a cake to
// it and deletes another of his while the device is away. Asked as ali, the till tells
// the deletion but nothing of where reza's other order stands: that one is not said to
// be confirmed. Reza's name and password ask about it again, and it is brought up to date.
TEST_F(LanTwoHandsTest, AnotherWaitersOrderIsAskedAgainAsHimAndNotSaidConfirmedMeanwhile)
{
    const QString mine = saveOnDevice(QString(), addTea);
    const auto reza = storeStaff(QStringLiteral("reza"), QStringLiteral("9999"));
    const auto keepTheirs = [&](const QList<Item> &atTill) {
        auto theirs = storeOrder(atTill, 19);
        theirs->user = reza->withoutCredential();
        YurnBoxes::getOrders().put(theirs->orderId.toStdString(), theirs);
        Order copy = *theirs;
        copy.items = {atTill.first()};
        copy.isChecked = true;
        Pack envelope = PackTools::submission(copy, QStringLiteral("T1"), DateTimes::now());
        envelope.message = ServerOrderDesk::confirmationText(19);
        YurnBoxes::getPack().put(theirs->orderId.toStdString(), std::make_shared<Pack>(envelope));
        return theirs->orderId;
    };
    const QString theirs = keepTheirs({line(tea, 1, 30000), line(cake, 1, 874000)});
    const QString theirsGone = keepTheirs({line(tea, 1, 30000)});
    ASSERT_NO_FATAL_FAILURE(disconnect());
    StockedSave::deleteOrder(theirsGone, true);

    ClientProvider &client = ClientProvider::instance();
    ASSERT_TRUE(link());
    ASSERT_TRUE(waitUntil([&] { return client.passedOver(theirs); }, 8000));
    EXPECT_EQ(PackTools::liveState(*kept(theirs), false, client.passedOver(theirs)), PackTools::OrderState::unasked);
    EXPECT_EQ(names(*copyOnDevice(theirs)), QStringList{tea});
    EXPECT_TRUE(waitUntil([&] { return PackTools::orderState(*kept(theirsGone)) == PackTools::OrderState::deleted; }, 8000));
    EXPECT_FALSE(client.passedOver(mine));
    EXPECT_EQ(PackTools::liveState(*kept(mine), false, client.passedOver(mine)), PackTools::OrderState::confirmed);

    AppProviders::user().setUser(deviceCopy(*reza));
    client.setStaffPassword(QStringLiteral("9999"));
    client.askOrderStates();
    ASSERT_TRUE(waitUntil([&] { return names(*copyOnDevice(theirs)) == (QStringList{tea, cake}); }, 8000))
        << names(*copyOnDevice(theirs)).join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(client.passedOver(theirs));
    EXPECT_EQ(PackTools::orderState(*kept(theirs)), PackTools::OrderState::confirmed);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('|')).toStdString();
}

// A device whose right password is reza's sends an edit of ali's stored order: the till
// refuses it as another waiter's, to that device alone, naming its send; nothing is
// stored and no wrong guess is counted. The order-taker keeps the password, and its card
// keeps the till's number and says refused for that reason.
TEST_F(LanTwoHandsTest, AnEditOfAnotherWaitersOrderIsRefusedAsHisNotAsAWrongPassword)
{
    LanTimings::current().freeGuesses = 1;
    const QString id = saveOnDevice(QString(), addTea);
    const Order before = *stored(id);
    const auto reza = storeStaff(QStringLiteral("reza"), QStringLiteral("9999"));

    auto device = peer(port);
    auto other = peer(port);
    Order edit = before;
    edit.items.append(line(cake, 1, 100000));
    edit.user = deviceCopy(*reza);
    edit.isChecked = false;
    edit.modifiedDate = DateTimes::now();
    const Pack sent = PackTools::submission(edit, QStringLiteral("T9"), DateTimes::now(), before.modifiedDate);
    device->send(PackTools::wireText(sent, QStringLiteral("9999")).toUtf8());
    ASSERT_TRUE(waitUntil([&] { return !device->ofType(QStringLiteral("respond")).isEmpty(); }, 8000));
    const Pack refusal = device->ofType(QStringLiteral("respond")).first();
    EXPECT_EQ(refusal.message, PackTools::otherOwnerText());
    EXPECT_EQ(refusal.packId, id);
    EXPECT_TRUE(PackTools::sameMoment(refusal.date, sent.date));
    pump(50);
    for (const Pack &p : other->ofType(QStringLiteral("respond")))
        EXPECT_NE(p.packId, id) << "told to another device";
    EXPECT_EQ(stored(id)->toJson(), before.toJson());
    EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), 0) << "counted as a wrong guess";

    // This device, its waiter reza now, sends such an edit.
    ClientProvider &client = ClientProvider::instance();
    AppProviders::user().setUser(deviceCopy(*reza));
    client.setStaffPassword(QStringLiteral("9999"));
    const Pack mine = PackTools::submission(edit, QStringLiteral("T1"), DateTimes::now(), before.modifiedDate);
    Pack keptMine = mine;
    KeptOrder::setTillSide(keptMine, KeptOrder::tillSide(*kept(id)));
    YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(keptMine));
    ASSERT_TRUE(client.sendPack(mine));
    ASSERT_TRUE(waitUntil([&] { return answered(id); }, 8000)) << [&] {
        QStringList lines;
        for (const LanLogLine &l : client.log())
            lines << l.pack.type.value_or(QString()) + QLatin1Char(':') + l.pack.packId + QLatin1Char(':') + l.pack.message.value_or(QString());
        return lines.join(QLatin1Char('\n')).toStdString();
    }();
    EXPECT_EQ(refusals, QStringList{PackTools::otherOwnerText()});
    EXPECT_TRUE(client.hasStaffPassword()) << "the right password was forgotten";
    EXPECT_EQ(PackTools::orderState(*kept(id)), PackTools::OrderState::refused);
    ASSERT_TRUE(KeptOrder::tillCopy(*kept(id)));
    EXPECT_EQ(KeptOrder::tillCopy(*kept(id))->billNumber, before.billNumber);
    EXPECT_EQ(WaiterOrderSaver::ownerOf(kept(id)).value_or(QString()), QStringLiteral("ali"));
    EXPECT_EQ(stored(id)->toJson(), before.toJson());
}
