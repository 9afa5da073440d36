#pragma once

// The order lists' filter: the test an order must pass (shared by the history and the
// open-orders board) and the filter dialog's form without its widgets.

#include <QDate>
#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

#include "common/widgets/button_logic.h"
#include "models/order.h"

class FilterProvider;
struct OrderRow;

class OrderFilter {
public:
    // Whether the order passes the filter: its order date inside the creation range
    // [first day 00:00, the day after the last 00:00), its due date inside the settlement
    // range (an order without one fails while that range is on), its payable (rounded to
    // the currency) / 10 inside the amount range, and its payable's sign.
    static bool passes(const FilterProvider &filter, const Order &order);
    // Whether any part of the filter is in force (the "filter active" chip).
    static bool isActive(const FilterProvider &filter);
    // Back to no ranges, both flags off, every sign.
    static void clear(FilterProvider &filter);
};

class FilterDraft {
public:
    // Slider bounds and default ranges from the stored orders (more than 2 needed).
    void gather(const std::vector<std::shared_ptr<Order>> &orders, const QDateTime &now);
    // The same from an order index's rows, reading no order.
    void gather(const std::vector<OrderRow> &rows, const QDateTime &now);
    // The filter in force; a stored amount range outside the slider widens it.
    void loadFrom(const FilterProvider &filter);
    // Writes the form into the filter. An untouched or full-span slider stores no
    // amount range, so orders stored later are not hidden by it.
    void applyTo(FilterProvider &filter) const;

    void setRange(double start, double end);

    double sliderMin = 0;
    double sliderMax = 100;
    double interval = 20;
    double rangeStart = 0;
    double rangeEnd = 100;
    bool sliderTouched = false;
    QDate createdFirst, createdLast;
    bool useCreated = false;
    QDate dueFirst, dueLast;
    bool useDue = false;
    ButtonLogic sign;

private:
    class Bounds;
    void gather(const Bounds &bounds, const QDateTime &now);
};
