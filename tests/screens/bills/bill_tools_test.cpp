#include <gtest/gtest.h>

#include "../../services/test_store.h"
#include "bill_fixture.h"
#include "screens/bill_screen/services/bill_tools.h"

using namespace bill_fixture;

namespace {

class BillToolsTest : public testing_store::StoreTest {};

const QString milk = QStringLiteral("شیر");
const QString cost = QStringLiteral("cost");
const QString sale = QStringLiteral("sale");

std::shared_ptr<Bill> storeBill(std::optional<std::int64_t> number, std::optional<QString> type = cost)
{
    auto b = std::make_shared<Bill>(bill(type, {}));
    b->billNumber = number;
    YurnBoxes::getBills().put(b->billId.toStdString(), b);
    return b;
}

} // namespace

TEST_F(BillToolsTest, NumbersShareOneSequenceWhateverTheType)
{
    EXPECT_EQ(BillTools::getBillNumber(), 1);
    storeBill(3, sale);
    auto seven = storeBill(7, cost);
    storeBill(std::nullopt, std::nullopt);
    EXPECT_EQ(BillTools::getBillNumber(), 8);
    EXPECT_TRUE(BillTools::isNumberTaken(7, QString()));
    EXPECT_FALSE(BillTools::isNumberTaken(7, seven->billId));
    EXPECT_FALSE(BillTools::isNumberTaken(8, QString()));
}

TEST_F(BillToolsTest, StockTableForOneLineOfFive)
{
    struct Case {
        const char *what;
        std::optional<QString> type;
        bool returned;
        bool preBill;
        double expected;
    };
    const std::vector<Case> cases = {
        {"purchase", cost, false, false, 15},
        {"sale", sale, false, false, 5},
        {"sale return", sale, true, false, 15},
        {"purchase return", cost, true, false, 5},
        {"pre-bill", cost, false, true, 10},
        {"no type", std::nullopt, false, false, 5},
    };
    for (const auto &c : cases) {
        auto w = storeWare(milk, 10);
        // the line's name carries a trailing blank and no wareId: matched by trimmed name
        const Bill b = bill(c.type, {line(milk + QStringLiteral(" "), 5)}, c.returned, c.preBill);
        EXPECT_TRUE(BillTools::saveBill(b).isEmpty()) << c.what;
        EXPECT_DOUBLE_EQ(stock(w), c.expected) << c.what;
        YurnBoxes::getRawWare().deleteKey(w->wareId.toStdString());
    }
}

TEST_F(BillToolsTest, EditingAStoredBillMovesOnlyTheDifference)
{
    auto w = storeWare(milk, 10);
    Bill b = bill(cost, {line(milk, 5)});
    BillTools::saveBill(b);
    ASSERT_DOUBLE_EQ(stock(w), 15);
    b.purchases[0].quantity = 8;
    BillTools::saveBill(b);
    EXPECT_DOUBLE_EQ(stock(w), 18);

    // purchase turned into sale: the old +8 is undone and the sale takes 8 more
    b.type = sale;
    BillTools::saveBill(b);
    EXPECT_DOUBLE_EQ(stock(w), 2);

    // a final bill made a pre-bill only undoes; made final again only applies
    b.preBill = true;
    BillTools::saveBill(b);
    EXPECT_DOUBLE_EQ(stock(w), 10);
    b.preBill = false;
    BillTools::saveBill(b);
    EXPECT_DOUBLE_EQ(stock(w), 2);
}

TEST_F(BillToolsTest, DeletingWithOrWithoutRestore)
{
    for (const bool restore : {true, false}) {
        auto w = storeWare(milk, 10);
        const Bill b = bill(sale, {line(milk, 5)});
        BillTools::saveBill(b);
        ASSERT_DOUBLE_EQ(stock(w), 5);
        BillTools::deleteBill(b.billId, restore);
        EXPECT_DOUBLE_EQ(stock(w), restore ? 10 : 5);
        EXPECT_FALSE(YurnBoxes::getBills().get(b.billId.toStdString()));
        YurnBoxes::getRawWare().deleteKey(w->wareId.toStdString());
    }
    // a pre-bill never moves stock, not even when deleted with restore
    auto w = storeWare(milk, 10);
    const Bill pre = bill(sale, {line(milk, 5)}, false, true);
    BillTools::saveBill(pre);
    BillTools::deleteBill(pre.billId, true);
    EXPECT_DOUBLE_EQ(stock(w), 10);
    // deleting what is not stored does nothing
    EXPECT_NO_THROW(BillTools::deleteBill(QStringLiteral("none"), true));
}

