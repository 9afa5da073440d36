#include <gtest/gtest.h>

#include "models/category.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "registry/yurn.h"
#include "services/yurn_boxes.h"
#include "test_store.h"
#include "util/errors.h"

namespace {

using YurnBoxesTest = testing_store::StoreTest;

TEST_F(YurnBoxesTest, AccessorsGiveTheOpenBoxes)
{
    EXPECT_EQ(YurnBoxes::getRawWare().name(), "ware_db");
    EXPECT_EQ(YurnBoxes::getCustomers().name(), "customer_db");
    EXPECT_EQ(YurnBoxes::getCategorySettings().name(), "category_settings_db");
    EXPECT_EQ(YurnBoxes::getCategories().name(), "item_categories_db");
    EXPECT_EQ(YurnBoxes::getExpenses().name(), "expense_db");
}

TEST_F(YurnBoxesTest, DistinctCategoriesInKeyOrder)
{
    EXPECT_TRUE(YurnBoxes::getItemCategories().isEmpty());
    const std::pair<const char *, const char *> items[] = {{"k1", "A"}, {"k2", "B"}, {"k3", "A"}, {"k4", ""}};
    for (const auto &[key, category] : items) {
        auto item = std::make_shared<Item>();
        item->itemId = QString::fromLatin1(key);
        item->category = QString::fromLatin1(category);
        YurnBoxes::getItem().put(key, item);
    }
    EXPECT_EQ(YurnBoxes::getItemCategories(), (QStringList{"A", "B", ""}));
    EXPECT_TRUE(YurnBoxes::getRawWareCategories().isEmpty());
}

TEST(YurnBoxesClosed, AskingBeforeStartFails)
{
    EXPECT_THROW(YurnBoxes::getNotes(), yurn::YurnError);
    EXPECT_FALSE(YurnBoxes::isOpen(YurnBoxes::noteDb));
}

} // namespace
