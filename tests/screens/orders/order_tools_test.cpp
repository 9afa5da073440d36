#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "constants/money_rule.h"
#include "constants/utils.h"
#include "models/shop.h"
#include "order_fixture.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/payment_draft.h"
#include "providers/filter_provider.h"
#include "screens/orders_screen/services/order_board.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_list_index.h"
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

TEST_F(OrderToolsTest, DecimalDemandsLeaveNoDriftInStock)
{
    // Milk at 20 L, 0.2 L per latte, three lattes one by one: 19.4 exactly as stored, so
    // every screen (and the next start) shows it as a person would write it.
    storeWare("milk", 20);
    for (int i = 0; i < 3; ++i)
        StockedSave::saveOrder(order({line("latte", 1, 0, {ingredient("milk", 0.2)})}));
    EXPECT_EQ(stock("milk"), 19.4);
    // Giving an order back lands on a clean figure too.
    auto more = order({line("latte", 7, 0, {ingredient("milk", 0.1)})});
    StockedSave::saveOrder(more);
    EXPECT_EQ(stock("milk"), 18.7);
    StockedSave::deleteOrder(more->orderId, true);
    EXPECT_EQ(stock("milk"), 19.4);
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
    User ali;
    ali.name = QStringLiteral("Ali");
    ali.lastName = QStringLiteral("Rezaei");
    a->customer = ali;
    auto c = order({line("چای", 1)}, 40);
    User maryam;
    maryam.name = QStringLiteral("مریم");
    c->customer = maryam; // no last name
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
        {"ali rez", {5}},        // the customer's name and last name, read as one
        {"REZAEI", {5}},
        {"مریم", {40}},          // a customer without a last name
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

// Percent discounts and taxes leave fractions; what is owed is read as a figure of the
// currency (whole rials and tomans, half away from zero; hundredths otherwise), so paying
// exactly what is shown settles the order and takes it off the board, a remainder shown
// is a remainder owed, and a residue under the smallest figure never keeps it open.
TEST_F(OrderToolsTest, TheAmountShownOwedIsWhatSettlesTheOrder)
{
    utils::setCurrentCurrencySource([] { return AppProviders::user().currency(); });
    const QDateTime now(QDate(2026, 5, 2), QTime(12, 0));
    struct Case {
        const char *currency;
        double sale, quantity, discount, tax;
        const char *shown;      // the figure owed, and offered to a new payment
        const char *afterWhole; // what is shown once the whole part of the payable alone is paid
    };
    for (const Case &c : std::vector<Case>{
             {"ریال", 45000, 1, 7.25, 0, "۴۱,۷۳۸", "۱"},
             {"تومان", 45000, 1, 7.25, 0, "۴۱,۷۳۸", "۱"},
             {"ریال", 12500, 3, 0, 9.1, "۴۰,۹۱۳", "۱"},
             {"تومان", 1000, 1, 33.333, 0, "۶۶۷", "۱"},
             {"ریال", 999.99, 3, 0, 0, "۳,۰۰۰", "۱"},
             // Settled under the earlier rule: 0.4 of a rial is no figure owed.
             {"ریال", 41737.4, 1, 0, 0, "۴۱,۷۳۷", "۰"},
             {"ریال", 10000, 2, 10, 9, "۱۹,۸۰۰", "۰"},
             {"USD", 45000, 1, 7.25, 0, "۴۱,۷۳۷.۵۰", "۰.۵۰"}}) {
        const std::string where = std::string(c.currency) + " " + c.shown;
        Shop shop;
        shop.currency = QString::fromUtf8(c.currency);
        AppProviders::user().getData(shop);
        Item l = line(QStringLiteral("x"), c.quantity, c.sale);
        l.discount = c.discount;
        l.tax = c.tax;
        auto o = order({l}, 1);
        o->orderDate = DateTimes::fromQDateTime(now);
        EXPECT_EQ(OrderTools::amount(OrderTools::roundedPayable(*o)), QString::fromUtf8(c.shown)) << where;
        EXPECT_EQ(OrderTools::money(OrderTools::roundedPayable(*o)), QString::fromUtf8(c.shown) + QLatin1Char(' ') + shop.currency)
            << where;
        EXPECT_EQ(OrderBoardGroups::group({o}, now).all.size(), 1u) << where;

        // The whole part paid in cash: what is left shows, and the order stays open
        // exactly when something shows.
        auto part = std::make_shared<Order>(*o);
        part->payments = {payment(std::floor(o->payable()), PayMethod::cash)};
        const QString left = OrderTools::amount(OrderTools::roundedPayable(*part));
        EXPECT_EQ(left, QString::fromUtf8(c.afterWhole)) << where;
        const bool nothingShown = utils::stringToDoubleOr(left, -1) == 0;
        EXPECT_EQ(OrderTools::roundedPayable(*part) <= 0, nothingShown) << where;
        EXPECT_EQ(OrderBoardGroups::group({part}, now).all.empty(), nothingShown) << where;

        // The new payment offers what is shown; taken as offered, in cash, it settles.
        PaymentDraft offer(OrderTools::roundedPayable(*o));
        EXPECT_EQ(utils::toPersianDigits(offer.amountText), QString::fromUtf8(c.shown)) << where;
        offer.methodLabel = QStringLiteral("نقدی");
        const auto paid = offer.build();
        ASSERT_TRUE(paid) << where;
        o->payments = {*paid};
        EXPECT_EQ(OrderTools::roundedPayable(*o), 0.0) << where;
        EXPECT_EQ(OrderTools::amount(OrderTools::roundedPayable(*o)),
                  c.currency == std::string("USD") ? QStringLiteral("۰.۰۰") : QStringLiteral("۰"))
            << where;
        EXPECT_TRUE(OrderBoardGroups::group({o}, now).all.empty()) << where;
    }
    utils::setCurrentCurrencySource(nullptr);
}

// The totals of an order add up as they are shown: the sum less what was paid and the
// discount plus the tax (and a rounding, when a line's own amount has a fraction) is the
// remainder shown, in the details' rows as in the figures; a payment of the discount kind
// counts once, as discount; a line's card shows the discount the totals take off.
TEST_F(OrderToolsTest, TheTotalsRowsAddUpToTheRemainderShown)
{
    utils::setCurrentCurrencySource([] { return AppProviders::user().currency(); });
    auto withRates = [](Item l, double discount, double tax) {
        l.discount = discount;
        l.tax = tax;
        return l;
    };
    struct Case {
        const char *what;
        const char *currency;
        QList<Item> lines;
        QList<Payment> payments;
        double sum, paid, discount, tax, rounding, owed;
    };
    const std::vector<Case> cases = {
        {"cake 7.25%", "ریال", {withRates(line("cake", 1, 45000), 7.25, 0)}, {}, 45000, 0, 3262, 0, 0, 41738},
        {"cake 7.25% paid as offered", "ریال", {withRates(line("cake", 1, 45000), 7.25, 0)},
         {payment(41738, PayMethod::cash)}, 45000, 41738, 3262, 0, 0, 0},
        {"cake 7.25% paid the cut figure", "تومان", {withRates(line("cake", 1, 45000), 7.25, 0)},
         {payment(41737, PayMethod::cash)}, 45000, 41737, 3262, 0, 0, 1},
        {"a discount payment counts once", "ریال",
         {line("a", 1, 50000), withRates(line("b", 1, 90000), 0, 9)},
         {payment(50000, PayMethod::cash), payment(5000, PayMethod::discount)}, 140000, 50000, 5000, 8100, 0, 93100},
        {"tax half", "ریال", {withRates(line("t", 3, 12500), 0, 9.1)}, {}, 37500, 0, 0, 3413, 0, 40913},
        {"discount and tax", "تومان", {withRates(line("d", 1, 45000), 7.25, 9.1)},
         {payment(1000, PayMethod::atm), payment(0.4, PayMethod::discount)}, 45000, 1000, 3262, 4095, 0, 44833},
        {"lines with fractions", "ریال", {line("f", 1, 1000.5), line("g", 1, 1000.5)}, {}, 2002, 0, 0, 0, -1, 2001},
        {"dollars", "USD", {withRates(line("u", 1, 10.01), 33.333, 0)}, {payment(1, PayMethod::card)}, 10.01, 1, 3.34,
         0, 0, 5.67},
        // Each line's figures add up: two cakes read 3,262 off each, 6,524 in all, and the
        // rounding takes them to the 83,475 owed.
        {"two cakes 7.25%", "ریال", {withRates(line("cake", 1, 45000), 7.25, 0), withRates(line("tart", 1, 45000), 7.25, 0)},
         {}, 90000, 0, 6524, 0, -1, 83475},
        // 12,345.5 twice: 12,346 × 2 is the line's 24,692; the rounding takes it to 24,691.
        {"a fractional price twice", "ریال", {line("bun", 2, 12345.5)}, {}, 24692, 0, 0, 0, -1, 24691},
        {"a quarter kilo at 7.25%", "ریال", {withRates(line("cheese", 0.25, 12345), 7.25, 0)}, {}, 3086, 0, 224, 0, 0, 2862},
        // Change given back: card 50,000 and cash −5,000 on 45,000; the cash row keeps its
        // sign so the rows by method add up to the remainder of 0.
        {"change given back", "ریال", {line("c", 1, 45000)},
         {payment(50000, PayMethod::card), payment(-5000, PayMethod::cash)}, 45000, 45000, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Shop shop;
        shop.currency = QString::fromUtf8(c.currency);
        AppProviders::user().getData(shop);
        auto o = order(c.lines, 1);
        o->payments = c.payments;
        const OrderTools::Figures f = OrderTools::figures(*o);
        EXPECT_DOUBLE_EQ(f.sum, c.sum);
        EXPECT_DOUBLE_EQ(f.paid, c.paid);
        EXPECT_DOUBLE_EQ(f.discount, c.discount);
        EXPECT_DOUBLE_EQ(f.tax, c.tax);
        EXPECT_DOUBLE_EQ(f.rounding, c.rounding);
        EXPECT_DOUBLE_EQ(f.owed, c.owed);
        EXPECT_EQ(f.owed, OrderTools::roundedPayable(*o));
        // The details' rows read as shown and added: + the sum and the tax and the
        // rounding, − the payments and the discount.
        for (const bool byMethod : {false, true}) {
            double added = 0;
            for (const OrderTools::TotalRow &r : OrderTools::totalRows(*o, byMethod)) {
                const double shown = utils::stringToDoubleOr(OrderTools::amount(r.amount), 1e18);
                const bool plus = r.title == QStringLiteral("جمع کل فاکتور:") || r.title == QStringLiteral("مالیات:")
                                  || r.title == QStringLiteral("گرد کردن:");
                added += plus ? shown : -shown;
            }
            EXPECT_DOUBLE_EQ(MoneyRule::figure(added), utils::stringToDoubleOr(OrderTools::amount(f.owed), 1e18))
                << (byMethod ? "by method" : "one paid row");
        }
        // The cards add up to the totals: their amounts to the sum, their discounts (with
        // the discount payments) to the discount, their taxes to the tax.
        double amounts = 0, discounts = 0, taxes = 0;
        for (const Item &l : c.lines) {
            const OrderTools::LineFigures lf = OrderTools::lineFigures(l);
            amounts += lf.amount;
            discounts += lf.discount;
            taxes += lf.tax;
            EXPECT_DOUBLE_EQ(lf.due, lf.amount - lf.discount + lf.tax);
        }
        EXPECT_DOUBLE_EQ(amounts, c.sum);
        EXPECT_DOUBLE_EQ(taxes, c.tax);
        if (o->paymentDiscount() == 0)
            EXPECT_DOUBLE_EQ(discounts, c.discount);
    }
    utils::setCurrentCurrencySource(nullptr);
}

// An order settled under the earlier rule (its remainder rounded to no whole rial) is
// settled under this one: off the board, out of the unsettled filter and out of its
// customer's remainder in the history, read from the stored orders' digests as the lists
// read them.
TEST_F(OrderToolsTest, AnOrderSettledUnderTheEarlierRuleStaysSettled)
{
    utils::setCurrentCurrencySource([] { return AppProviders::user().currency(); });
    Shop shop;
    shop.currency = QStringLiteral("ریال");
    AppProviders::user().getData(shop);
    const QDateTime now(QDate(2026, 5, 2), QTime(12, 0));
    User sara;
    sara.name = QStringLiteral("Sara");
    auto legacy = order({line(QStringLiteral("cake"), 1, 41737.4)}, 1);
    legacy->payments = {payment(41737, PayMethod::cash)};
    Item cut = line(QStringLiteral("cake"), 1, 45000);
    cut.discount = 7.25;
    auto open = order({cut}, 2); // 41,737.5 owed, 41,737 paid: one rial still owed
    open->payments = {payment(41737, PayMethod::cash)};
    Item weighed = line(QStringLiteral("cheese"), 0.25, 12345);
    weighed.discount = 7.25;
    auto byWeight = order({weighed}, 3); // 2,862.496875 owed, the 2,862 offered paid
    byWeight->payments = {payment(2862, PayMethod::cash)};
    for (const auto &o : {legacy, open, byWeight}) {
        o->customer = sara;
        o->orderDate = DateTimes::fromQDateTime(now);
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }
    EXPECT_EQ(OrderTools::roundedPayable(*legacy), 0.0);
    EXPECT_EQ(OrderTools::roundedPayable(*open), 1.0);
    EXPECT_EQ(OrderTools::roundedPayable(*byWeight), 0.0);
    const auto onBoard = OrderBoardGroups::group(OrderTools::storedOrders(), now).all;
    ASSERT_EQ(onBoard.size(), 1u);
    EXPECT_EQ(onBoard.front()->orderId, open->orderId);

    OrderListIndex index;
    const std::vector<OrderRow> &rows = index.refresh();
    ASSERT_EQ(rows.size(), 3u);
    const OrderBoardRows board = OrderBoardRows::group(rows, now);
    ASSERT_EQ(board.all.size(), 1u);
    EXPECT_EQ(board.all.front()->order()->orderId, open->orderId);
    EXPECT_EQ(board.todaySum, 1.0);

    FilterProvider unsettled;
    unsettled.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    FilterProvider settled;
    settled.payableFilter = ButtonLogic::only(ButtonLogic::Segment::settled);
    FilterProvider all;
    const QString label = OrderTools::sortLabels().first();
    for (const auto &[filter, count] : std::vector<std::pair<const FilterProvider *, std::size_t>>{
             {&unsettled, 1u}, {&settled, 2u}, {&all, 3u}}) {
        const OrderListIndex::Shown &shown = index.shown(QStringLiteral("sara"), label, *filter, false);
        EXPECT_EQ(shown.rows->size(), count);
        // The customer's remainder in the history: the one rial of the open order.
        EXPECT_EQ(shown.sum, filter == &settled ? 0.0 : 1.0);
    }
    EXPECT_TRUE(OrderFilter::passes(settled, *legacy));
    EXPECT_FALSE(OrderFilter::passes(unsettled, *legacy));
    EXPECT_TRUE(OrderFilter::passes(settled, *byWeight));
    utils::setCurrentCurrencySource(nullptr);
}

// ---- the history's index

namespace {

std::vector<QString> ids(const std::vector<std::shared_ptr<Order>> &orders)
{
    std::vector<QString> out;
    for (const auto &o : orders)
        out.push_back(o->orderId);
    return out;
}

std::vector<QString> ids(const std::vector<const OrderRow *> &rows)
{
    std::vector<QString> out;
    for (const OrderRow *r : rows)
        out.push_back(r->order()->orderId);
    return out;
}

} // namespace

// The index gives what searching, sorting and filtering the stored orders themselves gives.
TEST_F(OrderToolsTest, IndexAgreesWithTheListRules)
{
    for (int i = 0; i < 40; ++i) {
        auto o = order({line(i % 3 ? QStringLiteral("لاته") : QStringLiteral("Tea 12"), 1 + i % 4, 1000 * (i % 7))},
                       i % 5 ? std::optional<std::int64_t>(100 + i % 11) : std::nullopt);
        if (i % 4 == 1) // two lines: a query may span their names
            o->items.append(line(QStringLiteral("Cake"), 1, 500));
        o->tableNumber = i % 6 ? std::optional<std::int64_t>(i % 13) : std::nullopt;
        if (i % 7 != 3) {
            User customer;
            customer.name = i % 2 ? QStringLiteral("Sara") : QStringLiteral("مریم");
            if (i % 3)
                customer.lastName = QStringLiteral("Karimi 12");
            o->customer = customer;
        }
        o->orderDate = DateTimes::local(2026, 3, 1 + i % 9, i % 24, i % 60);
        o->modifiedDate = DateTimes::local(2026, 4, 1 + i % 5, 7);
        if (i % 4 == 0)
            o->dueDate = DateTimes::local(2026, 5, 1 + i % 3);
        if (i % 3 == 0)
            o->payments = {payment(1000.0 * (i % 7) * (1 + i % 4), PayMethod::cash)};
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }
    FilterProvider f;
    f.startDate = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
    f.endDate = QDateTime(QDate(2026, 3, 7), QTime(0, 0));
    f.minAmount = 100;
    f.maxAmount = 1500;
    f.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    FilterProvider none;
    FilterProvider due;
    due.useDueDate = true;

    OrderListIndex index;
    index.refresh();
    QStringList labels = OrderTools::sortLabels();
    labels << QStringLiteral("تاریخ تسویه") << QStringLiteral("other");
    for (const QString &label : labels)
        for (const QString &query : {QString(), QStringLiteral("۱ ۲"), QStringLiteral("لاته"), QStringLiteral("tea"),
                                     QStringLiteral("cake"), QStringLiteral("ته,c"), QStringLiteral("12, Ca"),
                                     QStringLiteral("e,"), QStringLiteral(","), QStringLiteral("sara k"),
                                     QStringLiteral("مریم"), QStringLiteral("rimi1")}) {
            SCOPED_TRACE((label + QStringLiteral(" / ") + query).toStdString());
            const auto expected = OrderTools::filterList(OrderTools::storedOrders(), query, label);
            const auto got = index.search(query, label);
            EXPECT_EQ(ids(got), ids(expected));
            for (const FilterProvider *filter : {&f, &none, &due}) {
                std::vector<QString> a, b;
                for (const auto &o : expected)
                    if (OrderFilter::passes(*filter, *o))
                        a.push_back(o->orderId);
                for (const OrderRow *r : got)
                    if (OrderListIndex::passes(*filter, *r))
                        b.push_back(r->order()->orderId);
                EXPECT_EQ(a, b);
            }
        }
}

// Only orders stored since the last rebuild are read again; an order changed in place and
// stored again counts as changed, a deleted one leaves, a new one comes in.
TEST_F(OrderToolsTest, IndexFollowsTheBox)
{
    auto a = storeOrder({line("x", 1, 100)}, 1);
    auto b = storeOrder({line("y", 1, 500)}, 2);
    auto c = storeOrder({line("z", 1, 2100)}, 3);
    OrderListIndex index;
    ASSERT_EQ(index.refresh().size(), 3u);
    EXPECT_EQ(index.lastReadCount(), 3u);
    index.refresh();
    EXPECT_EQ(index.lastReadCount(), 0u);

    b->payments = {payment(500, PayMethod::cash)}; // the stored record itself
    YurnBoxes::getOrders().put(b->orderId.toStdString(), b);
    YurnBoxes::getOrders().deleteKey(c->orderId.toStdString());
    auto d = storeOrder({line("w", 2, 50)}, 4);
    const auto &rows = index.refresh();
    EXPECT_EQ(index.lastReadCount(), 2u);
    ASSERT_EQ(rows.size(), 3u);
    std::map<QString, double> payable;
    for (const OrderRow &r : rows)
        payable[r.order()->orderId] = r.payable;
    EXPECT_EQ(payable, (std::map<QString, double>{{a->orderId, 100}, {b->orderId, 0}, {d->orderId, 100}}));

    // Kept values survive the box rewriting its file.
    YurnBoxes::getOrders().raw().compact();
    index.refresh();
    ASSERT_EQ(index.rows().size(), 3u);
    for (const OrderRow &r : index.rows())
        EXPECT_EQ(r.payable, OrderTools::roundedPayable(*r.order()));
}

// A search repeated after a few orders were stored anew moves just those rows, and lands
// where a full search would.
TEST_F(OrderToolsTest, IndexRepeatedSearchFollowsChangedOrders)
{
    std::vector<std::shared_ptr<Order>> stored;
    for (int i = 0; i < 30; ++i) {
        auto o = order({line(i % 2 ? QStringLiteral("لاته") : QStringLiteral("چای"), 1, 100 * i)}, i % 7);
        o->modifiedDate = DateTimes::local(2026, 4, 1 + i % 6, 9);
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        stored.push_back(o);
    }
    OrderListIndex index;
    for (const QString &query : {QString(), QStringLiteral("لاته")})
        for (const QString &label : {QStringLiteral("تاریخ ویرایش"), QStringLiteral("شماره فاکتور"), QStringLiteral("other")}) {
            SCOPED_TRACE((label + QStringLiteral(" / ") + query).toStdString());
            index.refresh();
            index.search(query, label);
            for (int step = 0; step < 12; ++step) {
                auto changed = std::make_shared<Order>(*stored[(step * 7) % stored.size()]);
                changed->modifiedDate = DateTimes::local(2026, 4, 1 + step % 8, 9 + step);
                changed->billNumber = step % 3 ? std::optional<std::int64_t>(step) : std::nullopt;
                if (step % 4 == 0)
                    changed->items[0].itemName = step % 8 ? QStringLiteral("لاته") : QStringLiteral("کیک");
                YurnBoxes::getOrders().put(changed->orderId.toStdString(), changed);
                stored[(step * 7) % stored.size()] = changed;
                if (step % 3 == 0)
                    index.refresh(); // two refreshes between searches now and then
                index.refresh();
                EXPECT_EQ(ids(index.search(query, label)),
                          ids(OrderTools::filterList(OrderTools::storedOrders(), query, label)))
                    << "step " << step;
            }
        }
}

// The index is kept between openings and follows the box by its change events: once it
// has heard of every change, a refresh looks again only at the keys they named (no walk
// over every order), and its rows, searches and shown lists are those of an index made
// afresh, after puts, edits, in-place edits put again, deletes and batches. A change not
// yet heard of, too many changes at once, or another box (a store opened again) make it
// walk, and it is right then too.
TEST_F(OrderToolsTest, KeptIndexFollowsTheBoxByItsChanges)
{
    std::vector<std::shared_ptr<Order>> stored;
    for (int i = 0; i < 40; ++i) {
        auto o = order({line(i % 3 ? QStringLiteral("لاته") : QStringLiteral("چای"), 1 + i % 2, 100 * (i + 1))}, i + 1);
        o->modifiedDate = DateTimes::local(2026, 4, 1 + i % 9, 9);
        if (i % 4 == 0)
            o->payments = {payment(o->payable(), PayMethod::cash)};
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        stored.push_back(o);
    }
    FilterProvider none;
    FilterProvider unsettled;
    unsettled.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    const QString firstLabel = OrderTools::sortLabels().first();

    OrderListIndex kept;
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_FALSE(kept.lastRefreshWalked());
    EXPECT_EQ(kept.lastReadCount(), 0u);
    // The shown list is handed out again while nothing changed.
    const auto shownBefore = kept.shown(QString(), firstLabel, none, false).rows;
    EXPECT_EQ(kept.shown(QString(), firstLabel, none, false).rows, shownBefore);
    EXPECT_NE(kept.shown(QString(), firstLabel, unsettled, false).rows, shownBefore);

    auto listed = [](const std::vector<ListedOrder> &rows) {
        std::vector<std::pair<std::string, double>> out;
        for (const ListedOrder &r : rows)
            out.emplace_back(r.key().toString(), r.payable);
        return out;
    };
    auto sameAsFresh = [&](const char *when) {
        SCOPED_TRACE(when);
        OrderListIndex fresh;
        fresh.refresh();
        ASSERT_EQ(kept.rows().size(), fresh.rows().size());
        for (std::size_t i = 0; i < fresh.rows().size(); ++i) {
            EXPECT_EQ(kept.rows()[i].key(), fresh.rows()[i].key());
            EXPECT_EQ(kept.rows()[i].payable, fresh.rows()[i].payable);
            EXPECT_EQ(kept.rows()[i].modifiedMicros, fresh.rows()[i].modifiedMicros);
        }
        for (const QString &label : {firstLabel, QStringLiteral("شماره فاکتور"), QStringLiteral("other")})
            for (const QString &query : {QString(), QStringLiteral("لاته")}) {
                EXPECT_EQ(ids(kept.search(query, label)), ids(fresh.search(query, label)));
                for (const FilterProvider *filter : {&none, &unsettled})
                    for (bool reversed : {false, true}) {
                        const auto a = kept.shown(query, label, *filter, reversed);
                        const auto b = fresh.shown(query, label, *filter, reversed);
                        EXPECT_EQ(listed(*a.rows), listed(*b.rows));
                        EXPECT_EQ(a.searched, b.searched);
                        EXPECT_DOUBLE_EQ(a.sum, b.sum);
                    }
            }
    };

    struct Change {
        const char *name;
        std::function<void()> make;
    };
    int next = 1000;
    const std::vector<Change> changes = {
        {"a new order", [&] { storeOrder({line(QStringLiteral("کیک"), 2, 700)}, next++); }},
        {"an order settled", [&] {
             auto o = std::make_shared<Order>(*stored[1]);
             o->payments = {payment(o->payable(), PayMethod::cash)};
             o->modifiedDate = DateTimes::local(2026, 5, 2, 9);
             YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
         }},
        {"the stored record changed in place and put again", [&] {
             stored[2]->items[0].itemName = QStringLiteral("کیک");
             stored[2]->billNumber = 77;
             YurnBoxes::getOrders().put(stored[2]->orderId.toStdString(), stored[2]);
         }},
        {"an order deleted", [&] { YurnBoxes::getOrders().deleteKey(stored[3]->orderId.toStdString()); }},
        {"a batch of new and changed orders", [&] {
             std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> batch;
             for (int k = 0; k < 5; ++k) {
                 auto o = order({line(QStringLiteral("چای"), 1, 300)}, next++);
                 batch.emplace_back(yurn::Key(o->orderId.toStdString()), o);
             }
             auto changed = std::make_shared<Order>(*stored[5]);
             changed->tableNumber = 9;
             batch.emplace_back(yurn::Key(changed->orderId.toStdString()), changed);
             YurnBoxes::getOrders().putAll(batch);
         }},
        {"orders deleted together", [&] {
             YurnBoxes::getOrders().deleteAll({yurn::Key(stored[6]->orderId.toStdString()),
                                               yurn::Key(stored[7]->orderId.toStdString())});
         }},
        {"an order put twice", [&] {
             auto o = std::make_shared<Order>(*stored[8]);
             o->tableNumber = 3;
             YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
             o = std::make_shared<Order>(*o);
             o->tableNumber = 4;
             YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
         }},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].name);
        changes[i].make();
        if (i % 2) {
            // Asked before the change has been heard of: it walks, and is right.
            kept.refresh();
            EXPECT_TRUE(kept.lastRefreshWalked());
            sameAsFresh("before the events");
        }
        testing_store::drainEvents();
        kept.refresh();
        EXPECT_FALSE(kept.lastRefreshWalked());
        sameAsFresh("after the events");
    }

    // Many changes at once: a walk.
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> many;
    for (int k = 0; k < 600; ++k) {
        auto o = order({line(QStringLiteral("لاته"), 1, 100 + k)}, next++);
        many.emplace_back(yurn::Key(o->orderId.toStdString()), o);
    }
    YurnBoxes::getOrders().putAll(many);
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    sameAsFresh("after many changes");

    // The store opened again (as after a restore): another box, a walk.
    const QString folder = storeFolder();
    YurnBoxes::getOrders().close();
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, folder.toStdString());
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    sameAsFresh("on the box opened again");
    storeOrder({line(QStringLiteral("کیک"), 1, 900)}, next++);
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_FALSE(kept.lastRefreshWalked());
    sameAsFresh("a change of the box opened again");
}

