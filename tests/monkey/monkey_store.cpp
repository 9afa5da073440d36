/*
 * Builds a fixed set of linked records and puts them into the boxes of the open store. Some
 * helpers store what they make and hand it back for linking, while others only build a value that
 * the caller embeds or stores. The order of work follows the links: the shop and its staff come
 * first, then wares, the items whose recipes copy them, customers, and the orders and bills that
 * copy all of these. Identifiers come from newRecordId and dates from Clock, so a repeatable store
 * needs both to be repeatable and the calls to keep their order.
 */
#include "monkey_store.h"

#include <QDateTime>

#include "common/time/clock.h"

#include "models/bill.h"
#include "models/item.h"
#include "models/note.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "models/shop.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/yurn_boxes.h"

namespace monkey {

namespace {

// Counts back from the program's clock, not the system's directly, so the dates move with whatever
// time Clock gives. For example, daysAgo(1, 2) is one day and two hours back.
DateTime daysAgo(int days, int hours = 0)
{
    return DateTimes::fromQDateTime(Clock::now().addDays(-days).addSecs(-3600 * hours));
}

std::shared_ptr<RawWare> ware(const QString &name, double cost, double quantity, double warning)
{
    auto w = std::make_shared<RawWare>();
    w->wareId = newRecordId();
    w->wareName = name;
    w->cost = cost;
    w->sale = cost * 1.4;
    w->quantity = quantity;
    w->warningQuantity = warning;
    w->unit = QStringLiteral("کیلو");
    w->category = QStringLiteral("لبنیات");
    // Both older prices derive from the current cost: for milk at 42000 they are 33600 and 50400,
    // against 42000 and 58800 today.
    PriceHistory older;
    older.date = daysAgo(40);
    older.cost = cost * 0.8;
    older.sale = cost * 1.2;
    PriceHistory now;
    now.cost = cost;
    now.sale = cost * 1.4;
    // Oldest first. The last entry repeats the ware's current prices, and its date stays as the
    // constructor leaves it.
    w->saleHistory = QList<PriceHistory>{older, now};
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);
    return w;
}

std::shared_ptr<Item> item(const QString &name, double sale, const QString &category, QList<RawWare> recipe, int age)
{
    auto i = std::make_shared<Item>();
    i->itemId = newRecordId();
    i->itemName = name;
    i->sale = sale;
    i->unit = QStringLiteral("عدد");
    i->category = category;
    i->ingredients = std::move(recipe);
    i->createDate = daysAgo(age);
    i->modifiedDate = i->createDate;
    i->tags = QStringList{QStringLiteral("پرفروش")};
    YurnBoxes::getItem().put(i->itemId.toStdString(), i);
    return i;
}

// Works on a copy because one ware serves several recipes: coffee has a demand of 0.02 in one item
// and 0.03 in another. The copy keeps the wareId, which ties it to the stored ware.
RawWare use(const RawWare &w, double demand)
{
    RawWare r = w;
    r.demand = demand;
    return r;
}

// The line is rebuilt from the item's map form, so setting its quantity leaves the menu item
// untouched.
Item lineOf(const Item &menu, double quantity)
{
    Item l = Item::fromMap(menu.toMap());
    l.quantity = quantity;
    return l;
}

// Stores nothing: the caller decides whether the person enters the customers box or lives only
// inside another record.
User person(const QString &name, const QString &last, const QString &phone)
{
    User u;
    u.userId = newRecordId();
    u.name = name;
    u.lastName = last;
    u.phone = phone;
    u.userType = QStringLiteral("customer");
    return u;
}

Payment paid(double amount, const QString &method)
{
    Payment p;
    p.paymentId = newRecordId();
    p.amount = amount;
    p.method = method;
    return p;
}

QVariantMap role(const QString &name, const QStringList &denied)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("routes"), QVariant(denied)}};
}

