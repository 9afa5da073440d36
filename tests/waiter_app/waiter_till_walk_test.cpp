// An order-taker and the till in one run, over the till's own server on 127.0.0.1: the
// waiter works through the order-taker's window, the cashier through the till's. A
// take-away order reaches the till's views and papers as take-away and comes back to the
// editor ticked; an order the cashier deleted is not stored again by its card's resend.
#include "waiter_walk_fixture.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QPointer>

#include "../common/pdf/pdf_test_support.h"
#include "common/pdf/pdf_invoice_api.h"
#include "common/widgets/check_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "providers/setting_provider.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/services/order_tools.h"

using namespace waiter_walk;

namespace {

class WaiterTillWalkTest : public WaiterWalkTest {
protected:
    void SetUp() override
    {
        WaiterWalkTest::SetUp();
        keepDetailedSnacks();
        ASSERT_NO_FATAL_FAILURE(linkToTheTillInThisProcess());
    }
    WaiterAddOrderScreen *editor() { return qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen()); }
    CheckButton *takeawayBox()
    {
        QLabel *title = walk::findKind<QLabel>(QStringLiteral("بیرون‌بر"), current());
        return title ? qobject_cast<CheckButton *>(title->parentWidget()) : nullptr;
    }
    std::shared_ptr<Order> storedOnly()
    {
        const auto all = YurnBoxes::getOrders().values();
        return all.size() == 1 ? all.front() : nullptr;
    }
    QString cardPlace() { return home()->model()->data(home()->model()->index(0), CardRoles::Subtitle).toString(); }
    bool confirmedCard() { return home() && home()->model()->rowCount() == 1 && cardText(0).contains(QStringLiteral("تایید شده")); }
};

} // namespace

// Table 5 with "بیرون‌بر" ticked: the till stores it take-away, its cards and kitchen ticket
// say take-away instead of the table, the device's card too, and the editor opened again
// shows the box ticked; unticked there, the order is served at table 5 again.
TEST_F(WaiterTillWalkTest, ATakeAwayOrderIsTakeAwayAtTheTillOnItsTicketAndWhenOpenedAgain)
{
    walk::click(child<QWidget>("waiterNewOrder"));
    ASSERT_NE(editor(), nullptr);
    auto *table = child<QWidget>("waiterTable");
    ASSERT_NE(table, nullptr);
    QLineEdit *tableText = table->findChild<QLineEdit *>();
    walk::click(tableText);
    walk::key(tableText, Qt::Key_A, Qt::ControlModifier);
    walk::typeKeys(tableText, QStringLiteral("5"));
    ASSERT_NE(takeawayBox(), nullptr);
    walk::click(takeawayBox());
    ASSERT_TRUE(takeawayBox()->value());
    ASSERT_NO_FATAL_FAILURE(saveOneTeaIn(editor()));
    ASSERT_TRUE(waitUntil([&] { return confirmedCard(); }, 8000)) << cardText(0).toStdString();

    const auto stored = storedOnly();
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->takeaway.value_or(false));
    EXPECT_EQ(stored->tableNumber, 5);
    for (const auto look : {OrderListModel::Look::historyTile, OrderListModel::Look::boardCard})
        EXPECT_EQ(OrderListModel::placeText(*stored, look), QStringLiteral("بیرون‌بر"));
    QTemporaryDir dir;
    const QString ticket = pdf_test::writeTemp(dir, PdfInvoiceApi(*stored).generateOrderPdf(), QStringLiteral("ticket.pdf"));
    for (const auto &[reader, text] : pdf_test::copiedTexts(ticket)) {
        SCOPED_TRACE(reader);
        EXPECT_TRUE(text.contains(QStringLiteral("بیرونبر"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("میز"))) << text.toStdString();
    }
    EXPECT_TRUE(cardPlace().contains(QStringLiteral("بیرون‌بر"))) << cardPlace().toStdString();
    EXPECT_FALSE(cardPlace().contains(QStringLiteral("میز"))) << cardPlace().toStdString();
    // The device's details dialog says take-away too, where it says the table otherwise.
    QPointer<WaiterOrderInfoPanel> details = openDetails(0);
    ASSERT_NE(details, nullptr);
    QStringList shown;
    for (const QLabel *label : details->findChildren<QLabel *>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("بیرون‌بر"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("۵"))) << shown.join(QLatin1Char('|')).toStdString();
    walk::key(details, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !details || !details->isVisible(); }));

    ASSERT_NO_FATAL_FAILURE(clickCardAction(0));
    ASSERT_NE(editor(), nullptr);
    ASSERT_NE(takeawayBox(), nullptr);
    EXPECT_TRUE(takeawayBox()->value()) << "opened again unticked";
    walk::click(takeawayBox());
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && storedOnly() && !storedOnly()->takeaway.value_or(false); }, 8000));
    ASSERT_TRUE(waitUntil([&] { return cardPlace().contains(QStringLiteral("میز ۵")); }, 8000)) << cardPlace().toStdString();
    EXPECT_EQ(OrderListModel::placeText(*storedOnly(), OrderListModel::Look::historyTile), QStringLiteral("میز ۵"));
}

