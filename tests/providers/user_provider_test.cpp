/*
 * Checks how the user provider takes its settings from a Shop record, and which of its setters
 * write back to the record stored under key 0. Some tests use a provider of their own; those that
 * touch the stored record or money formatting go through the shared one from AppProviders, which
 * utils::addSeparator follows too. Signal spies show which calls announce a change.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "../services/test_store.h"
#include "constants/utils.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/setting_provider.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"

namespace {

using UserProviderTest = testing_store::StoreTest;

QVariantMap snippet(const QString &id, const QString &value)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("value"), value}};
}

TEST_F(UserProviderTest, GetDataFillsDefaultsForMissingSettings)
{
    Shop shop;
    // The fields are cleared explicitly so that getData meets missing values whatever a new Shop
    // holds by itself.
    shop.fontFamily.reset();
    shop.printerIp2.reset();
    shop.listViewMode.reset();
    shop.useIpPrinting.reset();
    shop.backupOnExit.reset();
    shop.useAlternativeCurrency.reset();
    shop.currency = QStringLiteral("تومان");
    UserProvider p;
    QSignalSpy spy(&p, &UserProvider::changed);
    p.getData(shop);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(p.fontFamily, QStringLiteral("Shabnam"));
    EXPECT_EQ(p.printerIp2, QStringLiteral("192.168.1.2"));
    EXPECT_EQ(p.listViewMode, QStringLiteral("list"));
    EXPECT_FALSE(p.useIpPrinting);
    EXPECT_FALSE(p.backupOnExit);
    EXPECT_EQ(p.currency(), QStringLiteral("تومان"));

    // Same record, same base currency: the flag alone switches the displayed currency from تومان
    // to ریال.
    shop.useAlternativeCurrency = true;
    p.getData(shop);
    EXPECT_EQ(p.currency(), QStringLiteral("ریال"));
    EXPECT_EQ(p.alternativeCurrency(), QStringLiteral("ریال"));
}

TEST_F(UserProviderTest, GetDataKeepsSnippetsWhenTheRecordHasNone)
{
    UserProvider p;
    // The snippet exists only in the provider, so a getData that replaced the list with an empty
    // one would lose it.
    p.addDescription(snippet("a", "x"));
    Shop shop;
    shop.descriptionList.reset();
    p.getData(shop);
    ASSERT_EQ(p.descriptionList.size(), 1);
}

TEST_F(UserProviderTest, SortDescriptionMovesMatchesFirst)
{
    UserProvider p;
    // The value is the list's size before the append, which marks each entry's starting place: A0,
    // X1, B2, X3.
    for (const char *id : {"A", "X", "B", "X"})
        p.descriptionList.append(snippet(QString::fromLatin1(id), QString::number(p.descriptionList.size())));
    p.sortDescription(QStringLiteral("X"));
    QStringList order;
    for (const auto &m : p.descriptionList)
        order.append(m.value("id").toString() + m.value("value").toString());
    // Both groups keep their inner order: X1 stays before X3, and A0 before B2.
    EXPECT_EQ(order, (QStringList{"X1", "X3", "A0", "B2"}));
    // Sorting again by the same id must change nothing; the call neither toggles nor shuffles
    // equal entries.
    p.sortDescription(QStringLiteral("X"));
    QStringList again;
    for (const auto &m : p.descriptionList)
        again.append(m.value("id").toString() + m.value("value").toString());
    EXPECT_EQ(again, order);
}

TEST_F(UserProviderTest, SetUserRemembersOnlyInTheWaiterEdition)
{
    // setUser needs a stored record to write to, otherwise the waiter half of this test would have
    // nothing to read.
    YurnBoxes::getShopInfo().put(std::int64_t(0), std::make_shared<Shop>());
    User user;
    user.name = QStringLiteral("Sara");
    user.userId = QStringLiteral("u1");
    user.setPassword(QStringLiteral("secret"), 1000);

    UserProvider &p = AppProviders::user();
    p.appType = QStringLiteral("main");
    p.setUser(user);
    ASSERT_TRUE(p.activeUser);
    // In the main edition the user is active in the provider only; the record stays without one.
    EXPECT_FALSE(YurnBoxes::getShopInfo().getAt(0)->activeUser);

    p.appType = QStringLiteral("waiter");
    p.setUser(user);
    const auto stored = YurnBoxes::getShopInfo().getAt(0)->activeUser;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userId, QStringLiteral("u1"));
    // The user is stored without the password, although the one passed in had it set.
    EXPECT_TRUE(stored->password.isEmpty());
}

TEST_F(UserProviderTest, SettersThatWriteTheShopRecord)
{
    UserProvider &p = AppProviders::user();
    // Without a record nothing is written and nothing fails.
    p.setListViewMode(QStringLiteral("grid"));
    EXPECT_EQ(p.listViewMode, QStringLiteral("grid"));

    auto shop = std::make_shared<Shop>();
    shop->fontFamily = QStringLiteral("Vazir");
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    p.setListViewMode(QStringLiteral("list"));
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->listViewMode, QStringLiteral("list"));

    // Two snippets are added and the second removed, so the record must end with one. The count
    // relies on the shared provider's list being empty before.
    p.addDescription(snippet("a", "1"));
    const QVariantMap second = snippet("b", "2");
    p.addDescription(second);
    p.removeDescription(second);
    ASSERT_TRUE(YurnBoxes::getShopInfo().getAt(0)->descriptionList);
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->descriptionList->size(), 1);

    QSignalSpy spy(&p, &UserProvider::changed);
    // The font comes from the stored record, where it was set to Vazir above, and no change is
    // announced.
    p.setFontFromYurn();
    EXPECT_EQ(p.fontFamily, QStringLiteral("Vazir"));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(UserProviderTest, MoneyFormattingFollowsTheShopCurrency)
{
    Shop shop;
    shop.currency = QStringLiteral("USD");
    AppProviders::user().getData(shop);
    // USD keeps two decimals, with Persian digits and a comma between thousands.
    EXPECT_EQ(utils::addSeparator(1234.5), QStringLiteral("۱,۲۳۴.۵۰"));
    // 1234.5 tells the rounding rules apart: half away from zero gives 1235, half to even would
    // give 1234.
    shop.currency = QStringLiteral("تومان");
    AppProviders::user().getData(shop);
    // Whole currencies round half away from zero, as every figure owed is read.
    EXPECT_EQ(utils::addSeparator(1234.5), QStringLiteral("۱,۲۳۵"));
}

TEST_F(UserProviderTest, SmallNotifiers)
{
    ValueProvider &v = AppProviders::value();
    EXPECT_FALSE(v.itemsImagePath());
    // initAddress sets the image path, which is unset until then, and the folder must exist
    // afterwards.
    EXPECT_TRUE(v.initAddress());
    ASSERT_TRUE(v.itemsImagePath());
    EXPECT_TRUE(QDir(*v.itemsImagePath()).exists());
    // The spy starts after initAddress, so it counts setInvertSort alone.
    QSignalSpy spy(&v, &ValueProvider::changed);
    v.setInvertSort(true);
    EXPECT_TRUE(v.invertSort());
    EXPECT_EQ(spy.count(), 1);

    SettingProvider &s = AppProviders::setting();
    EXPECT_FALSE(s.returnToStorage());
    s.setReturnToStorage(true);
    EXPECT_TRUE(s.returnToStorage());
    EXPECT_EQ(&AppProviders::setting(), &s);
}

} // namespace
