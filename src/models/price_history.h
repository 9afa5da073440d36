#pragma once

#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct PriceHistoryFields
{
    DateTime date = DateTimes::now();
    double cost = 0;
    double sale = 0;
    std::optional<double> sale2;
    std::optional<double> sale3;
    std::optional<double> sale4;
    std::optional<double> sale5;
    bool operator==(const PriceHistoryFields &) const = default;
};

// One dated snapshot of the cost and the five sale prices of a menu item or raw ware.
// It lives only inside the owner's price history, oldest first.
class PriceHistory : public StoredRecord<PriceHistoryFields>
{
public:
    PriceHistory() = default;
    PriceHistory(DateTime date, double cost, double sale, std::optional<double> sale2 = {},
                 std::optional<double> sale3 = {}, std::optional<double> sale4 = {},
                 std::optional<double> sale5 = {});

    JsonMap toMap() const;
    static PriceHistory fromMap(const JsonMap &map);
};

#include "models/record_adapter.h"

class PriceHistoryAdapter : public RecordAdapter<PriceHistory, 55>
{
public:
    std::shared_ptr<PriceHistory> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const PriceHistory &p) override;
};
