#pragma once

#include <cstdint>
#include <optional>

// The price-level rule of menu items and raw wares: five sale prices and the active level.
namespace PriceLevel {

// The price of the active level: 0 (or no level) selects sale, 1 to 3 select sale2 to
// sale4, any other value (4, larger or negative) selects sale5; a level without price
// falls back to sale.
inline std::optional<double> select(std::optional<double> sale, std::optional<double> sale2,
                                    std::optional<double> sale3, std::optional<double> sale4,
                                    std::optional<double> sale5,
                                    std::optional<std::int64_t> saleIndex)
{
    const std::int64_t i = saleIndex.value_or(0);
    std::optional<double> level;
    if (i == 0)
        return sale;
    if (i == 1)
        level = sale2;
    else if (i == 2)
        level = sale3;
    else if (i == 3)
        level = sale4;
    else
        level = sale5;
    return level ? level : sale;
}

// A price less its discount percent; a discount that is missing, zero or negative leaves
// the price as it is. No rounding.
inline double discounted(double price, std::optional<double> discount)
{
    if (discount && *discount > 0)
        return price - price * *discount / 100;
    return price;
}

} // namespace PriceLevel
