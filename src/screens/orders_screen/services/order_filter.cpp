#include "screens/orders_screen/services/order_filter.h"

#include <algorithm>

#include "providers/filter_provider.h"
#include "screens/orders_screen/services/order_tools.h"

namespace {

QDateTime dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

} // namespace

bool OrderFilter::passes(const FilterProvider &f, const Order &order)
{
    const double payable = OrderTools::roundedPayable(order);
    if (!f.payableFilter.accepts(payable))
        return false;
    const QDateTime date = DateTimes::toQDateTime(order.orderDate);
    if (f.startDate && !(date >= *f.startDate && (!f.endDate || date < *f.endDate)))
        return false;
    if (!order.dueDate) {
        if (f.useDueDate)
            return false;
    } else if (f.dueStartDate) {
        const QDateTime due = DateTimes::toQDateTime(*order.dueDate);
        if (!(due >= *f.dueStartDate && (!f.dueEndDate || due < *f.dueEndDate)))
            return false;
    }
    if (f.minAmount) {
        const double tenth = payable / 10;
        if (tenth < *f.minAmount || (f.maxAmount && tenth > *f.maxAmount))
            return false;
    }
    return true;
}

bool OrderFilter::isActive(const FilterProvider &f)
{
    return f.startDate || f.dueStartDate || f.useDueDate || f.minAmount || !f.payableFilter.all;
}

void OrderFilter::clear(FilterProvider &f)
{
    f.minAmount.reset();
    f.maxAmount.reset();
    f.startDate.reset();
    f.endDate.reset();
    f.dueStartDate.reset();
    f.dueEndDate.reset();
    f.useDate = false;
    f.useDueDate = false;
    f.payableFilter = ButtonLogic();
    emit f.changed();
}

void FilterDraft::gather(const std::vector<std::shared_ptr<Order>> &orders, const QDateTime &now)
{
    const QDate today = now.date();
    createdFirst = dueFirst = today.addDays(-5);
    createdLast = dueLast = today;
    sliderMin = 0;
    sliderMax = 100;
    interval = 20;
    if (orders.size() > 2) {
        std::optional<double> lo, hi;
        std::optional<QDateTime> firstDate, lastDate, firstDue, lastDue;
        for (const auto &o : orders) {
            const double tenth = OrderTools::roundedPayable(*o) / 10;
            lo = lo ? std::min(*lo, tenth) : tenth;
            hi = hi ? std::max(*hi, tenth) : tenth;
            const QDateTime d = DateTimes::toQDateTime(o->orderDate);
            firstDate = firstDate ? std::min(*firstDate, d) : d;
            lastDate = lastDate ? std::max(*lastDate, d) : d;
            if (o->dueDate) {
                const QDateTime due = DateTimes::toQDateTime(*o->dueDate);
                firstDue = firstDue ? std::min(*firstDue, due) : due;
                lastDue = lastDue ? std::max(*lastDue, due) : due;
            }
        }
        sliderMin = *lo;
        sliderMax = *hi;
        interval = (sliderMax - sliderMin) / 20;
        createdFirst = firstDate->date().addDays(-1);
        createdLast = lastDate->date().addDays(1);
        if (firstDue) {
            dueFirst = firstDue->date().addDays(-1);
            dueLast = lastDue->date().addDays(1);
        }
    }
    rangeStart = sliderMin;
    rangeEnd = sliderMax;
    sliderTouched = false;
}

void FilterDraft::loadFrom(const FilterProvider &f)
{
    if (f.startDate) {
        createdFirst = f.startDate->date();
        createdLast = f.endDate ? f.endDate->date().addDays(-1) : createdFirst;
    }
    if (f.dueStartDate) {
        dueFirst = f.dueStartDate->date();
        dueLast = f.dueEndDate ? f.dueEndDate->date().addDays(-1) : dueFirst;
    }
    useCreated = f.useDate;
    useDue = f.useDueDate;
    sign = f.payableFilter;
    if (f.minAmount) {
        const double lo = *f.minAmount;
        const double hi = f.maxAmount.value_or(lo);
        sliderMin = std::min(sliderMin, lo);
        sliderMax = std::max(sliderMax, hi);
        interval = (sliderMax - sliderMin) / 20;
        rangeStart = lo;
        rangeEnd = hi;
        sliderTouched = true;
    }
}

void FilterDraft::setRange(double start, double end)
{
    rangeStart = std::min(start, end);
    rangeEnd = std::max(start, end);
    sliderTouched = true;
}

void FilterDraft::applyTo(FilterProvider &f) const
{
    if (useDue) {
        f.dueStartDate = dayStart(dueFirst);
        f.dueEndDate = dayStart(dueLast.addDays(1));
    } else {
        f.dueStartDate.reset();
        f.dueEndDate.reset();
    }
    if (useCreated) {
        f.startDate = dayStart(createdFirst);
        f.endDate = dayStart(createdLast.addDays(1));
    } else {
        f.startDate.reset();
        f.endDate.reset();
    }
    const bool fullSpan = rangeStart <= sliderMin && rangeEnd >= sliderMax;
    if (!sliderTouched || fullSpan) {
        f.minAmount.reset();
        f.maxAmount.reset();
    } else {
        f.minAmount = rangeStart;
        f.maxAmount = rangeEnd;
    }
    f.useDate = useCreated;
    f.useDueDate = useDue;
    f.payableFilter = sign;
    emit f.changed();
}
