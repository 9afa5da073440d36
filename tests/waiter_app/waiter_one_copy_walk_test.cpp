// The order-taker keeps one copy of each order, read by its id when a view acts: driven
// through the window against the main program's server of this process, with the till's
// own editor and delete beside it, and a second device on its own connection.
#include "waiter_walk_fixture.h"

#include <QPushButton>
#include <QSet>

#include "services/lan/kept_order.h"
#include "services/stocked_save/stocked_save.h"

using namespace waiter_walk;

namespace {

const QString tea = QStringLiteral("چای");
const QString latte = QStringLiteral("لاته");

class WaiterOneCopyWalkTest : public WaiterWalkTest {
protected:
    void SetUp() override
    {
        WaiterWalkTest::SetUp();
        staff = lan_fixture::storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        ServerProvider &server = ServerProvider::instance();
        server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
        server.initServer();
        server.startOrCloseServer();
        ASSERT_TRUE(server.isRunning());
        port = server.listeningPort();
        ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
        ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    }
    std::shared_ptr<Order> stored(const QString &id) { return YurnBoxes::getOrders().get(id.toStdString()); }
    std::optional<Pack> kept(const QString &id)
    {
        const auto p = YurnBoxes::getPack().get(id.toStdString());
        return p ? std::optional<Pack>(*p) : std::nullopt;
    }
    int rowOf(const QString &id)
    {
        const std::vector<Pack> &shown = home()->shownPacks();
        for (int row = 0; row < int(shown.size()); ++row)
            if (shown[size_t(row)].packId == id)
                return row;
        return -1;
    }
    QString cardOf(const QString &id) { return rowOf(id) < 0 ? QString() : cardText(rowOf(id)); }
    // A new order of one tea from the home, confirmed; its id.
    QString confirmedTea()
    {
        QSet<QString> before;
        for (const auto &o : YurnBoxes::getOrders().values())
            before << o->orderId;
        orderOneTea();
        QString id;
        waitUntil([&] {
            for (const auto &o : YurnBoxes::getOrders().values())
                if (o && !before.contains(o->orderId))
                    id = o->orderId;
            return !id.isEmpty();
        }, 8000);
        EXPECT_FALSE(id.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return home() && cardOf(id).contains(PackTools::confirmedText()); }, 8000)) << cardOf(id).toStdString();
        return id;
    }
    // The editor's item grid: its first item (tea) clicked once more.
    void addTeaIn(WaiterAddOrderScreen *editor)
    {
        auto *grid = editor->findChild<ItemSelectionPart *>();
        ASSERT_NE(grid, nullptr);
        testing_store::drainEvents();
        const double before = editor->state()->lines().isEmpty() ? 0 : editor->state()->lines().first().quantity;
        walk::click(grid->view()->viewport(), Qt::LeftButton, grid->view()->visualRect(grid->model()->index(0, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return !editor->state()->lines().isEmpty() && editor->state()->lines().first().quantity == before + 1; }));
    }
    WaiterAddOrderScreen *editor() { return qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen()); }

    std::shared_ptr<User> staff;
    quint16 port = 0;
};

QStringList linesOf(const Order &o)
{
    QStringList out;
    for (const Item &i : o.items)
        out << i.itemName + QLatin1Char('x') + QString::number(i.quantity);
    return out;
}

} // namespace

