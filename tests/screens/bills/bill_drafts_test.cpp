#include <gtest/gtest.h>

#include <QSettings>

#include "../../services/test_store.h"
#include "bill_fixture.h"
#include "screens/bill_screen/services/charge_suggestions.h"
#include "screens/bill_screen/services/line_draft.h"
#include "screens/bill_screen/services/price_refresh.h"
#include "screens/other_expenses_screen/services/expense_tools.h"

using namespace bill_fixture;

namespace {

class DraftTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        QSettings().remove(QLatin1String(ChargeSuggestions::settingsKey));
    }
};

ExpenseItem charge(const QString &title, double amount, bool addition = true)
{
    ExpenseItem e;
    e.serviceId = newRecordId();
    e.title = title;
    e.amount = amount;
    e.isAddition = addition;
    return e;
}

QStringList titles(const QList<ExpenseItem> &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.title;
    return out;
}

} // namespace

// ---- line editor

TEST_F(DraftTest, LineTotalsPerBillType)
{
    Purchase l = line(QStringLiteral("x"), 2, 10000);
    l.discount = 10;
    l.tax = 5;
    BillLineDraft sale(l, false, false);
    sale.setReturnLine(true);
    EXPECT_EQ(sale.taxText, QStringLiteral("۰"));
    EXPECT_FALSE(sale.taxEnabled());
    EXPECT_DOUBLE_EQ(sale.itemTotal(), -18000);
    BillLineDraft purchase(l, true, false);
    EXPECT_DOUBLE_EQ(purchase.itemTotal(), 20000); // tax and discount play no part
    EXPECT_FALSE(purchase.showsTaxRow());
    EXPECT_FALSE(purchase.showsReturnSwitch());
    BillLineDraft wholeReturn(l, false, true);
    EXPECT_TRUE(wholeReturn.showsTaxRow());
    EXPECT_FALSE(wholeReturn.showsReturnSwitch());
}

TEST_F(DraftTest, ReturnedLineIsWrittenNegativeAndReadBack)
{
    auto w = storeWare(QStringLiteral("شیر"), 0, 7000, 12000.0);
    Purchase l = line(QStringLiteral("دستی"), 1, 0);
    BillLineDraft d(l, false, false);
    d.priceText = QStringLiteral("12,000");
    d.setReturnLine(true);
    auto saved = d.save();
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->price, -12000);
    EXPECT_DOUBLE_EQ(*saved->sale, -12000);
    EXPECT_DOUBLE_EQ(*saved->cost, 12000); // no linked ware: the typed price
    EXPECT_FALSE(saved->wareId);
    EXPECT_DOUBLE_EQ(saved->tax, 0);
    BillLineDraft again(*saved, false, false);
    EXPECT_EQ(again.priceText, QStringLiteral("۱۲,۰۰۰"));
    EXPECT_TRUE(again.isReturnLine());

    // with a linked ware its cost is kept as the line's cost
    BillLineDraft linked(line(QStringLiteral("شیر"), 1, 0), false, false);
    ASSERT_TRUE(linked.linkedWare());
    linked.priceText = QStringLiteral("12000");
    EXPECT_DOUBLE_EQ(*linked.save()->cost, 7000);
    EXPECT_EQ(linked.save()->wareId, w->wareId);
}

TEST_F(DraftTest, SaveClampsAndRefusesAnEmptyPrice)
{
    BillLineDraft d(line(QStringLiteral("x"), 1, 0), false, false);
    d.priceText.clear();
    EXPECT_FALSE(d.save());
    d.priceText = QStringLiteral("۱۰۰");
    d.quantityText = QStringLiteral("2000000");
    d.taxText = QStringLiteral("150");
    d.discountText = QStringLiteral("-5");
    auto saved = d.save();
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->price, 100);
    EXPECT_DOUBLE_EQ(saved->quantity, 1000000);
    EXPECT_DOUBLE_EQ(saved->tax, 100);
    EXPECT_DOUBLE_EQ(saved->discount, 0);
    d.taxText.clear();
    EXPECT_DOUBLE_EQ(d.save()->tax, 0);
}

