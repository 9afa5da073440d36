#include <gtest/gtest.h>

#include "common/time/clock.h"
#include "constants/utils.h"
#include "order_fixture.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/line_draft.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/payment_draft.h"
#include "screens/orders_screen/services/quick_add_state.h"
#include "services/stocked_save/stocked_save.h"
#include "../../services/test_store.h"

using namespace order_fixture;

namespace {

class OrderEditorTest : public testing_store::StoreTest {};

Item menuItem(const QString &name, double sale)
{
    Item i = line(name, 1, sale);
    return i;
}

} // namespace

TEST_F(OrderEditorTest, NewEditorStartsNumberedWithTheActiveUser)
{
    User u;
    u.name = QStringLiteral("Sara");
    AppProviders::user().activeUser = u;
    storeOrder({line("a", 1)}, 4);
    OrderEditorState s;
    EXPECT_EQ(s.orderNumber(), 5);
    EXPECT_EQ(s.tableText(), QStringLiteral("۱"));
    ASSERT_TRUE(s.user());
    EXPECT_EQ(s.user()->name, "Sara");
    EXPECT_FALSE(s.didUpdateData());
}

TEST_F(OrderEditorTest, TotalsOfTheWorkedExample)
{
    OrderEditorState s;
    Item l = line("x", 2, 50000);
    l.discount = 10;
    l.tax = 9;
    s.appendLine(l);
    s.addPayment(payment(50000, PayMethod::cash));
    s.addPayment(payment(10000, PayMethod::discount));
    EXPECT_DOUBLE_EQ(s.itemsSum(), 100000);
    EXPECT_DOUBLE_EQ(s.itemsDiscount(), 10000);
    EXPECT_DOUBLE_EQ(s.itemsTax(), 9000);
    EXPECT_DOUBLE_EQ(s.paymentSum(), 60000);
    EXPECT_DOUBLE_EQ(s.discount(), 20000);
    EXPECT_DOUBLE_EQ(s.payable(), 39000);
    EXPECT_DOUBLE_EQ(s.cashSum(), 50000);

    // "پرداخت جدید" offers the payable with the card reader; it is saved as "atm".
    PaymentDraft draft(s.payable());
    EXPECT_EQ(draft.methodLabel, "کارتخوان");
    const auto p = draft.build();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->method, "atm");
    EXPECT_DOUBLE_EQ(p->amount, 39000);
    EXPECT_NE(p->paymentId, "0");
}

TEST_F(OrderEditorTest, LinesMergeByItemNotByName)
{
    OrderEditorState s;
    const Item latte = menuItem("Latte", 100);
    Item other = menuItem("Latte ", 100); // another item that looks alike
    other.itemId = QStringLiteral("item-other");
    for (int i = 0; i < 3; ++i)
        s.tapItem(latte);
    EXPECT_EQ(s.lines().size(), 1);
    EXPECT_DOUBLE_EQ(s.countOf(latte.itemId), 3);
    s.decreaseItem(latte);
    EXPECT_DOUBLE_EQ(s.countOf(latte.itemId), 2);
    s.tapItem(other);
    EXPECT_EQ(s.lines().size(), 2);

    // Quick add 2 + 1 of one item into a line of 1 → 4.
    OrderEditorState q;
    q.tapItem(latte);
    Item two = latte, one = latte;
    two.quantity = 2;
    one.quantity = 1;
    q.addToItemList({two, one});
    EXPECT_EQ(q.lines().size(), 1);
    EXPECT_DOUBLE_EQ(q.lines().first().quantity, 4);

    // Free lines never merge, and the line dialog always appends.
    OrderEditorState f;
    Item free1 = line("Water", 1);
    free1.itemId.clear();
    f.addToItemList({free1, free1});
    EXPECT_EQ(f.lines().size(), 2);
    f.appendLine(latte);
    f.appendLine(latte);
    EXPECT_EQ(f.lines().size(), 4);
}

TEST_F(OrderEditorTest, TapChargesTheActivePriceLevel)
{
    Item i = menuItem("Cake", 50000);
    i.sale3 = 45000;
    i.saleIndex = 2;
    OrderEditorState s;
    s.tapItem(i);
    EXPECT_DOUBLE_EQ(s.lines().first().sale, 45000);
    EXPECT_DOUBLE_EQ(s.buildOrder()->itemsSum(), 45000);
}

