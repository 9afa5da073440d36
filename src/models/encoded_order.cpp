/*
 * Fills the members from an order's stored bytes in a single pass. read checks the type byte and
 * steps past it, while the readFields overloads start behind it; all of them end in readOrder,
 * which walks the fields and gives lines and payments to readLine and readPayment. A refused field
 * stops the walk, and the members may then be partly filled, so they count only after a true
 * result. lineTexts uses none of this state and looks up one line by its index.
 */
#include "models/encoded_order.h"

#include "models/encoded_reading.h"
#include "models/item.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/user.h"

namespace {

using namespace EncodedReading;

// The fields an order line's reading requires, of those read here (a repeated number
// counts once: the last value is the one read).
enum Seen : unsigned { seenName = 1, seenSale = 2, seenId = 4, seenQuantity = 8 };

// The fields read here, by the numbers OrderAdapter, ItemAdapter, PaymentAdapter and
// UserAdapter write them under: of an order, of its lines, of its payments, of its user.
constexpr std::uint64_t kOrderFields = fields({0, 2, 5, 13});
// Number 33 is the reason the mask must be 64 bits wide.
constexpr std::uint64_t kLineFields = fields({0, 4, 8, 12, 13, 33});
constexpr std::uint64_t kPaymentFields = fields({0, 1, 3});

// Name, sale, id and quantity must be there and not null. Discount and tax may be absent or null
// and are then left empty.
bool readLine(yurn::EncodedFields &f, EncodedOrder::Line &line)
{
    if (f.recordType() != recordByte(ItemAdapter::id))
        return false;
    unsigned seen = 0;
    std::optional<std::string_view> text;
    while (f.next(kLineFields)) {
        switch (f.number()) {
        case 0:
            // optText lets null pass, so the test of text is what refuses a null name.
            if (!optText(f, text) || !text)
                return false;
            line.itemName = *text;
            seen |= seenName;
            break;
        case 4:
            if (!isNumber(f))
                return false;
            line.sale = f.numberValue();
            seen |= seenSale;
            break;
        case 8:
            if (!optText(f, text) || !text)
                return false;
            line.itemId = *text;
            seen |= seenId;
            break;
        case 12:
            if (!isNumber(f))
                return false;
            line.quantity = f.numberValue();
            seen |= seenQuantity;
            break;
        case 13:
            if (!optNumber(f, line.discount))
                return false;
            break;
        case 33:
            if (!optNumber(f, line.tax))
                return false;
            break;
        default: break;
        }
    }
    // The four bits add up to 15. A line without its sale price ends at 13 and is refused.
    return seen == (seenName | seenSale | seenId | seenQuantity);
}

bool readPayment(yurn::EncodedFields &f, EncodedOrder::Payment &payment)
{
    if (f.recordType() != recordByte(PaymentAdapter::id))
        return false;
    // Unlike the method, the amount and the delivery date are required.
    bool amount = false, date = false;
    while (f.next(kPaymentFields)) {
        switch (f.number()) {
        case 0:
            if (!isNumber(f))
                return false;
            payment.amount = f.numberValue();
            amount = true;
            break;
        case 1:
            if (!optText(f, payment.method))
                return false;
            break;
        case 3:
            if (!micros(f, payment.deliveryMicros))
                return false;
            date = true;
            break;
        default: break;
        }
    }
    return amount && date;
}

} // namespace

bool EncodedOrder::read(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry)
{
    // Two bytes are the least that leave one for the fields after the type byte.
    if (size < 2 || data[0] != recordByte(OrderAdapter::id))
        return false;
    return readFields(data + 1, size - 1, registry);
}

bool EncodedOrder::readFields(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry)
{
    // The null pointer makes readOrder stop only at the fields it reads itself.
    return readOrder(data, size, registry, nullptr);
}

bool EncodedOrder::readFields(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry,
                              const std::function<void(yurn::EncodedFields &)> &other)
{
    // The callback must hold something callable: an empty one throws std::bad_function_call, which
    // readOrder turns into false.
    return readOrder(data, size, registry, &other);
}

bool EncodedOrder::readOrder(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry,
                             const std::function<void(yurn::EncodedFields &)> *other)
{
    if (size < 1)
        return false;
    // Leftovers of an earlier order are dropped. orderMicros is left alone, as a true result
    // requires a new date.
    items.clear();
    payments.clear();
    userName.reset();
    bool ok = true, hasItems = false, hasPayments = false, hasDate = false;
    try {
        // The type byte is no longer in the data at this point, so it is supplied from the
        // adapter's id.
        yurn::EncodedFields f(data, size, registry, recordByte(OrderAdapter::id));
        // With a callback the walk stops at every field, since the caller may want numbers outside
        // kOrderFields; without one the mask lets it pass over them.
        while (ok && (other ? f.next() : f.next(kOrderFields))) {
            switch (f.number()) {
            case 0:
                // A repeated field starts the list again, so lines are not counted twice.
                items.clear();
                hasItems = f.forEachRecord([&](yurn::EncodedFields &line) {
                    Line l;
                    // After one bad line the later ones are not read, yet each is still appended
                    // with default values; the false result tells the caller to ignore them.
                    ok = ok && readLine(line, l);
                    items.append(l);
                });
                ok = ok && hasItems;
                break;
            case 2:
                payments.clear();
                hasPayments = f.forEachRecord([&](yurn::EncodedFields &payment) {
                    Payment p;
                    ok = ok && readPayment(payment, p);
                    payments.append(p);
                });
                ok = ok && hasPayments;
                break;
            case 5:
                ok = micros(f, orderMicros);
                hasDate = ok;
                break;
            case 13:
                ok = optUserName(f, recordByte(UserAdapter::id), userName);
                break;
            default: break;
            }
            // A field refused above never reaches the callback, while a field without a case here
            // does.
            if (ok && other)
                (*other)(f);
        }
    } catch (const std::exception &) {
        return false;
    }
    // Both lists and the date must have come; the user may be absent.
    return ok && hasItems && hasPayments && hasDate;
}

bool EncodedOrder::lineTexts(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, int line,
                             LineTexts &texts)
{
    return visitListRecord(data, size, registry, recordByte(OrderAdapter::id), 0, line, recordByte(ItemAdapter::id),
                           [&](yurn::EncodedFields &item) {
                               // texts needs no clearing, because a true result means all three
                               // were written. After false it may hold only some of them.
                               unsigned seen = 0;
                               std::optional<std::string_view> text;
                               while (item.next(fields({0, 1, 2}))) {
                                   if (!optText(item, text) || !text)
                                       return false;
                                   (item.number() == 0 ? texts.itemName : item.number() == 1 ? texts.unit : texts.category) = *text;
                                   // Fields 0, 1 and 2 set the bits 1, 2 and 4. Name and category
                                   // without a unit give 5, not 7, and the line is refused.
                                   seen |= 1u << item.number();
                               }
                               return seen == 7;
                           });
}
