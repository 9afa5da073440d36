#include "waiter_walk_fixture.h"

#include "common/widgets/custom_alert.h"

using namespace waiter_walk;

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

    // The details panel deletes the device's copy only; an order the till never answered
    // is asked about first.
    home->setSearch(QString());
    home->openInfo(0);
    auto *panel = home->window()->findChild<WaiterOrderInfoPanel *>();
    ASSERT_NE(panel, nullptr);
    const QString id = home->shownPacks()[0].packId;
    walk::click(panel->findChild<QWidget *>(QStringLiteral("deletePack")));
    CustomAlert *question = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<CustomAlert *>(w); a && a->isVisible())
                question = a;
        return question != nullptr;
    }));
    EXPECT_EQ(home->shownPacks().size(), 2u);
    walk::click(question->yesButton());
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
    // Kept, not sent: the kept envelope says so (the wire's message is the submission's).
    EXPECT_EQ(stored.message, QStringLiteral("ارسال نشد"));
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
    screen->portField()->setText(QStringLiteral("0.5")); // no whole number: no port, never 4000
    EXPECT_EQ(screen->portValue(), std::nullopt);
    screen->portField()->setText(QStringLiteral("0"));
    EXPECT_EQ(screen->portValue(), std::nullopt);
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
    EXPECT_EQ(screen->logModel()->lines().first().pack.device, QStringLiteral("Tablet-2")); // newest first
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
    EXPECT_EQ(screen->mainButton()->options().label, QStringLiteral("راه‌اندازی سرور"));
}

TEST_F(LanScreensTest, NetworkAndSettingsScreensKeepTheShopRecord)
{
    Shop shop = ShopRecord::loadOrDefault();
    shop.printerIp = QStringLiteral("10.1.1.9");
    ShopRecord::store(shop);
    {
        auto *net = open<WaiterNetworkScreen>(QStringLiteral("/waiter-setting-screen"));
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->portField()->text(), QStringLiteral("۴۰۰۰"));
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
    settings->discountItem()->control()->lineEdit()->setText(QStringLiteral("12"));
    // Above 100 the digit that passes it is refused aloud with the digits before it, never
    // turned into another discount: the one there stays.
    QTest::keyClicks(settings->discountItem()->control()->lineEdit(), QStringLiteral("150"));
    EXPECT_EQ(settings->discountItem()->text(), QStringLiteral("۱۲"));
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->discountItem()->control()->errorText(), QStringLiteral("بیشترین مقدار ۱۰۰ است؛ ۱۲ نگه داشته شد"));
    settings->setCurrency(QStringLiteral("تومان"));
    settings->storeInfoShop();
    EXPECT_EQ(ShopRecord::load()->currency, QStringLiteral("تومان"));
    EXPECT_DOUBLE_EQ(ShopRecord::load()->preDiscount, 12);
    EXPECT_EQ(ShopRecord::load()->printerIp, QStringLiteral("10.1.1.9"));
}


