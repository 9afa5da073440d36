// A device keeping many orders brought up to date by a burst of the till's answers, and
// the notices of a burst, driven through the window against the till's server of this
// process: the list is brought up to date once for a run of answers, each kept order is
// decoded again only when it changed, the rows change in place, every card ends true, an
// edit not stored is kept, and a burst is told as one notice with a refusal shown first.
#include "waiter_walk_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "constants/snack_bar.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "services/lan/kept_order.h"
#include "services/lan/server_order_desk.h"
#include "services/stocked_save/stocked_save.h"
#include "waiter_app/services/waiter_notices.h"

using namespace waiter_walk;

namespace {

const QString tea = QStringLiteral("چای");
const QString latte = QStringLiteral("لاته");

class WaiterBurstWalkTest : public WaiterWalkTest {
protected:
    void SetUp() override
    {
        WaiterWalkTest::SetUp();
        ali = lan_fixture::storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        reza = lan_fixture::storeStaff(QStringLiteral("reza"), QStringLiteral("5678"));
        ASSERT_NO_FATAL_FAILURE(startTillAndLink(port));
        ASSERT_NO_FATAL_FAILURE(disconnect());
    }
    // Orders of `waiter` the till holds as #first, #first+1, ... (one tea each), kept on
    // the device as confirmed, or (`unanswered`) as sent with the answer lost; their ids.
    QStringList keepOrders(const User &waiter, std::int64_t first, int count, bool unanswered = false)
    {
        QStringList ids;
        std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> tillOrders;
        std::vector<std::pair<yurn::Key, std::shared_ptr<Pack>>> envelopes;
        for (int n = 0; n < count; ++n) {
            auto o = order({line(tea, 1, 30000)}, first + n);
            o->user = waiter.withoutCredential();
            tillOrders.emplace_back(o->orderId.toStdString(), o);
            Order copy = *o;
            copy.isChecked = !unanswered;
            Pack envelope = PackTools::submission(copy, QStringLiteral("T1"), DateTimes::now());
            if (!unanswered)
                envelope.message = ServerOrderDesk::confirmationText(first + n);
            envelopes.emplace_back(o->orderId.toStdString(), std::make_shared<Pack>(envelope));
            ids << o->orderId;
        }
        YurnBoxes::getOrders().putAll(tillOrders);
        YurnBoxes::getPack().putAll(envelopes);
        testing_store::drainEvents();
        return ids;
    }
    void disconnect()
    {
        walk::click(child<QWidget>("waiterNetwork"));
        walk::click(child<QWidget>("connectButton"));
        ASSERT_TRUE(waitUntil([] { return !ClientProvider::instance().isConnected(); }, 5000));
        clickBack();
        ASSERT_NE(home(), nullptr);
    }
    bool allCardsSay(const QStringList &ids, const QString &part)
    {
        for (const QString &id : ids)
            if (!cardOf(id).contains(part))
                return false;
        return true;
    }
    static QString persian(const QString &text) { return utils::toPersianDigits(text); }
    // Whether the window's notice bar shows `text` or holds it waiting.
    static bool told(SnackBarHost *bar, const QString &text)
    {
        return bar->currentMessage() == persian(text) || bar->queuedMessages().contains(persian(text));
    }
    static QString toldNow(SnackBarHost *bar)
    {
        return QStringLiteral("shown: ") + bar->currentMessage() + QStringLiteral(" | waiting: ") + bar->queuedMessages().join(QStringLiteral(" | "));
    }

    std::shared_ptr<User> ali;
    std::shared_ptr<User> reza;
    quint16 port = 0;
};

} // namespace

