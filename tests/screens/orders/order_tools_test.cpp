#include <gtest/gtest.h>

#include "order_fixture.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/stocked_save/stocked_save.h"
#include "../../services/test_store.h"

using namespace order_fixture;

namespace {

class OrderToolsTest : public testing_store::StoreTest {};

using Numbers = std::vector<std::optional<std::int64_t>>;

} // namespace

TEST(OrderNumbering, NextNumberTable)
{
    struct Case {
        Numbers stored;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {{}, 1},
        {{3, 7}, 8},
        {{1, 2, std::nullopt}, 3},
        {{std::nullopt, std::nullopt}, 1},
        {{-4}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderTools::nextNumber(c.stored), c.expected);
}

TEST_F(OrderToolsTest, NumberFromStoredOrdersAndAnEditKeepsIt)
{
    EXPECT_EQ(OrderTools::getOrderNumber(), 1);
    auto a = storeOrder({line("a", 1)}, 3);
    storeOrder({line("b", 1)}, 7);
    EXPECT_EQ(OrderTools::getOrderNumber(), 8);
    EXPECT_TRUE(OrderTools::isNumberTaken(7, QString()));
    EXPECT_FALSE(OrderTools::isNumberTaken(3, a->orderId));

    auto edited = std::make_shared<Order>(*a);
    edited->items[0].quantity = 2;
    StockedSave::saveOrder(edited);
    const auto stored = YurnBoxes::getOrders().get(a->orderId.toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->billNumber, 3);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 2u);
}

TEST(OrderStock, DeltaTable)
{
    const QList<RawWare> recipeA = {ingredient("A", 0.25)};
    const QList<RawWare> recipeTwice = {ingredient("A", 0.25), ingredient("A", 0.5)};
    struct Case {
        const char *name;
        QList<Item> oldLines, newLines;
        double expectedA; // 0 when A must be absent
    };
    const std::vector<Case> cases = {
        {"new order of 2", {}, {line("x", 2, 0, recipeA)}, -0.5},
        {"saved again unchanged", {line("x", 2, 0, recipeA)}, {line("x", 2, 0, recipeA)}, 0},
        {"changed to 3", {line("x", 2, 0, recipeA)}, {line("x", 3, 0, recipeA)}, -0.25},
        {"line replaced", {line("x", 2, 0, recipeA)}, {line("y", 1)}, 0.5},
        {"recipe lists A twice", {}, {line("x", 1, 0, recipeTwice)}, -0.75},
        {"delete with return", {line("x", 2, 0, recipeA)}, {}, 0.5},
        {"free line", {}, {line("free", 4)}, 0},
    };
    for (const auto &c : cases) {
        const auto delta = OrderTools::stockDelta(c.oldLines, c.newLines);
        if (c.expectedA == 0)
            EXPECT_FALSE(delta.contains("A")) << c.name;
        else
            EXPECT_DOUBLE_EQ(delta.value("A"), c.expectedA) << c.name;
    }
}

TEST_F(OrderToolsTest, SavingMovesStockByTheNetChange)
{
    storeWare("A", 10);
    storeWare("Z", 0);
    const QList<RawWare> recipe = {ingredient("A", 0.25)};
    auto o = order({line("x", 2, 0, recipe)});
    StockedSave::saveOrder(o);
    EXPECT_DOUBLE_EQ(stock("A"), 9.5);

    auto same = std::make_shared<Order>(*YurnBoxes::getOrders().get(o->orderId.toStdString()));
    StockedSave::saveOrder(same);
    EXPECT_DOUBLE_EQ(stock("A"), 9.5);

    auto three = std::make_shared<Order>(*same);
    three->items[0].quantity = 3;
    StockedSave::saveOrder(three);
    EXPECT_DOUBLE_EQ(stock("A"), 9.25);

    auto replaced = std::make_shared<Order>(*three);
    replaced->items = {line("y", 1, 0, {ingredient("Z", 1)})};
    StockedSave::saveOrder(replaced);
    EXPECT_DOUBLE_EQ(stock("A"), 10);
    EXPECT_DOUBLE_EQ(stock("Z"), -1); // no lower bound

    // An ingredient whose ware is gone changes nothing and raises nothing.
    auto ghost = order({line("g", 1, 0, {ingredient("gone", 1)})});
    EXPECT_NO_THROW(StockedSave::saveOrder(ghost));
}