// The board's groups over the index's rows are the groups of the stored orders themselves,
// on both sides of midnight, with local and UTC order dates; a tab's list is searched and
// sorted as the orders' list is.
TEST_F(OrderToolsTest, BoardRowsAgreeWithTheBoardOfTheOrders)
{
    const std::int64_t lateEvening = DateTimes::micros(DateTimes::local(2026, 5, 1, 23, 30));
    const std::vector<DateTime> dates = {DateTimes::local(2026, 5, 1, 22),
                                         DateTimes::local(2026, 5, 1, 23, 59),
                                         DateTimes::local(2026, 5, 2, 0, 0, 10),
                                         DateTimes::local(2026, 4, 30, 12),
                                         DateTimes::local(2026, 5, 3, 9),
                                         DateTimes::fromMicros(lateEvening, true),
                                         DateTimes::fromMicros(lateEvening + 3600LL * 1000000, true),
                                         DateTimes::fromMicros(lateEvening - 23LL * 3600 * 1000000, true)};
    for (int i = 0; i < 48; ++i) {
        auto o = order({line(i % 2 ? QStringLiteral("لاته") : QStringLiteral("Tea 12"), 1 + i % 3, 1000 * (1 + i % 5))},
                       100 + i % 17);
        if (i % 11 == 0)
            o->items.clear();
        o->tableNumber = i % 7;
        o->orderDate = dates[std::size_t(i) % dates.size()];
        o->modifiedDate = DateTimes::local(2026, 4, 1 + i % 9, 7);
        if (i % 3 == 0) // settled, over-paid or part-paid
            o->payments = {payment(o->itemsSum() * (i % 2 ? 1.0 : 0.5), PayMethod::cash)};
        if (i % 9 == 0)
            o->payments = {payment(o->itemsSum() + 500, PayMethod::cash)};
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }
    OrderListIndex index;
    for (const QTime &at : {QTime(23, 59, 30), QTime(0, 0, 30)}) {
        const QDateTime now(at.hour() ? QDate(2026, 5, 1) : QDate(2026, 5, 2), at);
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const auto expected = OrderBoardGroups::group(OrderTools::storedOrders(), now);
        const auto got = OrderBoardRows::group(index.refresh(), now);
        EXPECT_DOUBLE_EQ(got.todaySum, expected.todaySum);
        EXPECT_FALSE(expected.today.empty());
        EXPECT_FALSE(expected.previous.empty());
        for (const OrderDateFilterTab tab : {OrderDateFilterTab::today, OrderDateFilterTab::previous, OrderDateFilterTab::all}) {
            EXPECT_EQ(ids(got.of(tab)), ids(expected.of(tab)));
            for (const QString &label : {QString(), QStringLiteral("تاریخ ثبت"), QStringLiteral("شماره میز")})
                for (const QString &query : {QString(), QStringLiteral("۱"), QStringLiteral("tea")})
                    EXPECT_EQ(ids(OrderListIndex::search(got.of(tab), query, label)),
                              ids(OrderTools::filterList(expected.of(tab), query, label)))
                        << label.toStdString() << " / " << query.toStdString();
        }
    }
}

