// The order screens driven offscreen: the editor with its grid, dialogs, leave guard and
// save; quick add; the history with its filter and details; the board.
#include <map>
#include <set>

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QThreadPool>
#include <QScreen>
#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QPointer>
#include <QDialog>

#include <map>

#include "../shell_fixture.h"
#include "window_input.h"
#include "common/widgets/action_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_search_bar.h"
#include "common/category/category_slider.h"
#include "common/widgets/range_slider.h"
#include "common/widgets/date_range_picker.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "providers/ware_provider.h"
#include "models/shop.h"
#include "order_fixture.h"
#include "providers/app_providers.h"
#include "providers/filter_provider.h"
#include "providers/setting_provider.h"
#include "providers/value_provider.h"
#include "providers/user_provider.h"
#include "constants/utils.h"
#include "constants/money_rule.h"
#include "common/widgets/kit_style.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/orders_screen/panels/filter_panel.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/panels/print_panel.h"
#include "screens/side_bar/setting/print_services/print_roads.h"
#include "common/pdf/pdf_api.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_list_index.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "screens/present_orders/present_order_screen.h"
#include "services/stocked_save/stocked_save.h"
#include "screens/home_screen/home_screen.h"
#include "box/held_values.h"
#include "common/img/invoice_image_builder.h"
#include "common/pdf/pdf_invoice_api.h"
#include "common/txt/invoice_text_builder.h"
#include "constants/bidi_text.h"
#include "models/invoice_print_model.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

using namespace order_fixture;

namespace {

class OrdersScreenTest : public shell_test::ShellTest {
protected:
    template <class T>
    T *visible()
    {
        testing_store::drainEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
    void clickAt(QListView *view, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), button, {}, r.center());
        testing_store::drainEvents();
    }
};

} // namespace

TEST_F(OrdersScreenTest, GridTapsAndRightClicksCountByItem)
{
    auto latte = storeItem(QStringLiteral("Latte"), 100);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->layoutClass(), ScreenType::desktop);
    ASSERT_TRUE(screen->grid()->isVisible());
    QListView *grid = screen->grid()->view();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    for (int i = 0; i < 3; ++i)
        clickAt(grid, 0);
    EXPECT_DOUBLE_EQ(screen->state()->countOf(latte->itemId), 3);
    clickAt(grid, 0, Qt::RightButton);
    EXPECT_DOUBLE_EQ(screen->state()->countOf(latte->itemId), 2);
    EXPECT_EQ(screen->summary()->payableText(), utils::addSeparator(200));
    EXPECT_EQ(screen->summary()->bandColour(), QColor(0xE5, 0x39, 0x35));
}

TEST_F(OrdersScreenTest, NarrowEditorHasNoGridAndEmptySaveStays)
{
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), {}, QSize(480, 800));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->layoutClass(), ScreenType::mobile);
    EXPECT_FALSE(screen->grid()->isVisible());
    EXPECT_FALSE(screen->sidePanel()->isVisible());
    screen->saveBillOnLocalStorage(); // shows "لیست آیتم‌ها خالی است!" and stays
    EXPECT_EQ(navigator().currentSettings().name, QStringLiteral("/AddOrderScreen"));
    EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
}

TEST_F(OrdersScreenTest, LineDialogAndSaveStoreTheOrder)
{
    storeWare(QStringLiteral("A"), 5);
    storeItem(QStringLiteral("Tea"), 10000, {ingredient(QStringLiteral("A"), 1)});
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    screen->openLineDialog();
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *panel = dialog->findChild<ItemToBillPanel *>();
    ASSERT_NE(panel, nullptr);
    // A blank name is refused aloud.
    panel->priceField()->setText(QStringLiteral("۱۰,۰۰۰"));
    panel->saveItem();
    EXPECT_TRUE(panel->messageLabel()->isVisibleTo(dialog));
    QTest::keyClicks(panel->nameField(), QStringLiteral("Free water"));
    panel->saveItem();
    ASSERT_EQ(screen->state()->lines().size(), 1);
    EXPECT_EQ(screen->state()->lines().first().category, QStringLiteral("عمومی"));

    // A payment through the dialog: the payable is offered with the card reader.
    screen->openPaymentDialog();
    auto *payDialog = visible<CustomDialog>();
    ASSERT_NE(payDialog, nullptr);
    auto *pay = payDialog->findChild<PaymentToBill *>();
    ASSERT_NE(pay, nullptr);
    pay->addButtonFunction();
    ASSERT_EQ(screen->state()->payments().size(), 1);
    EXPECT_EQ(screen->state()->payments().first().method, QStringLiteral("atm"));
    EXPECT_EQ(screen->summary()->bandColour(), KitStyle::teal());

    screen->saveBillOnLocalStorage();
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A")), 5); // a free line consumes nothing
}

namespace {

// The reason a number field shows for a refused entry, as a person reads it; empty when none shows.
QString numberNote(QWidget *window)
{
    for (QLabel *note : window->findChildren<QLabel *>(QStringLiteral("numberNote")))
        if (note->isVisible())
            return note->text();
    return {};
}

// Replaces a field's text as a person does: select it all, delete it, then type.
void retype(QLineEdit *field, const QString &text)
{
    walk::click(field);
    walk::key(field, Qt::Key_A, Qt::ControlModifier);
    walk::key(field, Qt::Key_Delete);
    walk::typeText(field, text);
}

} // namespace

TEST_F(OrdersScreenTest, LineDialogNumbersShowPersianAndRefusalsAreTold)
{
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    walk::clickText(QStringLiteral("افزودن آیتم"), screen);
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *panel = dialog->findChild<ItemToBillPanel *>();
    ASSERT_NE(panel, nullptr);
    walk::typeText(panel->nameField(), QStringLiteral("Cake"));
    QLineEdit *price = panel->priceField();
    const QList<CounterTextfield *> counters = dialog->findChildren<CounterTextfield *>();
    ASSERT_GE(counters.size(), 1);
    QLineEdit *quantity = counters.first()->lineEdit();
    EXPECT_EQ(quantity->text(), QStringLiteral("۱")) << "a new line starts at 1, in Persian digits";

    // A letter is refused aloud, never stored with the digits nor dropped unseen: typed
    // after the price was settled, the price stays as it was.
    walk::typeText(price, QStringLiteral("450000"));
    walk::key(price, Qt::Key_End);
    walk::typeKeys(price, QStringLiteral("abc"));
    EXPECT_EQ(price->text(), QStringLiteral("۴۵۰,۰۰۰"));
    EXPECT_TRUE(numberNote(dialog).contains(QStringLiteral("عدد نیست"))) << numberNote(dialog).toStdString();
    // Typed in one run with the digits, the letter is refused alone: the digits stay.
    retype(price, QStringLiteral("12abc"));
    EXPECT_EQ(price->text(), QStringLiteral("۱۲"));
    EXPECT_TRUE(numberNote(dialog).contains(QStringLiteral("«a» عدد نیست"))) << numberNote(dialog).toStdString();
    retype(price, QStringLiteral("450000"));
    EXPECT_TRUE(numberNote(dialog).isEmpty()) << "the reason goes with its cause";

    // "/" is the decimal sign: 2/5 is two and a half, not 25.
    retype(quantity, QStringLiteral("2/5"));
    EXPECT_EQ(quantity->text(), QStringLiteral("۲.۵"));
    EXPECT_EQ(panel->totalLabel()->text(), QStringLiteral("۱,۱۲۵,۰۰۰"));
    // "1e3" is no number: the "e" is refused with its reason, the "1" typed before it
    // stays, and the "3" after it does not land.
    retype(quantity, QStringLiteral("1e3"));
    EXPECT_EQ(quantity->text(), QStringLiteral("۱"));
    EXPECT_TRUE(numberNote(dialog).contains(QStringLiteral("«e» عدد نیست"))) << numberNote(dialog).toStdString();
    EXPECT_TRUE(numberNote(dialog).contains(QStringLiteral("۱ نگه داشته شد"))) << numberNote(dialog).toStdString();

    // Out of range: the digit that passes 1,000,000 is refused, the digits before it stay
    // and the bound is told, with what was kept; the total shown is the total stored.
    retype(quantity, QStringLiteral("99999999999"));
    EXPECT_EQ(quantity->text(), QStringLiteral("۹۹۹,۹۹۹"));
    EXPECT_TRUE(numberNote(dialog).contains(QStringLiteral("بیشترین مقدار ۱,۰۰۰,۰۰۰ است؛ ۹۹۹,۹۹۹ نگه داشته شد")))
        << numberNote(dialog).toStdString();
    EXPECT_EQ(panel->totalLabel()->text(), utils::addSeparator(999999.0 * 450000));
    // A minus is refused with its reason; -5 never shows a negative total, nor 5.
    retype(quantity, QStringLiteral("-5"));
    EXPECT_EQ(quantity->text(), QString());
    EXPECT_TRUE(numberNote(dialog).contains(QStringLiteral("کمترین مقدار ۰ است"))) << numberNote(dialog).toStdString();
    EXPECT_EQ(panel->totalLabel()->text(), utils::addSeparator(0.0));

    // A line of quantity 0 does not go on the order, and the dialog says why.
    retype(quantity, QStringLiteral("0"));
    walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
    EXPECT_TRUE(screen->state()->lines().isEmpty());
    EXPECT_TRUE(panel->messageLabel()->isVisibleTo(dialog));
    EXPECT_TRUE(panel->messageLabel()->text().contains(QStringLiteral("بیشتر از صفر"))) << panel->messageLabel()->text().toStdString();

    retype(quantity, QStringLiteral("۲٫۵"));
    walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
    ASSERT_EQ(screen->state()->lines().size(), 1);
    EXPECT_DOUBLE_EQ(screen->state()->lines().first().quantity, 2.5);
    EXPECT_DOUBLE_EQ(screen->state()->lines().first().sale, 450000);

    // The payment dialog offers the payable in Persian digits and reads the minus sign.
    walk::clickText(QStringLiteral("پرداخت جدید"), screen);
    auto *payDialog = visible<CustomDialog>();
    ASSERT_NE(payDialog, nullptr);
    auto *pay = payDialog->findChild<PaymentToBill *>();
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->amountField()->text(), QStringLiteral("۱,۱۲۵,۰۰۰"));
    retype(pay->amountField(), QStringLiteral("−") + QStringLiteral("5000"));
    EXPECT_EQ(pay->amountField()->text(), QStringLiteral("-۵,۰۰۰"));
    retype(pay->amountField(), QStringLiteral("1,5"));
    EXPECT_EQ(pay->amountField()->text(), QStringLiteral("۱")) << "the separator is refused alone; 15 never stands";
    EXPECT_TRUE(numberNote(payDialog).contains(QStringLiteral("«,»"))) << numberNote(payDialog).toStdString();
}

namespace {

// Types into a name field and clicks the offered row that shows `text`.
void pickSuggestion(QLineEdit *field, const QString &typed, const QString &text)
{
    retype(field, typed);
    QLabel *row = nullptr;
    walk::waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (QLabel *l : top->findChildren<QLabel *>())
                if (l->isVisible() && l->text() == text)
                    for (QWidget *p = l->parentWidget(); p; p = p->parentWidget())
                        if (qobject_cast<QAbstractItemView *>(p)) {
                            row = l;
                            return true;
                        }
        return false;
    });
    ASSERT_NE(row, nullptr) << "no offered row shows " << text.toStdString();
    walk::click(row);
}

// The line dialog's counter whose label is `label` ("مقدار", "تخفیف %", ...).
QLineEdit *counterField(QWidget *dialog, const QString &label)
{
    for (CounterTextfield *c : dialog->findChildren<CounterTextfield *>())
        for (QLabel *l : c->findChildren<QLabel *>())
            if (l->text() == label)
                return c->lineEdit();
    return nullptr;
}

// Clicks the editor's only line and gives back the dialog it opens.
CustomDialog *openTheLine(AddOrderScreen *screen)
{
    QListView *lines = screen->lines()->view();
    walk::ShownRow row;
    row.view = lines;
    row.index = lines->model()->index(0, 0);
    walk::clickRow(row);
    CustomDialog *dialog = nullptr;
    walk::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CustomDialog *>(w); d && d->isVisible())
                dialog = d;
        return dialog != nullptr;
    });
    return dialog;
}

} // namespace

