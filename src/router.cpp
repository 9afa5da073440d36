#include "router.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/pdf_grok/print_screen/print_screen.h"
#include "screens/analytics/analytics_screen.h"
#include "screens/customer_screen/add_customer_screen.h"
#include "screens/customer_screen/customer_list_screen.h"
#include "screens/backup_screen/backup_screen.h"
#include "screens/bill_screen/add_bill_screen.h"
#include "screens/bill_screen/add_purchase_screen.h"
#include "screens/bill_screen/bill_list_screen.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/home_screen/home_screen.h"
#include "screens/category_management_screen/category_management_screen.h"
#include "screens/items_screen/add_item_screen.h"
#include "screens/items_screen/items_screen.h"
#include "screens/items_screen/sort_item/sort_item_screen.h"
#include "screens/raw_ware_screen/add_ware_screen.h"
#include "screens/raw_ware_screen/ware_list_screen.h"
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
#include "screens/user_screen/add_user_screen.h"
#include "screens/user_screen/choose_user_screen.h"
#include "screens/user_screen/user_list_screen.h"
#include "screens/user_screen/user_types_screen.h"
#include "screens/side_bar/setting/server_screen/local_server_screen.h"
#include "waiter_app/app_type_screen.h"
#include "waiter_app/waiter_add_order_screen.h"
#include "waiter_app/waiter_app_setting_screen.h"
#include "waiter_app/waiter_home_screen.h"
#include "waiter_app/waiter_network_screen.h"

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

// List screens whose argument, a key text, makes them pickers.
template <class Screen>
Builder keyed()
{
    return [](const QVariant &key) -> QWidget * { return new Screen(key.toString()); };
}