// An empty password skips the hashing altogether, so such a user is built without a credential.
User staff(const QString &name, const QString &userName, const QString &type, const QString &phone, const QString &password)
{
    User u;
    u.userId = newRecordId();
    u.name = name;
    u.userName = userName;
    u.userType = type;
    u.phone = phone;
    // Few rounds: the walk types many passwords.
    if (!password.isEmpty())
        u.setPassword(password, 1000);
    return u;
}

// The staff and their roles; the administrator.
User fillStaff(Shop &shop)
{
    // The userType of the two staff members below repeats these names letter for letter, so a
    // renamed role has to be changed in both places. The administrator's type has no entry here.
    shop.userTypes = QList<QVariantMap>{
        role(QStringLiteral("صندوقدار"), {QStringLiteral("/analytics-screen"), QStringLiteral("/SettingScreen"),
                                          QStringLiteral("deleteBill")}),
        role(QStringLiteral("سالن‌دار"), {QStringLiteral("/billListScreen"), QStringLiteral("/OtherExpensesScreen")}),
    };
    const User admin = staff(QStringLiteral("رضا"), QStringLiteral("reza"), QStringLiteral("admin"), QStringLiteral("09120001111"),
                             QStringLiteral("1234"));
    for (const User &u : {admin,
                          staff(QStringLiteral("سارا"), QStringLiteral("sara"), QStringLiteral("صندوقدار"), QStringLiteral("09120002222"), QString()),
                          staff(QStringLiteral("امید"), QStringLiteral("omid"), QStringLiteral("سالن‌دار"), QStringLiteral("09120003333"),
                                QStringLiteral("5678"))})
        YurnBoxes::getUsers().put(u.userId.toStdString(), std::make_shared<User>(u));
    return admin;
}

} // namespace