TEST_F(OrderEditorTest, PaymentsAreEditedAndDeletedByPosition)
{
    OrderEditorState s;
    Payment a = payment(10, PayMethod::cash);
    Payment b = payment(20, PayMethod::cash); // both keep the shared id "0"
    s.addPayment(a);
    s.addPayment(b);
    s.removePayment(1);
    ASSERT_EQ(s.payments().size(), 1);
    EXPECT_DOUBLE_EQ(s.payments().first().amount, 10);
    s.addPayment(b);
    Payment c = payment(99, PayMethod::atm);
    s.replacePayment(1, c);
    EXPECT_DOUBLE_EQ(s.payments()[0].amount, 10);
    EXPECT_DOUBLE_EQ(s.payments()[1].amount, 99);
}

TEST_F(OrderEditorTest, LeaveGuardTable)
{
    auto stored = storeOrder({line("x", 2, 100)}, 3);
    stored->description = QStringLiteral("old");
    struct Case {
        const char *name;
        std::function<void(OrderEditorState &)> change;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"nothing", [](OrderEditorState &) {}, false},
        {"quantity", [](OrderEditorState &s) { Item l = s.lines()[0]; l.quantity = 3; s.replaceLine(0, l); }, true},
        {"payment", [](OrderEditorState &s) { s.addPayment(payment(1, "cash")); }, true},
        {"table", [](OrderEditorState &s) { s.setTableText("7"); }, true},
        {"description", [](OrderEditorState &s) { s.setDescription("new"); }, true},
        {"customer", [](OrderEditorState &s) { User c; c.name = "Ali"; s.setCustomer(c); }, true},
        {"takeaway", [](OrderEditorState &s) { s.setTakeaway(true); }, true},
        {"number", [](OrderEditorState &s) { s.setOrderNumber(99); }, true},
        {"due date", [](OrderEditorState &s) { s.setDueDate(s.dueDate().addDays(2)); }, true},
    };
    auto base = std::make_shared<Order>(*stored);
    base->dueDate = DateTimes::local(2026, 1, 1);
    for (const auto &c : cases) {
        OrderEditorState s(base);
        c.change(s);
        EXPECT_EQ(s.didUpdateData(), c.asks) << c.name;
    }
    OrderEditorState fresh;
    EXPECT_FALSE(fresh.didUpdateData());
    fresh.addPayment(payment(5, "cash"));
    EXPECT_TRUE(fresh.didUpdateData());
    EXPECT_EQ(fresh.save(), OrderEditorState::SaveResult::noLines);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
}

TEST_F(OrderEditorTest, SaveKeepsIdTypeAndTaxAndMovesStock)
{
    storeWare("A", 10);
    auto stored = order({line("x", 2, 100, {ingredient("A", 0.25)})}, 3);
    stored->orderType = QStringLiteral("takeaway");
    stored->tax = 9;
    StockedSave::saveOrder(stored);
    ASSERT_DOUBLE_EQ(stock("A"), 9.5);

    const auto fromBox = YurnBoxes::getOrders().get(stored->orderId.toStdString());
    OrderEditorState s(fromBox);
    Item l = s.lines()[0];
    l.quantity = 3;
    s.replaceLine(0, l);
    EXPECT_EQ(fromBox->items[0].quantity, 2); // the stored order is untouched until saving
    ASSERT_EQ(s.save(), OrderEditorState::SaveResult::saved);
    const auto after = YurnBoxes::getOrders().get(stored->orderId.toStdString());
    EXPECT_EQ(after->billNumber, 3);
    EXPECT_EQ(after->orderType, "takeaway");
    EXPECT_EQ(after->tax, 9);
    EXPECT_DOUBLE_EQ(stock("A"), 9.25);

    // "خیر" at leave: an editor dropped unsaved changes nothing.
    {
        OrderEditorState dropped(after);
        dropped.removeLine(0);
    }
    EXPECT_DOUBLE_EQ(stock("A"), 9.25);
}

