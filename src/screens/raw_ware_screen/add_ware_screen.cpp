/*
 * Unpacks the route argument for RecordEditor; an invalid value or one of another type counts as
 * no ware.
 */
#include "screens/raw_ware_screen/add_ware_screen.h"

namespace {

std::optional<RawWare> wareOf(const QVariant &argument)
{
    if (argument.isValid() && argument.metaType() == QMetaType::fromType<RawWare>())
        return argument.value<RawWare>();
    return std::nullopt;
}

} // namespace

AddWareScreen::AddWareScreen(const QVariant &argument, QWidget *parent)
    : RecordEditor(true, std::nullopt, wareOf(argument), parent)
{
}