// The answer to a new order was lost, and the cashier deletes it in its details dialog:
// "ارسال دوباره" from the card is refused with the reason, the card says the till deleted
// it, and nothing is stored again.
TEST_F(WaiterTillWalkTest, AnOrderTheCashierDeletedIsNotStoredAgainByItsCardsResend)
{
    storeWare(QStringLiteral("W"), 100);
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return confirmedCard(); }, 8000)) << cardText(0).toStdString();
    const std::shared_ptr<Order> stored = storedOnly();
    ASSERT_NE(stored, nullptr);
    const QString id = stored->orderId;
    ASSERT_DOUBLE_EQ(stock(QStringLiteral("W")), 98);

    // The cashier, at the till, deletes it with its stock given back.
    AppProviders::setting().setReturnToStorage(true);
    auto *panel = new OrderInfoPanel(stored, &host);
    panel->showOver();
    testing_store::drainEvents();
    QWidget *remove = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = w->findChild<QWidget *>(QStringLiteral("deleteOrder")); b && b->isVisible())
            remove = b;
    ASSERT_NE(remove, nullptr);
    walk::click(remove);
    CustomAlert *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<CustomAlert *>(w); a && a->isVisible())
                alert = a;
        return alert != nullptr;
    }));
    walk::click(alert->yesButton());
    ASSERT_TRUE(waitUntil([&] { return !YurnBoxes::getOrders().containsKey(id.toStdString()); }));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(PackTools::deletedChipText()); }, 8000));

    // The device never heard the answer nor the deletion: its card holds the order as sent,
    // with the number the device gave it, which is another order's at the till.
    Order asSent = *PackTools::packToOrder(*YurnBoxes::getPack().get(id.toStdString()));
    asSent.isChecked = false;
    asSent.billNumber = 7;
    YurnBoxes::getPack().put(id.toStdString(),
                             std::make_shared<Pack>(PackTools::submission(asSent, WaiterOrderSaver::deviceName(), DateTimes::now())));
    ASSERT_TRUE(waitUntil([&] { return cardText(0).contains(QStringLiteral("تایید نشد")); }, 8000)) << cardText(0).toStdString();

    ASSERT_NO_FATAL_FAILURE(clickCardAction(0));
    ASSERT_NE(editor(), nullptr);
    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(PackTools::deletedChipText()); }, 8000))
        << cardText(0).toStdString();
    EXPECT_TRUE(snackHas(QStringLiteral("این سفارش در صندوق حذف شده است")));
    // The till's number never reached the device: the card and the details show none.
    const QString title = home()->model()->data(home()->model()->index(0), CardRoles::Title).toString();
    EXPECT_FALSE(title.contains(QLatin1Char('#'))) << title.toStdString();
    EXPECT_FALSE(title.contains(QStringLiteral("۷"))) << title.toStdString();
    QPointer<WaiterOrderInfoPanel> details = openDetails(0);
    ASSERT_NE(details, nullptr);
    QString number = QStringLiteral("(no row)");
    if (auto *form = details->findChild<QFormLayout *>())
        for (int r = 0; r < form->rowCount(); ++r) {
            auto *name = form->itemAt(r, QFormLayout::LabelRole) ? qobject_cast<QLabel *>(form->itemAt(r, QFormLayout::LabelRole)->widget()) : nullptr;
            auto *value = form->itemAt(r, QFormLayout::FieldRole) ? qobject_cast<QLabel *>(form->itemAt(r, QFormLayout::FieldRole)->widget()) : nullptr;
            if (name && value && name->text() == QStringLiteral("شماره سفارش"))
                number = value->text();
        }
    EXPECT_EQ(number, PackTools::deletedChipText());
    walk::key(details, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !details || !details->isVisible(); }));
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(id.toStdString())) << "the deleted order came back";
    EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
}

