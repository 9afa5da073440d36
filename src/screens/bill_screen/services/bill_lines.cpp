#include "screens/bill_screen/services/bill_lines.h"

#include "common/time/clock.h"
#include "models/record_id.h"

namespace {

bool hasId(const Purchase &p) { return p.wareId && !p.wareId->isEmpty(); }

} // namespace

int BillLines::indexOf(const QList<Purchase> &lines, const Key &key)
{
    if (!key.id.isEmpty())
        for (int i = 0; i < lines.size(); ++i)
            if (hasId(lines[i]) && *lines[i].wareId == key.id)
                return i;
    const QString name = key.name.trimmed();
    for (int i = 0; i < lines.size(); ++i)
        if (!hasId(lines[i]) && lines[i].wareName.trimmed() == name)
            return i;
    return -1;
}

double BillLines::count(const QList<Purchase> &lines, const Key &key)
{
    double sum = 0;
    const QString name = key.name.trimmed();
    for (const Purchase &p : lines) {
        const bool mine = hasId(p) ? (!key.id.isEmpty() && *p.wareId == key.id) : p.wareName.trimmed() == name;
        if (mine)
            sum += p.quantity;
    }
    return sum;
}

double BillLines::wareUnitPrice(const RawWare &ware, bool isCost)
{
    if (isCost)
        return ware.cost;
    if (ware.sale && *ware.sale > 0)
        return *ware.sale;
    return ware.cost;
}

Purchase BillLines::newLine(const RawWare &ware, bool isCost)
{
    Purchase p;
    const double price = wareUnitPrice(ware, isCost);
    p.wareName = ware.wareName;
    p.unit = ware.unit;
    p.price = price;
    p.sale = price;
    p.cost = ware.cost;
    p.quantity = 1;
    p.createDate = DateTimes::fromQDateTime(Clock::now());
    p.purchaseId = newRecordId();
    p.isCost = isCost;
    p.wareId = ware.wareId;
    return p;
}

Purchase BillLines::newLine(const Item &item, bool isCost)
{
    Purchase p;
    const double price = item.sale;
    p.wareName = item.itemName;
    p.unit = item.unit.isEmpty() ? QStringLiteral("عدد") : item.unit;
    p.price = price;
    p.sale = price;
    p.cost = price;
    p.quantity = 1;
    p.createDate = DateTimes::fromQDateTime(Clock::now());
    p.purchaseId = newRecordId();
    p.isCost = isCost;
    p.wareId = item.itemId;
    return p;
}

void BillLines::addOne(QList<Purchase> &lines, const RawWare &ware, bool isCost)
{
    const int i = indexOf(lines, keyOf(ware));
    if (i >= 0)
        lines[i].quantity += 1;
    else
        lines.append(newLine(ware, isCost));
}

void BillLines::addOne(QList<Purchase> &lines, const Item &item, bool isCost)
{
    const int i = indexOf(lines, keyOf(item));
    if (i >= 0)
        lines[i].quantity += 1;
    else
        lines.append(newLine(item, isCost));
}

bool BillLines::takeOne(QList<Purchase> &lines, const Key &key)
{
    const int i = indexOf(lines, key);
    if (i < 0)
        return false;
    if (lines[i].quantity > 1)
        lines[i].quantity -= 1;
    else
        lines.removeAt(i);
    return true;
}

void BillLines::merge(QList<Purchase> &lines, const QList<Purchase> &picked)
{
    for (const Purchase &p : picked) {
        const QString serial = p.serial.value_or(QString());
        int found = -1;
        for (int i = 0; i < lines.size() && found < 0; ++i) {
            const Purchase &l = lines[i];
            if (l.serial.value_or(QString()) != serial)
                continue;
            const bool same = (hasId(l) && hasId(p)) ? *l.wareId == *p.wareId
                                                     : l.wareName.trimmed() == p.wareName.trimmed();
            if (same)
                found = i;
        }
        if (found >= 0)
            lines[found].quantity += p.quantity;
        else
            lines.append(p);
    }
}

double BillLines::totalQuantity(const QList<Purchase> &lines)
{
    double sum = 0;
    for (const Purchase &p : lines)
        sum += p.quantity;
    return sum;
}
