// An order read from its stored bytes gives what decoding it whole gives: its date, its
// lines' ids, names, prices, quantities, discounts and taxes, its payments and its staff
// user's name, for orders in the current stored form and in older ones (lines kept whole
// with their price histories, fewer fields in another order).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "binary/binary_reader_impl.h"
#include "box/held_values.h"
#include "models/encoded_order.h"
#include "models/register_adapters.h"
#include "older_order_adapter.h"
#include "encoded_texts.h"
#include "record_samples.h"

namespace {

using encoded_texts::bytes;

void expectSame(const EncodedOrder &got, const Order &want, const std::string &name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.orderMicros, DateTimes::micros(want.orderDate));
    ASSERT_EQ(got.items.size(), want.items.size());
    for (qsizetype i = 0; i < want.items.size(); ++i) {
        const EncodedOrder::Line &g = got.items[i];
        const Item &w = want.items[i];
        EXPECT_EQ(std::string(g.itemId), bytes(w.itemId)) << i;
        EXPECT_EQ(std::string(g.itemName), bytes(w.itemName)) << i;
        EXPECT_EQ(g.sale, w.sale) << i;
        EXPECT_EQ(g.quantity, w.quantity) << i;
        EXPECT_EQ(g.discount, w.discount) << i;
        EXPECT_EQ(g.tax, w.tax) << i;
    }
    ASSERT_EQ(got.payments.size(), want.payments.size());
    for (qsizetype i = 0; i < want.payments.size(); ++i) {
        EXPECT_EQ(got.payments[i].amount, want.payments[i].amount) << i;
        EXPECT_EQ(bytes(got.payments[i].method), bytes(want.payments[i].method)) << i;
        EXPECT_EQ(got.payments[i].deliveryMicros, DateTimes::micros(want.payments[i].deliveryDate)) << i;
    }
    EXPECT_EQ(bytes(got.userName), want.user ? std::optional<std::string>(bytes(want.user->name)) : std::nullopt);
}

Item line(const QString &id, const QString &name, double sale, double quantity, std::optional<double> discount,
          std::optional<double> tax)
{
    Item i = samples::item();
    i.itemId = id;
    i.itemName = name;
    i.sale = sale;
    i.quantity = quantity;
    i.discount = discount;
    i.tax = tax;
    return i;
}

// Orders of every shape the sums meet.
std::vector<std::pair<std::string, Order>> cases()
{
    std::vector<std::pair<std::string, Order>> out;
    Order o = samples::order();
    out.emplace_back("the sample", o);
    o.items.clear();
    o.payments.clear();
    o.user.reset();
    out.emplace_back("no lines, no payments, no user", o);
    o = samples::order();
    o.items = {line(QStringLiteral("latte"), QStringLiteral("لاته"), 45000.5, 3, std::nullopt, std::nullopt),
               line(QString(), QStringLiteral("چای"), 0.1, 7, 12.5, 9), line(QString(), QString(), -3000, 1, 0, 0)};
    o.user->name.clear();
    out.emplace_back("odd lines, a user without a name", o);
    o = samples::order();
    o.payments = {samples::payment(), samples::payment(), samples::payment(), samples::payment()};
    o.payments[0].method = QStringLiteral("discount");
    o.payments[1].method.reset();
    o.payments[2].method = QStringLiteral("کارت");
    o.payments[3].amount = 0.3;
    o.payments[3].deliveryDate = DateTimes::local(1969, 12, 31, 23, 59, 59, 999);
    o.orderDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2026, 5, 1, 23, 30)), true);
    out.emplace_back("payments of every method, a UTC date", o);
    return out;
}

class EncodedOrderTest : public ::testing::Test
{
protected:
    ~EncodedOrderTest() override
    {
        if (engine)
            engine->closeAll();
    }
    void start(bool older)
    {
        if (engine)
            engine->closeAll();
        engine = std::make_unique<yurn::YurnImpl>();
        if (older)
            OlderOrderAdapter::registerWith(*engine);
        else
            RecordAdapters::registerAllAdapters(*engine);
    }
    yurn::Box<Order> open() { return engine->openBox<Order>("order_db", dir.path().toStdString()); }

    QTemporaryDir dir;
    std::unique_ptr<yurn::YurnImpl> engine;
};

} // namespace

TEST_F(EncodedOrderTest, ReadsWhatTheWholeOrderHoldsInEveryStoredForm)
{
    start(true);
    for (const auto &[name, order] : cases())
        open().put("older " + name, std::make_shared<Order>(order));
    start(false);
    for (const auto &[name, order] : cases())
        open().put("current " + name, std::make_shared<Order>(order));
    start(false);
    auto box = open();
    std::size_t read = 0;
    bool olderLinesKeepHistories = false;
    std::vector<std::uint8_t> scratch;
    yurn::forEachHeld(box.raw(), [&](const yurn::Key &key, const yurn::HeldValue &inBox) {
        const yurn::HeldValue held = yurn::loadHeld(inBox, scratch); // read from the box file
        EXPECT_TRUE(inBox.isStored());
        if (!held.encoded)
            return true;
        yurn::BinaryReaderImpl reader(held.encoded, held.size, held.registry);
        const std::shared_ptr<Order> whole = reader.read().asObject<Order>();
        EncodedOrder lean;
        EXPECT_TRUE(lean.read(held.encoded, held.size, held.registry)) << key.toString();
        expectSame(lean, *whole, key.toString());
        // Each line's texts alone.
        for (int i = 0; i <= whole->items.size(); ++i) {
            EncodedOrder::LineTexts texts;
            const bool found = EncodedOrder::lineTexts(held.encoded, held.size, held.registry, i, texts);
            EXPECT_EQ(found, i < whole->items.size()) << key.toString() << " line " << i;
            if (found) {
                EXPECT_EQ(std::string(texts.itemName), bytes(whole->items[i].itemName));
                EXPECT_EQ(std::string(texts.unit), bytes(whole->items[i].unit));
                EXPECT_EQ(std::string(texts.category), bytes(whole->items[i].category));
            }
        }
        if (!whole->items.isEmpty() && whole->items[0].saleHistory)
            olderLinesKeepHistories = true;
        ++read;
        return true;
    });
    EXPECT_EQ(read, 2 * cases().size());
    EXPECT_TRUE(olderLinesKeepHistories);
}

TEST_F(EncodedOrderTest, RefusesBytesThatHoldNoOrder)
{
    start(false);
    auto payments = engine->openBox<Payment>("expense_db", dir.path().toStdString());
    payments.put("p", std::make_shared<Payment>(samples::payment()));
    start(false);
    payments = engine->openBox<Payment>("expense_db", dir.path().toStdString());
    int visits = 0;
    std::vector<std::uint8_t> scratch;
    yurn::forEachHeld(payments.raw(), [&](const yurn::Key &, const yurn::HeldValue &inBox) {
        const yurn::HeldValue held = yurn::loadHeld(inBox, scratch); // read from the box file
        ++visits;
        EncodedOrder lean;
        EXPECT_FALSE(lean.read(held.encoded, held.size, held.registry));
        EXPECT_FALSE(lean.read(held.encoded, 1, held.registry));
        return true;
    });
    EXPECT_EQ(visits, 1);
}
