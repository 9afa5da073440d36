#pragma once

#include "common/widgets/my_list_tile.h"

// The customer row: the list tile's layout with the person icon, the full name, the
// nick name, the date in the trailing line and the phone under it; blue when selected.
class CListTile : public MyListTile {
    Q_OBJECT
public:
    CListTile(bool selected, const QString &title, const QString &subTitle, const QString &caption,
              const QString &date, const QString &phone, QWidget *parent = nullptr);
};
