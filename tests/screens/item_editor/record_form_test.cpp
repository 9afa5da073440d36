// The editors' form rules without a screen: texts to records and back, the final price,
// the checks, the stock and kept fields on edits, the raw-ware history, recipe and tags.
#include <gtest/gtest.h>

#include "../../services/test_store.h"
#include "common/time/clock.h"
#include "screens/items_screen/services/record_form.h"

namespace {

// Checks how editor texts become Item and RawWare records and come back as texts, calling
// RecordForms, RecipeList and TagList directly. The tests fill a RecordForm, or derive one with
// fromItem or fromWare, then build a record through context() and compare its fields. Edits pass
// the record as opened, the record as now stored and the form as opened, so that an untouched text
// can be told from a typed one. The fixture's now feeds both the Clock source and context(), so
// assigning it moves the two together.
const QDateTime kDay1(QDate(2024, 3, 5), QTime(10, 0));
const QDateTime kDay1Late(QDate(2024, 3, 5), QTime(15, 0));
const QDateTime kDay2(QDate(2024, 3, 6), QTime(9, 0));
const QDateTime kDay3(QDate(2024, 3, 7), QTime(9, 0));

class RecordFormTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The source reads now through this at each call, so a test changes the time by plain
        // assignment.
        Clock::setSource([this] { return now; });
    }
    void TearDown() override
    {
        // The installed source holds a pointer to this fixture, so it has to be dropped before the
        // fixture is destroyed.
        Clock::reset();
        StoreTest::TearDown();
    }
    // opened is only borrowed: the caller's form has to outlive the build call. The default group
    // is the "all" label, which a build turns into an empty category.
    RecordForms::SaveContext context(const RecordForm *opened = nullptr, const QString &group = QStringLiteral("همه"))
    {
        return RecordForms::SaveContext{group, now, QStringLiteral("new-id"), opened};
    }
    QDateTime now = kDay1;
};

// The id doubles as the name, and fields not set here keep their defaults. Cost and demand are the
// two figures the recipe total is made of.
RawWare ware(const QString &id, double cost, double demand)
{
    RawWare w;
    w.wareId = id;
    w.wareName = id;
    w.cost = cost;
    w.demand = demand;
    w.unit = QStringLiteral("گرم");
    return w;
}

} // namespace

TEST_F(RecordFormTest, NewItemDefaultsAndTrimmedName)
{
    RecordForm form;
    form.name = QStringLiteral("  لاته  ");
    const Item item = RecordForms::buildItem(form, std::nullopt, std::nullopt, context());
    EXPECT_EQ(item.itemName, QStringLiteral("لاته"));
    EXPECT_EQ(item.sale, 0);
    // A quantity text left alone gives a new item a stock of 1, while the ware form in the next
    // test gives 0.
    EXPECT_EQ(item.quantity, 1);
    EXPECT_EQ(item.itemId, QStringLiteral("new-id"));
    EXPECT_EQ(item.category, QString()); // "همه" is never stored
    ASSERT_TRUE(item.saleHistory);
    EXPECT_EQ(item.saleHistory->size(), 1);
}

TEST_F(RecordFormTest, NewWareEmptyStockIsZeroAndWarningZero)
{
    RecordForm form = RecordForms::newWareForm();
    EXPECT_EQ(form.warningQuantity, QStringLiteral("۰"));
    form.name = QStringLiteral("شیر");
    const RawWare w = RecordForms::buildWare(form, std::nullopt, std::nullopt, context(nullptr, QStringLiteral("لبنیات")));
    EXPECT_EQ(w.quantity, 0);
    // The fallback of -1 separates a stored zero from a missing value, which a fallback of 0 would
    // hide.
    EXPECT_EQ(w.warningQuantity.value_or(-1), 0);
    EXPECT_EQ(w.category, QStringLiteral("لبنیات"));
}