TEST_F(OrderEditorTest, NumbersTakenMeanwhile)
{
    OrderEditorState proposed; // proposes 1
    OrderEditorState typed;
    storeOrder({line("a", 1)}, 1); // another order takes 1 meanwhile
    proposed.appendLine(line("x", 1));
    ASSERT_EQ(proposed.save(), OrderEditorState::SaveResult::saved);
    EXPECT_EQ(proposed.savedOrder()->billNumber, 2);

    typed.appendLine(line("y", 1));
    typed.setOrderNumber(1);
    EXPECT_EQ(typed.save(), OrderEditorState::SaveResult::numberTaken);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 2u);
    EXPECT_EQ(typed.save(true), OrderEditorState::SaveResult::saved);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 3u);
}

TEST_F(OrderEditorTest, TableTextAndBuiltOrder)
{
    OrderEditorState s;
    s.appendLine(line("x", 1));
    struct Case {
        QString text;
        std::int64_t table;
    };
    for (const Case &c : std::vector<Case>{{"12", 12}, {"۱۲", 12}, {"", 1}, {"2.5", 1}, {"0", 0}, {"۱,۲۰۰", 1200}, {"abc", 1}}) {
        s.setTableText(c.text);
        EXPECT_EQ(s.buildOrder()->tableNumber, c.table) << c.text.toStdString();
    }
    // One editor builds one id; a save again after a failure cannot make a duplicate.
    EXPECT_EQ(s.buildOrder()->orderId, s.buildOrder()->orderId);
}

TEST_F(OrderEditorTest, LineDraftTable)
{
    // Price 10,000 × 3, discount 10, tax 9 → 29,700.
    LineDraft d;
    d.name = QStringLiteral("Tea");
    d.priceText = QStringLiteral("10,000");
    d.quantityText = QStringLiteral("3");
    d.discountText = QStringLiteral("10");
    d.taxText = QStringLiteral("9");
    EXPECT_DOUBLE_EQ(d.total(), 29700);
    auto saved = d.save();
    ASSERT_TRUE(std::holds_alternative<Item>(saved));
    const Item free = std::get<Item>(saved);
    EXPECT_EQ(free.category, "عمومی");
    EXPECT_TRUE(free.ingredients.isEmpty());
    EXPECT_FALSE(free.itemId.isEmpty());

    // Figures out of bounds are refused with a message that names the field, never kept
    // as another value than the one typed.
    struct Case {
        const char *name;
        QString quantity, tax, discount;
        double q, t, dsc;
        const char *message; // a part of the refusal, or null when the line is saved
    };
    for (const Case &c : std::vector<Case>{
             {"quantity too high", "99,999,999,999", "0", "0", 0, 0, 0, "مقدار: بیشترین مقدار ۱,۰۰۰,۰۰۰ است"},
             {"tax too high", "1", "150", "0", 0, 0, 0, "مالیات: بیشترین مقدار ۱۰۰ است"},
             {"discount too high", "1", "0", "300", 0, 0, 0, "تخفیف: بیشترین مقدار ۱۰۰ است"},
             {"negative quantity", "-5", "0", "0", 0, 0, 0, "مقدار: عدد منفی پذیرفته نیست"},
             {"zero quantity", "0", "0", "0", 0, 0, 0, "مقدار باید بیشتر از صفر باشد"},
             {"letters", "2abc", "0", "0", 0, 0, 0, "«a» عدد نیست"},
             {"slash as decimal sign", "۲/۵", "0", "0", 2.5, 0, 0, nullptr},
             {"upper bounds kept", "1000000", "100", "100", 1000000, 100, 100, nullptr},
             {"persian digits", "۳", "۹", "۱۰", 3, 9, 10, nullptr}}) {
        LineDraft x;
        x.name = "n";
        x.priceText = "1";
        x.quantityText = c.quantity;
        x.taxText = c.tax;
        x.discountText = c.discount;
        const auto saved = x.save();
        if (c.message) {
            ASSERT_TRUE(std::holds_alternative<QString>(saved)) << c.name;
            EXPECT_TRUE(std::get<QString>(saved).contains(QString::fromUtf8(c.message)))
                << c.name << ": " << std::get<QString>(saved).toStdString();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Item>(saved)) << c.name;
        const Item l = std::get<Item>(saved);
        EXPECT_DOUBLE_EQ(l.quantity, c.q) << c.name;
        EXPECT_DOUBLE_EQ(*l.tax, c.t) << c.name;
        EXPECT_DOUBLE_EQ(*l.discount, c.dsc) << c.name;
    }

    LineDraft blank;
    blank.name = "   ";
    blank.priceText = "5";
    EXPECT_EQ(std::get<QString>(blank.save()), LineDraft::missingNameMessage());
    LineDraft noPrice;
    noPrice.name = "x";
    EXPECT_EQ(std::get<QString>(noPrice.save()), LineDraft::missingPriceMessage());

    // A negative price shows without its sign and keeps it.
    Item neg = line("Refund", 1, -5000);
    LineDraft e(neg);
    EXPECT_EQ(utils::stringToDoubleOr(e.priceText, 0), 5000);
    EXPECT_DOUBLE_EQ(std::get<Item>(e.save()).sale, -5000);
}

