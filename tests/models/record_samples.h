#pragma once

// Fully filled records for the round-trip tests, and helpers to code them through the
// engine's writer and reader.
#include <memory>
#include <span>
#include <vector>

#include "binary/binary_reader_impl.h"
#include "binary/binary_writer_impl.h"
#include "models/bill.h"
#include "models/bug.h"
#include "models/category.h"
#include "models/device.h"
#include "models/invoice_print_model.h"
#include "models/item.h"
#include "models/note.h"
#include "models/notice.h"
#include "models/order.h"
#include "models/print_settings.h"
#include "models/raw_ware.h"
#include "models/server_models/db.h"
#include "models/server_models/pack.h"
#include "models/shop.h"
#include "models/user.h"
#include "registry/yurn.h"

namespace samples {

// A local date-time with whole milliseconds (what a box keeps).
DateTime at(int day, int hour = 10, int minute = 20, int second = 30, int ms = 0);

PriceHistory priceHistory();
RawWare rawWare();
Item item();
Payment payment();
User user();
Purchase purchase();
ExpenseItem expenseItem();
Bill bill();
Order order();
Shop shop();
Category category();
Note note();
Notice notice();
Bug bug();
Device device();
Pack pack();
DB db();
PrintSettings printSettings();
InvoicePrintModel invoicePrintModel();

// A record as a box gives it back: an order keeps its lines without price histories,
// also inside a backup record.
template <class T>
T storedForm(const T &record)
{
    return record;
}
Order storedForm(const Order &order);
DB storedForm(const DB &db);

} // namespace samples

// An engine with every record adapter registered, for coding records in memory.
class CodingEngine
{
public:
    CodingEngine();
    yurn::YurnImpl &engine() { return *engine_; }

    std::vector<std::uint8_t> encode(const yurn::Value &value) const;
    yurn::Value decode(const std::vector<std::uint8_t> &bytes) const;

    template <class T>
    std::vector<std::uint8_t> encodeRecord(const T &record) const
    {
        return encode(yurn::Value::object(std::make_shared<T>(record)));
    }
    template <class T>
    T roundTrip(const T &record) const
    {
        return *decode(encodeRecord(record)).template asObject<T>();
    }

private:
    std::unique_ptr<yurn::YurnImpl> engine_;
};
