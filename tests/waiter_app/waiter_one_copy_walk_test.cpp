// The order-taker keeps one copy of each order, read by its id when a view acts: driven
// through the window against the main program's server of this process, with the till's
// own editor and delete beside it, and a second device on its own connection.
#include "waiter_walk_fixture.h"

#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QSet>

#include "common/widgets/custom_alert.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/lan/kept_order.h"
#include "services/stocked_save/stocked_save.h"
#include "waiter_app/panels/waiter_side_bar_panel.h"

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
        ASSERT_NO_FATAL_FAILURE(startTillAndLink(port));
    }
    std::shared_ptr<Order> stored(const QString &id) { return YurnBoxes::getOrders().get(id.toStdString()); }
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
    // From the home: the network page's "disconnect" pressed, and back.
    void disconnectThroughTheNetworkPage()
    {
        walk::click(child<QWidget>("waiterNetwork"));
        walk::click(child<QWidget>("connectButton"));
        ASSERT_TRUE(waitUntil([] { return !ClientProvider::instance().isConnected(); }, 5000));
        clickBack();
        ASSERT_NE(home(), nullptr);
    }
    // The question "حذف" asks, once it shows.
    CustomAlert *deleteQuestion()
    {
        CustomAlert *found = nullptr;
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *a = qobject_cast<CustomAlert *>(w); a && a->isVisible() && a->objectName() == QStringLiteral("waiterDeleteQuestion"))
                    found = a;
            return found != nullptr;
        }, 3000);
        return found;
    }
    // Away from the link: the waiter adds a tea to the order `id` in its editor and saves;
    // the card says it was not sent.
    void addTeaAway(const QString &id)
    {
        ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
        ASSERT_NO_FATAL_FAILURE(addTeaWhileAway(id));
    }
    // The same with the link down already.
    void addTeaWhileAway(const QString &id)
    {
        ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(id)));
        ASSERT_NE(editor(), nullptr);
        ASSERT_NO_FATAL_FAILURE(addTeaIn(editor()));
        walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
        ASSERT_TRUE(waitUntil([&] { return home() && cardOf(id).contains(PackTools::notSentText()); }, 8000)) << cardOf(id).toStdString();
    }
    // The details' "حذف" pressed for the order `id`: the question `held` asks is answered
    // "خیر" (the order stays as it was kept), then, asked again, "بله" (its card goes).
    void deleteAfterNoThenYes(WaiterOrderInfoPanel *details, WaiterOrderInfoPanel::AtTill held, const QString &id)
    {
        const std::optional<Pack> before = kept(id);
        walk::click(details->findChild<QPushButton *>(QStringLiteral("deletePack")));
        CustomAlert *question = deleteQuestion();
        ASSERT_NE(question, nullptr) << "deleted without a question";
        EXPECT_NE(walk::findKind<QLabel>(WaiterOrderInfoPanel::deleteQuestion(held), question), nullptr);
        walk::click(question->noButton());
        ASSERT_TRUE(waitUntil([&] { return deleteQuestion() == nullptr; }));
        EXPECT_TRUE(kept(id) && before && kept(id)->toJson() == before->toJson()) << "changed after \"خیر\"";
        walk::click(details->findChild<QPushButton *>(QStringLiteral("deletePack")));
        question = deleteQuestion();
        ASSERT_NE(question, nullptr);
        walk::click(question->yesButton());
        ASSERT_TRUE(waitUntil([&] { return rowOf(id) < 0; }));
    }
    // The id of the one order kept on the device that the till does not hold.
    QString keptOnlyHere()
    {
        for (const Pack &p : home()->shownPacks())
            if (!stored(p.packId))
                return p.packId;
        return QString();
    }
    // The details dialog's row with that label.
    static QString detailRow(WaiterOrderInfoPanel *details, const QString &label)
    {
        if (auto *form = details->findChild<QFormLayout *>())
            for (int r = 0; r < form->rowCount(); ++r) {
                auto *l = form->itemAt(r, QFormLayout::LabelRole);
                auto *v = form->itemAt(r, QFormLayout::FieldRole);
                auto *name = l ? qobject_cast<QLabel *>(l->widget()) : nullptr;
                auto *value = v ? qobject_cast<QLabel *>(v->widget()) : nullptr;
                if (name && value && name->text() == label)
                    return value->text();
            }
        return QStringLiteral("(no row)");
    }
    // The kept orders the till changed and deleted while the device was away: a latte
    // added to `edited`, `gone` deleted.
    void changeAtTheTillWhileAway(const QString &edited, const QString &gone)
    {
        OrderEditorState till(stored(edited));
        till.appendLine(line(latte, 1, 90000));
        ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
        if (!gone.isEmpty())
            StockedSave::deleteOrder(gone, true);
        testing_store::drainEvents();
    }
    bool keptWithLatte(const QString &id)
    {
        const std::optional<Pack> p = kept(id);
        const std::optional<Order> o = p ? PackTools::packToOrder(*p) : std::nullopt;
        return o && o->items.size() == 2 && PackTools::orderState(*p) == PackTools::OrderState::confirmed;
    }
    bool keptDeleted(const QString &id)
    {
        const std::optional<Pack> p = kept(id);
        return p && PackTools::orderState(*p) == PackTools::OrderState::deleted;
    }

    static QString digits(std::int64_t n) { return utils::toPersianDigits(QString::number(n)); }
    // What the card of `id` says is owed on it.
    QString owes(const QString &id) { return home()->model()->index(rowOf(id)).data(CardRoles::Trailing).toString(); }
    // The home's search cleared and `number` typed into it as a person types it, in Latin
    // figures and then in Persian ones: each time the card of `id` alone is shown.
    void expectSearchFindsOnly(std::int64_t number, const QString &id)
    {
        auto *search = child<QWidget>("waiterSearchBand")->findChild<QLineEdit *>();
        ASSERT_NE(search, nullptr);
        for (const QString &typed : {QString::number(number), digits(number)}) {
            SCOPED_TRACE(typed.toStdString());
            walk::click(search);
            walk::key(search, Qt::Key_A, Qt::ControlModifier);
            walk::key(search, Qt::Key_Backspace);
            walk::typeText(search, typed);
            ASSERT_EQ(search->text(), typed);
            ASSERT_TRUE(waitUntil([&] { return home()->shownPacks().size() == 1; })) << home()->shownPacks().size();
            EXPECT_EQ(home()->shownPacks().front().packId, id);
        }
    }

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