// The waiter sets the user name once, is asked for the password when sending, and the
// order ends confirmed with the cashier's number; until then its card says it waits.
TEST_F(WaiterWalkTest, AnOrderSentWithoutAPasswordAsksForItAndEndsConfirmed)
{
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    auto *dot = child<ActionButton>("waiterNetwork");
    EXPECT_EQ(dot->options().iconColor, QColor(0xE5, 0x39, 0x35)); // red while not connected
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QString());
    EXPECT_EQ(child<ActionButton>("waiterNetwork")->options().iconColor, QColor(0x69, 0xF0, 0xAE));
    // The user name is kept on the device; its id is the device's own.
    ASSERT_TRUE(WaiterOrderSaver::waiter());
    EXPECT_EQ(WaiterOrderSaver::waiter()->userName, QStringLiteral("ali"));
    EXPECT_NE(WaiterOrderSaver::waiter()->userId, QStringLiteral("staff-ali"));

    orderOneTea();
    WaiterLoginPanel *login = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (login = loginPanel()) != nullptr; }));
    EXPECT_EQ(login->userNameField()->text(), QStringLiteral("ali"));
    // Kept already, not sent yet: the card waits.
    ASSERT_EQ(YurnBoxes::getPack().length(), 1u);
    walk::typeText(login->passwordField()->lineEdit(), QStringLiteral("1234"));
    walk::click(login->findChild<QWidget *>(QStringLiteral("loginConfirm")));
    // Answered at once: the confirmation is the message (the sent notice only comes for
    // an order whose answer is late).
    ASSERT_TRUE(waitUntil([&] { return snackHas(QStringLiteral("تایید شد: ") + WaiterOrderListModel::numberInSentence(1)); }, 5000))
        << snackTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(QStringLiteral("تایید شده")); }, 5000)) << cardText(0).toStdString();
    EXPECT_TRUE(cardText(0).startsWith(QStringLiteral("فاکتور #۱")));
    EXPECT_EQ(home()->model()->data(home()->model()->index(0), Qt::ToolTipRole).toString(), QStringLiteral("ویرایش"));

    // The waiter's log reads the server's confirmation with its number apart, in Persian
    // digits; the wire text is as the server sent it.
    ASSERT_EQ(PackTools::storedOrderPacks().size(), 1u);
    EXPECT_EQ(PackTools::storedOrderPacks().front().message, QStringLiteral("سفارش 1دریافت شد"));
    walk::click(child<QWidget>("waiterNetwork"));
    QStringList rows;
    for (QListView *view : current()->findChildren<QListView *>())
        for (int r = 0; view->isVisible() && r < view->model()->rowCount(); ++r)
            rows << view->model()->index(r, 0).data().toString();
    EXPECT_TRUE(rows.join(QLatin1Char('|')).contains(QStringLiteral("سفارش ۱ دریافت شد"))) << rows.join(QLatin1Char('|')).toStdString();
}

// A refused order is told to the waiter by name and reason, its card says so and shows no
// number; opened again with the card's "ویرایش" and sent with the right password, it is
// accepted.
TEST_F(WaiterWalkTest, ARefusedOrderIsToldAndCanBeSentAgain)
{
    ServerProcess server;
    ASSERT_NE(server.port, 0);
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(server.port, QStringLiteral("ali"), QStringLiteral("9999"));
    orderOneTea();
    ASSERT_TRUE(waitUntil([&] {
        for (const QString &s : snackTexts())
            if (s.contains(QStringLiteral("پذیرفته نشد: کاربر احراز نشد")))
                return true;
        return false;
    }, 5000)) << snackTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(QStringLiteral("رد شد: کاربر احراز نشد")); }));
    EXPECT_FALSE(cardText(0).contains(QStringLiteral("#"))) << cardText(0).toStdString();
    EXPECT_FALSE(ClientProvider::instance().hasStaffPassword());

    // The card's edit mark opens the editor with the order.
    QListView *list = child<QListView>("waiterOrderList");
    const QRect card = list->visualRect(home()->model()->index(0)).adjusted(6, 3, -6, -3);
    walk::click(list->viewport(), Qt::LeftButton, CardRowDelegate::actionRect(card, 0, list->layoutDirection()).center());
    auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isConfirmed());
    walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
    WaiterLoginPanel *login = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (login = loginPanel()) != nullptr; }));
    walk::typeText(login->passwordField()->lineEdit(), QStringLiteral("1234"));
    walk::key(login, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(QStringLiteral("تایید شده")); }, 5000));
    EXPECT_EQ(YurnBoxes::getPack().length(), 1u);
}

TEST_F(WaiterWalkTest, BackTwiceLeavesAndTheLinkStateFollowsTheServer)
{
    QTcpServer standIn;
    ASSERT_TRUE(standIn.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *accepted = nullptr;
    QObject::connect(&standIn, &QTcpServer::newConnection, [&] { accepted = standIn.nextPendingConnection(); });
    ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
    connectThroughTheNetworkPage(standIn.serverPort(), QStringLiteral("ali"), QString());
    ASSERT_TRUE(waitUntil([&] { return accepted != nullptr; }));

    // The server goes away: the home says so and its dot turns red.
    accepted->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return snackTexts().contains(QStringLiteral("ارتباط با سرور قطع شد")); }))
        << snackTexts().join(QLatin1Char('|')).toStdString() << " connected " << ClientProvider::instance().isConnected();
    EXPECT_EQ(child<ActionButton>("waiterNetwork")->options().iconColor, QColor(0xE5, 0x39, 0x35));

    QSignalSpy left(nav.get(), &RouteNavigator::rootPopped);
    clickBack();
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(snacks.last().message, QStringLiteral("برای خروج دوباره ضربه بزنید"));
    clickBack();
    EXPECT_EQ(left.count(), 1);
}