// The cashier takes the whole of an order (its card says settled); away from the link, the
// waiter adds a tea and saves: the edit carries no payments of its own, yet the card and
// the editor opened on it count the payment the till holds, so only the tea is owed.
TEST_F(WaiterTillWalkTest, AnUnsentEditOfAPaidOrderOwesOnlyWhatWasAdded)
{
    ASSERT_NO_FATAL_FAILURE(orderOneTea());
    ASSERT_TRUE(waitUntil([&] { return confirmedCard(); }, 8000)) << cardText(0).toStdString();
    {
        OrderEditorState till(storedOnly());
        till.addPayment(payment(30000, PayMethod::cash));
        ASSERT_EQ(till.save(), OrderEditorState::SaveResult::saved);
    }
    const auto owed = [&] { return home()->model()->data(home()->model()->index(0), CardRoles::Trailing).toString(); };
    ASSERT_TRUE(waitUntil([&] { return owed() == OrderListModel::statusText(*storedOnly()); }, 8000)) << owed().toStdString();
    // The tea added: one more of the paid line.
    Order withTea = *storedOnly();
    withTea.items[0].quantity = 2;

    walk::click(child<QWidget>("waiterNetwork"));
    walk::click(child<QWidget>("connectButton"));
    ASSERT_TRUE(waitUntil([] { return !ClientProvider::instance().isConnected(); }, 5000));
    clickBack();
    ASSERT_NO_FATAL_FAILURE(clickCardAction(0));
    ASSERT_NE(editor(), nullptr);
    ASSERT_NO_FATAL_FAILURE(saveOneTeaIn(editor()));
    ASSERT_TRUE(waitUntil([&] { return home() && cardText(0).contains(PackTools::notSentText()); }, 8000)) << cardText(0).toStdString();
    EXPECT_EQ(owed(), OrderListModel::statusText(withTea));

    ASSERT_NO_FATAL_FAILURE(clickCardAction(0));
    ASSERT_NE(editor(), nullptr);
    auto *summary = editor()->findChild<OrderSummaryCard *>();
    ASSERT_NE(summary, nullptr);
    EXPECT_DOUBLE_EQ(editor()->state()->paymentSum(), 30000);
    EXPECT_EQ(summary->payableText(), OrderTools::amount(30000));
    // What goes to the till still carries none: the payments are the till's.
    EXPECT_TRUE(WaiterOrderSaver::build(*editor()->state())->payments.isEmpty());
}

