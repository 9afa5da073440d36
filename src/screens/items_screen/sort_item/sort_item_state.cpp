/*
 * Holds the working order of the items, flat or grouped by category, and writes it to the item
 * box. Each change of filter, sort or view runs refilter and then rebuild, since the groups are
 * made from the filtered list. Moves renumber sortIndex on working copies, which the groups share
 * with the flat list by pointer. save merges the new places into the stored records and writes
 * them in batches under a recorded intention; largeWriteKinds supplies what is needed to finish
 * such a write later.
 */
#include "screens/items_screen/sort_item/sort_item_state.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "screens/items_screen/services/item_tools.h"
#include "constants/utils.h"
#include "services/large_write/batched_write.h"
#include "services/yurn_boxes.h"

namespace {

std::int64_t orNine(const std::optional<std::int64_t> &v) { return v.value_or(SortItemState::missingIndex); }

void sortBySortIndex(QList<SortItemState::ItemRef> &list)
{
    // The stable sort keeps items with equal places, such as several without any, in the order
    // they already had.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
        return orNine(a->sortIndex) < orNine(b->sortIndex);
    });
}

} // namespace

SortItemState::SortItemState(const QList<Item> &items)
{
    // Items are copied, so moves change the working copies and not the caller's list.
    for (const Item &i : items)
        m_all.append(std::make_shared<Item>(i));
    refilter();
    rebuild();
}

QStringList SortItemState::sortKeys()
{
    return {QStringLiteral("modifiedDate"), QStringLiteral("createdDate"), QStringLiteral("name"),
            QStringLiteral("quantity"),     QStringLiteral("custom"),      QStringLiteral("price")};
}

void SortItemState::refilter()
{
    const ItemTools::ItemList all(m_all.begin(), m_all.end());
    const std::optional<QStringList> tags = m_tag ? std::optional<QStringList>(QStringList{*m_tag}) : std::nullopt;
    const auto filtered = ItemTools::filterList(all, QString(), m_sort, m_category, false, tags);
    m_updated = QList<ItemRef>(filtered.begin(), filtered.end());
}

void SortItemState::rebuild()
{
    m_groups.clear();
    if (!m_grouped)
        return;
    for (const ItemRef &item : m_updated) {
        // Groups appear in the order in which their category is first met; an empty category forms
        // a group of its own, with noCategory as its title only.
        auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group &g) { return g.name == item->category; });
        if (it == m_groups.end()) {
            Group g;
            g.name = item->category;
            g.title = item->category.isEmpty() ? noCategory : item->category;
            m_groups.append(g);
            it = m_groups.end() - 1;
        }
        it->items.append(item);
    }
    // A group is created together with its first item, so first() has something to read. That
    // item's groupIndex stands for the whole group, and groups with equal indexes keep the order
    // of first appearance.
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const Group &a, const Group &b) {
        return orNine(a.items.first()->groupIndex) < orNine(b.items.first()->groupIndex);
    });
    m_groupOrder.clear();
    for (Group &g : m_groups) {
        m_groupOrder.append(g.name);
        // Group objects are made anew on each rebuild, so whether one is open is remembered by
        // name in m_expanded.
        g.expanded = m_expanded.value(g.name, false);
    }
}

void SortItemState::select(const QString &name, bool isTag)
{
    // Tag and category exclude each other: choosing a tag widens the category to all, choosing a
    // category drops the tag.
    if (isTag) {
        m_tag = name;
        m_category = all;
    } else {
        m_category = name;
        m_tag.reset();
    }
    refilter();
    rebuild();
}

void SortItemState::setSort(const QString &key)
{
    m_sort = key;
    refilter();
    rebuild();
}

void SortItemState::setGrouped(bool grouped)
{
    m_grouped = grouped;
    refilter();
    rebuild();
}

void SortItemState::toggleGroup(const QString &name)
{
    m_expanded[name] = !m_expanded.value(name, false);
    rebuild();
}

