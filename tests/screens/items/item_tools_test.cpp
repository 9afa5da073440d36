// The list rules of menu items and raw wares: collation, search, filters, sorts, the
// document filters, labels, the field map, the price history and deep copies.
#include <gtest/gtest.h>

#include "../../services/test_store.h"
#include "common/time/clock.h"
#include "models/shop.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/raw_ware_screen/services/ware_tools.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"

namespace {

// The name doubles as the id, so two items with the same name would also share an id. Tags stay
// absent unless given, which is a different state from an empty list.
std::shared_ptr<Item> item(const QString &name, const QString &category = QString(),
                           std::optional<QStringList> tags = std::nullopt)
{
    auto i = std::make_shared<Item>();
    i->itemId = name;
    i->itemName = name;
    i->category = category;
    i->tags = std::move(tags);
    return i;
}

// Flattens a result to its names, so one comparison checks both which records came through and in
// what order. The overloads below do the same for shared wares and for wares held by value.
QStringList names(const ItemTools::ItemList &list)
{
    QStringList out;
    for (const auto &i : list)
        out << i->itemName;
    return out;
}

QStringList names(const WareTools::WareList &list)
{
    QStringList out;
    for (const auto &w : list)
        out << w->wareName;
    return out;
}

QStringList names(const QList<Ware> &list)
{
    QStringList out;
    for (const auto &w : list)
        out << w.wareName;
    return out;
}

// A local time in March 2024. The tests pick only day, hour and minute, so dates compare by day
// number: at(4) is newer than at(2).
DateTime at(int day, int hour = 0, int minute = 0) { return DateTimes::local(2024, 3, day, hour, minute); }

} // namespace

// ---- collation

struct Order {
    const char *a;
    const char *b;
    int sign; // expected sign of comparePersian(a, b)
};

class CollationTest : public ::testing::TestWithParam<Order> {};

TEST_P(CollationTest, Orders)
{
    const Order o = GetParam();
    const int c = ItemTools::comparePersian(QString::fromUtf8(o.a), QString::fromUtf8(o.b));
    // Reduces the result to -1, 0 or 1, because only the sign of the comparison counts: a result
    // of 7 and a result of 1 both become 1.
    EXPECT_EQ((c > 0) - (c < 0), o.sign) << o.a << " vs " << o.b;
    // Swapping the arguments must flip the sign, and equal pairs must stay 0. A comparison that
    // broke this would not be a valid order for sorting.
    const int back = ItemTools::comparePersian(QString::fromUtf8(o.b), QString::fromUtf8(o.a));
    EXPECT_EQ((back > 0) - (back < 0), -o.sign);
}

// Each row gives two texts and the expected sign. The pair of vav and heh shows why raw code units
// won't do: heh is U+0647 and vav U+0648, yet vav has to come first. The pairs starting with yeh
// show that the last letter of the alphabet still sorts before digits, Latin letters and the lone
// hamza.
INSTANTIATE_TEST_SUITE_P(
    Persian, CollationTest,
    ::testing::Values(Order{"اب", "آب", -1},             // alef before alef with madda
                      Order{"كيك", "کیک", 0},            // Arabic kaf and yeh fold
                      Order{"کیک", "کـیک", 0},           // tatweel dropped
                      Order{"کیک", "کِیک", 0},            // vowel mark dropped
                      Order{"نان‌ها", "نان ها", 0},       // ZWNJ is a blank
                      Order{" چای ", "چای", 0},          // trimmed
                      Order{"چای\u00a0\u00a0سبز", "چای سبز", 0}, // any white space run is one blank
                      Order{"چای", "چای سبز", -1},       // a prefix first
                      Order{"چایی", "چای سبز", -1},      // a letter before the blank
                      Order{"ی", "0", -1}, Order{"ی", "a", -1}, Order{"ی", "ء", -1},
                      Order{"۱۰", "2", -1},              // digits one by one, not as numbers
                      Order{"۱۲", "12", 0}, Order{"١٢", "12", 0},
                      Order{"ب", "پ", -1}, Order{"ک", "گ", -1}, Order{"و", "ه", -1},
                      Order{"Tea", "tea", 0}, Order{"", "ا", -1}, Order{"", "", 0},
                      Order{"a😀", "a😁", -1}));             // code points beyond the BMP