TEST_F(DraftTest, LinksAndPriceChips)
{
    auto w = storeWare(QStringLiteral("قهوه"), 0, 5000);
    w->sale.reset();
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);
    auto item = storeItem(QStringLiteral("قهوه"), 30000);
    BillLineDraft sale(line(QStringLiteral("قهوه"), 1), false, false);
    ASSERT_TRUE(sale.linkedWare());
    ASSERT_TRUE(sale.linkedItem());
    auto options = sale.priceOptions(); // the raw ware wins
    ASSERT_EQ(options.size(), 1);
    EXPECT_DOUBLE_EQ(options[0].price, 5000);
    EXPECT_DOUBLE_EQ(*sale.save()->wareId == w->wareId, true);

    BillLineDraft purchase(line(QStringLiteral("قهوه"), 1), true, false);
    ASSERT_EQ(purchase.priceOptions().size(), 1);
    EXPECT_EQ(purchase.priceOptions()[0].label, QStringLiteral("قیمت خرید"));

    Item full = *item;
    full.itemName = QStringLiteral("کیک");
    full.itemId = newRecordId();
    full.sale2 = 2;
    full.sale3 = 3;
    full.sale4 = 4;
    full.sale5 = 5;
    YurnBoxes::getItem().put(full.itemId.toStdString(), std::make_shared<Item>(full));
    BillLineDraft cake(line(QStringLiteral("کیک"), 1), false, false);
    EXPECT_EQ(cake.priceOptions().size(), 5);
    BillLineDraft none(line(QStringLiteral("هیچ"), 1), false, false);
    EXPECT_TRUE(none.priceOptions().isEmpty());

    // choosing a ware links it and clears the item
    BillLineDraft chosen(line(QStringLiteral("کیک"), 3), false, false);
    chosen.chooseWare(*w);
    EXPECT_FALSE(chosen.linkedItem());
    EXPECT_EQ(chosen.priceText, QStringLiteral("۵,۰۰۰")); // no sale price: the cost
    EXPECT_EQ(chosen.quantityText, QStringLiteral("۱"));
}

// A line opens with its figures as stored, fraction and all, and linked to its own ware by
// its id even where another ware bears the line's name; saved untouched it is stored as it
// was. A ware chosen, or a price level, fills the price field with its price as it is.
TEST_F(DraftTest, ALineKeepsItsFiguresAndItsOwnWare)
{
    auto milk = storeWare(QStringLiteral("Milk"), 0, 1, 2.0, QStringLiteral("w-milk"));
    storeWare(QStringLiteral("Milk 1L"), 0, 9, 9.5, QStringLiteral("a-milk"));
    auto syrup = storeWare(QStringLiteral("Syrup"), 0, 1.25, 2.5);
    syrup->sale2 = 3.75;
    Purchase l = line(QStringLiteral("Milk 1L"), 1.2345, 2.75, milk->wareId);
    l.discount = 12.3456;
    l.tax = 0.125;
    BillLineDraft d(l, false, false);
    ASSERT_TRUE(d.linkedWare());
    EXPECT_EQ(d.linkedWare()->wareId, milk->wareId);
    EXPECT_EQ(d.priceText, QStringLiteral("۲.۷۵"));
    EXPECT_EQ(d.quantityText, QStringLiteral("۱.۲۳۴۵"));
    EXPECT_EQ(d.discountText, QStringLiteral("۱۲.۳۴۵۶"));
    EXPECT_EQ(d.taxText, QStringLiteral("۰.۱۲۵"));
    const auto saved = d.save();
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->price, 2.75);
    EXPECT_DOUBLE_EQ(saved->quantity, 1.2345);
    EXPECT_DOUBLE_EQ(saved->discount, 12.3456);
    EXPECT_DOUBLE_EQ(saved->tax, 0.125);
    EXPECT_EQ(saved->wareId, milk->wareId);

    BillLineDraft big(line(QStringLiteral("Milk"), 1, 12345.5, milk->wareId), false, false);
    EXPECT_EQ(big.priceText, QStringLiteral("۱۲,۳۴۵.۵"));
    EXPECT_DOUBLE_EQ(big.save()->price, 12345.5);

    d.chooseWare(*syrup);
    EXPECT_EQ(d.priceText, QStringLiteral("۲.۵"));
    d.choosePrice(3.75);
    EXPECT_EQ(d.priceText, QStringLiteral("۳.۷۵"));
    // A name typed by hand is the line's name only: the ware chosen stays linked.
    d.nameText = QStringLiteral("Milk");
    EXPECT_EQ(d.save()->wareId, syrup->wareId);
    EXPECT_DOUBLE_EQ(d.save()->price, 3.75);
}

