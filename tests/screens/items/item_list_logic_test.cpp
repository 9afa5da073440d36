// The list logic without widgets: the cached index against the stateless filter, the
// model's marks by record id, deletion, texts of cards and panels, the price history
// view's numbers and the category bar's entries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>

#include "../../services/test_store.h"
#include "common/category/category_entries.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "providers/ware_provider.h"
#include "screens/items_screen/services/item_texts.h"
#include "screens/items_screen/services/price_history_logic.h"
#include "screens/items_screen/services/record_actions.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/raw_ware_screen/services/ware_tools.h"
#include "services/yurn_boxes.h"

namespace {

// Only the id, name and sale are set; other fields keep the defaults of Item, so a test that
// depends on one must set it itself.
std::shared_ptr<Item> makeItem(const QString &id, const QString &name, double sale = 0)
{
    auto i = std::make_shared<Item>();
    i->itemId = id;
    i->itemName = name;
    i->sale = sale;
    return i;
}

// Keeps the order of the list, so comparing two results checks both which records they hold and
// how they are sorted.
QStringList ids(const std::vector<std::shared_ptr<Item>> &list)
{
    QStringList out;
    for (const auto &i : list)
        out << i->itemId;
    return out;
}

// A moment in March 2024, local time. The history tests below rely on at(20) falling on ۱۴۰۳/۰۱/۰۱
// and at(21) on the day after.
DateTime at(int day, int hour = 0) { return DateTimes::local(2024, 3, day, hour); }

} // namespace

// ---- the cached index answers as the stateless filter does

TEST(ListIndexTest, AgreesWithFilterList)
{
    // The fixed seed keeps the data the same from run to run, so a mismatch can be reproduced.
    std::mt19937 rng(11);
    // The stems hold near twins: Arabic and Persian letters for the same word, a half-space
    // against a full space, alef with and without its madda, Persian and Latin digits. The test
    // does not say which of them should match, only that both sides decide alike.
    const QStringList stems = {"كيك", "کیک", "چای", "چای سبز", "نان‌ها", "نان ها", "Ice Cream", "ب", "آب", "اب", "۱۲", "12"};
    const QStringList groups = {"A", "B", ""};
    std::vector<std::shared_ptr<Item>> items;
    for (int i = 0; i < 300; ++i) {
        // Padding to four digits gives ids such as "0007", so their text order is also the order
        // of creation. The index lists its records by key, so both sides start from the same
        // sequence even where sort values tie.
        auto item = makeItem(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), stems[rng() % stems.size()], rng() % 50);
        item->category = groups[rng() % groups.size()];
        // With 300 records over 1000 possible seconds, equal dates are practically certain, so
        // ties are compared too.
        item->createDate = DateTimes::fromMicros(std::int64_t(rng() % 1000) * 1000000);
        item->modifiedDate = DateTimes::fromMicros(std::int64_t(rng() % 1000) * 1000000);
        if (rng() % 3 == 0)
            item->tags = QStringList{groups[rng() % 2]};
        if (rng() % 2)
            item->sortIndex = rng() % 40;
        items.push_back(item);
    }
    ListIndex<Item> index;
    index.rebuild(items);
    // Six sorts, five searches, two categories and both tag settings make 120 queries on one
    // index, so an answer kept from one query must not show up in another.
    for (const char *sort : {"حروف الفبا", "تاریخ ثبت", "تاریخ ویرایش", "custom", "price", "other"})
        for (const char *search : {"", "کیک", "ice", "12", "نانها"})
            for (const char *category : {"همه", "A"})
                for (bool isTag : {false, true}) {
                    // The query is filled by position as category, tag flag, search, sort, while
                    // filterList takes search and sort first. Swapping two of the strings would
                    // still compile.
                    ListQuery q{QString::fromUtf8(category), isTag, QString::fromUtf8(search), QString::fromUtf8(sort)};
                    EXPECT_EQ(ids(index.query(q)),
                              ids(ItemTools::filterList(items, q.search, q.sort, q.category, q.isTag)))
                        << sort << " / " << search << " / " << category << " / " << isTag;
                }
}

