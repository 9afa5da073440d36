#include "common/pdf/invoice_figures.h"

#include <cmath>

#include "constants/utils.h"

namespace {

// A value in hundredths as utils::addSeparator prints it: two decimals, and whole
// currencies without them (cut, not rounded, as the printed text is).
qint64 printedHundredths(double value, bool whole)
{
    if (!std::isfinite(value))
        return 0;
    const qint64 hundredths = std::llround(value * 100);
    return whole ? hundredths / 100 * 100 : hundredths;
}

double fromHundredths(qint64 h) { return double(h) / 100; }

} // namespace

InvoiceFigures::InvoiceFigures(const Bill &bill, const QList<Purchase> &purchases, const QString &currencyCode)
    : currencyCode_(currencyCode)
{
    const bool whole = utils::isWholeCurrency(currencyCode.isNull() ? utils::currentCurrency() : currencyCode);
    auto printed = [whole](double v) { return printedHundredths(v, whole); };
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
    const qint64 payableH = printed(bill.payable());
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

QString InvoiceFigures::amount(double figure) const { return utils::addSeparator(figure, currencyCode_); }