void SortItemState::moveItem(int from, int to)
{
    if (from < 0 || from >= m_updated.size())
        return;
    ItemRef moved = m_updated.takeAt(from);
    // The place counts after the removal: with A B C D, moveItem(0, 2) takes A out and gives B C A
    // D. The clamp allows the end as well.
    m_updated.insert(std::clamp<qsizetype>(to, 0, m_updated.size()), moved);
    // All listed items are renumbered from 0, so no gaps or duplicates remain among them; items
    // outside the current filter keep their numbers.
    for (qsizetype i = 0; i < m_updated.size(); ++i)
        m_updated[i]->sortIndex = i;
    rebuild();
}

void SortItemState::moveGroup(int from, int to)
{
    if (!m_grouped || from < 0 || from >= m_groupOrder.size())
        return;
    // m_groupOrder holds raw category names in display order, and rebuild fills it only in the
    // grouped view, hence the check above.
    const QString name = m_groupOrder.takeAt(from);
    m_groupOrder.insert(std::clamp<qsizetype>(to, 0, m_groupOrder.size()), name);
    renumberByGroupOrder();
    // The groups follow the new order at once; the saved groupIndex makes it last.
    QList<Group> ordered;
    for (const QString &n : m_groupOrder) {
        for (const Group &g : m_groups)
            if (g.name == n)
                ordered.append(g);
    }
    m_groups = ordered;
}

void SortItemState::renumberByGroupOrder()
{
    // One counter runs across all groups. If a group of 3 is moved before a group of 2, its items
    // get 0 to 2 and the others 3 and 4, while the order inside each group stays as it was.
    std::int64_t counter = 0;
    for (const QString &name : m_groupOrder) {
        for (const ItemRef &item : m_updated)
            if (item->category == name)
                item->sortIndex = counter++;
    }
    // Brings the flat list into line with the new numbers, so both views agree.
    sortBySortIndex(m_updated);
}

int SortItemState::placeWithoutMoved(int from, int qtDestination)
{
    return qtDestination > from ? qtDestination - 1 : qtDestination;
}

std::vector<std::pair<QString, SortItemState::ItemRef>> SortItemState::saveEntries(const std::vector<ItemRef> &stored) const
{
    // The stored records are looked up by id so that an item deleted since the screen opened is
    // skipped and not written back.
    QHash<QString, ItemRef> byId;
    for (const ItemRef &s : stored)
        if (s)
            byId.insert(s->itemId, s);

    std::vector<std::pair<QString, ItemRef>> out;
    auto write = [&](const ItemRef &copy, std::optional<std::int64_t> groupIndex) {
        const ItemRef original = byId.value(copy->itemId);
        if (!original)
            return;
        // Starts from the stored record, not the working copy, so every field other than the two
        // places keeps its stored value.
        auto record = std::make_shared<Item>(*original);
        record->sortIndex = copy->sortIndex;
        // A flat save passes no group index and so leaves the stored one alone.
        record->groupIndex = groupIndex ? groupIndex : original->groupIndex;
        out.emplace_back(copy->itemId, record);
    };
    if (m_grouped) {
        for (qsizetype i = 0; i < m_groupOrder.size(); ++i) {
            // Walks m_all and not the filtered list, so items of a listed category that a filter
            // hides get the same group index. The sortIndex comes from the working copy, so both
            // lists must point to the same objects for a move to be saved.
            for (const ItemRef &item : m_all)
                if (item->category == m_groupOrder.at(i))
                    write(item, i);
        }
    } else {
        for (qsizetype i = 0; i < m_updated.size(); ++i) {
            // Numbers the rows even if nothing was dragged, so saving under another sort turns the
            // displayed order into the custom one. The method is const, yet this changes the
            // shared working copies.
            m_updated[i]->sortIndex = i;
            write(m_updated[i], std::nullopt);
        }
    }
    return out;
}

namespace {

constexpr const char *kItemOrder = "item-order";

// A missing place becomes null, which keeps each recorded entry at the three elements that
// largeWriteKinds insists on.
JsonMap index(const std::optional<std::int64_t> &i) { return i ? JsonMap(*i) : JsonMap(); }

} // namespace