TEST(Collation, NormalisesStepByStep)
{
    // Letter variants fold to their base letter: Arabic yeh and kaf to the Persian ones, teh
    // marbuta and heh with hamza to heh, the hamza forms of alef, vav and yeh to the bare letters.
    // The outer blanks are cut and the inner ones stay.
    EXPECT_EQ(ItemTools::normalizePersianText(QStringLiteral("  يك ةۀ أإ ؤئ  ")), QStringLiteral("یک هه اا وی"));
    // Latin text is lowered, the zero width non-joiner between d and e turns into a blank, and the
    // tab with its line feed shrinks to a single one. The zero width space next to a real blank
    // adds no second blank.
    EXPECT_EQ(ItemTools::normalizePersianText(QStringLiteral("ABC\u200b d\u200ce\t\nf")), QStringLiteral("abc d e f"));
    // Both digit sets end up as ASCII digits: the ten Persian ones give 0123456789 and the two
    // Arabic ones at the end add 09.
    EXPECT_EQ(ItemTools::normalizePersianText(QStringLiteral("۰۱۲۳۴۵۶۷۸۹٠٩")), QStringLiteral("012345678909"));
    // Letters get small ranks by their place in the alphabet, here 1 for alef with madda and 32
    // for yeh. The blank (code 32) and the digit 1 (code 49) show up as 1032 and 1049, a thousand
    // above their codes, which puts them after every Persian letter.
    const std::u32string key = ItemTools::buildSortKey(QStringLiteral("آی 1"));
    EXPECT_EQ(key, (std::u32string{1, 32, 1032, 1049}));
}

// ---- item filter and sorts

TEST(ItemFilter, SearchFoldsBothSides)
{
    ItemTools::ItemList items{item(QStringLiteral("IceCream")), item(QStringLiteral("ICE CREAM")),
                              item(QStringLiteral("كيك شکلاتی")), item(QStringLiteral("Cake 12")),
                              item(QStringLiteral("چای"), QString(), QStringList{QStringLiteral("گرم")}),
                              item(QStringLiteral("قهوه"))};
    // The last item's name matches none of the queries, so finding it proves that the serial and
    // the model are searched as well.
    items[5]->serial = QStringLiteral("SER-9");
    items[5]->model = QStringLiteral("model x");
    struct Case {
        QString query;
        QStringList found;
    };
    // Search ignores blanks altogether, unlike the sort order, where a blank has a weight. So "ice
    // cream" finds "IceCream", and a query written as one word finds a name written as two. Digits
    // and Arabic letter forms fold in the query as well as in the stored text.
    const QList<Case> cases = {
        {QStringLiteral("ice cream"), {QStringLiteral("IceCream"), QStringLiteral("ICE CREAM")}},
        {QStringLiteral("کیک"), {QStringLiteral("كيك شکلاتی")}},
        {QStringLiteral("کیکشک"), {QStringLiteral("كيك شکلاتی")}},
        {QStringLiteral("۱۲"), {QStringLiteral("Cake 12")}},
        {QStringLiteral("گرم"), {QStringLiteral("چای")}},     // tag only
        {QStringLiteral("ser-9"), {QStringLiteral("قهوه")}},  // serial
        {QStringLiteral("MODELX"), {QStringLiteral("قهوه")}}, // model
        {QStringLiteral("nothing"), {}},
    };
    // "none" is no known sort key, so matches keep the order of the list, which is what makes the
    // two ice cream names comparable here. The category text means "all" and filters nothing.
    for (const Case &c : cases)
        EXPECT_EQ(names(ItemTools::filterList(items, c.query, QStringLiteral("none"), QStringLiteral("همه"))), c.found)
            << c.query.toStdString();
    // Blanks only, or no text: nothing is filtered.
    EXPECT_EQ(ItemTools::filterList(items, QStringLiteral("   "), QStringLiteral("none"), QString()).size(), items.size());
    // An absent query acts like one made of blanks: all six items stay.
    EXPECT_EQ(ItemTools::filterList(items, std::nullopt, QStringLiteral("none"), QString()).size(), items.size());
}

