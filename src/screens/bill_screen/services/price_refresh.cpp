#include "screens/bill_screen/services/price_refresh.h"

#include <cmath>

#include "models/item.h"
#include "models/raw_ware.h"
#include "services/yurn_boxes.h"

BillPriceRefresh::BillPriceRefresh(const QList<Purchase> &lines, bool isCost)
{
    std::vector<std::shared_ptr<RawWare>> wares;
    std::vector<std::shared_ptr<Item>> items;
    if (YurnBoxes::isOpen(YurnBoxes::wareDb))
        wares = YurnBoxes::getRawWare().values();
    if (YurnBoxes::isOpen(YurnBoxes::itemDb))
        items = YurnBoxes::getItem().values();

    for (const Purchase &line : lines) {
        const QString id = line.wareId.value_or(QString());
        const QString name = line.wareName.trimmed();
        std::optional<double> found;
        // by id first, so a renamed ware is still found; then by name
        auto findWare = [&]() -> std::shared_ptr<RawWare> {
            if (!id.isEmpty())
                for (const auto &w : wares)
                    if (w && w->wareId == id)
                        return w;
            for (const auto &w : wares)
                if (w && !w->wareName.trimmed().isEmpty() && w->wareName.trimmed() == name)
                    return w;
            return nullptr;
        };
        auto findItem = [&]() -> std::shared_ptr<Item> {
            if (!id.isEmpty())
                for (const auto &i : items)
                    if (i && i->itemId == id)
                        return i;
            for (const auto &i : items)
                if (i && !i->itemName.trimmed().isEmpty() && i->itemName.trimmed() == name)
                    return i;
            return nullptr;
        };
        if (const auto w = findWare())
            found = isCost ? w->cost : w->sale.value_or(w->cost);
        else if (const auto i = findItem())
            found = i->sale;

        double newPrice = found.value_or(line.price);
        if (found && !isCost && line.price < 0)
            newPrice = -std::abs(newPrice);

        Entry e;
        e.line = line;
        e.updated = Purchase::fromMap(line.toMap());
        e.updated.price = newPrice;
        if (isCost)
            e.updated.cost = newPrice;
        else
            e.updated.sale = newPrice;
        // The copy is priced as a line of this bill's kind, as the line's dialog saves it:
        // a line made on a bill of the other kind would still read its old price.
        e.updated.isCost = isCost;
        // The old price is the one the line's card and the bill's sums read.
        e.oldPrice = line.effectivePrice();
        e.newPrice = newPrice;
        e.selected = e.priceChanged();
        entries_.append(e);
    }
}

int BillPriceRefresh::changedCount() const
{
    int n = 0;
    for (const Entry &e : entries_)
        n += e.priceChanged() ? 1 : 0;
    return n;
}

int BillPriceRefresh::selectedCount() const
{
    int n = 0;
    for (const Entry &e : entries_)
        n += e.selected ? 1 : 0;
    return n;
}

void BillPriceRefresh::selectAll(bool on)
{
    for (Entry &e : entries_)
        e.selected = on;
}

void BillPriceRefresh::setSelected(int index, bool on)
{
    if (index >= 0 && index < entries_.size())
        entries_[index].selected = on;
}

bool BillPriceRefresh::changesFigures(const QList<Purchase> &before, const QList<Purchase> &after)
{
    if (before.size() != after.size())
        return true;
    for (int i = 0; i < before.size(); ++i)
        if (before[i].effectivePrice() != after[i].effectivePrice())
            return true;
    return false;
}

QList<Purchase> BillPriceRefresh::apply() const
{
    QList<Purchase> out;
    for (const Entry &e : entries_)
        out.append(e.selected ? e.updated : e.line);
    return out;
}
