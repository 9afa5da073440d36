#include "screens/orders_screen/services/quick_add_state.h"


int QuickAddState::indexOf(const QString &itemId) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].itemId == itemId)
            return i;
    return -1;
}

void QuickAddState::add(const Item &menuItem)
{
    const int at = indexOf(menuItem.itemId);
    if (at >= 0) {
        entries_[at].quantity += 1;
        return;
    }
    Item copy = Item::fromMap(menuItem.toMap());
    copy.sale = menuItem.activePrice();
    copy.quantity = 1;
    entries_.append(copy);
}

void QuickAddState::subtract(const QString &itemId)
{
    const int at = indexOf(itemId);
    if (at < 0)
        return;
    if (entries_[at].quantity > 1)
        entries_[at].quantity -= 1;
    else
        entries_.removeAt(at);
}

void QuickAddState::setQuantity(const QString &itemId, double quantity)
{
    const int at = indexOf(itemId);
    if (at < 0)
        return;
    if (quantity < 1)
        entries_.removeAt(at);
    else
        entries_[at].quantity = quantity;
}

double QuickAddState::countOf(const QString &itemId) const
{
    const int at = indexOf(itemId);
    return at < 0 ? 0 : entries_[at].quantity;
}

double QuickAddState::totalCount() const
{
    double n = 0;
    for (const Item &e : entries_)
        n += e.quantity;
    return n;
}

OrderTools::Figures QuickAddState::figures() const
{
    Order asOrder;
    asOrder.items = entries_;
    return OrderTools::figures(asOrder);
}
