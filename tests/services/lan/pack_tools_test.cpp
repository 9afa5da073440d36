// Reading the order of a kept envelope's text: the texts read last are remembered, and a
// text is never taken for another of the same length, nor a text that does not read for
// one that does.

#include <gtest/gtest.h>

#include "models/order.h"
#include "services/lan/pack_tools.h"

namespace {

QString orderText(int table)
{
    Order o;
    o.orderId = QStringLiteral("order-1");
    o.tableNumber = table;
    o.billNumber = 14;
    return o.toJson();
}

TEST(PackToolsReading, EachTextGivesItsOwnOrderWhateverWasReadBefore)
{
    // Tables 10 to 29: texts of one length, differing in two digits; more of them than
    // are remembered.
    for (int round = 0; round < 2; ++round)
        for (int table = 10; table < 30; ++table) {
            SCOPED_TRACE(table);
            const std::optional<Order> read = PackTools::orderOfText(orderText(table));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->tableNumber, table);
            // Read again at once: the same order.
            EXPECT_EQ(PackTools::orderOfText(orderText(table))->tableNumber, table);
        }
    ASSERT_EQ(orderText(10).size(), orderText(11).size());
}

TEST(PackToolsReading, ATextThatDoesNotReadGivesNoneEveryTime)
{
    const QString good = orderText(12);
    QString bad = good;
    bad[0] = QLatin1Char('[');
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(PackTools::orderOfText(bad));
        ASSERT_TRUE(PackTools::orderOfText(good));
        EXPECT_EQ(PackTools::orderOfText(good)->tableNumber, 12);
    }
    EXPECT_FALSE(PackTools::orderOfText(QString()));
}

} // namespace
