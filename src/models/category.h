#pragma once

#include <QString>
#include <optional>

#include "models/stored_record.h"

struct CategoryFields
{
    QString name;
    bool isTag = false;
    QString description;
    std::optional<QString> imagePath;
    std::int64_t sortOrder = 0; // place among the entries of its kind
    bool operator==(const CategoryFields &) const = default;
};

// A group or a tag of menu items ("item_categories_db") or raw wares ("raw_categories_db"),
// kept under its storage key.
class Category : public StoredRecord<CategoryFields>
{
public:
    Category() = default;
    explicit Category(const QString &name, const QString &description = QString(),
                      std::optional<QString> imagePath = std::nullopt, bool isTag = false,
                      std::int64_t sortOrder = 0);

    // "group:" or "tag:" followed by the name as it is (nothing trimmed).
    QString storageKey() const;

    // The longest name a person may give a group or a tag (its key stays within what the
    // store holds).
    static constexpr int maxNameLength = 50;
};

#include "models/record_adapter.h"

class CategoryAdapter : public RecordAdapter<Category, 17>
{
public:
    std::shared_ptr<Category> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Category &c) override;
};
