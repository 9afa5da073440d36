// The rules behind the category screens and the custom order, without widgets: the
// category manager's save, rename, delete and reorder over real boxes, the selector
// sheet's rows, and the custom order's moves and save.
#include <gtest/gtest.h>

#include <cerrno>

#include "../../services/test_store.h"
#include "../../yurn/engine_test_support.h"
#include "common/category/category_selector_rows.h"
#include "constants/bidi_text.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/category_management_screen/category_manager.h"
#include "screens/items_screen/sort_item/sort_item_state.h"
#include "services/yurn_boxes.h"

namespace {

using Outcome = CategoryManager::Outcome;

// Leaving out the category gives an empty one, as the tag tests need; no position is set, so
// sortIndex and groupIndex start without a value.
std::shared_ptr<Item> makeItem(const QString &id, const QString &name, const QString &category = {})
{
    auto i = std::make_shared<Item>();
    i->itemId = id;
    i->itemName = name;
    i->category = category;
    return i;
}

// The key is the itemId itself, so putting an item under an id already stored replaces that
// record. The save test relies on this to slip in a change behind the order's back.
void putItem(const std::shared_ptr<Item> &item) { YurnBoxes::getItem().put(yurn::Key(item->itemId.toStdString()), item); }

// The tests dereference the result at once, so the id must have been put before.
std::shared_ptr<Item> storedItem(const QString &id) { return YurnBoxes::getItem().get(yurn::Key(id.toStdString())); }

// Keeps the list's order and its duplicates, so a group and a tag of one name show up as two
// entries.
QStringList names(const QList<Category> &list)
{
    QStringList out;
    for (const Category &c : list)
        out << c.name;
    return out;
}

// A real store over a file layer whose writes can be made to fail and are counted.
class FaultyStoreTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        // The file layer must be in place before the base set-up runs, so that what the base opens
        // already goes through it; set later, the failure hook and the sync count could miss those
        // files.
        env = std::make_shared<yurn::test::FaultyEnv>();
        yurn::Yurn::instance().setEnv(env);
        StoreTest::SetUp();
    }
    void TearDown() override
    {
        // The failure hook goes first, so that a test which filled the disk does not make the base
        // tear-down fail as well. The plain file layer comes back last, because the Yurn instance
        // is shared with the tests that run after this one.
        env->beforeWrite = nullptr;
        StoreTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    // From this call on each write throws with the ENOSPC code, until beforeWrite is set back to
    // null. Records a test needs must therefore be stored before it. The end of the message is
    // what the failure test looks for in the reported error.
    void fillDisk()
    {
        env->beforeWrite = [](const std::string &path) {
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
    }
    // Held here as well as by the Yurn instance, so a test can set the hook or read the sync count
    // while the store is in use.
    std::shared_ptr<yurn::test::FaultyEnv> env;
};

class CategoryManagerTest : public FaultyStoreTest {
protected:
    void SetUp() override
    {
        // The boxes are emptied only after the base has opened the store. The tests expect the
        // first new category at sortOrder 0 and compare whole lists and lengths, so a leftover
        // record would shift their numbers.
        FaultyStoreTest::SetUp();
        YurnBoxes::getItemCategoriesBox().clear();
        YurnBoxes::getRawWareCategoriesBox().clear();
    }
    WareProvider &provider() { return AppProviders::ware(); }
    // Both managers work on the one shared provider; the flag chooses items (false) or raw wares
    // (true), the same meaning it has in findCategory and getCategories. As members they are built
    // before SetUp runs, so they must not depend on what the boxes hold at that moment.
    CategoryManager items{AppProviders::ware(), false};
    CategoryManager raws{AppProviders::ware(), true};
};

} // namespace

// ---- the category manager