TEST_F(RecordFormTest, FinalPrice)
{
    struct Case {
        QString price;
        QString discount;
        int level;
        QString expected;
    };
    // The first row takes 10 percent off 200,000 and leaves 180,000. A blank price counts as zero
    // and a blank discount as none. Prices may be typed with or without grouping and in Latin or
    // Persian digits, but the result is expected in grouped Persian digits.
    const Case cases[] = {
        {QStringLiteral("200,000"), QStringLiteral("10"), 0, QStringLiteral("۱۸۰,۰۰۰")},
        {QStringLiteral("10000"), QStringLiteral("10"), 0, QStringLiteral("۹,۰۰۰")},
        {QString(), QStringLiteral("10"), 0, QStringLiteral("۰")},
        {QStringLiteral("۵۰۰۰"), QString(), 0, QStringLiteral("۵,۰۰۰")},
        {QStringLiteral("8000"), QStringLiteral("50"), 2, QStringLiteral("۴,۰۰۰")},
    };
    for (const Case &c : cases) {
        RecordForm form;
        form.saleIndex = c.level;
        // The price goes only into the slot of the chosen level. In the last row that is sales[2],
        // so 8000 at 50 percent gives 4,000 only if finalPrice follows saleIndex.
        form.sales[c.level] = c.price;
        form.discount = c.discount;
        EXPECT_EQ(RecordForms::finalPrice(form), c.expected) << c.price.toStdString();
    }
}

TEST_F(RecordFormTest, ChecksRefuseBlankNamesAndUnreadableNumbers)
{
    struct Case {
        bool isRaw;
        QString name;
        // A member pointer lets a row say which text of the form it fills; null means the row is
        // about the name alone.
        QString RecordForm::*field;
        QString value;
        std::optional<QString> expected;
    };
    // The same "-" as cost is refused for a ware and accepted for an item, so the checked fields
    // depend on isRaw. The discount row shows that Persian digits with the Persian decimal sign
    // are readable.
    const Case cases[] = {
        {false, QStringLiteral("   "), nullptr, {}, QStringLiteral("نام آیتم وارد نشده است!")},
        {true, QString(), nullptr, {}, QStringLiteral("نام کالا وارد نشده است!")},
        {false, QStringLiteral("a"), &RecordForm::quantity, QStringLiteral("1.2.3"),
         QStringLiteral("مقدار «موجودی اصلی» عدد درستی نیست")},
        {true, QStringLiteral("a"), &RecordForm::cost, QStringLiteral("-"), QStringLiteral("مقدار «قیمت خرید» عدد درستی نیست")},
        {false, QStringLiteral("a"), &RecordForm::cost, QStringLiteral("-"), std::nullopt}, // items have no cost
        {true, QStringLiteral("a"), &RecordForm::discount, QStringLiteral("۱۲٫۵"), std::nullopt},
        {true, QStringLiteral("a"), &RecordForm::quantity, QStringLiteral("۱۲"), std::nullopt},
    };
    for (const Case &c : cases) {
        RecordForm form;
        form.name = c.name;
        // Applying a null member pointer is undefined behaviour, so the name-only rows must skip
        // this.
        if (c.field)
            form.*(c.field) = c.value;
        EXPECT_EQ(RecordForms::check(form, c.isRaw), c.expected) << c.value.toStdString();
    }
    // The unreadable text sits in the fourth price slot while saleIndex is left alone, so the
    // check has to look beyond the first price.
    RecordForm prices;
    prices.name = QStringLiteral("a");
    prices.sales[3] = QStringLiteral("1..2");
    ASSERT_TRUE(RecordForms::check(prices, false));
    EXPECT_TRUE(RecordForms::check(prices, false)->contains(QStringLiteral("قیمت فروش")));
}

TEST_F(RecordFormTest, CountersAreClampedAtSave)
{
    // These texts are readable numbers outside their range. The build pulls them to the nearest
    // limit: 150 percent becomes 100, a stock of -5 becomes 0 and a price of -100 becomes 0.
    RecordForm form;
    form.name = QStringLiteral("a");
    form.discount = QStringLiteral("150");
    form.quantity = QStringLiteral("-5");
    form.sales[0] = QStringLiteral("-100");
    const Item item = RecordForms::buildItem(form, std::nullopt, std::nullopt, context());
    EXPECT_EQ(item.discount.value_or(-1), 100);
    EXPECT_EQ(item.quantity, 0);
    EXPECT_EQ(item.sale, 0);
}

