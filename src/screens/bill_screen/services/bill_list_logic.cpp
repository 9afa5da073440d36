#include "screens/bill_screen/services/bill_list_logic.h"

#include <algorithm>

#include "screens/bill_screen/services/bill_tools.h"

QStringList BillListLogic::viewLabels()
{
    return {QStringLiteral("همه"), QStringLiteral("قطعی"), QStringLiteral("پیش‌فاکتور"), QStringLiteral("عادی"),
            QStringLiteral("برگشتی")};
}

QStringList BillListLogic::sortLabels()
{
    return {QStringLiteral("تاریخ ویرایش"), QStringLiteral("حروف الفبا"), QStringLiteral("تاریخ تسویه"),
            QStringLiteral("تاریخ ثبت")};
}

QString BillListLogic::typeOf(const Bill &bill) { return bill.type.value_or(QStringLiteral("sale")); }

BillListLogic::Rows BillListLogic::typeList(const Rows &all, const QString &type)
{
    Rows out;
    for (const auto &b : all)
        if (b && b->type == type)
            out.push_back(b);
    return out;
}

bool BillListLogic::keepsForView(const BillListRow &bill, int view)
{
    switch (view) {
    case 1:
        return !bill.preBill;
    case 2:
        return bill.preBill;
    case 3:
        return !bill.returned;
    case 4:
        return bill.returned;
    default:
        return true;
    }
}

BillListLogic::Figures BillListLogic::figures(const Rows &typeList)
{
    Figures f;
    for (const auto &b : typeList) {
        if (b->preBill) {
            ++f.preBills;
            continue;
        }
        ++f.finals;
        f.finalBalance += b->balance();
    }
    return f;
}

BillListLogic::Rows BillListLogic::shown(const Rows &typeList, const std::optional<QString> &search,
                                         const QString &sort, int view)
{
    Rows list;
    list.reserve(typeList.size());
    const QString key = search && !search->trimmed().isEmpty() ? BillTools::folded(*search) : QString();
    for (const auto &b : typeList) {
        if (!keepsForView(*b, view))
            continue;
        if (!key.isEmpty() && !b->searchName.contains(key)
            && !QString::number(b->billNumber.value_or(0)).contains(key))
            continue;
        list.push_back(b);
    }
    static const std::int64_t noDue = DateTimes::micros(DateTimes::local(1999, 1, 1));
    const auto by = [&list](auto value) {
        std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) { return value(*a) > value(*b); });
    };
    if (sort == QStringLiteral("حروف الفبا") || sort == QStringLiteral("name")) {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto &a, const auto &b) { return a->customerName < b->customerName; });
    } else if (sort == QStringLiteral("شماره فاکتور") || sort == QStringLiteral("billNumber")) {
        by([](const BillListRow &r) { return r.billNumber.value_or(0); });
    } else if (sort == QStringLiteral("تاریخ ثبت") || sort == QStringLiteral("createdDate")) {
        by([](const BillListRow &r) { return r.billMicros; });
    } else if (sort == QStringLiteral("تاریخ تسویه") || sort == QStringLiteral("dueDate")) {
        by([](const BillListRow &r) { return r.dueMicros.value_or(noDue); });
    } else {
        by([](const BillListRow &r) { return r.modifiedMicros; });
    }
    return list;
}
