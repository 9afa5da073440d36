#include "common/pdf/invoice_figures.h"

#include "common/pdf/persian_words.h"
#include "constants/money_rule.h"

InvoiceFigures::InvoiceFigures(const Bill &bill, const QList<Purchase> &purchases, const QString &currencyCode)
    : currencyCode_(currencyCode)
{
    static_cast<BillSumming::Figures &>(*this) = BillSumming::figures(
        purchases, bill.services, bill.billDiscount(), bill.paymentsSum(), bill.purchasesSum(), bill.paidSum(),
        MoneyRule::unitOf(currencyCode),
        [this](const Purchase &, const MoneyRule::Line &l) {
            lines.push_back({l.unitPrice, l.amount, l.discount, l.amount - l.discount, l.tax, l.due});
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