// The details dialog is open on a confirmed order when another hand adds a latte (the
// till's editor, or a second device): its "ویرایش" opens the editor on the order as the
// device keeps it now, latte included, with the band saying what changed since; the
// waiter's tea then goes in beside the latte. Its "حذف" removes the order from this device
// only and says so.
TEST_F(WaiterOneCopyWalkTest, TheDetailsDialogsEditOpensTheOrderAsTheDeviceKeepsItNow)
{
    for (const bool fromDevice : {false, true}) {
        SCOPED_TRACE(fromDevice ? "a second device" : "the till's editor");
        const QString id = confirmedTea();
        ASSERT_FALSE(id.isEmpty());
        WaiterOrderInfoPanel *details = openDetails(rowOf(id));
        ASSERT_NE(details, nullptr);

        const Order held = *stored(id);
        std::unique_ptr<lan_fixture::Peer> second;
        if (fromDevice) {
            second = std::make_unique<lan_fixture::Peer>();
            ASSERT_TRUE(second->connectTo(port));
            Order edit = held;
            edit.items.append(line(latte, 1, 90000));
            edit.modifiedDate = DateTimes::now();
            const Pack pack = PackTools::submission(edit, QStringLiteral("B"), DateTimes::now(), held.modifiedDate);
            second->send(PackTools::wireText(pack, QStringLiteral("1234")).toUtf8());
        } else {
            OrderEditorState till(stored(id));
            till.appendLine(line(latte, 1, 90000));
            ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
        }
        ASSERT_TRUE(waitUntil([&] { return PackTools::packToOrder(*kept(id))->items.size() == 2; }, 8000));

        walk::click(details->findChild<QPushButton *>(QStringLiteral("editPack")));
        ASSERT_TRUE(waitUntil([&] { return editor() != nullptr; }));
        WaiterAddOrderScreen *page = editor();
        EXPECT_EQ(linesOf(*WaiterOrderSaver::build(*page->state())), (QStringList{tea + QStringLiteral("x1"), latte + QStringLiteral("x1")}));
        auto *band = page->findChild<QLabel *>(QStringLiteral("storedChangeNotice"));
        ASSERT_NE(band, nullptr);
        EXPECT_TRUE(band->isVisible());
        EXPECT_TRUE(band->text().contains(latte)) << band->text().toStdString();

        ASSERT_NO_FATAL_FAILURE(addTeaIn(page));
        walk::click(page->findChild<QWidget *>(QStringLiteral("waiterSave")));
        ASSERT_TRUE(waitUntil([&] { return home() && linesOf(*stored(id)).size() == 2 && stored(id)->items.first().quantity == 2; }, 8000))
            << linesOf(*stored(id)).join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(linesOf(*stored(id)), (QStringList{tea + QStringLiteral("x2"), latte + QStringLiteral("x1")}));
        ASSERT_TRUE(waitUntil([&] { return cardOf(id).contains(PackTools::confirmedText()); }, 8000)) << cardOf(id).toStdString();
    }

    // "حذف" in the dialog: gone from this device, kept at the till, and said so.
    const QString id = YurnBoxes::getOrders().values().front()->orderId;
    WaiterOrderInfoPanel *details = openDetails(rowOf(id));
    ASSERT_NE(details, nullptr);
    walk::click(details->findChild<QPushButton *>(QStringLiteral("deletePack")));
    ASSERT_TRUE(waitUntil([&] { return rowOf(id) < 0; }));
    EXPECT_TRUE(snackHas(WaiterOrderInfoPanel::deletedHereText())) << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(WaiterOrderInfoPanel::deletedHereText().contains(QStringLiteral("این دستگاه")));
    EXPECT_TRUE(WaiterOrderInfoPanel::deletedHereText().contains(QStringLiteral("صندوق آن را نگه می\u200cدارد")));
    EXPECT_NE(stored(id), nullptr);
}

// The device is disconnected; the waiter edits a confirmed order (kept, not sent) while
// the till adds to it and deletes another. Connected again, the cards are brought up to
// date: the edit stays, not sent, saying the till changed the order, never confirmed; the
// deleted one says so. Sent from its card, the edit is refused with the till's order
// brought and the waiter's own lines shown; nothing the till stored is undone.
TEST_F(WaiterOneCopyWalkTest, AReconnectBringsTheCardsUpToDateAndTheUnsentEditIsKept)
{
    const QString edited = confirmedTea();
    const QString gone = confirmedTea();
    ASSERT_NE(edited, gone);

    // Disconnected from the network page.
    walk::click(child<QWidget>("waiterNetwork"));
    walk::click(child<QWidget>("connectButton"));
    ASSERT_TRUE(waitUntil([] { return !ClientProvider::instance().isConnected(); }, 5000));
    clickBack();
    ASSERT_NE(home(), nullptr);

    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(edited)));
    ASSERT_NE(editor(), nullptr);
    ASSERT_NO_FATAL_FAILURE(addTeaIn(editor()));
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(edited).contains(PackTools::notSentText()); }, 8000)) << cardOf(edited).toStdString();

    {
        OrderEditorState till(stored(edited));
        till.appendLine(line(latte, 1, 90000));
        ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
    }
    StockedSave::deleteOrder(gone, true);
    testing_store::drainEvents();
    EXPECT_TRUE(cardOf(gone).contains(PackTools::confirmedText()));

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(gone).contains(PackTools::deletedChipText()); }, 8000)) << cardOf(gone).toStdString();
    EXPECT_FALSE(cardOf(gone).contains(PackTools::confirmedText()));
    ASSERT_TRUE(waitUntil([&] { return cardOf(edited).contains(PackTools::tillChangedText()); }, 8000)) << cardOf(edited).toStdString();
    EXPECT_TRUE(cardOf(edited).contains(PackTools::notSentText()));
    EXPECT_FALSE(cardOf(edited).contains(PackTools::confirmedText()));

    // Sent from its card: the editor opens on the waiter's edit; the till refuses it.
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(edited)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(linesOf(*WaiterOrderSaver::build(*editor()->state())), QStringList{tea + QStringLiteral("x2")});
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(edited).contains(PackTools::outdatedChipText()); }, 8000)) << cardOf(edited).toStdString();
    EXPECT_TRUE(cardOf(edited).contains(KeptOrder::refusedLinesText(*KeptOrder::refusedEdit(*kept(edited)))));
    EXPECT_TRUE(snackHas(QStringLiteral("ویرایش شما: ۲ ") + tea)) << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(linesOf(*stored(edited)), (QStringList{tea + QStringLiteral("x1"), latte + QStringLiteral("x1")}));
    EXPECT_EQ(linesOf(*PackTools::packToOrder(*kept(edited))), linesOf(*stored(edited)));
    EXPECT_EQ(stored(gone), nullptr);
}