TEST_F(RecordFormTest, ItemRoundTripAndKeptFields)
{
    Item old;
    old.itemId = QStringLiteral("i1");
    old.itemName = QStringLiteral("کیک");
    old.sale = 120000;
    old.sale3 = 90000;
    old.saleIndex = 2;
    old.discount = 12.5;
    old.quantity = 7;
    old.unit = QStringLiteral("بسته");
    old.tags = QStringList{QStringLiteral("شیرین")};
    old.ingredients = {ware(QStringLiteral("w1"), 1000, 2)};
    old.imagePath = QStringLiteral("cake.jpg");
    // Ten days before now, so a save that stamped the present time over the creation date would
    // fail the comparison below.
    old.createDate = DateTimes::fromQDateTime(kDay1.addDays(-10));
    RecordForm form = RecordForms::fromItem(old);
    EXPECT_EQ(form.sales[0], QStringLiteral("۱۲۰,۰۰۰"));
    // The second price was never set, and it comes back as an empty text rather than a zero.
    EXPECT_EQ(form.sales[1], QString());
    EXPECT_EQ(form.discount, QStringLiteral("۱۲.۵"));
    EXPECT_EQ(form.saleIndex, 2);
    EXPECT_EQ(form.images, QStringList{QStringLiteral("cake.jpg")});
    // The recipe is a copy: editing it leaves the item alone.
    form.ingredients[0].demand = 5;
    EXPECT_EQ(old.ingredients[0].demand, 2);

    // stored plays the record as it stands at the moment of saving. Tax, the checked flag, the
    // warning level and both indexes are set only here, so finding them in the result proves they
    // came from stored and not from old.
    Item stored = old;
    stored.tax = 9;
    stored.isChecked = true;
    stored.warningQuantity = 3;
    stored.sortIndex = 4;
    stored.groupIndex = 1;
    stored.quantity = 5; // orders consumed meanwhile
    // Both form and opened show a stock of 7, which marks the quantity as untouched. The save
    // therefore keeps the stored 5; writing 7 would bring back stock that orders had already used.
    const RecordForm opened = RecordForms::fromItem(old);
    const Item saved = RecordForms::buildItem(form, old, stored, context(&opened, QStringLiteral("کیک ها")));
    EXPECT_EQ(saved.itemId, QStringLiteral("i1"));
    EXPECT_EQ(saved.sale, 120000);
    EXPECT_EQ(saved.sale3.value_or(0), 90000);
    EXPECT_EQ(saved.saleIndex.value_or(0), 2);
    EXPECT_EQ(saved.discount.value_or(0), 12.5);
    EXPECT_EQ(saved.quantity, 5); // untouched stock keeps the stored one
    EXPECT_EQ(saved.tax.value_or(0), 9);
    EXPECT_EQ(saved.isChecked.value_or(false), true);
    EXPECT_EQ(saved.warningQuantity.value_or(0), 3);
    EXPECT_EQ(saved.sortIndex.value_or(-1), 4);
    EXPECT_EQ(saved.groupIndex.value_or(-1), 1);
    EXPECT_EQ(saved.createDate, old.createDate);
    EXPECT_EQ(saved.category, QStringLiteral("کیک ها"));

    // Now the text differs from the 7 it was opened with, so it counts as a deliberate correction
    // and replaces the stored 5.
    form.quantity = QStringLiteral("20");
    EXPECT_EQ(RecordForms::buildItem(form, old, stored, context(&opened)).quantity, 20); // typed wins
}

