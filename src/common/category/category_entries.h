#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/category.h"

class WareProvider;

// One entry of the category bar: "همه", a group or a tag.
struct CategoryEntry {
    QString name;
    bool isTag = false;
    std::optional<Category> category; // none for "همه"

    // "tag:" or "group:" followed by the name, as a category's storage key.
    QString key() const;
};

// The entries of a kind's category bar and the rules the bar applies to them.
namespace CategoryEntries {

// "همه" first, then the kind's categories in the bar's order (tags, then groups).
QList<CategoryEntry> build(const WareProvider &provider, bool isRaw);

// The entry is the caller's selection: same name and same tag flag.
bool isSelected(const CategoryEntry &entry, const QString &selectedName, bool selectedIsTag);

// The drop-down's search: the name, lower-cased, contains the trimmed, lower-cased text.
bool matches(const CategoryEntry &entry, const QString &search);

// The first entry with this key, or none.
std::optional<CategoryEntry> findByKey(const QList<CategoryEntry> &entries, const QString &key);

} // namespace CategoryEntries
