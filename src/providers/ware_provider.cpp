#include "providers/ware_provider.h"

#include <QTimer>

#include <algorithm>

#include "models/item.h"
#include "models/raw_ware.h"
#include "services/yurn_boxes.h"

namespace {

yurn::Box<Category> categoryBox(bool isRaw)
{
    return isRaw ? YurnBoxes::getRawWareCategoriesBox() : YurnBoxes::getItemCategoriesBox();
}

std::string key(const QString &k) { return k.toStdString(); }
// The store keeps text keys of at most 255 UTF-8 bytes: a longer name has no key.
bool keyFits(const std::string &k) { return k.size() <= 255; }
std::string groupKey(const QString &name) { return key(QStringLiteral("group:") + name); }
std::string tagKey(const QString &name) { return key(QStringLiteral("tag:") + name); }

const char *displayKey(bool isRaw) { return isRaw ? "raw_displayMode" : "item_displayMode"; }
const char *sortKey(bool isRaw) { return isRaw ? "raw_sortMode" : "item_sortMode"; }

std::shared_ptr<Category> newEntry(const QString &name, bool isTag, std::int64_t sortOrder)
{
    return std::make_shared<Category>(name, QString(), std::nullopt, isTag, sortOrder);
}

bool hasGroup(const yurn::Box<Category> &box)
{
    for (const auto &c : box.values()) {
        if (c && !c->isTag)
            return true;
    }
    return false;
}

void putDefaultGroupIfNone(yurn::Box<Category> box)
{
    if (!hasGroup(box))
        box.put(groupKey(WareProvider::defaultGroupName), newEntry(WareProvider::defaultGroupName, false, 0));
}

void addGroupIfMissing(yurn::Box<Category> box, const QString &category)
{
    const QString name = category.trimmed();
    if (name.isEmpty() || name == WareProvider::allGroups || !keyFits(groupKey(name)) || box.containsKey(groupKey(name)))
        return;
    box.put(groupKey(name), newEntry(name, false, std::int64_t(box.length())));
}

void addTagIfMissing(yurn::Box<Category> box, const QString &tag)
{
    const QString name = tag.trimmed();
    if (name.isEmpty() || name == WareProvider::allGroups || !keyFits(tagKey(name)) || box.containsKey(tagKey(name)))
        return;
    box.put(tagKey(name), newEntry(name, true, std::int64_t(box.length())));
}

// Whether any record of the kind names this group.
bool groupInUse(const QString &name, bool isRaw)
{
    if (isRaw) {
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w && w->category == name)
                return true;
    } else {
        for (const auto &i : YurnBoxes::getItem().values())
            if (i && i->category == name)
                return true;
    }
    return false;
}

// Renames a group in every record of the box that names it, a bounded batch at a time.
template <class E>
void renameGroupIn(yurn::Box<E> box, const QString &oldName, const QString &newName)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<E>>> changed;
    for (const yurn::Key &k : box.keys()) {
        const auto record = box.get(k);
        if (!record || record->category != oldName)
            continue;
        auto renamed = std::make_shared<E>(*record);
        renamed->category = newName;
        changed.emplace_back(k, renamed);
    }
    if (!changed.empty())
        box.putAllInBatches(changed);
}

// Renames a tag (or, with no new name, drops it) in every record of the box that
// carries it, a bounded batch at a time. A record that already carries the new name
// keeps it once.
template <class E>
void retagIn(yurn::Box<E> box, const QString &oldName, const std::optional<QString> &newName)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<E>>> changed;
    for (const yurn::Key &k : box.keys()) {
        const auto record = box.get(k);
        if (!record || !record->tags || !record->tags->contains(oldName))
            continue;
        auto retagged = std::make_shared<E>(*record);
        QStringList tags;
        for (const QString &t : *record->tags) {
            const QString next = t == oldName ? newName.value_or(QString()) : t;
            if (!next.isEmpty() && !tags.contains(next))
                tags.append(next);
        }
        retagged->tags = tags;
        changed.emplace_back(k, retagged);
    }
    if (!changed.empty())
        box.putAllInBatches(changed);
}

