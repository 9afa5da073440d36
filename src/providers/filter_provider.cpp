/*
 * Tests one order against the set ranges and the payment state. compareData takes the range result
 * from dataFilter1 and needs one enabled payment state to match as well, so with none enabled
 * nothing passes.
 */
#include "providers/filter_provider.h"

FilterProvider::FilterProvider(QObject *parent) : QObject(parent) {}

bool FilterProvider::dataFilter1(const std::optional<QDateTime> &dueDate, double amount,
                                 const QDateTime &orderDate) const
{
    bool dateOk = true;
    if (startDate) {
        // A missing end bound (the screen always sets both) lets nothing through.
        dateOk = orderDate > *startDate && endDate && orderDate < *endDate;
    }

    bool dueOk = true;
    // An order without a due date fails only when useDueDate is set; one with a due date passes
    // when no start is set.
    if (!dueStartDate || !dueDate) {
        dueOk = !(!dueDate && useDueDate);
    } else {
        dueOk = *dueDate > *dueStartDate && dueEndDate && *dueDate < *dueEndDate;
    }

    bool amountOk = true;
    if (minAmount) {
        // With bounds 50 and 80, a stored 500 gives 50 and passes, as both bounds are inclusive.
        const double tenth = amount / 10;
        amountOk = tenth >= *minAmount && maxAmount && tenth <= *maxAmount;
    }
    return dateOk && dueOk && amountOk;
}

bool FilterProvider::compareData(const std::optional<QDateTime> &dueDate, double amount,
                                 const QDateTime &orderDate) const
{
    const bool r = dataFilter1(dueDate, amount, orderDate);
    if (payableFilter.unsettled && amount > 0 && r)
        return true;
    if (payableFilter.settled && amount == 0 && r)
        return true;
    if (payableFilter.creditor && amount < 0 && r)
        return true;
    if (payableFilter.all)
        return r;
    return false;
}
