#pragma once

#include <optional>

#include "models/shop.h"

// The shop record at key 0 of "shop_db", as the settings screens read and write it.
namespace ShopRecord {

// The stored record, or none when the box holds none (or is not open).
std::optional<Shop> load();
// The stored record, or a new one with its defaults.
Shop loadOrDefault();
// Refreshes the app-wide user state from the record, then puts it back whole at key 0.
void store(const Shop &shop);

} // namespace ShopRecord