template <class E>
int countTagIn(const yurn::Box<E> &box, const QString &tag)
{
    int n = 0;
    for (const auto &record : box.values())
        if (record && record->tags && record->tags->contains(tag))
            ++n;
    return n;
}

QStringList groupNames(const QList<Category> &categories)
{
    QStringList out;
    for (const Category &c : categories) {
        if (!c.isTag)
            out.append(c.name);
    }
    return out;
}

} // namespace

WareProvider::WareProvider(QObject *parent) : QObject(parent) {}

QList<Category> WareProvider::getCategories(bool isRaw) const
{
    QList<Category> out;
    for (const auto &c : categoryBox(isRaw).values()) {
        if (c)
            out.append(*c);
    }
    std::sort(out.begin(), out.end(), [](const Category &a, const Category &b) {
        if (a.isTag != b.isTag)
            return !a.isTag;
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.name < b.name;
    });
    return out;
}

QStringList WareProvider::itemCategories() const { return groupNames(getCategories(false)); }
QStringList WareProvider::rawWareCategories() const { return groupNames(getCategories(true)); }

QStringList WareProvider::groupList() const
{
    QStringList out = itemCategories();
    for (const QString &name : rawWareCategories()) {
        if (!out.contains(name))
            out.append(name);
    }
    out.removeDuplicates();
    return out;
}

QList<Category> WareProvider::getSliderCategories(bool isRaw) const
{
    QList<Category> tags;
    QList<Category> groups;
    for (const auto &c : categoryBox(isRaw).values()) {
        if (c)
            (c->isTag ? tags : groups).append(*c);
    }
    const QString mode = getSortMode(isRaw);
    auto order = [&](QList<Category> &list) {
        if (mode == QLatin1String("name"))
            std::sort(list.begin(), list.end(), [](const Category &a, const Category &b) { return a.name < b.name; });
        else if (mode == QLatin1String("nameDesc"))
            std::sort(list.begin(), list.end(), [](const Category &a, const Category &b) { return a.name > b.name; });
        else
            std::sort(list.begin(), list.end(),
                      [](const Category &a, const Category &b) { return a.sortOrder < b.sortOrder; });
    };
    order(tags);
    order(groups);
    return tags + groups;
}

QString WareProvider::getDisplayMode(bool isRaw) const
{
    const yurn::Value v = YurnBoxes::getCategorySettings().get(displayKey(isRaw));
    return v.isString() ? QString::fromStdString(v.asString()) : QStringLiteral("simple");
}

QString WareProvider::getSortMode(bool isRaw) const
{
    const yurn::Value v = YurnBoxes::getCategorySettings().get(sortKey(isRaw));
    return v.isString() ? QString::fromStdString(v.asString()) : QStringLiteral("manual");
}

void WareProvider::setDisplayMode(const QString &mode, bool isRaw)
{
    YurnBoxes::getCategorySettings().put(displayKey(isRaw), yurn::Value(mode.toStdString()));
    emit changed();
}

void WareProvider::setSortMode(const QString &mode, bool isRaw)
{
    YurnBoxes::getCategorySettings().put(sortKey(isRaw), yurn::Value(mode.toStdString()));
    emit changed();
}

void WareProvider::loadCategories()
{
    auto itemBox = categoryBox(false);
    for (const auto &item : YurnBoxes::getItem().values()) {
        if (!item)
            continue;
        addGroupIfMissing(itemBox, item->category);
        if (item->tags) {
            for (const QString &tag : *item->tags)
                addTagIfMissing(itemBox, tag);
        }
    }
    putDefaultGroupIfNone(itemBox);

    auto rawBox = categoryBox(true);
    for (const auto &ware : YurnBoxes::getRawWare().values()) {
        if (ware)
            addGroupIfMissing(rawBox, ware->category);
    }
    putDefaultGroupIfNone(rawBox);

    QTimer::singleShot(0, this, [this] { emit changed(); });
}