TEST_F(OrderToolsTest, DeleteReturnsStockOnlyWhenAsked)
{
    storeWare("A", 1);
    auto o = order({line("x", 2, 0, {ingredient("A", 0.25)})});
    StockedSave::saveOrder(o);
    auto o2 = order({line("x", 2, 0, {ingredient("A", 0.25)})});
    StockedSave::saveOrder(o2);
    EXPECT_DOUBLE_EQ(stock("A"), 0);

    StockedSave::deleteOrder(o->orderId, false);
    EXPECT_DOUBLE_EQ(stock("A"), 0);
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));

    StockedSave::deleteOrder(o2->orderId, true);
    EXPECT_DOUBLE_EQ(stock("A"), 0.5);
    EXPECT_NO_THROW(StockedSave::deleteOrder(o2->orderId, true)); // already gone
    EXPECT_DOUBLE_EQ(stock("A"), 0.5);
}

namespace {

std::vector<std::shared_ptr<Order>> sampleOrders()
{
    auto a = order({line("Latte", 1), line("Cake", 2)}, 5);
    a->tableNumber = 12;
    a->orderDate = DateTimes::local(2026, 1, 3);
    a->modifiedDate = DateTimes::local(2026, 1, 9);
    auto b = order({line("Tea", 1)}, std::nullopt);
    b->tableNumber = std::nullopt;
    b->orderDate = DateTimes::local(2026, 1, 5);
    b->modifiedDate = DateTimes::local(2026, 1, 6);
    auto c = order({line("چای", 1)}, 40);
    c->tableNumber = 3;
    c->orderDate = DateTimes::local(2026, 1, 1);
    c->modifiedDate = DateTimes::local(2026, 1, 10);
    c->dueDate = DateTimes::local(2026, 2, 1);
    return {a, b, c};
}

QList<std::int64_t> numbersOf(const std::vector<std::shared_ptr<Order>> &orders)
{
    QList<std::int64_t> out;
    for (const auto &o : orders)
        out.append(o->billNumber.value_or(0));
    return out;
}

} // namespace

TEST(OrderSearch, QueryTable)
{
    struct Case {
        QString query;
        QList<std::int64_t> kept; // in the given order ("" sort label keeps it)
    };
    const std::vector<Case> cases = {
        {"", {5, 0, 40}},
        {"1 2", {5}},            // table 12
        {"۱۲", {5}},             // Persian digits
        {"٤٠", {40}},            // Arabic-Indic digits: number 40
        {"latte,cake", {5}},     // names joined by commas
        {"LATTE", {5}},          // other letter case
        {"چای", {40}},
        {"nothing", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbersOf(OrderTools::filterList(sampleOrders(), c.query, QString())), c.kept)
            << c.query.toStdString();
}

TEST(OrderSearch, SortTableWithAbsentKeys)
{
    struct Case {
        QString label;
        QList<std::int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"تاریخ ثبت", {0, 5, 40}},
        {"تاریخ ویرایش", {40, 5, 0}},
        {"شماره فاکتور", {40, 5, 0}},
        {"شماره میز", {5, 40, 0}}, // no table counts as 0
        {"تاریخ تسویه", {40, 5, 0}},
        {"unknown", {5, 0, 40}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbersOf(OrderTools::filterList(sampleOrders(), QString(), c.label)), c.expected)
            << c.label.toStdString();
}

TEST(OrderRules, TakeawayAndRoundedPayable)
{
    Order o;
    o.tableNumber = 0;
    EXPECT_TRUE(OrderTools::isTakeaway(o));
    o.tableNumber = 5;
    EXPECT_FALSE(OrderTools::isTakeaway(o));
    o.orderType = QStringLiteral("takeaway");
    EXPECT_TRUE(OrderTools::isTakeaway(o));
    o.orderType.reset();
    o.takeaway = true;
    EXPECT_TRUE(OrderTools::isTakeaway(o));

    EXPECT_EQ(OrderTools::roundToCurrency(1e-12), 0.0);
    EXPECT_EQ(OrderTools::roundToCurrency(-1e-9), 0.0);
    EXPECT_GT(OrderTools::roundToCurrency(2), 0.0);
}
