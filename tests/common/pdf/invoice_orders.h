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
        all.push_back({"one line at 10% off, paid in part", b, QStringLiteral("ریال"), 0});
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
        all.push_back({"order discount, tax, charges and payments", b, QStringLiteral("ریال"), 0});
    }
    {
        // Percentages and a quantity that leave fractions of a rial.
        Bill b;
        b.billNumber = 14;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("کیک"), 1, 12345, 10), line(QStringLiteral("قهوه"), 1.5, 9999, 0, 9),
                       line(QStringLiteral("چای"), 1, 3333, 15)};
        b.payments = {pay(PayMethod::cash, 5000)};
        // Printed: 12,345 + 14,998 + 3,333 = 30,676; less 1,234 and 499, plus 1,349, less
        // 5,000 is 25,292; the payable is 25,291.915, printed 25,291: a rounding of −1.
        all.push_back({"fractions of a rial", b, QStringLiteral("ریال"), -1});
    }
    {
        // A currency with cents, and more paid than bought.
        Bill b;
        b.billNumber = 15;
        b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
        b.purchases = {line(QStringLiteral("Latte"), 2, 3.25, 20), line(QStringLiteral("Tea"), 1, 2.5, 0, 10)};
        b.payments = {pay(PayMethod::card, 10)};
        all.push_back({"cents, overpaid", b, QStringLiteral("USD"), 0});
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

} // namespace invoice_orders
