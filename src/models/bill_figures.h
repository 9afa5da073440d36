#pragma once

#include <cmath>
#include <cstdint>

#include "constants/money_rule.h"
#include "models/expense_item.h"

// A bill's figures, each exactly as it is shown and printed in one unit (MoneyRule), worked
// out once from its lines, charges and payments, alike for a Bill and for a bill read from
// its stored bytes, so that they add up as a reader adds them:
//   a line's figures are MoneyRule::line of its effective price, quantity, discount and
//   tax: its unit price times its quantity is its amount, less its discount its figure
//   after discount, plus its tax its due;
//   sum         the lines' amounts and the charges (each a figure, with its sign);
//   purchases   the lines' dues and the charges;
//   discount    the lines' discounts and the bill's (its discount payments);
//   paid        every payment but the discount ones;
//   payable     what the bill still owes, MoneyRule::owed of its amounts as stored
//               (Bill::owed), the figure its screens show and paying settles;
//   rounding    what the rows differ by from it (0 unless a price, a percentage or a
//               quantity leaves a fraction):
//   sum − discount + tax − paid + rounding = purchases − bill discount − paid + rounding
//   = payable.
namespace BillSumming {

struct Figures {
    double sum = 0;
    double purchases = 0;
    double lineDiscounts = 0;
    double discount = 0;
    double tax = 0;
    double paid = 0;
    double rounding = 0;
    double payable = 0;
};

// A figure in hundredths (exact, so that sums and differences carry no residue).
inline std::int64_t hundredthsOf(double figure) { return std::isfinite(figure) ? std::llround(figure * 100) : 0; }
inline double fromHundredths(std::int64_t h) { return double(h) / 100; }

// A charge's signed amount, of a Bill's (ExpenseItem) and of one read from its bytes.
inline double signedAmountOf(const ExpenseItem &charge) { return charge.signedAmount(); }
inline double signedAmountOf(double charge) { return charge; }

// `lines` hold effectivePrice(), quantity, discount and tax; `charges` are ExpenseItems or
// their signed amounts. The raw sums are the bill's own: Bill::billDiscount, paymentsSum,
// purchasesSum and paidSum. onLine(line, figures) is called for each line,
// onCharge(figure) for each charge.
template <class Lines, class Charges, class OnLine, class OnCharge>
Figures figures(const Lines &lines, const Charges &charges, double billDiscount, double paymentsSum,
                double purchasesSum, double paidSum, MoneyRule::Unit unit, OnLine onLine, OnCharge onCharge)
{
    auto printed = [unit](double v) { return hundredthsOf(MoneyRule::figure(v, unit)); };
    std::int64_t sumH = 0, lineDiscountsH = 0, taxH = 0;
    for (const auto &p : lines) {
        const MoneyRule::Line l = MoneyRule::line(p.effectivePrice(), p.quantity, p.discount, p.tax, unit);
        onLine(p, l);
        sumH += hundredthsOf(l.amount);
        lineDiscountsH += hundredthsOf(l.discount);
        taxH += hundredthsOf(l.tax);
    }
    for (const auto &charge : charges) {
        const std::int64_t c = printed(signedAmountOf(charge));
        onCharge(fromHundredths(c));
        sumH += c;
    }
    const std::int64_t discountH = lineDiscountsH + printed(billDiscount);
    const std::int64_t paidH = printed(paymentsSum);
    const std::int64_t payableH = hundredthsOf(MoneyRule::owed(purchasesSum, paidSum, unit));
    Figures f;
    f.sum = fromHundredths(sumH);
    f.purchases = fromHundredths(sumH - lineDiscountsH + taxH);
    f.lineDiscounts = fromHundredths(lineDiscountsH);
    f.discount = fromHundredths(discountH);
    f.tax = fromHundredths(taxH);
    f.paid = fromHundredths(paidH);
    f.payable = fromHundredths(payableH);
    f.rounding = fromHundredths(payableH - (sumH - discountH + taxH - paidH));
    return f;
}

// The figures of a Bill, or of a bill read from its bytes (EncodedBill), with its lines as
// stored.
template <class B, class OnLine>
Figures of(const B &bill, MoneyRule::Unit unit, OnLine onLine)
{
    return figures(bill.purchases, bill.services, bill.billDiscount(), bill.paymentsSum(), bill.purchasesSum(),
                   bill.paidSum(), unit, onLine, [](double) {});
}

} // namespace BillSumming