TEST_F(CategoryManagerTest, SaveRefusesBlankAllAndTakenNames)
{
    // Name and description are both trimmed before they are stored: the padded name is found below
    // without its blanks.
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("  کیک  "), QStringLiteral(" شیرین "), std::nullopt}), Outcome::Done);
    const auto stored = provider().findCategory(QStringLiteral("کیک"), false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->description, QStringLiteral("شیرین"));

    struct Case { const char *name; bool isTag; Outcome expected; };
    // The rows run in order against one store that already holds the group saved above. Blanks are
    // cut before the checks, so three blanks count as a missing name and a padded taken name is
    // still taken. The reserved name is refused for groups and tags alike.
    const Case cases[] = {
        {"   ", false, Outcome::NameMissing},
        {"", true, Outcome::NameMissing},
        {"همه", false, Outcome::Refused},
        {" همه ", true, Outcome::Refused},
        {"کیک", false, Outcome::Refused},
        {" کیک", false, Outcome::Refused},
        {"کیک", true, Outcome::Done}, // a tag may share a group's name
    };
    for (const Case &c : cases) {
        EXPECT_EQ(items.save(std::nullopt, c.isTag, {QString::fromUtf8(c.name), {}, std::nullopt}), c.expected) << c.name;
    }
    EXPECT_EQ(CategoryManager::message(Outcome::Refused), QStringLiteral("این نام قبلاً ثبت شده یا معتبر نیست."));
    EXPECT_EQ(CategoryManager::message(Outcome::NameMissing), QStringLiteral("نام را وارد کنید"));
    // One entry is the group and the other the tag of the same name; the refused rows left nothing
    // behind.
    EXPECT_EQ(names(provider().getCategories(false)), (QStringList{"کیک", "کیک"}));
}

TEST_F(CategoryManagerTest, NewRecordsCountTheKindAndEditsKeepTheirPlace)
{
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("a"), {}, std::nullopt}), Outcome::Done);
    ASSERT_EQ(items.save(std::nullopt, true, {QStringLiteral("t"), {}, std::nullopt}), Outcome::Done);
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("b"), {}, std::nullopt}), Outcome::Done);
    // Groups and tags share one count for the place of a new record: "a" takes 0, and with "a" and
    // the tag "t" stored, "b" gets 2, although it is only the second group.
    EXPECT_EQ(provider().findCategory(QStringLiteral("b"), false)->sortOrder, 2);

    const Category a = *provider().findCategory(QStringLiteral("a"), false);
    // Passing the existing category makes this an edit, so its own unchanged name does not count
    // as taken. The place stays 0 and the box still holds three records, not four.
    ASSERT_EQ(items.save(a, false, {QStringLiteral("a"), QStringLiteral("new text"), QStringLiteral("/p/x.png")}), Outcome::Done);
    const auto edited = provider().findCategory(QStringLiteral("a"), false);
    EXPECT_EQ(edited->sortOrder, 0);
    EXPECT_EQ(edited->description, QStringLiteral("new text"));
    EXPECT_EQ(edited->imagePath, QStringLiteral("/p/x.png"));
    EXPECT_EQ(YurnBoxes::getItemCategoriesBox().length(), 3u);
}

TEST_F(CategoryManagerTest, GroupRenameMovesOnlyThatKindsRecordsInOneWrite)
{
    putItem(makeItem("1", "cake", "old"));
    putItem(makeItem("2", "tea", "old"));
    putItem(makeItem("3", "bread", "other"));
    // A raw ware in a group of the same name: the rename through the item manager must leave it
    // alone.
    auto ware = std::make_shared<RawWare>();
    ware->wareId = QStringLiteral("w1");
    ware->wareName = QStringLiteral("flour");
    ware->category = QStringLiteral("old");
    YurnBoxes::getRawWare().put(yurn::Key("w1"), ware);
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("old"), {}, std::nullopt}), Outcome::Done);
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("other"), {}, std::nullopt}), Outcome::Done);
    // The group is also the one selected on screen, so the rename has to carry the selection
    // along, or it would point at a name that no longer exists.
    provider().updateSelectedGroup(QStringLiteral("old"), false);

    const Category old = *provider().findCategory(QStringLiteral("old"), false);
    // A refused rename must stop before any item is touched, which is why the item is looked at
    // right after it. The same copy of the category then serves for the rename that succeeds.
    EXPECT_EQ(items.save(old, false, {QStringLiteral("other"), {}, std::nullopt}), Outcome::Refused);
    EXPECT_EQ(storedItem("1")->category, QStringLiteral("old"));

    ASSERT_EQ(items.save(old, false, {QStringLiteral(" new "), {}, std::nullopt}), Outcome::Done);
    EXPECT_EQ(storedItem("1")->category, QStringLiteral("new"));
    EXPECT_EQ(storedItem("2")->category, QStringLiteral("new"));
    EXPECT_EQ(storedItem("3")->category, QStringLiteral("other"));
    EXPECT_EQ(YurnBoxes::getRawWare().get(yurn::Key("w1"))->category, QStringLiteral("old"));
    EXPECT_FALSE(provider().findCategory(QStringLiteral("old"), false));
    EXPECT_EQ(provider().selectedItemGroup, QStringLiteral("new"));
}