TEST_F(OrderEditorTest, LineDraftPriceLevels)
{
    auto cake = storeItem("Cake", 50000);
    cake->sale3 = 45000;
    LineDraft d;
    d.pick(*cake);
    const auto options = d.priceOptions();
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].level, 0);
    EXPECT_EQ(options[1].level, 2);
    d.choosePrice(options[1]);
    const Item l = std::get<Item>(d.save());
    EXPECT_DOUBLE_EQ(l.sale, 45000); // the level's price is what the line charges
    EXPECT_EQ(l.itemId, cake->itemId);
}

TEST_F(OrderEditorTest, ATypedMenuNameIsThatMenuItem)
{
    // Typing a menu item's exact name without picking it still charges its recipe.
    auto milk = storeWare(QStringLiteral("milk"), 10);
    auto latte = storeItem(QStringLiteral("لاته"), 85000, {ingredient(QStringLiteral("milk"), 0.2)});
    latte->category = QStringLiteral("نوشیدنی");
    YurnBoxes::getItem().put(latte->itemId.toStdString(), latte);
    struct Case {
        const char *name;
        QString typed;
        bool linked;
    };
    for (const Case &c : std::vector<Case>{{"exact", QStringLiteral("لاته"), true},
                                           {"surrounding blanks", QStringLiteral("  لاته "), true},
                                           {"another name", QStringLiteral("لاته سرد"), false}}) {
        LineDraft d;
        d.name = c.typed;
        d.priceText = QStringLiteral("90,000");
        const Item l = std::get<Item>(d.save());
        EXPECT_EQ(l.itemId == latte->itemId, c.linked) << c.name;
        EXPECT_EQ(l.ingredients.size(), c.linked ? 1 : 0) << c.name;
        EXPECT_EQ(l.category, c.linked ? QStringLiteral("نوشیدنی") : QStringLiteral("عمومی")) << c.name;
        EXPECT_DOUBLE_EQ(l.sale, 90000) << c.name; // the typed price stands
    }
}

