// Two hands on one record: the cashier's order editor (opened from the history, "مشاهده"
// then "ویرایش / مشاهده کامل") while a waiter's edit of the same order reaches the store
// through the real LAN server on 127.0.0.1 and the order-taker's own saving code; and the
// bill editor while its bill is changed in the store behind it. The save (the button, or
// "بله" of the leave question) tells what the other change was and asks; each answer does
// what it says, and a save with nothing changed behind it asks nothing. Driven through the
// program's real window with real clicks and keys.
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "../screens/orders/order_fixture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/stored_change_question.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/bill.h"
#include "models/record_id.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/bill_screen/add_bill_screen.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/panels/print_panel.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "services/lan/client_provider.h"
#include "services/lan/lan_timings.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_provider.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"
#include "program_walk.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "window_input.h"

namespace {

const QString kLeaveQuestion = QStringLiteral("تغییرات داده شده ذخیره شود؟");
const QString kCake = QStringLiteral("کیک شکلاتی");
const QString kTea = QStringLiteral("چای");
const QString kEspresso = QStringLiteral("اسپرسو");
const QString kTeaNote = QStringLiteral("بدون شکر");

QString fa(std::int64_t n) { return utils::toPersianDigits(QString::number(n)); }

// The count of `name` over the lines without a description, and the lines with one.
double countOf(const QList<Item> &lines, const QString &name, const QString &note = QString())
{
    double n = 0;
    for (const Item &l : lines)
        if (l.itemName == name && l.description == note)
            n += l.quantity;
    return n;
}

class StoredChangeWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        noteSnacks();
        ASSERT_TRUE(startProgram());
        ASSERT_TRUE(chooseEdition(QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen")));
        LanTimings &t = LanTimings::current();
        t.examineDelay = 20;
        t.pushPause = 60;
        t.stopWait = 40;
        order_fixture::storeItem(kCake, 250000);
        order_fixture::storeItem(kTea, 30000);
        order_fixture::storeItem(kEspresso, 60000);
    }
    void TearDown() override
    {
        ClientProvider::reset();
        ServerProvider::reset();
        LanTimings::reset();
        ProgramWalk::TearDown();
    }

    // The main program's server on a free loopback port, staff "ali" with password
    // "1234", and this machine's order-taker link connected to it.
    void startLink()
    {
        auto staff = std::make_shared<User>();
        staff->userId = QStringLiteral("staff-ali");
        staff->name = QStringLiteral("علی");
        staff->userName = QStringLiteral("ali");
        staff->userType = QStringLiteral("waiter");
        staff->setPassword(QStringLiteral("1234"), 1000);
        YurnBoxes::getUsers().put(staff->userId.toStdString(), staff);
        // The cashier at the main program: its administrator, logged in.
        User cashier;
        cashier.userId = QStringLiteral("staff-admin");
        cashier.name = QStringLiteral("مدیر");
        cashier.userName = QStringLiteral("admin");
        cashier.userType = QStringLiteral("admin");
        YurnBoxes::getUsers().put(cashier.userId.toStdString(), std::make_shared<User>(cashier));
        AppProviders::user().activeUser = cashier;
        waiter = staff->withoutCredential();
        waiter.userId = QStringLiteral("device-ali"); // the device's own id for its waiter

        ServerProvider &server = ServerProvider::instance();
        if (server.isRunning())
            server.startOrCloseServer();
        server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
        server.initServer();
        server.startOrCloseServer();
        ASSERT_TRUE(server.isRunning());
        bool done = false;
        ClientProvider &client = ClientProvider::instance();
        client.connectOrDisconnectClient(QStringLiteral("127.0.0.1"), server.listeningPort(), [&] { done = true; });
        ASSERT_TRUE(walk::waitFor([&] { return done && client.isConnected(); }, 10000));
        client.setStaffPassword(QStringLiteral("1234"));
    }

    // The waiter's device sends the order its editor describes (the order-taker's saving
    // code) and waits for the server's confirmation; returns the device's confirmed copy.
    // While it acts, the device's waiter is ali (this program plays the device too; the
    // cashier is back after).
    Order deviceSends(const Order &base, const std::function<void(OrderEditorState &)> &edit)
    {
        const std::optional<User> cashier = AppProviders::user().activeUser;
        AppProviders::user().activeUser = waiter;
        struct Back {
            std::optional<User> user;
            ~Back() { AppProviders::user().activeUser = user; }
        } back{cashier};
        OrderEditorState device(std::make_shared<Order>(base));
        edit(device);
        const int lines = int(device.lines().size());
        EXPECT_EQ(WaiterOrderSaver::save(device), WaiterOrderSaver::Result::sent);
        std::optional<Order> confirmed;
        EXPECT_TRUE(walk::waitFor([&] {
            const auto kept = YurnBoxes::getPack().get(base.orderId.toStdString());
            confirmed = kept ? PackTools::packToOrder(*kept) : std::nullopt;
            const auto stored = YurnBoxes::getOrders().get(base.orderId.toStdString());
            return confirmed && confirmed->isChecked && int(confirmed->items.size()) == lines && stored &&
                   int(stored->items.size()) == lines;
        }, 10000)) << "the server confirms the waiter's order";
        return confirmed.value_or(base);
    }

    // A new order from the waiter: cake 1, tea 2, espresso 1, confirmed with its number.
    Order waiterOrder()
    {
        Order o;
        o.orderId = newRecordId();
        o.tableNumber = 4;
        o.user = waiter;
        o.items = {order_fixture::line(kCake, 1, 250000), order_fixture::line(kTea, 2, 30000),
                   order_fixture::line(kEspresso, 1, 60000)};
        return deviceSends(o, [](OrderEditorState &) {});
    }

    // The waiter adds tea ×4 "بدون شکر" to its confirmed copy and sends it.
    Order waiterAddsTea(const Order &confirmed)
    {
        return deviceSends(confirmed, [](OrderEditorState &s) {
            Item tea = order_fixture::line(kTea, 4, 30000);
            tea.description = kTeaNote;
            s.appendLine(tea);
        });
    }

    std::shared_ptr<Order> stored(const QString &orderId) const
    {
        return YurnBoxes::getOrders().get(orderId.toStdString());
    }

    // The details dialog shown over the window, if one is.
    static OrderInfoView *detailsDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto *panel = top->findChild<OrderInfoPanel *>(); panel && panel->dialog() && panel->dialog()->isVisible())
                    return panel->view();
        return nullptr;
    }

    // The history's card of the order and its "مشاهده": the details dialog.
    ::testing::AssertionResult openDetails(std::int64_t number, OrderInfoView *&details)
    {
        const QString row = QStringLiteral("فاکتور #") + fa(number);
        walk::ShownRow shown;
        if (!walk::waitFor([&] { return bool(shown = walk::findRow(row)); }))
            return ::testing::AssertionFailure() << "no card " << row.toStdString() << " in the history";
        auto *list = qobject_cast<QListView *>(shown.view);
        if (!list)
            return ::testing::AssertionFailure() << "the history is no list";
        const int action = int(shown.index.data(CardRoles::InlineActionLabels).toStringList().indexOf(QStringLiteral("مشاهده")));
        if (action < 0)
            return ::testing::AssertionFailure() << "the card has no مشاهده";
        list->scrollTo(shown.index);
        QCoreApplication::processEvents();
        walk::click(list->viewport(), Qt::LeftButton, walk::cardActionRect(list, shown.index.row(), action).center());
        if (!walk::waitFor([&] { return (details = detailsDialog()) != nullptr; }))
            return ::testing::AssertionFailure() << "مشاهده opened no details";
        return ::testing::AssertionSuccess();
    }

    // The history's card of the order, its "مشاهده", then "ویرایش / مشاهده کامل".
    ::testing::AssertionResult openFromHistory(std::int64_t number)
    {
        OrderInfoView *details = nullptr;
        if (auto opened = openDetails(number, details); !opened)
            return opened;
        walk::clickText(QStringLiteral("ویرایش / مشاهده کامل"), details);
        auto r = reaches(QStringLiteral("/AddOrderScreen"));
        if (!r) {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    r << " | top " << walk::describe(top).toStdString();
            r << " told: " << told.join(QStringLiteral(" | ")).toStdString();
        }
        return r;
    }

    AddOrderScreen *orderEditor() const { return qobject_cast<AddOrderScreen *>(screen()); }

    // A tap on the menu tile of `name` in the editor's grid.
    void tap(const QString &name)
    {
        walk::ShownRow tile = walk::findRow(name, screen());
        ASSERT_TRUE(tile) << "no tile " << name.toStdString();
        walk::clickRow(tile);
    }

    // Saves as the person chose: the save button, or Escape and "بله" of the leave question.
    void save(bool throughLeaveQuestion)
    {
        if (!throughLeaveQuestion) {
            walk::clickText(QStringLiteral("ذخیره فاکتور"), screen());
            return;
        }
        CustomAlert *question = nullptr;
        for (int i = 0; i < 3 && !(question = shownQuestion(kLeaveQuestion)); ++i) {
            QWidget *target = QApplication::focusWidget();
            walk::key(target && target->isVisible() ? target : window.get(), Qt::Key_Escape);
            QTest::qWait(30);
        }
        ASSERT_NE(question, nullptr) << "Escape on a changed editor asks";
        walk::click(question->yesButton());
    }

    static StoredChangeQuestion *storedChangeQuestion()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *q = qobject_cast<StoredChangeQuestion *>(top); q && q->isVisible())
                return q;
        return nullptr;
    }
    static StoredChangeQuestion *waitForQuestion()
    {
        StoredChangeQuestion *q = nullptr;
        walk::waitFor([&] { return (q = storedChangeQuestion()) != nullptr; }, 3000);
        // Its box grows to what it holds on the first layout: the answers are clicked once
        // a person's pointer reaches them.
        if (q)
            walk::waitFor([&] {
                for (QWidget *b : {static_cast<QWidget *>(q->takeButton()), static_cast<QWidget *>(q->saveOverButton()),
                                   static_cast<QWidget *>(q->stayButton())})
                    if (!walk::uncovered(b, b->rect()))
                        return false;
                return true;
            });
        return q;
    }
    // The answer's button clicked, and the question gone.
    static void answer(StoredChangeQuestion *q, StoredChangeQuestion::Answer a)
    {
        walk::click(a == StoredChangeQuestion::Answer::stay         ? q->stayButton()
                    : a == StoredChangeQuestion::Answer::takeStored ? q->takeButton()
                                                                    : q->saveOverButton());
        ASSERT_TRUE(walk::waitFor([] { return storedChangeQuestion() == nullptr; }));
    }
    static QString shownChange(StoredChangeQuestion *q)
    {
        auto *lines = q->findChild<QLabel *>(QStringLiteral("storedChangeLines"));
        return lines ? walk::seenText(lines->text()) : QString();
    }

    // Leaves the editor with Escape, answering "خیر" when the leave question asks.
    void leaveWithoutSaving()
    {
        const auto inEditor = [this] {
            return route() == QStringLiteral("/AddOrderScreen") || route() == QStringLiteral("/AddBill");
        };
        for (int i = 0; i < 3 && inEditor(); ++i) {
            QWidget *target = QApplication::focusWidget();
            walk::key(target && target->isVisible() ? target : window.get(), Qt::Key_Escape);
            QTest::qWait(30);
            if (CustomAlert *q = shownQuestion(kLeaveQuestion))
                walk::click(q->noButton());
        }
    }

    User waiter;
};

} // namespace

