#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/item.h"
#include "services/large_write/large_write.h"

// The working state of the custom order screen. It holds copies of the items it is
// given, so nothing the user moves is seen elsewhere before the save, and the save
// writes only the positions (sortIndex, groupIndex) onto the stored records, as one
// change (LargeWrite).
//
// Flat view: one list of the filtered items; a move renumbers every item's sortIndex
// from 0. Grouped view: the filtered items grouped by category, groups ordered by the
// groupIndex of their first item; a group move renumbers sortIndex group by group.
class SortItemState {
public:
    using ItemRef = std::shared_ptr<Item>;

    static inline const QString noCategory = QStringLiteral("بدون دسته");
    static inline const QString all = QStringLiteral("همه");
    static constexpr std::int64_t missingIndex = 9999;

    // One group of the grouped view.
    struct Group {
        QString name;    // the category ("" for items without one)
        QString title;   // what the header shows
        QList<ItemRef> items;
        bool expanded = false;
    };

    explicit SortItemState(const QList<Item> &items);

    // The sort keys of the sort control, in its order.
    static QStringList sortKeys();

    const QString &sort() const { return m_sort; }
    const QString &category() const { return m_category; }
    const std::optional<QString> &tag() const { return m_tag; }
    bool isGrouped() const { return m_grouped; }

    // The items shown, in order (flat view), and the groups (grouped view).
    const QList<ItemRef> &updatedList() const { return m_updated; }
    const QList<Group> &groups() const { return m_groups; }
    const QStringList &groupOrder() const { return m_groupOrder; }
    // Every item copy the screen was opened with.
    const QList<ItemRef> &allItems() const { return m_all; }

    // Picks a group (isTag false) or a tag; "همه" shows everything. Filters again.
    void select(const QString &name, bool isTag);
    // Chooses a sort key and filters again in it.
    void setSort(const QString &key);
    // Switches the grouped view and filters again in the current sort.
    void setGrouped(bool grouped);
    void toggleGroup(const QString &name);

    // A drop in the flat view: the item at `from` to the place `to`, counted in the list
    // without the moved item. Renumbers sortIndex from 0.
    void moveItem(int from, int to);
    // A drop in the grouped view: the group at `from` to `to` (counted likewise).
    void moveGroup(int from, int to);

    // Qt's destination row (counted with the moved row in place) as the place in the
    // list without the moved row.
    static int placeWithoutMoved(int from, int qtDestination);

    // The records the save writes: for each copy to write, the stored record of the
    // same itemId with only its positions replaced. Items no longer stored are skipped.
    std::vector<std::pair<QString, ItemRef>> saveEntries(const std::vector<ItemRef> &stored) const;

    // Writes saveEntries() of "item_db" a bounded batch at a time, as one change
    // (LargeWrite). Throws when the write fails: LargeWrite::PartlyDone once part of it
    // was written (saving again, or the next start, finishes it).
    void save() const;

    // How a custom order that a crash or a full disk cut is finished at start.
    static std::map<std::string, LargeWrite::Kind> largeWriteKinds();

private:
    void refilter();
    void rebuild();
    void renumberByGroupOrder();

    QList<ItemRef> m_all;
    QList<ItemRef> m_updated;
    QList<Group> m_groups;
    QStringList m_groupOrder;
    QHash<QString, bool> m_expanded;
    QString m_sort = QStringLiteral("custom");
    QString m_category = all;
    std::optional<QString> m_tag;
    bool m_grouped = false;
};
