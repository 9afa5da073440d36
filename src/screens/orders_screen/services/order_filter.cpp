#include "screens/orders_screen/services/order_filter.h"

#include <algorithm>

#include "providers/filter_provider.h"
#include "screens/orders_screen/services/order_list_index.h"
#include "screens/orders_screen/services/order_tools.h"

namespace {

QDateTime dayStart(const QDate &d) { return QDateTime(d, QTime(0, 0)); }

// A date as DateTimes::toQDateTime makes it, kept as whole milliseconds (as QDateTime
// compares them) until its day is asked for.
struct Moment {
    std::int64_t ms = 0;
    bool utc = false;

    static Moment of(std::int64_t micros, bool utc)
    {
        return {micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000), utc};
    }
    static Moment of(const DateTime &d) { return of(DateTimes::micros(d), DateTimes::isUtc(d)); }
    QDate day() const { return QDateTime::fromMSecsSinceEpoch(ms, utc ? Qt::UTC : Qt::LocalTime).date(); }
};

// The first and last of the moments seen; of equal moments the one seen first.
struct MomentSpan {
    std::optional<Moment> first, last;

    void add(const Moment &m)
    {
        if (!first || m.ms < first->ms)
            first = m;
        if (!last || m.ms > last->ms)
            last = m;
    }
};

} // namespace

// What the dialog's bounds come from: the remaining amounts (tenths) and the dates.
class FilterDraft::Bounds {
public:
    void add(double roundedPayable, const Moment &date, const std::optional<Moment> &due)
    {
        const double tenth = roundedPayable / 10;
        lo = lo ? std::min(*lo, tenth) : tenth;
        hi = hi ? std::max(*hi, tenth) : tenth;
        dates.add(date);
        if (due)
            dues.add(*due);
        ++count;
    }

    std::size_t count = 0;
    std::optional<double> lo, hi;
    MomentSpan dates, dues;
};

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
    Bounds b;
    for (const auto &o : orders)
        b.add(OrderTools::roundedPayable(*o), Moment::of(o->orderDate),
              o->dueDate ? std::optional<Moment>(Moment::of(*o->dueDate)) : std::nullopt);
    gather(b, now);
}

void FilterDraft::gather(const std::vector<OrderRow> &rows, const QDateTime &now)
{
    Bounds b;
    for (const OrderRow &row : rows) {
        const std::optional<std::int64_t> due = row.dueMicros();
        b.add(row.payable, Moment::of(row.orderMicros, row.orderUtc),
              due ? std::optional<Moment>(Moment::of(*due, row.digest().dueUtc())) : std::nullopt);
    }
    gather(b, now);
}

void FilterDraft::gather(const Bounds &b, const QDateTime &now)
{
    const QDate today = now.date();
    createdFirst = dueFirst = today.addDays(-5);
    createdLast = dueLast = today;
    sliderMin = 0;
    sliderMax = 100;
    interval = 20;
    // The amounts span the stored orders' own, however few: a 0-100 slider over amounts
    // owed in millions could only hide them.
    if (b.count > 0) {
        sliderMin = *b.lo;
        sliderMax = *b.hi;
        interval = (sliderMax - sliderMin) / 20;
    }
    if (b.count > 2) {
        createdFirst = b.dates.first->day().addDays(-1);
        createdLast = b.dates.last->day().addDays(1);
        if (b.dues.first) {
            dueFirst = b.dues.first->day().addDays(-1);
            dueLast = b.dues.last->day().addDays(1);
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