// A stored order's line (a price of 12,345.5, a quantity of 0.3335, a discount of 7.2525,
// a tax of 1.125) and its payment (41,737.505) open in their dialogs with the figures
// stored, in ریال and تومان; each dialog saved untouched and then the order saved leave
// the stored order as it was, not written again.
TEST_F(OrdersScreenTest, StoredFiguresOpenAsStoredAndAnUntouchedOrderStaysAsStored)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 0)); });
    for (const char *currency : {"ریال", "تومان"}) {
        SCOPED_TRACE(currency);
        YurnBoxes::getOrders().clear();
        Shop shop;
        shop.currency = QString::fromUtf8(currency);
        AppProviders::user().getData(shop);
        Item cake = line(QStringLiteral("Cake"), 0.3335, 12345.5);
        cake.discount = 7.2525;
        cake.tax = 1.125;
        auto stored = order({cake}, 7);
        Payment paid = payment(41737.505, PayMethod::cash);
        paid.deliveryDate = DateTimes::fromQDateTime(QDateTime(QDate(2026, 5, 1), QTime(9, 30)));
        stored->payments = {paid};
        stored->modifiedDate = DateTimes::fromQDateTime(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
        StockedSave::saveOrder(stored);
        const auto fromBox = YurnBoxes::getOrders().get(stored->orderId.toStdString());
        ASSERT_NE(fromBox, nullptr);
        const QString before = fromBox->toJson();
        nav.reset();
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(fromBox));
        ASSERT_NE(screen, nullptr);

        CustomDialog *dialog = openTheLine(screen);
        ASSERT_NE(dialog, nullptr);
        auto *panel = dialog->findChild<ItemToBillPanel *>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->priceField()->text(), QStringLiteral("۱۲,۳۴۵.۵"));
        const std::pair<const char *, QString> counters[] = {{"مقدار", QStringLiteral("۰.۳۳۳۵")},
                                                             {"تخفیف %", QStringLiteral("۷.۲۵۲۵")},
                                                             {"مالیات %", QStringLiteral("۱.۱۲۵")}};
        for (const auto &[label, shown] : counters) {
            QLineEdit *field = counterField(dialog, QString::fromUtf8(label));
            ASSERT_NE(field, nullptr) << label;
            EXPECT_EQ(field->text(), shown) << label;
        }
        walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
        ASSERT_EQ(screen->state()->lines().size(), 1);
        EXPECT_EQ(screen->state()->lines().first().toMap(), Item::fromMap(fromBox->items.first().toMap()).toMap());

        QListView *list = screen->payments()->view();
        walk::click(list->viewport(), Qt::LeftButton, walk::cardActionRect(list, 0, 1).center());
        dialog = visible<CustomDialog>();
        ASSERT_NE(dialog, nullptr);
        auto *pay = dialog->findChild<PaymentToBill *>();
        ASSERT_NE(pay, nullptr);
        EXPECT_EQ(pay->amountField()->text(), QStringLiteral("۴۱,۷۳۷.۵۰۵"));
        walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
        ASSERT_EQ(screen->state()->payments().size(), 1);
        EXPECT_EQ(screen->state()->payments().first().toMap(), fromBox->payments.first().toMap());

        walk::clickText(QStringLiteral("saveOrder"), screen);
        testing_store::drainEvents();
        EXPECT_EQ(YurnBoxes::getOrders().get(stored->orderId.toStdString())->toJson(), before);
    }
}

// A line of the order picked as another menu item in its dialog is that item: the grid
// counts it so, the stored order holds its id and recipe, and the stock moves by it.
TEST_F(OrdersScreenTest, ALinePickedAsAnotherItemIsThatItemInTheOrderAndTheStock)
{
    storeWare(QStringLiteral("milk"), 10);
    storeWare(QStringLiteral("coffee"), 10);
    auto latte = storeItem(QStringLiteral("Latte"), 90000, {ingredient(QStringLiteral("milk"), 1)});
    auto espresso = storeItem(QStringLiteral("Espresso"), 60000, {ingredient(QStringLiteral("coffee"), 1)});
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    walk::clickRow(walk::findRow(QStringLiteral("Latte"), screen->grid()));
    ASSERT_EQ(screen->state()->lines().size(), 1);

    CustomDialog *dialog = openTheLine(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("ویرایش آیتم"));
    auto *panel = dialog->findChild<ItemToBillPanel *>();
    ASSERT_NE(panel, nullptr);
    pickSuggestion(panel->nameField(), QStringLiteral("Esp"), QStringLiteral("Espresso"));
    ASSERT_EQ(panel->nameField()->text(), QStringLiteral("Espresso"));
    retype(panel->priceField(), QStringLiteral("65000"));
    QLineEdit *quantity = counterField(dialog, QStringLiteral("مقدار"));
    QLineEdit *discount = counterField(dialog, QStringLiteral("تخفیف %"));
    ASSERT_TRUE(quantity && discount);
    retype(quantity, QStringLiteral("2"));
    retype(discount, QStringLiteral("10"));
    walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
    ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
    EXPECT_DOUBLE_EQ(screen->state()->countOf(espresso->itemId), 2);
    EXPECT_DOUBLE_EQ(screen->state()->countOf(latte->itemId), 0);

    walk::clickText(QStringLiteral("saveOrder"), screen);
    ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; }));
    const auto stored = YurnBoxes::getOrders().values().front();
    ASSERT_NO_FATAL_FAILURE(expectOnlyLineIs(*stored, *espresso, QStringLiteral("Espresso"), 65000));
    const Item &l = stored->items[0];
    EXPECT_DOUBLE_EQ(l.quantity, 2);
    EXPECT_DOUBLE_EQ(l.discount.value_or(0), 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("milk")), 10);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("coffee")), 8);
}

// The last choice wins: a menu item picked in the line dialog, then another item's exact
// name typed over it, makes the line the item named (its id and recipe, its price levels
// in the dialog and on the line); a name no item has keeps the picked item under that
// name. The price follows the item named, unless the person typed one of their own. An
// edited line and a new one ("افزودن آیتم") alike; the quantity typed stays.
TEST_F(OrdersScreenTest, ANameTypedAfterAPickIsTheItemTheLineBecomes)
{
    struct Case {
        const char *name;
        bool edited;     // the Latte line edited, or a new line
        bool typedPrice; // 65,000 typed after the pick, or the price left as the pick put it
        const char *typed;
        const char *becomes; // the menu item the line is then
        double price;        // the line's stored price
        double milk, coffee, cocoa; // the stock after the order is saved
    };
    for (const Case &c : std::vector<Case>{{"edited, back to its own", true, true, "Latte", "Latte", 65000, 8, 10, 10},
                                           {"edited, a third item", true, true, "Mocha", "Mocha", 65000, 10, 10, 8},
                                           {"edited, a name no item has", true, true, "Espresso doppio", "Espresso", 65000, 10, 8, 10},
                                           {"new line, another item", false, true, "Latte", "Latte", 65000, 8, 10, 10},
                                           {"new line, another item at its price", false, false, "Latte", "Latte", 85000, 8, 10, 10},
                                           {"edited, a third item at its price", true, false, "Mocha", "Mocha", 80000, 10, 10, 8},
                                           {"edited, back to its own price", true, false, "Latte", "Latte", 85000, 8, 10, 10},
                                           {"edited, a name no item has at the pick's price", true, false, "Espresso doppio",
                                            "Espresso", 60000, 10, 8, 10}}) {
        SCOPED_TRACE(c.name);
        YurnBoxes::getOrders().clear();
        YurnBoxes::getItem().clear();
        storeWare(QStringLiteral("milk"), 10);
        storeWare(QStringLiteral("coffee"), 10);
        storeWare(QStringLiteral("cocoa"), 10);
        // Latte is sold at its second level; each item has levels of its own.
        auto latte = storeItem(QStringLiteral("Latte"), 90000, {ingredient(QStringLiteral("milk"), 1)});
        latte->sale2 = 85000;
        latte->sale4 = 99000;
        latte->saleIndex = 1;
        YurnBoxes::getItem().put(latte->itemId.toStdString(), latte);
        auto espresso = storeItem(QStringLiteral("Espresso"), 60000, {ingredient(QStringLiteral("coffee"), 1)});
        espresso->sale3 = 55000;
        YurnBoxes::getItem().put(espresso->itemId.toStdString(), espresso);
        auto mocha = storeItem(QStringLiteral("Mocha"), 80000, {ingredient(QStringLiteral("cocoa"), 1)});
        mocha->sale2 = 75000;
        mocha->sale5 = 70000;
        YurnBoxes::getItem().put(mocha->itemId.toStdString(), mocha);
        const std::map<QString, std::shared_ptr<Item>> menu{
            {QStringLiteral("Latte"), latte}, {QStringLiteral("Espresso"), espresso}, {QStringLiteral("Mocha"), mocha}};
        const auto &becomes = menu.at(QString::fromUtf8(c.becomes));
        nav.reset();
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
        ASSERT_NE(screen, nullptr);
        CustomDialog *dialog = nullptr;
        if (c.edited) {
            walk::clickRow(walk::findRow(QStringLiteral("Latte"), screen->grid()));
            ASSERT_EQ(screen->state()->lines().size(), 1);
            dialog = openTheLine(screen);
        } else {
            walk::clickText(QStringLiteral("افزودن آیتم"), screen);
            dialog = visible<CustomDialog>();
        }
        ASSERT_NE(dialog, nullptr);
        auto *panel = dialog->findChild<ItemToBillPanel *>();
        ASSERT_NE(panel, nullptr);
        pickSuggestion(panel->nameField(), QStringLiteral("Esp"), QStringLiteral("Espresso"));
        ASSERT_EQ(panel->nameField()->text(), QStringLiteral("Espresso"));
        QLineEdit *quantity = counterField(dialog, QStringLiteral("مقدار"));
        ASSERT_NE(quantity, nullptr);
        if (c.typedPrice)
            retype(panel->priceField(), QStringLiteral("65000"));
        retype(quantity, QStringLiteral("2"));
        retype(panel->nameField(), QString::fromUtf8(c.typed));
        // The price levels offered are the item's the line now is, and so is its price.
        const QString level = ItemTools::getSaleFieldLabel(0) + QStringLiteral(": ") + OrderTools::money(becomes->sale);
        QStringList chips;
        EXPECT_TRUE(walk::waitFor([&] {
            chips.clear();
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->isVisible())
                    chips << b->text();
            return chips.contains(level);
        })) << chips.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(utils::stringToDoubleOr(panel->priceField()->text(), -1), c.price)
            << panel->priceField()->text().toStdString();
        walk::clickText(c.edited ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("افزودن به فاکتور"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
        ASSERT_EQ(screen->state()->lines().size(), 1);
        for (const auto &[name, item] : menu)
            EXPECT_DOUBLE_EQ(screen->state()->countOf(item->itemId), item == becomes ? 2 : 0) << name.toStdString();

        walk::clickText(QStringLiteral("saveOrder"), screen);
        ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; }));
        const auto stored = YurnBoxes::getOrders().values().front();
        ASSERT_NO_FATAL_FAILURE(expectOnlyLineIs(*stored, *becomes, QString::fromUtf8(c.typed), c.price));
        EXPECT_DOUBLE_EQ(stored->items[0].quantity, 2);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("milk")), c.milk);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("coffee")), c.coffee);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("cocoa")), c.cocoa);
    }
}

namespace {

// The editor's total rows as the screen shows them, read and added as a person adds
// them: + the sum, the tax and a rounding, − the payments and the discount (cash, pos and
// card are parts of the payments). Also gives each row's text by its label.
double addedRows(OrderSummaryCard *summary, std::map<QString, QString> *shown = nullptr)
{
    double added = 0;
    for (TextDataField *row : summary->findChildren<TextDataField *>()) {
        if (!row->isVisible())
            continue;
        const QString label = row->findChildren<QLabel *>().front()->text();
        const double amount = utils::stringToDoubleOr(row->amountText(), 1e18);
        if (shown)
            (*shown)[label] = row->amountText();
        if (label == QStringLiteral("جمع فاکتور / خرید") || label == QStringLiteral("مالیات")
            || label == QStringLiteral("گرد کردن"))
            added += amount;
        else if (label == QStringLiteral("جمع پرداختی‌ها") || label == QStringLiteral("تخفیف"))
            added -= amount;
    }
    return added;
}

} // namespace

