#include "services/permission_rules.h"

#include <QVariantMap>

#include "models/user.h"

namespace PermissionRules {

const QList<Entry> &permissionTable()
{
    static const QList<Entry> table = {
        {QStringLiteral("/present-order-screen"), QStringLiteral("سفارش‌های جاری")},
        {QStringLiteral("/order-screen"), QStringLiteral("لیست تمام سفارش‌ها")},
        {QStringLiteral("/AddOrderScreen"), QStringLiteral("ثبت سفارش جدید")},
        {QStringLiteral("/items-screen"), QStringLiteral("منوی کافه (آیتم‌ها)")},
        {QStringLiteral("/add-item-screen"), QStringLiteral("افزودن آیتم جدید")},
        {QStringLiteral("/ware-list-screen"), QStringLiteral("انبار / مواد اولیه")},
        {QStringLiteral("/add-ware-screen"), QStringLiteral("افزودن کالا به انبار")},
        {QStringLiteral("/billListScreen"), QStringLiteral("لیست فاکتورها")},
        {QStringLiteral("/AddBill"), QStringLiteral("ثبت یا ویرایش فاکتور")},
        {QStringLiteral("/OtherExpensesScreen"), QStringLiteral("سایر هزینه‌ها")},
        {QStringLiteral("/CustomerListScreen"), QStringLiteral("لیست مشتریان")},
        {QStringLiteral("/addCustomerScreen"), QStringLiteral("افزودن مشتری")},
        {QStringLiteral("/analytics-screen"), QStringLiteral("گزارشات و آمار")},
        {QStringLiteral("/user-list-screen"), QStringLiteral("لیست کاربران")},
        {QStringLiteral("/add-user-screen"), QStringLiteral("افزودن یا ویرایش کاربر")},
        {QStringLiteral("/user-types-screen"), QStringLiteral("مدیریت نقش‌ها")},
        {QStringLiteral("/ShopInfoScreen"), QStringLiteral("مشخصات فروشگاه")},
        {QStringLiteral("/SettingScreen"), QStringLiteral("تنظیمات")},
        {QStringLiteral("backup-screen"), QStringLiteral("پشتیبان‌گیری")},
        {QStringLiteral("/NoteListScreen"), QStringLiteral("یادداشت‌ها")},
        {QStringLiteral("deleteWare"), QStringLiteral("حذف کالا")},
        {QStringLiteral("deleteItem"), QStringLiteral("حذف آیتم")},
        {QStringLiteral("deleteBill"), QStringLiteral("حذف فاکتور")},
        {QStringLiteral("deleteOrder"), QStringLiteral("حذف سفارش")},
        {QStringLiteral("deleteExpense"), QStringLiteral("حذف هزینه")},
        {QStringLiteral("deleteCustomer"), QStringLiteral("حذف مشتری")},
        {QStringLiteral("deleteUser"), QStringLiteral("حذف کاربر")},
    };
    return table;
}

bool isGuardedId(const QString &id)
{
    for (const Entry &e : permissionTable()) {
        if (e.id == id)
            return true;
    }
    return false;
}

bool isAdministrator(const QString &userType)
{
    return userType == QLatin1String("admin") || userType == QStringLiteral("ادمین");
}

const QStringList &sensitiveIds()
{
    static const QStringList ids = {
        QStringLiteral("/user-list-screen"), QStringLiteral("/add-user-screen"), QStringLiteral("/user-types-screen"),
        QStringLiteral("/SettingScreen"),    QStringLiteral("/ShopInfoScreen"),  QStringLiteral("backup-screen"),
        QStringLiteral("deleteWare"),        QStringLiteral("deleteItem"),       QStringLiteral("deleteBill"),
        QStringLiteral("deleteOrder"),       QStringLiteral("deleteExpense"),    QStringLiteral("deleteCustomer"),
        QStringLiteral("deleteUser"),
    };
    return ids;
}

bool isAllowed(const Input &input, const QString &id)
{
    if (!input.activeUserType)
        return !input.staffExists || !isGuardedId(id);
    if (input.roles.isEmpty())
        return true;
    const QString &type = *input.activeUserType;
    if (isAdministrator(type))
        return true;
    const QString persian = UserType::englishToPersian(type);
    for (const QVariant &r : input.roles) {
        const QVariantMap role = r.toMap();
        const QString name = role.value(QStringLiteral("name")).toString();
        if (name != type && name != persian)
            continue;
        return !role.value(QStringLiteral("routes")).toStringList().contains(id);
    }
    // The user's type names no stored role: the staff and shop settings and every
    // deletion stay closed, the daily work stays open.
    return !sensitiveIds().contains(id);
}

bool mayManageProgram(const Input &input)
{
    return !input.staffExists || (input.activeUserType && isAdministrator(*input.activeUserType));
}

} // namespace PermissionRules