// "حذف" on orders the till does not hold asks first, and says afterwards what is lost: one
// saved while disconnected never reached the till (kept after "خیر", gone after "بله"); one
// the till deleted is gone there already, its card keeping the number the till gave it.
// Neither is said to be kept by the till.
TEST_F(WaiterOneCopyWalkTest, DeletingAnOrderTheTillDoesNotHoldAsksFirstAndSaysWhatIsLost)
{
    const QString keptText = QStringLiteral("صندوق آن را نگه می\u200cدارد");
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && !keptOnlyHere().isEmpty(); }, 8000));
    const QString unsent = keptOnlyHere();
    ASSERT_TRUE(cardOf(unsent).contains(PackTools::notSentText())) << cardOf(unsent).toStdString();

    WaiterOrderInfoPanel *details = openDetails(rowOf(unsent));
    ASSERT_NE(details, nullptr);
    ASSERT_NO_FATAL_FAILURE(deleteAfterNoThenYes(details, WaiterOrderInfoPanel::AtTill::neverSent, unsent));
    EXPECT_FALSE(kept(unsent).has_value());
    EXPECT_TRUE(snackHas(WaiterOrderInfoPanel::deletedText(WaiterOrderInfoPanel::AtTill::neverSent)))
        << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(snackHas(keptText)) << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(YurnBoxes::getOrders().length(), 0u) << "the till got it after all";

    // One the till deleted while the device was connected.
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    const QString gone = confirmedTea();
    const std::int64_t goneNumber = stored(gone)->billNumber.value_or(0);
    StockedSave::deleteOrder(gone, true);
    ASSERT_TRUE(waitUntil([&] { return cardOf(gone).contains(PackTools::deletedChipText()); }, 8000)) << cardOf(gone).toStdString();
    // The till's number, heard when it confirmed the order, stays on its card.
    EXPECT_TRUE(cardOf(gone).contains(QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(goneNumber))))
        << cardOf(gone).toStdString();
    snacks.clear();
    details = openDetails(rowOf(gone));
    ASSERT_NE(details, nullptr);
    walk::click(details->findChild<QPushButton *>(QStringLiteral("deletePack")));
    CustomAlert *question = deleteQuestion();
    ASSERT_NE(question, nullptr) << "deleted without a question";
    walk::click(question->yesButton());
    ASSERT_TRUE(waitUntil([&] { return rowOf(gone) < 0; }));
    EXPECT_TRUE(snackHas(WaiterOrderInfoPanel::deletedText(WaiterOrderInfoPanel::AtTill::deleted)))
        << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(snackHas(keptText)) << snackTexts().join(QLatin1Char('|')).toStdString();
}

// An edit the till refused as made on an older copy keeps its lines ("ویرایش شما: ۲ چای")
// through every later word of the till: the cashier's save heard live (a payment) and one
// heard on connecting again (a description). "حذف" then asks first, for those lines are
// on this device alone; after "بله" the till still holds the order.
TEST_F(WaiterOneCopyWalkTest, ARefusedEditsLinesOutliveTheTillsLaterSavesAndDeletingThemAsksFirst)
{
    const QString id = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(addTeaAway(id));
    ASSERT_NO_FATAL_FAILURE(changeAtTheTillWhileAway(id, QString()));
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(id).contains(PackTools::tillChangedText()); }, 8000)) << cardOf(id).toStdString();
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(id)));
    ASSERT_NE(editor(), nullptr);
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    const QString lines = QStringLiteral("۲ ") + tea;
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(id).contains(QStringLiteral("ویرایش شما: ") + lines); }, 8000))
        << cardOf(id).toStdString();

    struct Step {
        const char *name;
        bool away; // saved while the device is away: heard as the answer to its question
        std::function<void(OrderEditorState &)> change;
        std::function<bool(const Order &)> heard;
    };
    const QList<Step> steps = {
        {"a payment, heard live", false, [](OrderEditorState &till) { till.addPayment(payment(30000, PayMethod::cash)); },
         [](const Order &o) { return o.payments.size() == 1; }},
        {"a description, heard on connecting again", true, [](OrderEditorState &till) { till.setDescription(QStringLiteral("کنار پنجره")); },
         [](const Order &o) { return o.description == QStringLiteral("کنار پنجره"); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.away)
            ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
        {
            OrderEditorState till(stored(id));
            step.change(till);
            ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
        }
        if (step.away)
            ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
        ASSERT_TRUE(waitUntil([&] { return step.heard(*PackTools::packToOrder(*kept(id))); }, 8000));
        testing_store::drainEvents();
        EXPECT_TRUE(cardOf(id).contains(QStringLiteral("ویرایش شما: ") + lines)) << cardOf(id).toStdString();
        EXPECT_TRUE(cardOf(id).contains(PackTools::outdatedChipText())) << cardOf(id).toStdString();
        // The panel deletes itself once closed: watch it through a guarded pointer.
        QPointer<WaiterOrderInfoPanel> details = openDetails(rowOf(id));
        ASSERT_NE(details.data(), nullptr);
        EXPECT_EQ(detailRow(details, QStringLiteral("ویرایش شما:")), lines);
        walk::key(details, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !details || !details->isVisible(); }));
    }

    // "حذف": asked first; "خیر" keeps them, "بله" deletes here only.
    WaiterOrderInfoPanel *details = openDetails(rowOf(id));
    ASSERT_NE(details, nullptr);
    ASSERT_NO_FATAL_FAILURE(deleteAfterNoThenYes(details, WaiterOrderInfoPanel::AtTill::refusedLines, id));
    EXPECT_TRUE(snackHas(WaiterOrderInfoPanel::deletedText(WaiterOrderInfoPanel::AtTill::refusedLines)))
        << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(stored(id), nullptr);
}