// A percent discount leaves half a rial (or a fraction of a cent) in the payable: the band,
// the payment offered, the board and the history show the one figure owed (whole rials and
// tomans), the editor's rows add up to it as shown, and paying what is shown settles the
// order while paying less leaves what shows.
TEST_F(OrdersScreenTest, PayingThePayableShownSettlesAFractionalOrder)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 0)); });
    storeItem(QStringLiteral("Cake"), 45000);
    struct Case {
        const char *currency;
        const char *paid;     // typed into the payment dialog; empty: the amount offered
        const char *shown;    // the band, and the amount offered
        const char *left;     // the band after paying
        bool open;            // on the board after saving
    };
    for (const Case &c : std::vector<Case>{{"ریال", "", "۴۱,۷۳۸", "۰", false},
                                           {"تومان", "", "۴۱,۷۳۸", "۰", false},
                                           {"USD", "", "۴۱,۷۳۷.۵۰", "۰.۰۰", false},
                                           {"ریال", "41737", "۴۱,۷۳۸", "۱", true},
                                           {"تومان", "41737", "۴۱,۷۳۸", "۱", true},
                                           {"USD", "41737", "۴۱,۷۳۷.۵۰", "۰.۵۰", true}}) {
        const std::string where = std::string(c.currency) + " " + c.paid;
        YurnBoxes::getOrders().clear();
        Shop shop;
        shop.currency = QString::fromUtf8(c.currency);
        AppProviders::user().getData(shop);
        nav.reset();
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
        ASSERT_NE(screen, nullptr) << where;
        walk::clickRow(walk::findRow(QStringLiteral("Cake"), screen->grid()));
        CustomDialog *dialog = openTheLine(screen);
        ASSERT_NE(dialog, nullptr) << where;
        QLineEdit *discount = counterField(dialog, QStringLiteral("تخفیف %"));
        ASSERT_NE(discount, nullptr) << where;
        retype(discount, QStringLiteral("7.25"));
        walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); })) << where;
        EXPECT_EQ(screen->summary()->payableText(), QString::fromUtf8(c.shown)) << where;
        std::map<QString, QString> rows;
        EXPECT_DOUBLE_EQ(addedRows(screen->summary(), &rows), utils::stringToDoubleOr(screen->summary()->payableText(), -1))
            << where;
        // The line's card shows the discount the rows take off.
        const QString detail = screen->lines()->view()->model()->index(0, 0).data(CardRoles::Detail).toString();
        EXPECT_EQ(detail, QStringLiteral("تخفیف ") + rows[QStringLiteral("تخفیف")]) << where;

        walk::clickText(QStringLiteral("پرداخت جدید"), screen);
        auto *payDialog = visible<CustomDialog>();
        ASSERT_NE(payDialog, nullptr) << where;
        auto *pay = payDialog->findChild<PaymentToBill *>();
        ASSERT_NE(pay, nullptr) << where;
        // The field writes the offer as a number field does (no needless trailing zero).
        EXPECT_EQ(utils::stringToDoubleOr(pay->amountField()->text(), -1), utils::stringToDoubleOr(QString::fromUtf8(c.shown), -2))
            << where;
        walk::clickText(QStringLiteral("نقدی"), payDialog);
        if (*c.paid)
            retype(pay->amountField(), QString::fromUtf8(c.paid));
        walk::clickText(QStringLiteral("افزودن به فاکتور"), payDialog);
        ASSERT_EQ(screen->state()->payments().size(), 1) << where;
        EXPECT_EQ(screen->state()->payments().first().method, PayMethod::cash) << where;
        EXPECT_EQ(screen->summary()->payableText(), QString::fromUtf8(c.left)) << where;
        EXPECT_EQ(screen->summary()->bandColour() == KitStyle::teal(), !c.open) << where;
        EXPECT_DOUBLE_EQ(addedRows(screen->summary()), utils::stringToDoubleOr(screen->summary()->payableText(), -1))
            << where;

        walk::clickText(QStringLiteral("saveOrder"), screen);
        ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; })) << where;
        const auto stored = YurnBoxes::getOrders().values().front();
        EXPECT_EQ(OrderListModel::statusText(*stored),
                  c.open ? QStringLiteral("مانده: ") + QString::fromUtf8(c.left) + QLatin1Char(' ') + shop.currency
                         : QStringLiteral("تسویه شده"))
            << where;

        auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
        ASSERT_NE(board, nullptr) << where;
        walk::click(board->tabButtons()[2]);
        ASSERT_EQ(board->model()->rowCount(), c.open ? 1 : 0) << where;
        if (c.open)
            EXPECT_EQ(board->model()->index(0, 0).data(CardRoles::Trailing).toString(),
                      QStringLiteral("مانده: ") + QString::fromUtf8(c.left) + QLatin1Char(' ') + shop.currency)
                << where;
    }
}

// A payment of the kind "تخفیف" is counted once, as discount: the editor's rows read
// 140,000 − 50,000 − 5,000 + 8,100 and the band 93,100.
TEST_F(OrdersScreenTest, ADiscountPaymentCountsOnceInTheEditorsRows)
{
    Item tea = line(QStringLiteral("Tea"), 1, 50000);
    Item cake = line(QStringLiteral("Cake"), 1, 90000);
    cake.tax = 9;
    auto stored = order({tea, cake}, 1);
    stored->payments = {payment(50000, PayMethod::cash)};
    StockedSave::saveOrder(stored);
    auto fromBox = YurnBoxes::getOrders().get(stored->orderId.toStdString());
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(fromBox));
    ASSERT_NE(screen, nullptr);

    walk::clickText(QStringLiteral("پرداخت جدید"), screen);
    auto *payDialog = visible<CustomDialog>();
    ASSERT_NE(payDialog, nullptr);
    auto *pay = payDialog->findChild<PaymentToBill *>();
    ASSERT_NE(pay, nullptr);
    walk::clickText(QStringLiteral("تخفیف"), payDialog);
    retype(pay->amountField(), QStringLiteral("5000"));
    walk::clickText(QStringLiteral("افزودن به فاکتور"), payDialog);
    ASSERT_EQ(screen->state()->payments().size(), 2);
    EXPECT_EQ(screen->state()->payments().last().method, PayMethod::discount);

    std::map<QString, QString> rows;
    const double added = addedRows(screen->summary(), &rows);
    EXPECT_EQ(rows[QStringLiteral("جمع فاکتور / خرید")], QStringLiteral("۱۴۰,۰۰۰"));
    EXPECT_EQ(rows[QStringLiteral("جمع پرداختی‌ها")], QStringLiteral("۵۰,۰۰۰"));
    EXPECT_EQ(rows[QStringLiteral("تخفیف")], QStringLiteral("۵,۰۰۰"));
    EXPECT_EQ(rows[QStringLiteral("مالیات")], QStringLiteral("۸,۱۰۰"));
    EXPECT_EQ(screen->summary()->payableText(), QStringLiteral("۹۳,۱۰۰"));
    EXPECT_DOUBLE_EQ(added, 93100);
}

namespace {

// A figure as a paper or a screen prints it ("۶,۵۲۴ ریال", "-۱", "۱-"), or none.
std::optional<double> printedFigure(const QString &text)
{
    QString latin;
    for (const QChar c : text)
        latin += c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9 ? QChar(u'0' + (c.unicode() - 0x06F0)) : c;
    static const QRegularExpression figure(QStringLiteral("(-?)([0-9][0-9,]*(\\.[0-9]+)?)(-?)"));
    const QRegularExpressionMatch m = figure.match(latin);
    if (!m.hasMatch())
        return std::nullopt;
    const double value = m.captured(2).remove(QLatin1Char(',')).toDouble();
    return m.captured(1).isEmpty() && m.captured(4).isEmpty() ? value : -value;
}

void collectTexts(const doc::BlockPtr &block, QStringList &out)
{
    if (!block)
        return;
    if (auto t = std::dynamic_pointer_cast<doc::Text>(block))
        out << BidiText::withoutControls(t->text());
    for (const doc::BlockPtr &child : block->children())
        collectTexts(child, out);
}

// A paper's total rows as it reads back: the figure on the row of each label, 0 for a row
// it does not print. `rows` are the paper's lines (a picture's texts, the figure then the
// text after its label's); a row is the first line holding its label and a figure.
std::map<QString, double> totalsOn(const QStringList &rows, const std::map<QString, QString> &labels, bool figureAfter)
{
    std::map<QString, double> totals;
    for (const auto &[name, label] : labels) {
        totals[name] = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!rows[i].contains(label))
                continue;
            const std::optional<double> figure = figureAfter ? (i + 1 < rows.size() ? printedFigure(rows[i + 1]) : std::nullopt)
                                                             : printedFigure(rows[i]);
            if (!figure)
                continue;
            totals[name] = *figure;
            break;
        }
    }
    return totals;
}

} // namespace

// The same item entered twice makes two lines that read the same: every paper (the text
// receipt, the picture, A4 and A5) prints the discount, the rounding and the payable the
// editor's rows show, and its line rows add up to them. Cake 45,000 at 7.25% twice reads
// 6,524 off (3,262 each) and a rounding of −1 over 83,475, alone and beside another line;
// cheese 0.25 kg × 12,345 twice reads 6,172 and a rounding of +1.
TEST_F(OrdersScreenTest, TheSameItemTwicePrintsTheFiguresTheEditorShows)
{
    Item cake = line(QStringLiteral("Cake"), 1, 45000);
    cake.discount = 7.25;
    Item cheese = line(QStringLiteral("Cheese"), 0.25, 12345);
    cheese.unit = QStringLiteral("kg");
    const Item tea = line(QStringLiteral("Tea"), 1, 12345.5);
    struct Case {
        const char *what;
        QList<Item> lines;
    };
    const std::vector<Case> cases{{"the cake twice", {cake, cake}},
                                  {"the cake twice beside a tea", {cake, tea, cake}},
                                  {"the cheese twice", {cheese, cheese}}};
    const QString shopCurrency = AppProviders::user().currency();
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        YurnBoxes::getOrders().clear();
        nav.reset();
        auto stored = order(c.lines, 1);
        StockedSave::saveOrder(stored);
        auto fromBox = YurnBoxes::getOrders().get(stored->orderId.toStdString());
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(fromBox));
        ASSERT_NE(screen, nullptr);
        std::map<QString, QString> rows;
        addedRows(screen->summary(), &rows);
        std::map<QString, double> shown{
            {"discount", rows.count(QStringLiteral("تخفیف")) ? utils::stringToDoubleOr(rows[QStringLiteral("تخفیف")], NAN) : 0},
            {"rounding", rows.count(QStringLiteral("گرد کردن")) ? utils::stringToDoubleOr(rows[QStringLiteral("گرد کردن")], NAN) : 0},
            {"payable", utils::stringToDoubleOr(screen->summary()->payableText(), NAN)}};
        ASSERT_NE(shown["rounding"], 0) << "each case leaves a rounding on the screen";
        // The line cards' own discounts, as the editor lists them.
        std::multiset<double> cardDiscounts;
        QAbstractItemModel *cards = screen->lines()->view()->model();
        for (int i = 0; i < cards->rowCount(); ++i)
            if (const auto d = printedFigure(cards->index(i, 0).data(CardRoles::Detail).toString()))
                cardDiscounts.insert(*d);

        const Bill bill = fromBox->toBill();
        ShopInfo shop;
        shop.shopName = QStringLiteral("کافه");
        shop.currencyCode = shopCurrency;
        struct Paper {
            std::string name;
            QStringList rows;
            std::map<QString, QString> labels;
            bool figureAfter = false;
        };
        std::vector<Paper> papers;
        InvoiceTextShop textShop;
        textShop.currencyCode = shopCurrency;
        const QStringList receipt =
            InvoiceTextBuilder::generate(bill, textShop, InvoiceTextOptions(), QDateTime::currentDateTime()).split(QLatin1Char('\n'));
        papers.push_back({"text receipt", receipt,
                          {{"discount", QStringLiteral("✂ تخفیف:")}, {"rounding", QStringLiteral("گرد کردن:")},
                           {"payable", QStringLiteral("قابل پرداخت:")}}});
        QStringList drawn;
        collectTexts(InvoiceImageBuilder(bill, InvoicePrintModel(), shop).buildContent(), drawn);
        papers.push_back({"picture", drawn,
                          {{"discount", QStringLiteral("تخفیف:")}, {"rounding", QStringLiteral("گرد کردن:")},
                           {"payable", QStringLiteral("قابل پرداخت:")}},
                          true});
        for (const char *size : {"pA4", "pA5"}) {
            InvoicePrintModel settings;
            settings.pageSize = QString::fromLatin1(size);
            PdfInvoiceApi api(*fromBox, shop);
            api.setSettingsLoader([settings] { return settings; });
            api.setSettings(settings);
            const QString path = dir.filePath(QString::fromLatin1(size) + QStringLiteral(".pdf"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(api.generateConfiguredPdf());
            file.close();
            QProcess read;
            read.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                     QStringLiteral("-")});
            ASSERT_TRUE(read.waitForFinished(60000));
            const QString text = QString::fromUtf8(read.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
            papers.push_back({size, text.split(QLatin1Char('\n')),
                              {{"discount", QStringLiteral("تخفیف")}, {"rounding", QStringLiteral("گرد کردن")},
                               {"payable", QStringLiteral("قابل پرداخت")}}});
        }
        for (const Paper &paper : papers) {
            const std::map<QString, double> printed = totalsOn(paper.rows, paper.labels, paper.figureAfter);
            for (const auto &[name, figure] : shown)
                EXPECT_EQ(printed.at(name), figure) << paper.name << ": " << name.toStdString() << "\n"
                                                    << paper.rows.join(QLatin1Char('\n')).toStdString();
        }
        // The receipt's line rows: the discounts the editor's cards show.
        std::multiset<double> receiptDiscounts;
        for (const QString &row : receipt)
            if (row.startsWith(QStringLiteral("   تخفیف:")))
                receiptDiscounts.insert(printedFigure(row).value_or(NAN));
        EXPECT_EQ(receiptDiscounts, cardDiscounts) << receipt.join(QLatin1Char('\n')).toStdString();
    }
}

