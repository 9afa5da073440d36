/*
 * Selects, orders and groups raw wares for the list and ware views for documents. Both filters
 * take the same course: one pass copies the matching entries into a new list, then the sort label
 * picks the key that sortByKey orders by. They differ in date order: filterList puts the newest
 * first, filterWareList the oldest first unless told to reverse. sortGroups is a separate step
 * that keeps the order it is given within each category.
 */
#include "screens/raw_ware_screen/services/ware_tools.h"

#include <QSet>

#include <algorithm>

namespace {

// Folds the field only, so the query has to arrive already folded; otherwise the two would be
// compared in different forms.
bool fieldMatches(const QString &field, const QString &query)
{
    return ItemTools::foldForSearch(field).contains(query);
}

// Stable sort of `list` by a key computed once per element.
template <class List, class KeyOf, class Less>
void sortByKey(List &list, KeyOf keyOf, Less less)
{
    using Key = decltype(keyOf(*list.begin()));
    // Elements move into pairs with their key and then move back into the same slots, so the list
    // keeps its size.
    std::vector<std::pair<Key, typename List::value_type>> keyed;
    keyed.reserve(list.size());
    for (auto &e : list)
        keyed.emplace_back(keyOf(e), std::move(e));
    // Compares keys alone: two wares with the same quantity keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    auto out = list.begin();
    for (auto &k : keyed)
        *out++ = std::move(k.second);
}

} // namespace

WareTools::WareList WareTools::filterList(const WareList &wares, const std::optional<QString> &search,
                                          const QString &sortLabel, const QString &category, bool isTag)
{
    WareList list;
    list.reserve(wares.size());
    const bool byCategory = !ItemTools::isAllCategory(category);
    // A missing search and one of blanks alone both switch the test off, and then no field is
    // folded.
    const bool bySearch = search && !search->trimmed().isEmpty();
    const QString query = bySearch ? ItemTools::foldForSearch(*search) : QString();
    for (const auto &w : wares) {
        // Null entries are dropped here, which lets the key functions below dereference each
        // pointer unchecked.
        if (!w)
            continue;
        // With isTag the category text is looked up among the ware's tags, and a ware without tags
        // fails the test.
        if (byCategory && !(isTag ? (w->tags && w->tags->contains(category)) : w->category == category))
            continue;
        if (bySearch) {
            // Absent optional fields are searched as empty text. Tags are tried only when none of
            // these five fields matched.
            bool found = fieldMatches(w->wareName, query) || fieldMatches(w->serial.value_or(QString()), query)
                || fieldMatches(w->description, query) || fieldMatches(w->category, query)
                || fieldMatches(w->model.value_or(QString()), query);
            if (!found && w->tags)
                found = std::any_of(w->tags->begin(), w->tags->end(),
                                    [&](const QString &t) { return fieldMatches(t, query); });
            if (!found)
                continue;
        }
        list.push_back(w);
    }
    // Puts the largest key first: stocks of 3, 9 and 5 come out as 9, 5, 3.
    const std::greater<> newestFirst;
    if (sortLabel == ItemTools::sortAlphabet)
        sortByKey(list, [](const auto &w) { return ItemTools::buildSortKey(w->wareName); }, std::less<>());
    else if (sortLabel == ItemTools::sortStock)
        sortByKey(list, [](const auto &w) { return w->quantity; }, newestFirst);
    else if (sortLabel == ItemTools::sortCreated)
        sortByKey(list, [](const auto &w) { return DateTimes::micros(w->createDate); }, newestFirst);
    else
        sortByKey(list, [](const auto &w) { return DateTimes::micros(w->modifiedDate); }, newestFirst);
    return list;
}

QList<Ware> WareTools::filterWareList(const QList<Ware> &wares, const QString &sortLabel,
                                      const QString &category, bool reverse, const QStringList &tags)
{
    QList<Ware> list;
    list.reserve(wares.size());
    const bool byCategory = !ItemTools::isAllCategory(category);
    for (const Ware &w : wares) {
        if (byCategory && w.category != category)
            continue;
        // An empty tag list switches this test off rather than rejecting every ware.
        if (!tags.isEmpty() && !ItemTools::hasAnyTag(w.tags, tags))
            continue;
        list.append(w);
    }
    if (sortLabel == ItemTools::sortAlphabet)
        sortByKey(list, [](const Ware &w) { return ItemTools::buildSortKey(w.wareName); }, std::less<>());
    else if (sortLabel == ItemTools::sortStock)
        sortByKey(list, [](const Ware &w) { return w.quantity; }, std::greater<>());
    else if (sortLabel == ItemTools::sortCreated)
        sortByKey(list, [](const Ware &w) { return DateTimes::micros(w.createDate); }, std::less<>());
    else
        sortByKey(list, [](const Ware &w) { return DateTimes::micros(w.modifiedDate); }, std::less<>());
    // Reversing after the sort turns ties round too: by stock, a(5), b(5), c(2) becomes c, b, a.
    if (reverse)
        std::reverse(list.begin(), list.end());
    return list;
}

QList<Ware> WareTools::sortGroups(const QList<Ware> &wares)
{
    // The set only answers whether a category was seen; the list holds the order. Categories B, A,
    // B give the order B, A and the output B, B, A.
    QStringList order;
    QSet<QString> seen;
    for (const Ware &w : wares) {
        if (!seen.contains(w.category)) {
            seen.insert(w.category);
            order.append(w.category);
        }
    }
    QList<Ware> out;
    out.reserve(wares.size());
    for (const QString &category : order)
        for (const Ware &w : wares)
            if (w.category == category)
                out.append(w);
    return out;
}

// A field that toMap or fromMap leaves out is lost in the copy, so a new field of RawWare has to
// be handled in both.
RawWare WareTools::copyToNewWare(const RawWare &ware) { return RawWare::fromMap(ware.toMap()); }
