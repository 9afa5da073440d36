#include "screens/home_screen/home_sections.h"

namespace HomeSections {

const QList<HomeSection> &all()
{
    static const QList<HomeSection> sections = {
        {0, QStringLiteral("تاریخچه سفارشات"), QStringLiteral("orders-history.jpg"), QStringLiteral("/order-screen")},
        {1, QStringLiteral("سفارشات حاضر"), QStringLiteral("active-orders.jpg"), QStringLiteral("/present-order-screen")},
        {2, QStringLiteral("لیست آیتم‌ها "), QStringLiteral("items.jpg"), QStringLiteral("/items-screen")},
        {3, QStringLiteral("لیست مواد خام "), QStringLiteral("raw-wares.jpg"), QStringLiteral("/ware-list-screen")},
        {4, QStringLiteral("فاکتورها"), QStringLiteral("bill.png"), QStringLiteral("/billListScreen")},
        {5, QStringLiteral("آنالیز"), QStringLiteral("analytics3.png"), QStringLiteral("/analytics-screen")},
        {6, QStringLiteral("مشتری‌ها"), QStringLiteral("customers-v.jpg"), QStringLiteral("/CustomerListScreen")},
        {7, QStringLiteral("هزینه و درآمد فرعی"), QStringLiteral("expense.png"), QStringLiteral("/OtherExpensesScreen")},
    };
    return sections;
}

const HomeSection &at(int index) { return all().at(qBound(0, index, int(all().size()) - 1)); }

int indexOfRoute(const QString &route)
{
    for (const HomeSection &s : all())
        if (s.route == route)
            return s.index;
    return -1;
}

QList<int> largeCards() { return {1, 0, 6, 2, 3}; }
QList<int> smallCards() { return {7, 4, 5}; }

} // namespace HomeSections