// A row multiplies out as it reads: a quantity of 0.3335 at 12,345.5 reads "۰.۳۳۳۵ × ۱۲,۳۴۶"
// and 4,117 on the editor's card and on the text receipt, as stored; not 0.334, which
// times 12,346 is 4,124.
TEST_F(OrdersScreenTest, ARowMultipliesOutOnTheCardAndTheReceipt)
{
    struct Case {
        double quantity, price;
        const char *quantityShown;
    };
    for (const Case &c : std::vector<Case>{{0.3335, 12345.5, "۰.۳۳۳۵"}, {2.375, 12345, "۲.۳۷۵"}, {1.5, 9999, "۱.۵"}}) {
        SCOPED_TRACE(c.quantityShown);
        YurnBoxes::getOrders().clear();
        nav.reset();
        auto stored = order({line(QStringLiteral("Saffron"), c.quantity, c.price)}, 1);
        StockedSave::saveOrder(stored);
        auto fromBox = YurnBoxes::getOrders().get(stored->orderId.toStdString());
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(fromBox));
        ASSERT_NE(screen, nullptr);
        const QModelIndex card = screen->lines()->view()->model()->index(0, 0);
        const QString subtitle = card.data(CardRoles::Subtitle).toString();
        EXPECT_TRUE(subtitle.startsWith(QString::fromUtf8(c.quantityShown) + QLatin1Char(' '))) << subtitle.toStdString();
        const double quantity = utils::stringToDoubleOr(subtitle.section(QLatin1Char(' '), 0, 0), NAN);
        const double unitPrice = utils::stringToDoubleOr(subtitle.section(QStringLiteral(" × "), -1), NAN);
        const double amount = utils::stringToDoubleOr(card.data(CardRoles::Trailing).toString(), NAN);
        EXPECT_EQ(MoneyRule::figure(quantity * unitPrice), amount) << subtitle.toStdString();

        InvoiceTextShop shop;
        shop.currencyCode = AppProviders::user().currency();
        const QStringList receipt =
            InvoiceTextBuilder::generate(fromBox->toBill(), shop, InvoiceTextOptions(), QDateTime::currentDateTime()).split(QLatin1Char('\n'));
        auto rowOf = [&receipt](const QString &label) {
            for (const QString &l : receipt)
                if (l.startsWith(label))
                    return l.mid(label.size()).trimmed();
            return QString();
        };
        EXPECT_EQ(rowOf(QStringLiteral("   تعداد: ")), QString::fromUtf8(c.quantityShown));
        const double printedQuantity = utils::stringToDoubleOr(rowOf(QStringLiteral("   تعداد: ")), NAN);
        const double printedPrice = utils::stringToDoubleOr(rowOf(QStringLiteral("   قیمت واحد: ")), NAN);
        EXPECT_EQ(MoneyRule::figure(printedQuantity * printedPrice), utils::stringToDoubleOr(rowOf(QStringLiteral("   جمع: ")), NAN))
            << receipt.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(utils::stringToDoubleOr(rowOf(QStringLiteral("   جمع: ")), NAN), amount) << "the receipt's row is the card's";
    }
}

// The payment dialog says what it does: a new payment is added to the invoice, an edited
// one is saved over the old one, in the same place and under the same id.
TEST_F(OrdersScreenTest, ThePaymentDialogAddsANewPaymentAndSavesAnEditedOne)
{
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    walk::clickText(QStringLiteral("پرداخت جدید"), screen);
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("پرداخت جدید"));
    EXPECT_EQ(walk::find(QStringLiteral("ذخیره تغییرات"), dialog), nullptr);
    auto *pay = dialog->findChild<PaymentToBill *>();
    ASSERT_NE(pay, nullptr);
    retype(pay->amountField(), QStringLiteral("5000"));
    walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
    ASSERT_EQ(screen->state()->payments().size(), 1);
    const QString id = screen->state()->payments().first().paymentId;

    // The list's edit action opens the same dialog on the payment.
    QListView *list = screen->payments()->view();
    ASSERT_TRUE(list->isVisible());
    walk::click(list->viewport(), Qt::LeftButton, walk::cardActionRect(list, 0, 1).center());
    dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("ویرایش پرداخت"));
    EXPECT_EQ(walk::find(QStringLiteral("افزودن به فاکتور"), dialog), nullptr) << "an edit adds nothing to the invoice";
    pay = dialog->findChild<PaymentToBill *>();
    ASSERT_NE(pay, nullptr);
    EXPECT_EQ(pay->amountField()->text(), QStringLiteral("۵,۰۰۰"));
    retype(pay->amountField(), QStringLiteral("7000"));
    walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
    ASSERT_EQ(screen->state()->payments().size(), 1) << "the edited payment replaces the old one";
    EXPECT_DOUBLE_EQ(screen->state()->payments().first().amount, 7000);
    EXPECT_EQ(screen->state()->payments().first().paymentId, id);
}

TEST_F(OrdersScreenTest, LeaveGuardAsksAndNoKeepsEverything)
{
    storeWare(QStringLiteral("A"), 10);
    auto stored = order({line(QStringLiteral("x"), 2, 100, {ingredient(QStringLiteral("A"), 0.25)})}, 1);
    StockedSave::saveOrder(stored);
    auto fromBox = YurnBoxes::getOrders().get(stored->orderId.toStdString());
    navigator().open(QStringLiteral("/order-screen"));
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(fromBox));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->state()->lines().size(), 1);
    navigator().maybePop();
    // Unchanged: the back action closed it.
    EXPECT_EQ(navigator().currentSettings().name, QStringLiteral("/order-screen"));

    screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(fromBox));
    Item l = screen->state()->lines()[0];
    l.quantity = 5;
    screen->state()->replaceLine(0, l);
    EXPECT_FALSE(navigator().maybePop());
    auto *alert = visible<CustomAlert>();
    ASSERT_NE(alert, nullptr);
    alert->noButton()->click();
    testing_store::drainEvents();
    EXPECT_EQ(navigator().currentSettings().name, QStringLiteral("/order-screen"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A")), 9.5);
    EXPECT_EQ(YurnBoxes::getOrders().get(stored->orderId.toStdString())->items[0].quantity, 2);
}

// The red trash of a line takes that line away and nothing more: no line dialog opens
// behind it, whichever row it was (the top, the middle or the last).
TEST_F(OrdersScreenTest, LineTrashRemovesTheLineAndOpensNoDialog)
{
    const QStringList names{QStringLiteral("Tea"), QStringLiteral("Latte"), QStringLiteral("Mocha")};
    for (const QString &n : names)
        storeItem(n, 100);
    for (const int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        nav.reset();
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
        ASSERT_NE(screen, nullptr);
        for (const QString &n : names)
            walk::clickRow(walk::findRow(n, screen->grid()));
        ASSERT_EQ(screen->state()->lines().size(), 3);
        QListView *lines = screen->lines()->view();
        if (row == 2)
            walk::wheelToEnd(lines->viewport());
        const int before = int(screen->state()->lines().size());
        const QString gone = lines->model()->index(row, 0).data(Qt::DisplayRole).toString();
        const QRect trash = walk::cardActionRect(lines, row);
        ASSERT_FALSE(trash.isEmpty());
        walk::click(lines->viewport(), Qt::LeftButton, trash.center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(screen->state()->lines().size(), before - 1);
        for (const Item &l : screen->state()->lines())
            EXPECT_NE(l.itemName, gone);
        EXPECT_EQ(visible<CustomDialog>(), nullptr) << "the trash opened a dialog";
    }
}

// A tea line renamed "چای بدون شکر" is not the plain tea: a tap on the "چای" tile and a
// quick add of 2 × چای raise the plain line, whose tile then starts it anew; the renamed
// line keeps its 2, and the order is stored so.
TEST_F(OrdersScreenTest, ATileTapAndQuickAddRaiseOnlyTheLineThatReadsTheSame)
{
    // Sold by the piece, as the line dialog keeps a line: the two lines differ only by name.
    auto teaItem = storeItem(QStringLiteral("چای"), 7000);
    teaItem->unit = QStringLiteral("عدد");
    YurnBoxes::getItem().put(teaItem->itemId.toStdString(), teaItem);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    walk::clickRow(walk::findRow(QStringLiteral("چای"), screen->grid()));
    ASSERT_EQ(screen->state()->lines().size(), 1);
    CustomDialog *dialog = openTheLine(screen);
    ASSERT_NE(dialog, nullptr);
    auto *panel = dialog->findChild<ItemToBillPanel *>();
    ASSERT_NE(panel, nullptr);
    retype(panel->nameField(), QStringLiteral("چای بدون شکر"));
    QLineEdit *quantity = counterField(dialog, QStringLiteral("مقدار"));
    ASSERT_NE(quantity, nullptr);
    retype(quantity, QStringLiteral("2"));
    walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
    ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));

    auto quantities = [&] {
        std::map<QString, double> byName;
        for (const Item &l : screen->state()->lines())
            byName[l.itemName] += l.quantity;
        return byName;
    };
    const QString sugarless = QStringLiteral("چای بدون شکر"), tea = QStringLiteral("چای");
    walk::clickRow(walk::findRow(tea, screen->grid()));
    EXPECT_EQ(screen->state()->lines().size(), 2) << "the tap raised the renamed line";
    EXPECT_EQ(quantities(), (std::map<QString, double>{{sugarless, 2}, {tea, 1}}));

    walk::clickText(QStringLiteral("افزودن سریع"), screen);
    testing_store::drainEvents();
    auto *quick = qobject_cast<QuickAddScreen *>(navigator().currentPage()->screen());
    ASSERT_NE(quick, nullptr);
    walk::clickRow(walk::findRow(tea, quick->grid()));
    walk::clickRow(walk::findRow(tea, quick->grid()));
    ASSERT_DOUBLE_EQ(quick->selection().totalCount(), 2);
    walk::clickText(QStringLiteral("افزودن به فاکتور"), quick);
    ASSERT_TRUE(walk::waitFor([&] { return navigator().currentPage()->screen() == screen; }));
    EXPECT_EQ(screen->state()->lines().size(), 2) << "quick add raised the renamed line";
    EXPECT_EQ(quantities(), (std::map<QString, double>{{sugarless, 2}, {tea, 3}}));

    walk::clickText(QStringLiteral("saveOrder"), screen);
    ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; }));
    const auto stored = YurnBoxes::getOrders().values().front();
    ASSERT_EQ(stored->items.size(), 2);
    EXPECT_EQ(stored->items[0].itemName, sugarless);
    EXPECT_DOUBLE_EQ(stored->items[0].quantity, 2);
    EXPECT_EQ(stored->items[1].itemName, tea);
    EXPECT_DOUBLE_EQ(stored->items[1].quantity, 3);
}

