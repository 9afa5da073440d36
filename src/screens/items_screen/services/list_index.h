#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/item.h"
#include "models/raw_ware.h"
#include "screens/items_screen/services/item_tools.h"

// What a list asks of its records: the category or tag, the search text and the sort.
struct ListQuery {
    QString category = ItemTools::allCategory;
    bool isTag = false;
    std::optional<QString> search;
    QString sort = ItemTools::sortModified;
    bool inverted = false; // the lists' invert box: the sorted list read from its end
};

// The parts of a record that the list filters and sorts by, worked out once per record
// version (a put replaces the record object, and with it these).
struct ListRow {
    std::u32string nameKey; // collation key of the name
    QString folded;         // the searched fields folded, separated by U+0001
    QString category;
    std::optional<QStringList> tags;
    qint64 created = 0;
    qint64 modified = 0;
    double quantity = 0;
    double price = 0;
    std::optional<std::int64_t> sortIndex;
};

// How the index reads each record type.
template <class R>
struct ListTraits;

template <>
struct ListTraits<Item> {
    static QString id(const Item &i) { return i.itemId; }
    static const QString &name(const Item &i) { return i.itemName; }
    static ListRow row(const Item &i);
    // Item sort keys (Persian labels and their English twins).
    static bool less(const ListRow &a, const ListRow &b, int sortKind);
    static int sortKind(const QString &sort);
    static constexpr int nameKind = 1;
};

template <>
struct ListTraits<RawWare> {
    static QString id(const RawWare &w) { return w.wareId; }
    static const QString &name(const RawWare &w) { return w.wareName; }
    static ListRow row(const RawWare &w);
    static bool less(const ListRow &a, const ListRow &b, int sortKind);
    static int sortKind(const QString &sort);
    static constexpr int nameKind = 1;
};

// Every record of one box in key order, with its list row, kept up to date one put or
// delete at a time; answers a list query with the records to show. The rules are those
// of ItemTools::filterList (items) and WareTools::filterList (raw wares).
template <class R>
class ListIndex {
public:
    using Ref = std::shared_ptr<R>;
    using Traits = ListTraits<R>;

    // Takes every record; `records` must be in key order (as a box gives them).
    void rebuild(const std::vector<Ref> &records)
    {
        m_entries.clear();
        m_entries.reserve(records.size());
        for (const Ref &r : records)
            if (r)
                m_entries.push_back(std::make_unique<Entry>(Entry{keyOf(*r), r, Traits::row(*r)}));
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const auto &a, const auto &b) { return a->key < b->key; });
        m_byName.clear();
        m_byName.reserve(m_entries.size());
        for (const auto &e : m_entries)
            m_byName.push_back(e.get());
        std::sort(m_byName.begin(), m_byName.end(), nameLess);
    }

    // A record put under its id: added in key order, or replacing the one stored.
    void upsert(const Ref &record)
    {
        if (!record)
            return;
        const std::string key = keyOf(*record);
        auto it = lowerBound(key);
        Entry *entry = nullptr;
        if (it != m_entries.end() && (*it)->key == key) {
            entry = it->get();
            eraseFromNameOrder(entry);
            entry->record = record;
            entry->row = Traits::row(*record);
        } else {
            entry = m_entries.insert(it, std::make_unique<Entry>(Entry{key, record, Traits::row(*record)}))->get();
        }
        m_byName.insert(std::lower_bound(m_byName.begin(), m_byName.end(), entry, nameLess), entry);
    }

    void remove(const QString &id)
    {
        const std::string key = id.toStdString();
        auto it = lowerBound(key);
        if (it != m_entries.end() && (*it)->key == key) {
            eraseFromNameOrder(it->get());
            m_entries.erase(it);
        }
    }

    Ref find(const QString &id) const
    {
        const std::string key = id.toStdString();
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                   [](const auto &e, const std::string &k) { return e->key < k; });
        return it != m_entries.end() && (*it)->key == key ? (*it)->record : nullptr;
    }

    std::size_t size() const { return m_entries.size(); }
    std::vector<Ref> all() const
    {
        std::vector<Ref> out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.push_back(e->record);
        return out;
    }

    std::vector<Ref> query(const ListQuery &q) const
    {
        const bool byCategory = !ItemTools::isAllCategory(q.category);
        const bool bySearch = q.search && !q.search->trimmed().isEmpty();
        const QString needle = bySearch ? ItemTools::foldForSearch(*q.search).remove(QChar(1)) : QString();
        const int kind = Traits::sortKind(q.sort);
        auto keep = [&](const Entry &e) {
            if (byCategory) {
                const bool in = q.isTag ? (e.row.tags && e.row.tags->contains(q.category)) : e.row.category == q.category;
                if (!in)
                    return false;
            }
            return !bySearch || e.row.folded.contains(needle);
        };
        std::vector<const Entry *> kept;
        kept.reserve(m_entries.size());
        if (kind == Traits::nameKind) {
            // The name order is kept up to date: walking it needs no sort.
            for (const Entry *e : m_byName)
                if (keep(*e))
                    kept.push_back(e);
        } else {
            for (const auto &e : m_entries)
                if (keep(*e))
                    kept.push_back(e.get());
            if (kind != 0)
                std::stable_sort(kept.begin(), kept.end(),
                                 [kind](const Entry *a, const Entry *b) { return Traits::less(a->row, b->row, kind); });
        }
        std::vector<Ref> out;
        out.reserve(kept.size());
        for (const Entry *e : kept)
            out.push_back(e->record);
        if (q.inverted)
            std::reverse(out.begin(), out.end());
        return out;
    }

private:
    struct Entry {
        std::string key;
        Ref record;
        ListRow row;
    };
    // Name order; ties in key order, as a stable sort of the key-ordered list gives.
    static bool nameLess(const Entry *a, const Entry *b)
    {
        const int c = a->row.nameKey.compare(b->row.nameKey);
        return c != 0 ? c < 0 : a->key < b->key;
    }
    void eraseFromNameOrder(Entry *entry)
    {
        auto it = std::lower_bound(m_byName.begin(), m_byName.end(), entry, nameLess);
        while (it != m_byName.end() && *it != entry)
            ++it;
        if (it != m_byName.end())
            m_byName.erase(it);
    }
    static std::string keyOf(const R &r) { return Traits::id(r).toStdString(); }
    typename std::vector<std::unique_ptr<Entry>>::iterator lowerBound(const std::string &key)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const auto &e, const std::string &k) { return e->key < k; });
    }
    std::vector<std::unique_ptr<Entry>> m_entries; // key order; entries never move
    std::vector<Entry *> m_byName;
};