namespace {

void emptyOrders()
{
    auto box = YurnBoxes::getOrders();
    box.deleteAll(box.keys());
}

} // namespace

// Every sort of the index lands where sorting the orders themselves does, whatever the
// keys: negative and huge numbers, dates before 1970 and far ahead, many equal keys, and
// keys that already follow the rows' order.
TEST_F(OrderToolsTest, IndexSortsKeysOfEverySizeAndSign)
{
    struct Case {
        const char *name;
        std::function<void(Order &, int)> shape;
    };
    const std::int64_t day = 24LL * 3600 * 1000000;
    const std::vector<Case> cases = {
        {"far apart and negative",
         [&](Order &o, int i) {
             o.billNumber = (i % 2 ? -1 : 1) * (std::int64_t(i) * 7919 % 1000) * (i % 5 ? 1 : 4000000000LL);
             o.tableNumber = i % 4 ? std::optional<std::int64_t>(i % 3 - 1) : std::nullopt;
             o.orderDate = DateTimes::fromMicros((i % 3 - 1) * std::int64_t(i) * 40 * day + i, i % 2);
             o.modifiedDate = DateTimes::fromMicros(-std::int64_t(i % 6) * 9000 * day, false);
             if (i % 3)
                 o.dueDate = DateTimes::fromMicros(std::int64_t(i % 5 - 2) * 20000 * day, false);
         }},
        {"following the keys",
         [&](Order &o, int i) {
             o.billNumber = 1000 - i;
             o.orderDate = o.modifiedDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2026, 1, 1)) - i * day);
         }},
        {"all equal",
         [&](Order &o, int) {
             o.billNumber = 5;
             o.orderDate = o.modifiedDate = DateTimes::local(2026, 1, 1);
         }},
    };
    QStringList labels = OrderTools::sortLabels();
    labels << QStringLiteral("تاریخ تسویه");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emptyOrders();
        std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> batch;
        for (int i = 0; i < 300; ++i) {
            auto o = order({line(QStringLiteral("x"), 1, 10)});
            o->orderId = QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0'));
            c.shape(*o, i);
            batch.emplace_back(o->orderId.toStdString(), o);
        }
        YurnBoxes::getOrders().putAll(batch);
        OrderListIndex index;
        index.refresh();
        for (const QString &label : labels)
            EXPECT_EQ(ids(index.search(QString(), label)), ids(OrderTools::filterList(OrderTools::storedOrders(), QString(), label)))
                << label.toStdString();
    }
}