TEST_F(BillToolsTest, StockFollowsTheWareIdThroughARename)
{
    auto w = storeWare(milk, 10);
    Bill b = bill(cost, {line(milk, 5, 0, w->wareId)});
    BillTools::saveBill(b);
    ASSERT_DOUBLE_EQ(stock(w), 15);
    // the ware is renamed; the line still names it by id, so deleting undoes it
    auto renamed = std::make_shared<RawWare>(*YurnBoxes::getRawWare().get(w->wareId.toStdString()));
    renamed->wareName = QStringLiteral("شیر پرچرب");
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), renamed);
    BillTools::deleteBill(b.billId, true);
    EXPECT_DOUBLE_EQ(stock(w), 10);
}

TEST_F(BillToolsTest, TwoWaresOfOneNameMoveNeitherAndTheSaveSaysWhichLine)
{
    auto a = storeWare(milk, 10);
    auto b = storeWare(milk + QStringLiteral(" "), 10);
    auto sugar = storeWare(QStringLiteral("شکر"), 1);
    const Bill bl = bill(cost, {line(milk, 5), line(QStringLiteral("شکر"), 2)});
    const QStringList ambiguous = BillTools::saveBill(bl);
    EXPECT_EQ(ambiguous, QStringList{milk});
    EXPECT_DOUBLE_EQ(stock(a), 10);
    EXPECT_DOUBLE_EQ(stock(b), 10);
    EXPECT_DOUBLE_EQ(stock(sugar), 3);
    // a line naming one of them by id moves that one only
    const Bill byId = bill(cost, {line(milk, 5, 0, b->wareId)});
    EXPECT_TRUE(BillTools::saveBill(byId).isEmpty());
    EXPECT_DOUBLE_EQ(stock(a), 10);
    EXPECT_DOUBLE_EQ(stock(b), 15);
}

TEST_F(BillToolsTest, ANegativePriceLineOnASaleBillBringsStockBack)
{
    auto w = storeWare(milk, 10);
    auto tea = storeWare(QStringLiteral("چای"), 10);
    const Bill b = bill(sale, {line(milk, 2, -1000), line(QStringLiteral("چای"), 3, 1000)});
    BillTools::saveBill(b);
    EXPECT_DOUBLE_EQ(stock(w), 12);
    EXPECT_DOUBLE_EQ(stock(tea), 7);
    // on a purchase bill the price's sign plays no part
    const Bill p = bill(cost, {line(milk, 2, -1000)});
    BillTools::saveBill(p);
    EXPECT_DOUBLE_EQ(stock(w), 14);
}

TEST_F(BillToolsTest, LinesMatchingNoWareAndMenuItemsMoveNothing)
{
    auto w = storeWare(milk, 10);
    auto item = storeItem(QStringLiteral("لاته"), 50000);
    const Bill b = bill(sale, {line(QStringLiteral("لاته"), 2, 50000, item->itemId)});
    EXPECT_TRUE(BillTools::saveBill(b).isEmpty());
    EXPECT_DOUBLE_EQ(stock(w), 10);
    EXPECT_TRUE(YurnBoxes::getBills().get(b.billId.toStdString()));
}

TEST(BillCopy, ADeepCopySharesNothingAndFillsDefaults)
{
    EXPECT_FALSE(BillTools::copyToNewBill(std::nullopt));
    Bill b = bill(cost, {line(milk, 1, 100)});
    b.preBill.reset();
    b.isReturned.reset();
    b.billNumber.reset();
    b.user = customer(QStringLiteral("Ali"));
    auto copy = BillTools::copyToNewBill(b);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->preBill, false);
    EXPECT_EQ(copy->isReturned, false);
    EXPECT_EQ(copy->billNumber.value_or(0), 0);
    copy->purchases[0].quantity = 9;
    copy->user->name = QStringLiteral("x");
    EXPECT_DOUBLE_EQ(b.purchases[0].quantity, 1);
    EXPECT_EQ(b.user->name, QStringLiteral("Ali"));
}

