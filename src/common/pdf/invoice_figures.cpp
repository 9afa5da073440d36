#include "common/pdf/invoice_figures.h"

#include "common/pdf/invoice_rules.h"
#include "common/pdf/persian_words.h"
#include "constants/money_rule.h"
#include "models/date_time.h"

namespace {

using BillSumming::fromHundredths;
using BillSumming::hundredthsOf;

InvoiceFigures::Line lineOf(const MoneyRule::Line &l)
{
    return {l.unitPrice, l.amount, l.discount, l.amount - l.discount, l.tax, l.due};
}

// Two figures added in hundredths, so that the sum carries no residue.
double added(double a, double b) { return fromHundredths(hundredthsOf(a) + hundredthsOf(b)); }

bool sameFigure(double a, double b) { return hundredthsOf(a) == hundredthsOf(b); }

} // namespace

InvoiceFigures::InvoiceFigures(const Bill &bill, Listing listing, const QString &currencyCode)
    : currencyCode_(currencyCode)
{
    const MoneyRule::Unit unit = MoneyRule::unitOf(currencyCode);
    static_cast<BillSumming::Figures &>(*this) = BillSumming::figures(
        bill.purchases, bill.services, bill.billDiscount(), bill.paymentsSum(), bill.purchasesSum(), bill.paidSum(), unit,
        [&](const Purchase &p, const MoneyRule::Line &l) {
            const Line figure = lineOf(l);
            if (listing == Listing::merged) {
                for (qsizetype i = 0; i < listed.size(); ++i) {
                    Purchase &row = listed[i];
                    if (!InvoiceRules::readSame(row, p))
                        continue;
                    // The row takes the line only where its own figures stay the sum of
                    // its lines' figures, so that it multiplies out as printed.
                    Line &sum = lines[size_t(i)];
                    const MoneyRule::Line whole =
                        MoneyRule::line(p.effectivePrice(), row.quantity + p.quantity, p.discount, p.tax, unit);
                    if (!sameFigure(whole.amount, added(sum.total, figure.total))
                        || !sameFigure(whole.discount, added(sum.discount, figure.discount))
                        || !sameFigure(whole.tax, added(sum.tax, figure.tax)))
                        continue;
                    InvoiceRules::join(row, p);
                    sum = lineOf(whole);
                    return;
                }
                listed.append(p);
                listed.back().createDate = DateTimes::now();
            } else {
                listed.append(p);
            }
            lines.push_back(figure);
        },
        [this](double charge) { charges.push_back(charge); });
    balance = balanceOf(payable, bill.isReturned.value_or(false));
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