// Starting from b and d, the steps add c, replace b and remove d, which leaves b and c. Removing a
// key that was never there must change nothing.
TEST(ListIndexTest, FollowsPutsAndDeletes)
{
    ListIndex<Item> index;
    index.rebuild({makeItem("b", "ب"), makeItem("d", "د")});
    index.upsert(makeItem("c", "ا"));
    index.upsert(makeItem("b", "ی"));
    index.remove("d");
    index.remove("missing");
    ListQuery byName;
    byName.sort = ItemTools::sortAlphabet;
    EXPECT_EQ(ids(index.query(byName)), (QStringList{"c", "b"}));
    EXPECT_EQ(ids(index.all()), (QStringList{"b", "c"})); // key order
    // The order by name would be c, b with the old name of b as well, since "ا" comes before both
    // "ب" and "ی". This line is what shows that the second put replaced the record.
    EXPECT_EQ(index.find("b")->itemName, QStringLiteral("ی"));
}

// ---- the model over a real box

class ListModelTest : public testing_store::StoreTest {
protected:
    // The box key is the record's own id, which the tests rely on when they mark, highlight or
    // delete by id.
    void put(const std::shared_ptr<Item> &item) { YurnBoxes::getItem().put(item->itemId.toStdString(), item); }
};

TEST_F(ListModelTest, MarksFollowRecordsAndDeleteTakesExactlyThem)
{
    const QStringList names = {"چای", "قهوه", "کیک", "چای سبز", "لاته"};
    for (int i = 0; i < names.size(); ++i)
        put(makeItem(QStringLiteral("id%1").arg(i), names[i]));
    ItemListModel model;
    model.attach(YurnBoxes::getItem());
    ASSERT_EQ(model.rowCount(), 5);
    // Going from id to row and back to id also checks that rowOf and idAt agree; otherwise the
    // wrong record would be marked and later deleted.
    model.addToSelection(model.idAt(model.rowOf("id2")));
    model.addToSelection("id3");
    // Marking a record twice returns false and adds no second mark, so the delete below counts two
    // records and not three.
    EXPECT_FALSE(model.addToSelection("id3"));
    // Narrow and re-sort: the marks stay on their records.
    ListQuery q;
    // The search keeps id0 and id3. The marked id2 is now out of sight but still marked.
    q.search = QStringLiteral("چای");
    q.sort = ItemTools::sortAlphabet;
    model.setQuery(q);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.index(model.rowOf("id3")).data(RecordListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.index(model.rowOf("id0")).data(RecordListModel::SelectedRole).toBool());
    // The selection covers hidden records too: id2 and id3 are deleted although only id3 is shown.
    const RecordActions::DeleteResult result = RecordActions::deleteItems(nullptr, model.selection());
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(result.failed, 0);
    testing_store::drainEvents();
    EXPECT_EQ(model.totalCount(), 3);
    EXPECT_TRUE(model.selection().isEmpty()); // deleted records leave the marks
    // Read from the box and not from the model, so this checks what is really stored.
    QStringList left;
    for (const auto &i : YurnBoxes::getItem().values())
        left << i->itemId;
    EXPECT_EQ(left, (QStringList{"id0", "id1", "id4"}));
}

TEST_F(ListModelTest, OnePutUpdatesTheShownListAndTheHighlight)
{
    put(makeItem("a", "آ"));
    put(makeItem("b", "ب"));
    ItemListModel model;
    model.attach(YurnBoxes::getItem());
    model.setHighlighted("b");
    ListQuery q;
    q.sort = ItemTools::sortAlphabet;
    model.setQuery(q);
    // The same key is put again, so b changes from "ب" to "ا" and must move ahead of "آ" under the
    // query already set.
    put(makeItem("b", "ا")); // renamed: now first
    testing_store::drainEvents();
    EXPECT_EQ(ids(model.shown()), (QStringList{"b", "a"}));
    EXPECT_EQ(model.highlighted(), QStringLiteral("b"));
    YurnBoxes::getItem().deleteKey(std::string("b"));
    testing_store::drainEvents();
    EXPECT_TRUE(model.highlighted().isEmpty());
    EXPECT_EQ(model.totalCount(), 1);
}