// The cashier's save after a waiter's confirmed edit came in over the network: asked, with
// the waiter's line named; staying and taking the stored order keep the waiter's order as
// confirmed, saving over it replaces it knowingly. The leave question's "بله" asks the same.
TEST_F(StoredChangeWalk, OrderEditedByAWaiterMeanwhileAsksAndEachAnswerDoesWhatItSays)
{
    ASSERT_NO_FATAL_FAILURE(startLink());
    struct Row {
        const char *name;
        StoredChangeQuestion::Answer answer;
        bool throughLeaveQuestion;
    };
    const QList<Row> rows = {
        {"stay", StoredChangeQuestion::Answer::stay, false},
        {"take the stored order", StoredChangeQuestion::Answer::takeStored, false},
        {"save over it", StoredChangeQuestion::Answer::saveOver, false},
        {"the leave question's yes, then stay", StoredChangeQuestion::Answer::stay, true},
        {"the leave question's yes, then save over it", StoredChangeQuestion::Answer::saveOver, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Order sent = waiterOrder();
        const std::int64_t number = sent.billNumber.value_or(0);
        ASSERT_GT(number, 0);
        ASSERT_TRUE(openFromHistory(number));
        ASSERT_NE(orderEditor(), nullptr);

        EXPECT_EQ(walk::find(QStringLiteral("storedChangeNotice"), screen()), nullptr);
        const Order waiters = waiterAddsTea(sent);
        ASSERT_EQ(stored(sent.orderId)->items.size(), 4);
        // The editor tells at once that the order changed behind it.
        EXPECT_TRUE(walk::waitFor([this] { return walk::find(QStringLiteral("storedChangeNotice"), screen()) != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(tap(kEspresso));
        ASSERT_EQ(countOf(orderEditor()->state()->lines(), kEspresso), 2);

        told.clear();
        ASSERT_NO_FATAL_FAILURE(save(row.throughLeaveQuestion));
        StoredChangeQuestion *question = waitForQuestion();
        ASSERT_NE(question, nullptr) << "the save over the waiter's edit asks";
        EXPECT_TRUE(shownChange(question).contains(QStringLiteral("افزوده شد: چای («بدون شکر») × ۴")))
            << shownChange(question).toStdString();
        EXPECT_EQ(stored(sent.orderId)->items.size(), 4) << "nothing is stored while it asks";

        ASSERT_NO_FATAL_FAILURE(answer(question, row.answer));

        const auto now = stored(sent.orderId);
        ASSERT_TRUE(now);
        if (row.answer == StoredChangeQuestion::Answer::saveOver) {
            // Replaced knowingly: the cashier's order as the editor showed it.
            ASSERT_TRUE(reaches(QStringLiteral("/home-screen")));
            EXPECT_EQ(now->items.size(), 3);
            EXPECT_EQ(countOf(now->items, kEspresso), 2);
            EXPECT_EQ(countOf(now->items, kTea, kTeaNote), 0);
            continue;
        }
        // The waiter's order stays as confirmed.
        EXPECT_EQ(now->toJson(), stored(sent.orderId)->toJson());
        EXPECT_EQ(now->items.size(), waiters.items.size());
        EXPECT_EQ(countOf(now->items, kTea, kTeaNote), 4);
        EXPECT_EQ(countOf(now->items, kEspresso), 1);
        ASSERT_EQ(route(), QStringLiteral("/AddOrderScreen")) << "the editor stays open";
        AddOrderScreen *editor = orderEditor();
        ASSERT_NE(editor, nullptr);
        if (row.answer == StoredChangeQuestion::Answer::stay) {
            // The edits are still there to save or leave.
            EXPECT_EQ(countOf(editor->state()->lines(), kEspresso), 2);
            EXPECT_EQ(countOf(editor->state()->lines(), kTea, kTeaNote), 0);
            leaveWithoutSaving();
            ASSERT_TRUE(reaches(QStringLiteral("/home-screen")));
            EXPECT_EQ(stored(sent.orderId)->toJson(), now->toJson());
            continue;
        }
        // The stored order is shown, with nothing unsaved; the cashier's espresso, tapped
        // again on it, is saved beside the waiter's tea without a question.
        EXPECT_EQ(countOf(editor->state()->lines(), kEspresso), 1);
        EXPECT_EQ(countOf(editor->state()->lines(), kTea, kTeaNote), 4);
        EXPECT_EQ(walk::find(QStringLiteral("storedChangeNotice"), screen()), nullptr) << "the editor is on the stored order now";
        ASSERT_NO_FATAL_FAILURE(tap(kEspresso));
        walk::clickText(QStringLiteral("ذخیره فاکتور"), screen());
        ASSERT_TRUE(reaches(QStringLiteral("/home-screen")));
        EXPECT_EQ(storedChangeQuestion(), nullptr);
        EXPECT_EQ(countOf(stored(sent.orderId)->items, kEspresso), 2);
        EXPECT_EQ(countOf(stored(sent.orderId)->items, kTea, kTeaNote), 4);
    }
}

// With nothing changed behind it, the save from the history asks nothing and stores.
TEST_F(StoredChangeWalk, OrderSavedWithNothingChangedBehindItAsksNothing)
{
    auto o = order_fixture::order({order_fixture::line(kTea, 2, 30000)}, 7);
    YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    ASSERT_TRUE(openFromHistory(7));
    ASSERT_NO_FATAL_FAILURE(tap(kEspresso));
    walk::clickText(QStringLiteral("ذخیره فاکتور"), screen());
    ASSERT_TRUE(reaches(QStringLiteral("/home-screen")));
    EXPECT_EQ(storedChangeQuestion(), nullptr);
    EXPECT_EQ(countOf(stored(o->orderId)->items, kEspresso), 1);
}

namespace {

const QString kDeleteQuestion = QStringLiteral("آیا از حذف این سفارش مطمئن هستید؟");

// The change a delete confirmation lists, as a person reads it; empty when it lists none.
QString listedChange(CustomAlert *question)
{
    auto *lines = question ? question->findChild<QLabel *>(QStringLiteral("storedChangeLines")) : nullptr;
    return lines && lines->isVisible() ? walk::seenText(lines->text()) : QString();
}

} // namespace

// The history's details dialog, opened before a waiter's edit came in: each action takes
// the order as stored now. The editor opens on it (no band: nothing changed since it
// opened) and prints it; a save with nothing changed writes nothing, so the waiter's next
// edit on its confirmed copy still fits. A delete says the waiter's change before it
// deletes, also when the change came in while the question was open.
TEST_F(StoredChangeWalk, DetailsDialogOpenedBeforeAWaitersEditActsOnTheStoredOrder)
{
    ASSERT_NO_FATAL_FAILURE(startLink());
    enum class Action { editPrintAndSaveUnchanged, deleteAfterTheChange, changeWhileTheDeleteAsks };
    struct Row {
        const char *name;
        Action action;
    };
    const QList<Row> rows = {
        {"edit, print and save unchanged", Action::editPrintAndSaveUnchanged},
        {"delete after the change", Action::deleteAfterTheChange},
        {"the change comes in while the delete asks", Action::changeWhileTheDeleteAsks},
    };
    const QString waitersTea = QStringLiteral("افزوده شد: چای («بدون شکر») × ۴");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Order sent = waiterOrder();
        const std::int64_t number = sent.billNumber.value_or(0);
        ASSERT_GT(number, 0);
        OrderInfoView *details = nullptr;
        ASSERT_TRUE(openDetails(number, details));

        if (row.action == Action::changeWhileTheDeleteAsks) {
            walk::clickText(QStringLiteral("حذف فاکتور"), details);
            CustomAlert *question = nullptr;
            ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kDeleteQuestion)) != nullptr; }));
            EXPECT_EQ(listedChange(question), QString()) << "nothing changed yet";
            waiterAddsTea(sent);
            ASSERT_EQ(stored(sent.orderId)->items.size(), 4);
            const QString afterTheWaiter = stored(sent.orderId)->toJson();
            walk::click(question->yesButton());
            // Asked again, with the waiter's change: the order is not deleted unseen.
            CustomAlert *again = nullptr;
            ASSERT_TRUE(walk::waitFor([&] {
                again = shownQuestion(kDeleteQuestion);
                return again && !listedChange(again).isEmpty();
            })) << "the delete asks again with the change";
            EXPECT_TRUE(listedChange(again).contains(waitersTea)) << listedChange(again).toStdString();
            ASSERT_TRUE(stored(sent.orderId)) << "nothing is deleted while it asks";
            walk::click(again->noButton());
            ASSERT_TRUE(walk::waitFor([] { return shownQuestion(kDeleteQuestion) == nullptr; }));
            ASSERT_TRUE(stored(sent.orderId));
            EXPECT_EQ(stored(sent.orderId)->toJson(), afterTheWaiter) << "خیر keeps the order as the waiter left it";
            walk::key(details->window(), Qt::Key_Escape);
            ASSERT_TRUE(walk::waitFor([] { return detailsDialog() == nullptr; }));
            continue;
        }

        const Order waiters = waiterAddsTea(sent);
        ASSERT_EQ(stored(sent.orderId)->items.size(), 4);

        if (row.action == Action::deleteAfterTheChange) {
            walk::clickText(QStringLiteral("حذف فاکتور"), details);
            CustomAlert *question = nullptr;
            ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kDeleteQuestion)) != nullptr; }));
            EXPECT_TRUE(listedChange(question).contains(waitersTea)) << listedChange(question).toStdString();
            walk::click(question->yesButton());
            ASSERT_TRUE(walk::waitFor([&] { return !stored(sent.orderId); })) << "told, the order goes";
            EXPECT_TRUE(walk::waitFor([] { return detailsDialog() == nullptr; }));
            continue;
        }

        // The editor opens on the stored order: the waiter's tea is there, no band.
        walk::clickText(QStringLiteral("ویرایش / مشاهده کامل"), details);
        ASSERT_TRUE(reaches(QStringLiteral("/AddOrderScreen")));
        AddOrderScreen *editor = orderEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(countOf(editor->state()->lines(), kTea, kTeaNote), 4);
        QTest::qWait(100);
        EXPECT_EQ(walk::find(QStringLiteral("storedChangeNotice"), screen()), nullptr);

        // Its print is of the stored order.
        walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"), screen());
        PrintPanel *print = nullptr;
        ASSERT_TRUE(walk::waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *p = top->findChild<PrintPanel *>(); p && p->dialog() && p->dialog()->isVisible())
                    print = p;
            return print != nullptr;
        }));
        EXPECT_EQ(print->order()->items.size(), 4);
        EXPECT_DOUBLE_EQ(print->order()->payable(), stored(sent.orderId)->payable());
        walk::key(print->dialog(), Qt::Key_Escape);
        ASSERT_TRUE(walk::waitFor([&] { return !print || !print->dialog() || !print->dialog()->isVisible(); }));

        // Saved with nothing changed: nothing is written, modifiedDate included.
        const QString before = stored(sent.orderId)->toJson();
        walk::clickText(QStringLiteral("ذخیره فاکتور"), screen());
        ASSERT_TRUE(reaches(QStringLiteral("/home-screen")));
        EXPECT_EQ(storedChangeQuestion(), nullptr);
        EXPECT_EQ(stored(sent.orderId)->toJson(), before);
        // So the waiter's next edit, on the copy it was confirmed, is taken.
        deviceSends(waiters, [](OrderEditorState &s) { s.appendLine(order_fixture::line(kEspresso, 2, 60000)); });
        EXPECT_EQ(countOf(stored(sent.orderId)->items, kEspresso), 3);
        ASSERT_TRUE(walk::waitFor([] { return detailsDialog() == nullptr; }));
    }
}

