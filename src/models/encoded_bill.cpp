/*
 * Walks a bill's stored bytes once to fill the members, then works out the bill's sums from those
 * members alone. The walk hands the elements of the three lists to readLine, readPayment and
 * readService, and a refusal by one of them, or an exception, refuses the whole bill. The sum
 * methods do no checking of their own, so they mean something only after read has returned true.
 * The payment methods they compare are views, so the bytes must still be there when the sums are
 * taken. lineTexts stands apart: it is static and makes its own pass for a single line.
 */
#include "models/encoded_bill.h"

#include "models/bill.h"
#include "models/encoded_reading.h"
#include "models/expense_item.h"
#include "models/payment.h"
#include "models/purchase.h"
#include "models/user.h"

namespace {

using namespace EncodedReading;

// The fields read here, by the numbers BillAdapter, PurchaseAdapter and PaymentAdapter
// write them under.
constexpr std::uint64_t kBillFields = fields({0, 2, 3, 9, 15, 16, 18, 19, 20});
// One bit per field number. A case added to the switch in readLine needs its number here too, or
// the walk will not stop at it.
constexpr std::uint64_t kLineFields = fields({0, 2, 4, 9, 10, 11, 12, 14, 15});
// Bits 0 and 1 are set, so the mask is 3.
constexpr std::uint64_t kPaymentFields = fields({0, 1});

// No field is required here: an absent one leaves the default, so a line without a quantity counts
// as 0 pieces. Only a wrong record type or a wrong kind of value refuses the line.
bool readLine(yurn::EncodedFields &f, EncodedBill::Line &line)
{
    if (f.recordType() != recordByte(PurchaseAdapter::id))
        return false;
    // Both are reused from field to field. A successful optText or optNumber sets or empties its
    // target, so no value is carried over from the field before.
    std::optional<std::string_view> text;
    std::optional<double> number;
    while (f.next(kLineFields)) {
        switch (f.number()) {
        case 0:
            if (!optText(f, text))
                return false;
            line.wareName = text.value_or(std::string_view());
            break;
        case 2:
        case 4:
        case 9:
        case 10:
            // Null counts as 0 for these four. Number 10 has no test of its own in the chain
            // below, so another case label added above would land in tax unless it gets its own
            // arm.
            if (!optNumber(f, number))
                return false;
            (f.number() == 2 ? line.price : f.number() == 4 ? line.quantity : f.number() == 9 ? line.discount : line.tax) =
                number.value_or(0);
            break;
        case 11:
            // Sale and cost stay optional, because effectivePrice must tell a price of 0 from no
            // price at all.
            if (!optNumber(f, line.sale))
                return false;
            break;
        case 12:
            if (!optNumber(f, line.cost))
                return false;
            break;
        case 14:
            if (!optFlag(f, line.isCost))
                return false;
            break;
        case 15:
            if (!optText(f, line.wareId))
                return false;
            break;
        default: break;
        }
    }
    return true;
}

// A service's signed amount; its title, amount and addition flag are required.
bool readService(yurn::EncodedFields &f, double &signedAmount)
{
    if (f.recordType() != recordByte(ExpenseItemAdapter::id))
        return false;
    bool title = false, hasAmount = false, hasFlag = false, addition = false;
    double amount = 0;
    // With this mask the last branch can only be field 5, the addition flag.
    while (f.next(fields({1, 2, 5}))) {
        if (f.number() == 1) {
            title = f.type() == kText;
            if (!title)
                return false;
        } else if (f.number() == 2) {
            hasAmount = isNumber(f);
            if (!hasAmount)
                return false;
            amount = f.numberValue();
        } else {
            std::optional<bool> flag;
            // optFlag accepts null, so the second test is what refuses it: without the flag the
            // sign of the amount is unknown.
            if (!optFlag(f, flag) || !flag)
                return false;
            hasFlag = true;
            addition = *flag;
        }
    }
    // An amount of 50 with the flag false becomes -50. The value is written even when a required
    // field is missing, so it counts only with a true result.
    signedAmount = addition ? amount : -amount;
    return title && hasAmount && hasFlag;
}

bool readPayment(yurn::EncodedFields &f, EncodedBill::Payment &payment)
{
    if (f.recordType() != recordByte(PaymentAdapter::id))
        return false;
    // Only the amount is required. A payment whose method is absent or null is accepted and later
    // matches nothing in methodSum.
    bool amount = false;
    while (f.next(kPaymentFields)) {
        if (f.number() == 0) {
            if (!isNumber(f))
                return false;
            payment.amount = f.numberValue();
            amount = true;
        } else if (!optText(f, payment.method)) {
            return false;
        }
    }
    return amount;
}

// A list of records, none when the field holds null.
template <class Read>
bool optRecords(yurn::EncodedFields &f, Read read)
{
    if (f.type() == kNull)
        return true;
    bool ok = true;
    // The callback cannot stop the iteration, but once a record has failed, read is not called for
    // the later ones. A bad record in the middle therefore leaves the list filled up to and
    // including that record.
    return f.forEachRecord([&](yurn::EncodedFields &record) { ok = ok && read(record); }) && ok;
}

} // namespace

