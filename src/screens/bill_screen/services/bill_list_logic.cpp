#include "screens/bill_screen/services/bill_list_logic.h"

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

std::vector<std::shared_ptr<Bill>> BillListLogic::typeList(const std::vector<std::shared_ptr<Bill>> &all,
                                                           const QString &type)
{
    std::vector<std::shared_ptr<Bill>> out;
    for (const auto &b : all)
        if (b && typeOf(*b) == type)
            out.push_back(b);
    return out;
}

bool BillListLogic::keepsForView(const Bill &bill, int view)
{
    switch (view) {
    case 1:
        return !BillTools::isPreBill(bill);
    case 2:
        return BillTools::isPreBill(bill);
    case 3:
        return !BillTools::isReturn(bill);
    case 4:
        return BillTools::isReturn(bill);
    default:
        return true;
    }
}

BillListLogic::Figures BillListLogic::figures(const std::vector<std::shared_ptr<Bill>> &typeList)
{
    Figures f;
    for (const auto &b : typeList) {
        if (BillTools::isPreBill(*b)) {
            ++f.preBills;
            continue;
        }
        ++f.finals;
        f.finalBalance += BillTools::isReturn(*b) ? -b->payable() : b->payable();
    }
    return f;
}

std::vector<std::shared_ptr<Bill>> BillListLogic::shown(const std::vector<std::shared_ptr<Bill>> &typeList,
                                                        const std::optional<QString> &search, const QString &sort,
                                                        int view)
{
    std::vector<std::shared_ptr<Bill>> out;
    for (const auto &b : BillTools::filterList(typeList, search, sort))
        if (keepsForView(*b, view))
            out.push_back(b);
    return out;
}