TEST(ItemFilter, CategoryTagAndTagList)
{
    // The same word is the tag of the first item and the category of the second, so a filter that
    // looked in the wrong place would return the wrong one.
    ItemTools::ItemList items{item(QStringLiteral("a"), QStringLiteral("نوشیدنی"), QStringList{QStringLiteral("گرم")}),
                              item(QStringLiteral("b"), QStringLiteral("گرم")),
                              item(QStringLiteral("c"), QStringLiteral("نوشیدنی"), QStringList{QStringLiteral("سرد")})};
    // Three spellings of "no category chosen": the Persian word for all, "selected" and the empty
    // text. Each lets all three items through.
    for (const char *all : {"همه", "selected", ""})
        EXPECT_EQ(ItemTools::filterList(items, {}, QStringLiteral("x"), QString::fromUtf8(all)).size(), 3u);
    // Without the flag the word is compared with the category and finds b. With the flag set, the
    // next check compares it with the tags and finds a.
    EXPECT_EQ(names(ItemTools::filterList(items, {}, QStringLiteral("x"), QStringLiteral("گرم"))), QStringList{"b"});
    EXPECT_EQ(names(ItemTools::filterList(items, {}, QStringLiteral("x"), QStringLiteral("گرم"), true)), QStringList{"a"});
    // The category leaves a and c, then the tag list narrows that to c. One shared tag is enough:
    // c carries the first tag of the list but not "x".
    EXPECT_EQ(names(ItemTools::filterList(items, {}, QStringLiteral("x"), QStringLiteral("نوشیدنی"), false,
                                          QStringList{QStringLiteral("سرد"), QStringLiteral("x")})),
              QStringList{"c"});
}