// Each picture stands for one case: own.png is used by the deleted item alone, shared.png also by
// another item, and cat.png also by a category. Only the first may go.
TEST_F(ListModelTest, PanelDeleteKeepsSharedPictures)
{
    ASSERT_TRUE(AppProviders::value().initAddress());
    const QString folder = *AppProviders::value().itemsImagePath();
    for (const char *name : {"own.png", "shared.png", "cat.png"}) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    auto gone = makeItem("gone", "x");
    // The folder in the stored path does not exist here. Only the file name counts, so own.png in
    // the items' image folder is the file to remove, and the backslashes must be understood on
    // every platform.
    gone->imagePath = QStringLiteral("C:\\elsewhere\\own.png");
    gone->images = QStringList{QStringLiteral("shared.png"), QStringLiteral("cat.png")};
    put(gone);
    auto other = makeItem("other", "y");
    // The other item names the picture by a different path than the deleted one does; the two must
    // still count as the same file.
    other->images = QStringList{QStringLiteral("/x/shared.png")};
    put(other);
    auto category = std::make_shared<Category>(QStringLiteral("دسر"), QString(), QStringLiteral("cat.png"));
    YurnBoxes::getItemCategoriesBox().put(category->storageKey().toStdString(), category);

    EXPECT_TRUE(RecordActions::deleteItemWithPictures(nullptr, *gone));
    EXPECT_FALSE(YurnBoxes::getItem().containsKey(std::string("gone")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("own.png")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("shared.png")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("cat.png")));
}

TEST_F(ListModelTest, FailedDeleteIsReportedAndKeepsThePictures)
{
    ASSERT_TRUE(AppProviders::value().initAddress());
    const QString file = QDir(*AppProviders::value().itemsImagePath()).filePath("p.png");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This file object lives until the end of the test. Left open, it could block removal on some
    // platforms, and the last check would then pass for the wrong reason.
    f.close();
    auto item = makeItem("i", "x");
    item->imagePath = QStringLiteral("p.png");
    put(item);
    YurnBoxes::getItem().close(); // every write now fails
    EXPECT_EQ(RecordActions::deleteItems(nullptr, {"i"}).failed, 1);
    // The picture may go only once the record is really deleted; otherwise a record that stays
    // would point to a missing file.
    EXPECT_FALSE(RecordActions::deleteItemWithPictures(nullptr, *item));
    EXPECT_TRUE(QFile::exists(file));
}

// ---- texts

TEST(ItemTextsTest, PricesAndStock)
{
    Item item;
    item.sale = 100;
    item.saleIndex = 4;
    EXPECT_EQ(ItemTexts::levelPrice(item), 100); // no sale5: sale
    item.sale5 = 500;
    // Level indexes count from 0, so 4 means sale5. An index of 7 is past the end and is held to
    // that last level, giving 500.
    item.saleIndex = 7;
    EXPECT_EQ(ItemTexts::levelPrice(item), 500);
    // The badge puts the percent sign before the number, while the discount row of the ware panel
    // puts it after.
    EXPECT_EQ(ItemTexts::discountBadge(12.5), QStringLiteral("٪۱۲.۵"));
    // Stock reads as a person writes it: no ".0", no float noise, grouped.
    EXPECT_EQ(ItemTexts::stockText(12), QStringLiteral("۱۲"));
    EXPECT_EQ(ItemTexts::stockText(0.25), QStringLiteral("۰.۲۵"));
    EXPECT_EQ(ItemTexts::stockText(-3), QStringLiteral("-۳"));
    EXPECT_EQ(ItemTexts::stockText(0.1 + 0.2), QStringLiteral("۰.۳"));
    EXPECT_EQ(ItemTexts::stockText(20 - 0.2 - 0.2 - 0.2), QStringLiteral("۱۹.۴"));
    EXPECT_EQ(ItemTexts::stockText(5000), QStringLiteral("۵,۰۰۰"));
    EXPECT_TRUE(ItemTexts::isLowStock(3, 5));
    EXPECT_FALSE(ItemTexts::isLowStock(3, std::nullopt));
    // Negative stock is low even when no limit is set; with a limit, 3 against 5 is low as well.
    EXPECT_TRUE(ItemTexts::isLowStock(-1, std::nullopt));

    RawWare ware;
    ware.cost = 70;
    ware.sale = 0.0;
    EXPECT_EQ(ItemTexts::priceItemOf(ware).sale, 70); // level 0 without price: the cost
    ware.saleIndex = 1;
    ware.sale = 90.0;
    // The main price is 90 and the cost 70, so a result of 0 proves that neither was used in place
    // of the level's own price.
    ware.sale2 = 0.0;
    EXPECT_EQ(ItemTexts::levelPrice(ItemTexts::priceItemOf(ware)), 0); // the level's own 0
    EXPECT_TRUE(ItemTexts::amount(1000).endsWith(ItemTexts::currencySymbol()));
}

