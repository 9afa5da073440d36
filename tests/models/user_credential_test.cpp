// Staff credentials: only a salted one-way hash is stored, and copies of a user that other
// records carry hold no credential at all.
#include <gtest/gtest.h>

#include "record_samples.h"

namespace {

constexpr int kFastIterations = 1000; // the tests need no slow hash

// Each call hashes with a new salt, so two results share a password but differ in their stored
// text. A test that compares hashes has to keep one result and copy it.
User staff()
{
    User u = samples::user();
    u.userType = QStringLiteral("waiter");
    u.setPassword(QStringLiteral("s3cret-پسورد"), kFastIterations);
    return u;
}

} // namespace

TEST(UserCredential, StoresASaltedHashThatChecksTheTypedPassword)
{
    const User u = staff();
    EXPECT_TRUE(u.hasPassword());
    EXPECT_FALSE(u.password.contains(QStringLiteral("s3cret")));
    // The round count is written into the stored text, so this prefix has to change together with
    // kFastIterations.
    EXPECT_TRUE(u.password.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_TRUE(u.checkPassword(QStringLiteral("s3cret-پسورد")));
    // The Latin beginning alone must fail, which proves that the Persian ending counts in the hash
    // too.
    EXPECT_FALSE(u.checkPassword(QStringLiteral("s3cret")));
    EXPECT_FALSE(u.checkPassword(QString()));

    User other = staff(); // same password, another salt
    EXPECT_NE(other.password, u.password);
}

TEST(UserCredential, EmptyOrForeignStoredFormsMatchNothingButTheirOwnRule)
{
    User u = samples::user();
    // Setting an empty password leaves the user with none, and then only an empty typed one
    // matches.
    u.setPassword(QString());
    EXPECT_FALSE(u.hasPassword());
    EXPECT_TRUE(u.checkPassword(QString()));
    EXPECT_FALSE(u.checkPassword(QStringLiteral("x")));

    // The forms are a bare text, a round count that is no number, an empty salt and hash, and
    // another scheme. The first equals the typed password, so a plain comparison with the stored
    // text would show up here.
    for (const char *stored : {"plain", "pbkdf2-sha256$x$AAAA$AAAA", "pbkdf2-sha256$10$$", "md5$1$a$b"}) {
        u.password = QString::fromLatin1(stored);
        EXPECT_FALSE(u.checkPassword(QStringLiteral("plain"))) << stored;
    }
}

TEST(UserCredential, StaffRecordKeepsItsHashInItsOwnBox)
{
    const CodingEngine coding;
    const User u = staff();
    EXPECT_EQ(coding.roundTrip(u).password, u.password);
}

TEST(UserCredential, EmbeddedCopiesCarryNoCredential)
{
    const CodingEngine coding;
    const User u = staff();

    Order order = samples::order();
    // Both roles get the user with its hash, so the empty passwords read below come from the
    // conversion and not from the input.
    order.user = u;
    order.customer = u;
    const Order storedOrder = coding.roundTrip(order);
    EXPECT_EQ(storedOrder.user->password, QString());
    EXPECT_EQ(storedOrder.customer->password, QString());
    EXPECT_EQ(storedOrder.user->userName, u.userName);
    EXPECT_EQ(Order::fromJson(order.toJson()).user->password, QString());
    EXPECT_FALSE(order.toJson().contains(u.password));
    EXPECT_EQ(order.toBill().user->password, QString());

    Bill bill = samples::bill();
    bill.user = u;
    EXPECT_EQ(coding.roundTrip(bill).user->password, QString());
    EXPECT_FALSE(bill.toJson().contains(u.password));

    Shop shop;
    shop.activeUser = u;
    EXPECT_EQ(coding.roundTrip(shop).activeUser->password, QString());

    DB db;
    db.customers = QList<User>{u};
    EXPECT_EQ(coding.roundTrip(db).customers->at(0).password, QString());
    EXPECT_FALSE(db.toJson().contains(u.password));

    Pack pack;
    // The order goes in already converted, so this checks that wrapping it does not bring the hash
    // back.
    pack.object = QVariantList{order.toJson()};
    EXPECT_FALSE(pack.toJson().contains(u.password));

    // the record in memory keeps its own hash
    EXPECT_EQ(order.user->password, u.password);
}
