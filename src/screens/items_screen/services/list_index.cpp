/*
 * Turns items and raw wares into the rows that ListIndex filters and sorts. ListIndex calls row
 * when a record is stored, so a query compares ready values instead of folding text again. For
 * each query, sortKind turns the sort text into a number, and less receives that number for each
 * pair of rows it compares. Both record types share the folding and comparing code here and differ
 * in the sort texts they accept.
 */
#include "screens/items_screen/services/list_index.h"

namespace {

// ListIndex::query relies on two of these values: 0 skips the sort, and 1 must stay equal to
// nameKind, which walks the ready name order.
enum SortKind { asGiven = 0, byName, byCreated, byModified, byCustom, byPrice, byStock };

QString foldedFields(const QString &name, const std::optional<QString> &serial, const QString &description,
                     const QString &category, const std::optional<QString> &model,
                     const std::optional<QStringList> &tags)
{
    // U+0001 keeps a match from running across two fields.
    QString out = ItemTools::foldForSearch(name);
    // With name "ab" and serial "cd" a search for "bc" finds nothing. query removes this character
    // from the search text, so typed input cannot match across it either.
    const QChar sep(1);
    out += sep + ItemTools::foldForSearch(serial.value_or(QString()));
    out += sep + ItemTools::foldForSearch(description);
    out += sep + ItemTools::foldForSearch(category);
    out += sep + ItemTools::foldForSearch(model.value_or(QString()));
    if (tags)
        for (const QString &t : *tags)
            out += sep + ItemTools::foldForSearch(t);
    return out;
}

} // namespace

ListRow ListTraits<Item>::row(const Item &i)
{
    ListRow r;
    r.nameKey = ItemTools::buildSortKey(i.itemName);
    r.folded = foldedFields(i.itemName, i.serial, i.description, i.category, i.model, i.tags);
    r.category = i.category;
    r.tags = i.tags;
    r.created = DateTimes::micros(i.createDate);
    r.modified = DateTimes::micros(i.modifiedDate);
    r.quantity = i.quantity;
    r.price = i.saleConverted();
    r.sortIndex = i.sortIndex;
    return r;
}

int ListTraits<Item>::sortKind(const QString &sort)
{
    if (sort == ItemTools::sortAlphabet || sort == QLatin1String("name"))
        return byName;
    if (sort == ItemTools::sortCreated || sort == QLatin1String("createdDate"))
        return byCreated;
    if (sort == ItemTools::sortModified || sort == QLatin1String("modifiedDate"))
        return byModified;
    if (sort == QLatin1String("custom"))
        return byCustom;
    if (sort == QLatin1String("price"))
        return byPrice;
    // Any other text leaves the records in key order.
    return asGiven;
}

namespace {
// Dates, price and stock sort largest first. Equal rows must give false both ways, so that the
// stable sort in query keeps them in key order.
bool lessBy(const ListRow &a, const ListRow &b, int kind)
{
    switch (kind) {
    case byName: return a.nameKey < b.nameKey;
    case byCreated: return a.created > b.created;
    case byModified: return a.modified > b.modified;
    case byCustom:
        // Rows with an index come before rows without one: 2, none, 0 becomes 0, 2, none.
        if (a.sortIndex.has_value() != b.sortIndex.has_value())
            return a.sortIndex.has_value();
        return a.sortIndex.value_or(0) < b.sortIndex.value_or(0);
    case byPrice: return a.price > b.price;
    case byStock: return a.quantity > b.quantity;
    default: return false;
    }
}
} // namespace

bool ListTraits<Item>::less(const ListRow &a, const ListRow &b, int kind) { return lessBy(a, b, kind); }

ListRow ListTraits<RawWare>::row(const RawWare &w)
{
    ListRow r;
    r.nameKey = ItemTools::buildSortKey(w.wareName);
    r.folded = foldedFields(w.wareName, w.serial, w.description, w.category, w.model, w.tags);
    r.category = w.category;
    r.tags = w.tags;
    r.created = DateTimes::micros(w.createDate);
    r.modified = DateTimes::micros(w.modifiedDate);
    r.quantity = w.quantity;
    r.price = w.saleConverted();
    return r;
}

int ListTraits<RawWare>::sortKind(const QString &sort)
{
    if (sort == ItemTools::sortAlphabet)
        return byName;
    if (sort == ItemTools::sortStock)
        return byStock;
    if (sort == ItemTools::sortCreated)
        return byCreated;
    // Unlike items, raw wares have no unsorted case: unknown text sorts by last change.
    return byModified;
}

bool ListTraits<RawWare>::less(const ListRow &a, const ListRow &b, int kind) { return lessBy(a, b, kind); }