// A press that takes one back (a right-click, or a press held on the tile) takes it from
// the line a tap raises, never from a renamed line of the same item; with only the renamed
// line left it takes nothing.
TEST_F(OrdersScreenTest, ATilePressTakesBackFromTheLineATapRaises)
{
    for (const bool longPress : {false, true}) {
        SCOPED_TRACE(longPress ? "a long press" : "a right-click");
        nav.reset();
        YurnBoxes::getItem().clear();
        auto water = storeItem(QStringLiteral("آب معدنی"), 5000);
        water->unit = QStringLiteral("عدد");
        YurnBoxes::getItem().put(water->itemId.toStdString(), water);
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
        ASSERT_NE(screen, nullptr);
        walk::clickRow(walk::findRow(QStringLiteral("آب معدنی"), screen->grid()));
        CustomDialog *dialog = openTheLine(screen);
        ASSERT_NE(dialog, nullptr);
        auto *panel = dialog->findChild<ItemToBillPanel *>();
        ASSERT_NE(panel, nullptr);
        retype(panel->nameField(), QStringLiteral("آب معدنی بدون شکر"));
        QLineEdit *quantity = counterField(dialog, QStringLiteral("مقدار"));
        ASSERT_NE(quantity, nullptr);
        retype(quantity, QStringLiteral("2"));
        walk::clickText(QStringLiteral("ذخیره تغییرات"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
        walk::clickRow(walk::findRow(QStringLiteral("آب معدنی"), screen->grid()));

        auto quantities = [&] {
            std::map<QString, double> byName;
            for (const Item &l : screen->state()->lines())
                byName[l.itemName] += l.quantity;
            return byName;
        };
        const QString special = QStringLiteral("آب معدنی بدون شکر"), plain = QStringLiteral("آب معدنی");
        ASSERT_EQ(quantities(), (std::map<QString, double>{{special, 2}, {plain, 1}}));
        QListView *grid = screen->grid()->view();
        auto takeBack = [&] {
            const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
            if (!longPress) {
                clickAt(grid, 0, Qt::RightButton);
                return;
            }
            const auto before = screen->state()->lines();
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
            walk::waitFor([&] { return screen->state()->lines() != before; }, 3000);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
            testing_store::drainEvents();
        };
        takeBack();
        EXPECT_EQ(quantities(), (std::map<QString, double>{{special, 2}})) << "the press took from the renamed line";
        takeBack();
        EXPECT_EQ(quantities(), (std::map<QString, double>{{special, 2}})) << "the press took from the renamed line";
    }
}

// On a low window (800×600) quick add's item grid keeps its rows once something is chosen:
// the chosen list gives up its height first, and the grid still shows three whole rows.
TEST_F(OrdersScreenTest, QuickAddKeepsItsGridRowsOnALowWindowOnceSomethingIsChosen)
{
    for (int i = 1; i <= 40; ++i)
        storeItem(QStringLiteral("آیتم %1").arg(i), 1000 * i);
    nav.reset();
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), {}, QSize(800, 600));
    ASSERT_EQ(editor->window()->size(), QSize(800, 600));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    walk::clickText(QStringLiteral("افزودن سریع"), editor);
    testing_store::drainEvents();
    auto *quick = qobject_cast<QuickAddScreen *>(navigator().currentPage()->screen());
    ASSERT_NE(quick, nullptr);
    quick->window()->resize(800, 600);
    ASSERT_TRUE(walk::waitFor([&] { return quick->window()->size() == QSize(800, 600); }));
    testing_store::drainEvents();
    QListView *grid = quick->grid();
    // The rows of tiles the grid shows whole.
    auto wholeRows = [&] {
        std::set<int> tops;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QRect tile = grid->visualRect(grid->model()->index(r, 0));
            if (grid->viewport()->rect().contains(tile))
                tops.insert(tile.top());
        }
        return int(tops.size());
    };
    const int before = wholeRows();
    for (int pick = 0; pick < 6; ++pick)
        clickAt(grid, pick);
    ASSERT_TRUE(quick->bottomBar()->isVisible());
    testing_store::drainEvents();
    EXPECT_GE(wholeRows(), std::min(before, 3)) << "before choosing: " << before;
    EXPECT_GE(wholeRows(), 3);
    // The chosen list still shows a whole card at least.
    QListView *chosen = quick->selectionView();
    ASSERT_TRUE(chosen->isVisible());
    EXPECT_TRUE(chosen->viewport()->rect().contains(chosen->visualRect(chosen->model()->index(0, 0))));
}

TEST_F(OrdersScreenTest, QuickAddReturnsMergedLines)
{
    auto latte = storeItem(QStringLiteral("Latte"), 100);
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    editor->state()->tapItem(*latte);
    editor->openQuickAdd();
    testing_store::drainEvents();
    auto *quick = qobject_cast<QuickAddScreen *>(navigator().currentPage()->screen());
    ASSERT_NE(quick, nullptr);
    EXPECT_FALSE(quick->bottomBar()->isVisible());
    clickAt(quick->grid(), 0);
    clickAt(quick->grid(), 0);
    clickAt(quick->grid(), 0);
    clickAt(quick->grid(), 0, Qt::RightButton);
    EXPECT_DOUBLE_EQ(quick->selection().totalCount(), 2);
    EXPECT_TRUE(quick->bottomBar()->isVisible());
    EXPECT_EQ(quick->cartLabel()->text(), QStringLiteral("۲"));
    quick->finish();
    testing_store::drainEvents();
    ASSERT_EQ(editor->state()->lines().size(), 1);
    EXPECT_DOUBLE_EQ(editor->state()->lines().first().quantity, 3);
    EXPECT_DOUBLE_EQ(YurnBoxes::getItem().get(latte->itemId.toStdString())->quantity, 1);
}

// Quick add searches by the menu list's rules (folded letters and digits), narrows by
// the category bar (a tag by its tag) and shows each item's photo read at tile size: a
// file gone from the folder shows the name only, an unreadable one the placeholder.
TEST_F(OrdersScreenTest, QuickAddSearchesCategoriesAndPhotos)
{
    ASSERT_TRUE(AppProviders::value().initAddress());
    const QDir folder(*AppProviders::value().itemsImagePath());
    QImage big(800, 600, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(folder.filePath(QStringLiteral("cake.png"))));
    {
        QFile broken(folder.filePath(QStringLiteral("broken.png")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    auto cake = storeItem(QStringLiteral("کیک ۱۲"), 10);
    cake->imagePath = QStringLiteral("/old/phone/cake.png");
    cake->category = QStringLiteral("شیرینی");
    YurnBoxes::getItem().put(cake->itemId.toStdString(), cake);
    auto tea = storeItem(QStringLiteral("چای"), 5);
    tea->imagePath = QStringLiteral("gone.png");
    YurnBoxes::getItem().put(tea->itemId.toStdString(), tea);
    auto soda = storeItem(QStringLiteral("نوشابه"), 7);
    soda->imagePath = QStringLiteral("broken.png");
    YurnBoxes::getItem().put(soda->itemId.toStdString(), soda);
    AppProviders::ware().loadCategories();

    auto *quick = new QuickAddScreen;
    quick->resize(600, 700);
    quick->show();
    QAbstractItemModel *grid = quick->grid()->model();
    ASSERT_EQ(grid->rowCount(), 3);
    auto photoOf = [&](const QString &name) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->index(r, 0).data().toString() == name)
                return grid->index(r, 0).data(Qt::DecorationRole).value<QPixmap>();
        ADD_FAILURE() << "no tile " << name.toStdString();
        return QPixmap();
    };
    const QPixmap photo = photoOf(QStringLiteral("کیک ۱۲"));
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.size() / photo.devicePixelRatio(), QSize(26, 26));
    EXPECT_EQ(QColor(photo.toImage().pixel(13, 13)), QColor(Qt::red));
    EXPECT_TRUE(photoOf(QStringLiteral("چای")).isNull());
    EXPECT_FALSE(photoOf(QStringLiteral("نوشابه")).isNull());

    quick->imageToggle()->click();
    EXPECT_TRUE(photoOf(QStringLiteral("کیک ۱۲")).isNull());

    quick->searchField()->setText(QStringLiteral("كيك 12"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("کیک ۱۲"));
    quick->searchField()->clear();
    ASSERT_EQ(grid->rowCount(), 3);

    QPushButton *sweets = nullptr;
    for (QPushButton *chip : quick->categoryBar()->chips())
        if (chip->text().contains(QStringLiteral("شیرینی")))
            sweets = chip;
    ASSERT_NE(sweets, nullptr);
    sweets->click();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("کیک ۱۲"));
    delete quick;
}

TEST_F(OrdersScreenTest, HistoryCountsFilterAndChip)
{
    auto a = storeOrder({line(QStringLiteral("x"), 1, 100)}, 1);
    auto b = storeOrder({line(QStringLiteral("y"), 1, 500)}, 2);
    b->payments = {payment(500, PayMethod::cash)};
    YurnBoxes::getOrders().put(b->orderId.toStdString(), b);
    storeOrder({line(QStringLiteral("z"), 1, 2100)}, 3);
    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->model()->rowCount(), 3);
    EXPECT_FALSE(screen->filterChip()->isVisible());

    screen->openFilter();
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *panel = dialog->findChild<FilterPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_DOUBLE_EQ(panel->slider()->minimum(), 0);
    EXPECT_DOUBLE_EQ(panel->slider()->maximum(), 210);
    panel->draft().sign = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    panel->apply();
    testing_store::drainEvents();
    EXPECT_EQ(screen->model()->rowCount(), 2);
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("تعداد سفارشات: ۲")); // the orders shown
    EXPECT_TRUE(screen->filterChip()->isVisible());
    screen->filterChip()->click();
    EXPECT_EQ(screen->model()->rowCount(), 3);
    // Table 0 reads as take-away.
    auto t0 = storeOrder({line(QStringLiteral("w"), 1, 1)}, 4);
    t0->tableNumber = 0;
    EXPECT_EQ(OrderListModel::placeText(*t0, OrderListModel::Look::historyTile), QStringLiteral("بیرون\u200cبر"));
}

// A history card's strip reads as its amount does: red over what is owed, teal when
// settled, blue over what was overpaid.
TEST_F(OrdersScreenTest, AHistoryCardsStripIsTheColourOfItsAmount)
{
    struct Case {
        std::int64_t number;
        double paid;
        QString trailing;
        QColor colour;
    };
    const QList<Case> cases{{1, 0, QStringLiteral("مانده: ") + OrderTools::money(45000), QColor(0xE5, 0x39, 0x35)},
                            {2, 45000, QStringLiteral("تسویه شده"), KitStyle::teal()},
                            {3, 50000, QStringLiteral("مانده: ") + OrderTools::money(-5000), QColor(0x1E, 0x88, 0xE5)}};
    for (const Case &c : cases) {
        auto o = order({line(QStringLiteral("Cake"), 1, 45000)}, c.number);
        if (c.paid > 0)
            o->payments = {payment(c.paid, PayMethod::cash)};
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }
    auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->model()->rowCount(), cases.size());
    for (int row = 0; row < history->model()->rowCount(); ++row) {
        const QModelIndex card = history->model()->index(row, 0);
        const QString title = card.data(CardRoles::Title).toString();
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case &x) {
            return title == QStringLiteral("فاکتور #") + utils::toPersianDigits(QString::number(x.number));
        });
        ASSERT_NE(c, cases.end()) << title.toStdString();
        EXPECT_EQ(card.data(CardRoles::Trailing).toString(), c->trailing) << title.toStdString();
        EXPECT_EQ(card.data(CardRoles::TrailingColor).value<QColor>(), c->colour) << title.toStdString();
        EXPECT_EQ(card.data(CardRoles::Strip).value<QColor>(), c->colour) << title.toStdString();
    }
}

// The history keeps the program's order index between its openings: opened again after
// orders were stored, changed and deleted while it was closed, it lists what a list made
// afresh from the stored orders lists, without a walk over every order; while it is open
// it follows the changes the same way, through its search, sort, filter and the invert box.
TEST_F(OrdersScreenTest, HistoryOpenedAgainListsTheChangesMadeMeanwhile)
{
    std::vector<std::shared_ptr<Order>> orders;
    for (int i = 0; i < 12; ++i)
        orders.push_back(storeOrder({line(i % 2 ? QStringLiteral("لاته") : QStringLiteral("چای"), 1, 100 * (i + 1))}, i + 1));
    auto shownIds = [](OrderScreen *screen) {
        std::vector<QString> out;
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            out.push_back(screen->model()->storedOrderAt(row)->orderId);
        return out;
    };
    auto expectedIds = [](const QString &query, const QString &label, bool inverted) {
        std::vector<QString> out;
        for (const auto &o : OrderTools::filterList(OrderTools::storedOrders(), query, label))
            if (OrderFilter::passes(AppProviders::filter(), *o))
                out.push_back(o->orderId);
        if (inverted)
            std::reverse(out.begin(), out.end());
        return out;
    };
    const QString label = OrderTools::sortLabels().first();
    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(shownIds(screen), expectedIds(QString(), label, false));
    navigator().pop();
    testing_store::drainEvents();

    // Changes while the history is closed.
    storeOrder({line(QStringLiteral("کیک"), 2, 900)}, 40);
    auto settled = std::make_shared<Order>(*orders[3]);
    settled->payments = {payment(settled->payable(), PayMethod::cash)};
    YurnBoxes::getOrders().put(settled->orderId.toStdString(), settled);
    YurnBoxes::getOrders().deleteKey(orders[5]->orderId.toStdString());
    testing_store::drainEvents();

    screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(OrderListIndex::shared().lastRefreshWalked());
    EXPECT_EQ(shownIds(screen), expectedIds(QString(), label, false));
    EXPECT_EQ(screen->countLabel()->text(), QStringLiteral("تعداد سفارشات: ۱۲"));

    // Changes while it is open; then a search typed in its field and the invert box.
    auto renamed = std::make_shared<Order>(*orders[7]);
    renamed->items[0].itemName = QStringLiteral("کیک");
    YurnBoxes::getOrders().put(renamed->orderId.toStdString(), renamed);
    YurnBoxes::getOrders().deleteKey(orders[8]->orderId.toStdString());
    testing_store::drainEvents();
    EXPECT_EQ(shownIds(screen), expectedIds(QString(), label, false));
    walk::typeInto(screen->searchBar()->lineEdit(), QStringLiteral("کیک"));
    testing_store::drainEvents();
    EXPECT_EQ(shownIds(screen), expectedIds(QStringLiteral("کیک"), label, false));
    EXPECT_EQ(screen->model()->rowCount(), 2);
    screen->searchBar()->lineEdit()->selectAll();
    walk::key(screen->searchBar()->lineEdit(), Qt::Key_Backspace);
    testing_store::drainEvents();
    AppProviders::value().setInvertSort(true);
    testing_store::drainEvents();
    EXPECT_EQ(shownIds(screen), expectedIds(QString(), label, true));
    AppProviders::value().setInvertSort(false);
}