TEST(ItemSort, EveryKey)
{
    ItemTools::ItemList items{item(QStringLiteral("ب")), item(QStringLiteral("آ")), item(QStringLiteral("ا")),
                              item(QStringLiteral("پ"))};
    // Creation days, modification days, indexes and prices each give a different order, so a key
    // that sorted by the wrong field would show up. The four arrays run parallel to the items
    // above.
    const DateTime created[] = {at(2), at(4), at(1), at(3)};
    const DateTime modified[] = {at(9), at(5), at(7), at(8)};
    const std::optional<std::int64_t> index[] = {2, std::nullopt, 0, 1};
    const double price[] = {10, 30, 20, 30};
    for (int i = 0; i < 4; ++i) {
        items[i]->createDate = created[i];
        items[i]->modifiedDate = modified[i];
        items[i]->sortIndex = index[i];
        items[i]->sale = price[i];
    }
    struct Case {
        const char *key;
        QStringList order;
    };
    // Both date keys put the newest first: creation days 2, 4, 1, 3 give the second, fourth, first
    // and third item. The custom key climbs through the indexes 0, 1, 2. Price falls from 30 to
    // 10, and the two items at 30 stay in list order, so the sort has to be stable. An unknown key
    // leaves the list as it is.
    const QList<Case> cases = {
        {"حروف الفبا", {"ا", "آ", "ب", "پ"}}, {"name", {"ا", "آ", "ب", "پ"}},
        {"تاریخ ثبت", {"آ", "پ", "ب", "ا"}}, {"createdDate", {"آ", "پ", "ب", "ا"}},
        {"تاریخ ویرایش", {"ب", "پ", "ا", "آ"}}, {"modifiedDate", {"ب", "پ", "ا", "آ"}},
        {"custom", {"ا", "پ", "ب", "آ"}},          // no index goes last
        {"price", {"آ", "پ", "ا", "ب"}},           // ties keep the given order
        {"anything", {"ب", "آ", "ا", "پ"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(ItemTools::filterList(items, {}, QString::fromUtf8(c.key), QStringLiteral("همه"))), c.order)
            << c.key;
    // The given list is never reordered.
    EXPECT_EQ(names(items), (QStringList{"ب", "آ", "ا", "پ"}));
}

TEST(ItemSort, PriceUsesTheDiscountedActiveLevel)
{
    ItemTools::ItemList items{item(QStringLiteral("a")), item(QStringLiteral("b"))};
    // By the plain first price a would win with 100 against 10. The discount brings a down to 50,
    // while index 1 makes the second price, 80, the one that counts for b, so b comes first.
    items[0]->sale = 100;
    items[0]->discount = 50; // 50
    items[1]->sale = 10;
    items[1]->sale2 = 80;
    items[1]->saleIndex = 1; // 80
    EXPECT_EQ(names(ItemTools::filterList(items, {}, QStringLiteral("price"), QString())), (QStringList{"b", "a"}));
}

// ---- raw wares

TEST(WareFilter, SortsAndSearch)
{
    // Builds a ware from just the fields the sorts read. The dates are day numbers, so the
    // expected orders can be worked out from the arguments.
    auto ware = [](const QString &name, double quantity, int created, int modified) {
        auto w = std::make_shared<RawWare>();
        w->wareName = name;
        w->quantity = quantity;
        w->createDate = at(created);
        w->modifiedDate = at(modified);
        return w;
    };
    // "ي" (U+064A) < "پ" (U+067E) < "ی" (U+06CC) by code units; Persian order differs.
    WareTools::WareList wares{ware(QStringLiteral("ی"), 5, 1, 3), ware(QStringLiteral("پ"), 7, 3, 1),
                              ware(QStringLiteral("يا"), -1, 2, 2), ware(QStringLiteral("ا"), 5, 4, 4)};
    // The tag is set on one ware only and no ware has a category, which the two tag checks at the
    // end rely on.
    wares[1]->tags = QStringList{QStringLiteral("خشک")};
    struct Case {
        const char *label;
        QStringList order;
    };
    // Quantities 5, 7, -1, 5 sort from high to low, and the two wares at 5 keep their given order.
    // Dates put the newest first. An unknown label falls back to the modification date here,
    // whereas the item list keeps its given order in that case.
    const QList<Case> cases = {
        {"حروف الفبا", {"ا", "پ", "ی", "يا"}},
        {"موجودی کالا", {"پ", "ی", "ا", "يا"}},
        {"تاریخ ثبت", {"ا", "پ", "يا", "ی"}},
        {"تاریخ ویرایش", {"ا", "ی", "يا", "پ"}},
        {"other", {"ا", "ی", "يا", "پ"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(WareTools::filterList(wares, {}, QString::fromUtf8(c.label), QStringLiteral("همه"))), c.order)
            << c.label;
    // Arabic yeh folds to the Persian one, so both spellings match. The unknown label then sorts
    // by modification: day 3 comes before day 2.
    EXPECT_EQ(names(WareTools::filterList(wares, QStringLiteral("ی"), QStringLiteral("x"), QString())),
              (QStringList{"ی", "يا"}));
    // With the flag the word is looked up among the tags. Without it the word is a category, which
    // no ware has, so the next check expects an empty list.
    EXPECT_EQ(names(WareTools::filterList(wares, {}, QStringLiteral("x"), QStringLiteral("خشک"), true)), QStringList{"پ"});
    EXPECT_TRUE(WareTools::filterList(wares, {}, QStringLiteral("x"), QStringLiteral("خشک"), false).empty());
}

TEST(WareFilter, DocumentListAndGroups)
{
    // Makes a document row held by value. The modification day is 10 minus the creation day, so
    // the two dates run in opposite directions and a sort by the wrong one gives the reverse
    // order.
    auto view = [](const char *name, const char *category, int created, std::optional<QStringList> tags = {}) {
        Ware w;
        w.wareName = QString::fromUtf8(name);
        w.category = QString::fromUtf8(category);
        w.createDate = at(created);
        w.modifiedDate = at(10 - created);
        w.tags = std::move(tags);
        return w;
    };
    const QList<Ware> views{view("b1", "B", 2), view("a1", "A", 1, QStringList{"t"}), view("a2", "A", 3),
                            view("c1", "C", 4, QStringList{"t", "u"}), view("b2", "B", 5)};
    const QList<Ware> before = views;
    // Unlike the shared ware list, this one starts with the oldest row when the flag is off.
    // Creation days 2, 1, 3, 4, 5 give a1, b1, a2, c1, b2, and setting the flag turns the order
    // round.
    EXPECT_EQ(names(WareTools::filterWareList(views, QStringLiteral("تاریخ ثبت"), QStringLiteral("همه"), false, {})),
              (QStringList{"a1", "b1", "a2", "c1", "b2"}));
    EXPECT_EQ(names(WareTools::filterWareList(views, QStringLiteral("تاریخ ثبت"), QStringLiteral("همه"), true, {})),
              (QStringList{"b2", "c1", "a2", "b1", "a1"}));
    // An unknown label sorts by the modification date. a2 was modified on day 7 and a1 on day 9,
    // so a2 leads although it was created later.
    EXPECT_EQ(names(WareTools::filterWareList(views, QStringLiteral("x"), QStringLiteral("A"), false, {})),
              (QStringList{"a2", "a1"})); // modified oldest first
    // An empty category lets every row pass, so only the tag list filters. c1 qualifies with the
    // extra tag "u", since sharing one tag is enough.
    EXPECT_EQ(names(WareTools::filterWareList(views, QStringLiteral("حروف الفبا"), QString(), false, {"t"})),
              (QStringList{"a1", "c1"}));
    EXPECT_EQ(views, before);
    // Rows of one category are brought together while their given order inside the group stays, so
    // A1 is still ahead of A2 and B1 ahead of B2.
    EXPECT_EQ(names(WareTools::sortGroups({view("A1", "A", 1), view("B1", "B", 1), view("A2", "A", 1),
                                           view("C1", "C", 1), view("B2", "B", 1)})),
              (QStringList{"A1", "A2", "B1", "B2", "C1"}));
}

// ---- copies

TEST(Copies, AreIndependent)
{
    Item original;
    original.itemId = QStringLiteral("id-1");
    original.itemName = QStringLiteral("لاته");
    original.sale = 120;
    original.sortIndex = 4;
    original.tags = QStringList{QStringLiteral("گرم")};
    RawWare milk;
    milk.wareName = QStringLiteral("شیر");
    milk.demand = 0.2;
    // The ingredient list holds its own copy of the ware, so the images given to milk further down
    // don't reach the original item.
    original.ingredients = {milk};
    Item copy = ItemTools::copyToNewItem(original);
    EXPECT_EQ(copy.itemId, original.itemId);
    EXPECT_EQ(copy.itemName, original.itemName);
    EXPECT_EQ(copy.sale, original.sale);
    EXPECT_EQ(copy.tags, original.tags);
    EXPECT_EQ(copy.modifiedDate, original.modifiedDate);
    ASSERT_EQ(copy.ingredients.size(), 1);
    EXPECT_EQ(copy.ingredients[0].wareName, QStringLiteral("شیر"));
    EXPECT_EQ(copy.createDate, original.createDate);
    // The place in the custom order isn't carried over: the original has index 4 and the copy has
    // none, which puts it last in that sort.
    EXPECT_FALSE(copy.sortIndex.has_value());
    // Changes the copy's nested ware and its tag list in place. A copy that shared either with the
    // original would turn 0.2 into 9 or leave the original with two tags.
    copy.ingredients[0].demand = 9;
    copy.tags->append(QStringLiteral("x"));
    EXPECT_EQ(original.ingredients[0].demand, 0.2);
    EXPECT_EQ(original.tags->size(), 1);

    milk.images = QStringList{QStringLiteral("a.png")};
    RawWare wareCopy = WareTools::copyToNewWare(milk);
    EXPECT_EQ(wareCopy.wareName, milk.wareName);
    EXPECT_EQ(wareCopy.demand, milk.demand);
    EXPECT_EQ(wareCopy.images, milk.images);
    // Clearing the copy's image list must leave the one entry of the original.
    wareCopy.images->clear();
    EXPECT_EQ(milk.images->size(), 1);
}

// ---- labels, fields and history over a real shop record

class ItemSettingsTest : public testing_store::StoreTest {
protected:
    // The clock source is set on the class and not on the fixture, so it's reset here; otherwise
    // the frozen time would leak into tests that run later.
    void TearDown() override
    {
        Clock::reset();
        testing_store::StoreTest::TearDown();
    }
    // Stores a new shop record under key 0 and hands back the same pointer. The tests change the
    // record through it and then put it again.
    std::shared_ptr<Shop> storeShop()
    {
        auto shop = std::make_shared<Shop>();
        YurnBoxes::getShopInfo().put(0, shop);
        return shop;
    }
    void setNow(int day, int hour, int minute = 0)
    {
        const QDateTime now(QDate(2024, 3, day), QTime(hour, minute));
        // The lambda holds the time by value, so the clock stays fixed at that moment after this
        // method has returned.
        Clock::setSource([now] { return now; });
    }
};

TEST_F(ItemSettingsTest, Labels)
{
    // With no shop record every level falls back to the general label plus its number. Levels
    // count from 0 and labels from 1, so level 0 shows number 1.
    YurnBoxes::getShopInfo().clear();
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(ItemTools::getSaleFieldLabel(level), QStringLiteral("قیمت فروش ") + utils::showCount(level + 1));
    auto shop = storeShop();
    // An empty label counts as not set, so level 1 goes back to the numbered text with 2. The
    // fourth label belongs to level 3 and is shown as written, for items and wares alike.
    shop->saleLabel2 = QString();
    shop->saleLabel4 = QStringLiteral("قیمت همکار");
    YurnBoxes::getShopInfo().put(0, shop);
    EXPECT_EQ(ItemTools::getSaleFieldLabel(0), QStringLiteral("قیمت فروش اصلی"));
    EXPECT_EQ(ItemTools::getSaleFieldLabel(1), QStringLiteral("قیمت فروش ۲"));
    EXPECT_EQ(ItemTools::getSaleFieldLabel(3), QStringLiteral("قیمت همکار"));
    EXPECT_EQ(WareTools::getSaleFieldLabel(3), QStringLiteral("قیمت همکار"));
    // A level above the ones tried before still gets a label by number: 7 shows as 8.
    EXPECT_EQ(ItemTools::getSaleFieldLabel(7), QStringLiteral("قیمت فروش ۸"));
}

TEST_F(ItemSettingsTest, FieldMapIsMergedOverTheDefaults)
{
    YurnBoxes::getShopInfo().clear();
    EXPECT_EQ(ItemTools::getActiveItemFields(), ItemTools::defaultFields());
    EXPECT_EQ(ItemTools::defaultFields().size(), 18);
    auto shop = storeShop();
    // The shop overrides two fields. The size stays 18 after the merge, so both replace entries of
    // the defaults and add none.
    shop->itemFieldVisibility = FieldMap{{QStringLiteral("image"), true}, {QStringLiteral("serial"), false}};
    YurnBoxes::getShopInfo().put(0, shop);
    // Read through the ware tools on purpose: wares follow the same shop setting as items.
    const FieldMap fields = WareTools::getActiveWareFields();
    EXPECT_EQ(fields.size(), 18);
    EXPECT_TRUE(ItemTools::isOn(fields, QStringLiteral("image")));
    EXPECT_FALSE(ItemTools::isOn(fields, QStringLiteral("serial")));
    EXPECT_TRUE(ItemTools::isOn(fields, QStringLiteral("category")));
    EXPECT_FALSE(ItemTools::isOn(fields, QStringLiteral("model")));
    // A key that isn't in the map counts as off.
    EXPECT_FALSE(ItemTools::isOn(fields, QStringLiteral("unknown")));
    // The merge keeps the order of the fields. "category" is in the map too and would come before
    // "image" in an alphabetical one.
    EXPECT_EQ(fields.begin()->first, QStringLiteral("image"));
}

TEST_F(ItemSettingsTest, PriceHistoryGrowsOncePerDay)
{
    setNow(10, 10);
    Item first;
    first.sale = 100;
    first.createDate = at(10, 10);
    // Without a stored record the history starts with a single entry holding the item's current
    // prices.
    QList<PriceHistory> history = ItemTools::calculatePriceHistory(nullptr, first);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].date, at(10, 10));
    EXPECT_EQ(history[0].sale, 100);
    first.saleHistory = history;

    setNow(10, 15);
    // The copy takes the one-entry history along, so both arguments of the next call carry it.
    Item second = first;
    second.sale = 120;
    // The last entry is from the same day, so it's replaced: still one entry, now dated 15:00 with
    // price 120.
    history = ItemTools::calculatePriceHistory(&first, second);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].date, at(10, 15));
    EXPECT_EQ(history[0].sale, 120);
    second.saleHistory = history;

    setNow(11, 9);
    Item third = second;
    third.sale2 = 140;
    // On the next day the entry of day 10 stays and a second one is added for day 11. A change of
    // the second price alone is enough for that.
    history = ItemTools::calculatePriceHistory(&second, third);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[1].date, at(11, 9));
    EXPECT_EQ(history[1].sale2, 140);
    // The stored record's own entries are not touched.
    EXPECT_EQ(second.saleHistory->at(0).sale, 120);
}

