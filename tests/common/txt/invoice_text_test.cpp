// The text receipt: which lines stand under which switches.
#include <gtest/gtest.h>

#include <map>

#include "../pdf/invoice_orders.h"
#include "common/pdf/persian_words.h"
#include "common/txt/invoice_text_builder.h"
#include "constants/utils.h"
#include "models/payment.h"

namespace {

InvoiceTextShop shop()
{
    return {QStringLiteral("کافه"), QString(), QStringLiteral("قهوه تازه"), QStringLiteral("تهران"), QStringLiteral("021"),
            QStringLiteral("ریال")};
}

Bill bill()
{
    Bill b;
    b.billNumber = 12;
    b.billDate = DateTimes::local(2024, 3, 5, 9, 5);
    Purchase p;
    p.wareName = QStringLiteral("قهوه");
    p.quantity = 2;
    p.unit = QStringLiteral("piece");
    p.price = 1000;
    p.sale = 1000;
    b.purchases = {p};
    return b;
}

const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));

} // namespace

TEST(InvoiceText, FinalAmountOnlyIsTenLines)
{
    InvoiceTextOptions o;
    o.finalAmountOnly = true;
    const QString text = InvoiceTextBuilder::generate(bill(), shop(), o, now);
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10) << text.toStdString();
    EXPECT_EQ(lines[0], QString(27, QChar(0x2550)));
    EXPECT_EQ(lines[1], QStringLiteral("        فاکتور فروش        "));
    EXPECT_EQ(lines[1].size(), 27);
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[5], QStringLiteral("◆ قابل پرداخت: ۲,۰۰۰ ریال"));
    EXPECT_EQ(lines[6], QStringLiteral("به حروف: دو هزار ریال"));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("تاریخ صدور: ")));
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral("۱۴:۰۷")));
}

TEST(InvoiceText, DefaultSwitches)
{
    const QString text = InvoiceTextBuilder::generate(bill(), shop(), InvoiceTextOptions(), now);
    struct Case { const char *part; bool present; };
    for (const Case &c : {Case{"★ \u2068کافه\u2069\n", true}, Case{"کد: ", false}, Case{"☺ مشتری: ", true}, Case{"()", false},
                          Case{"☎ تماس", false}, Case{"№ شماره فاکتور: ۱۲\n", true}, Case{"◷", false}, Case{"✂", false},
                          Case{"⊕", false}, Case{"✔", false}, Case{"¤ جمع خرید: ۲,۰۰۰ ریال\n", true},
                          Case{"۱. \u2068قهوه\u2069\n", true}, Case{"   تعداد: ۲ عدد\n", true}, Case{"piece", false},
                          Case{"   قیمت واحد: ۱,۰۰۰ ریال\n", true}, Case{"   جمع: ۲,۰۰۰ ریال\n", true},
                          Case{"⚑ آدرس: \u2068تهران\u2069\n☎ \u2066۰۲۱\u2069\n", true}, Case{"⌂", false},
                          Case{"           اقلام           \n", true}})
        EXPECT_EQ(text.contains(QString::fromUtf8(c.part)), c.present) << c.part;
}