TEST_F(CategoryManagerTest, RenamedOrDeletedTagLeavesTheRecordsAndDoesNotComeBack)
{
    auto a = makeItem("1", "cake");
    a->tags = QStringList{"hot", "sweet"};
    auto b = makeItem("2", "tea");
    b->tags = QStringList{"hot", "warm"};
    putItem(a);
    putItem(b);
    // Makes the tags known as categories; the items alone only carry their names. The search for
    // "hot" below is dereferenced at once and needs it to be there.
    provider().updateTagList({QStringLiteral("hot"), QStringLiteral("sweet"), QStringLiteral("warm")}, false);

    // Renaming "hot" to "warm" is refused (taken); to "spicy" renames it in the records.
    const QList<Category> all = provider().getCategories(false);
    const Category hot = *std::find_if(all.begin(), all.end(), [](const Category &c) { return c.name == QLatin1String("hot"); });
    EXPECT_EQ(items.save(hot, true, {QStringLiteral("warm"), {}, std::nullopt}), Outcome::Refused);
    ASSERT_EQ(items.save(hot, true, {QStringLiteral("spicy"), {}, std::nullopt}), Outcome::Done);
    EXPECT_EQ(*storedItem("1")->tags, (QStringList{"spicy", "sweet"}));
    EXPECT_EQ(*storedItem("2")->tags, (QStringList{"spicy", "warm"}));

    // Built by hand instead of read back, so the question and the removal have to work from the
    // name and the tag flag, without the stored place.
    Category spicy(QStringLiteral("spicy"), {}, std::nullopt, true);
    EXPECT_EQ(items.removeQuestion(spicy), QStringLiteral("تگ «\u2068spicy\u2069» از ۲ آیتم برداشته می‌شود. حذف شود؟"))
        << "the typed name is its own run, the count stays beside its word";
    ASSERT_EQ(items.remove(spicy), Outcome::Done);
    EXPECT_EQ(*storedItem("1")->tags, (QStringList{"sweet"}));
    EXPECT_EQ(*storedItem("2")->tags, (QStringList{"warm"}));

    // Loading gathers categories from the records again. A name left in any item's tags would
    // return here; neither "hot" nor "spicy" does, and the default group is added beside the
    // remaining tags.
    provider().loadCategories();
    EXPECT_EQ(names(provider().getCategories(false)), (QStringList{"دسته پیشفرض", "sweet", "warm"}));
}

TEST_F(CategoryManagerTest, UsedGroupIsKeptAndFreeGroupDeletedAfterTheQuestion)
{
    putItem(makeItem("1", "cake", "used"));
    ASSERT_EQ(raws.save(std::nullopt, false, {QStringLiteral("used"), {}, std::nullopt}), Outcome::Done);
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("used"), {}, std::nullopt}), Outcome::Done);
    const Category used = *provider().findCategory(QStringLiteral("used"), false);
    // The question does not look at use: it is worded as a plain deletion even for a group an item
    // names. The refusal comes only from remove itself, so callers must handle InUse after a yes.
    EXPECT_EQ(items.removeQuestion(used), QStringLiteral("دسته «\u2068used\u2069» حذف شود؟"));
    EXPECT_EQ(items.remove(used), Outcome::InUse);
    EXPECT_EQ(CategoryManager::message(Outcome::InUse), QStringLiteral("ابتدا این مورد را از موارد مرتبط حذف کنید."));
    // The second item makes the count in the longer message 2.
    putItem(makeItem("2", "tea", "used"));
    EXPECT_EQ(items.inUseMessage(used),
              QStringLiteral("ابتدا این مورد را از موارد مرتبط حذف کنید. ۲ آیتم از این گروه استفاده می‌کنند."));
    EXPECT_TRUE(provider().findCategory(QStringLiteral("used"), false));
    // The raw-ware group of the same name is free: no raw ware names it.
    EXPECT_EQ(raws.remove(used), Outcome::Done);
    EXPECT_FALSE(provider().findCategory(QStringLiteral("used"), true));
}

