// A bill read from its stored bytes gives the sums, lines, services and payments of the
// bill decoded whole.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "binary/binary_reader_impl.h"
#include "box/held_values.h"
#include "models/encoded_bill.h"
#include "models/register_adapters.h"
#include "encoded_texts.h"
#include "record_samples.h"

namespace {

using encoded_texts::bytes;

void expectSame(const EncodedBill &got, const Bill &want, const std::string &name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.billMicros, DateTimes::micros(want.billDate));
    EXPECT_EQ(bytes(got.type), bytes(want.type));
    EXPECT_EQ(got.preBill, want.preBill);
    EXPECT_EQ(got.isReturned, want.isReturned);
    EXPECT_EQ(bytes(got.userName), want.user ? bytes(std::optional<QString>(want.user->name)) : std::nullopt);
    EXPECT_EQ(got.waresSum(), want.waresSum());
    EXPECT_EQ(got.servicesSum(), want.servicesSum());
    EXPECT_EQ(got.discountSum(), want.discountSum());
    EXPECT_EQ(got.taxSum(), want.taxSum());
    EXPECT_EQ(got.cashSum(), want.cashSum());
    EXPECT_EQ(got.atmSum(), want.atmSum());
    EXPECT_EQ(got.cardSum(), want.cardSum());
    EXPECT_EQ(got.chequeSum(), want.chequeSum());
    ASSERT_EQ(got.purchases.size(), want.purchases.size());
    for (qsizetype i = 0; i < want.purchases.size(); ++i) {
        const EncodedBill::Line &g = got.purchases[i];
        const Purchase &w = want.purchases[i];
        EXPECT_EQ(bytes(g.wareId), bytes(w.wareId)) << i;
        EXPECT_EQ(std::string(g.wareName), w.wareName.toStdString()) << i;
        EXPECT_EQ(g.effectivePrice(), w.effectivePrice()) << i;
        EXPECT_EQ(g.quantity, w.quantity) << i;
        EXPECT_EQ(g.discount, w.discount) << i;
        EXPECT_EQ(g.tax, w.tax) << i;
    }
}

// Bills of every shape the sums meet, and whether they are read from their bytes.
std::vector<std::tuple<std::string, Bill, bool>> cases()
{
    std::vector<std::tuple<std::string, Bill, bool>> out;
    Bill b = samples::bill();
    out.emplace_back("the sample, with a service", b, true);
    b.services.append(samples::expenseItem());
    b.services[1].isAddition = !b.services[0].isAddition;
    b.services[1].amount = 1234.5;
    out.emplace_back("a service added, one taken off", b, true);
    b.services.clear();
    out.emplace_back("the sample without services", b, true);
    b.purchases[0].isCost.reset();
    b.purchases[0].sale.reset();
    b.purchases[1].wareId.reset();
    b.purchases[1].discount = 12.5;
    b.payments = {samples::payment(), samples::payment(), samples::payment()};
    b.payments[0].method = QStringLiteral("discount");
    b.payments[1].method.reset();
    b.payments[2].method = QStringLiteral("cheque");
    b.type.reset();
    b.preBill.reset();
    b.isReturned.reset();
    b.user.reset();
    out.emplace_back("priced lines, every method, nothing optional", b, true);
    b = samples::bill();
    b.services.clear();
    b.purchases.clear();
    b.payments.clear();
    b.preBill = true;
    b.type = QStringLiteral("cost");
    out.emplace_back("an empty pre-bill", b, true);
    return out;
}

} // namespace

TEST(EncodedBillTest, ReadsWhatTheWholeBillHolds)
{
    QTemporaryDir dir;
    {
        yurn::YurnImpl engine;
        RecordAdapters::registerAllAdapters(engine);
        auto box = engine.openBox<Bill>("bill_db", dir.path().toStdString());
        for (const auto &[name, bill, read] : cases())
            box.put(name, std::make_shared<Bill>(bill));
        engine.closeAll();
    }
    yurn::YurnImpl engine;
    RecordAdapters::registerAllAdapters(engine);
    auto box = engine.openBox<Bill>("bill_db", dir.path().toStdString());
    std::map<std::string, bool> expected;
    for (const auto &[name, bill, read] : cases())
        expected[name] = read;
    std::size_t visits = 0;
    std::vector<std::uint8_t> scratch;
    yurn::forEachHeld(box.raw(), [&](const yurn::Key &key, const yurn::HeldValue &inBox) {
        const yurn::HeldValue held = yurn::loadHeld(inBox, scratch); // read from the box file
        ++visits;
        EXPECT_TRUE(inBox.isStored());
        if (!held.encoded)
            return true;
        yurn::BinaryReaderImpl reader(held.encoded, held.size, held.registry);
        const std::shared_ptr<Bill> whole = reader.read().asObject<Bill>();
        EncodedBill lean;
        const bool read = lean.read(held.encoded, held.size, held.registry);
        EXPECT_EQ(read, expected[key.toString()]) << key.toString();
        if (read)
            expectSame(lean, *whole, key.toString());
        // Each line's texts alone.
        for (int i = 0; i <= whole->purchases.size(); ++i) {
            EncodedBill::LineTexts texts;
            const bool found = EncodedBill::lineTexts(held.encoded, held.size, held.registry, i, texts);
            EXPECT_EQ(found, i < whole->purchases.size()) << key.toString() << " line " << i;
            if (found) {
                EXPECT_EQ(std::string(texts.wareName), whole->purchases[i].wareName.toStdString());
                EXPECT_EQ(std::string(texts.unit), whole->purchases[i].unit.toStdString());
            }
        }
        return true;
    });
    EXPECT_EQ(visits, cases().size());
}