TEST(LineUnits, EachUnitOnce)
{
    const QStringList units = BillLineDraft::units();
    EXPECT_EQ(units.size(), QSet<QString>(units.begin(), units.end()).size());
    EXPECT_EQ(units.first(), QStringLiteral("عدد"));
}

// ---- price refresh

TEST_F(DraftTest, PriceRefreshTicksAndSigns)
{
    auto milk = storeWare(QStringLiteral("شیر"), 0, 12000, 15000.0);
    auto cake = storeItem(QStringLiteral("کیک"), 40000);
    Purchase byId = line(QStringLiteral("نام قدیمی"), 1, 10000, milk->wareId);
    Purchase returned = line(QStringLiteral("شیر"), 1, -15000);
    Purchase same = line(QStringLiteral("کیک"), 1, 40000);
    Purchase unknown = line(QStringLiteral("هیچ"), 1, 700);

    BillPriceRefresh purchase({byId, unknown}, true);
    EXPECT_DOUBLE_EQ(purchase.entries()[0].newPrice, 12000);
    EXPECT_TRUE(purchase.entries()[0].selected);
    EXPECT_FALSE(purchase.entries()[1].selected);
    EXPECT_EQ(purchase.changedCount(), 1);
    auto applied = purchase.apply();
    EXPECT_DOUBLE_EQ(applied[0].price, 12000);
    EXPECT_DOUBLE_EQ(*applied[0].cost, 12000);
    EXPECT_DOUBLE_EQ(*applied[0].sale, 10000); // the sale price stays on a purchase bill
    EXPECT_EQ(applied[0].purchaseId, byId.purchaseId);

    BillPriceRefresh sale({returned, same, unknown}, false);
    EXPECT_DOUBLE_EQ(sale.entries()[0].newPrice, -15000); // the minus sign stays
    EXPECT_FALSE(sale.entries()[0].selected);
    EXPECT_FALSE(sale.entries()[1].selected);
    sale.selectAll(true);
    EXPECT_EQ(sale.selectedCount(), 3);
    applied = sale.apply();
    EXPECT_DOUBLE_EQ(*applied[2].sale, 700);
    sale.selectAll(false);
    applied = sale.apply();
    EXPECT_EQ(applied[0], returned);
    EXPECT_EQ(applied[2], unknown);
}

// ---- charge suggestions

TEST_F(DraftTest, RememberedChargesKeepOnePerTitleNewestFirst)
{
    ChargeSuggestions::remember(charge(QStringLiteral("Transport"), 100));
    ChargeSuggestions::remember(charge(QStringLiteral("  transport "), 200));
    auto saved = ChargeSuggestions::loadSaved();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_DOUBLE_EQ(saved[0].amount, 200);

    for (int i = 0; i < 51; ++i)
        ChargeSuggestions::remember(charge(QStringLiteral("c%1").arg(i), i + 1));
    saved = ChargeSuggestions::loadSaved();
    ASSERT_EQ(saved.size(), ChargeSuggestions::maxRemembered);
    EXPECT_EQ(saved.first().title, QStringLiteral("c50"));
    EXPECT_EQ(saved.last().title, QStringLiteral("c1")); // "transport" and "c0" dropped
}