// The waiter opens a tea line, picks "Espresso" from the names offered, then types
// "Latte" over it: the line is a Latte (its id, recipe and price levels) at the till and in
// its stock, with the price and quantity typed. A new line ("افزودن آیتم") picked the same
// way with its price left as the pick put it is a Latte at Latte's price.
TEST_F(WaiterTillWalkTest, ANameTypedAfterAPickMakesTheLineTheItemNamed)
{
    storeWare(QStringLiteral("W"), 100);
    storeWare(QStringLiteral("milk"), 10);
    storeWare(QStringLiteral("coffee"), 10);
    const auto latte = storeItem(QStringLiteral("Latte"), 90000, {ingredient(QStringLiteral("milk"), 1)});
    latte->sale3 = 88000;
    YurnBoxes::getItem().put(latte->itemId.toStdString(), latte);
    storeItem(QStringLiteral("Espresso"), 60000, {ingredient(QStringLiteral("coffee"), 1)});
    walk::click(child<QWidget>("waiterNewOrder"));
    ASSERT_NE(editor(), nullptr);
    auto *grid = editor()->findChild<ItemSelectionPart *>();
    ASSERT_NE(grid, nullptr);
    walk::clickRow(walk::findRow(QStringLiteral("چای"), grid));
    ASSERT_TRUE(waitUntil([&] { return editor()->state()->lines().size() == 1; }));

    auto openedPanel = [&] {
        ItemToBillPanel *panel = nullptr;
        waitUntil([&] {
            for (auto *p : editor()->window()->findChildren<ItemToBillPanel *>())
                if (p->dialog()->isVisible())
                    panel = p;
            return panel != nullptr;
        });
        return panel;
    };
    // Types "Esp" in the name and clicks "Espresso" offered under the field (a row of the
    // offered list, not the grid's tile), then clears the name and types "Latte".
    auto pickEspressoThenTypeLatte = [&](ItemToBillPanel *panel, bool typePrice) {
        QLineEdit *name = panel->nameField();
        walk::click(name);
        walk::key(name, Qt::Key_A, Qt::ControlModifier);
        walk::key(name, Qt::Key_Delete);
        walk::typeText(name, QStringLiteral("Esp"));
        QLabel *offered = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                for (QLabel *l : top->findChildren<QLabel *>())
                    if (l->isVisible() && l->text() == QStringLiteral("Espresso"))
                        for (QWidget *p = l->parentWidget(); p; p = p->parentWidget())
                            if (qobject_cast<QAbstractItemView *>(p))
                                offered = l;
            return offered != nullptr;
        }));
        walk::click(offered);
        ASSERT_EQ(name->text(), QStringLiteral("Espresso"));
        if (typePrice) {
            walk::click(panel->priceField());
            walk::key(panel->priceField(), Qt::Key_A, Qt::ControlModifier);
            walk::typeKeys(panel->priceField(), QStringLiteral("65000"));
        }
        walk::click(name);
        walk::key(name, Qt::Key_A, Qt::ControlModifier);
        walk::key(name, Qt::Key_Delete);
        walk::typeText(name, QStringLiteral("Latte"));
    };

    auto *lines = editor()->findChild<ShoppingList *>();
    ASSERT_NE(lines, nullptr);
    walk::clickRow(walk::findRow(QStringLiteral("چای"), lines));
    ItemToBillPanel *panel = openedPanel();
    ASSERT_NE(panel, nullptr);
    QPointer<CustomDialog> dialog = panel->dialog();
    ASSERT_NO_FATAL_FAILURE(pickEspressoThenTypeLatte(panel, true));
    walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    ASSERT_EQ(editor()->state()->lines().size(), 1);
    EXPECT_EQ(editor()->state()->lines()[0].itemId, latte->itemId);

    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterAddLine")));
    panel = openedPanel();
    ASSERT_NE(panel, nullptr);
    dialog = panel->dialog();
    ASSERT_NO_FATAL_FAILURE(pickEspressoThenTypeLatte(panel, false));
    walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    ASSERT_EQ(editor()->state()->lines().size(), 2);

    walk::click(editor()->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return confirmedCard(); }, 8000)) << (home() ? cardText(0).toStdString() : "");
    auto stored = storedOnly();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->items.size(), 2);
    Order first(*stored), added(*stored);
    first.items = {stored->items[0]};
    added.items = {stored->items[1]};
    ASSERT_NO_FATAL_FAILURE(expectOnlyLineIs(first, *latte, QStringLiteral("Latte"), 65000));
    ASSERT_NO_FATAL_FAILURE(expectOnlyLineIs(added, *latte, QStringLiteral("Latte"), 90000));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("milk")), 8);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("coffee")), 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
}

