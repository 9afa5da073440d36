#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

#include "models/category.h"
#include "services/large_write/large_write.h"

// The groups and tags of menu items and of raw wares, how each kind's category bar
// shows them, and the group chosen in each kind's selector. The categories live in
// "item_categories_db" and "raw_categories_db" under "group:<name>" or "tag:<name>";
// the display and sort modes in "category_settings_db". Every operation takes the
// kind: isRaw true for raw wares, false for menu items.
class WareProvider : public QObject {
    Q_OBJECT
public:
    explicit WareProvider(QObject *parent = nullptr);

    static inline const QString allGroups = QStringLiteral("همه");
    static inline const QString defaultGroupName = QStringLiteral("دسته پیشفرض");

    QString selectedItemGroup = allGroups;
    QString selectedRawWareGroup = allGroups;

    // Groups before tags; each by sortOrder, then by name.
    QList<Category> getCategories(bool isRaw) const;
    QStringList itemCategories() const;
    QStringList rawWareCategories() const;
    // The items' group names, then each raw-ware group name not yet present.
    QStringList groupList() const;
    // Tags first, then groups; each in the kind's sort mode.
    QList<Category> getSliderCategories(bool isRaw) const;

    QString getDisplayMode(bool isRaw) const;
    QString getSortMode(bool isRaw) const;
    void setDisplayMode(const QString &mode, bool isRaw);
    void setSortMode(const QString &mode, bool isRaw);

    // Adds the groups and tags that stored records use and the categories lack, and the
    // default group to a category box without groups. Notifies in a later turn.
    void loadCategories();

    // Stores a new or edited category; a renamed group or tag is renamed in every record
    // of the kind (a bounded batch at a time, as one change: LargeWrite). False (nothing
    // changed) for an empty name, "همه" or a key another entry holds, unless a rename
    // between the two names was cut part way: renaming again, or back, then merges them.
    // Throws when a write fails: LargeWrite::PartlyDone when part of the records changed.
    bool saveCategory(Category category, bool isRaw, const std::optional<QString> &previousKey = std::nullopt);

    // Moves one group (or tag) to a new place and renumbers that set from 0.
    void reorderCategory(int oldIndex, int newIndex, bool isRaw, bool isTag);

    // Deletes a category; false while a record of the kind still uses the group. A
    // deleted tag is taken off the kind's records as well (as one change, as a rename).
    bool removeCategory(const Category &category, bool isRaw);

    // How a rename or a tag removal that a crash or a full disk cut is finished at start.
    static std::map<std::string, LargeWrite::Kind> largeWriteKinds();

    // How many records of the kind carry the tag, or name the group.
    int tagUsers(const QString &tag, bool isRaw) const;
    int groupUsers(const QString &group, bool isRaw) const;

    // Adds a tag entry for every tag text that has none; notifies once.
    void updateTagList(const QStringList &tags, bool isRaw = false);

    // Adds a group of that name when there is none.
    void addGroup(const QString &name, bool isRaw);

    // The group stored at "group:" + name (name as passed), or none.
    std::optional<Category> findCategory(const QString &name, bool isRaw) const;

    void updateSelectedGroup(const QString &name, bool isRaw);

signals:
    void changed();
};
