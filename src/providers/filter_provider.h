#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

#include "common/widgets/button_logic.h"

// The filters of the order lists: two date ranges, an amount range and the payment
// state. The filter screen sets the fields directly, in pairs (a start with its end,
// a minimum with its maximum); nothing here notifies.
class FilterProvider : public QObject {
    Q_OBJECT
public:
    explicit FilterProvider(QObject *parent = nullptr);

    // Amount bounds are in tenths of the stored amounts.
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> dueStartDate;
    std::optional<QDateTime> dueEndDate;
    bool useDueDate = false;
    bool useDate = false;
    ButtonLogic payableFilter;

    // Whether an order passes: its settlement date (or none), payable amount and date.
    bool compareData(const std::optional<QDateTime> &dueDate, double amount, const QDateTime &orderDate) const;

    // The range part of that test.
    bool dataFilter1(const std::optional<QDateTime> &dueDate, double amount, const QDateTime &orderDate) const;

signals:
    void changed();
};
