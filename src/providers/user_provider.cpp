/*
 * Holds the shop settings in memory for the screens and writes some changes back to the stored
 * record. getData fills the fields from a record, and setters then replace one field and emit
 * changed. Writing back follows one pattern: take the record at index 0, copy it, change one field
 * of the copy and put it at the same index. With an empty box the change stays in memory.
 */
#include "providers/user_provider.h"

#include <algorithm>

#include "models/shop.h"
#include "services/yurn_boxes.h"

namespace {

// The one shop record, or null when "shop_db" holds none.
std::shared_ptr<Shop> storedShop()
{
    auto box = YurnBoxes::getShopInfo();
    if (box.isEmpty())
        return nullptr;
    return box.getAt(0);
}

} // namespace

UserProvider::UserProvider(QObject *parent) : QObject(parent) {}

void UserProvider::getData(const Shop &shop)
{
    // The active user is the program's own state: saving the shop record (a setting,
    // the LAN server) never logs anybody out. The remembered login is taken once, at
    // start, by takeRememberedUser.
    appType = shop.appType;
    backupDirectory = shop.backupDirectory;
    backupOnExit = shop.backupOnExit.value_or(false);
    // A record without a list leaves the current snippets in place, unlike the value_or fields,
    // which fall back to a default.
    if (shop.descriptionList)
        descriptionList = *shop.descriptionList;
    shopName = shop.shopName;
    address = shop.address;
    phoneNumber = shop.phoneNumber;
    phoneNumber2 = shop.phoneNumber2;
    description = shop.description;
    logoImage = shop.logoImage;
    signatureImage = shop.signatureImage;
    stampImage = shop.stampImage;
    shopCode = shop.shopCode;
    currency_ = shop.currency;
    preDiscount = shop.preDiscount;
    currencyRates = shop.currencyRates;
    fontFamily = shop.fontFamily.value_or(QStringLiteral("Shabnam"));
    useAlternativeCurrency = shop.useAlternativeCurrency.value_or(false);
    listViewMode = shop.listViewMode.value_or(QStringLiteral("list"));
    printer = shop.printer;
    printer2 = shop.printer2;
    printerIp = shop.printerIp.value_or(QStringLiteral("192.168.1.1"));
    printerIp2 = shop.printerIp2.value_or(QStringLiteral("192.168.1.2"));
    useIpPrinting = shop.useIpPrinting.value_or(false);
    emit changed();
}

void UserProvider::takeRememberedUser(const Shop &shop)
{
    activeUser = shop.activeUser;
    emit changed();
}

void UserProvider::setUser(const std::optional<User> &user)
{
    activeUser = user;
    emit changed();
    // appType comes from the last getData. An unset one also compares unequal, so nothing is
    // stored then.
    if (appType != QStringLiteral("waiter"))
        return;
    auto box = YurnBoxes::getShopInfo();
    if (box.isEmpty())
        return;
    // The record is shared through a pointer, so a copy is edited and other holders never see a
    // half-made change.
    auto shop = std::make_shared<Shop>(*box.getAt(0));
    // Logging out stores no user, so the next start remembers nobody.
    shop->activeUser = user ? std::optional<User>(user->withoutCredential()) : std::nullopt;
    box.putAt(0, shop);
}

void UserProvider::setListViewMode(const QString &mode)
{
    listViewMode = mode;
    if (auto stored = storedShop()) {
        auto shop = std::make_shared<Shop>(*stored);
        shop->listViewMode = mode;
        YurnBoxes::getShopInfo().putAt(0, shop);
    }
    emit changed();
}

void UserProvider::sortDescription(const QString &id)
{
    // With ids 3, 7, 5, 7 and id 7, the order becomes 7, 7, 3, 5.
    std::stable_partition(descriptionList.begin(), descriptionList.end(), [&](const QVariantMap &m) {
        return m.value(QStringLiteral("id")).toString() == id;
    });
}

void UserProvider::addDescription(const QVariantMap &snippet)
{
    descriptionList.append(snippet);
    emit changed();
}

void UserProvider::removeDescription(const QVariantMap &snippet)
{
    // Compares whole maps and drops the first equal one, so a duplicate stays.
    descriptionList.removeOne(snippet);
    emit changed();
    auto box = YurnBoxes::getShopInfo();
    if (box.isEmpty())
        return;
    auto shop = std::make_shared<Shop>(*box.getAt(0));
    // The whole list is stored, so snippets added or reordered in memory are saved with the
    // removal.
    shop->descriptionList = descriptionList;
    box.putAt(0, shop);
}

void UserProvider::setFontFromYurn()
{
    auto box = YurnBoxes::getShopInfo();
    auto shop = box.get(yurn::Key(std::int64_t(Shop::storageKey)));
    // A missing record or an unset font keeps the current one.
    if (shop && shop->fontFamily)
        fontFamily = *shop->fontFamily;
}

void UserProvider::setFontFamily(const QString &name)
{
    fontFamily = name;
    emit changed();
}

void UserProvider::setUseIpPrinting(bool value)
{
    useIpPrinting = value;
    emit changed();
}

void UserProvider::setAppVersion(const QString &text)
{
    appVersion = text;
    emit changed();
}