double EncodedBill::Line::effectivePrice() const
{
    // A missing isCost means the sale price. Only the chosen one is tried before the plain price:
    // with isCost true, sale 12, no cost and price 10, the result is 10.
    const std::optional<double> chosen = isCost.value_or(false) ? cost : sale;
    return chosen ? *chosen : price;
}

// Price times quantity over the lines, before any line discount or tax.
double EncodedBill::waresSum() const
{
    double total = 0;
    for (const Line &p : purchases)
        total += p.effectivePrice() * p.quantity;
    return total;
}

// The amounts carry their sign already, so 50 and -20 give 30.
double EncodedBill::servicesSum() const
{
    double total = 0;
    for (double s : services)
        total += s;
    return total;
}

double EncodedBill::purchasesSum() const
{
    double total = 0;
    for (const Line &p : purchases) {
        // Discount and tax are both percents of this undiscounted sum. Two pieces at 50 with 10
        // percent discount and 5 percent tax give 100 - 10 + 5 = 95.
        const double sum = p.effectivePrice() * p.quantity;
        total += sum - p.discount / 100 * sum + p.tax / 100 * sum;
    }
    return total + servicesSum();
}

// Entries with the discount method or an unlisted one are left out. The order of the terms can
// change the last bits of a floating-point total, so keep it equal to Bill's.
double EncodedBill::paymentsSum() const { return atmSum() + cashSum() + chequeSum() + cardSum(); }

// A discount on the whole bill is kept among the payments under its own method, so the same scan
// finds it.
double EncodedBill::billDiscount() const { return methodSum(PayMethod::discount); }

// The bill discount counts as paid: 90 in cash and a discount of 10 give 100.
double EncodedBill::paidSum() const { return paymentsSum() + billDiscount(); }

// Joins the bill's own discount with those of the lines: a discount entry of 5 and one line of 100
// at 10 percent give 15.
double EncodedBill::discountSum() const
{
    double lines = 0;
    for (const Line &p : purchases)
        lines += p.discount / 100 * (p.effectivePrice() * p.quantity);
    return methodSum(PayMethod::discount) + lines;
}

// Tax is taken on the sum before discount, as in purchasesSum.
double EncodedBill::taxSum() const
{
    double total = 0;
    for (const Line &p : purchases)
        total += p.tax / 100 * (p.effectivePrice() * p.quantity);
    return total;
}

double EncodedBill::methodSum(const QString &method) const
{
    // The methods are ASCII: equal as Latin-1 only when the bytes are the same.
    double total = 0;
    // A payment without a method is skipped before its text is touched, since an empty optional
    // must not be dereferenced. The Latin-1 view spares a QString for each payment.
    for (const Payment &p : payments)
        if (p.method && method == QLatin1StringView(p.method->data(), qsizetype(p.method->size())))
            total += p.amount;
    return total;
}