// The operator's page: the main button turns red with the power mark while the server
// runs, a port that is taken is reported under its own title, fields hold 35 characters,
// labels read on the dark cards, and the chosen address comes back after a restart.
TEST_F(WaiterWalkTest, LocalServerPageThroughTheWindow)
{
    ServerProvider::instance().setIpAndPort(QStringLiteral("127.0.0.1"), 4000);
    auto *screen = open<LocalServerScreen>(QStringLiteral("/local-server-screen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();

    // Labels on the dark configuration card meet WCAG AA.
    for (CustomTextField *field : {screen->addressField(), screen->portField()}) {
        QLabel *label = walk::findKind<QLabel>(field->labelText(), field);
        ASSERT_NE(label, nullptr) << field->labelText().toStdString();
        label->ensurePolished();
        EXPECT_GE(contrast(label->palette().color(QPalette::WindowText), QColor(0x26, 0x32, 0x38)), 4.5)
            << field->labelText().toStdString();
    }
    // At most 35 characters.
    replaceText(screen->addressField(), QString(40, QLatin1Char('1')));
    EXPECT_EQ(screen->addressField()->text().size(), 35);

    // A port another program holds: the start fails under "خطا در احراز آیپی سرور".
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    replaceText(screen->addressField(), QStringLiteral("127.0.0.1"));
    replaceText(screen->portField(), QString::number(holder.serverPort()));
    walk::click(screen->mainButton());
    EXPECT_FALSE(ServerProvider::instance().isRunning());
    bool titled = false;
    for (const auto &bug : YurnBoxes::getBugs().values())
        titled = titled || (bug && bug->title == QStringLiteral("خطا در احراز آیپی سرور"));
    EXPECT_TRUE(titled);
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().type, SnackType::error);

    quint16 free = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        free = probe.serverPort();
    }
    replaceText(screen->portField(), QString::number(free));
    walk::click(screen->mainButton());
    ASSERT_TRUE(ServerProvider::instance().isRunning());
    EXPECT_EQ(screen->mainButton()->options().label, QStringLiteral("توقف سرور"));
    EXPECT_EQ(screen->mainButton()->options().icon, QStringLiteral("power"));
    EXPECT_EQ(screen->mainButton()->options().bgColor, QColor(0xC6, 0x28, 0x28));
    walk::click(screen->mainButton());
    ASSERT_TRUE(waitUntil([] { return !ServerProvider::instance().isRunning(); }));
    EXPECT_EQ(screen->mainButton()->options().icon, QStringLiteral("play_arrow"));
    // Still under the pointer that stopped the server, "راه‌اندازی سرور" is drawn in a
    // colour, never in the grey of a button that is switched off.
    {
        const QImage drawn = screen->mainButton()->grab().toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                ++counts[drawn.pixel(x, y)];
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(most))
                most = it.key();
        EXPECT_GT(QColor::fromRgba(most).hsvSaturationF(), 0.3) << QColor::fromRgba(most).name().toStdString();
    }

    // A restart: the provider starts afresh and the page shows the address chosen before.
    nav.reset();
    ServerProvider::reset();
    ServerProvider::instance();
    auto *again = open<LocalServerScreen>(QStringLiteral("/local-server-screen"));
    ASSERT_NE(again, nullptr);
    testing_store::drainEvents();
    EXPECT_EQ(again->addressField()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(again->portValue(), int(free));
}

TEST_F(WaiterWalkTest, NetworkPageFieldsHoldAtMost35Characters)
{
    ASSERT_NE(open<WaiterNetworkScreen>(QStringLiteral("/waiter-setting-screen")), nullptr);
    for (const char *name : {"subnetField", "addressField", "staffUserName", "staffPassword"}) {
        SCOPED_TRACE(name);
        auto *field = child<CustomTextField>(name);
        ASSERT_NE(field, nullptr);
        replaceText(field, QString(40, QLatin1Char('7')));
        EXPECT_EQ(field->text().size(), 35);
    }
}