// The filter dialog opened from the history's button offers the stored orders' bounds:
// the remaining-amount slider from the lowest to the highest remaining tenth, the order
// days and due days one day wider on each side, the days of UTC dates taken as UTC; the
// slider's labels write an over-paid (negative) amount as a signed grouped figure.
TEST_F(OrdersScreenTest, HistoryFilterOffersTheStoredOrdersBounds)
{
    const std::int64_t midnight = DateTimes::micros(DateTimes::local(2026, 5, 2));
    const std::int64_t hour = 3600LL * 1000000;
    struct Stored {
        double sale, paid;
        DateTime date;
        std::optional<DateTime> due;
    };
    const std::vector<Stored> stored = {
        {1000, 0, DateTimes::fromMicros(midnight - hour / 2, true), DateTimes::fromMicros(midnight + 24 * hour + hour / 2, true)},
        {5000, 5000, DateTimes::local(2026, 5, 3, 10), std::nullopt},
        {2500, 7500, DateTimes::local(2026, 4, 28, 23, 30), DateTimes::local(2026, 5, 10, 9)},
        {12000, 2000, DateTimes::fromMicros(midnight + 96 * hour + hour / 2, true), std::nullopt},
    };
    for (const Stored &s : stored) {
        auto o = order({line(QStringLiteral("x"), 1, s.sale)}, 1);
        o->payments = {payment(s.paid, PayMethod::cash)};
        o->orderDate = s.date;
        o->dueDate = s.due;
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }
    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(screen, nullptr);
    walk::click(walk::find(QStringLiteral("فیلتر"), screen));
    testing_store::drainEvents();
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *slider = dialog->findChild<RangeSlider *>();
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->minimum(), -500);
    EXPECT_DOUBLE_EQ(slider->maximum(), 1000);
    EXPECT_DOUBLE_EQ(slider->lower(), -500);
    EXPECT_DOUBLE_EQ(slider->upper(), 1000);
    // The slider runs over tenths; its thumbs tell the amounts themselves, an over-paid
    // order's as a signed figure.
    EXPECT_EQ(slider->labelText(slider->lower()), QStringLiteral("-۵,۰۰۰"));
    EXPECT_EQ(slider->labelText(-1250.4), utils::addSeparator(-12504));
    EXPECT_EQ(slider->labelText(slider->upper()), QStringLiteral("۱۰,۰۰۰"));
    // The first order is the third, the last the fourth (its day UTC's); the first due
    // date the first order's (UTC's day), the last the third order's.
    auto dayOf = [](const DateTime &d) { return DateTimes::toQDateTime(d).date(); };
    const QStringList created = {JalaliTools::formatDigits(QDate(2026, 4, 27)),
                                 JalaliTools::formatDigits(dayOf(stored[3].date).addDays(1))};
    const QStringList due = {JalaliTools::formatDigits(dayOf(*stored[0].due).addDays(-1)),
                             JalaliTools::formatDigits(QDate(2026, 5, 11))};
    std::vector<QStringList> shown;
    for (auto *picker : dialog->findChildren<CustomDateRangePicker *>())
        shown.push_back(picker->shownTexts());
    ASSERT_EQ(shown.size(), 2u);
    for (const auto &[texts, expected] : {std::pair{shown[0], created}, std::pair{shown[1], due}})
        for (const QString &day : expected)
            EXPECT_TRUE(texts.contains(day)) << day.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
    dialog->close();
}

// The history fills the window's width: no sideways scroll bar, every card whole and its
// lines written out in full, on a laptop screen and in a narrow window; picking an order
// puts its details beside the list only where the cards keep their room.
namespace {

// What the screen shows where `w` stands: the pixels of its window there.
QImage shownOn(QWidget *w)
{
    QWidget *top = w->window();
    const QImage all = top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return all.copy(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
}

// How many pixels of `image` are of `colour`, give or take a little.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) < 60
                     ? 1
                     : 0;
        }
    return n;
}

// How many pixels two pictures of one size differ in, by more than a blur of the edges.
int pixelsApart(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 90;
        }
    return n;
}

} // namespace

// The creation range of the history's filter: its tick puts it in force at once (lit, and
// a tap opens the picker), it draws its dates inside its own frame (nothing of them over
// the amount slider's caption below it), and the days picked show on the screen at once.
TEST_F(OrdersScreenTest, HistoryFilterDateRangeLightsAtItsTickAndShowsThePickedDays)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); }); // 25 Azar 1405
    storeOrder({line(QStringLiteral("x"), 1, 100)}, 1);
    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(screen, nullptr);
    walk::click(walk::find(QStringLiteral("فیلتر"), screen));
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    CustomDateRangePicker *created = nullptr;
    for (CustomDateRangePicker *p : dialog->findChildren<CustomDateRangePicker *>())
        if (p->shownTexts().contains(QStringLiteral("انتخاب محدوده تاریخ ایجاد شده")))
            created = p;
    ASSERT_NE(created, nullptr);
    QLabel *caption = nullptr;
    for (QLabel *l : dialog->findChildren<QLabel *>())
        if (l->isVisible() && l->text().endsWith(QStringLiteral("محدوده باقی مانده حساب")))
            caption = l;
    ASSERT_NE(caption, nullptr);
    ASSERT_FALSE(created->isActive());
    const QColor blue(0x1E, 0x88, 0xE5);
    auto values = [&] {
        QList<QLabel *> out;
        for (QLabel *l : created->findChildren<QLabel *>(QStringLiteral("rangeValue")))
            if (l->isVisible())
                out << l;
        return out;
    };

    walk::click(created->activeSwitch());
    testing_store::drainEvents();
    EXPECT_TRUE(created->isActive());
    ASSERT_EQ(values().size(), 2);
    for (QLabel *value : values())
        EXPECT_GT(pixelsOf(shownOn(value), blue), 10) << "the dates are not drawn lit where they stand";
    EXPECT_EQ(pixelsOf(shownOn(caption), blue), 0) << "the dates are drawn over the slider's caption";

    // A tap opens the picker at once; 19 to 21 Azar show as soon as they are confirmed.
    walk::click(created);
    testing_store::drainEvents();
    JalaliRangeDialog *picker = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<JalaliRangeDialog *>(w); d && d->isVisible())
            picker = d;
    ASSERT_NE(picker, nullptr) << "a tap on the ticked field opens no picker";
    auto *days = picker->calendar()->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    for (const int day : {19, 21}) {
        QModelIndex cell;
        for (int r = 0; r < days->model()->rowCount(); ++r)
            for (int c = 0; c < days->model()->columnCount(); ++c) {
                const QString text = days->model()->index(r, c).data().toString();
                if (text == QString::number(day) || text == utils::toPersianDigits(QString::number(day)))
                    cell = days->model()->index(r, c);
            }
        ASSERT_TRUE(cell.isValid()) << day;
        walk::click(days->viewport(), Qt::LeftButton, days->visualRect(cell).center());
    }
    walk::clickText(QStringLiteral("تأیید"), picker);
    testing_store::drainEvents();
    const QStringList shownTexts = created->shownTexts();
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("۱۴۰۵/۰۹/۱۹"))) << shownTexts.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("۱۴۰۵/۰۹/۲۱"))) << shownTexts.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(values().size(), 2);
    for (QLabel *value : values()) {
        // What the screen shows there is the label as it draws itself on the dialog's white.
        QImage drawn(value->size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        value->render(&drawn);
        EXPECT_LE(pixelsApart(shownOn(value), drawn), 4) << "the screen shows other dates than " << value->text().toStdString();
    }
    EXPECT_EQ(pixelsOf(shownOn(caption), blue), 0);
    walk::clickText(QStringLiteral("اعمال فیلتر"), dialog);
    testing_store::drainEvents();
    const FilterProvider &filter = AppProviders::filter();
    EXPECT_TRUE(filter.useDate);
    EXPECT_EQ(filter.startDate, QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
    OrderFilter::clear(AppProviders::filter());
}

TEST_F(OrdersScreenTest, HistoryCardsFillTheWidthAndShowTheirLinesWhole)
{
    for (int n = 1; n <= 12; ++n) {
        auto o = storeOrder({line(QStringLiteral("آب‌پرتقال طبیعی"), n, 45000), line(QStringLiteral("کیک شکلاتی"), 1, 120000)},
                            1000 + n);
        if (n % 3 == 0) {
            o->payments = {payment(o->payable(), PayMethod::cash)};
            YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        }
    }
    struct Case {
        const char *name;
        QSize window;
        bool detailsBeside;
    };
    for (const Case c : {Case{"1024 wide", QSize(1024, 768), true}, Case{"640 wide", QSize(640, 800), false}}) {
        SCOPED_TRACE(c.name);
        nav.reset();
        auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"), {}, c.window);
        ASSERT_NE(screen, nullptr);
        auto *list = screen->findChild<QListView *>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(walk::waitFor([&] { return list->isVisible() && list->model()->rowCount() == 12; }));
        // The list reaches across the screen, less its margins.
        EXPECT_GE(list->width(), screen->width() - 40);

        auto check = [&](const char *when) {
            SCOPED_TRACE(when);
            testing_store::drainEvents();
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
            auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
            ASSERT_NE(delegate, nullptr);
            const QRect shown = list->viewport()->rect();
            int checked = 0;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                const QRect r = list->visualRect(index);
                if (!r.intersects(shown))
                    continue;
                ++checked;
                EXPECT_GE(r.left(), shown.left()) << "row " << row;
                EXPECT_LE(r.right(), shown.right()) << "row " << row;
                QStyleOptionViewItem option;
                option.initFrom(list);
                option.rect = r;
                option.font = list->font();
                option.direction = list->layoutDirection();
                const QRect text = delegate->textRect(option, index);
                QFont bold = list->font();
                bold.setBold(true);
                QString title = index.data(CardRoles::Title).toString();
                const QStringList chips = index.data(CardRoles::Chips).toStringList();
                if (!chips.isEmpty())
                    title += QStringLiteral("   ") + chips.join(utils::listSeparator());
                EXPECT_LE(QFontMetrics(bold).horizontalAdvance(title), text.width()) << title.toStdString();
                QFont small = list->font();
                small.setPointSizeF(list->font().pointSizeF() * 0.9);
                for (int role : {int(CardRoles::Subtitle), int(CardRoles::Detail)}) {
                    const QString line = index.data(role).toString();
                    EXPECT_LE(QFontMetrics(small).horizontalAdvance(line), text.width()) << line.toStdString();
                }
            }
            EXPECT_GT(checked, 2);
        };
        check("no order picked");
        // A click on a card picks it, as a cashier does.
        walk::click(list->viewport(), Qt::LeftButton, list->visualRect(list->model()->index(0, 0)).center());
        testing_store::drainEvents();
        EXPECT_EQ(screen->findChild<OrderInfoPanelDesktop *>() != nullptr && screen->findChild<OrderInfoPanelDesktop *>()->isVisible(),
                  c.detailsBeside);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CustomDialog *>(w); d && d->isVisible())
                walk::key(d, Qt::Key_Escape);
        check("an order picked");
    }
}

