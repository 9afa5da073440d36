/*
 * Opens the shared record editor for an item: an argument that holds exactly an Item is edited,
 * any other counts as none.
 */
#include "screens/items_screen/add_item_screen.h"

namespace {

std::optional<Item> itemOf(const QVariant &argument)
{
    if (argument.isValid() && argument.metaType() == QMetaType::fromType<Item>())
        return argument.value<Item>();
    return std::nullopt;
}

} // namespace

AddItemScreen::AddItemScreen(const QVariant &argument, QWidget *parent)
    : RecordEditor(false, itemOf(argument), std::nullopt, parent)
{
}