void fillStore(const QString &edition, int serverPort, bool loggedIn)
{
    auto shop = std::make_shared<Shop>();
    shop->shopName = QStringLiteral("کافه رودو");
    shop->appType = edition;
    shop->serverIp = QStringLiteral("127.0.0.1");
    shop->subnet = QStringLiteral("127.0.0");
    shop->serverPort = serverPort;
    // Stays empty in the waiter edition, so nobody is logged in there even when loggedIn is true.
    std::optional<User> admin;
    if (edition != QLatin1String("waiter"))
        admin = fillStaff(*shop);
    // Stored only after fillStaff has written the roles into it.
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    AppProviders::user().getData(*shop);
    if (admin && loggedIn)
        AppProviders::user().setUser(admin->withoutCredential());

    // The stock covers different states against the warning level: milk is above it (20 to 5),
    // coffee below it (2 to 3) and sugar is at zero.
    const auto milk = ware(QStringLiteral("شیر"), 42000, 20, 5);
    const auto coffee = ware(QStringLiteral("قهوه عربیکا"), 1200000, 2, 3);
    const auto sugar = ware(QStringLiteral("شکر"), 45000, 0, 1);
    ware(QStringLiteral("لیوان کاغذی"), 2500, 400, 50);

    const auto latte = item(QStringLiteral("لاته"), 85000, QStringLiteral("نوشیدنی گرم"), {use(*milk, 0.2), use(*coffee, 0.02)}, 1);
    const auto espresso = item(QStringLiteral("اسپرسو دبل"), 65000, QStringLiteral("نوشیدنی گرم"), {use(*coffee, 0.03)}, 2);
    const auto cake = item(QStringLiteral("کیک شکلاتی"), 120000, QStringLiteral("شیرینی"), {use(*sugar, 0.05)}, 3);
    // An empty recipe gives the store items without ingredients as well.
    const auto tea = item(QStringLiteral("چای ماسالا"), 55000, QStringLiteral("نوشیدنی گرم"), {}, 4);
    item(QStringLiteral("Cheesecake نیویورکی"), 140000, QStringLiteral("شیرینی"), {}, 5);

    const User maryam = person(QStringLiteral("مریم"), QStringLiteral("احمدی"), QStringLiteral("09121234567"));
    const User ali = person(QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("09351112233"));
    for (const User &c : {maryam, ali})
        YurnBoxes::getCustomers().put(c.userId.toStdString(), std::make_shared<User>(c));

    struct OrderRow {
        std::int64_t number;
        std::int64_t table;
        QList<Item> lines;
        double paidAmount;
        int age;
        std::optional<User> customer;
    };
    // The rows cover partly paid, settled and unpaid orders. Number 14 comes to 2 x 85000 + 120000
    // = 290000 with 100000 paid, 13 and 11 are paid in full, and 12 owes all of its 405000. A paid
    // amount of zero adds no payment record.
    const QList<OrderRow> orders = {{14, 4, {lineOf(*latte, 2), lineOf(*cake, 1)}, 100000, 0, maryam},
                                    {13, 0, {lineOf(*espresso, 1)}, 65000, 0, std::nullopt},
                                    {12, 7, {lineOf(*tea, 3), lineOf(*cake, 2)}, 0, 1, ali},
                                    {11, 2, {lineOf(*latte, 1)}, 85000, 3, std::nullopt}};
    for (const OrderRow &row : orders) {
        auto o = std::make_shared<Order>();
        o->orderId = newRecordId();
        o->billNumber = row.number;
        o->tableNumber = row.table;
        o->items = row.lines;
        if (row.paidAmount > 0)
            o->payments = {paid(row.paidAmount, QStringLiteral("cash"))};
        o->customer = row.customer;
        // The remainder spreads the hours so that no two orders share a date: 14 lies four hours
        // back, 13 three hours, 12 a day and two hours, 11 three days and one hour.
        o->orderDate = daysAgo(row.age, int(row.number % 5));
        o->modifiedDate = o->orderDate;
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }

    // Captured by reference and raised before use, so the bills get 101 and 102, apart from the
    // order numbers.
    std::int64_t billNumber = 100;
    auto bill = [&](const QString &type, const QList<std::pair<std::shared_ptr<RawWare>, double>> &lines, const User &who, double amount) {
        auto b = std::make_shared<Bill>();
        b->billId = newRecordId();
        b->type = type;
        for (const auto &[w, quantity] : lines) {
            Purchase p;
            p.purchaseId = newRecordId();
            p.wareId = w->wareId;
            p.wareName = w->wareName;
            p.quantity = quantity;
            p.price = w->cost;
            p.cost = w->cost;
            p.sale = w->cost;
            p.unit = w->unit;
            b->purchases << p;
        }
        b->user = who;
        b->billNumber = ++billNumber;
        if (amount > 0)
            b->payments = {paid(amount, PayMethod::cash)};
        YurnBoxes::getBills().put(b->billId.toStdString(), b);
    };
    // The lines come to 3 x 42000 + 1200000 = 1326000, so this bill stays partly paid.
    bill(QStringLiteral("sale"), {{milk, 3}, {coffee, 1}}, maryam, 100000);
    // Ten units at 45000 make exactly the 450000 paid. The other party exists only inside this
    // bill, with an empty phone.
    bill(QStringLiteral("cost"), {{sugar, 10}}, person(QStringLiteral("پخش"), QStringLiteral("البرز"), QString()), 450000);

    auto expense = std::make_shared<Payment>(paid(3500000, PayMethod::other));
    expense->type = QStringLiteral("cost");
    expense->description = QStringLiteral("اجاره ماه");
    YurnBoxes::getExpenses().put(expense->paymentId.toStdString(), expense);

    auto note = std::make_shared<Note>();
    note->title = QStringLiteral("سفارش شیر از پخش");
    note->subTitle = QStringLiteral("دو کارتن شیر پرچرب برای فردا صبح");
    // Has to be set before the put, which dereferences noteId to get its key.
    note->noteId = newRecordId();
    YurnBoxes::getNotes().put(note->noteId->toStdString(), note);
}

} // namespace monkey