// The till deletes one order outright and another whose edit waits on the device unsent:
// the first card owes nothing (no red "مانده"), and the details of the second say deleted,
// as its card does, beside "ارسال نشد".
TEST_F(WaiterOneCopyWalkTest, AnOrderTheTillDeletedOwesNothingOnItsCardAndItsDetailsSayDeleted)
{
    const QString gone = confirmedTea();
    const QString edited = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(addTeaAway(edited));
    StockedSave::deleteOrder(gone, true);
    StockedSave::deleteOrder(edited, true);
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(gone).contains(PackTools::deletedChipText()); }, 8000)) << cardOf(gone).toStdString();
    ASSERT_TRUE(waitUntil([&] { return cardOf(edited).contains(KeptOrder::tillDeletedEditText()); }, 8000))
        << cardOf(edited).toStdString();

    const QModelIndex card = home()->model()->index(rowOf(gone));
    const QString owed = card.data(CardRoles::Trailing).toString();
    EXPECT_FALSE(owed.contains(QStringLiteral("مانده"))) << owed.toStdString();
    EXPECT_FALSE(card.data(CardRoles::TrailingColor).value<QColor>() == QColor(0xE5, 0x39, 0x35)) << "owed in red";

    WaiterOrderInfoPanel *details = openDetails(rowOf(edited));
    ASSERT_NE(details, nullptr);
    const QString number = detailRow(details, QStringLiteral("شماره سفارش"));
    EXPECT_TRUE(number.contains(PackTools::deletedChipText())) << number.toStdString();
    EXPECT_TRUE(number.contains(PackTools::notSentText())) << number.toStdString();
    walk::key(details, Qt::Key_Escape);
}

// Away while the till adds a latte to one order and deletes another; connected again with
// a mistyped password, the till refuses the question and the waiter is told; the password
// corrected on the network page (Tab) asks again and both cards are brought up to date.
TEST_F(WaiterOneCopyWalkTest, APasswordCorrectedOnTheNetworkPageAsksAgain)
{
    const QString edited = confirmedTea();
    const QString gone = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(changeAtTheTillWhileAway(edited, gone));

    ASSERT_NO_FATAL_FAILURE(typeLinkAndConnect(port, QStringLiteral("ali"), QStringLiteral("5679")));
    ASSERT_TRUE(ClientProvider::instance().isConnected());
    ASSERT_TRUE(waitUntil([&] { return snackHas(PackTools::credentialRefusedText()); }, 10000))
        << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(keptDeleted(gone));
    EXPECT_FALSE(keptWithLatte(edited));

    auto *password = child<CustomTextField>("staffPassword");
    ASSERT_NE(password, nullptr);
    replaceText(password, QStringLiteral("1234"));
    walk::key(password->lineEdit(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return keptDeleted(gone) && keptWithLatte(edited); }, 10000));
    clickBack();
    ASSERT_NE(home(), nullptr);
    EXPECT_TRUE(cardOf(gone).contains(PackTools::deletedChipText())) << cardOf(gone).toStdString();
    EXPECT_TRUE(cardOf(edited).contains(PackTools::confirmedText())) << cardOf(edited).toStdString();
}

// Connected without a password; a new order sent with a mistyped one on the login prompt
// is refused (the question with it too), sent again with the right one and confirmed: the
// order the till changed meanwhile is brought up to date as well.
TEST_F(WaiterOneCopyWalkTest, APasswordCorrectedOnTheLoginPromptAsksAgain)
{
    const QString edited = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(changeAtTheTillWhileAway(edited, QString()));

    // Connected with the password field emptied: nothing is asked yet.
    walk::click(child<QWidget>("waiterNetwork"));
    replaceText(child<CustomTextField>("staffPassword"), QString());
    walk::click(child<QWidget>("connectButton"));
    ASSERT_TRUE(waitUntil([] { return ClientProvider::instance().isConnected(); }, 8000));
    clickBack();
    ASSERT_NE(home(), nullptr);
    ASSERT_FALSE(ClientProvider::instance().hasStaffPassword());

    auto typeOnThePrompt = [&](const QString &typed) {
        WaiterLoginPanel *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (prompt = loginPanel()) != nullptr; }));
        auto *field = prompt->findChild<CustomTextField *>(QStringLiteral("waiterPassword"));
        ASSERT_NE(field, nullptr);
        walk::typeText(field->lineEdit(), typed);
        walk::click(prompt->findChild<QWidget *>(QStringLiteral("loginConfirm")));
    };
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_NO_FATAL_FAILURE(typeOnThePrompt(QStringLiteral("1111")));
    ASSERT_TRUE(waitUntil([&] { return home() && !keptOnlyHere().isEmpty(); }, 8000));
    const QString fresh = keptOnlyHere();
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(fresh).contains(PackTools::refusedText()); }, 10000)) << cardOf(fresh).toStdString();
    EXPECT_FALSE(keptWithLatte(edited));

    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(fresh)));
    ASSERT_NE(editor(), nullptr);
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    const qsizetype before = ClientProvider::instance().log().size();
    ASSERT_NO_FATAL_FAILURE(typeOnThePrompt(QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(fresh).contains(PackTools::confirmedText()); }, 10000)) << cardOf(fresh).toStdString();
    ASSERT_TRUE(waitUntil([&] { return keptWithLatte(edited); }, 10000));
    EXPECT_TRUE(cardOf(edited).contains(PackTools::confirmedText())) << cardOf(edited).toStdString();
    // The password typed on the prompt asks at once, before the order goes out with it.
    qsizetype asked = -1, sent = -1;
    const QList<LanLogLine> &log = ClientProvider::instance().log();
    for (qsizetype i = before; i < log.size(); ++i) {
        if (asked < 0 && log[i].pack.type == PackTools::askType())
            asked = i;
        if (sent < 0 && log[i].pack.packId == fresh && log[i].pack.message == QStringLiteral("سفارش ارسال شد"))
            sent = i;
    }
    EXPECT_GE(asked, 0);
    EXPECT_LT(asked, sent);
}