TEST_F(RecordFormTest, WareRestoreTexts)
{
    RawWare w = ware(QStringLiteral("w"), 25000, 0);
    w.quantity = 12;
    w.warningQuantity = std::nullopt;
    w.sale = 30000;
    w.subQuantity = 6;
    const RecordForm form = RecordForms::fromWare(w);
    // Persian digits, no needless ".0", no float noise.
    EXPECT_EQ(form.quantity, QStringLiteral("۱۲"));
    EXPECT_EQ(form.warningQuantity, QStringLiteral("۰"));
    // Repeated subtraction in binary floating point can drift slightly from 19.4, and the text has
    // to hide that. form was made before this change, so the checks on it further down still
    // concern the first values.
    w.quantity = 20 - 0.2 - 0.2 - 0.2;
    w.weight = 5000;
    EXPECT_EQ(RecordForms::fromWare(w).quantity, QStringLiteral("۱۹.۴"));
    EXPECT_EQ(RecordForms::fromWare(w).weight, QStringLiteral("۵,۰۰۰"));
    EXPECT_EQ(form.cost, QStringLiteral("۲۵,۰۰۰"));
    EXPECT_EQ(form.subQuantity, QStringLiteral("۶"));
    EXPECT_FALSE(RecordForms::isDirty(form, form));
    RecordForm changed = form;
    // A change in the tags alone is enough to make the form dirty.
    changed.tags << QStringLiteral("x");
    EXPECT_TRUE(RecordForms::isDirty(form, changed));
}

TEST_F(RecordFormTest, WareHistoryOnePerDay)
{
    RecordForm form = RecordForms::newWareForm();
    form.name = QStringLiteral("قهوه");
    form.cost = QStringLiteral("100");
    form.sales[0] = QStringLiteral("200");
    now = kDay1;
    RawWare first = RecordForms::buildWare(form, std::nullopt, std::nullopt, context());
    ASSERT_EQ(first.saleHistory->size(), 1);

    // Second save the same day: one entry, second prices, first date.
    now = kDay1Late;
    // Going through fromWare gives the form the texts an editor would show on reopening. opened is
    // taken the same way before any edit, so the sale price is the only difference.
    form = RecordForms::fromWare(first);
    form.sales[0] = QStringLiteral("250");
    const RecordForm opened = RecordForms::fromWare(first);
    RawWare second = RecordForms::buildWare(form, first, first, context(&opened));
    ASSERT_EQ(second.saleHistory->size(), 1);
    EXPECT_EQ(second.saleHistory->at(0).sale, 250);
    // The entry keeps 10:00 although the second save ran at 15:00: its prices are replaced in
    // place and its date is not.
    EXPECT_EQ(second.saleHistory->at(0).date, DateTimes::fromQDateTime(kDay1));

    // Unchanged saves on two later days: an entry each.
    RawWare current = second;
    // Each round starts from the ware the last one produced, so the history grows from 1 entry to
    // 3 even though no price changes.
    for (const QDateTime &day : {kDay2, kDay3}) {
        now = day;
        const RecordForm f = RecordForms::fromWare(current);
        current = RecordForms::buildWare(f, current, current, context(&f));
    }
    ASSERT_EQ(current.saleHistory->size(), 3);
    EXPECT_EQ(current.saleHistory->at(2).cost, 100);

    // A stored ware without history, edited the next day: its old prices, then the new.
    RawWare bare = first;
    bare.saleHistory = std::nullopt;
    now = kDay2;
    const RecordForm f = RecordForms::fromWare(bare);
    const RawWare edited = RecordForms::buildWare(f, bare, bare, context(&f));
    // The first entry is made from the old prices and dated with the ware's creation date; the
    // second belongs to the save on kDay2. Without the first, the earlier prices would be lost
    // from the history.
    ASSERT_EQ(edited.saleHistory->size(), 2);
    EXPECT_EQ(edited.saleHistory->at(0).date, bare.createDate);
}