TEST_F(CategoryManagerTest, DragMovesByQtDestinationRow)
{
    // Qt names the row before which the dragged row lands, counted with it in place.
    struct Case { int from, qtDestination, place; };
    // Moving down, the dragged row's own slot disappears, so the destination drops by one: from 0
    // to before row 3 is place 2. Moving up, nothing above it shifts and the number stays: from 3
    // to before row 1 is place 1.
    for (const Case c : {Case{0, 0, 0}, Case{0, 3, 2}, Case{2, 0, 0}, Case{1, 3, 2}, Case{3, 1, 1}})
        EXPECT_EQ(CategoryManager::placeWithoutMoved(c.from, c.qtDestination), c.place) << c.from << "->" << c.qtDestination;

    for (const char *n : {"a", "b", "c"})
        ASSERT_EQ(items.save(std::nullopt, false, {QString::fromLatin1(n), {}, std::nullopt}), Outcome::Done);
    // The tag sits in the same box, so the checks below show that row numbers count within the
    // groups alone and that moving a group leaves the tag section as it was.
    ASSERT_EQ(items.save(std::nullopt, true, {QStringLiteral("t"), {}, std::nullopt}), Outcome::Done);
    ASSERT_EQ(items.move(false, 0, 3), Outcome::Done);  // "a" dropped after "c"
    EXPECT_EQ(names(items.section(false)), (QStringList{"b", "c", "a"}));
    // The section is numbered afresh after a move: "a" was saved at 0 and now holds 2.
    EXPECT_EQ(items.section(false).last().sortOrder, 2);
    EXPECT_EQ(names(items.section(true)), (QStringList{"t"}));
    ASSERT_EQ(items.move(false, 7, 0), Outcome::Done);  // outside: nothing moves
    EXPECT_EQ(names(items.section(false)), (QStringList{"b", "c", "a"}));
}

TEST_F(CategoryManagerTest, LoadCategoriesNeverStoresAll)
{
    // The reserved name arrives both as a padded group and as a tag; neither may become a
    // category. Only the default group and the tag "x" remain.
    auto a = makeItem("1", "cake", QStringLiteral(" همه "));
    a->tags = QStringList{"همه", "x"};
    putItem(a);
    provider().loadCategories();
    EXPECT_EQ(names(provider().getCategories(false)), (QStringList{"دسته پیشفرض", "x"}));
}

TEST_F(CategoryManagerTest, FailedWriteIsReportedNotDone)
{
    ASSERT_EQ(items.save(std::nullopt, false, {QStringLiteral("kept"), {}, std::nullopt}), Outcome::Done);
    const Category kept = *provider().findCategory(QStringLiteral("kept"), false);
    // The group to edit, delete and move has to be stored before this point, since no write
    // succeeds after it.
    fillDisk();
    QString error;
    // The error text is an optional output that receives the reason of the failed write; the calls
    // below leave it out and still get Failed.
    EXPECT_EQ(items.save(std::nullopt, false, {QStringLiteral("x"), {}, std::nullopt}, &error), Outcome::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("No space left"))) << error.toStdString();
    EXPECT_EQ(items.save(kept, false, {QStringLiteral("renamed"), {}, std::nullopt}), Outcome::Failed);
    EXPECT_EQ(items.remove(kept), Outcome::Failed);
    // With a single group the drop changes no order, yet the move still writes, so it reports the
    // failure too.
    EXPECT_EQ(items.move(false, 0, 1), Outcome::Failed);
    // Still found under its old name, so the failed rename and the failed deletion left the
    // provider's list as it was.
    EXPECT_TRUE(provider().findCategory(QStringLiteral("kept"), false));
}

// ---- the selector sheet's rows

TEST(CategorySelectorRowsTest, Rows)
{
    const QStringList groups = {"Cake", "Tea", "Ice cake"};
    struct Case { const char *query; const char *add; QStringList names; const char *note; };
    // Names are matched anywhere and without regard to case, but with the query's blanks kept: "e
    // c" finds "Ice cake", while " Tea " and two blanks find nothing. The add row and the check
    // for a taken name use the trimmed text. The note appears when the name is taken and no row is
    // left to show it, so "cake" gets none.
    const Case cases[] = {
        {"", "", {"Cake", "Tea", "Ice cake"}, ""},
        {"cake", "", {"Cake", "Ice cake"}, ""},          // other letter case: no add row
        {" x ", "x", {}, ""},                              // trimmed in the add row
        {"  ", "", {}, ""},
        {" Tea ", "", {}, "این دسته قبلاً ثبت شده است."},  // blanks around a taken name
        {"e c", "e c", {"Ice cake"}, ""},
        {"همه", "", {}, ""},                               // never offered
    };
    for (const Case &c : cases) {
        const auto rows = CategorySelectorRows::build(groups, QString::fromUtf8(c.query));
        EXPECT_EQ(rows.addName, QString::fromUtf8(c.add)) << c.query;
        EXPECT_EQ(rows.names, c.names) << c.query;
        EXPECT_EQ(rows.note, QString::fromUtf8(c.note)) << c.query;
    }
    EXPECT_EQ(CategorySelectorRows::addText("x"), QStringLiteral("افزودن \"%1\" به عنوان دسته جدید").arg(BidiText::isolate("x")));
}