TEST(ChargeStore, UnreadableValuesReadAsEmptyAndBadEntriesAreDropped)
{
    for (const char *text : {"", "not json", "{\"title\":\"x\"}", "[1, 2", "[{\"title\": 5, \"amount\": \"x\"}]"})
        EXPECT_TRUE(ChargeSuggestions::parse(QString::fromUtf8(text)).isEmpty()) << text;
    const auto list = ChargeSuggestions::parse(QStringLiteral(
        R"([1, {"title":"  ","amount":5}, {"title":"zero","amount":0}, {"title":"ok","amount":3}])"));
    EXPECT_EQ(titles(list), QStringList{QStringLiteral("ok")});
}

TEST(ChargeStore, MergedAndVisible)
{
    auto b = std::make_shared<Bill>();
    b->services = {charge(QStringLiteral("PACK"), 1), charge(QStringLiteral("courier"), 2),
                   charge(QStringLiteral("free"), 0)};
    const auto all = ChargeSuggestions::merged({charge(QStringLiteral("pack"), 9)}, {b});
    EXPECT_EQ(titles(all), (QStringList{QStringLiteral("pack"), QStringLiteral("courier")}));
    EXPECT_DOUBLE_EQ(all[0].amount, 9); // the remembered one wins

    QList<ExpenseItem> many;
    for (int i = 0; i < 10; ++i)
        many << charge(QStringLiteral("t%1").arg(i), 1);
    EXPECT_EQ(ChargeSuggestions::visible(many, QString()).size(), 6);
    EXPECT_EQ(ChargeSuggestions::visible(many, QStringLiteral(" T1 ")).size(), 1);
}

TEST(ChargeDraftForm, RefusesBlankTitleOrNoAmountAndKeepsIdOnEdit)
{
    ChargeDraft d;
    d.titleText = QStringLiteral("   ");
    d.amountText = QStringLiteral("100");
    EXPECT_FALSE(d.build());
    d.titleText = QStringLiteral("حمل");
    for (const char *amount : {"", "0", "-5", "abc"}) {
        d.amountText = QString::fromUtf8(amount);
        EXPECT_FALSE(d.build()) << amount;
    }
    d.amountText = QStringLiteral("۵,۰۰۰");
    d.descriptionText = QStringLiteral("  ");
    auto built = d.build();
    ASSERT_TRUE(built);
    EXPECT_DOUBLE_EQ(built->amount, 5000);
    EXPECT_FALSE(built->description);
    EXPECT_EQ(DateTimes::micros(built->deliveryDate), DateTimes::micros(built->serviceDate));

    ChargeDraft edit(*built);
    const QDateTime picked = edit.serviceDate;
    edit.takeSuggestion(charge(QStringLiteral("پیک"), 300, false));
    EXPECT_EQ(edit.serviceDate, picked);
    auto edited = edit.build();
    EXPECT_EQ(edited->serviceId, built->serviceId);
    EXPECT_FALSE(edited->isAddition);
    EXPECT_DOUBLE_EQ(edited->amount, 300);
}

// ---- other expenses

