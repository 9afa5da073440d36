#include "screens/bill_screen/services/bill_list_index.h"

#include <algorithm>

#include "binary/encoded_fields.h"
#include "box/box.h"
#include "box/held_values.h"
#include "models/encoded_bill.h"
#include "models/encoded_reading.h"
#include "models/payment.h"
#include "models/user.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "services/yurn_boxes.h"

namespace {

using namespace EncodedReading;

// More changes than this between two refreshes: the box is walked instead.
constexpr std::size_t kHeardKeysLimit = 512;
// Records whose bytes are read from the box file together.
constexpr std::size_t kReadTogether = 256;

QString textOf(std::string_view t) { return QString::fromUtf8(t.data(), qsizetype(t.size())); }

// Bill::payable of a bill read from its bytes, summed in the same order.
double payableOf(const EncodedBill &b)
{
    double purchases = 0;
    for (const EncodedBill::Line &p : b.purchases) {
        const double sum = p.effectivePrice() * p.quantity;
        purchases += sum - p.discount / 100 * sum + p.tax / 100 * sum;
    }
    purchases += b.servicesSum();
    const double paid = b.atmSum() + b.cashSum() + b.chequeSum() + b.cardSum();
    return purchases - paid - b.methodSum(PayMethod::discount);
}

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
    row.payable = payableOf(sums);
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
std::shared_ptr<const BillListRow> rowOf(const yurn::Key &key, const yurn::HeldValue &v)
{
    if (v.decoded) {
        if (!v.decoded->isObjectOf<Bill>())
            return nullptr;
        const auto bill = v.decoded->asObject<Bill>();
        return bill ? std::make_shared<const BillListRow>(BillListRow::of(key, *bill)) : nullptr;
    }
    if (!v.isStored() || v.inFile)
        return nullptr;
    auto row = std::make_shared<BillListRow>();
    if (readRow(key, v, *row))
        return row;
    try {
        const auto bill = yurn::decodeHeldAs<Bill>(v);
        return bill ? std::make_shared<const BillListRow>(BillListRow::of(key, *bill)) : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Bills left out because their bytes could not be read: read through the box, which
// tells the engine's error hook of each one (once), after the walk, as the hook may
// write to a box.
void reportUnreadable(const yurn::BoxImpl &box, const std::vector<yurn::Key> &keys)
{
    for (const yurn::Key &key : keys) {
        try {
            box.get(key);
        } catch (const std::exception &) {
        }
    }
}

} // namespace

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
    r.payable = bill.payable();
    r.billMicros = DateTimes::micros(bill.billDate);
    r.modifiedMicros = bill.modifiedDate ? DateTimes::micros(*bill.modifiedDate) : 0;
    if (bill.dueDate)
        r.dueMicros = DateTimes::micros(*bill.dueDate);
    return r;
}

BillListIndex::BillListIndex() = default;
BillListIndex::~BillListIndex() = default;

BillListIndex &BillListIndex::shared()
{
    static BillListIndex index;
    return index;
}

void BillListIndex::clear()
{
    if (!rows_.empty())
        ++generation_;
    rows_.clear();
    subscription_.cancel();
    heard_.reset();
    followed_.reset();
}

void BillListIndex::follow(const std::shared_ptr<yurn::BoxImpl> &box)
{
    subscription_.cancel();
    heard_ = std::make_shared<Heard>();
    followed_ = box;
    subscribedAt_ = box->changesRaised();
    std::weak_ptr<Heard> heard = heard_;
    subscription_ = box->watch([heard](const yurn::BoxEvent &event) {
        const auto h = heard.lock();
        if (!h)
            return;
        ++h->delivered;
        if (h->overflow)
            return;
        if (h->keys.size() >= kHeardKeysLimit) {
            h->overflow = true;
            h->keys.clear();
            h->keys.shrink_to_fit();
            return;
        }
        h->keys.push_back(event.key);
    });
}

const BillListIndex::Rows &BillListIndex::refresh()
{
    lastRead_ = 0;
    lastWalked_ = false;
    if (!YurnBoxes::isOpen(YurnBoxes::billDb)) {
        clear();
        return rows_;
    }
    const std::shared_ptr<yurn::BoxImpl> box = YurnBoxes::getBills().impl();
    const bool following = heard_ && followed_.lock() == box;
    if (following && !heard_->overflow && heard_->delivered == box->changesRaised() - subscribedAt_) {
        applyHeard(box);
        return rows_;
    }
    if (following) {
        heard_->keys.clear();
        heard_->overflow = false;
    } else {
        follow(box);
    }
    walk(box);
    return rows_;
}

void BillListIndex::applyHeard(const std::shared_ptr<yurn::BoxImpl> &box)
{
    if (heard_->keys.empty())
        return;
    std::vector<yurn::Key> keys;
    keys.swap(heard_->keys);
    std::sort(keys.begin(), keys.end(), yurn::KeyLess());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::uint8_t> scratch;
    std::vector<yurn::Key> unreadable;
    for (const yurn::Key &key : keys) {
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, [](const auto &row, const yurn::Key &k) {
            return yurn::compareKeys(row->key, k) < 0;
        });
        const bool here = at != rows_.end() && (*at)->key == key;
        std::shared_ptr<const BillListRow> row;
        yurn::HeldValue held;
        if (yurn::heldValue(*box, key, held)) {
            try {
                row = rowOf(key, yurn::loadHeld(held, scratch));
            } catch (const std::exception &) {
                row = nullptr;
            }
            if (!row)
                unreadable.push_back(key);
        }
        ++generation_;
        ++lastRead_;
        if (row && here)
            *at = std::move(row);
        else if (row)
            rows_.insert(at, std::move(row));
        else if (here)
            rows_.erase(at);
    }
    reportUnreadable(*box, unreadable);
}

void BillListIndex::walk(const std::shared_ptr<yurn::BoxImpl> &box)
{
    lastWalked_ = true;
    ++generation_;
    std::vector<std::pair<const yurn::Key *, yurn::HeldValue>> held;
    held.reserve(box->length());
    yurn::forEachHeld(*box, [&](const yurn::Key &key, const yurn::HeldValue &value) {
        held.emplace_back(&key, value);
        return true;
    });
    Rows next;
    next.reserve(held.size());
    std::vector<yurn::Key> unreadable;
    std::vector<yurn::HeldValue> stored, loaded;
    std::vector<std::uint8_t> bytes, scratch;
    for (std::size_t from = 0; from < held.size(); from += kReadTogether) {
        const std::size_t to = std::min(held.size(), from + kReadTogether);
        stored.clear();
        for (std::size_t i = from; i < to; ++i)
            stored.push_back(held[i].second);
        yurn::loadHeldMany(stored, bytes, loaded);
        for (std::size_t i = from; i < to; ++i) {
            const yurn::HeldValue &v = loaded[i - from];
            std::shared_ptr<const BillListRow> row;
            if (v.inFile) {
                // its bytes are not in the file as written: read as the box reads it
                try {
                    row = rowOf(*held[i].first, yurn::loadHeld(v, scratch));
                } catch (const std::exception &) {
                }
            } else {
                row = rowOf(*held[i].first, v);
            }
            ++lastRead_;
            if (row)
                next.push_back(std::move(row));
            else
                unreadable.push_back(*held[i].first);
        }
    }
    rows_ = std::move(next);
    reportUnreadable(*box, unreadable);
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
        reportUnreadable(box.raw(), {key});
        return nullptr;
    }
}