void SortItemState::save() const
{
    auto box = YurnBoxes::getItem();
    std::vector<std::pair<yurn::Key, ItemRef>> entries;
    for (auto &[id, record] : saveEntries(box.values()))
        entries.emplace_back(yurn::Key(id.toStdString()), record);
    if (entries.empty())
        return;
    // One change to the person, written a batch at a time: the places are recorded
    // first, so a start after a crash part way finishes it (LargeWrite).
    JsonMap places = JsonMap::array();
    // Records the final places, not the moves, so applying them a second time gives the same
    // result.
    for (const auto &[key, record] : entries)
        places.push_back(JsonMap::array({key.asString(), index(record->sortIndex), index(record->groupIndex)}));
    JsonMap args = JsonMap::object();
    args["places"] = std::move(places);
    BatchedWrite::run({kItemOrder, kItemOrder, std::move(args), qint64(entries.size()),
                       QStringLiteral("ذخیره ترتیب دلخواه آیتم‌ها"),
                       [](qint64 done, qint64 all) {
                           // For a write that stopped part way, it states how many places were
                           // stored and how many were not: 40 of 100 leaves 60.
                           return QStringLiteral("جای %1 از %2 آیتم ذخیره شد و جای %3 آیتم هنوز نه. ")
                               .arg(utils::showCount(done), utils::showCount(all), utils::showCount(all - done));
                       }},
                      [&] { box.putAllInBatches(entries); });
}

std::map<std::string, LargeWrite::Kind> SortItemState::largeWriteKinds()
{
    // The places an intention records, every one checked before any is written: a list
    // of one or more [item key, place or none, place in its group or none], as many as
    // its count, a place a whole number from 0.
    const auto placesOf = [](const LargeWrite::Intent &i) {
        std::vector<std::tuple<yurn::Key, std::optional<std::int64_t>, std::optional<std::int64_t>>> out;
        const auto place = [](const JsonMap &v) -> std::optional<std::int64_t> {
            if (v.is_null())
                return std::nullopt;
            // wholeArgument reads a named member, so the bare value is wrapped in an object first.
            JsonMap holder = JsonMap::object();
            holder["place"] = v;
            return LargeWrite::wholeArgument(holder, "place", 0, std::numeric_limits<std::int32_t>::max());
        };
        for (const JsonMap &p : LargeWrite::listArgument(i.args, "places")) {
            if (!p.is_array() || p.size() != 3 || !p.at(0).is_string())
                throw LargeWrite::Damaged("a place of a custom order is not [item, place, place in its group]");
            out.emplace_back(LargeWrite::keyArgument(p.at(0)), place(p.at(1)), place(p.at(2)));
        }
        if (i.total != qint64(out.size()))
            throw LargeWrite::Damaged("a custom order's count is not that of its places");
        return out;
    };
    // The lambdas outlive this call inside the returned map, so they take placesOf by value.
    return {{kItemOrder,
             {[placesOf](const LargeWrite::Intent &i) {
                  // Called only for its checks: it throws Damaged on a malformed record, and the
                  // parsed places are dropped.
                  placesOf(i);
                  return QStringLiteral("ذخیره ترتیب دلخواه آیتم‌ها");
              },
              [placesOf](const LargeWrite::Intent &i) {
                  auto box = YurnBoxes::getItem();
                  std::vector<std::pair<yurn::Key, ItemRef>> entries;
                  for (const auto &[key, sortIndex, groupIndex] : placesOf(i)) {
                      const auto stored = box.get(key);
                      // Skips items that no longer exist and those that already have both places,
                      // so only what the interrupted write left undone is written.
                      if (!stored || (stored->sortIndex == sortIndex && stored->groupIndex == groupIndex))
                          continue;
                      auto record = std::make_shared<Item>(*stored);
                      record->sortIndex = sortIndex;
                      record->groupIndex = groupIndex;
                      entries.emplace_back(key, record);
                  }
                  if (!entries.empty())
                      box.putAllInBatches(entries);
                  return QString();
              },
              [](const std::string &target) {
                  if (target != kItemOrder)
                      return QString();
                  // Tells the user that the note of the save was damaged and set aside, that some
                  // places may be stored and others not, and to check the order and save it again.
                  return QStringLiteral("یادداشت ذخیره ترتیب دلخواه آیتم‌ها آسیب دیده بود و کنار گذاشته شد؛ ممکن است جای "
                                        "بخشی از آیتم‌ها ذخیره شده باشد و بقیه نه. برای کامل کردن آن، در صفحه ترتیب دلخواه "
                                        "آیتم‌ها ترتیب را بررسی و دوباره ذخیره کنید.");
              }}}};
}
