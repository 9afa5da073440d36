#include "router.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/home_screen/home_screen.h"
#include "screens/note_list_screen/note_list_screen.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/present_orders/present_order_screen.h"
#include "screens/side_bar/bug_screen/bug_list_screen.h"
#include "screens/side_bar/notification_screen/notice_screen.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_manage_screen.h"
#include "screens/side_bar/shop_info/shop_info_screen.h"
#include "screens/splash_screen/splash_screen.h"
#include "waiter_app/app_type_screen.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

using Builder = std::function<QWidget *(const QVariant &)>;

// Screens that take no argument ignore one that is passed.
template <class Screen>
Builder plain()
{
    return [](const QVariant &) -> QWidget * { return new Screen; };
}

struct Row {
    const char *name;
    Builder build; // null: the screen comes with a later part of the program
};

// The table. Rows without a builder open a plain page naming the route until their
// screen is added.
const std::vector<Row> &table()
{
    static const std::vector<Row> rows = {
        {"/splash-screen", plain<SplashScreen>()},
        {"/home-screen", plain<HomeScreen>()},
        {"/order-screen", plain<OrderScreen>()},
        {"/present-order-screen", plain<PresentOrderScreen>()},
        {"/AddOrderScreen", &AddOrderScreen::fromArgument},
        {"quick-add-screen", plain<QuickAddScreen>()},
        {"/AddBill", {}},
        {"/add-shopping-bill-screen", {}},
        {"/AddPurchaseScreen", {}},
        {"/billListScreen", {}},
        {"/OtherExpensesScreen", {}},
        {"/CategoryManagementScreen", {}},
        {"/ware-list-screen", {}},
        {"/print-screen", {}},
        {"/items-screen", {}},
        {"/add-item-screen", {}},
        {"/add-ware-screen", {}},
        {"/sort-ware-screen", {}},
        {"/ShopInfoScreen", plain<ShopInfoScreen>()},
        {"/SettingScreen", plain<SettingScreen>()},
        {"/analytics-screen", {}},
        {"/notification-screen", plain<NoticeScreen>()},
        {"/bug-screen", plain<BugListScreen>()},
        {"/NoteListScreen", plain<NoteListScreen>()},
        {"/storage-manage-screen", plain<StorageManageScreen>()},
        {"/add-user-screen", {}},
        {"/user-list-screen", {}},
        {"/user-types-screen", {}},
        {"/choose-user-screen", {}},
        {"/local-server-screen", {}},
        {"/addCustomerScreen", {}},
        {"/CustomerListScreen", {}},
        {"/app-type-screen", plain<AppTypeScreen>()},
        {"/waiter-home-screen", {}},
        {"/waiter-setting-screen", {}},
        {"/WaiterAddOrderScreen", {}},
        {"/waiter-app-setting-screen", {}},
        {"backup-screen", {}},
        {"load-backup-screen", {}},
    };
    return rows;
}

const Row *findRow(const QString &name)
{
    for (const Row &row : table()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

void popEnclosingPage(QWidget *from)
{
    if (RouteNavigator *nav = RouteNavigator::instance()) {
        if (nav->currentPage() && nav->currentPage() == RoutePage::pageOf(from))
            nav->pop();
    }
}

} // namespace

namespace router {

QWidget *generateRoute(const RouteSettings &settings)
{
    const Row *row = findRow(settings.name);
    if (!row)
        return new UnlistedRoutePage;
    if (!row->build)
        return new PendingScreen(settings.name, true);
    return row->build(settings.arguments);
}

QWidget *buildSection(const QString &name)
{
    const Row *row = findRow(name);
    if (!row || !row->build)
        return new PendingScreen(name, false);
    return row->build(QVariant());
}

bool isListed(const QString &name) { return findRow(name) != nullptr; }

QStringList routeNames()
{
    QStringList names;
    for (const Row &row : table())
        names << QString::fromLatin1(row.name);
    return names;
}

} // namespace router

UnlistedRoutePage::UnlistedRoutePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("unlistedRoutePage"));
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *text = new QLabel(QStringLiteral("the Screen is not exist."));
    text->setObjectName(QStringLiteral("unlistedText"));
    text->setAlignment(Qt::AlignCenter);
    text->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(text);
    column->addSpacing(20);
    auto *back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("unlistedBack"));
    connect(back, &QPushButton::clicked, this, [this] { popEnclosingPage(this); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch();
}

PendingScreen::PendingScreen(const QString &routeName, bool withBack, QWidget *parent)
    : QWidget(parent), m_routeName(routeName)
{
    setObjectName(QStringLiteral("pendingScreen"));
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *title = new QLabel(routeName);
    title->setObjectName(QStringLiteral("pendingRouteName"));
    title->setAlignment(Qt::AlignCenter);
    title->setLayoutDirection(Qt::LeftToRight); // a route name reads left to right
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    auto *note = new QLabel(QStringLiteral("این بخش در نسخه‌های بعدی برنامه اضافه می‌شود."));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    column->addWidget(note);
    if (withBack) {
        column->addSpacing(20);
        auto *back = new QPushButton(QStringLiteral("برگشت"));
        back->setObjectName(QStringLiteral("pendingBack"));
        connect(back, &QPushButton::clicked, this, [this] { popEnclosingPage(this); });
        column->addWidget(back, 0, Qt::AlignHCenter);
    }
    column->addStretch();
}