// An edited line whose menu item is changed in the dialog becomes that item: its id,
// recipe and group, with the price, quantity, discount, tax and description typed; the
// order's stock then moves by that item's recipe.
TEST_F(OrderEditorTest, AnEditedLineBecomesTheMenuItemPickedForIt)
{
    storeWare(QStringLiteral("milk"), 10);
    storeWare(QStringLiteral("coffee"), 10);
    auto latte = storeItem(QStringLiteral("Latte"), 90000, {ingredient(QStringLiteral("milk"), 1)});
    auto espresso = storeItem(QStringLiteral("Espresso"), 60000, {ingredient(QStringLiteral("coffee"), 1)});
    espresso->category = QStringLiteral("قهوه");
    YurnBoxes::getItem().put(espresso->itemId.toStdString(), espresso);
    auto mocha = storeItem(QStringLiteral("Mocha"), 80000, {ingredient(QStringLiteral("coffee"), 1), ingredient(QStringLiteral("milk"), 1)});
    enum class Way { pick, pickRenamed, typeName, pickSame, keep, pickThenOwnName, pickThenThirdName };
    struct Case {
        const char *name;
        Way way;
        const std::shared_ptr<Item> &becomes;
        const char *lineName;
        double milk, coffee; // the stock after the order is saved
    };
    for (const Case &c : std::vector<Case>{{"another picked", Way::pick, espresso, "Espresso", 10, 8},
                                           {"another picked, then named", Way::pickRenamed, espresso, "Double shot", 10, 8},
                                           {"another's name typed", Way::typeName, espresso, "Espresso", 10, 8},
                                           {"the same picked again", Way::pickSame, latte, "Latte", 8, 10},
                                           {"nothing changed but figures", Way::keep, latte, "Latte", 8, 10},
                                           {"another picked, then its own name typed", Way::pickThenOwnName, latte, "Latte", 8, 10},
                                           {"another picked, then a third's name typed", Way::pickThenThirdName, mocha, "Mocha", 8, 8}}) {
        storeWare(QStringLiteral("milk"), 10);
        storeWare(QStringLiteral("coffee"), 10);
        OrderEditorState s;
        s.tapItem(*latte);
        LineDraft d(s.lines()[0]);
        switch (c.way) {
        case Way::pick:
            d.pick(*espresso);
            break;
        case Way::pickRenamed:
            d.pick(*espresso);
            d.name = QStringLiteral("Double shot");
            break;
        case Way::typeName:
            d.name = QStringLiteral(" Espresso ");
            break;
        case Way::pickSame:
            d.pick(*latte);
            break;
        case Way::keep:
            break;
        case Way::pickThenOwnName:
            d.pick(*espresso);
            d.name = QStringLiteral("Latte");
            break;
        case Way::pickThenThirdName:
            d.pick(*espresso);
            d.name = QStringLiteral("Mocha ");
            break;
        }
        // The price levels offered are the chosen item's.
        ASSERT_TRUE(d.chosen()) << c.name;
        EXPECT_EQ(d.chosen()->itemId, c.becomes->itemId) << c.name;
        d.priceText = QStringLiteral("70,000.5");
        d.quantityText = QStringLiteral("2");
        d.discountText = QStringLiteral("5");
        d.taxText = QStringLiteral("9");
        d.description = QStringLiteral(" no sugar ");
        const auto saved = d.save();
        ASSERT_TRUE(std::holds_alternative<Item>(saved)) << c.name;
        s.replaceLine(0, std::get<Item>(saved));
        ASSERT_EQ(s.save(), OrderEditorState::SaveResult::saved) << c.name;
        const auto stored = YurnBoxes::getOrders().get(s.savedOrder()->orderId.toStdString());
        ASSERT_TRUE(stored) << c.name;
        ASSERT_EQ(stored->items.size(), 1) << c.name;
        const Item &l = stored->items[0];
        EXPECT_EQ(l.itemId, c.becomes->itemId) << c.name;
        EXPECT_EQ(l.itemName, QString::fromUtf8(c.lineName)) << c.name;
        EXPECT_EQ(l.category, c.becomes->category) << c.name;
        ASSERT_EQ(l.ingredients.size(), c.becomes->ingredients.size()) << c.name;
        EXPECT_EQ(l.ingredients[0].wareId, c.becomes->ingredients[0].wareId) << c.name;
        EXPECT_DOUBLE_EQ(l.sale, 70000.5) << c.name;
        EXPECT_DOUBLE_EQ(l.quantity, 2) << c.name;
        EXPECT_DOUBLE_EQ(l.discount.value_or(-1), 5) << c.name;
        EXPECT_DOUBLE_EQ(l.tax.value_or(-1), 9) << c.name;
        EXPECT_EQ(l.description, QStringLiteral("no sugar")) << c.name;
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("milk")), c.milk) << c.name;
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("coffee")), c.coffee) << c.name;
        // The grid counts the line as the item it is now.
        OrderEditorState again(stored);
        EXPECT_DOUBLE_EQ(again.countOf(c.becomes->itemId), 2) << c.name;
        EXPECT_DOUBLE_EQ(again.countOf(c.becomes == latte ? espresso->itemId : latte->itemId), 0) << c.name;
    }

    // A stored fraction of a price shows in the field and is stored again as it was.
    Item half = line(QStringLiteral("Half"), 1, 12500.5);
    LineDraft kept(half);
    EXPECT_EQ(utils::toLatinDigits(kept.priceText), QStringLiteral("12,500.5"));
    EXPECT_DOUBLE_EQ(std::get<Item>(kept.save()).sale, 12500.5);
}