// The device keeps 150 of reza's orders and 40 of ali's; while it is away the till adds a
// latte to ten of ali's and deletes ten, and the waiter edits one more here, unsent, which
// the till changes too. Connected as ali, the till answers every order at once: reza's as
// another waiter's. The list is brought up to date once for that run of answers (not once
// per answer), its rows change in place (no reset), and only the envelopes that changed
// are decoded again. Every card is then true, and the waiter's unsent edit is kept.
TEST_F(WaiterBurstWalkTest, ARunOfAnswersIsOneRebuildOfTheRowsThatChangedAndEveryCardIsTrue)
{
    // Each answer is handed to the window in a turn of its own, as on a slow machine: the
    // run is still one rebuild.
    LanTimings::current().handOutSlice = 0;
    const QStringList theirs = keepOrders(*reza, 1, 150);
    const QStringList mine = keepOrders(*ali, 151, 40);
    const QStringList changed = mine.mid(0, 10);
    const QStringList deleted = mine.mid(10, 10);
    const QString edited = mine.at(20);
    const QStringList untouched = mine.mid(21);

    // The waiter's edit of #171 away from the link: two teas, not sent.
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(edited)));
    auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    auto *grid = editor->findChild<ItemSelectionPart *>();
    ASSERT_NE(grid, nullptr);
    testing_store::drainEvents();
    walk::click(grid->view()->viewport(), Qt::LeftButton, grid->view()->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return editor->state()->lines().size() == 1 && editor->state()->lines().first().quantity == 2; }));
    walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(edited).contains(PackTools::notSentText()); }, 8000)) << cardOf(edited).toStdString();

    for (const QString &id : changed + QStringList{edited}) {
        OrderEditorState till(YurnBoxes::getOrders().get(id.toStdString()));
        till.appendLine(line(latte, 1, 90000));
        ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
    }
    for (const QString &id : deleted)
        StockedSave::deleteOrder(id, true);
    testing_store::drainEvents();
    ASSERT_TRUE(allCardsSay(theirs, PackTools::confirmedText()));

    // Connected again from the network page: the count starts as "connect" is pressed.
    walk::click(child<QWidget>("waiterNetwork"));
    replaceText(child<CustomTextField>("addressField"), QStringLiteral("127.0.0.1"));
    replaceText(child<CustomTextField>("portField"), QString::number(port));
    replaceText(child<CustomTextField>("staffUserName"), QStringLiteral("ali"));
    replaceText(child<CustomTextField>("staffPassword"), QStringLiteral("1234"));
    testing_store::drainEvents();
    WaiterHomeScreen *list = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *h = qobject_cast<WaiterHomeScreen *>(w))
            list = h;
    ASSERT_NE(list, nullptr);
    const int rebuildsBefore = list->rebuilds();
    const int runsBefore = ClientProvider::instance().settledRuns();
    const std::size_t decodesBefore = list->model()->cache().decodes();
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    walk::click(child<QWidget>("connectButton"));
    ASSERT_TRUE(waitUntil([] { return ClientProvider::instance().isConnected(); }, 8000));
    clickBack();
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return allCardsSay(theirs, PackTools::unaskedChipText()) && allCardsSay(deleted, PackTools::deletedChipText())
               && cardOf(edited).contains(PackTools::tillChangedText());
    }, 20000)) << cardOf(theirs.last()).toStdString() << " / " << cardOf(deleted.last()).toStdString();
    testing_store::drainEvents();

    // Every card is true.
    EXPECT_TRUE(allCardsSay(theirs, PackTools::unaskedNote(QStringLiteral("reza"))));
    for (const QString &id : changed) {
        const std::optional<Pack> p = kept(id);
        ASSERT_TRUE(p);
        EXPECT_EQ(PackTools::packToOrder(*p)->items.size(), 2);
        EXPECT_TRUE(cardOf(id).contains(PackTools::confirmedText())) << cardOf(id).toStdString();
    }
    EXPECT_TRUE(allCardsSay(untouched, PackTools::confirmedText()));
    for (const QString &id : deleted)
        EXPECT_FALSE(cardOf(id).contains(PackTools::confirmedText())) << cardOf(id).toStdString();
    // The waiter's edit is kept as it was made, the till's copy beside it.
    const std::optional<Pack> edit = kept(edited);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(KeptOrder::holdsEdit(*edit));
    ASSERT_EQ(PackTools::packToOrder(*edit)->items.size(), 1);
    EXPECT_EQ(PackTools::packToOrder(*edit)->items.first().quantity, 2);
    EXPECT_TRUE(cardOf(edited).contains(PackTools::notSentText())) << cardOf(edited).toStdString();

    // One rebuild for a run of answers (the till's messages read together; a busy machine
    // reads them in more runs), the rows changed in place, each changed envelope decoded once.
    const int runs = ClientProvider::instance().settledRuns() - runsBefore;
    EXPECT_LE(list->rebuilds() - rebuildsBefore, runs + 4) << runs << " runs";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_LE(list->model()->cache().decodes() - decodesBefore, std::size_t(2 * 21));
}