// A change behind the editor that leaves modifiedDate as it was (a device whose clock is
// behind, a restored copy) is a change all the same: the band shows and the save asks.
TEST_F(StoredChangeWalk, AChangeThatKeepsTheModifiedDateIsToldAndAsked)
{
    auto o = order_fixture::order({order_fixture::line(kTea, 2, 30000)}, 9);
    o->modifiedDate = DateTimes::now();
    StockedSave::saveOrder(o);
    ASSERT_TRUE(openFromHistory(9));
    const std::int64_t opened = DateTimes::micros(stored(o->orderId)->modifiedDate);
    auto other = std::make_shared<Order>(*stored(o->orderId));
    other->items.append(order_fixture::line(kCake, 1, 250000));
    StockedSave::saveOrder(other);
    ASSERT_EQ(DateTimes::micros(stored(o->orderId)->modifiedDate), opened);
    EXPECT_TRUE(walk::waitFor([this] { return walk::find(QStringLiteral("storedChangeNotice"), screen()) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(tap(kEspresso));
    walk::clickText(QStringLiteral("ذخیره فاکتور"), screen());
    StoredChangeQuestion *question = waitForQuestion();
    ASSERT_NE(question, nullptr) << "the save over the other change asks";
    EXPECT_TRUE(shownChange(question).contains(QStringLiteral("افزوده شد: کیک شکلاتی × ۱"))) << shownChange(question).toStdString();
    EXPECT_EQ(countOf(stored(o->orderId)->items, kCake), 1);
    ASSERT_NO_FATAL_FAILURE(answer(question, StoredChangeQuestion::Answer::takeStored));
    EXPECT_EQ(countOf(orderEditor()->state()->lines(), kCake), 1);
    leaveWithoutSaving();
}

namespace {

// A bill of "علی رضایی" with one line, as stored.
Bill storeBill(double quantity)
{
    Bill b;
    b.billId = newRecordId();
    b.billNumber = 12;
    b.type = QStringLiteral("cost");
    User c;
    c.userId = newRecordId();
    c.name = QStringLiteral("رضا");
    c.userType = QStringLiteral("customer");
    b.user = c;
    Purchase p;
    p.purchaseId = newRecordId();
    p.wareName = QStringLiteral("شیر");
    p.quantity = quantity;
    p.price = 50000;
    p.cost = 50000;
    p.sale = 50000;
    b.purchases = {p};
    BillTools::saveBill(b);
    return *YurnBoxes::getBills().get(b.billId.toStdString());
}

} // namespace

// The bill editor has the same shape: its bill changed in the store behind it (another
// line of milk), the save asks, and each answer does what it says; with nothing changed
// behind it the save asks nothing.
TEST_F(StoredChangeWalk, BillChangedInTheStoreBehindItsEditorAsks)
{
    struct Row {
        const char *name;
        std::optional<StoredChangeQuestion::Answer> answer; // none: nothing changed behind it
    };
    const QList<Row> rows = {
        {"nothing changed behind it", std::nullopt},
        {"stay", StoredChangeQuestion::Answer::stay},
        {"take the stored bill", StoredChangeQuestion::Answer::takeStored},
        {"save over it", StoredChangeQuestion::Answer::saveOver},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Bill opened = storeBill(2);
        QVariantMap args;
        args.insert(QStringLiteral("oldBill"), QVariant::fromValue(opened));
        window->navigator()->open(QStringLiteral("/AddBill"), args);
        ASSERT_TRUE(reaches(QStringLiteral("/AddBill")));
        auto *editor = qobject_cast<AddBill *>(screen());
        ASSERT_NE(editor, nullptr);

        if (row.answer) {
            // Behind the editor: the bill's milk goes from 2 to 5.
            Bill other = opened;
            other.purchases[0].quantity = 5;
            other.modifiedDate = DateTimes::now();
            BillTools::saveBill(other);
        }
        // The cashier's edit, through the window: the description.
        walk::clickText(QStringLiteral("addDescription"), editor);
        QWidget *description = walk::find(QStringLiteral("billDescription"), editor);
        ASSERT_NE(description, nullptr);
        walk::typeText(description, QStringLiteral("تحویل فردا"));
        ASSERT_EQ(editor->state()->description(), QStringLiteral("تحویل فردا"));

        walk::clickText(QStringLiteral("ذخیره فاکتور"), editor);
        const auto storedBill = [&] { return YurnBoxes::getBills().get(opened.billId.toStdString()); };
        if (!row.answer) {
            ASSERT_TRUE(walk::waitFor([&] { return route() != QStringLiteral("/AddBill"); }));
            EXPECT_EQ(storedChangeQuestion(), nullptr);
            EXPECT_EQ(storedBill()->description, QStringLiteral("تحویل فردا"));
            continue;
        }
        StoredChangeQuestion *question = waitForQuestion();
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(shownChange(question).contains(QStringLiteral("شیر: تعداد از ۲ به ۵"))) << shownChange(question).toStdString();
        ASSERT_NO_FATAL_FAILURE(answer(question, *row.answer));
        if (*row.answer == StoredChangeQuestion::Answer::saveOver) {
            ASSERT_TRUE(walk::waitFor([&] { return route() != QStringLiteral("/AddBill"); }));
            EXPECT_EQ(storedBill()->purchases[0].quantity, 2);
            EXPECT_EQ(storedBill()->description, QStringLiteral("تحویل فردا"));
            continue;
        }
        EXPECT_EQ(storedBill()->purchases[0].quantity, 5) << "the other change stays";
        EXPECT_EQ(storedBill()->description, QString());
        ASSERT_EQ(route(), QStringLiteral("/AddBill"));
        if (*row.answer == StoredChangeQuestion::Answer::stay) {
            EXPECT_EQ(editor->state()->description(), QStringLiteral("تحویل فردا"));
        } else {
            EXPECT_EQ(editor->state()->lines()[0].quantity, 5);
            EXPECT_EQ(editor->state()->description(), QString());
            EXPECT_FALSE(editor->state()->didUpdateData());
        }
        leaveWithoutSaving();
        ASSERT_TRUE(walk::waitFor([&] { return route() != QStringLiteral("/AddBill"); }));
        EXPECT_EQ(storedBill()->purchases[0].quantity, 5);
    }
}

// A bill saved with nothing changed is left as stored: its modifiedDate does not move.
TEST_F(StoredChangeWalk, BillSavedWithNothingChangedWritesNothing)
{
    const Bill opened = storeBill(2);
    const QString before = YurnBoxes::getBills().get(opened.billId.toStdString())->toJson();
    QVariantMap args;
    args.insert(QStringLiteral("oldBill"), QVariant::fromValue(opened));
    window->navigator()->open(QStringLiteral("/AddBill"), args);
    ASSERT_TRUE(reaches(QStringLiteral("/AddBill")));
    QTest::qWait(20);
    walk::clickText(QStringLiteral("ذخیره فاکتور"), screen());
    ASSERT_TRUE(walk::waitFor([&] { return route() != QStringLiteral("/AddBill"); }));
    EXPECT_EQ(storedChangeQuestion(), nullptr);
    EXPECT_EQ(YurnBoxes::getBills().get(opened.billId.toStdString())->toJson(), before);
}
