#include "common/pdf/invoice_figures.h"

#include <cmath>

#include "common/pdf/persian_words.h"
#include "constants/money_rule.h"

namespace {

// A figure in hundredths (exact, so that sums and differences carry no residue).
qint64 hundredthsOf(double figure) { return std::isfinite(figure) ? std::llround(figure * 100) : 0; }

double fromHundredths(qint64 h) { return double(h) / 100; }

} // namespace

InvoiceFigures::InvoiceFigures(const Bill &bill, const QList<Purchase> &purchases, const QString &currencyCode)
    : currencyCode_(currencyCode)
{
    auto printed = [&currencyCode](double v) { return hundredthsOf(MoneyRule::figure(v, currencyCode)); };
    qint64 sumH = 0, lineDiscountsH = 0;
    for (const Purchase &p : purchases) {
        const qint64 total = printed(p.effectivePrice() * p.quantity);
        const qint64 off = printed(p.discountSum());
        lines.push_back({fromHundredths(printed(p.effectivePrice())), fromHundredths(total), fromHundredths(off),
                         fromHundredths(total - off)});
        sumH += total;
        lineDiscountsH += off;
    }
    for (const ExpenseItem &e : bill.services) {
        const qint64 charge = printed(e.signedAmount());
        charges.push_back(fromHundredths(charge));
        sumH += charge;
    }
    const qint64 discountH = lineDiscountsH + printed(bill.billDiscount());
    const qint64 taxH = printed(bill.taxSum());
    const qint64 paidH = printed(bill.paymentsSum());
    // The payable is the figure owed, the one the bill's screens and the order's show and
    // paying settles; the rounding row takes up what the rows above lose to their last digit.
    const qint64 payableH = hundredthsOf(bill.owed(currencyCode));
    sum = fromHundredths(sumH);
    discount = fromHundredths(discountH);
    tax = fromHundredths(taxH);
    paid = fromHundredths(paidH);
    payable = fromHundredths(payableH);
    rounding = fromHundredths(payableH - (sumH - discountH + taxH - paidH));
}

bool InvoiceFigures::anyLineDiscount() const
{
    for (const Line &l : lines)
        if (l.discount != 0)
            return true;
    return false;
}

QString InvoiceFigures::amount(double figure) const { return MoneyRule::text(figure, currencyCode_); }

QString InvoiceFigures::payableInWords(const QString &shown) const
{
    return PersianWords::withCurrency(payable, currencyCode_, shown);
}