class PanelRowsTest : public testing_store::StoreTest {};

TEST_F(PanelRowsTest, AllKeysOff)
{
    YurnBoxes::getShopInfo().clear();
    FieldMap off;
    // Taking the keys from the defaults turns off every known field, including ones added later.
    for (const auto &[key, on] : ItemTools::defaultFields())
        off.insert(key, false);
    Item item;
    item.itemName = QStringLiteral("لاته");
    item.category = QStringLiteral("گرم");
    item.sale = 100;
    item.quantity = 2;
    item.images = QStringList{"a.png", "b.png"};
    QStringList labels;
    for (const auto &row : ItemTexts::itemInfo(item, off))
        labels << row.label;
    // These rows do not depend on the field switches. The category is set on the item, yet its row
    // is gone.
    EXPECT_EQ(labels, (QStringList{"نام آیتم", "جمع کل", "تصاویر", "تاریخ ثبت", "تاریخ ویرایش"}));
    EXPECT_EQ(ItemTexts::itemInfo(item, off)[2].value, QStringLiteral("۲ تصویر"));

    const FieldMap all = ItemTools::defaultFields();
    QStringList shown;
    for (const auto &row : ItemTexts::itemInfo(item, all))
        shown << row.label + "=" + row.value;
    // An item without ingredients still gets the row, with a word for none.
    EXPECT_TRUE(shown.contains(QStringLiteral("مواد اولیه=ندارد")));
    EXPECT_TRUE(shown.contains(QStringLiteral("قیمت فروش ۱=") + ItemTexts::amount(100)));

    RawWare ware;
    ware.wareName = QStringLiteral("شیر");
    ware.cost = 50;
    ware.quantity = 4;
    ware.sale = 0.0;
    QStringList wareLabels;
    for (const auto &row : ItemTexts::wareInfo(ware, all))
        wareLabels << row.label;
    EXPECT_TRUE(wareLabels.contains(QStringLiteral("قیمت خرید")));
    EXPECT_TRUE(wareLabels.contains(QStringLiteral("ارزش کل موجودی (خرید)")));
    // A ware with a sale price of 0 gets no sale row, while its cost and stock value still show.
    EXPECT_FALSE(wareLabels.contains(QStringLiteral("قیمت فروش ۱")));
    ware.discount = 10;
    ware.sale = 200.0;
    QStringList discounted;
    for (const auto &row : ItemTexts::wareInfo(ware, all))
        discounted << row.label + "=" + row.value;
    EXPECT_TRUE(discounted.contains(QStringLiteral("درصد تخفیف=۱۰٪")));
    // 10 percent off 200 leaves 180.
    EXPECT_TRUE(discounted.contains(QStringLiteral("قیمت با تخفیف=") + ItemTexts::amount(180)));
}

// ---- price history view numbers