// The filter dialog's bounds from the index's rows are those from the orders themselves:
// amounts, first and last days of the order and due dates (local and UTC, about midnight,
// the same moment twice), and the defaults of a store with too few orders.
TEST_F(OrderToolsTest, FilterBoundsFromRowsAgreeWithTheOrders)
{
    const std::int64_t midnight = DateTimes::micros(DateTimes::local(2026, 5, 2));
    const std::int64_t hour = 3600LL * 1000000;
    struct Case {
        const char *name;
        std::vector<std::function<void(Order &)>> orders;
    };
    auto dated = [](std::int64_t order, bool orderUtc, std::optional<std::int64_t> due, bool dueUtc, double paid) {
        return [=](Order &o) {
            o.orderDate = DateTimes::fromMicros(order, orderUtc);
            if (due)
                o.dueDate = DateTimes::fromMicros(*due, dueUtc);
            o.payments = {payment(paid, PayMethod::cash)};
        };
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"too few", {dated(midnight, false, midnight, false, 0), dated(midnight + hour, true, std::nullopt, false, 5)}},
        {"local and UTC about midnight",
         {dated(midnight - hour / 2, true, midnight + 30 * hour, true, 0), dated(midnight + hour, false, std::nullopt, false, 900),
          dated(midnight - 48 * hour, false, midnight - 3 * hour, false, 2000), dated(midnight + 72 * hour + 7, true, midnight - hour / 4, true, -500)}},
        {"the same moment, UTC first",
         {dated(midnight - 1000, true, midnight - 1000, true, 100), dated(midnight - 1000, false, midnight - 1000, false, 100),
          dated(midnight - 1999, false, std::nullopt, false, 100)}},
        {"no due dates", {dated(midnight, false, std::nullopt, false, 1), dated(midnight, false, std::nullopt, false, 2),
                          dated(midnight, false, std::nullopt, false, 3)}},
    };
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emptyOrders();
        for (std::size_t i = 0; i < c.orders.size(); ++i) {
            auto o = order({line(QStringLiteral("x"), 1, 1000 + 10.0 * double(i))});
            o->orderId = QStringLiteral("k%1").arg(i);
            c.orders[i](*o);
            YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        }
        FilterDraft fromOrders, fromRows;
        fromOrders.gather(OrderTools::storedOrders(), now);
        if (c.orders.size() > 2) { // the days as the orders' own QDateTimes give them
            std::optional<QDateTime> first, last, firstDue, lastDue;
            for (const auto &o : OrderTools::storedOrders()) {
                const QDateTime d = DateTimes::toQDateTime(o->orderDate);
                first = first ? std::min(*first, d) : d;
                last = last ? std::max(*last, d) : d;
                if (o->dueDate) {
                    const QDateTime due = DateTimes::toQDateTime(*o->dueDate);
                    firstDue = firstDue ? std::min(*firstDue, due) : due;
                    lastDue = lastDue ? std::max(*lastDue, due) : due;
                }
            }
            EXPECT_EQ(fromOrders.createdFirst, first->date().addDays(-1));
            EXPECT_EQ(fromOrders.createdLast, last->date().addDays(1));
            if (firstDue) {
                EXPECT_EQ(fromOrders.dueFirst, firstDue->date().addDays(-1));
                EXPECT_EQ(fromOrders.dueLast, lastDue->date().addDays(1));
            }
        }
        OrderListIndex index;
        fromRows.gather(index.refresh(), now);
        EXPECT_EQ(fromRows.sliderMin, fromOrders.sliderMin);
        EXPECT_EQ(fromRows.sliderMax, fromOrders.sliderMax);
        EXPECT_EQ(fromRows.interval, fromOrders.interval);
        EXPECT_EQ(fromRows.rangeStart, fromOrders.rangeStart);
        EXPECT_EQ(fromRows.rangeEnd, fromOrders.rangeEnd);
        EXPECT_EQ(fromRows.createdFirst, fromOrders.createdFirst);
        EXPECT_EQ(fromRows.createdLast, fromOrders.createdLast);
        EXPECT_EQ(fromRows.dueFirst, fromOrders.dueFirst);
        EXPECT_EQ(fromRows.dueLast, fromOrders.dueLast);
    }
}

