#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "models/bill.h"
#include "models/bill_figures.h"

// A bill's figures as its screens and every paper show them (BillSumming::figures in the
// unit of the currency), with each line's own:
//   sum − discount + tax − paid + rounding = purchases − bill discount − paid + rounding
//   = payable, the figure the bill still owes (Bill::owed).
// Every paper lists the bill's lines merged (InvoiceRules::mergePurchases), so each prints
// the same figures; the bill's screens list them as stored.
//
//   const InvoiceFigures f(bill, InvoiceRules::mergePurchases(bill.purchases), shop.currencyCode);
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

    // `lines` are the bill's lines as the document lists them (merged or as stored); the
    // charges are the bill's. A null currency code is the shop's current one.
    InvoiceFigures(const Bill &bill, const QList<Purchase> &lines, const QString &currencyCode);

    std::vector<Line> lines;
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