TEST(InvoiceText, PurchaseBillsAndNegativePayable)
{
    Bill b = bill();
    b.type = QStringLiteral("cost");
    Payment cash;
    cash.method = PayMethod::cash;
    cash.amount = 3500.5;
    b.payments = {cash};
    const QString text = InvoiceTextBuilder::generate(b, shop(), InvoiceTextOptions(), now);
    EXPECT_TRUE(text.contains(QStringLiteral("        فاکتور خرید        \n")));
    // 2,000 less 3,500.5 read 3,501: the words read the printed payable, −1,501.
    EXPECT_TRUE(text.contains(QStringLiteral("◆ قابل پرداخت: -۱,۵۰۱ ریال\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("به حروف: منفی یک هزار و پانصد و یک ریال\n"))) << text.toStdString();
}

TEST(InvoiceText, SwitchesRemoveBlocks)
{
    InvoiceTextOptions o;
    o.withItems = false;
    o.withAddress = false;
    InvoiceTextShop s = shop();
    QString text = InvoiceTextBuilder::generate(bill(), s, o, now);
    EXPECT_FALSE(text.contains(QStringLiteral("اقلام")));
    EXPECT_FALSE(text.contains(QStringLiteral("آدرس")));
    s.address.clear();
    text = InvoiceTextBuilder::generate(bill(), s, InvoiceTextOptions(), now);
    EXPECT_FALSE(text.contains(QStringLiteral("☎ ۰۲۱")));
    EXPECT_EQ(InvoiceTextBuilder::plainNumber(1.5), QStringLiteral("۱.۵"));
}

// What the receipt prints adds up as its reader adds it: the items' totals make the sum, and
// the sum less the discount, plus the tax, less what was paid (and the rounding, when
// fractions leave one) is the payable the bill has.
TEST(InvoiceText, PrintedFiguresAddUp)
{
    using namespace invoice_orders;
    const QStringList labels{QStringLiteral("جمع خرید"), QStringLiteral("تخفیف"), QStringLiteral("مالیات"),
                             QStringLiteral("پرداخت شده"), QStringLiteral("گرد کردن"), QStringLiteral("قابل پرداخت")};
    for (const PrintedOrder &order : orders()) {
        InvoiceTextShop s = shop();
        s.currencyCode = order.currencyCode;
        const QString text = InvoiceTextBuilder::generate(order.bill, s, InvoiceTextOptions(), now);
        const std::string where = std::string(order.name) + "\n" + text.toStdString();
        double items = 0, lineDiscounts = 0;
        int itemTotals = 0;
        std::map<QString, double> totals;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("   جمع: "))) {
                items += figureIn(line).value_or(NAN);
                ++itemTotals;
            } else if (line.startsWith(QStringLiteral("   تخفیف: "))) {
                lineDiscounts += figureIn(line).value_or(NAN);
            } else {
                for (const QString &label : labels)
                    if (line.contains(label + QStringLiteral(": ")))
                        totals[label] = figureIn(line).value_or(NAN);
            }
        }
        EXPECT_EQ(itemTotals, order.rows) << "the lines are merged as on every paper: " << where;
        const double sum = totals[labels[0]], discount = totals[labels[1]], tax = totals[labels[2]], paid = totals[labels[3]],
                     rounding = totals[labels[4]], payable = totals[labels[5]];
        EXPECT_TRUE(same(items, sum)) << "the items make the sum: " << where;
        EXPECT_TRUE(same(sum - discount + tax - paid + rounding, payable)) << where;
        EXPECT_TRUE(same(rounding, order.rounding)) << where;
        EXPECT_TRUE(same(payable, order.payable)) << "the payable is the figure owed: " << where;
        EXPECT_TRUE(settlesWhenPaid(order, payable)) << "paying the printed payable settles: " << where;
        EXPECT_TRUE(text.contains(QStringLiteral("به حروف: ") + QString::fromUtf8(order.words) + QLatin1Char('\n')))
            << "the words read the printed payable, its cents too: " << where;
        EXPECT_TRUE(same(discount - lineDiscounts, *figureIn(utils::addSeparator(order.bill.billDiscount(), order.currencyCode))))
            << "the discount is the lines' and the order's: " << where;
    }
}

// The receipt's phone line shows the counterparty's phone as its own list does: a staff
// user's mobile number with the leading "0" its record is kept without, a customer's as typed.
TEST(InvoiceText, ThePhoneReadsAsTheCounterpartysList)
{
    struct Case { const char *userType; const char *stored; const char *line; };
    for (const Case &c : {Case{"cashier", "9121111111", "☎ تماس: \u2066۰۹۱۲۱۱۱۱۱۱۱\u2069\n"},
                          Case{"customer", "09351234567", "☎ تماس: \u2066۰۹۳۵۱۲۳۴۵۶۷\u2069\n"},
                          Case{"customer", "9121111111", "☎ تماس: \u2066۹۱۲۱۱۱۱۱۱۱\u2069\n"}}) {
        Bill b = bill();
        User u;
        u.name = QStringLiteral("مینا");
        u.userType = QString::fromUtf8(c.userType);
        u.phone = QString::fromUtf8(c.stored);
        b.user = u;
        const QString text = InvoiceTextBuilder::generate(b, shop(), InvoiceTextOptions(), now);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.line))) << c.userType << " " << c.stored << "\n" << text.toStdString();
    }
}