// 40 of ali's orders went out and their answers were lost; the till holds them. Connected
// again, all 40 are confirmed in a burst: one notice tells it ("۴۰ سفارش تایید شد"), not
// forty. The cashier then deletes them and six more at once: one notice tells the 46,
// waiting at most behind the one before, never behind stale news. Reza's name typed with
// a wrong password while the cashier's next changes and deletions are told, one notice
// waiting behind the other: the till's refusal is shown next, ahead of the news waiting.
TEST_F(WaiterBurstWalkTest, ABurstIsToldAsOneNoticeAndARefusalIsShownNext)
{
    // The window's own notice bar, as a person sees it.
    utils::installUiSeams();
    SnackBarHost *bar = SnackBarHost::of(home()->window());
    ASSERT_NE(bar, nullptr);
    const QStringList sent = keepOrders(*ali, 1, 40, true);
    const QStringList confirmed = keepOrders(*ali, 41, 6);
    keepOrders(*reza, 47, 5);
    const QStringList later = keepOrders(*ali, 52, 6);
    ASSERT_TRUE(allCardsSay(sent, PackTools::unconfirmedText()));

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return allCardsSay(sent, PackTools::confirmedText()); }, 15000)) << cardOf(sent.last()).toStdString();
    const QString confirmations = WaiterNotices::countText(WaiterNotices::confirmedManyText(), 40);
    EXPECT_EQ(confirmations, QStringLiteral("۴۰ سفارش تایید شد"));
    ASSERT_TRUE(waitUntil([&] { return told(bar, confirmations); })) << toldNow(bar).toStdString();
    EXPECT_EQ(bar->queued(), 0) << toldNow(bar).toStdString();

    // The cashier's range delete.
    for (const QString &id : sent + confirmed)
        StockedSave::deleteOrder(id, true);
    ASSERT_TRUE(waitUntil([&] { return allCardsSay(sent + confirmed, PackTools::deletedChipText()); }, 15000))
        << cardOf(sent.last()).toStdString();
    const QString deletions = WaiterNotices::countText(WaiterNotices::deletedManyText(), 46);
    EXPECT_EQ(deletions, QStringLiteral("۴۶ سفارش حذف شد"));
    ASSERT_TRUE(waitUntil([&] { return told(bar, deletions); })) << toldNow(bar).toStdString();
    EXPECT_LE(bar->queued(), 1) << toldNow(bar).toStdString();
    ASSERT_TRUE(waitUntil([&] { return bar->currentMessage() == persian(deletions); }, 10000)) << toldNow(bar).toStdString();

    // Reza's name with a wrong password, typed and not yet asked with.
    walk::click(child<QWidget>("waiterNetwork"));
    replaceText(child<CustomTextField>("staffUserName"), QStringLiteral("reza"));
    auto *password = child<CustomTextField>("staffPassword");
    ASSERT_NE(password, nullptr);
    replaceText(password, QStringLiteral("0000"));
    // Meanwhile the cashier changes three of ali's orders and deletes three: one notice is
    // shown and the other waits.
    for (int n = 0; n < 3; ++n) {
        OrderEditorState till(YurnBoxes::getOrders().get(later[n].toStdString()));
        till.appendLine(line(latte, 1, 90000));
        ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
    }
    for (int n = 3; n < 6; ++n)
        StockedSave::deleteOrder(later[n], true);
    const QString changes = WaiterNotices::countText(WaiterNotices::changedManyText(), 3);
    ASSERT_TRUE(waitUntil([&] { return told(bar, changes) && bar->queued() >= 1; }, 10000)) << toldNow(bar).toStdString();

    // Asked with it: the question of reza's orders is refused, and that is shown next.
    const QString refused = persian(PackTools::credentialRefusedText());
    walk::key(password->lineEdit(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return bar->currentMessage() == refused || bar->queuedMessages().contains(refused); }, 10000))
        << toldNow(bar).toStdString();
    EXPECT_TRUE(bar->currentMessage() == refused || bar->queuedMessages().first() == refused) << toldNow(bar).toStdString();
    EXPECT_TRUE(waitUntil([&] { return bar->currentMessage() == refused; }, 10000)) << toldNow(bar).toStdString();
}