TEST_F(RecordFormTest, DuplicateNameFollowsTheTypedName)
{
    Item a;
    a.itemId = QStringLiteral("a");
    a.itemName = QStringLiteral("چای");
    const QList<Item> items{a};
    EXPECT_TRUE(RecordForms::isDuplicateName(items, QStringLiteral(" چای ")));
    EXPECT_FALSE(RecordForms::isDuplicateName(items, QStringLiteral("چای سبز")));
    // The third argument is an id to leave out, so a record does not clash with its own name.
    EXPECT_FALSE(RecordForms::isDuplicateName(items, QStringLiteral("چای"), QStringLiteral("a")));
    // Refusing a save: a new item, or an edit renamed onto another's name; an edit that
    // keeps the name it was opened with is not refused.
    const QString taken = QStringLiteral("آیتمی با این نام قبلاً ثبت شده است");
    // The last two arguments are the id being edited and the name it was opened with; both are
    // empty for a new record.
    EXPECT_EQ(RecordForms::nameTaken(items, QStringLiteral(" چای"), {}, {}), taken);
    EXPECT_EQ(RecordForms::nameTaken(items, QStringLiteral("چای سبز"), {}, {}), std::nullopt);
    EXPECT_EQ(RecordForms::nameTaken(items, QStringLiteral("چای"), QStringLiteral("b"), QStringLiteral("قهوه")), taken);
    // Record b already shared this name when it was opened. Refusing it would make such a record
    // impossible to edit without renaming it.
    EXPECT_EQ(RecordForms::nameTaken(items, QStringLiteral("چای"), QStringLiteral("b"), QStringLiteral("چای")), std::nullopt);
}

TEST_F(RecordFormTest, RecipeMergesByWareAndCosts)
{
    QList<RawWare> recipe;
    // Both wares have the id A, so the second add raises the demand of the first, 0.5 + 0.25 =
    // 0.75, instead of adding a row.
    RecipeList::add(recipe, ware(QStringLiteral("A"), 10000, 0.5));
    RecipeList::add(recipe, ware(QStringLiteral("A"), 10000, 0.25));
    ASSERT_EQ(recipe.size(), 1);
    EXPECT_EQ(RecipeList::demandText(recipe[0].demand), QStringLiteral("۰.۷۵"));
    EXPECT_EQ(RecipeList::demandText(0), QStringLiteral("۰"));
    EXPECT_EQ(RecipeList::demandText(2), QStringLiteral("۲"));
    // Small demands must not be rounded away to zero: four decimals survive.
    EXPECT_EQ(RecipeList::demandText(0.0005), QStringLiteral("۰.۰۰۰۵"));

    QList<RawWare> two{ware(QStringLiteral("A"), 10000, 2), ware(QStringLiteral("B"), 10000, 0.5)};
    // 2 x 10,000 plus 0.5 x 10,000 makes 25,000. The leading space is part of the text.
    EXPECT_EQ(RecipeList::costText(two), QStringLiteral(" ۲۵,۰۰۰ ریال"));
    EXPECT_EQ(RecipeList::cost({}), 0);
}

TEST_F(RecordFormTest, TagList)
{
    // The list starts with a doubled "a" on purpose: remove takes out only the first one, while
    // add refuses to create another.
    QStringList tags{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_FALSE(TagList::add(tags, QStringLiteral("a")));
    EXPECT_FALSE(TagList::add(tags, QStringLiteral("   ")));
    EXPECT_TRUE(TagList::add(tags, QStringLiteral(" c ")));
    EXPECT_EQ(tags.last(), QStringLiteral("c"));
    TagList::remove(tags, QStringLiteral("a"));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));

    Item x, y, z;
    x.tags = QStringList{QStringLiteral("گرم"), QStringLiteral("سرد")};
    z.tags = QStringList{QStringLiteral("سرد"), QStringLiteral("b"), QStringLiteral("ویژه")};
    // Suggestions follow the order of first appearance and list a repeated tag once. "b" is left
    // out because the record already has it, and y, which has no tags, adds nothing.
    EXPECT_EQ(TagList::suggestions({x, y, z}, tags),
              (QStringList{QStringLiteral("گرم"), QStringLiteral("سرد"), QStringLiteral("ویژه")}));
}

TEST_F(RecordFormTest, ClearedKeepsChoices)
{
    RecordForm form;
    form.name = QStringLiteral("x");
    form.unit = QStringLiteral("لیوان");
    form.saleIndex = 3;
    form.images = {QStringLiteral("a.jpg")};
    form.tags = {QStringLiteral("t")};
    // Unit and price level stay for the next record, while the name, pictures and tags start
    // empty.
    const RecordForm c = RecordForms::cleared(form);
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.unit, QStringLiteral("لیوان"));
    EXPECT_EQ(c.saleIndex, 3);
    EXPECT_TRUE(c.images.isEmpty());
    EXPECT_TRUE(c.tags.isEmpty());
}