bool WareProvider::saveCategory(Category category, bool isRaw, const std::optional<QString> &previousKey)
{
    const QString name = category.name.trimmed();
    if (name.isEmpty() || name == allGroups)
        return false;
    category.name = name;
    const QString newKey = category.storageKey();
    if (!keyFits(key(newKey)))
        return false;
    auto box = categoryBox(isRaw);
    if (box.containsKey(key(newKey)) && previousKey != newKey)
        return false;

    if (previousKey && *previousKey != newKey) {
        const auto old = box.get(key(*previousKey));
        if (old) {
            const QString oldName = old->name;
            const bool wasGroup = !old->isTag;
            if (wasGroup) {
                if (isRaw)
                    renameGroupIn(YurnBoxes::getRawWare(), oldName, name);
                else
                    renameGroupIn(YurnBoxes::getItem(), oldName, name);
            } else if (category.isTag) {
                // The records follow the tag's new name, so the old one cannot come back
                // when the categories are collected from the records at the next start.
                if (isRaw)
                    retagIn(YurnBoxes::getRawWare(), oldName, name);
                else
                    retagIn(YurnBoxes::getItem(), oldName, name);
            }
            box.deleteKey(key(*previousKey));
            if (wasGroup) {
                QString &selected = isRaw ? selectedRawWareGroup : selectedItemGroup;
                if (selected == oldName)
                    selected = name;
            }
        }
    }
    box.put(key(newKey), std::make_shared<Category>(category));
    emit changed();
    return true;
}

void WareProvider::reorderCategory(int oldIndex, int newIndex, bool isRaw, bool isTag)
{
    QList<Category> list;
    for (const Category &c : getCategories(isRaw)) {
        if (c.isTag == isTag)
            list.append(c);
    }
    if (oldIndex < 0 || oldIndex >= list.size())
        return;
    Category moved = list.takeAt(oldIndex);
    list.insert(std::clamp<qsizetype>(newIndex, 0, list.size()), moved);
    auto box = categoryBox(isRaw);
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto entry = std::make_shared<Category>(list.at(i));
        entry->sortOrder = i;
        box.put(key(entry->storageKey()), entry);
    }
    emit changed();
}

bool WareProvider::removeCategory(const Category &category, bool isRaw)
{
    if (!category.isTag && groupInUse(category.name, isRaw))
        return false;
    // A deleted tag leaves the records too, so it does not come back at the next start.
    if (category.isTag) {
        if (isRaw)
            retagIn(YurnBoxes::getRawWare(), category.name, std::nullopt);
        else
            retagIn(YurnBoxes::getItem(), category.name, std::nullopt);
    }
    categoryBox(isRaw).deleteKey(key(category.storageKey()));
    emit changed();
    return true;
}

int WareProvider::tagUsers(const QString &tag, bool isRaw) const
{
    return isRaw ? countTagIn(YurnBoxes::getRawWare(), tag) : countTagIn(YurnBoxes::getItem(), tag);
}

int WareProvider::groupUsers(const QString &group, bool isRaw) const
{
    int n = 0;
    if (isRaw) {
        for (const auto &w : YurnBoxes::getRawWare().values())
            n += (w && w->category == group) ? 1 : 0;
    } else {
        for (const auto &i : YurnBoxes::getItem().values())
            n += (i && i->category == group) ? 1 : 0;
    }
    return n;
}

void WareProvider::updateTagList(const QStringList &tags, bool isRaw)
{
    auto box = categoryBox(isRaw);
    for (const QString &tag : tags)
        addTagIfMissing(box, tag);
    emit changed();
}

void WareProvider::addGroup(const QString &name, bool isRaw)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    if (!keyFits(groupKey(trimmed)) || findCategory(trimmed, isRaw))
        return;
    const auto count = std::int64_t(categoryBox(isRaw).length());
    saveCategory(Category(trimmed, QString(), std::nullopt, false, count), isRaw);
}

std::optional<Category> WareProvider::findCategory(const QString &name, bool isRaw) const
{
    const auto c = categoryBox(isRaw).get(groupKey(name));
    if (!c)
        return std::nullopt;
    return *c;
}

void WareProvider::updateSelectedGroup(const QString &name, bool isRaw)
{
    (isRaw ? selectedRawWareGroup : selectedItemGroup) = name;
    emit changed();
}