TEST(PriceHistoryLogicTest, ChangesFooterAndSwitches)
{
    // Given newest first on purpose: sorted must turn them round, so that s[0] is the entry of 100
    // and each change compares with the one before it.
    const QList<PriceHistory> entries{PriceHistory(at(21, 10), 0, 120, std::nullopt, 30.0),
                                      PriceHistory(at(20, 9), 0, 100, 0.0, 35.0)};
    const QList<PriceHistory> s = PriceHistoryLogic::sorted(entries);
    EXPECT_EQ(s[0].sale, 100);
    EXPECT_EQ(PriceHistoryLogic::change(s, 1, 0), 20);
    EXPECT_EQ(PriceHistoryLogic::changeText(20), QStringLiteral(" (+۲۰)"));
    EXPECT_EQ(PriceHistoryLogic::changeText(-5), QStringLiteral(" (-۵)"));
    EXPECT_EQ(PriceHistoryLogic::changeText(0), QString());
    // The oldest entry has nothing before it, so its change is 0.
    EXPECT_EQ(PriceHistoryLogic::change(s, 0, 0), 0);
    EXPECT_EQ(PriceHistoryLogic::change(s, 1, 1), 0); // no price in the newer entry
    // The third level went from 35 to 30.
    EXPECT_EQ(PriceHistoryLogic::change(s, 1, 2), -5);
    EXPECT_EQ(PriceHistoryLogic::footer(s), QStringLiteral("بازه نمایش: از ۱۴۰۳/۰۱/۰۱ تا ۱۴۰۳/۰۱/۰۲ (۲ ثبت)"));
    EXPECT_EQ(PriceHistoryLogic::footer({s[0]}), QStringLiteral("تاریخ ثبت: ۱۴۰۳/۰۱/۰۱"));
    // A level starts switched on when it has a price to draw. The second level holds only 0 and an
    // empty value, so it starts off.
    const auto on = PriceHistoryLogic::initialSwitches(s);
    EXPECT_TRUE(on[0]);
    EXPECT_FALSE(on[1]);
    EXPECT_TRUE(on[2]);
    EXPECT_EQ(PriceHistoryLogic::rowDate(s[1]), QStringLiteral("۱۴۰۳/۰۱/۰۲ - ۱۰:۰۰"));
}

// ---- category bar entries

class CategoryEntriesTest : public testing_store::StoreTest {
protected:
    void add(const QString &name, bool isTag, int order)
    {
        auto c = std::make_shared<Category>(name, QString(), std::nullopt, isTag, order);
        YurnBoxes::getItemCategoriesBox().put(c->storageKey().toStdString(), c);
    }
};

TEST_F(CategoryEntriesTest, OrderSelectionAndSearch)
{
    YurnBoxes::getItemCategoriesBox().clear();
    WareProvider &provider = AppProviders::ware();
    // With the box empty, the one entry left is made by build itself and not read from the store.
    EXPECT_EQ(CategoryEntries::build(provider, false).size(), 1); // "همه" alone
    add("B", false, 0);
    add("A", false, 1);
    add("t1", true, 1);
    add("t2", true, 0);
    provider.setSortMode(QStringLiteral("nameDesc"), false);
    QStringList keys;
    for (const auto &e : CategoryEntries::build(provider, false))
        keys << e.key();
    // Tags come before groups although the groups were added first. The prefix in the key keeps a
    // tag and a group of the same name apart.
    EXPECT_EQ(keys, (QStringList{"group:همه", "tag:t2", "tag:t1", "group:B", "group:A"}));
    const auto entries = CategoryEntries::build(provider, false);
    EXPECT_TRUE(CategoryEntries::isSelected(entries[0], "همه", false));
    // The name fits but the kind does not: entries[1] is the tag t2, and the question is about a
    // group.
    EXPECT_FALSE(CategoryEntries::isSelected(entries[1], "t2", false));
    // Spaces around the search text and letter case make no difference.
    EXPECT_TRUE(CategoryEntries::matches(entries[1], "  T2 "));
    EXPECT_FALSE(CategoryEntries::matches(entries[1], "x"));
    EXPECT_EQ(CategoryEntries::findByKey(entries, "group:A")->name, QStringLiteral("A"));
    EXPECT_FALSE(CategoryEntries::findByKey(entries, "group:Z").has_value());
}
