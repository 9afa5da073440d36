#include "common/widgets/c_list_tile.h"

#include "constants/bidi_text.h"

namespace {
MyListTile::Options customerOptions(bool selected, const QString &title, const QString &subTitle,
                                    const QString &caption, const QString &date, const QString &phone)
{
    MyListTile::Options o;
    // The row answers a click: the list decides what a tap does (show, pick or mark).
    o.enable = true;
    o.icon = QStringLiteral("person");
    // The name, nick name and phone are the user's own text: each is one isolated run.
    o.title = BidiText::isolate(title);
    o.subTitle = BidiText::isolate(subTitle);
    o.caption = caption;
    o.trailingText = date;
    o.trailingValue = BidiText::isolate(phone);
    o.selected = selected;
    return o;
}
} // namespace

CListTile::CListTile(bool selected, const QString &title, const QString &subTitle, const QString &caption,
                     const QString &date, const QString &phone, QWidget *parent)
    : MyListTile(customerOptions(selected, title, subTitle, caption, date, phone), parent)
{
}
