/*
 * Checks how WareProvider keeps the groups and tags of menu items and of raw wares, which sit in
 * two separate boxes under keys made of "group:" or "tag:" and the name. The fixture writes
 * records straight into the boxes, then the tests call the provider and read back the boxes, the
 * sorted lists and the number of change signals. Loading collects names from the records, while
 * renaming and removing look at the records that use a name, so most cases set up both sides.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "../services/test_store.h"
#include "models/category.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "providers/ware_provider.h"
#include "services/yurn_boxes.h"

namespace {

// Its helpers bypass the provider: names are stored exactly as given, blanks included, and no
// change is signalled.
class WareProviderTest : public testing_store::StoreTest {
protected:
    void addItem(const QString &id, const QString &category, std::optional<QStringList> tags = std::nullopt)
    {
        auto item = std::make_shared<Item>();
        item->itemId = id;
        item->itemName = id;
        item->category = category;
        item->tags = std::move(tags);
        YurnBoxes::getItem().put(id.toStdString(), item);
    }
    void addWare(const QString &id, const QString &category)
    {
        auto ware = std::make_shared<RawWare>();
        ware->wareId = id;
        ware->wareName = id;
        ware->category = category;
        YurnBoxes::getRawWare().put(id.toStdString(), ware);
    }
    // storageKey puts the kind in the key, so a group and a tag of the same name can stand side by
    // side in one box.
    void addCategory(bool isRaw, const QString &name, bool isTag, std::int64_t order)
    {
        auto c = std::make_shared<Category>(name, QString(), std::nullopt, isTag, order);
        (isRaw ? YurnBoxes::getRawWareCategoriesBox() : YurnBoxes::getItemCategoriesBox())
            .put(c->storageKey().toStdString(), c);
    }
    // Flattens a list for comparison: a tag t2 with order 0 becomes "#t2:0", a group A with order
    // 1 becomes "A:1".
    static QStringList names(const QList<Category> &list)
    {
        QStringList out;
        for (const Category &c : list)
            out.append((c.isTag ? QStringLiteral("#") : QString()) + c.name + QLatin1Char(':')
                       + QString::number(c.sortOrder));
        return out;
    }

    WareProvider provider;
};

TEST_F(WareProviderTest, LoadOnEmptyBoxesLeavesTheDefaultGroups)
{
    QSignalSpy spy(&provider, &WareProvider::changed);
    provider.loadCategories();
    EXPECT_EQ(names(provider.getCategories(false)), QStringList{QStringLiteral("دسته پیشفرض:0")});
    EXPECT_EQ(names(provider.getCategories(true)), QStringList{QStringLiteral("دسته پیشفرض:0")});
    EXPECT_EQ(spy.count(), 0); // notified in a later turn
    testing_store::drainEvents();
    // One signal covers both kinds, and it comes only once the event queue is run.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(WareProviderTest, LoadAddsTrimmedGroupsAndTagsOnce)
{
    // Orders 0 to 4 are taken, so whatever loading adds must carry on from 5.
    for (int i = 0; i < 5; ++i)
        addCategory(false, QStringLiteral("old%1").arg(i), false, i);
    // Once trimmed, items a and b name the same group and the same tag, so each is added once. The
    // empty tag and the blank category of item c add nothing.
    addItem(QStringLiteral("a"), QStringLiteral("  Drinks "), QStringList{QStringLiteral(" hot"), QStringLiteral("")});
    addItem(QStringLiteral("b"), QStringLiteral("Drinks"), QStringList{QStringLiteral("hot")});
    addItem(QStringLiteral("c"), QStringLiteral("   "));
    addWare(QStringLiteral("w"), QStringLiteral(" Milk "));
    provider.loadCategories();

    auto box = YurnBoxes::getItemCategoriesBox();
    ASSERT_TRUE(box.containsKey("group:Drinks"));
    ASSERT_TRUE(box.containsKey("tag:hot"));
    // Groups and tags of a box share one run of numbers: the new group gets 5, the new tag 6.
    EXPECT_EQ(box.get("group:Drinks")->sortOrder, 5);
    EXPECT_EQ(box.get("tag:hot")->sortOrder, 6);
    // Five old groups, one new group and one new tag make 7.
    EXPECT_EQ(box.length(), 7u); // no default group: groups exist
    EXPECT_TRUE(YurnBoxes::getRawWareCategoriesBox().containsKey("group:Milk"));
    EXPECT_FALSE(YurnBoxes::getRawWareCategoriesBox().containsKey(
        (QStringLiteral("group:") + WareProvider::defaultGroupName).toStdString()));
}

TEST_F(WareProviderTest, OnlyTagsStillGetTheDefaultGroup)
{
    // The box is not empty, but it holds no group; the default group depends on groups alone.
    addCategory(false, QStringLiteral("t"), true, 0);
    provider.loadCategories();
    EXPECT_TRUE(YurnBoxes::getItemCategoriesBox().containsKey(
        (QStringLiteral("group:") + WareProvider::defaultGroupName).toStdString()));
}

TEST_F(WareProviderTest, OrdersAndModes)
{
    // A and B share order 1 and are stored B first, so only a tie broken by name puts A ahead.
    addCategory(false, QStringLiteral("B"), false, 1);
    addCategory(false, QStringLiteral("A"), false, 1);
    addCategory(false, QStringLiteral("C"), false, 0);
    addCategory(false, QStringLiteral("t2"), true, 0);
    addCategory(false, QStringLiteral("t1"), true, 1);
    // Groups come before tags, each set in its own manual order, whatever the numbers of the other
    // set.
    EXPECT_EQ(names(provider.getCategories(false)),
              (QStringList{"C:0", "A:1", "B:1", "#t2:0", "#t1:1"}));
    EXPECT_EQ(provider.itemCategories(), (QStringList{"C", "A", "B"}));

    EXPECT_EQ(provider.getSortMode(true), QStringLiteral("manual"));
    EXPECT_EQ(provider.getDisplayMode(false), QStringLiteral("simple"));
    // The sort mode is kept for each kind: changing it for items leaves raw wares on manual.
    provider.setSortMode(QStringLiteral("nameDesc"), false);
    EXPECT_EQ(provider.getSortMode(false), QStringLiteral("nameDesc"));
    EXPECT_EQ(provider.getSortMode(true), QStringLiteral("manual"));
    // The slider turns the sets around, tags first, and applies the sort mode within each set: t2,
    // t1, then C, B, A. The stored order numbers do not change.
    EXPECT_EQ(names(provider.getSliderCategories(false)), (QStringList{"#t2:0", "#t1:1", "C:0", "B:1", "A:1"}));
    provider.setSortMode(QStringLiteral("name"), false);
    EXPECT_EQ(names(provider.getSliderCategories(false)), (QStringList{"#t1:1", "#t2:0", "A:1", "B:1", "C:0"}));
    provider.setDisplayMode(QStringLiteral("image"), false);
    EXPECT_EQ(provider.getDisplayMode(false), QStringLiteral("image"));

    addCategory(true, QStringLiteral("A"), false, 0);
    addCategory(true, QStringLiteral("Z"), false, 1);
    // The item groups come first and the raw ware groups not yet listed follow, so A appears once.
    // The items keep their manual order C, A, B although the sort mode is now by name.
    EXPECT_EQ(provider.groupList(), (QStringList{"C", "A", "B", "Z"}));
}

TEST_F(WareProviderTest, SaveRefusesEmptyAllAndTakenNames)
{
    addCategory(false, QStringLiteral("Drinks"), false, 0);
    const auto before = YurnBoxes::getItemCategoriesBox().length();
    // An empty name, a blank one, همه (the selection that means no particular group) and a name
    // already stored are refused when no old key is given.
    for (const QString &name : {QStringLiteral(""), QStringLiteral("  "), QStringLiteral("همه"), QStringLiteral("Drinks")})
        EXPECT_FALSE(provider.saveCategory(Category(name), false)) << name.toStdString();
    EXPECT_EQ(YurnBoxes::getItemCategoriesBox().length(), before);
    // Its own name with a trailing blank stores the same key again.
    EXPECT_TRUE(provider.saveCategory(Category(QStringLiteral("Drinks ")), false, QStringLiteral("group:Drinks")));
    EXPECT_EQ(YurnBoxes::getItemCategoriesBox().length(), before);
}

TEST_F(WareProviderTest, RenamingAGroupRenamesItsRecords)
{
    addCategory(true, QStringLiteral("A"), false, 0);
    addWare(QStringLiteral("w1"), QStringLiteral("A"));
    // Differs from A by a trailing blank only, to show that the rename compares the stored text
    // without trimming.
    addWare(QStringLiteral("w2"), QStringLiteral("A "));
    addItem(QStringLiteral("i1"), QStringLiteral("A"));
    // The renamed group is the selected one, so the selection has to move along with it.
    provider.updateSelectedGroup(QStringLiteral("A"), true);

    QSignalSpy spy(&provider, &WareProvider::changed);
    EXPECT_TRUE(provider.saveCategory(Category(QStringLiteral("B")), true, QStringLiteral("group:A")));
    // Unlike loadCategories, saving signals at once: no events are run before this check.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(YurnBoxes::getRawWare().get("w1")->category, QStringLiteral("B"));
    EXPECT_EQ(YurnBoxes::getRawWare().get("w2")->category, QStringLiteral("A ")); // exact matches only
    EXPECT_EQ(YurnBoxes::getItem().get("i1")->category, QStringLiteral("A"));     // the other kind stays
    EXPECT_FALSE(YurnBoxes::getRawWareCategoriesBox().containsKey("group:A"));
    EXPECT_TRUE(YurnBoxes::getRawWareCategoriesBox().containsKey("group:B"));
    EXPECT_EQ(provider.selectedRawWareGroup, QStringLiteral("B"));
    // The selection for items is separate and was never set here, so it keeps its initial value.
    EXPECT_EQ(provider.selectedItemGroup, QStringLiteral("همه"));
}

// The records follow a renamed tag, so the old name is not collected again at the next
// start.
TEST_F(WareProviderTest, RenamingATagRenamesItInTheRecords)
{
    addCategory(false, QStringLiteral("hot"), true, 0);
    addItem(QStringLiteral("i1"), QStringLiteral("G"), QStringList{QStringLiteral("hot")});
    // The last argument makes this a tag; it has to match the kind in the old key passed below.
    Category tag(QStringLiteral("warm"), QString(), std::nullopt, true);
    EXPECT_TRUE(provider.saveCategory(tag, false, QStringLiteral("tag:hot")));
    EXPECT_TRUE(YurnBoxes::getItemCategoriesBox().containsKey("tag:warm"));
    EXPECT_FALSE(YurnBoxes::getItemCategoriesBox().containsKey("tag:hot"));
    EXPECT_EQ(YurnBoxes::getItem().get("i1")->tags, QStringList{QStringLiteral("warm")});
}

// A rename keeps the kind: a group saved as a tag under its key, or a tag as a group, is
// refused and nothing is written.
TEST_F(WareProviderTest, ARenameNeverChangesAGroupIntoATagOrBack)
{
    addCategory(false, QStringLiteral("G"), false, 0);
    addCategory(false, QStringLiteral("hot"), true, 1);
    addItem(QStringLiteral("i1"), QStringLiteral("G"), QStringList{QStringLiteral("hot")});
    // A tag saved under a group's key.
    EXPECT_FALSE(provider.saveCategory(Category(QStringLiteral("H"), QString(), std::nullopt, true), false,
                                       QStringLiteral("group:G")));
    // The reverse: without the tag argument a Category is a group, while the old key belongs to a
    // tag.
    EXPECT_FALSE(provider.saveCategory(Category(QStringLiteral("warm")), false, QStringLiteral("tag:hot")));
    const auto box = YurnBoxes::getItemCategoriesBox();
    // Still the two entries from the setup: neither refused call left a new key or dropped an old
    // one.
    EXPECT_EQ(box.length(), 2u);
    EXPECT_TRUE(box.containsKey("group:G"));
    EXPECT_TRUE(box.containsKey("tag:hot"));
    EXPECT_EQ(YurnBoxes::getItem().get("i1")->category, QStringLiteral("G"));
    EXPECT_EQ(YurnBoxes::getItem().get("i1")->tags, QStringList{QStringLiteral("hot")});
}

TEST_F(WareProviderTest, ReorderRenumbersOneSet)
{
    addCategory(false, QStringLiteral("A"), false, 0);
    addCategory(false, QStringLiteral("B"), false, 1);
    addCategory(false, QStringLiteral("C"), false, 2);
    addCategory(false, QStringLiteral("t"), true, 7);
    // Moves the group at index 2 to index 0. C goes to the front and the groups are numbered again
    // from 0: C 0, A 1, B 2. The tag is another set and keeps its 7.
    provider.reorderCategory(2, 0, false, false);
    EXPECT_EQ(names(provider.getCategories(false)), (QStringList{"C:0", "A:1", "B:2", "#t:7"}));

    QSignalSpy spy(&provider, &WareProvider::changed);
    // The three groups have indexes 0 to 2; the tag does not make 3 a valid one. An index outside
    // the range changes nothing and signals nothing.
    provider.reorderCategory(3, 0, false, false);
    provider.reorderCategory(-1, 0, false, false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(names(provider.getCategories(false)), (QStringList{"C:0", "A:1", "B:2", "#t:7"}));
}

TEST_F(WareProviderTest, RemoveRefusesAGroupInUse)
{
    // Both boxes hold a group G, but only a raw ware uses the name, as the item belongs to X.
    addCategory(true, QStringLiteral("G"), false, 0);
    addCategory(false, QStringLiteral("G"), false, 0);
    addCategory(false, QStringLiteral("tag"), true, 1);
    addWare(QStringLiteral("w"), QStringLiteral("G"));
    addItem(QStringLiteral("i"), QStringLiteral("X"), QStringList{QStringLiteral("tag")});

    EXPECT_FALSE(provider.removeCategory(Category(QStringLiteral("G")), true));
    EXPECT_TRUE(YurnBoxes::getRawWareCategoriesBox().containsKey("group:G"));
    // The ware in the raw group G does not hold back the item group of the same name.
    EXPECT_TRUE(provider.removeCategory(Category(QStringLiteral("G")), false));
    EXPECT_FALSE(YurnBoxes::getItemCategoriesBox().containsKey("group:G"));
    // Only groups are protected by use: this tag goes although item i still carries it.
    EXPECT_TRUE(provider.removeCategory(Category(QStringLiteral("tag"), QString(), std::nullopt, true), false));
}

TEST_F(WareProviderTest, TagListAndAddGroup)
{
    QSignalSpy spy(&provider, &WareProvider::changed);
    // The blank entry is dropped, and the other two trim to the same name, which leaves one tag.
    provider.updateTagList({QStringLiteral(" new "), QStringLiteral(""), QStringLiteral("new")});
    EXPECT_TRUE(YurnBoxes::getItemCategoriesBox().containsKey("tag:new"));
    EXPECT_EQ(YurnBoxes::getItemCategoriesBox().length(), 1u);
    provider.updateTagList({});
    // Each call signals once, even the one with an empty list.
    EXPECT_EQ(spy.count(), 2);

    provider.addGroup(QStringLiteral(" Cakes "), true);
    // Of the three names only Cakes is stored; همه and the blank one are passed over without an
    // error.
    provider.addGroup(QStringLiteral("همه"), true);
    provider.addGroup(QStringLiteral("  "), true);
    ASSERT_TRUE(provider.findCategory(QStringLiteral("Cakes"), true));
    // addGroup trims its name, findCategory does not: a leading blank finds nothing.
    EXPECT_FALSE(provider.findCategory(QStringLiteral(" Cakes"), true));
    EXPECT_EQ(YurnBoxes::getRawWareCategoriesBox().length(), 1u);
}

// The store holds text keys of at most 255 bytes: a longer name is refused (no group,
// no tag, nothing thrown), from a screen or from the records at start.
TEST_F(WareProviderTest, NamesBeyondTheLongestKeyAreRefused)
{
    // Each of the 100 blanks becomes four Persian letters of two bytes and a blank of one: 900
    // bytes in UTF-8, 899 once trimmed, far over the limit.
    const QString longName = QString(100, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("قهوه "));
    EXPECT_FALSE(provider.saveCategory(Category(longName), false));
    EXPECT_FALSE(provider.saveCategory(Category(longName, QString(), std::nullopt, true), true));
    provider.addGroup(longName, true);
    provider.updateTagList({longName});
    // The helpers store the long name in the records as it is, so loading meets it there too.
    addItem(QStringLiteral("a"), longName, QStringList{longName});
    addWare(QStringLiteral("w"), longName);
    provider.loadCategories();
    EXPECT_FALSE(provider.findCategory(longName.trimmed(), true));
    // The refused names leave each box without a group, so loading adds the default one to both.
    EXPECT_EQ(names(provider.getCategories(false)), QStringList{QStringLiteral("دسته پیشفرض:0")});
    EXPECT_EQ(names(provider.getCategories(true)), QStringList{QStringLiteral("دسته پیشفرض:0")});
    // The longest name a person may give fits.
    EXPECT_TRUE(provider.saveCategory(Category(QString(Category::maxNameLength, QChar(0x0647))), false));
}

} // namespace
