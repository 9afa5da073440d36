// The realistic bench store on a small part of its two years: what a cafe's history, bills
// list and analytics would draw from it, not one order copied fifty thousand times.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>

#include "bench_store_fill.h"
#include "constants/start_up.h"
#include "screens/items_screen/services/record_form.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

// Opens and fills one store for the whole suite and keeps its orders and menu in memory. The tests
// share these records and only read them, so their order does not matter; a test that changed one
// would disturb the others.
class RealisticFill : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        store = BenchStore::openStore(*dir).release();
        ASSERT_NE(store, nullptr);
        // The schedule starts near 55 orders a day, so 1,000 orders end within four weeks, before
        // the first raise of prices at day 182. No pictures are asked for.
        BenchStore::fillPart(BenchStore::Kind::realistic, 0.02, 0); // 1,000 orders, 200 bills
        for (const auto &o : YurnBoxes::getOrders().values())
            orders.push_back(o);
        for (const auto &i : YurnBoxes::getItem().values())
            menu[i->itemId] = i;
    }
    static void TearDownTestSuite()
    {
        // The order counts: the records are let go before the boxes close, and the temporary
        // folder is removed after that, as its files were in use until then. The base folders are
        // reset last, since the old ones are gone.
        orders.clear();
        menu.clear();
        StartUp::shutdown();
        delete store;
        delete dir;
        Address::setBaseFolders(std::nullopt);
    }

    // Every price the menu item asks or asked at any level: its own levels and those of
    // its price history.
    static std::set<double> pricesOf(const Item &item)
    {
        std::set<double> out{item.sale};
        for (const auto &level : {item.sale2, item.sale3, item.sale4, item.sale5})
            if (level)
                out.insert(*level);
        for (const PriceHistory &h : item.saleHistory.value_or(QList<PriceHistory>{})) {
            out.insert(h.sale);
            for (const auto &level : {h.sale2, h.sale3, h.sale4, h.sale5})
                if (level)
                    out.insert(*level);
        }
        return out;
    }

    // Raw pointers, since SetUpTestSuite creates and TearDownTestSuite deletes these at set
    // moments rather than at program exit.
    static QTemporaryDir *dir;
    static StartUp *store;
    static std::vector<std::shared_ptr<Order>> orders;
    // Keyed by item id, so that an order line finds its menu item.
    static std::map<QString, std::shared_ptr<Item>> menu;
};

QTemporaryDir *RealisticFill::dir = nullptr;
StartUp *RealisticFill::store = nullptr;
std::vector<std::shared_ptr<Order>> RealisticFill::orders;
std::map<QString, std::shared_ptr<Item>> RealisticFill::menu;

TEST_F(RealisticFill, OrderTotalsVaryAsACafesDo)
{
    ASSERT_EQ(orders.size(), 1000u);
    std::set<double> totals;
    std::set<int> lineCounts;
    for (const auto &o : orders) {
        // What the order owes before payments; the settled orders below are held to the same sum.
        totals.insert(o->itemsSum() - o->itemsDiscount() + o->itemsTax());
        lineCounts.insert(int(o->items.size()));
    }
    EXPECT_GT(totals.size(), orders.size() / 2) << "most orders have a total of their own";
    EXPECT_GE(lineCounts.size(), 4u) << "orders of one line and of many";
}

TEST_F(RealisticFill, EachMenuItemHasItsOwnPrices)
{
    // fillPart scales the trade, not the menu, so the count stays whole.
    ASSERT_EQ(menu.size(), 500u);
    std::set<double> active, levelsUsed;
    for (const auto &[id, item] : menu) {
        active.insert(item->activePrice());
        levelsUsed.insert(double(item->saleIndex.value_or(0)));
        // It sells above what its recipe costs.
        EXPECT_GT(item->activePrice(), RecipeList::cost(item->ingredients)) << item->itemName.toStdString();
    }
    EXPECT_GT(active.size(), 100u) << "menu items ask their own prices";
    EXPECT_GE(levelsUsed.size(), 2u) << "some items sell at another price level";

    // A line charges one of its menu item's prices (at the level picked, then or now).
    std::set<double> linePrices;
    int taxed = 0, discounted = 0, lines = 0;
    for (const auto &o : orders)
        for (const Item &line : o->items) {
            ++lines;
            linePrices.insert(line.sale);
            taxed += line.tax.value_or(0) > 0;
            discounted += line.discount.value_or(0) > 0;
            const auto it = menu.find(line.itemId);
            // Fatal on purpose: the next check dereferences the iterator.
            ASSERT_NE(it, menu.end()) << "a line of a menu item";
            EXPECT_TRUE(pricesOf(*it->second).count(line.sale))
                << line.itemName.toStdString() << " at " << line.sale;
        }
    EXPECT_GT(linePrices.size(), 100u);
    // The line form sets the tax and about three orders in ten use it, so a tenth is a loose lower
    // bound.
    EXPECT_GT(taxed, lines / 10) << "lines with the tax";
    EXPECT_LT(taxed, lines) << "and lines without";
    EXPECT_GT(discounted, 0);
    EXPECT_LT(discounted, lines / 2);
}