TEST_F(ItemSettingsTest, PriceHistoryOfAnItemWithoutOne)
{
    setNow(12, 9);
    Item old;
    old.sale = 50;
    old.sale2 = 0.0; // stored as 0: the same as absent
    old.createDate = at(3, 8);
    Item same = old;
    same.sale2.reset();
    same.sale = 50.0;
    // The prices are equal once 0 and absent count as the same, so nothing is added for day 12.
    // The missing history is still filled in with one entry, dated by the creation on day 3.
    QList<PriceHistory> history = ItemTools::calculatePriceHistory(&old, same);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].date, at(3, 8));
    EXPECT_EQ(history[0].sale, 50);

    Item changed = old;
    changed.sale = 60;
    // A real change first writes down the old price of 50, so it isn't lost, and then adds 60 with
    // today's date.
    history = ItemTools::calculatePriceHistory(&old, changed);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].sale, 50);
    EXPECT_EQ(history[1].sale, 60);
    EXPECT_EQ(history[1].date, at(12, 9));

    // Only the old record gets the new creation date; the changed copy was made earlier and still
    // says day 3. A single entry therefore shows that the creation day is taken from the old
    // record.
    old.createDate = at(12, 7); // created the same day: one entry, the new prices
    history = ItemTools::calculatePriceHistory(&old, changed);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].sale, 60);
    EXPECT_EQ(history[0].date, at(12, 9));
}
