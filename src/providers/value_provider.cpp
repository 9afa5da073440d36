/*
 * Caches the folder path from Address::itemsImage, so readers need no new lookup.
 */
#include "providers/value_provider.h"

#include "services/address.h"

bool ValueProvider::initAddress()
{
    const std::optional<QString> path = Address::itemsImage();
    if (!path)
        return false;
    itemsImagePath_ = path;
    emit changed();
    return true;
}