double EncodedBill::cashSum() const { return methodSum(PayMethod::cash); }

double EncodedBill::atmSum() const { return methodSum(PayMethod::atm); }

double EncodedBill::cardSum() const { return methodSum(PayMethod::card); }

double EncodedBill::chequeSum() const { return methodSum(PayMethod::cheque); }

bool EncodedBill::read(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry)
{
    // Refused before anything is cleared, so the members still hold the result of an earlier read.
    if (size < 2 || data[0] != recordByte(BillAdapter::id))
        return false;
    // One object can read many bills in turn, so the previous values are dropped. billMicros needs
    // no reset, because a true result requires that the date was read.
    purchases.clear();
    payments.clear();
    services.clear();
    type.reset();
    preBill.reset();
    isReturned.reset();
    userName.reset();
    bool ok = true, hasDate = false, hasDescription = false;
    try {
        yurn::EncodedFields f(data + 1, size - 1, registry, data[0]);
        while (ok && f.next(kBillFields)) {
            switch (f.number()) {
            case 0:
                // Should the field come twice, the later list replaces the earlier one instead of
                // being counted on top of it.
                purchases.clear();
                ok = optRecords(f, [&](yurn::EncodedFields &record) {
                    Line line;
                    const bool read = readLine(record, line);
                    // Appended whether or not it could be read, so after a false result the lists
                    // must not be summed.
                    purchases.append(line);
                    return read;
                });
                break;
            case 2:
                payments.clear();
                ok = optRecords(f, [&](yurn::EncodedFields &record) {
                    Payment payment;
                    const bool read = readPayment(record, payment);
                    payments.append(payment);
                    return read;
                });
                break;
            case 3: // required, though not read here
                hasDescription = f.type() == kText;
                ok = hasDescription;
                break;
            case 9: // a bill without a date takes the moment it is read: left to its own reading
                ok = f.type() != kNull && micros(f, billMicros);
                hasDate = ok;
                break;
            // Null leaves no name, but a user record without a name text refuses the bill.
            case 15: ok = optUserName(f, recordByte(UserAdapter::id), userName); break;
            case 16: ok = optText(f, type); break;
            case 18: ok = optFlag(f, preBill); break;
            case 19:
                services.clear();
                ok = optRecords(f, [&](yurn::EncodedFields &record) {
                    double amount = 0;
                    const bool read = readService(record, amount);
                    services.append(amount);
                    return read;
                });
                break;
            case 20: ok = optFlag(f, isReturned); break;
            default: break;
            }
        }
    } catch (const std::exception &) {
        // Bytes that make the walk throw end in the same false as a refused field, so callers have
        // one failure to handle.
        return false;
    }
    // The flags catch required fields that never came. The lists are not required: a bill without
    // them reads as one with no lines, payments or services.
    return ok && hasDate && hasDescription;
}

bool EncodedBill::lineTexts(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, int line,
                            LineTexts &texts)
{
    return visitListRecord(data, size, registry, recordByte(BillAdapter::id), 0, line, recordByte(PurchaseAdapter::id),
                           [&](yurn::EncodedFields &purchase) {
                               // Cleared in the callback, because a repeated list field brings
                               // another visit and nothing of the earlier one may remain. If no
                               // line is visited, the caller's texts stay as they were.
                               texts = {};
                               std::optional<std::string_view> text;
                               // A null name or unit becomes an empty view and does not fail the
                               // line.
                               while (purchase.next(fields({0, 1}))) {
                                   if (!optText(purchase, text))
                                       return false;
                                   (purchase.number() == 0 ? texts.wareName : texts.unit) = text.value_or(std::string_view());
                               }
                               return true;
                           });
}
