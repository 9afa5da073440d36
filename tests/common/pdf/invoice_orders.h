#pragma once

// Orders whose printed figures a reader adds up: a line discount, an order discount, tax,
// payments and charges, and fractions that leave a rounding. Each document test reads its
// figures back from what it prints and adds them as the person holding the paper does.

#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <optional>
#include <vector>

#include "models/bill.h"
#include "models/payment.h"

namespace invoice_orders {

inline Purchase line(const QString &name, double qty, double price, double discount = 0, double tax = 0)
{
    Purchase p;
    p.wareName = name;
    p.wareId = name;
    p.quantity = qty;
    p.price = price;
    p.sale = price;
    p.discount = discount;
    p.tax = tax;
    p.unit = QStringLiteral("piece");
    return p;
}

inline Payment pay(const QString &method, double amount)
{
    Payment p;
    p.method = method;
    p.amount = amount;
    return p;
}

inline ExpenseItem charge(const QString &title, double amount, bool addition = true)
{
    ExpenseItem e;
    e.title = title;
    e.amount = amount;
    e.isAddition = addition;
    return e;
}

struct PrintedOrder {
    const char *name;
    Bill bill;
    QString currencyCode;
    double rounding;     // what the printed figures lose to their last digit
    double payable;      // the printed payable: the figure the bill still owes
    int rows;            // the table's rows: the lines merged, and the charges
    const char *words;   // the payable in words with its currency, as every paper says it
};

inline std::vector<PrintedOrder> orders()
{
    std::vector<PrintedOrder> all;
    {
        // Five lines, the cake at 10% off, 100,000 paid in cash: 555,100 − 12,500 − 100,000.
        Bill b;
        b.billNumber = 12;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("کیک"), 1, 125000, 10), line(QStringLiteral("قهوه"), 2, 95000),
                       line(QStringLiteral("چای"), 3, 45000), line(QStringLiteral("آب"), 2, 12550),
                       line(QStringLiteral("ساندویچ"), 1, 80000)};
        b.payments = {pay(PayMethod::cash, 100000)};
        all.push_back({"one line at 10% off, paid in part", b, QStringLiteral("ریال"), 0, 442600, 5, "چهارصد و چهل و دو هزار و ششصد ریال"});
    }
    {
        // An order discount, a taxed line, two charges and a card.
        Bill b;
        b.billNumber = 13;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("قهوه"), 3, 1000, 10), line(QStringLiteral("کیک"), 2, 500, 0, 9),
                       line(QStringLiteral("قهوه"), 1, 1000, 10)};
        b.services = {charge(QStringLiteral("سرویس"), 2000), charge(QStringLiteral("کسر"), 500, false)};
        b.payments = {pay(PayMethod::cash, 1000), pay(PayMethod::atm, 500), pay(PayMethod::discount, 200)};
        // The two coffee lines print as one of 4: 3,600 + 1,090 + 1,500 − 1,700.
        all.push_back({"order discount, tax, charges and payments", b, QStringLiteral("ریال"), 0, 4490, 4, "چهار هزار و چهارصد و نود ریال"});
    }
    {
        // Percentages and a quantity that leave fractions of a rial.
        Bill b;
        b.billNumber = 14;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("کیک"), 1, 12345, 10), line(QStringLiteral("قهوه"), 1.5, 9999, 0, 9),
                       line(QStringLiteral("چای"), 1, 3333, 15)};
        b.payments = {pay(PayMethod::cash, 5000)};
        // Each line's figures: 12,345 + 14,999 + 3,333 = 30,677; less 1,234 (12,345 less
        // its 11,111 due) and 500, plus 1,350, less 5,000 is 25,293; the payable is 30,291.915
        // read 30,292 less 5,000, 25,292: a rounding of −1.
        all.push_back({"fractions of a rial", b, QStringLiteral("ریال"), -1, 25292, 3, "بیست و پنج هزار و دویست و نود و دو ریال"});
    }
    {
        // A currency with cents, and more paid than bought.
        Bill b;
        b.billNumber = 15;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("Latte"), 2, 3.25, 20), line(QStringLiteral("Tea"), 1, 2.5, 0, 10)};
        b.payments = {pay(PayMethod::card, 10)};
        all.push_back({"cents, overpaid", b, QStringLiteral("USD"), 0, -2.05, 2, "منفی دو $ و پنج سنت"});
    }
    {
        // Half a rial: two teas of 12,345.5 print as one line of 2 (12,346 each, 24,692 in
        // all), the cake's 7.25% takes it to its 41,738 due, 3,262 off. 69,692 − 3,262 =
        // 66,430, while the bill owes 66,428.5, read 66,429: a rounding of −1.
        Bill b;
        b.billNumber = 16;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("چای"), 1, 12345.5), line(QStringLiteral("کیک"), 1, 45000, 7.25),
                       line(QStringLiteral("چای"), 1, 12345.5)};
        all.push_back({"half a rial", b, QStringLiteral("ریال"), -1, 66429, 2, "شصت و شش هزار و چهارصد و بیست و نه ریال"});
        // Paid 66,428, as a cut figure read: the half rial left is owed as one rial.
        b.billNumber = 17;
        b.payments = {pay(PayMethod::cash, 66428)};
        all.push_back({"half a rial left", b, QStringLiteral("ریال"), -1, 1, 2, "یک ریال"});
    }
    {
        // A weighed line and a payment, each with a fraction: 54,000.6 is read 54,001 and
        // 20,000.4 is read 20,000, so 34,001 is owed (not 34,000.2 read 34,000).
        Bill b;
        b.billNumber = 18;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("گوشت"), 1.2, 45000.5)};
        b.payments = {pay(PayMethod::cash, 20000.4)};
        all.push_back({"fractions bought and paid", b, QStringLiteral("ریال"), 0, 34001, 1, "سی و چهار هزار و یک ریال"});
    }
    return all;
}

// The figure an amount prints as ("۱۲۵,۰۰۰", "-۵۰۰", "۵۰۰-", "۳.۲۵"), or none when the text holds
// no figure.
inline std::optional<double> figureIn(const QString &text)
{
    QString latin;
    for (const QChar c : text) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            latin += QChar(u'0' + (c.unicode() - 0x06F0));
        else
            latin += c;
    }
    // A page read in its visual order may show the sign after the figure ("۵۰۰-").
    static const QRegularExpression figure(QStringLiteral("(-?)([0-9][0-9,]*(\\.[0-9]+)?)(-?)"));
    const QRegularExpressionMatch m = figure.match(latin);
    if (!m.hasMatch())
        return std::nullopt;
    const double value = m.captured(2).remove(QLatin1Char(',')).toDouble();
    return m.captured(1).isEmpty() && m.captured(4).isEmpty() ? value : -value;
}

// Whether two printed figures are the same (they are whole hundredths).
inline bool same(double a, double b) { return std::abs(a - b) < 0.005; }

// Whether paying the printed payable (a figure read off the paper) settles the bill.
inline bool settlesWhenPaid(const PrintedOrder &order, double printedPayable)
{
    Bill b = order.bill;
    b.payments.append(pay(PayMethod::cash, printedPayable));
    return b.owed(order.currencyCode) == 0;
}

} // namespace invoice_orders