// The order-taker's port refusal is read whole, as on the server page: under the row of
// its field, not under the field itself nor wrapped in the narrow field's column, and
// nothing stands over it, at 1280 and 400 px.
TEST_F(WaiterWalkTest, NetworkPagePortRefusalIsReadWhole)
{
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        nav.reset();
        navigator(size).open(QStringLiteral("/waiter-home-screen"));
        auto *net = open<WaiterNetworkScreen>(QStringLiteral("/waiter-setting-screen"), {}, size);
        ASSERT_NE(net, nullptr);
        replaceText(net->portField(), QStringLiteral("70000"));
        testing_store::drainEvents();
        QLabel *reason = nullptr;
        for (QLabel *l : net->findChildren<QLabel *>())
            if (l->isVisible() && l->text().contains(QStringLiteral("۶۵۵۳۵")))
                reason = l;
        ASSERT_NE(reason, nullptr) << "no refusal shows";
        QWidget *window = net->window();
        const QRect shown(reason->mapTo(window, QPoint(0, 0)), reason->size());
        QLineEdit *edit = net->portField()->lineEdit();
        const QRect field(edit->mapTo(window, QPoint(0, 0)), edit->size());
        EXPECT_GE(shown.top(), field.bottom()) << "the refusal lies under its field";
        EXPECT_TRUE(walk::uncovered(reason, reason->rect())) << "something stands over the refusal";
        const QFontMetrics metrics(reason->font());
        EXPECT_GE(reason->contentsRect().width(), metrics.horizontalAdvance(reason->text()))
            << "the refusal is wrapped in a column narrower than itself";
        EXPECT_GE(reason->height(), reason->heightForWidth(reason->width())) << "the refusal is cut";
        replaceText(net->portField(), QStringLiteral("4000"));
        testing_store::drainEvents();
        EXPECT_FALSE(reason->isVisible());
    }
}

// The port on both pages is a number field of the port range: what is no port is refused
// with its reason as it is typed, and nothing else than the port typed is ever stored or
// used (no 4000 in its place).
TEST_F(WaiterWalkTest, PortFieldsRefuseWhatIsNoPortWithTheirReason)
{
    struct Case {
        const char *typed;
        QString shown;  // after typing over "4123"
        QString reason; // a part of the reason shown; empty: none
        std::optional<int> port;
    };
    const QList<Case> cases = {
        {"abc", QStringLiteral("۴۱۲۳"), QStringLiteral("«a» عدد نیست"), 4123},
        {"70000", QStringLiteral("۴۱۲۳"), QStringLiteral("بیشترین مقدار ۶۵۵۳۵ است"), 4123},
        {"80.5", QStringLiteral("۴۱۲۳"), QStringLiteral("عدد صحیح"), 4123},
        {"-1", QStringLiteral("۴۱۲۳"), QStringLiteral("عدد منفی"), 4123},
        {"5001", QStringLiteral("۵۰۰۱"), {}, 5001},
        {"۶۰۰۲", QStringLiteral("۶۰۰۲"), {}, 6002},
    };
    auto check = [&](CustomTextField *field, const std::function<std::optional<int>()> &portValue) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.typed);
            replaceText(field, QStringLiteral("4123"));
            walk::key(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            walk::typeKeys(field->lineEdit(), QString::fromUtf8(c.typed));
            EXPECT_EQ(field->text(), c.shown);
            if (c.reason.isEmpty())
                EXPECT_TRUE(field->errorText().isEmpty()) << field->errorText().toStdString();
            else
                EXPECT_TRUE(field->errorText().contains(c.reason)) << field->errorText().toStdString();
            EXPECT_EQ(portValue(), c.port);
        }
    };

    // The order-taker's network page, opened from its home; an emptied port is not stored
    // as 4000.
    navigator().open(QStringLiteral("/waiter-home-screen"));
    {
        auto *net = open<WaiterNetworkScreen>(QStringLiteral("/waiter-setting-screen"));
        ASSERT_NE(net, nullptr);
        check(net->portField(), [net] { return net->portValue(); });
        replaceText(net->portField(), QStringLiteral("4321"));
        clickBack();
        testing_store::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ShopRecord::load()->serverPort, 4321);
    }
    {
        auto *net = open<WaiterNetworkScreen>(QStringLiteral("/waiter-setting-screen"));
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->portField()->text(), QStringLiteral("۴۳۲۱"));
        replaceText(net->portField(), QString());
        walk::click(child<QWidget>("connectButton"));
        EXPECT_EQ(net->portField()->errorText(), QStringLiteral(" ضروری !"));
        EXPECT_FALSE(ClientProvider::instance().isConnecting());
        clickBack();
        testing_store::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ShopRecord::load()->serverPort, 4321) << "the port kept stays, never 4000";
    }

    // The server page: the same field, and no start on a port that is none.
    ServerProvider::instance().setIpAndPort(QStringLiteral("127.0.0.1"), 4000);
    auto *server = open<LocalServerScreen>(QStringLiteral("/local-server-screen"));
    ASSERT_NE(server, nullptr);
    testing_store::drainEvents();
    EXPECT_EQ(server->portField()->text(), QStringLiteral("۴۰۰۰"));
    check(server->portField(), [server] { return server->portValue(); });
    replaceText(server->portField(), QStringLiteral("0"));
    walk::click(server->mainButton());
    EXPECT_FALSE(ServerProvider::instance().isRunning());
    EXPECT_EQ(server->portField()->errorText(), QStringLiteral("کمترین مقدار ۱ است"));
}