// Screens built with the route's argument.
template <class Screen>
Builder withArgument()
{
    return [](const QVariant &argument) -> QWidget * { return new Screen(argument); };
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
        {"/AddBill", &AddBill::fromArgument},
        {"/add-shopping-bill-screen", &AddBill::fromArgument},
        {"/AddPurchaseScreen", &AddPurchaseScreen::fromArgument},
        {"/billListScreen", plain<BillListScreen>()},
        {"/OtherExpensesScreen", plain<OtherExpensesScreen>()},
        {"/CategoryManagementScreen", withArgument<CategoryManagementScreen>()},
        {"/ware-list-screen", keyed<WareListScreen>()},
        {"/print-screen", &PrintScreen::fromArgument},
        {"/items-screen", keyed<ItemsScreen>()},
        {"/add-item-screen", withArgument<AddItemScreen>()},
        {"/add-ware-screen", withArgument<AddWareScreen>()},
        {"/sort-ware-screen", withArgument<SortItemScreen>()},
        {"/ShopInfoScreen", plain<ShopInfoScreen>()},
        {"/SettingScreen", plain<SettingScreen>()},
        {"/analytics-screen", plain<AnalyticsScreen>()},
        {"/notification-screen", plain<NoticeScreen>()},
        {"/bug-screen", plain<BugListScreen>()},
        {"/NoteListScreen", plain<NoteListScreen>()},
        {"/storage-manage-screen", plain<StorageManageScreen>()},
        {"/add-user-screen", withArgument<AddUserScreen>()},
        {"/user-list-screen", plain<UserListScreen>()},
        {"/user-types-screen", plain<UserTypesScreen>()},
        {"/choose-user-screen", plain<ChooseUserScreen>()},
        {"/local-server-screen", plain<LocalServerScreen>()},
        {"/addCustomerScreen", withArgument<AddCustomerScreen>()},
        {"/CustomerListScreen", withArgument<CustomerListScreen>()},
        {"/app-type-screen", plain<AppTypeScreen>()},
        {"/waiter-home-screen", plain<WaiterHomeScreen>()},
        {"/waiter-setting-screen", plain<WaiterNetworkScreen>()},
        {"/WaiterAddOrderScreen", &WaiterAddOrderScreen::fromArgument},
        {"/waiter-app-setting-screen", plain<WaiterAppSettingScreen>()},
        {"backup-screen", plain<BackupScreen>()},
        {"load-backup-screen",
         [](const QVariant &argument) -> QWidget * {
             const QString path = argument.toString();
             return new LoadBackupScreen(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
         }},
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

namespace {

// The Persian names of the sections that come later, for their stand-in pages.
const std::vector<std::pair<const char *, const char *>> &pendingTitles()
{
    static const std::vector<std::pair<const char *, const char *>> titles = {
        {"/order-screen", "تاریخچه سفارشات"},
        {"/present-order-screen", "سفارشات حاضر"},
        {"/AddOrderScreen", "ثبت سفارش"},
        {"quick-add-screen", "افزودن سریع سفارش"},
        {"/AddBill", "ثبت فاکتور"},
        {"/add-shopping-bill-screen", "فاکتور خرید"},
        {"/AddPurchaseScreen", "ثبت خرید"},
        {"/billListScreen", "فاکتورها"},
        {"/OtherExpensesScreen", "هزینه و درآمد فرعی"},
        {"/ware-list-screen", "لیست مواد خام"},
        {"/print-screen", "چاپ"},
        {"/items-screen", "لیست آیتم‌ها"},
        {"/add-item-screen", "افزودن آیتم"},
        {"/add-ware-screen", "افزودن کالا"},
        {"/analytics-screen", "آنالیز"},
        {"/add-user-screen", "افزودن کاربر"},
        {"/user-list-screen", "کاربران"},
        {"/user-types-screen", "نقش‌های کاربران"},
        {"/choose-user-screen", "انتخاب کاربر"},
        {"/local-server-screen", "سرور شبکه محلی"},
        {"/addCustomerScreen", "افزودن مشتری"},
        {"/CustomerListScreen", "مشتری‌ها"},
        {"/waiter-home-screen", "سفارش‌گیر"},
        {"/waiter-setting-screen", "تنظیمات سفارش‌گیر"},
        {"/WaiterAddOrderScreen", "ثبت سفارش سفارش‌گیر"},
        {"/waiter-app-setting-screen", "تنظیمات برنامه سفارش‌گیر"},
        {"backup-screen", "پشتیبان‌گیری و اشتراک‌گذاری"},
        {"load-backup-screen", "بازیابی پشتیبان"},
    };
    return titles;
}

QPushButton *pageButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

QString PendingScreen::sectionTitle(const QString &routeName)
{
    for (const auto &[route, title] : pendingTitles()) {
        if (routeName == QLatin1String(route))
            return QString::fromUtf8(title);
    }
    return QStringLiteral("این بخش");
}

PendingScreen::PendingScreen(const QString &routeName, bool withBack, QWidget *parent)
    : QWidget(parent), m_routeName(routeName), m_withBack(withBack)
{
    setObjectName(QStringLiteral("pendingScreen"));
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *title = new QLabel(sectionTitle(routeName));
    title->setObjectName(QStringLiteral("pendingRouteName"));
    title->setAlignment(Qt::AlignCenter);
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
        // Back to the page below; on the first page (nothing below it) back to the
        // choice of the app type, or out of the program.
        m_back = pageButton(QStringLiteral("برگشت"), "pendingBack");
        connect(m_back, &QPushButton::clicked, this, [this] { popEnclosingPage(this); });
        column->addWidget(m_back, 0, Qt::AlignHCenter);
        m_changeType = pageButton(QStringLiteral("برگشت به انتخاب نوع برنامه"), "pendingChangeAppType");
        connect(m_changeType, &QPushButton::clicked, this, [] {
            if (RouteNavigator *nav = RouteNavigator::instance())
                nav->openAndRemoveAll(QStringLiteral("/app-type-screen"));
        });
        column->addWidget(m_changeType, 0, Qt::AlignHCenter);
        m_leave = pageButton(QStringLiteral("خروج از برنامه"), "pendingLeave");
        connect(m_leave, &QPushButton::clicked, this, [this] {
            // Out of the program the one way: the close question, then the exit backup.
            if (ProgramExit *exit = ProgramExit::ofWindow())
                exit->askToLeave();
            else
                window()->close();
        });
        column->addWidget(m_leave, 0, Qt::AlignHCenter);
        refreshWays();
    }
    column->addStretch();
}

bool PendingScreen::isFirstPage() const
{
    RouteNavigator *nav = RouteNavigator::instance();
    return !(nav && nav->canPop());
}

void PendingScreen::refreshWays()
{
    if (!m_withBack)
        return;
    const bool first = isFirstPage();
    m_back->setVisible(!first);
    m_changeType->setVisible(first);
    m_leave->setVisible(first);
}

void PendingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshWays();
}