TEST_F(OrderEditorTest, QuickAddKeepsCountsOutOfTheMenu)
{
    auto latte = storeItem("Latte", 100);
    QuickAddState q;
    for (int i = 0; i < 3; ++i)
        q.add(*latte);
    EXPECT_DOUBLE_EQ(q.countOf(latte->itemId), 3);
    q.subtract(latte->itemId);
    EXPECT_DOUBLE_EQ(q.totalCount(), 2);
    EXPECT_DOUBLE_EQ(q.figures().sum, 200);
    EXPECT_DOUBLE_EQ(q.figures().owed, 200);
    q.subtract(QStringLiteral("not chosen"));
    EXPECT_DOUBLE_EQ(q.totalCount(), 2);
    EXPECT_DOUBLE_EQ(YurnBoxes::getItem().get(latte->itemId.toStdString())->quantity, 1);
    auto copies = q.result();
    copies[0].quantity = 50;
    EXPECT_DOUBLE_EQ(q.countOf(latte->itemId), 2);
    q.setQuantity(latte->itemId, 0);
    EXPECT_TRUE(q.isEmpty());
}

TEST_F(OrderEditorTest, PaymentDraftKeepsOtherAndId)
{
    Payment stored = payment(70, PayMethod::other);
    stored.paymentId = QStringLiteral("p1");
    PaymentDraft d(0, stored);
    EXPECT_EQ(d.methodLabel, QStringLiteral("متفرقه")); // shown, but not among the offered methods
    EXPECT_FALSE(PaymentDraft::methodLabels().contains(d.methodLabel));
    d.amountText = QStringLiteral("۸۰");
    const auto p = d.build();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->method, "other");
    EXPECT_EQ(p->paymentId, "p1");
    EXPECT_DOUBLE_EQ(p->amount, 80);
    d.amountText.clear();
    EXPECT_FALSE(d.build());
}

// A save built on the order opened never replaces another version silently: it stores
// nothing and names the other change; the person takes the stored order or saves over it,
// and the stock follows whatever is stored.
TEST_F(OrderEditorTest, SaveOverAnOrderChangedMeanwhileAsksFirst)
{
    storeWare("A", 10);
    auto opened = order({line("x", 2, 100, {ingredient("A", 0.25)})}, 3);
    StockedSave::saveOrder(opened);
    OrderEditorState s(YurnBoxes::getOrders().get(opened->orderId.toStdString()));
    Item mine = s.lines()[0];
    mine.quantity = 3;
    s.replaceLine(0, mine);

    // Another hand: x 4 and a new line.
    auto other = std::make_shared<Order>(*opened);
    other->items[0].quantity = 4;
    Item y = line("y", 1, 50);
    y.description = QStringLiteral("بدون شکر");
    other->items.append(y);
    other->modifiedDate = DateTimes::now();
    StockedSave::saveOrder(other);
    ASSERT_DOUBLE_EQ(stock("A"), 9);

    ASSERT_EQ(s.save(), OrderEditorState::SaveResult::storedChanged);
    EXPECT_EQ(YurnBoxes::getOrders().get(opened->orderId.toStdString())->items.size(), 2);
    ASSERT_TRUE(s.storedNow());
    EXPECT_EQ(s.storedChangeLines(),
              (QStringList{QStringLiteral("x: تعداد از ۲ به ۴"), QStringLiteral("افزوده شد: y («بدون شکر») × ۱"),
                           QStringLiteral("مبلغ قابل پرداخت: از ۲۰۰ به ۴۵۰")}));
    EXPECT_EQ(s.save(), OrderEditorState::SaveResult::storedChanged) << "asked again until answered";

    // Saved over it: the editor's order, with the stock of the stored one given back.
    s.saveOverStored();
    ASSERT_EQ(s.save(), OrderEditorState::SaveResult::saved);
    auto now = YurnBoxes::getOrders().get(opened->orderId.toStdString());
    ASSERT_EQ(now->items.size(), 1);
    EXPECT_EQ(now->items[0].quantity, 3);
    EXPECT_DOUBLE_EQ(stock("A"), 9.25);

    // Taken: the editor shows the stored order, with nothing unsaved, and saves on it.
    OrderEditorState t(YurnBoxes::getOrders().get(opened->orderId.toStdString()));
    t.removeLine(0);
    t.appendLine(line("z", 1, 10));
    StockedSave::saveOrder(other);
    ASSERT_EQ(t.save(), OrderEditorState::SaveResult::storedChanged);
    ASSERT_TRUE(t.takeStored());
    EXPECT_FALSE(t.didUpdateData());
    ASSERT_EQ(t.lines().size(), 2);
    EXPECT_EQ(t.lines()[0].quantity, 4);
    EXPECT_EQ(t.save(), OrderEditorState::SaveResult::saved);

    // Deleted meanwhile: nothing to take; saving over it stores it again.
    OrderEditorState d(YurnBoxes::getOrders().get(opened->orderId.toStdString()));
    StockedSave::deleteOrder(opened->orderId, true);
    ASSERT_EQ(d.save(), OrderEditorState::SaveResult::storedChanged);
    EXPECT_FALSE(d.storedNow());
    EXPECT_EQ(d.storedChangeLines(), QStringList{QStringLiteral("این سفارش حذف شده است")});
    EXPECT_FALSE(d.takeStored());
    d.saveOverStored();
    EXPECT_EQ(d.save(), OrderEditorState::SaveResult::saved);
    EXPECT_TRUE(YurnBoxes::getOrders().get(opened->orderId.toStdString()));
}