TEST(ExpenseSearch, AmountsDescriptionsAndKindWords)
{
    auto make = [](double amount, std::optional<QString> type, std::optional<QString> description) {
        auto p = std::make_shared<Payment>();
        p->amount = amount;
        p->type = type;
        p->description = description;
        return p;
    };
    std::vector<std::shared_ptr<Payment>> all = {
        make(12000, QStringLiteral("cost"), QStringLiteral("اجاره")),
        make(112000.5, QStringLiteral("cost"), std::nullopt),
        make(5000, QStringLiteral("sale"), QStringLiteral("فروش ضایعات")),
        make(-300, std::nullopt, std::nullopt), // legacy income
    };
    EXPECT_EQ(ExpenseTools::amountText(12000), QStringLiteral("12000.0"));
    EXPECT_EQ(ExpenseTools::amountText(112000.5), QStringLiteral("112000.5"));
    EXPECT_EQ(ExpenseTools::filterList(all, QStringLiteral("12000"), QString()).size(), 2u);
    EXPECT_TRUE(ExpenseTools::filterList(all, QStringLiteral("۱۲۰۰۰"), QString()).empty());
    const auto costs = ExpenseTools::filterList(all, QStringLiteral("هزینه خرید"), QString());
    EXPECT_EQ(costs.size(), 2u);
    for (const auto &p : costs)
        EXPECT_FALSE(p->isSalePayment());
    EXPECT_EQ(ExpenseTools::filterList(all, QStringLiteral("درآمد"), QString()).size(), 2u);
    EXPECT_EQ(ExpenseTools::filterList(all, std::nullopt, QString()).size(), 4u);
}

// Each sort label sorts by what it names: the edit date (a record keeps none of its own:
// the date it was added) and the date added newest first, the amount without its sign
// largest first; any other label keeps the order.
TEST(ExpenseSearch, EachLabelSortsByWhatItNames)
{
    struct Record {
        QString id;
        int addedDay;
        double amount;
    };
    const std::vector<Record> records{{QStringLiteral("a"), 3, 100},
                                      {QStringLiteral("b"), 1, -700},
                                      {QStringLiteral("c"), 2, 300},
                                      {QStringLiteral("d"), 5, 50}};
    std::vector<std::shared_ptr<Payment>> all;
    for (const Record &r : records) {
        auto p = std::make_shared<Payment>();
        p->paymentId = r.id;
        p->deliveryDate = DateTimes::local(2024, 1, r.addedDay);
        p->amount = r.amount;
        all.push_back(p);
    }
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("تاریخ ویرایش"), QStringLiteral("dacb")},
        {QStringLiteral("تاریخ ثبت"), QStringLiteral("dacb")},
        {QStringLiteral("مبلغ"), QStringLiteral("bcad")},
        {QStringLiteral("شماره فاکتور"), QStringLiteral("abcd")},
    };
    EXPECT_EQ(ExpenseTools::sortLabels(),
              (QStringList{QStringLiteral("تاریخ ویرایش"), QStringLiteral("تاریخ ثبت"), QStringLiteral("مبلغ")}));
    for (const auto &[sort, expected] : cases) {
        QString order;
        for (const auto &p : ExpenseTools::filterList(all, std::nullopt, sort))
            order += p->paymentId;
        EXPECT_EQ(order, expected) << sort.toStdString();
    }
}

TEST_F(DraftTest, ExpenseFormStoresAndEditKeepsIdAndDate)
{
    ExpenseDraft add;
    add.amountText.clear();
    EXPECT_FALSE(add.build());
    add.amountText = QStringLiteral("1,500,000");
    auto built = add.build();
    ASSERT_TRUE(built);
    EXPECT_DOUBLE_EQ(built->amount, 1500000);
    EXPECT_EQ(built->type, QStringLiteral("cost"));
    EXPECT_EQ(built->method, QStringLiteral("other"));
    ExpenseTools::save(*built);
    ASSERT_EQ(ExpenseTools::storedExpenses().size(), 1u);

    Payment legacy = *built;
    legacy.type.reset();
    ExpenseDraft edit(legacy);
    EXPECT_EQ(edit.type, QStringLiteral("cost"));
    EXPECT_EQ(edit.amountText, QStringLiteral("۱,۵۰۰,۰۰۰"));
    edit.descriptionText = QStringLiteral("اجاره");
    auto edited = edit.build();
    EXPECT_EQ(edited->paymentId, built->paymentId);
    EXPECT_EQ(DateTimes::micros(edited->deliveryDate), DateTimes::micros(built->deliveryDate));
}
