#include "common/widgets/c_list_tile.h"

namespace {
MyListTile::Options customerOptions(bool selected, const QString &title, const QString &subTitle,
                                    const QString &caption, const QString &date, const QString &phone)
{
    MyListTile::Options o;
    // The row answers a click: the list decides what a tap does (show, pick or mark).
    o.enable = true;
    o.icon = QStringLiteral("person");
    // Each field is a label of its own: the tile shows it without direction overrides.
    o.title = title;
    o.subTitle = subTitle;
    o.caption = caption;
    o.trailingText = date;
    o.trailingValue = phone;
    o.selected = selected;
    return o;
}
} // namespace

CListTile::CListTile(bool selected, const QString &title, const QString &subTitle, const QString &caption,
                     const QString &date, const QString &phone, QWidget *parent)
    : MyListTile(customerOptions(selected, title, subTitle, caption, date, phone), parent)
{
}