// The order-taker's editor holds an order to what the till takes: lines that take more of
// a ware than a ware holds (three lattes of 1,000 milk each at 99,999), or a line whose
// total passes the amount bound, are refused by name at "save", nothing kept on the
// device, nothing sent and no stock moved at the till; within the bounds the same editor
// sends the order and the till confirms it.
TEST_F(WaiterWalkTest, AnOrderPastTheTillsBoundsIsRefusedOnTheDeviceByName)
{
    keepDetailedSnacks();
    order_fixture::storeWare(QStringLiteral("M"), 100);
    ASSERT_NO_FATAL_FAILURE(linkToTheTillInThisProcess());
    RawWare milk = ingredient(QStringLiteral("M"), 1000);
    milk.wareName = QStringLiteral("شیر");
    const Item latte = line(QStringLiteral("لاته"), 99999, 50000, {milk});
    const Item cake = line(QStringLiteral("کیک"), 200000, 999999999999999);
    walk::click(child<QWidget>("waiterNewOrder"));
    auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    const auto setLines = [&](const QList<Item> &lines) {
        while (!editor->state()->lines().isEmpty())
            editor->state()->removeLine(0);
        for (const Item &l : lines)
            editor->state()->appendLine(l);
    };
    struct Row {
        const char *what;
        QList<Item> lines;
        const char *field;
    };
    for (const Row &row : {Row{"three lattes at 99,999", {latte, latte, latte}, "«مقدار مورد استفاده» برای"},
                           Row{"a line past the amount bound", {cake}, "«جمع نهایی آیتم» سطر ۱"}}) {
        SCOPED_TRACE(row.what);
        snacks.clear();
        setLines(row.lines);
        walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
        ASSERT_TRUE(waitUntil([&] { return snackHas(QString::fromUtf8(row.field)); }))
            << snackTexts().join(QLatin1Char('|')).toStdString();
        // The editor stays with what was typed; nothing kept, sent or moved.
        EXPECT_EQ(nav->currentPage()->screen(), editor);
        EXPECT_EQ(editor->state()->lines().size(), row.lines.size());
        lan_fixture::pump(100);
        EXPECT_EQ(YurnBoxes::getPack().length(), 0u);
        EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
        EXPECT_DOUBLE_EQ(order_fixture::stock(QStringLiteral("M")), 100);
    }

    // Within the bounds: sent and confirmed, the milk taken at the till.
    Item two = latte;
    two.quantity = 2;
    setLines({two});
    walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(QStringLiteral("تایید شده")); }, 5000));
    EXPECT_DOUBLE_EQ(order_fixture::stock(QStringLiteral("M")), 100 - 2000);
}
