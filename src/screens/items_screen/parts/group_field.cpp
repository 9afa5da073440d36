#include "screens/items_screen/parts/group_field.h"

#include "common/category/modern_category_selector.h"

QWidget *makeGroupField(bool isRaw, QWidget *parent)
{
    auto *selector = new ModernCategorySelector(isRaw, parent);
    selector->setObjectName(QStringLiteral("groupField"));
    return selector;
}
