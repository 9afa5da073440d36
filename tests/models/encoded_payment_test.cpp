// An expense or income read from its stored bytes gives the amount, method, date and type
// of the payment decoded whole.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "binary/binary_reader_impl.h"
#include "box/held_values.h"
#include "encoded_texts.h"
#include "models/encoded_payment.h"
#include "models/register_adapters.h"
#include "record_samples.h"

using encoded_texts::bytes;

TEST(EncodedPaymentTest, ReadsWhatTheWholePaymentHolds)
{
    std::vector<std::pair<std::string, Payment>> cases;
    Payment p = samples::payment();
    cases.emplace_back("the sample", p);
    p.method.reset();
    p.type = QStringLiteral("sale");
    p.amount = -2500.5;
    p.deliveryDate = DateTimes::local(1969, 12, 31, 23, 59, 59, 999);
    cases.emplace_back("an income without a method, before 1970", p);
    p.type.reset();
    p.method = QStringLiteral("کارت");
    cases.emplace_back("no type, a method in Persian", p);
    QTemporaryDir dir;
    {
        yurn::YurnImpl engine;
        RecordAdapters::registerAllAdapters(engine);
        auto box = engine.openBox<Payment>("expense_db", dir.path().toStdString());
        for (const auto &[name, payment] : cases)
            box.put(name, std::make_shared<Payment>(payment));
        engine.closeAll();
    }
    yurn::YurnImpl engine;
    RecordAdapters::registerAllAdapters(engine);
    auto box = engine.openBox<Payment>("expense_db", dir.path().toStdString());
    std::size_t read = 0;
    std::vector<std::uint8_t> scratch;
    yurn::forEachHeld(box.raw(), [&](const yurn::Key &key, const yurn::HeldValue &inBox) {
        const yurn::HeldValue held = yurn::loadHeld(inBox, scratch); // read from the box file
        SCOPED_TRACE(key.toString());
        EXPECT_TRUE(inBox.isStored());
        if (!held.encoded)
            return true;
        yurn::BinaryReaderImpl reader(held.encoded, held.size, held.registry);
        const std::shared_ptr<Payment> whole = reader.read().asObject<Payment>();
        EncodedPayment lean;
        EXPECT_TRUE(lean.read(held.encoded, held.size, held.registry));
        EXPECT_EQ(lean.amount, whole->amount);
        EXPECT_EQ(bytes(lean.method), bytes(whole->method));
        EXPECT_EQ(lean.deliveryMicros, DateTimes::micros(whole->deliveryDate));
        EXPECT_EQ(bytes(lean.type), bytes(whole->type));
        read += 1;
        return true;
    });
    EXPECT_EQ(read, cases.size());
}
