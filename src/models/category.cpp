/*
 * Builds groups and tags, derives the key for each, and stores them as five numbered fields.
 */
#include "models/category.h"

Category::Category(const QString &name_, const QString &description_,
                   std::optional<QString> imagePath_, bool isTag_, std::int64_t sortOrder_)
{
    name = name_;
    description = description_;
    imagePath = std::move(imagePath_);
    isTag = isTag_;
    sortOrder = sortOrder_;
}

// The prefix keeps a group and a tag of one name apart: "Tea" gives "group:Tea" or "tag:Tea", so
// changing isTag changes the key.
QString Category::storageKey() const
{
    return (isTag ? QStringLiteral("tag:") : QStringLiteral("group:")) + name;
}

using FieldValues::of;

void CategoryAdapter::write(yurn::BinaryWriter &writer, const Category &x)
{
    // Field numbers follow the order of the struct, not of the constructor; read() uses the same
    // ones.
    FieldWriter w(writer, 5);
    w.field(0, of(x.name));
    w.field(1, of(x.isTag));
    w.field(2, of(x.description));
    w.field(3, of(x.imagePath));
    w.field(4, of(x.sortOrder));
}

std::shared_ptr<Category> CategoryAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Category>();
    x->name = r.text(0);
    x->isTag = r.flag(1);
    x->description = r.text(2);
    x->imagePath = r.optText(3);
    x->sortOrder = r.integer(4);
    return x;
}