// ---- the custom order

namespace {

// The id doubles as the name, so sorting by name gives the order of the ids. An index left out
// means the item was never placed by hand.
Item plain(const QString &id, const QString &category, std::optional<std::int64_t> sortIndex = std::nullopt,
           std::optional<std::int64_t> groupIndex = std::nullopt)
{
    Item i;
    i.itemId = id;
    i.itemName = id;
    i.category = category;
    i.sortIndex = sortIndex;
    i.groupIndex = groupIndex;
    return i;
}

QStringList idsOf(const QList<SortItemState::ItemRef> &list)
{
    QStringList out;
    for (const auto &i : list)
        out << i->itemId;
    return out;
}

// These are the titles as shown: items without a category appear under a label of their own, while
// groupOrder gives the empty string for the same group.
QStringList groupTitles(const SortItemState &s)
{
    QStringList out;
    for (const auto &g : s.groups())
        out << g.title;
    return out;
}

} // namespace

TEST(SortItemStateTest, FlatMovesRenumberFromZero)
{
    SortItemState s({plain("a", "x", 0), plain("b", "y", 1), plain("c", "x", 2), plain("d", "", 3)});
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"a", "b", "c", "d"}));
    // Before row 3 becomes place 2: with "a" taken out the list is b, c, d, and inserting at 2
    // gives b, c, a, d. moveItem expects this converted place, not Qt's row.
    s.moveItem(0, SortItemState::placeWithoutMoved(0, 3)); // Qt: before "d"
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"b", "c", "a", "d"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.updatedList()[i]->sortIndex, i);
    s.moveItem(3, 0);
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"d", "b", "c", "a"}));
}

TEST(SortItemStateTest, GroupedViewOrdersGroupsAndRenumbersGroupByGroup)
{
    SortItemState s({plain("a", "x", 0, 1), plain("b", "y", 1, 0), plain("c", "x", 2, 1), plain("d", "", 3)});
    s.setGrouped(true);
    // Groups are ordered by groupIndex, so "y" with 0 precedes "x" with 1, and the items without a
    // category come last.
    EXPECT_EQ(groupTitles(s), (QStringList{"y", "x", "بدون دسته"}));
    EXPECT_FALSE(s.groups()[0].expanded);
    s.toggleGroup(QStringLiteral("x"));
    EXPECT_TRUE(s.groups()[1].expanded);

    s.moveGroup(1, 0); // "x" to the top
    EXPECT_EQ(s.groupOrder(), (QStringList{"x", "y", ""}));
    // Numbering runs through the groups in their new order: "a" and "c" of "x" take 0 and 1, "b"
    // of "y" takes 2 and "d" takes 3.
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"a", "c", "b", "d"}));
    EXPECT_EQ(s.updatedList()[1]->sortIndex, 1);
    EXPECT_EQ(s.updatedList()[3]->sortIndex, 3);

    // One group: it is the whole list.
    SortItemState one({plain("a", "x"), plain("b", "x")});
    one.setGrouped(true);
    EXPECT_EQ(one.groups().size(), 1);
}

TEST(SortItemStateTest, FilterNarrowsWhatIsNumbered)
{
    auto tagged = plain("c", "x", 7);
    tagged.tags = QStringList{"hot"};
    SortItemState s({plain("a", "x", 5), plain("b", "y", 6), tagged});
    // The second argument tells a tag from a group. Only the items passing the filter are in
    // updatedList, so only they would be renumbered.
    s.select(QStringLiteral("x"), false);
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"a", "c"}));
    s.select(QStringLiteral("hot"), true);
    // Choosing a tag resets the group to the one meaning all; the two filters replace each other
    // and are not combined.
    EXPECT_EQ(s.category(), QStringLiteral("همه"));
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"c"}));
    s.select(QStringLiteral("همه"), false);
    EXPECT_EQ(s.updatedList().size(), 3);
    s.setSort(QStringLiteral("name"));
    EXPECT_EQ(idsOf(s.updatedList()), (QStringList{"a", "b", "c"}));
}

namespace {

class SortItemSaveTest : public FaultyStoreTest {};

} // namespace