// Orders arrive, go, move (the till changed one: it sorts first) and change in place
// while the home is shown: after each change every card reads as a list built afresh
// from what the device keeps, the views are told consistently (the model tester), and a
// card whose order changed is drawn anew while an untouched one keeps its picture.
TEST_F(WaiterBurstWalkTest, TheRowsFollowOrdersThatComeGoAndMoveAsAListBuiltAfreshShowsThem)
{
    QAbstractItemModelTester tester(home()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList ids = keepOrders(*ali, 1, 30);
    auto sameAsAfresh = [&] {
        WaiterOrderListModel afresh;
        const std::vector<Pack> expected = PackTools::filterList(PackTools::storedOrderPacks(), QString(), PackTools::sortLabels().first());
        afresh.setPacks(expected);
        if (waiter_walk::ids(home()->shownPacks()) != waiter_walk::ids(expected) || home()->model()->rowCount() != afresh.rowCount())
            return false;
        for (int row = 0; row < afresh.rowCount(); ++row)
            for (int role : {int(Qt::DisplayRole), int(CardRoles::Subtitle), int(CardRoles::Trailing), int(CardRoles::Status)})
                if (home()->model()->data(home()->model()->index(row), role) != afresh.data(afresh.index(row), role))
                    return false;
        return true;
    };
    auto picture = [&](const QString &id) { return home()->model()->data(home()->model()->index(rowOf(id)), CardRoles::PictureKey); };
    auto settled = [&] {
        testing_store::drainEvents();
        return waitUntil(sameAsAfresh);
    };
    ASSERT_TRUE(settled());
    auto envelope = [&](const QString &id) { return *YurnBoxes::getPack().get(id.toStdString()); };
    auto withOrder = [&](const QString &id, const std::function<void(Order &)> &change) {
        Pack p = envelope(id);
        Order o = *PackTools::packToOrder(p);
        change(o);
        p.object = QVariantList{o.toJson()};
        YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(p));
    };

    // Three arrive.
    keepOrders(*ali, 31, 3);
    ASSERT_TRUE(settled());
    // Two go.
    YurnBoxes::getPack().deleteKey(ids.at(4).toStdString());
    YurnBoxes::getPack().deleteKey(ids.at(17).toStdString());
    ASSERT_TRUE(settled());
    // One is changed in place (its table), one is changed later and sorts first.
    const QVariant untouched = picture(ids.at(10));
    const QVariant before = picture(ids.at(12));
    withOrder(ids.at(12), [](Order &o) { o.tableNumber = 9; });
    ASSERT_TRUE(settled());
    EXPECT_NE(picture(ids.at(12)), before);
    EXPECT_EQ(picture(ids.at(10)), untouched);
    withOrder(ids.at(20), [](Order &o) { o.modifiedDate = DateTimes::now(); });
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowOf(ids.at(20)), 0);
    // All at once: one arrives, one goes, one moves.
    keepOrders(*ali, 40, 1);
    YurnBoxes::getPack().deleteKey(ids.at(2).toStdString());
    withOrder(ids.at(25), [](Order &o) { o.modifiedDate = DateTimes::now(); });
    ASSERT_TRUE(settled());
    EXPECT_EQ(picture(ids.at(10)), untouched);
}
