#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "models/bill.h"

// The amounts an invoice prints, each exactly as it is printed (MoneyRule::figure: whole
// rials and tomans, hundredths in other currencies, rounded half away from zero), so that
// they add up as a reader adds them:
//   a line's total is its unit price times its quantity, before its discount;
//   a line's figure after discount is its total less its discount;
//   the sum is the lines' totals and the charges, as the table shows them;
//   sum − discount + tax − paid + rounding = payable.
// The payable is the figure the bill still owes (Bill::owed), the one its screens show and
// paying settles; the discount is the lines' discounts and the bill's; rounding is what the
// printed figures lose to their last digit (zero unless a percentage or a quantity leaves
// a fraction), printed only when it is not zero. Every paper lists the bill's lines merged
// (InvoiceRules::mergePurchases), so each prints the same figures.
//
//   const InvoiceFigures f(bill, InvoiceRules::mergePurchases(bill.purchases), shop.currencyCode);
//   row(QStringLiteral("جمع خرید"), f.amount(f.sum));
class InvoiceFigures {
public:
    struct Line {
        double unitPrice = 0;
        double total = 0;
        double discount = 0;
        double afterDiscount = 0;
    };

    // `lines` are the bill's lines as the document lists them (merged or as stored); the
    // charges are the bill's. A null currency code is the shop's current one.
    InvoiceFigures(const Bill &bill, const QList<Purchase> &lines, const QString &currencyCode);

    std::vector<Line> lines;
    std::vector<double> charges; // each with its sign
    double sum = 0;
    double discount = 0;
    double tax = 0;
    double paid = 0;
    double rounding = 0;
    double payable = 0;

    // Whether some line prints a discount of its own.
    bool anyLineDiscount() const;
    // A figure as printed: grouped, Persian digits (MoneyRule::text).
    QString amount(double figure) const;
    // The payable in words with its currency (`shown`, said after the whole part), the
    // cents of a currency counted in hundredths included (PersianWords::withCurrency).
    QString payableInWords(const QString &shown) const;

private:
    QString currencyCode_;
};