// The lists keep each order's key as a pooled id: it gives the key back, and compares
// with any key as the box orders them (integers first, texts by UTF-16 code units).
TEST(OrderKeys, GiveTheKeyBackAndCompareAsTheBoxDoes)
{
    const std::vector<yurn::Key> keys = {
        yurn::Key(-5), yurn::Key(0), yurn::Key(7), yurn::Key(std::int64_t(1) << 40), yurn::Key(""), yurn::Key("10"),
        yurn::Key("9"), yurn::Key("B"), yurn::Key("a"), yurn::Key("order-000001"),
        yurn::Key("0b6ff1a4-3c1e-11ef-9a55-0242ac120002"), yurn::Key("\xf0\x9f\x98\x80"), yurn::Key("\xef\xbf\xbd"),
        yurn::Key("سفارش"),
    };
    for (const yurn::Key &a : keys) {
        const TextPool::Id id = OrderKeys::idOf(a);
        EXPECT_EQ(OrderKeys::idOf(a), id) << a.toString();
        EXPECT_TRUE(OrderKeys::keyOf(id) == a) << a.toString();
        EXPECT_EQ(OrderKeys::keyOf(id).isInt(), a.isInt()) << a.toString();
        for (const yurn::Key &b : keys) {
            const int want = yurn::compareKeys(a, b);
            const int got = OrderKeys::compare(id, b);
            EXPECT_EQ(got < 0, want < 0) << a.toString() << " against " << b.toString();
            EXPECT_EQ(got == 0, want == 0) << a.toString() << " against " << b.toString();
        }
    }
}