TEST(BillSearch, NameOrNumberWithBlanksAndCaseIgnored)
{
    auto make = [](const QString &name, std::int64_t number) {
        auto b = std::make_shared<Bill>(bill(sale, {}));
        b->user = customer(name, QStringLiteral("Rezaei"));
        b->billNumber = number;
        return b;
    };
    std::vector<std::shared_ptr<Bill>> all = {make(QStringLiteral("Ali"), 5), make(QStringLiteral("Sara"), 12),
                                              make(QStringLiteral("Reza"), 112), make(QStringLiteral("Mina"), 120),
                                              make(QStringLiteral("Omid"), 21)};
    auto names = [](const std::vector<std::shared_ptr<Bill>> &list) {
        QStringList out;
        for (const auto &b : list)
            out << b->user->name;
        return out;
    };
    EXPECT_EQ(names(BillTools::filterList(all, QStringLiteral(" ali "), QStringLiteral("billNumber"))),
              QStringList{QStringLiteral("Ali")});
    EXPECT_EQ(names(BillTools::filterList(all, QStringLiteral("A LI rez"), QStringLiteral("billNumber"))),
              QStringList{QStringLiteral("Ali")});
    EXPECT_EQ(names(BillTools::filterList(all, QStringLiteral("12"), QStringLiteral("شماره فاکتور"))),
              (QStringList{QStringLiteral("Mina"), QStringLiteral("Reza"), QStringLiteral("Sara")}));
    // Persian digits do not match the Latin digits of the number
    EXPECT_TRUE(BillTools::filterList(all, QStringLiteral("۱۲"), QString()).empty());
    // no search: the whole list, sorted
    EXPECT_EQ(BillTools::filterList(all, std::nullopt, QStringLiteral("name")).size(), 5u);
    EXPECT_EQ(names(BillTools::filterList(all, QString(), QStringLiteral("حروف الفبا"))).first(), QStringLiteral("Ali"));
}

TEST(BillSearch, SortsWithMissingDueDates)
{
    auto make = [](std::int64_t number, std::optional<DateTime> due, DateTime created, DateTime modified) {
        auto b = std::make_shared<Bill>(bill(sale, {}));
        b->billNumber = number;
        b->dueDate = due;
        b->billDate = created;
        b->modifiedDate = modified;
        return b;
    };
    const auto d = [](int y, int m, int day) { return DateTimes::local(y, m, day); };
    std::vector<std::shared_ptr<Bill>> all = {
        make(1, std::nullopt, d(2024, 1, 1), d(2024, 3, 1)),
        make(2, d(2024, 5, 1), d(2024, 2, 1), d(2024, 1, 1)),
        make(3, d(2000, 1, 1), d(2023, 1, 1), d(2024, 2, 1)),
        make(4, std::nullopt, d(2024, 4, 1), d(2023, 1, 1)),
    };
    auto numbers = [](const std::vector<std::shared_ptr<Bill>> &list) {
        std::vector<std::int64_t> out;
        for (const auto &b : list)
            out.push_back(*b->billNumber);
        return out;
    };
    struct Case {
        QString sort;
        std::vector<std::int64_t> expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("dueDate"), {2, 3, 1, 4}},
        {QStringLiteral("تاریخ تسویه"), {2, 3, 1, 4}},
        {QStringLiteral("createdDate"), {4, 2, 1, 3}},
        {QStringLiteral("تاریخ ثبت"), {4, 2, 1, 3}},
        {QStringLiteral("billNumber"), {4, 3, 2, 1}},
        {QStringLiteral("تاریخ ویرایش"), {1, 3, 2, 4}},
        {QStringLiteral("anything"), {1, 3, 2, 4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbers(BillTools::filterList(all, std::nullopt, c.sort)), c.expected) << c.sort.toStdString();
}