// The device's user changed from "ali" to "reza" on the network page: an order saved then
// while disconnected, its card and its editor say "reza", the name the till stores it
// under. Confirmed, its details say the envelope's type and message in Persian words and
// digits.
TEST_F(WaiterOneCopyWalkTest, AnotherWaiterOnTheDeviceIsTheOneShownAndTheDetailsReadInPersian)
{
    lan_fixture::storeStaff(QStringLiteral("reza"), QStringLiteral("5678"));
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    walk::click(child<QWidget>("waiterNetwork"));
    replaceText(child<CustomTextField>("staffUserName"), QStringLiteral("reza"));
    replaceText(child<CustomTextField>("staffPassword"), QStringLiteral("5678"));
    clickBack();
    ASSERT_NE(home(), nullptr);
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && !keptOnlyHere().isEmpty(); }, 8000));
    const QString id = keptOnlyHere();
    auto subtitle = [&] { return home()->model()->data(home()->model()->index(rowOf(id)), CardRoles::Subtitle).toString(); };
    EXPECT_TRUE(subtitle().contains(QStringLiteral("reza"))) << subtitle().toStdString();
    EXPECT_FALSE(subtitle().contains(QStringLiteral("ali"))) << subtitle().toStdString();

    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(id)));
    ASSERT_NE(editor(), nullptr);
    auto *user = editor()->findChild<QLabel *>(QStringLiteral("waiterUser"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->text(), QStringLiteral("کاربر: reza"));
    clickBack();
    ASSERT_NE(home(), nullptr);

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("reza"), QStringLiteral("5678")));
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(id)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->findChild<QLabel *>(QStringLiteral("waiterUser"))->text(), QStringLiteral("کاربر: reza"));
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && stored(id) && cardOf(id).contains(PackTools::confirmedText()); }, 10000))
        << cardOf(id).toStdString();
    ASSERT_TRUE(stored(id)->user.has_value());
    EXPECT_EQ(stored(id)->user->userName, QStringLiteral("reza"));
    EXPECT_TRUE(subtitle().contains(QStringLiteral("reza"))) << subtitle().toStdString();

    WaiterOrderInfoPanel *details = openDetails(rowOf(id));
    ASSERT_NE(details, nullptr);
    const QString number = utils::toPersianDigits(QString::number(stored(id)->billNumber.value_or(0)));
    EXPECT_EQ(detailRow(details, QStringLiteral("نوع بسته:")), QStringLiteral("سفارش"));
    EXPECT_EQ(detailRow(details, QStringLiteral("پیام بسته:")), QStringLiteral("سفارش ") + number + QStringLiteral(" دریافت شد"));
    EXPECT_EQ(detailRow(details, QStringLiteral("نام کاربر")), QStringLiteral("reza"));
}

namespace {
// An order of `waiter` the till holds as #`number` with `atTill`, kept on the device as
// confirmed with the first line alone; its id.
QString keepAnotherWaitersOrder(const User &waiter, std::int64_t number, const QList<Item> &atTill)
{
    auto theirs = storeOrder(atTill, number);
    theirs->user = waiter.withoutCredential();
    YurnBoxes::getOrders().put(theirs->orderId.toStdString(), theirs);
    Order copy = *theirs;
    copy.items = {atTill.first()};
    copy.isChecked = true;
    Pack envelope = PackTools::submission(copy, QStringLiteral("T1"), DateTimes::now());
    envelope.message = ServerOrderDesk::confirmationText(number);
    YurnBoxes::getPack().put(theirs->orderId.toStdString(), std::make_shared<Pack>(envelope));
    testing_store::drainEvents();
    return theirs->orderId;
}
} // namespace

