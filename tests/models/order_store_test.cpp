// Orders in a real box: their lines are stored without price histories, and the digest
// the box keeps for each order is the same whether made from the order when it is put
// or from its stored bytes when the box is opened again.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <tuple>

#include "box/keystore.h"
#include "models/register_adapters.h"
#include "record_samples.h"
#include "util/executor.h"

namespace {

class OrderStore : public ::testing::Test
{
protected:
    OrderStore() { start(); }
    ~OrderStore() override { engine->closeAll(); }
    void start()
    {
        if (engine)
            engine->closeAll();
        engine = std::make_unique<yurn::YurnImpl>();
        RecordAdapters::registerAllAdapters(*engine);
    }
    yurn::Box<Order> open() { return engine->openBox<Order>("order_db", dir.path().toStdString()); }

    QTemporaryDir dir;
    std::unique_ptr<yurn::YurnImpl> engine;
};

Item line(const QString &name, double sale, double quantity, std::optional<double> discount,
          std::optional<double> tax)
{
    Item i = samples::item();
    i.itemName = name;
    i.sale = sale;
    i.quantity = quantity;
    i.discount = discount;
    i.tax = tax;
    return i;
}

void expectSame(const OrderTotals &a, const OrderTotals &b, const char *name);

void expectSame(const OrderDigest &a, const OrderDigest &b, const char *name)
{
    EXPECT_EQ(a.payable(), b.payable()) << name;
    EXPECT_EQ(a.orderMicros(), b.orderMicros()) << name;
    EXPECT_EQ(a.orderUtc(), b.orderUtc()) << name;
    EXPECT_EQ(a.modifiedMicros(), b.modifiedMicros()) << name;
    EXPECT_EQ(a.dueMicros(), b.dueMicros()) << name;
    EXPECT_EQ(a.dueUtc(), b.dueUtc()) << name;
    EXPECT_EQ(a.billNumber(), b.billNumber()) << name;
    EXPECT_EQ(a.tableNumber(), b.tableNumber()) << name;
    EXPECT_EQ(a.userId(), b.userId()) << name;
    EXPECT_EQ(TextPool::shared().text(a.customerNameId()), TextPool::shared().text(b.customerNameId())) << name;
    EXPECT_EQ(a.isDone(), b.isDone()) << name;
    EXPECT_EQ(a.lineCount(), b.lineCount()) << name;
    EXPECT_EQ(a.itemNames(), b.itemNames()) << name;
    ASSERT_TRUE(a.totals()) << name;
    ASSERT_TRUE(b.totals()) << name;
    expectSame(*a.totals(), *b.totals(), name);
}

// Every bit: the analytics figures add them up as they are.
void expectSame(const OrderTotals &a, const OrderTotals &b, const char *name)
{
    EXPECT_EQ(a.at, b.at) << name;
    EXPECT_EQ(a.first, b.first) << name;
    EXPECT_EQ(a.last, b.last) << name;
    for (auto [x, y, what] : {std::tuple{a.shown[0].sum, b.shown[0].sum, "sum"},
                              {a.shown[1].sum, b.shown[1].sum, "sum in hundredths"},
                              {a.shown[0].discounts, b.shown[0].discounts, "discounts"},
                              {a.shown[1].discounts, b.shown[1].discounts, "discounts in hundredths"},
                              {a.shown[0].tax, b.shown[0].tax, "tax"}, {a.shown[1].tax, b.shown[1].tax, "tax in hundredths"},
                              {a.shown[0].rounding, b.shown[0].rounding, "rounding"},
                              {a.shown[1].rounding, b.shown[1].rounding, "rounding in hundredths"},
                              {a.cash, b.cash, "cash"}, {a.pos, b.pos, "pos"},
                              {a.card, b.card, "card"}, {a.cheque, b.cheque, "cheque"}})
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << name << ": " << what << " " << x << " " << y;
    EXPECT_EQ(a.user(), b.user()) << name;
    ASSERT_EQ(a.lines.size(), b.lines.size()) << name;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        EXPECT_EQ(a.key(i), b.key(i)) << name << " line " << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.lines[i].quantity), std::bit_cast<std::uint64_t>(b.lines[i].quantity)) << name << " line " << i;
        for (std::size_t u = 0; u < 2; ++u)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.lines[i].amount[u]), std::bit_cast<std::uint64_t>(b.lines[i].amount[u]))
                << name << " line " << i << " unit " << u;
    }
    EXPECT_TRUE(a == b) << name;
}

} // namespace

TEST_F(OrderStore, LinesKeepEverythingButPriceHistories)
{
    Order order = samples::order();
    ASSERT_TRUE(order.items[0].saleHistory);
    ASSERT_TRUE(order.items[0].ingredients[0].saleHistory);
    open().put("o-1", std::make_shared<Order>(order));
    start();
    const auto back = open().get("o-1");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->items.size(), 1);
    const Item &stored = back->items[0];
    EXPECT_FALSE(stored.saleHistory);
    ASSERT_EQ(stored.ingredients.size(), order.items[0].ingredients.size());
    for (qsizetype i = 0; i < stored.ingredients.size(); ++i) {
        EXPECT_FALSE(stored.ingredients[i].saleHistory);
        EXPECT_EQ(stored.ingredients[i].wareId, order.items[0].ingredients[i].wareId);
        EXPECT_EQ(stored.ingredients[i].demand, order.items[0].ingredients[i].demand);
    }
    EXPECT_TRUE(stored == order.items[0].asOrderLine());
    EXPECT_EQ(back->payable(), order.payable());
    // The menu item itself keeps its history.
    EXPECT_TRUE(samples::item().saleHistory);
}

