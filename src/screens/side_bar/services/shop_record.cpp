#include "screens/side_bar/services/shop_record.h"

#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/yurn_boxes.h"

namespace ShopRecord {

std::optional<Shop> load()
{
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return std::nullopt;
    const auto stored = YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey));
    if (!stored)
        return std::nullopt;
    return Shop(*stored);
}

Shop loadOrDefault() { return load().value_or(Shop()); }

void store(const Shop &shop)
{
    // Stored first: a failed write throws and leaves the app-wide state as it was.
    YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), std::make_shared<Shop>(shop));
    AppProviders::user().getData(shop);
}

} // namespace ShopRecord
