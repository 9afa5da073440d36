#include "screens/bill_screen/services/bill_list_index.h"

#include "common/pdf/invoice_figures.h"

#include <algorithm>

#include "binary/encoded_fields.h"
#include "box/box.h"
#include "box/held_values.h"
#include "constants/money_rule.h"
#include "models/encoded_bill.h"
#include "models/encoded_reading.h"
#include "models/payment.h"
#include "models/user.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "services/kept_rows_impl.h"
#include "services/yurn_boxes.h"

namespace {

using namespace EncodedReading;

QString textOf(std::string_view t) { return QString::fromUtf8(t.data(), qsizetype(t.size())); }

// The counterparty's name and last name from the user record of field 15.
bool readUser(yurn::EncodedFields &f, QString &name, QString &lastName)
{
    if (f.type() == kNull)
        return true;
    if (f.type() != recordByte(UserAdapter::id))
        return false;
    bool ok = true, hasName = false;
    f.visitRecord([&](yurn::EncodedFields &user) {
        std::optional<std::string_view> text;
        while (ok && user.next(fields({0, 15}))) {
            ok = optText(user, text);
            if (!ok)
                break;
            if (user.number() == 0) {
                ok = text.has_value();
                hasName = ok;
                if (ok)
                    name = textOf(*text);
            } else {
                lastName = text ? textOf(*text) : QString();
            }
        }
    });
    return ok && hasName;
}

// The row of a bill from its stored bytes; false when they hold a field in a form only
// the bill's own reading takes (the bill is decoded then).
bool readRow(const yurn::Key &key, const yurn::HeldValue &v, BillListRow &row)
{
    EncodedBill sums;
    if (!sums.read(v.encoded, v.size, v.registry))
        return false;
    row = BillListRow();
    row.key = key;
    row.type = sums.type ? textOf(*sums.type) : QStringLiteral("sale");
    row.preBill = sums.preBill.value_or(false);
    row.returned = sums.isReturned.value_or(false);
    row.billMicros = sums.billMicros;
    row.due = sums.purchasesSum();
    row.paid = sums.paidSum();
    QString name, lastName;
    bool ok = true, hasModified = false;
    try {
        yurn::EncodedFields f(v.encoded + 1, v.size - 1, v.registry, v.encoded[0]);
        while (ok && f.next(fields({1, 3, 10, 11, 12, 15}))) {
            switch (f.number()) {
            case 1:
                if (f.type() == kInt)
                    row.billNumber = f.value().asInt();
                else
                    ok = f.type() == kNull;
                break;
            case 3: row.description = textOf(f.text()); break;
            case 10: {
                std::optional<std::string_view> id;
                ok = optText(f, id);
                row.billId = id ? textOf(*id) : QString();
                break;
            }
            case 11:
                // a bill without a change date takes the moment it is read: left to its own reading
                ok = f.type() != kNull && micros(f, row.modifiedMicros);
                hasModified = ok;
                break;
            case 12:
                if (f.type() != kNull) {
                    std::int64_t due = 0;
                    ok = micros(f, due);
                    row.dueMicros = due;
                }
                break;
            case 15: ok = readUser(f, name, lastName); break;
            default: break;
            }
        }
    } catch (const std::exception &) {
        return false;
    }
    if (!ok || !hasModified)
        return false;
    row.customerName = name + QLatin1Char(' ') + lastName;
    row.searchName = BillTools::folded(name + lastName);
    return true;
}

// The row of the held value: from its bytes (loaded), or from the decoded bill.
std::shared_ptr<BillListRow> freshRowOf(const yurn::Key &key, const yurn::HeldValue &v)
{
    if (v.decoded) {
        if (!v.decoded->isObjectOf<Bill>())
            return nullptr;
        const auto bill = v.decoded->asObject<Bill>();
        return bill ? std::make_shared<BillListRow>(BillListRow::of(key, *bill)) : nullptr;
    }
    if (!v.isStored() || v.inFile)
        return nullptr;
    auto row = std::make_shared<BillListRow>();
    if (readRow(key, v, *row))
        return row;
    try {
        const auto bill = yurn::decodeHeldAs<Bill>(v);
        return bill ? std::make_shared<BillListRow>(BillListRow::of(key, *bill)) : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace

QString BillListIndex::TextPool::shared(const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto at = texts_.constFind(text);
    if (at != texts_.constEnd())
        return *at;
    texts_.insert(text);
    return text;
}

std::shared_ptr<const BillListRow> BillListIndex::rowOf(const yurn::Key &key, const yurn::HeldValue &v)
{
    std::shared_ptr<BillListRow> row = freshRowOf(key, v);
    if (row) {
        // Many bills have the same type and counterparty: their rows share one copy of
        // each of these texts (kept while the index is, a few per counterparty).
        row->type = texts_.shared(row->type);
        row->customerName = texts_.shared(row->customerName);
        row->searchName = texts_.shared(row->searchName);
    }
    return row;
}

BillListRow BillListRow::of(const yurn::Key &key, const Bill &bill)
{
    BillListRow r;
    r.key = key;
    r.billId = bill.billId;
    r.type = bill.type.value_or(QStringLiteral("sale"));
    r.preBill = BillTools::isPreBill(bill);
    r.returned = BillTools::isReturn(bill);
    r.billNumber = bill.billNumber;
    const User u = bill.customer();
    r.customerName = u.fullName();
    r.searchName = BillTools::folded(u.name + u.lastName.value_or(QString()));
    r.description = bill.description;
    r.due = bill.purchasesSum();
    r.paid = bill.paidSum();
    r.billMicros = DateTimes::micros(bill.billDate);
    r.modifiedMicros = bill.modifiedDate ? DateTimes::micros(*bill.modifiedDate) : 0;
    if (bill.dueDate)
        r.dueMicros = DateTimes::micros(*bill.dueDate);
    return r;
}

double BillListRow::owed() const { return MoneyRule::owed(due, paid); }

double BillListRow::balance() const { return InvoiceFigures::balanceOf(owed(), returned); }

BillListIndex::BillListIndex()
    : kept_([this](const yurn::BoxImpl &, const yurn::Key &key, const yurn::HeldValue &v) { return rowOf(key, v); })
{
}
BillListIndex::~BillListIndex() = default;

BillListIndex &BillListIndex::shared()
{
    static BillListIndex index;
    return index;
}

const BillListIndex::Rows &BillListIndex::refresh()
{
    return kept_.refresh(YurnBoxes::isOpen(YurnBoxes::billDb) ? YurnBoxes::getBills().impl() : nullptr);
}

std::shared_ptr<Bill> BillListIndex::billOf(const yurn::Key &key)
{
    if (!YurnBoxes::isOpen(YurnBoxes::billDb))
        return nullptr;
    const yurn::Box<Bill> box = YurnBoxes::getBills();
    yurn::HeldValue held;
    try {
        if (!yurn::heldValue(box.raw(), key, held))
            return nullptr;
        if (held.decoded || !held.isStored())
            return box.get(key);
        return yurn::decodeHeldAs<Bill>(held);
    } catch (const std::exception &) {
        kept_rows::reportUnreadable(box.raw(), {key});
        return nullptr;
    }
}
