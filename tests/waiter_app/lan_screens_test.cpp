#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>

#include "../screens/orders/order_fixture.h"
#include "../screens/shell_fixture.h"
#include "../services/lan/lan_fixture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_text_field.h"
#include "constants/error_handler.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/setting/server_screen/local_server_screen.h"
#include "providers/user_provider.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "services/lan/local_address.h"
#include "services/lan/pack_log_model.h"
#include "waiter_app/panels/waiter_order_info_panel.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "waiter_app/services/waiter_settings.h"
#include "waiter_app/waiter_add_order_screen.h"
#include "waiter_app/waiter_app_setting_screen.h"
#include "waiter_app/waiter_home_screen.h"
#include "waiter_app/waiter_network_screen.h"

using namespace order_fixture;
using lan_fixture::waitUntil;

namespace {

class LanScreensTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
        LanTimings &t = LanTimings::current();
        t.examineDelay = 20;
        t.pushPause = 60;
        t.stopWait = 40;
    }
    void TearDown() override
    {
        nav.reset();
        ClientProvider::reset();
        ServerProvider::reset();
        LanTimings::reset();
        ShellTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    Pack keep(const QString &id, std::int64_t number, std::int64_t table, int minutesAgo)
    {
        Order o;
        o.orderId = id;
        o.billNumber = number;
        o.tableNumber = table;
        o.modifiedDate = DateTimes::fromQDateTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        const Pack p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
        YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(p));
        return p;
    }
};

QStringList ids(const std::vector<Pack> &packs)
{
    QStringList out;
    for (const Pack &p : packs)
        out << p.packId;
    return out;
}

} // namespace

TEST(LocalAddressTest, PicksThePrivateAddressOfTheFirstInterfaceThatHasOne)
{
    auto a = [](const char *s) { return QHostAddress(QString::fromLatin1(s)); };
    struct Row {
        const char *name;
        QList<QList<QHostAddress>> interfaces;
        QString expected;
    };
    const QList<Row> table = {
        {"loopback skipped", {{a("127.0.0.1")}, {a("192.168.1.20")}}, QStringLiteral("192.168.1.20")},
        {"public first, private later", {{a("8.8.4.4")}, {a("10.0.0.7")}}, QStringLiteral("10.0.0.7")},
        {"172.16/12 is private", {{a("172.20.1.2")}}, QStringLiteral("172.20.1.2")},
        {"other 172 addresses are not", {{a("172.32.0.1"), a("192.168.0.9")}}, QStringLiteral("192.168.0.9")},
        {"only public: the first", {{a("172.15.0.1")}, {a("8.8.8.8")}}, QStringLiteral("172.15.0.1")},
        {"nothing", {{a("127.0.0.1")}}, QString()},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LocalAddress::choose(row.interfaces), row.expected);
    }
}