// Orders of reza kept on the device: while it is away the till adds a cake to #19 (now
// 904,000) and deletes #20. Connected as ali, #19's card says its state is not known to
// this waiter and names reza (not "تایید شده"); #20's says deleted. Reza's name and
// password typed on the network page ask about #19 again: its card shows the cake.
TEST_F(WaiterOneCopyWalkTest, AnotherWaitersCardSaysItsStateIsUnknownUntilHisPasswordAsks)
{
    const auto reza = lan_fixture::storeStaff(QStringLiteral("reza"), QStringLiteral("5678"));
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    const QString theirs = keepAnotherWaitersOrder(*reza, 19, {line(tea, 1, 30000), line(QStringLiteral("کیک"), 1, 874000)});
    const QString gone = keepAnotherWaitersOrder(*reza, 20, {line(tea, 1, 30000)});
    StockedSave::deleteOrder(gone, true);
    testing_store::drainEvents();
    ASSERT_TRUE(cardOf(theirs).contains(PackTools::confirmedText())) << cardOf(theirs).toStdString();

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(theirs).contains(PackTools::unaskedChipText()); }, 10000)) << cardOf(theirs).toStdString();
    EXPECT_FALSE(cardOf(theirs).contains(PackTools::confirmedText())) << cardOf(theirs).toStdString();
    EXPECT_TRUE(cardOf(theirs).contains(PackTools::unaskedNote(QStringLiteral("reza")))) << cardOf(theirs).toStdString();
    EXPECT_TRUE(cardOf(theirs).contains(QStringLiteral("فاکتور #۱۹"))) << cardOf(theirs).toStdString();
    EXPECT_TRUE(waitUntil([&] { return cardOf(gone).contains(PackTools::deletedChipText()); }, 8000)) << cardOf(gone).toStdString();

    walk::click(child<QWidget>("waiterNetwork"));
    replaceText(child<CustomTextField>("staffUserName"), QStringLiteral("reza"));
    auto *password = child<CustomTextField>("staffPassword");
    replaceText(password, QStringLiteral("5678"));
    walk::key(password->lineEdit(), Qt::Key_Tab);
    clickBack();
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return kept(theirs) && PackTools::packToOrder(*kept(theirs))->items.size() == 2; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return cardOf(theirs).contains(PackTools::confirmedText()); })) << cardOf(theirs).toStdString();
    EXPECT_FALSE(cardOf(theirs).contains(PackTools::unaskedChipText())) << cardOf(theirs).toStdString();
}

// Ali made #n and saved another order while the link was down; the device is then set to
// sara with her right password. The unsent order goes out as sara's and is confirmed. An
// edit of #n is kept, not sent: the waiter is told it is ali's and how to send it, the
// card keeps "#n" and says whose it is, and sara's password is kept.
TEST_F(WaiterOneCopyWalkTest, AnEarlierWaitersOrderIsSentAsTheNextOrToldWhoseItIs)
{
    lan_fixture::storeStaff(QStringLiteral("sara"), QStringLiteral("5678"));
    const QString made = confirmedTea();
    const Order atTill = *stored(made);
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && !keptOnlyHere().isEmpty(); }, 8000));
    const QString unsent = keptOnlyHere();

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("sara"), QStringLiteral("5678")));
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(unsent)));
    ASSERT_NE(editor(), nullptr);
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && stored(unsent) && cardOf(unsent).contains(PackTools::confirmedText()); }, 10000))
        << cardOf(unsent).toStdString();
    ASSERT_TRUE(stored(unsent)->user.has_value());
    EXPECT_EQ(stored(unsent)->user->userName, QStringLiteral("sara"));

    const qsizetype before = ClientProvider::instance().log().size();
    snacks.clear();
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(made)));
    ASSERT_NE(editor(), nullptr);
    ASSERT_NO_FATAL_FAILURE(addTeaIn(editor()));
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 8000));
    EXPECT_TRUE(snackHas(WaiterOrderSaver::otherWaiterText(QStringLiteral("ali")))) << snackTexts().join(QLatin1Char('|')).toStdString();
    lan_fixture::pump(200);
    const QString number = QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(atTill.billNumber.value_or(0)));
    EXPECT_TRUE(cardOf(made).contains(number)) << cardOf(made).toStdString();
    EXPECT_TRUE(cardOf(made).contains(PackTools::ownerNote(QStringLiteral("ali")))) << cardOf(made).toStdString();
    EXPECT_FALSE(cardOf(made).contains(PackTools::refusedText())) << cardOf(made).toStdString();
    EXPECT_TRUE(ClientProvider::instance().hasStaffPassword()) << "sara's password was forgotten";
    const QList<LanLogLine> &log = ClientProvider::instance().log();
    for (qsizetype i = before; i < log.size(); ++i)
        EXPECT_NE(log[i].pack.packId, made) << "sent under sara";
    EXPECT_EQ(stored(made)->toJson(), atTill.toJson());
    EXPECT_EQ(linesOf(*PackTools::packToOrder(*kept(made))), QStringList{tea + QStringLiteral("x2")});
}

// "حذف" on an edit the till has not stored asks first; the till deletes the order while
// the question is open: "بله" reads the order again and asks once more, now of an order the
// till deleted, before it is removed.
TEST_F(WaiterOneCopyWalkTest, DeleteReadsTheOrderAgainWhenYesIsPressed)
{
    const QString id = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(addTeaAway(id));
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));

    WaiterOrderInfoPanel *details = openDetails(rowOf(id));
    ASSERT_NE(details, nullptr);
    walk::click(details->findChild<QPushButton *>(QStringLiteral("deletePack")));
    CustomAlert *question = deleteQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_NE(walk::findKind<QLabel>(WaiterOrderInfoPanel::deleteQuestion(WaiterOrderInfoPanel::AtTill::earlierKept), question), nullptr);

    StockedSave::deleteOrder(id, true);
    ASSERT_TRUE(waitUntil([&] { return kept(id) && KeptOrder::tillDeleted(*kept(id)); }, 8000));
    walk::click(question->yesButton());
    CustomAlert *again = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        again = deleteQuestion();
        return again && again != question
               && walk::findKind<QLabel>(WaiterOrderInfoPanel::deleteQuestion(WaiterOrderInfoPanel::AtTill::deleted), again);
    }, 5000)) << "removed without asking of the order as it is now";
    EXPECT_TRUE(kept(id).has_value());
    walk::click(again->yesButton());
    ASSERT_TRUE(waitUntil([&] { return !kept(id).has_value(); }));
    EXPECT_TRUE(snackHas(WaiterOrderInfoPanel::deletedText(WaiterOrderInfoPanel::AtTill::deleted)))
        << snackTexts().join(QLatin1Char('|')).toStdString();
}

