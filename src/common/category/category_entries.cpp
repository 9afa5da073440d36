/*
 * Builds the list behind the category bar and answers key lookups, selection checks and searches
 * on it, keeping no state between calls.
 */
#include "common/category/category_entries.h"

#include "providers/ware_provider.h"

QString CategoryEntry::key() const
{
    // The prefix keeps a tag and a group of the same name apart: "x" becomes "tag:x" or "group:x".
    return (isTag ? QStringLiteral("tag:") : QStringLiteral("group:")) + name;
}

namespace CategoryEntries {

QList<CategoryEntry> build(const WareProvider &provider, bool isRaw)
{
    QList<CategoryEntry> entries{{WareProvider::allGroups, false, std::nullopt}};
    for (const Category &c : provider.getSliderCategories(isRaw))
        entries.append({c.name, c.isTag, c});
    return entries;
}

bool isSelected(const CategoryEntry &entry, const QString &selectedName, bool selectedIsTag)
{
    return entry.name == selectedName && entry.isTag == selectedIsTag;
}

bool matches(const CategoryEntry &entry, const QString &search)
{
    const QString q = search.trimmed().toLower();
    // A search of blanks only trims to nothing and so matches every entry.
    return q.isEmpty() || entry.name.toLower().contains(q);
}

std::optional<CategoryEntry> findByKey(const QList<CategoryEntry> &entries, const QString &key)
{
    for (const CategoryEntry &e : entries)
        if (e.key() == key)
            return e;
    return std::nullopt;
}

} // namespace CategoryEntries