// A save with nothing changed writes nothing: the stored order keeps its bytes, its
// modifiedDate and its confirmed mark. Saving over a changed stored order is a choice,
// and is written even when the editor holds nothing of its own.
TEST_F(OrderEditorTest, SaveWithNothingChangedWritesNothing)
{
    auto opened = order({line("x", 2, 100)}, 3);
    opened->modifiedDate = DateTimes::now();
    opened->isChecked = true;
    StockedSave::saveOrder(opened);
    const auto storedJson = [&] { return YurnBoxes::getOrders().get(opened->orderId.toStdString())->toJson(); };
    const QString before = storedJson();

    const auto firstStored = YurnBoxes::getOrders().get(opened->orderId.toStdString());
    OrderEditorState s(firstStored);
    EXPECT_EQ(s.save(), OrderEditorState::SaveResult::saved);
    EXPECT_EQ(storedJson(), before);

    // Another hand, keeping modifiedDate: asked; saved over, the editor's order is written.
    OrderEditorState t(firstStored);
    auto other = std::make_shared<Order>(*firstStored);
    other->items[0].quantity = 5;
    StockedSave::saveOrder(other);
    ASSERT_EQ(t.save(), OrderEditorState::SaveResult::storedChanged) << "a change that keeps modifiedDate asks too";
    EXPECT_EQ(t.storedChangeLines(), (QStringList{QStringLiteral("x: تعداد از ۲ به ۵"),
                                                  QStringLiteral("مبلغ قابل پرداخت: از ۲۰۰ به ۵۰۰")}));
    t.saveOverStored();
    ASSERT_EQ(t.save(), OrderEditorState::SaveResult::saved);
    EXPECT_EQ(YurnBoxes::getOrders().get(opened->orderId.toStdString())->items[0].quantity, 2);

    // Taken and saved unchanged: nothing written.
    OrderEditorState u(YurnBoxes::getOrders().get(opened->orderId.toStdString()));
    StockedSave::saveOrder(other);
    const QString taken = storedJson();
    ASSERT_EQ(u.save(), OrderEditorState::SaveResult::storedChanged);
    ASSERT_TRUE(u.takeStored());
    EXPECT_EQ(u.save(), OrderEditorState::SaveResult::saved);
    EXPECT_EQ(storedJson(), taken);
}