namespace {
// A send of `waiter`'s whose answer was lost: kept on the device as sent (no send awaited on
// this connection); the till stored it under him when `tillStored`, or never read it. Its id.
QString lostSendOf(const User &waiter, bool tillStored, std::int64_t table)
{
    Order o;
    o.orderId = newRecordId();
    o.tableNumber = table;
    o.items = {line(tea, 1, 30000)};
    o.modifiedDate = DateTimes::fromQDateTime(QDateTime::currentDateTime().addSecs(-120));
    o.orderDate = o.modifiedDate;
    o.user = lan_fixture::deviceCopy(waiter);
    o.user->name = *waiter.userName; // the device knows him by what was typed
    if (tillStored) {
        auto atTill = std::make_shared<Order>(o);
        atTill->user = waiter.withoutCredential();
        atTill->billNumber = OrderTools::getOrderNumber();
        YurnBoxes::getOrders().put(o.orderId.toStdString(), atTill);
    }
    const Pack sent = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(sent));
    testing_store::drainEvents();
    return o.orderId;
}
} // namespace

// A send whose answer was lost is edited away from the link ("ارسال نشد"): the edit carries
// no number of the till's. Connected again, the device hears the number the till gave the
// order; the cashier then deletes it. The card keeps that number and owes nothing, and the
// home's search finds it by that number, in Persian figures and in Latin ones.
TEST_F(WaiterOneCopyWalkTest, AnUnsentEditOfADeletedOrderIsFoundByTheNumberTheDeviceHeard)
{
    // The till's numbers run past the tables', so a search by number finds one order.
    storeOrder({line(tea, 1, 30000)}, 544);
    const QString confirmed = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    const QString id = lostSendOf(*staff, true, 7);
    const std::int64_t number = stored(id)->billNumber.value_or(0);
    ASSERT_GT(number, stored(confirmed)->billNumber.value_or(0));
    ASSERT_NO_FATAL_FAILURE(addTeaWhileAway(id));
    const std::optional<Order> edit = PackTools::packToOrder(*kept(id));
    ASSERT_TRUE(edit.has_value());
    ASSERT_NE(edit->billNumber.value_or(0), number) << "the edit carries the till's number: the search proves nothing";

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    const QString title = QStringLiteral("فاکتور #") + digits(number);
    ASSERT_TRUE(waitUntil([&] { return kept(id) && KeptOrder::heardNumber(*kept(id)) == number; }, 8000)) << cardOf(id).toStdString();
    EXPECT_TRUE(waitUntil([&] { return cardOf(id).startsWith(title); }, 8000)) << cardOf(id).toStdString();
    StockedSave::deleteOrder(id, true);
    ASSERT_TRUE(waitUntil([&] { return cardOf(id).contains(KeptOrder::tillDeletedEditText()); }, 8000)) << cardOf(id).toStdString();
    EXPECT_TRUE(cardOf(id).contains(PackTools::notSentText())) << cardOf(id).toStdString();
    EXPECT_TRUE(cardOf(id).startsWith(title)) << cardOf(id).toStdString();
    EXPECT_TRUE(owes(id).isEmpty()) << owes(id).toStdString();
    EXPECT_EQ(PackTools::packToOrder(*kept(id))->items.first().quantity, 2) << "the waiter's edit was not kept";

    ASSERT_NO_FATAL_FAILURE(expectSearchFindsOnly(number, id));
}

// Ali, known at the till as "علی رضایی", had two sends cut off: the till stored one and never
// read the other. The device is set to reza: before he tries, both cards say they went out
// as ali's (named as the till names him) and only ali sends them again; neither says a
// resend is safe. Connected as reza, the till says it does not hold the second: it is the
// device's own unsent order, reza's, and "ذخیره" stores it as his. The first stays ali's.
TEST_F(WaiterOneCopyWalkTest, ALostSendSaysWhoseItIsBeforeTheWaiterTriesAndOneTheTillNeverHeldIsTheNextWaiters)
{
    const QString shownAli = QStringLiteral("علی رضایی");
    staff->name = shownAli;
    YurnBoxes::getUsers().put(staff->userId.toStdString(), staff);
    lan_fixture::storeStaff(QStringLiteral("reza"), QStringLiteral("5678"));
    confirmedTea();
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    const QString held = lostSendOf(*staff, true, 5);
    const QString lost = lostSendOf(*staff, false, 6);
    ASSERT_NE(stored(held), nullptr);
    ASSERT_EQ(stored(lost), nullptr);

    walk::click(child<QWidget>("waiterNetwork"));
    replaceText(child<CustomTextField>("staffUserName"), QStringLiteral("reza"));
    replaceText(child<CustomTextField>("staffPassword"), QStringLiteral("5678"));
    clickBack();
    ASSERT_NE(home(), nullptr);
    testing_store::drainEvents();
    for (const QString &id : {held, lost}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(cardOf(id).contains(PackTools::sentAsNote(QStringLiteral("ali")))) << cardOf(id).toStdString();
        EXPECT_TRUE(cardOf(id).contains(QStringLiteral("«") + shownAli + QStringLiteral("»"))) << cardOf(id).toStdString();
        EXPECT_FALSE(cardOf(id).contains(PackTools::resendSafeText())) << cardOf(id).toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("reza"), QStringLiteral("5678")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(lost).contains(PackTools::notSentText()); }, 8000)) << cardOf(lost).toStdString();
    EXPECT_FALSE(cardOf(lost).contains(QStringLiteral("ali"))) << cardOf(lost).toStdString();
    EXPECT_FALSE(cardOf(lost).contains(shownAli)) << cardOf(lost).toStdString();
    const QString subtitle = home()->model()->data(home()->model()->index(rowOf(lost)), CardRoles::Subtitle).toString();
    EXPECT_TRUE(subtitle.contains(QStringLiteral("reza"))) << subtitle.toStdString();
    EXPECT_TRUE(cardOf(held).contains(PackTools::sentAsNote(QStringLiteral("ali")))) << cardOf(held).toStdString();
    EXPECT_FALSE(cardOf(held).contains(PackTools::resendSafeText())) << cardOf(held).toStdString();

    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(lost)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->findChild<QLabel *>(QStringLiteral("waiterUser"))->text(), QStringLiteral("کاربر: reza"));
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && stored(lost) && cardOf(lost).contains(PackTools::confirmedText()); }, 10000))
        << cardOf(lost).toStdString();
    ASSERT_TRUE(stored(lost)->user.has_value());
    EXPECT_EQ(stored(lost)->user->userName, QStringLiteral("reza"));

    const Order atTill = *stored(held);
    snacks.clear();
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(held)));
    ASSERT_NE(editor(), nullptr);
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 8000));
    EXPECT_TRUE(snackHas(WaiterOrderSaver::otherWaiterText(QStringLiteral("ali")))) << snackTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(held)->toJson(), atTill.toJson());
}