// The waiter renames the tea line "چای بدون شکر" ×2: a tap on the "چای" tile and a quick
// add of 2 × چای raise the plain tea, never the renamed line, and the till stores both.
TEST_F(WaiterTillWalkTest, ATileTapAndQuickAddRaiseOnlyTheLineThatReadsTheSame)
{
    const QString tea = QStringLiteral("چای"), sugarless = QStringLiteral("چای بدون شکر");
    // Sold by the piece, as the line dialog keeps a line: the two lines differ only by name.
    for (const auto &item : YurnBoxes::getItem().values()) {
        item->unit = QStringLiteral("عدد");
        YurnBoxes::getItem().put(item->itemId.toStdString(), item);
    }
    walk::click(child<QWidget>("waiterNewOrder"));
    WaiterAddOrderScreen *screen = editor();
    ASSERT_NE(screen, nullptr);
    auto *grid = screen->findChild<ItemSelectionPart *>();
    ASSERT_NE(grid, nullptr);
    walk::clickRow(walk::findRow(tea, grid));
    ASSERT_TRUE(waitUntil([&] { return screen->state()->lines().size() == 1; }));

    walk::clickRow(walk::findRow(tea, screen->findChild<ShoppingList *>()));
    ItemToBillPanel *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *p : screen->window()->findChildren<ItemToBillPanel *>())
            if (p->dialog()->isVisible())
                panel = p;
        return panel != nullptr;
    }));
    QPointer<CustomDialog> dialog = panel->dialog();
    QLineEdit *quantity = nullptr;
    for (CounterTextfield *c : dialog->findChildren<CounterTextfield *>())
        for (QLabel *l : c->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("مقدار"))
                quantity = c->lineEdit();
    ASSERT_NE(quantity, nullptr);
    for (QLineEdit *field : {panel->nameField(), quantity}) {
        walk::click(field);
        walk::key(field, Qt::Key_A, Qt::ControlModifier);
        walk::key(field, Qt::Key_Delete);
        walk::typeText(field, field == quantity ? QStringLiteral("2") : sugarless);
    }
    walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));

    auto quantities = [&] {
        std::map<QString, double> byName;
        for (const Item &l : screen->state()->lines())
            byName[l.itemName] += l.quantity;
        return byName;
    };
    walk::clickRow(walk::findRow(tea, grid));
    EXPECT_EQ(quantities(), (std::map<QString, double>{{sugarless, 2}, {tea, 1}})) << "the tap raised the renamed line";

    walk::click(screen->findChild<QWidget *>(QStringLiteral("waiterQuickAdd")));
    QuickAddScreen *quick = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (quick = qobject_cast<QuickAddScreen *>(nav->currentPage()->screen())) != nullptr; }));
    walk::clickRow(walk::findRow(tea, quick->grid()));
    walk::clickRow(walk::findRow(tea, quick->grid()));
    ASSERT_DOUBLE_EQ(quick->selection().totalCount(), 2);
    walk::clickText(QStringLiteral("افزودن به فاکتور"), quick);
    ASSERT_TRUE(waitUntil([&] { return editor() == screen; }));
    EXPECT_EQ(quantities(), (std::map<QString, double>{{sugarless, 2}, {tea, 3}})) << "quick add raised the renamed line";

    walk::click(screen->findChild<QWidget *>(QStringLiteral("waiterSave")));
    ASSERT_TRUE(waitUntil([&] { return confirmedCard(); }, 8000)) << (home() ? cardText(0).toStdString() : "");
    const auto stored = storedOnly();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->items.size(), 2);
    EXPECT_EQ(stored->items[0].itemName, sugarless);
    EXPECT_DOUBLE_EQ(stored->items[0].quantity, 2);
    EXPECT_EQ(stored->items[1].itemName, tea);
    EXPECT_DOUBLE_EQ(stored->items[1].quantity, 3);
}