// Each field within its bound still multiplies and adds past a bound: the line dialog
// refuses a line whose total passes the amount bound, and the save an order whose lines,
// total or payments pass it, whose lines take more of a ware than a ware holds (every line
// and entry added) or that would leave a ware's stock past its bound; each by the field's
// name, nothing stored and no stock moved. At the bounds the order is saved.
TEST_F(OrderEditorTest, AmountsAndWareUseBeyondTheirBoundsAreRefusedByName)
{
    struct Draft {
        const char *what;
        const char *price, *quantity, *tax;
        bool refused;
    };
    for (const Draft &d : std::vector<Draft>{{"the largest price at 200,000", "999999999999999", "200000", "0", true},
                                             {"a hundred trillion at 1,000", "100,000,000,000,000", "1000", "0", true},
                                             {"the bound with a tax", "1000000000000000", "1", "1", true},
                                             {"a billion at a million", "1000000000", "1000000", "0", false}}) {
        SCOPED_TRACE(d.what);
        LineDraft draft;
        draft.name = QStringLiteral("کیک");
        draft.priceText = QString::fromUtf8(d.price);
        draft.quantityText = QString::fromUtf8(d.quantity);
        draft.taxText = QString::fromUtf8(d.tax);
        const auto saved = draft.save();
        ASSERT_EQ(std::holds_alternative<QString>(saved), d.refused);
        if (d.refused)
            EXPECT_TRUE(std::get<QString>(saved).contains(QStringLiteral("«جمع نهایی آیتم»"))) << std::get<QString>(saved).toStdString();
    }

    storeWare(QStringLiteral("M"), 100);
    RawWare milk = ingredient(QStringLiteral("M"), 1000);
    milk.wareName = QStringLiteral("شیر");
    RawWare millionMilk = milk;
    millionMilk.demand = 1000000;
    const auto latte = [&](double quantity, double demand = 1000) {
        RawWare m = milk;
        m.demand = demand;
        return line(QStringLiteral("لاته"), quantity, 50000, {m});
    };
    struct Case {
        const char *what;
        double stockBefore;
        QList<Item> lines;
        QList<Payment> payments;
        const char *field; // nullptr: saved
        const char *names; // a part of the refusal
    };
    const std::vector<Case> cases = {
        {"three lattes at 99,999", 100, {latte(99999), latte(99999), latte(99999)}, {}, "مقدار مورد استفاده", "شیر"},
        {"milk named twice in a line", 100, {line(QStringLiteral("لاته"), 99, 50000, {millionMilk, millionMilk})}, {}, "مقدار مورد استفاده", "شیر"},
        {"a line past the bound", 100, {line(QStringLiteral("کیک"), 1000, 1e14)}, {}, "جمع نهایی آیتم", "کیک"},
        {"lines adding past the bound", 100, {line(QStringLiteral("کیک"), 1, 6e14), line(QStringLiteral("نان"), 1, 6e14)}, {},
         "جمع کل فاکتور", "۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
        {"payments adding past the bound", 100, {latte(1)}, {payment(6e14, PayMethod::cash), payment(6e14, PayMethod::atm)},
         "جمع پرداختی‌ها", "۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
        {"a stock left past the bound", -99999000, {latte(2)}, {}, "موجودی", "ware M"},
        {"a stock left at the bound", -99998000, {latte(1, 999)}, {}, nullptr, ""},
        {"the largest price", 100, {line(QStringLiteral("کیک"), 1, 999999999999999)}, {}, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeWare(QStringLiteral("M"), c.stockBefore);
        OrderEditorState s;
        for (const Item &l : c.lines)
            s.appendLine(l);
        for (const Payment &p : c.payments)
            s.addPayment(p);
        const auto ordersBefore = YurnBoxes::getOrders().length();
        if (!c.field) {
            EXPECT_EQ(s.save(), OrderEditorState::SaveResult::saved) << s.lastReason().toStdString();
            EXPECT_EQ(YurnBoxes::getOrders().length(), ordersBefore + 1);
            continue;
        }
        EXPECT_EQ(s.save(), OrderEditorState::SaveResult::refused);
        EXPECT_TRUE(s.lastReason().contains(QStringLiteral("«") + QString::fromUtf8(c.field) + QStringLiteral("»")))
            << s.lastReason().toStdString();
        EXPECT_TRUE(s.lastReason().contains(QString::fromUtf8(c.names))) << s.lastReason().toStdString();
        EXPECT_EQ(YurnBoxes::getOrders().length(), ordersBefore);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), c.stockBefore);
    }
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), 100);

    // Raising a line of a stored order past the stock's bound is refused too, its stock
    // counted from what the stored order took.
    storeWare(QStringLiteral("M"), -99999000);
    OrderEditorState first;
    first.appendLine(latte(1, 999));
    ASSERT_EQ(first.save(), OrderEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), -99999999);
    OrderEditorState again(first.savedOrder());
    again.replaceLine(0, latte(1, 1000));
    EXPECT_EQ(again.save(), OrderEditorState::SaveResult::refused);
    again.replaceLine(0, latte(1, 500));
    EXPECT_EQ(again.save(), OrderEditorState::SaveResult::saved) << again.lastReason().toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), -99999500);
}