// The waiter is shown by the name the cashier gave him wherever the device names him: on a
// confirmed card, on one not sent yet, on the side bar, in the editor and in the details;
// another waiter's card names him so in its note, and tells the user name to type.
TEST_F(WaiterOneCopyWalkTest, EveryViewNamesTheWaiterAsTheTillDoes)
{
    const QString shownAli = QStringLiteral("علی رضایی");
    staff->name = shownAli;
    YurnBoxes::getUsers().put(staff->userId.toStdString(), staff);
    const QString made = confirmedTea();
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return home() && !keptOnlyHere().isEmpty(); }, 8000));
    const QString unsent = keptOnlyHere();
    auto subtitleOf = [&](const QString &id) {
        return home()->model()->data(home()->model()->index(rowOf(id)), CardRoles::Subtitle).toString();
    };
    for (const QString &id : {made, unsent}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(subtitleOf(id).contains(shownAli)) << subtitleOf(id).toStdString();
        EXPECT_FALSE(subtitleOf(id).contains(QStringLiteral("ali"))) << subtitleOf(id).toStdString();
    }
    WaiterOrderInfoPanel *details = openDetails(rowOf(unsent));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(detailRow(details, QStringLiteral("نام کاربر")), shownAli);
    QPointer<WaiterOrderInfoPanel> shownDetails(details);
    walk::key(details, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shownDetails || !shownDetails->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(unsent)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->findChild<QLabel *>(QStringLiteral("waiterUser"))->text(), QStringLiteral("کاربر: ") + shownAli);
    clickBack();
    ASSERT_NE(home(), nullptr);
    walk::click(child<QWidget>("waiterMenu"));
    auto *bar = home()->findChild<WaiterSideBarPanel *>();
    ASSERT_NE(bar, nullptr);
    auto *name = bar->findChild<QLabel *>(QStringLiteral("sideBarUser"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), shownAli);
    walk::click(bar->findChild<QWidget *>(QStringLiteral("sideBarBack")));

    lan_fixture::storeStaff(QStringLiteral("sara"), QStringLiteral("5678"));
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("sara"), QStringLiteral("5678")));
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(made)));
    ASSERT_NE(editor(), nullptr);
    ASSERT_NO_FATAL_FAILURE(addTeaIn(editor()));
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardOf(made).contains(PackTools::notSentText()); }, 8000)) << cardOf(made).toStdString();
    const QString note = QStringLiteral("این سفارش در صندوق به نام «") + shownAli + QStringLiteral("» است");
    EXPECT_TRUE(cardOf(made).contains(note)) << cardOf(made).toStdString();
    EXPECT_TRUE(cardOf(made).contains(QStringLiteral("نام کاربری «ali»"))) << cardOf(made).toStdString();
}