TEST_F(SortItemSaveTest, WorksOnCopiesAndWritesOnlyThePositions)
{
    for (const auto &[id, cat] : {std::pair{"a", "x"}, std::pair{"b", "y"}, std::pair{"c", "x"}})
        putItem(makeItem(id, id, cat));
    QList<Item> items;
    // Copied by value, so moves made in the state cannot reach the records held by the box.
    for (const auto &i : YurnBoxes::getItem().values())
        items << *i;

    SortItemState s(items);
    s.select(QStringLiteral("x"), false);
    // Within "x" the rows are "a" and "c", so row 1 is "c", although it is third in the whole
    // list.
    s.moveItem(1, 0);
    // Nothing reaches the stored records before the save.
    EXPECT_FALSE(storedItem("c")->sortIndex.has_value());
    // Meanwhile an order sells some of "c": the save keeps that.
    auto sold = std::make_shared<Item>(*storedItem("c"));
    sold->quantity = 42;
    putItem(sold);

    s.save();
    EXPECT_EQ(storedItem("c")->sortIndex, 0);
    EXPECT_EQ(storedItem("a")->sortIndex, 1);
    EXPECT_FALSE(storedItem("b")->sortIndex.has_value()); // filtered out: untouched
    EXPECT_EQ(storedItem("c")->quantity, 42);
}

TEST_F(SortItemSaveTest, GroupedSaveGivesGroupIndexToEveryItemOfTheGroup)
{
    for (const auto &[id, cat] : {std::pair{"a", "x"}, std::pair{"b", "y"}, std::pair{"c", ""}})
        putItem(makeItem(id, id, cat));
    QList<Item> items;
    for (const auto &i : YurnBoxes::getItem().values())
        items << *i;
    SortItemState s(items);
    s.setGrouped(true);
    // With no groupIndex stored yet, the group without a category already stands last.
    ASSERT_EQ(s.groupOrder(), (QStringList{"x", "y", ""}));
    s.moveGroup(1, SortItemState::placeWithoutMoved(1, 0)); // second group to the top
    s.save();
    EXPECT_EQ(storedItem("b")->groupIndex, 0);
    EXPECT_EQ(storedItem("a")->groupIndex, 1);
    // The group without a category gets an index as well, so each of the three groups has a stored
    // place.
    EXPECT_EQ(storedItem("c")->groupIndex, 2);

    // Read back from the box, so the order seen below comes from the saved groupIndex values and
    // not from the first state.
    QList<Item> again;
    for (const auto &i : YurnBoxes::getItem().values())
        again << *i;
    SortItemState reopened(again);
    reopened.setGrouped(true);
    EXPECT_EQ(groupTitles(reopened), (QStringList{"y", "x", "بدون دسته"}));
}

TEST_F(SortItemSaveTest, ThousandItemsAreOneWrite)
{
    QList<Item> items;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> entries;
    for (int i = 0; i < 1000; ++i) {
        // The number is padded to four digits, so key order equals number order and row 999 is
        // id0999.
        auto item = makeItem(QStringLiteral("id%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i));
        entries.emplace_back(yurn::Key(item->itemId.toStdString()), item);
        items << *item;
    }
    YurnBoxes::getItem().putAll(entries);
    SortItemState s(items);
    s.moveItem(999, 0);
    // One durable write (the box may compact itself after it), not one per record.
    const int before = env->syncs;
    s.save();
    EXPECT_GE(env->syncs - before, 1);
    EXPECT_LE(env->syncs - before, 3);
    EXPECT_EQ(storedItem("id0999")->sortIndex, 0);
    EXPECT_EQ(storedItem("id0000")->sortIndex, 1);
}

TEST_F(SortItemSaveTest, FailedSaveThrowsAndChangesNothing)
{
    putItem(makeItem("a", "a", "x"));
    putItem(makeItem("b", "b", "x"));
    QList<Item> items;
    for (const auto &i : YurnBoxes::getItem().values())
        items << *i;
    SortItemState s(items);
    s.moveItem(1, 0);
    // The disk fills only after the items are stored and moved, so the save is the one step that
    // fails.
    fillDisk();
    EXPECT_THROW(s.save(), std::exception);
    env->beforeWrite = nullptr;
    // The records read back must show no position: the save may not set them on stored records
    // before its write has succeeded.
    EXPECT_FALSE(storedItem("a")->sortIndex.has_value());
    EXPECT_FALSE(storedItem("b")->sortIndex.has_value());
}