TEST_F(OrdersScreenTest, DeniedDeleteKeepsTheOrderAndTickedReturnGivesStockBack)
{
    storeWare(QStringLiteral("A"), 10);
    auto o = order({line(QStringLiteral("x"), 2, 100, {ingredient(QStringLiteral("A"), 0.25)})}, 1);
    StockedSave::saveOrder(o);
    auto shop = std::make_shared<Shop>();
    shop->userTypes = QList<QVariantMap>{{{QStringLiteral("name"), QStringLiteral("seller")},
                                          {QStringLiteral("routes"), QStringList{QStringLiteral("deleteOrder")}}}};
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    auto staff = std::make_shared<User>();
    staff->userId = QStringLiteral("s1");
    staff->name = QStringLiteral("Sara");
    staff->userType = QStringLiteral("seller");
    YurnBoxes::getUsers().put(staff->userId.toStdString(), staff);
    User seller = *staff;
    AppProviders::user().activeUser = seller;

    OrderInfoView view(YurnBoxes::getOrders().get(o->orderId.toStdString()), OrderInfoView::Look::desktop);
    EXPECT_EQ(view.askDelete(), nullptr);
    EXPECT_EQ(denials, 1);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));

    YurnBoxes::getUsers().deleteKey(staff->userId.toStdString());
    AppProviders::user().activeUser.reset();
    AppProviders::setting().setReturnToStorage(true);
    CustomAlert *alert = view.askDelete();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->findChild<QCheckBox *>()->isChecked());
    alert->yesButton()->click();
    testing_store::drainEvents();
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("A")), 10);
}

TEST_F(OrdersScreenTest, BoardShowsOpenOrdersAndSearchKeepsCounts)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 0)); });
    auto today = storeOrder({line(QStringLiteral("Latte"), 1, 100)}, 1);
    today->orderDate = DateTimes::local(2026, 5, 2, 9);
    YurnBoxes::getOrders().put(today->orderId.toStdString(), today);
    auto old = storeOrder({line(QStringLiteral("Tea"), 1, 50)}, 2);
    old->orderDate = DateTimes::local(2026, 5, 1, 9);
    YurnBoxes::getOrders().put(old->orderId.toStdString(), old);
    auto paid = storeOrder({line(QStringLiteral("Cake"), 1, 50)}, 3);
    paid->payments = {payment(60, PayMethod::cash)};
    YurnBoxes::getOrders().put(paid->orderId.toStdString(), paid);
    auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->model()->rowCount(), 1);
    board->setTab(OrderDateFilterTab::all);
    EXPECT_EQ(board->model()->rowCount(), 2);
    board->setSearch(QStringLiteral("tea"));
    EXPECT_EQ(board->model()->rowCount(), 1);
    EXPECT_EQ(board->tabButtons()[2]->text(), QStringLiteral("همه (۲)"));
    EXPECT_EQ(board->todayCount()->text(), QStringLiteral("۱ سفارش"));
}

// The board's search finds what its hint names, the customer too (name and last name read
// as one, as typed in any case); so does the history's.
TEST_F(OrdersScreenTest, BoardAndHistoryFindAnOrderByItsCustomer)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 0)); });
    auto ali = storeOrder({line(QStringLiteral("Latte"), 1, 100)}, 1);
    User customer;
    customer.name = QStringLiteral("Ali");
    customer.lastName = QStringLiteral("Rezaei");
    ali->customer = customer;
    ali->orderDate = DateTimes::local(2026, 5, 2, 9);
    YurnBoxes::getOrders().put(ali->orderId.toStdString(), ali);
    auto other = storeOrder({line(QStringLiteral("Tea"), 1, 50)}, 2);
    other->orderDate = DateTimes::local(2026, 5, 1, 9);
    YurnBoxes::getOrders().put(other->orderId.toStdString(), other);

    auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
    ASSERT_NE(board, nullptr);
    walk::click(board->tabButtons()[2]);
    ASSERT_EQ(board->model()->rowCount(), 2);
    auto *search = board->findChild<CustomSearchBar *>();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->lineEdit()->placeholderText().contains(QStringLiteral("مشتری")));
    walk::typeInto(search->lineEdit(), QStringLiteral("ali rez"));
    ASSERT_EQ(board->model()->rowCount(), 1) << "the customer's name finds the order on the board";
    EXPECT_EQ(board->model()->orderAt(0)->orderId, ali->orderId);

    auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->model()->rowCount(), 2);
    walk::typeInto(history->searchBar()->lineEdit(), QStringLiteral("REZAEI"));
    ASSERT_EQ(history->model()->rowCount(), 1) << "the customer's last name finds the order in the history";
    EXPECT_EQ(history->model()->orderAt(0)->orderId, ali->orderId);
}

// The "شبکه" button follows the LAN server: red while it is stopped, green once the
// source says it runs and the change is announced, and asked again when shown.
TEST_F(OrdersScreenTest, BoardNetworkButtonFollowsTheServer)
{
    bool running = false;
    PresentOrderScreen::setServerRunningSource([&running] { return running; });
    auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->serverShownRunning());
    EXPECT_EQ(board->networkButton()->options().iconColor, QColor(0xE5, 0x39, 0x35));
    running = true;
    PresentOrderScreen::serverStateChanged();
    EXPECT_TRUE(board->serverShownRunning());
    EXPECT_EQ(board->networkButton()->options().iconColor, QColor(0x43, 0xA0, 0x47));
    running = false;
    board->hide();
    board->show();
    EXPECT_FALSE(board->serverShownRunning());
    PresentOrderScreen::setServerRunningSource({});
    EXPECT_FALSE(board->serverShownRunning());
}

namespace {

// Printers that only record what they were given.
class RecordingRoads : public PrintRoads {
public:
    void sendToNetwork(const QString &address, const QByteArray &job, Done done) override
    {
        jobs.append({address, job});
        done(std::nullopt);
    }
    bool systemPrinterExists(const QVariantMap &) override { return true; }
    void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) override
    {
        jobs.append({printer.value(QStringLiteral("url")).toString(), pdf});
        done(std::nullopt);
    }
    void printWithDialog(QObject *, const QByteArray &pdf, Done done) override
    {
        jobs.append({QStringLiteral("dialog"), pdf});
        done(std::nullopt);
    }
    QList<std::pair<QString, QByteArray>> jobs;
};

} // namespace

TEST_F(OrdersScreenTest, PrintPanelPrintsPreviewsAndSaves)
{
    OrderEditorState state;
    state.appendLine(line(QStringLiteral("x"), 1, 5));
    RecordingRoads roads;
    auto *panel = new PrintPanel(state.buildOrder(), true, nullptr, &roads);
    ASSERT_EQ(panel->buttons().size(), 7);
    for (QPushButton *b : panel->buttons())
        EXPECT_TRUE(b->isEnabled());

    // Without a chosen printer each document goes through the print dialog.
    panel->showOver();
    panel->buttons()[0]->click(); // "چاپ نهایی"
    panel->buttons()[5]->click(); // "چاپ سفارش"
    ASSERT_TRUE(QTest::qWaitFor([&] { return roads.jobs.size() == 2; }, 30000));
    EXPECT_TRUE(roads.jobs[0].second.startsWith("%PDF"));
    EXPECT_TRUE(roads.jobs[1].second.startsWith("%PDF"));

    QStringList opened;
    PdfApi::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    panel->buttons()[6]->click(); // "نمایش سفارش"
    PdfApi::setOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("cache pdf.pdf")));
    EXPECT_TRUE(QFile::exists(opened[0]));

    QString suggested;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("order.pdf"));
    panel->setPathChooser([&](const QString &, const QString &name) -> std::optional<QString> {
        suggested = name;
        return target;
    });
    panel->buttons()[2]->click(); // "اشتراک‌گذاری / ذخیره"
    EXPECT_TRUE(suggested.startsWith(QStringLiteral("بدون-نام-"))) << suggested.toStdString();
    EXPECT_TRUE(QFile::exists(target));
    delete panel->dialog();
}

namespace {

// A printer that answers when the test says so, with a given failure or none.
class AnsweringRoads : public RecordingRoads {
public:
    void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) override
    {
        jobs.append({printer.value(QStringLiteral("name")).toString(), pdf});
        done(failure);
    }
    std::optional<QString> failure;
};

} // namespace

// The print buttons through the window: the document is built while the dialog stays
// usable and the button shows that it is busy; then the cashier is told whether the
// print went out, naming the printer that did not answer. A dialog closed while its
// document is built prints nothing and says nothing.
TEST_F(OrdersScreenTest, PrintButtonsBuildAwayFromTheWindowAndSayHowItWent)
{
    AnsweringRoads roads;
    PrintRoads::install(&roads);
    UserProvider &user = AppProviders::user();
    user.useIpPrinting = false;
    user.printer = QVariantMap{{"url", "PDF"}, {"name", "صندوق"}};
    user.printer2 = QVariantMap{{"url", "PDF"}, {"name", "آشپزخانه"}};
    // A long order: its invoice runs over pages and takes its time to build, far longer
    // than the test's own steps while it is built.
    QList<Item> lines;
    for (int i = 1; i <= 300; ++i)
        lines << line(QStringLiteral("چای شماره ") + QString::number(i), i % 4 + 1, 5000 + i);
    auto longOrder = storeOrder(lines, 7);
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(longOrder));
    ASSERT_NE(editor, nullptr);

    struct Case {
        const char *name;
        QString button;
        std::optional<QString> failure;
        QString told;
    };
    const Case cases[] = {
        {"invoice out", QStringLiteral("چاپ نهایی"), std::nullopt, QStringLiteral("چاپ ارسال شد: پرینتر فاکتور «") + utils::verbatim(QStringLiteral("صندوق")) + QStringLiteral("»")},
        {"kitchen ticket out", QStringLiteral("چاپ سفارش"), std::nullopt,
         QStringLiteral("چاپ ارسال شد: پرینتر آشپزخانه «") + utils::verbatim(QStringLiteral("آشپزخانه")) + QStringLiteral("»")},
        {"invoice printer silent", QStringLiteral("چاپ نهایی"), QStringLiteral("no answer"),
         QStringLiteral("چاپ انجام نشد: پرینتر فاکتور «") + utils::verbatim(QStringLiteral("صندوق")) + QStringLiteral("» پاسخ نداد")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        roads.jobs.clear();
        roads.failure = c.failure;
        snacks.clear();
        walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"));
        QWidget *dialog = walk::find(QStringLiteral("نمایش و چاپ سفارش"));
        ASSERT_TRUE(dialog);
        dialog = dialog->window();
        QPushButton *button = walk::findAs<QPushButton>(c.button, dialog);
        ASSERT_TRUE(button);
        walk::click(button);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), QStringLiteral("در حال چاپ…"));
        // The dialog answers meanwhile: the text receipt opens.
        walk::clickText(QStringLiteral("نمایش متنی"), dialog);
        EXPECT_TRUE(walk::waitFor([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QStringLiteral("نمایش متنی"))
                    return true;
            return false;
        }));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("نمایش متنی"))
                w->close();
        ASSERT_TRUE(walk::waitFor([&] { return button->isEnabled(); }, 30000));
        EXPECT_EQ(button->text(), c.button);
        ASSERT_EQ(roads.jobs.size(), 1);
        EXPECT_TRUE(roads.jobs[0].second.startsWith("%PDF"));
        EXPECT_TRUE(snackTexts().contains(c.told)) << snackTexts().join(" | ").toStdString();
        walk::key(button, Qt::Key_Escape);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
    }

    // Closed while the document is built: nothing goes out, nothing is said.
    roads.jobs.clear();
    roads.failure.reset();
    snacks.clear();
    walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"));
    QWidget *dialog = walk::find(QStringLiteral("نمایش و چاپ سفارش"))->window();
    QPushButton *button = walk::findAs<QPushButton>(QStringLiteral("چاپ نهایی"), dialog);
    ASSERT_TRUE(button);
    // The document takes far longer to build than the key press takes to arrive.
    walk::click(button);
    EXPECT_FALSE(button->isEnabled());
    walk::key(button, Qt::Key_Escape);
    ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(walk::waitFor([&] { return button->isEnabled(); }, 30000));
    QThreadPool::globalInstance()->waitForDone(30000);
    testing_store::drainEvents();
    EXPECT_TRUE(roads.jobs.isEmpty());
    EXPECT_TRUE(snackTexts().isEmpty()) << snackTexts().join(" | ").toStdString();
    PrintRoads::install(nullptr);
}

