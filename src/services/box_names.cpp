/*
 * Turns a box's file name into words for a message. dataName looks the name up in a fixed table
 * and hands back its argument when nothing matches; shownName relies on that echo to choose
 * between its two wordings.
 */
#include "services/box_names.h"

#include <utility>

#include "services/deleted_orders.h"
#include "services/yurn_boxes.h"

namespace BoxNames {

QString dataName(const QString &box)
{
    // Built once, on the first call. The shown texts are UTF-8, hence fromUtf8 below, while the
    // box names are compared as Latin-1.
    static const std::pair<const char *, const char *> names[] = {
        {YurnBoxes::wareDb, "کالاهای انبار"},
        {YurnBoxes::itemDb, "آیتم‌ها"},
        {YurnBoxes::itemCategoriesDb, "دسته‌ها و تگ‌های آیتم"},
        {YurnBoxes::rawCategoriesDb, "دسته‌ها و تگ‌های کالا"},
        {YurnBoxes::categorySettingsDb, "تنظیمات دسته‌ها"},
        {YurnBoxes::printSettingsDb, "تنظیمات چاپ"},
        {YurnBoxes::invoicePrintSettingsDb, "تنظیمات چاپ فاکتور"},
        {YurnBoxes::orderDb, "سفارش‌ها"},
        {YurnBoxes::billDb, "فاکتورها"},
        {YurnBoxes::shopDb, "اطلاعات فروشگاه"},
        {YurnBoxes::bugDb, "فهرست خطاها"},
        {YurnBoxes::userDb, "کاربران"},
        {YurnBoxes::customerDb, "مشتریان"},
        {YurnBoxes::packDb, "پیام‌های شبکه"},
        {YurnBoxes::noticeDb, "اعلان‌ها"},
        {YurnBoxes::noteDb, "یادداشت‌ها"},
        {YurnBoxes::expenseDb, "هزینه و درآمدهای متفرقه"},
        {DeletedOrders::boxName, "شناسه سفارش‌های حذف‌شده"},
    };
    for (const auto &[name, shown] : names)
        if (box == QLatin1String(name))
            return QString::fromUtf8(shown);
    return box;
}

QString shownName(const QString &box)
{
    const QString data = dataName(box);
    // The echo marks an unknown name, so no table entry may show a text equal to its own box name.
    if (data == box)
        return QStringLiteral("«") + box + QStringLiteral("»");
    return QStringLiteral("داده‌های «") + data + QStringLiteral("» (") + box + QStringLiteral(")");
}

} // namespace BoxNames