TEST_F(OrderStore, DigestFromTheStoredBytesEqualsTheDigestOfTheOrder)
{
    struct Case {
        const char *name;
        Order order;
    };
    std::vector<Case> cases;
    {
        Order o = samples::order();
        cases.push_back({"the sample", o});
        o.items.clear();
        o.payments.clear();
        cases.push_back({"no lines, no payments", o});
        o = samples::order();
        o.items = {line(QStringLiteral("لاته"), 45000.5, 3, std::nullopt, std::nullopt),
                   line(QStringLiteral("چای"), 0.1, 7, 12.5, 9), line(QString(), -3000, 1, 0, 0)};
        o.user.reset();
        o.customer.reset();
        o.dueDate.reset();
        o.tableNumber.reset();
        o.billNumber.reset();
        o.isDone = true;
        cases.push_back({"odd lines, no user, no numbers", o});
        o = samples::order();
        o.payments = {samples::payment(), samples::payment()};
        o.payments[1].amount = 0.3;
        o.orderDate = DateTimes::local(1969, 12, 31, 23, 59, 59, 999);
        cases.push_back({"two payments, a date before 1970", o});
        o = samples::order();
        o.orderDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2026, 5, 1, 23, 30)), true);
        cases.push_back({"an order date meant in UTC", o});
        o = samples::order();
        o.dueDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2026, 6, 2, 0, 30)), true);
        cases.push_back({"a due date meant in UTC", o});
        // What the analytics figures take: lines ranked by id or, without one, by name,
        // payments of every method on other days, returns and refunds.
        o = samples::order();
        o.items = {line(QStringLiteral("لاته"), 45000, 2, 10, 9), line(QStringLiteral("کیک"), 0.7, 3, std::nullopt, 12.5),
                   line(QStringLiteral("آب"), 12000, -1, 0, 0)};
        o.items[0].itemId = QStringLiteral("item-7");
        o.items[1].itemId.clear();
        o.items[2].itemId = QStringLiteral("آیتم-۳");
        o.payments.clear();
        for (const QString &method : {PayMethod::cash, PayMethod::atm, PayMethod::card, PayMethod::cheque,
                                      PayMethod::discount, PayMethod::other, QString()}) {
            Payment p = samples::payment();
            p.method = method;
            p.amount = 1000.25 * double(o.payments.size() + 1);
            p.deliveryDate = DateTimes::local(2024, 2 + int(o.payments.size()), 3, 10);
            o.payments << p;
        }
        o.payments[5].method.reset();
        o.payments << samples::payment();
        o.payments.last().method = PayMethod::cash;
        o.payments.last().amount = -2500; // a refund
        o.payments.last().deliveryDate = DateTimes::local(2023, 12, 30, 22);
        cases.push_back({"payments of every method on other days, a refund, a returned line", o});
        o = samples::order();
        o.items = {line(QStringLiteral("چای"), 30000, 4, 0, 0)};
        o.payments = {samples::payment()};
        o.payments[0].method = PayMethod::cash;
        o.payments[0].amount = 60000; // half paid
        o.user->name.clear();
        cases.push_back({"half paid, a staff user without a name", o});
        o = samples::order();
        o.customer->lastName.reset();
        cases.push_back({"a customer without a last name", o});
    }
    std::map<std::string, std::shared_ptr<const OrderDigest>> madeAtPut;
    {
        auto box = open();
        for (const Case &c : cases) {
            box.put(c.name, std::make_shared<Order>(c.order));
            const auto d = std::static_pointer_cast<const OrderDigest>(box.raw().digest(c.name));
            ASSERT_TRUE(d) << c.name;
            expectSame(*d, *OrderDigest::of(*box.get(c.name)), c.name);
            expectSame(*d->totals(), *OrderDigest::of(c.order)->totals(), c.name);
            madeAtPut[c.name] = d;
        }
    }
    // The order lists search the customer's name and last name, kept in the digest.
    const auto customer = [&](const char *name) {
        const std::string_view t = TextPool::shared().text(madeAtPut[name]->customerNameId());
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    };
    EXPECT_EQ(customer("the sample"), samples::order().customer->name + *samples::order().customer->lastName);
    EXPECT_EQ(customer("a customer without a last name"), samples::order().customer->name);
    EXPECT_EQ(customer("odd lines, no user, no numbers"), QString());
    // The board takes an order's calendar day from the digest: a UTC order date stays UTC.
    EXPECT_TRUE(madeAtPut["an order date meant in UTC"]->orderUtc());
    EXPECT_FALSE(madeAtPut["the sample"]->orderUtc());
    // The filter dialog takes the due dates' calendar days from it too.
    EXPECT_TRUE(madeAtPut["a due date meant in UTC"]->dueUtc());
    EXPECT_FALSE(madeAtPut["an order date meant in UTC"]->dueUtc());
    start();
    auto box = open();
    for (const Case &c : cases) {
        const auto d = std::static_pointer_cast<const OrderDigest>(box.raw().digest(c.name));
        ASSERT_TRUE(d) << c.name;
        expectSame(*d, *madeAtPut[c.name], c.name);
    }
    // The digests were read without decoding a single order.
    std::size_t encoded = 0;
    for (auto *n = box.raw().keystore().store().first(); n; n = yurn::IndexableSkipList::next(n))
        encoded += n->frame.isEncoded();
    EXPECT_EQ(encoded, cases.size());
}