// The menu grid searches and sorts by the menu list's own rules: Arabic letter forms and
// digits fold, names sort in Persian alphabetical order.
// The text receipt opens as a page over the program's window, not as a window of its own:
// it covers the window, has the way back in its head, and Escape or the arrow closes it
// alone, leaving the print dialog and the editor as they were, at 1280 and 400 px.
TEST_F(OrdersScreenTest, TextReceiptIsAPageOfTheWindowWithItsWayBack)
{
    auto stored = storeOrder({line(QStringLiteral("چای"), 2, 5000)}, 3);
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(testing::Message() << size.width() << (byKey ? " Escape" : " arrow"));
            nav.reset();
            navigator(size).open(QStringLiteral("/order-screen"));
            auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(stored), size);
            ASSERT_NE(editor, nullptr);
            walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"), editor);
            QWidget *dialog = walk::find(QStringLiteral("نمایش و چاپ سفارش"));
            ASSERT_TRUE(dialog);
            dialog = dialog->window();
            walk::clickText(QStringLiteral("نمایش متنی"), dialog);
            testing_store::drainEvents();
            QWidget *page = nullptr;
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == QStringLiteral("InvoiceTextPage") && w->isVisible())
                    page = w;
            ASSERT_NE(page, nullptr) << "the text receipt opened";
            QWidget *shown = page->window();
            EXPECT_NE(shown, page) << "the receipt is a window of its own";
            EXPECT_TRUE(qobject_cast<QDialog *>(shown)) << "the receipt is no dialog of the program's window";
            EXPECT_EQ(shown->geometry(), host.geometry()) << "the receipt covers the program's window";
            EXPECT_TRUE(shown->isModal()) << "keys and clicks could reach the pages behind the receipt";
            QWidget *back = walk::find(QStringLiteral("برگشت"), page);
            ASSERT_TRUE(back) << "the receipt has no way back";
            QPointer<QWidget> gone(shown);
            if (byKey)
                walk::key(page, Qt::Key_Escape);
            else
                walk::click(back);
            testing_store::drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(!gone || !gone->isVisible()) << "the receipt stayed";
            EXPECT_TRUE(dialog->isVisible()) << "the print dialog went with the receipt";
            EXPECT_EQ(navigator().currentSettings().name, QStringLiteral("/AddOrderScreen"));
            EXPECT_EQ(visible<CustomAlert>(), nullptr) << "a question opened behind the receipt";
            walk::key(dialog, Qt::Key_Escape);
            testing_store::drainEvents();
        }
    }
}

TEST_F(OrdersScreenTest, GridSearchFoldsLettersAndSortsInPersianOrder)
{
    storeItem(QStringLiteral("کیک ۱۲"), 10);
    storeItem(QStringLiteral("آب"), 5);
    storeItem(QStringLiteral("اسپرسو"), 7);
    auto names = [](const std::vector<std::shared_ptr<Item>> &items) {
        QStringList out;
        for (const auto &i : items)
            out << i->itemName;
        return out;
    };
    EXPECT_EQ(names(ItemSelectionPart::searchItems(QStringLiteral("كيك 12"), QStringLiteral("همه"), QStringLiteral("name"))),
              QStringList{QStringLiteral("کیک ۱۲")});
    EXPECT_EQ(names(ItemSelectionPart::searchItems(QString(), QStringLiteral("همه"), QStringLiteral("name"))),
              (QStringList{QStringLiteral("اسپرسو"), QStringLiteral("آب"), QStringLiteral("کیک ۱۲")}));
}

TEST_F(OrdersScreenTest, GridCategoryBarNarrowsTheItems)
{
    auto cake = storeItem(QStringLiteral("کیک"), 10);
    cake->category = QStringLiteral("شیرینی");
    YurnBoxes::getItem().put(cake->itemId.toStdString(), cake);
    storeItem(QStringLiteral("چای"), 5);
    AppProviders::ware().loadCategories();
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    QListView *grid = screen->grid()->view();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    CategorySlider *bar = screen->grid()->categoryBar();
    QPushButton *sweets = nullptr;
    for (QPushButton *chip : bar->chips())
        if (chip->text().contains(QStringLiteral("شیرینی")))
            sweets = chip;
    ASSERT_NE(sweets, nullptr);
    sweets->click();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(bar->selectedName(), QStringLiteral("شیرینی"));
}

// A store of thousands of orders, held in their stored bytes as after a start: the home
// screen at desktop width (the history beside its cards), the history and the board
// read only the orders of the cards they draw and keep no more; the box keeps the others
// in their bytes. Going to the end of the list reads the cards shown there, not the rows
// passed on the way.
TEST_F(OrdersScreenTest, OrderListsReadOnlyTheOrdersOfTheCardsInView)
{
    constexpr int kOrders = 3000;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> entries;
    for (int i = 0; i < kOrders; ++i) {
        auto o = order({line(QStringLiteral("لاته"), 1 + i % 3, 45000), line(QStringLiteral("کیک"), 1, 120000)}, i + 1);
        if (i % 2 == 0) // every other order part-paid: on the board
            o->payments = {payment(45000, PayMethod::cash)};
        else
            o->payments = {payment(o->payable(), PayMethod::cash)};
        entries.emplace_back(yurn::Key(o->orderId.toStdString()), o);
    }
    YurnBoxes::getOrders().putAllKeepEncoded(entries);
    entries.clear();
    auto decodedInBox = [] {
        std::size_t n = 0;
        yurn::forEachHeld(YurnBoxes::getOrders().raw(), [&](const yurn::Key &, const yurn::HeldValue &held) {
            n += held.decoded != nullptr;
            return true;
        });
        return n;
    };
    ASSERT_EQ(decodedInBox(), 0u);
    auto rowsInView = [](QListView *list) {
        int n = 0;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            n += list->visualRect(list->model()->index(row, 0)).intersects(list->viewport()->rect());
        return n;
    };

    struct Case {
        const char *name;
        QString route;
        int rows;
    };
    for (const Case &c : {Case{"home screen", QStringLiteral("/home-screen"), kOrders},
                          Case{"history", QStringLiteral("/order-screen"), kOrders},
                          Case{"board", QStringLiteral("/present-order-screen"), kOrders / 2}}) {
        SCOPED_TRACE(c.name);
        nav.reset();
        QWidget *page = open<QWidget>(c.route);
        ASSERT_NE(page, nullptr);
        if (auto *board = qobject_cast<PresentOrderScreen *>(page))
            walk::click(board->tabButtons()[2]); // "همه"
        auto *history = qobject_cast<OrderScreen *>(page);
        if (qobject_cast<HomeScreen *>(page))
            history = page->findChild<OrderScreen *>();
        ASSERT_TRUE(history != nullptr || qobject_cast<PresentOrderScreen *>(page) != nullptr);
        QListView *list = history ? history->list() : qobject_cast<PresentOrderScreen *>(page)->list();
        auto *model = history ? history->model() : qobject_cast<PresentOrderScreen *>(page)->model();
        ASSERT_TRUE(walk::waitFor([&] { return list->isVisible() && model->rowCount() == c.rows; }));
        list->viewport()->grab(); // drawn as on the screen
        const int shown = rowsInView(list);
        EXPECT_GT(shown, 2);
        EXPECT_GT(model->ordersRead(), 0u);
        EXPECT_LE(model->ordersRead(), std::size_t(shown));
        EXPECT_LE(model->ordersKept(), std::size_t(shown));
        EXPECT_LE(decodedInBox(), std::size_t(shown));
        // The card's texts are the order's.
        const QModelIndex first = model->index(0, 0);
        EXPECT_TRUE(first.data(CardRoles::Title).toString().startsWith(QStringLiteral("فاکتور #")));
        EXPECT_TRUE(first.data(CardRoles::Detail).toString().contains(QStringLiteral("کیک")));

        // To the end, as a person does with the End key.
        const std::size_t before = model->ordersRead();
        list->setFocus();
        walk::key(list, Qt::Key_End);
        testing_store::drainEvents();
        list->viewport()->grab();
        const QModelIndex last = model->index(c.rows - 1, 0);
        EXPECT_TRUE(list->visualRect(last).intersects(list->viewport()->rect()));
        EXPECT_LE(model->ordersRead() - before, std::size_t(2 * rowsInView(list)));
        EXPECT_LE(model->ordersKept(), OrderListModel::keptLimit);
        EXPECT_LE(decodedInBox(), std::size_t(2 * shown));
    }
}

// A card reads the fields it shows straight from its order's stored bytes: it shows the
// same texts and colours as with the order decoded whole, in the history and on the
// board, whatever the order holds.
TEST_F(OrdersScreenTest, CardsReadFromTheStoredBytesShowWhatTheWholeOrderShows)
{
    auto person = [](const QString &name) {
        User u;
        u.name = name;
        u.userId = QStringLiteral("u-") + name;
        return u;
    };
    struct Case {
        const char *name;
        std::function<void(Order &)> change;
    };
    const std::vector<Case> cases = {
        {"plain", [](Order &) {}},
        {"staff user, confirmed", [&](Order &o) {
             o.user = person(QStringLiteral("سارا"));
             o.isChecked = true;
         }},
        {"customer and staff user", [&](Order &o) {
             o.customer = person(QStringLiteral("رضا"));
             o.user = person(QStringLiteral("سارا"));
         }},
        {"customer without a name", [&](Order &o) {
             o.customer = person(QString());
             o.user = person(QStringLiteral("سارا"));
         }},
        {"takeaway mark", [](Order &o) { o.takeaway = true; }},
        {"takeaway mark off, table 7", [](Order &o) {
             o.takeaway = false;
             o.tableNumber = 7;
         }},
        {"takeaway by its type", [](Order &o) {
             o.orderType = QStringLiteral("takeaway");
             o.tableNumber = 3;
         }},
        {"no table", [](Order &o) { o.tableNumber.reset(); }},
        {"no lines", [](Order &o) { o.items.clear(); }},
        {"odd counts and names", [](Order &o) {
             o.items = {line(QStringLiteral("کیک 12 تکه"), 2.5, 1000), line(QString(), 0, 5),
                        line(QStringLiteral("Latte"), -1, 45000)};
         }},
        {"no number", [](Order &o) { o.billNumber.reset(); }},
        {"a date meant in UTC", [](Order &o) {
             o.orderDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2026, 5, 1, 23, 30)), true);
         }},
        {"paid", [](Order &o) { o.payments = {payment(o.payable(), PayMethod::cash)}; }},
    };
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> entries;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto o = order({line(QStringLiteral("لاته"), 2, 45000), line(QStringLiteral("چای"), 1, 20000)},
                       std::int64_t(i + 1));
        o->orderDate = DateTimes::local(2026, 5, 2, 9, int(i));
        o->payments = {payment(10000, PayMethod::cash)};
        cases[i].change(*o);
        entries.emplace_back(yurn::Key(o->orderId.toStdString()), o);
    }
    YurnBoxes::getOrders().putAllKeepEncoded(entries);
    std::vector<OrderListModel::LazyRow> rows;
    for (const auto &[key, o] : entries)
        rows.push_back({key, std::static_pointer_cast<const OrderDigest>(YurnBoxes::getOrders().raw().digest(key)),
                        OrderTools::roundedPayable(*o)});
    auto text = [](const QVariant &v) {
        QString out;
        QDebug(&out) << v;
        return out.toStdString();
    };
    const std::vector<int> roles = {Qt::DisplayRole,      CardRoles::Title,  CardRoles::Subtitle,
                                    CardRoles::Detail,    CardRoles::Chips,  CardRoles::Trailing,
                                    CardRoles::TrailingColor, CardRoles::Strip, CardRoles::Status};
    for (const auto look : {OrderListModel::Look::historyTile, OrderListModel::Look::boardCard}) {
        // Every card first read from the bytes, then from the orders decoded whole.
        OrderListModel fromBytes(look);
        fromBytes.setLazyRows(rows, &OrderListIndex::shownOrderOf, &OrderListIndex::orderOf);
        std::vector<std::vector<QVariant>> shown(cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i)
            for (int role : roles)
                shown[i].push_back(fromBytes.index(int(i)).data(role));
        OrderListModel whole(look);
        whole.setLazyRows(rows, &OrderListIndex::orderOf, &OrderListIndex::orderOf);
        for (std::size_t i = 0; i < cases.size(); ++i)
            for (std::size_t r = 0; r < roles.size(); ++r)
                EXPECT_EQ(shown[i][r], whole.index(int(i)).data(roles[r]))
                    << cases[i].name << ", role " << roles[r] << ", board " << (look == OrderListModel::Look::boardCard)
                    << ": " << text(shown[i][r]) << " against " << text(whole.index(int(i)).data(roles[r]));
    }
    // The texts are the orders' own.
    OrderListModel board(OrderListModel::Look::boardCard);
    board.setLazyRows(rows, &OrderListIndex::shownOrderOf, &OrderListIndex::orderOf);
    EXPECT_TRUE(board.index(2).data(CardRoles::Subtitle).toString().startsWith(QStringLiteral("رضا")));
    EXPECT_TRUE(board.index(3).data(CardRoles::Subtitle).toString().startsWith(QStringLiteral("سارا")));
    EXPECT_EQ(board.index(1).data(CardRoles::Status).toString(), QStringLiteral("تایید شده"));
    EXPECT_TRUE(board.index(9).data(CardRoles::Detail).toString().contains(QStringLiteral("کیک 12 تکه")));
}
