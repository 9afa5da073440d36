#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "models/bill.h"
#include "models/bill_figures.h"

// A bill's figures as its screens and every paper show them (BillSumming::figures of its
// lines as stored, in the unit of the currency), with each listed line's own:
//   sum − discount + tax − paid + rounding = purchases − bill discount − paid + rounding
//   = payable, the figure the bill still owes (Bill::owed).
// Every paper lists the bill's lines merged: lines that read the same (InvoiceRules::readSame)
// print as one row where that row's own figures (MoneyRule::line of the summed quantity)
// are the sum of the lines' figures; where they are not (45,000 at 7.25% twice: 3,262 off
// each, 6,525 off two), the lines print apart, each as the screens list it. So every row
// multiplies out as printed and every paper's rows and totals are the screens'. The bill's
// screens list the lines as stored.
//
//   const InvoiceFigures f(bill, InvoiceFigures::Listing::merged, shop.currencyCode);
//   row(QStringLiteral("جمع خرید"), f.amount(f.sum));
class InvoiceFigures : public BillSumming::Figures {
public:
    struct Line {
        double unitPrice = 0;
        double total = 0;
        double discount = 0;
        double afterDiscount = 0;
        double tax = 0;
        double due = 0;
    };
    enum class Listing { asStored, merged };

    // The totals and the charges are the bill's, from its lines as stored; `listing` says
    // how `listed` lists them. A null currency code is the shop's current one.
    InvoiceFigures(const Bill &bill, Listing listing, const QString &currencyCode);

    QList<Purchase> listed;    // the lines as listed
    std::vector<Line> lines;   // the figures of each listed line
    std::vector<double> charges; // each with its sign
    // The payable as every view of the bill shows it (balanceOf): with a minus on a return,
    // where the shop owes it back.
    double balance = 0;
    // A bill's balance from what it owes (Bill::owed): a return's with a minus (the shop
    // owes the customer, or the supplier owes the shop).
    static double balanceOf(double owed, bool returned) { return returned && owed != 0 ? -owed : owed; }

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