TEST_F(RealisticFill, TablesAndTakeAwayBothOccur)
{
    std::set<std::int64_t> tables;
    int takeaway = 0, withCustomer = 0;
    std::set<QString> staff;
    for (const auto &o : orders) {
        if (OrderTools::isTakeaway(*o))
            ++takeaway;
        else
            tables.insert(o->tableNumber.value_or(0));
        withCustomer += o->customer.has_value();
        if (o->user)
            staff.insert(o->user->userId);
    }
    // Three orders in ten are drawn as take-away, well between a tenth and a half.
    EXPECT_GT(takeaway, int(orders.size()) / 10);
    EXPECT_LT(takeaway, int(orders.size()) / 2);
    EXPECT_GE(tables.size(), 8u) << "orders at many tables";
    EXPECT_GT(withCustomer, 0);
    EXPECT_GE(staff.size(), 3u) << "orders taken at the counter and by the order-takers";
}

TEST_F(RealisticFill, EveryPaymentMethodOccurs)
{
    std::map<QString, int> byMethod;
    for (const auto &o : orders)
        for (const Payment &p : o->payments)
            ++byMethod[p.method.value_or(QString())];
    // operator[] adds a missing method with a count of 0, so the check fails with the method's
    // name instead of stopping.
    for (const QString &method : {PayMethod::cash, PayMethod::atm, PayMethod::card, PayMethod::cheque, PayMethod::discount})
        EXPECT_GT(byMethod[method], 0) << method.toStdString();

    std::map<QString, int> billMethods;
    std::set<double> billTotals;
    for (const auto &b : YurnBoxes::getBills().values()) {
        billTotals.insert(b->purchasesSum());
        for (const Payment &p : b->payments)
            ++billMethods[p.method.value_or(QString())];
    }
    EXPECT_GE(billMethods.size(), 3u) << "bills paid in several ways";
    EXPECT_GT(billTotals.size(), 100u) << "bills of their own totals";
}

TEST_F(RealisticFill, ASettledOrderIsPaidWhatItOwes)
{
    int settled = 0, owing = 0;
    for (const auto &o : orders) {
        const double owed = o->itemsSum() - o->itemsDiscount() + o->itemsTax();
        EXPECT_GE(OrderTools::roundedPayable(*o), 0) << "never paid more than it owes";
        // The rounded rest can be compared with exactly 0, while the sums below may carry
        // fractions and get half a unit of room.
        if (OrderTools::roundedPayable(*o) == 0) {
            ++settled;
            EXPECT_NEAR(o->paymentSum(), owed, 0.5) << o->orderId.toStdString();
            EXPECT_FALSE(o->payments.isEmpty());
        } else {
            ++owing;
        }
    }
    // Of 1,000 orders the 25 multiples of 40 and the last 20 stay open, and 24 more are half paid
    // (order 980 is among the last 20): 69 owe and 931 are settled, against a bound of 900.
    EXPECT_GT(settled, int(orders.size()) * 9 / 10);
    EXPECT_GT(owing, 0) << "open tabs for the board";
}

TEST_F(RealisticFill, TheStoreSaysWhichFillItHas)
{
    // Reads the line that fillPart wrote when it found the boxes in the store folder;
    // cafeDescription begins with this word.
    const QString fill = BenchStore::fillOf(*Address::yurnDirectory());
    EXPECT_TRUE(fill.startsWith(QStringLiteral("realistic"))) << fill.toStdString();
}

} // namespace