// The till deletes #n while the device holds an edit of it not sent: the card keeps "#n",
// owes nothing, and its details and editor say #n. Another order deleted with the device
// on the link, then edited and saved away from it, keeps its number too; the search finds
// each by its number.
TEST_F(WaiterOneCopyWalkTest, ADeletedOrderKeepsItsNumberAndOwesNothingWhateverEditItHolds)
{
    // The till's numbers run past the tables', so a search by number finds one order.
    storeOrder({line(tea, 1, 30000)}, 544);
    const QString edited = confirmedTea();
    const QString later = confirmedTea();
    const std::int64_t editedNumber = stored(edited)->billNumber.value_or(0);
    const std::int64_t laterNumber = stored(later)->billNumber.value_or(0);
    ASSERT_NO_FATAL_FAILURE(addTeaAway(edited));
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(edited)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(numberShown(editor()), digits(editedNumber)) << "an unsent edit of a numbered order";
    clickBack();
    ASSERT_NE(home(), nullptr);
    StockedSave::deleteOrder(edited, true);
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(edited).contains(KeptOrder::tillDeletedEditText()); }, 8000))
        << cardOf(edited).toStdString();
    EXPECT_TRUE(cardOf(edited).startsWith(QStringLiteral("فاکتور #") + digits(editedNumber))) << cardOf(edited).toStdString();
    EXPECT_TRUE(owes(edited).isEmpty()) << owes(edited).toStdString();
    WaiterOrderInfoPanel *details = openDetails(rowOf(edited));
    ASSERT_NE(details, nullptr);
    const QString number = detailRow(details, QStringLiteral("شماره سفارش"));
    EXPECT_TRUE(number.startsWith(digits(editedNumber))) << number.toStdString();
    EXPECT_TRUE(number.contains(PackTools::deletedChipText())) << number.toStdString();
    QPointer<WaiterOrderInfoPanel> shownDetails(details);
    walk::key(details, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !shownDetails || !shownDetails->isVisible(); }));

    StockedSave::deleteOrder(later, true);
    ASSERT_TRUE(waitUntil([&] { return cardOf(later).contains(PackTools::deletedChipText()); }, 8000)) << cardOf(later).toStdString();
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(later)));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(numberShown(editor()), digits(laterNumber));
    ASSERT_NO_FATAL_FAILURE(addTeaIn(editor()));
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && kept(later) && KeptOrder::holdsEdit(*kept(later)); }, 8000));
    ASSERT_TRUE(waitUntil([&] { return cardOf(later).contains(PackTools::notSentText()); }, 8000)) << cardOf(later).toStdString();
    EXPECT_TRUE(cardOf(later).startsWith(QStringLiteral("فاکتور #") + digits(laterNumber))) << cardOf(later).toStdString();
    EXPECT_TRUE(owes(later).isEmpty()) << owes(later).toStdString();

    ASSERT_NO_FATAL_FAILURE(expectSearchFindsOnly(laterNumber, later));
    ASSERT_NO_FATAL_FAILURE(expectSearchFindsOnly(editedNumber, edited));
}

// An order the till refuses for an amount out of its bounds reads "رد شد" with the till's
// reason, the field, its ware and the bound grouped, never that sending it again is safe;
// a reconnect's question leaves it so, and so does sending it again unchanged. (The
// device refuses amounts past their bounds itself; the stock an order leaves is the
// till's to check.)
TEST_F(WaiterOneCopyWalkTest, AnOrderRefusedForAnAmountReadsRefusedWithTheTillsReason)
{
    order_fixture::storeWare(QStringLiteral("LM"), -99999500);
    Order o;
    o.orderId = newRecordId();
    o.tableNumber = 2;
    o.items = {line(tea, 1, 30000), line(latte, 1, 50000, {ingredient(QStringLiteral("LM"), 1000)})};
    o.modifiedDate = DateTimes::now();
    o.orderDate = o.modifiedDate;
    Pack unsent = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    unsent.message = PackTools::notSentText();
    YurnBoxes::getPack().put(o.orderId.toStdString(), std::make_shared<Pack>(unsent));
    testing_store::drainEvents();
    const QString id = o.orderId;
    auto expectRefused = [&] {
        ASSERT_TRUE(waitUntil([&] {
            return !ClientProvider::instance().isAwaiting(id)
                   && home()->model()->index(rowOf(id)).data(CardRoles::Status).toString() == PackTools::refusedText();
        }, 8000)) << cardOf(id).toStdString();
        const QModelIndex card = home()->model()->index(rowOf(id));
        EXPECT_EQ(card.data(CardRoles::Status).toString(), PackTools::refusedText());
        const QString text = cardOf(id);
        EXPECT_TRUE(text.contains(QStringLiteral("«موجودی» برای"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("۹۹,۹۹۹,۹۹۹"))) << text.toStdString();
        EXPECT_FALSE(text.contains(PackTools::unconfirmedText())) << text.toStdString();
        EXPECT_FALSE(text.contains(PackTools::resendSafeText())) << text.toStdString();
        EXPECT_EQ(stored(id), nullptr);
    };
    for (int send = 0; send < 2; ++send) {
        SCOPED_TRACE(send);
        ASSERT_NO_FATAL_FAILURE(clickCardAction(rowOf(id)));
        ASSERT_NE(editor(), nullptr);
        walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
        ASSERT_TRUE(waitUntil([&] { return home() != nullptr; }, 8000));
        expectRefused();
    }
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    lan_fixture::pump(300);
    expectRefused();
}

// Another waiter's card whose state the till would not tell reads its note whole, the
// instruction included, in a narrow and a wide window.
TEST_F(WaiterOneCopyWalkTest, TheUnknownStateNoteIsReadWholeInANarrowAndAWideWindow)
{
    const auto reza = lan_fixture::storeStaff(QStringLiteral("reza"), QStringLiteral("5678"));
    ASSERT_NO_FATAL_FAILURE(disconnectThroughTheNetworkPage());
    const QString theirs = keepAnotherWaitersOrder(*reza, 19, {line(tea, 1, 30000)});
    ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return cardOf(theirs).contains(PackTools::unaskedChipText()); }, 10000)) << cardOf(theirs).toStdString();
    const QString note = PackTools::unaskedNote(QStringLiteral("reza"));
    for (const int width : {400, 1280}) {
        SCOPED_TRACE(width);
        home()->window()->resize(width, 800);
        testing_store::drainEvents();
        QListView *list = child<QListView>("waiterOrderList");
        ASSERT_NE(list, nullptr);
        auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        list->scrollTo(home()->model()->index(rowOf(theirs)));
        list->viewport()->grab();
        EXPECT_EQ(delegate->shownPills(rowOf(theirs)), QStringList{note});
        const QRect card = list->visualRect(home()->model()->index(rowOf(theirs)));
        EXPECT_LE(card.width(), list->viewport()->width());
    }
}