TEST(WaiterSettingsTest, DefaultDiscountIsClamped)
{
    EXPECT_EQ(WaiterSettings::clampDiscount(QStringLiteral("150")), QStringLiteral("99"));
    EXPECT_EQ(WaiterSettings::clampDiscount(QStringLiteral("۱۵۰")), QStringLiteral("99"));
    EXPECT_EQ(WaiterSettings::clampDiscount(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_EQ(WaiterSettings::clampDiscount(QStringLiteral("")), QStringLiteral(""));
    EXPECT_EQ(WaiterSettings::clampDiscount(QStringLiteral("12.5")), QStringLiteral("12.5"));
}

TEST_F(LanScreensTest, PackListSearchSortAndProvisionalNumber)
{
    keep(QStringLiteral("a"), 12, 3, 30);
    keep(QStringLiteral("b"), 7, 15, 10);
    Pack noTable = keep(QStringLiteral("c"), 5, 0, 5);
    EXPECT_EQ(ids(PackTools::filterList(PackTools::storedOrderPacks(), QStringLiteral("12"), QStringLiteral("x"))), QStringList{QStringLiteral("a")});
    EXPECT_EQ(ids(PackTools::filterList(PackTools::storedOrderPacks(), QStringLiteral("۱ ۲"), QStringLiteral("x"))), QStringList{QStringLiteral("a")});
    EXPECT_EQ(ids(PackTools::filterList(PackTools::storedOrderPacks(), QStringLiteral("1"), QStringLiteral("شماره فاکتور"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ids(PackTools::filterList(PackTools::storedOrderPacks(), QString(), QStringLiteral("شماره میز"))),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(ids(PackTools::filterList(PackTools::storedOrderPacks(), QString(), QStringLiteral("تاریخ ویرایش"))),
              (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(PackTools::getOrderNumber(), 13);
    EXPECT_EQ(PackTools::nextNumber({}), 1);
}

TEST_F(LanScreensTest, WaiterHomeListsSearchesAndShowsEmptyText)
{
    auto *home = open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"));
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->shownPacks().empty());
    EXPECT_FALSE(home->emptyLabel()->isHidden());
    EXPECT_EQ(home->emptyLabel()->text(), QStringLiteral("سفارشی یافت نشد!"));
    keep(QStringLiteral("a"), 12, 3, 30);
    keep(QStringLiteral("b"), 7, 4, 10);
    ASSERT_TRUE(waitUntil([&] { return home->shownPacks().size() == 2; }));
    EXPECT_TRUE(home->emptyLabel()->isHidden());
    EXPECT_EQ(home->model()->rowCount(), 2);
    home->setSearch(QStringLiteral("12"));
    EXPECT_EQ(ids(home->shownPacks()), QStringList{QStringLiteral("a")});
    home->setSearch(QStringLiteral("99"));
    EXPECT_FALSE(home->emptyLabel()->isHidden());

    // The details panel deletes the device's copy only.
    home->setSearch(QString());
    home->openInfo(0);
    auto *panel = home->window()->findChild<WaiterOrderInfoPanel *>();
    ASSERT_NE(panel, nullptr);
    const QString id = home->shownPacks()[0].packId;
    panel->deletePack();
    ASSERT_TRUE(waitUntil([&] { return home->shownPacks().size() == 1; }));
    EXPECT_FALSE(YurnBoxes::getPack().get(id.toStdString()));
}

TEST_F(LanScreensTest, WaiterEditorSavesAnEnvelopeAndSendsIt)
{
    auto *editor = open<WaiterAddOrderScreen>(QStringLiteral("/WaiterAddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    OrderEditorState *state = editor->state();
    EXPECT_EQ(WaiterOrderSaver::save(*state), WaiterOrderSaver::Result::noLines);
    EXPECT_EQ(YurnBoxes::getPack().length(), 0u);

    // Quick add joins lines by item id, not by name.
    Item tea = line(QStringLiteral("چای"), 1, 30000);
    Item other = tea;
    other.itemId = QStringLiteral("another-id");
    state->appendLine(tea);
    state->addToItemList({tea, other});
    ASSERT_EQ(state->lines().size(), 2);
    EXPECT_DOUBLE_EQ(state->lines()[0].quantity, 2);

    // The picked order date reaches the saved order.
    const QDateTime picked(QDate(2026, 2, 3), QTime(9, 0));
    state->setOrderDate(picked);
    state->setTableText(QString());
    EXPECT_EQ(WaiterOrderSaver::save(*state), WaiterOrderSaver::Result::notConnected);
    ASSERT_EQ(YurnBoxes::getPack().length(), 1u);
    const Pack stored = *YurnBoxes::getPack().values().front();
    const Order o = *PackTools::packToOrder(stored);
    EXPECT_EQ(DateTimes::toQDateTime(o.orderDate).date(), picked.date());
    EXPECT_EQ(o.tableNumber, 1);
    EXPECT_TRUE(o.payments.isEmpty());
    EXPECT_EQ(stored.type, QStringLiteral("order"));
    EXPECT_EQ(stored.message, QStringLiteral("سفارش ارسال شد"));
    EXPECT_EQ(stored.packId, o.orderId);
}

TEST_F(LanScreensTest, OrderMadeInTheEditorEndsConfirmedByAServerOfItsOwn)
{
    QTemporaryDir serverDir;
    QProcess server;
    server.start(QStringLiteral(LAN_SERVER_PEER), {serverDir.path()});
    ASSERT_TRUE(server.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }, 10000));
    const quint16 port = quint16(QString::fromUtf8(server.readLine()).trimmed().mid(5).toInt());

    User waiter;
    waiter.userId = QStringLiteral("staff-ali");
    waiter.userName = QStringLiteral("ali");
    waiter.name = QStringLiteral("علی");
    AppProviders::user().activeUser = waiter;
    ClientProvider &client = ClientProvider::instance();
    client.setStaffPassword(QStringLiteral("1234"));
    bool done = false;
    client.connectOrDisconnectClient(QStringLiteral("127.0.0.1"), port, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(client.isConnected());

    auto *editor = open<WaiterAddOrderScreen>(QStringLiteral("/WaiterAddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    editor->state()->appendLine(line(QStringLiteral("چای"), 2, 30000, {ingredient(QStringLiteral("W"), 2)}));
    editor->saveBillOnLocalStorage();
    ASSERT_EQ(YurnBoxes::getPack().length(), 1u);
    const std::string key = YurnBoxes::getPack().keys().front().asString();
    ASSERT_TRUE(waitUntil([&] {
        const auto o = PackTools::packToOrder(*YurnBoxes::getPack().get(key));
        return o && o->isChecked;
    }, 5000));
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get(key))->billNumber, 1);
    server.closeWriteChannel();
    if (!server.waitForFinished(5000))
        server.kill();
}

TEST_F(LanScreensTest, LocalServerScreenStartsStopsAndFiltersItsLog)
{
    ServerProvider::instance().setIpAndPort(QStringLiteral("127.0.0.1"), 4000);
    auto *screen = open<LocalServerScreen>(QStringLiteral("/local-server-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    EXPECT_EQ(screen->addressField()->text(), QStringLiteral("127.0.0.1")); // no detection over a chosen address
    screen->portField()->setText(QStringLiteral("0.5")); // no whole number: 4000
    EXPECT_EQ(screen->portValue(), 4000);
    screen->portField()->setText(QStringLiteral("0"));
    screen->startOrStop();
    EXPECT_FALSE(ServerProvider::instance().isRunning()); // refused: outside 1 to 65535
    // A free port chosen for the test.
    quint16 free = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        free = probe.serverPort();
    }
    screen->portField()->setText(QString::number(free));
    screen->startOrStop();
    ASSERT_TRUE(ServerProvider::instance().isRunning());
    EXPECT_EQ(screen->mainButton()->options().label, QStringLiteral("توقف سرور"));
    ASSERT_TRUE(waitUntil([] { return !ServerProvider::instance().log().isEmpty(); }));
    Pack fromDevice;
    fromDevice.device = QStringLiteral("Tablet-2");
    fromDevice.message = QStringLiteral("user got connected");
    ServerProvider::instance().onData(fromDevice);
    EXPECT_EQ(screen->logModel()->rowCount(), 2);
    EXPECT_EQ(screen->logModel()->packs().first().device, QStringLiteral("Tablet-2")); // newest first
    QTest::keyClicks(screen->filterField()->lineEdit(), QStringLiteral("tablet"));
    EXPECT_EQ(screen->logModel()->rowCount(), 1);
    QTest::keyClicks(screen->filterField()->lineEdit(), QStringLiteral(" nothing like it"));
    EXPECT_EQ(screen->logModel()->rowCount(), 0);
    EXPECT_FALSE(screen->emptyLog()->isHidden());
    EXPECT_EQ(screen->badge()->text(), QStringLiteral("۲"));

    screen->pushLists();
    EXPECT_TRUE(screen->pushButton()->isLoading());
    ASSERT_TRUE(waitUntil([&] { return !screen->pushButton()->isLoading(); }));

    screen->startOrStop();
    ASSERT_TRUE(waitUntil([] { return !ServerProvider::instance().isRunning() && ServerProvider::instance().log().isEmpty(); }));
    EXPECT_EQ(screen->mainButton()->options().label, QStringLiteral("راهاندازی سرور"));
}

TEST_F(LanScreensTest, NetworkAndSettingsScreensKeepTheShopRecord)
{
    Shop shop = ShopRecord::loadOrDefault();
    shop.printerIp = QStringLiteral("10.1.1.9");
    ShopRecord::store(shop);
    {
        auto *net = open<WaiterNetworkScreen>(QStringLiteral("/waiter-setting-screen"));
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->portField()->text(), QStringLiteral("4000"));
        EXPECT_EQ(net->addressField()->text(), QStringLiteral("192.168.1.3"));
        EXPECT_EQ(net->subnetField()->text(), QStringLiteral("192.168.1"));
        EXPECT_EQ(net->stateLabel()->text(), QStringLiteral("کاربر به سرور متصل نشد"));
        net->addressField()->setText(QStringLiteral("127.0.0.1"));
        net->portField()->setText(QStringLiteral("4123"));
        net->saveData();
    }
    EXPECT_EQ(ShopRecord::load()->serverIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ShopRecord::load()->serverPort, 4123);

    auto *settings = open<WaiterAppSettingScreen>(QStringLiteral("/waiter-app-setting-screen"));
    ASSERT_NE(settings, nullptr);
    settings->discountItem()->control()->lineEdit()->setText(QString());
    QTest::keyClicks(settings->discountItem()->control()->lineEdit(), QStringLiteral("150"));
    EXPECT_EQ(settings->discountItem()->text(), QStringLiteral("99"));
    settings->setCurrency(QStringLiteral("تومان"));
    settings->storeInfoShop();
    EXPECT_EQ(ShopRecord::load()->currency, QStringLiteral("تومان"));
    EXPECT_DOUBLE_EQ(ShopRecord::load()->preDiscount, 99);
    EXPECT_EQ(ShopRecord::load()->printerIp, QStringLiteral("10.1.1.9"));
}
