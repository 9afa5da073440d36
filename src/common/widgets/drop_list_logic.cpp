/*
 * Maps a dropdown's selected key to a list position, and a position to its text, without keeping
 * state.
 */
#include "common/widgets/drop_list_logic.h"

namespace DropListLogic {

int currentIndex(const QStringList &items, const QString &selectedValue)
{
    if (items.isEmpty())
        return -1;
    const qsizetype i = items.indexOf(selectedValue);
    return i < 0 ? 0 : int(i);
}

QString displayText(const QStringList &items, const QStringList &translated, int index)
{
    if (index < 0 || index >= items.size())
        return {};
    // Keys beyond the end of a shorter display list show themselves.
    if (index < translated.size())
        return translated.at(index);
    return items.at(index);
}

} // namespace DropListLogic
