/*
 * Drives the picture store, the customer tools and the staff session against the record boxes and
 * a temporary folder, then checks what ended up on disk and in the boxes. Picture tests write
 * source files under the fixture's folder, hand their paths to the code under test and look at the
 * kept copies. Session tests seed a user and a shop first, because the remembered user lives in
 * the shop record while the full user lives in its own box, and the two can drift apart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../shell_fixture.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/user_screen/services/picture_files.h"
#include "screens/user_screen/services/staff_session.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

class StaffStoreTest : public shell_test::ShellTest {
protected:
    // Makes a source picture outside the folder where kept copies go and returns its full path.
    // The file closes when f leaves scope, so the bytes are on disk before the caller uses the
    // path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("picked")));
        const QString path = dir.filePath(QStringLiteral("picked/") + name);
        QFile f(path);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves
    // that the file exists.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Stores a copy under the user id. Changing the local user afterwards does not touch the box,
    // so a test must put it again.
    void putUser(const User &u) { YurnBoxes::getUsers().put(yurn::Key(u.userId.toStdString()), std::make_shared<User>(u)); }
    void putShop(const Shop &s) { YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), std::make_shared<Shop>(s)); }
    // Dereferences the stored record directly, so a shop must have been put before this is called.
    // The result is a copy read afresh at each call.
    Shop shop() { return *YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey)); }
};

TEST_F(StaffStoreTest, PicturesNeverBorrowAnotherFile)
{
    const QString folder = *Address::customersImage();
    const QString first = writeFile(QStringLiteral("face.png"), "one");
    const auto kept = PictureFiles::keep(first, folder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(QFileInfo(*kept).fileName(), QStringLiteral("face.png"));
    EXPECT_EQ(PictureFiles::keep(first, folder), kept) << "same bytes reuse the copy";
    EXPECT_EQ(PictureFiles::keep(kept, folder), kept) << "a kept file stays";
    QDir().mkpath(dir.filePath(QStringLiteral("other")));
    QFile::copy(first, dir.filePath(QStringLiteral("other/face.png")));
    QFile other(dir.filePath(QStringLiteral("other/face.png")));
    // Opening for writing truncates the copied file, which leaves a second face.png with the same
    // name and length but other bytes. A match by name or size would wrongly return the first
    // copy.
    other.open(QIODevice::WriteOnly);
    other.write("two");
    other.close();
    const auto second = PictureFiles::keep(other.fileName(), folder);
    ASSERT_TRUE(second);
    EXPECT_NE(second, kept);
    EXPECT_EQ(read(*second), QByteArray("two"));
    EXPECT_EQ(read(*kept), QByteArray("one"));
    EXPECT_EQ(PictureFiles::keep(dir.filePath(QStringLiteral("missing.png")), folder), std::nullopt);
    EXPECT_EQ(PictureFiles::keep(std::nullopt, folder), std::nullopt);
}

TEST_F(StaffStoreTest, CustomerEditKeepsStoredFieldsAndPicture)
{
    // The padded name comes back trimmed as "Ali". With phone2 left empty, phoneNumbers is nullopt
    // and not an empty list.
    CustomerTools::CustomerForm form{QStringLiteral(" Ali "), QStringLiteral("Rezaei"), {}, QStringLiteral("0912"), {},
                                     {}, writeFile(QStringLiteral("a.png"), "pic")};
    const User added = CustomerTools::saveCustomer(form, std::nullopt);
    EXPECT_EQ(added.name, QStringLiteral("Ali"));
    EXPECT_EQ(added.phoneNumbers, std::nullopt);
    ASSERT_TRUE(added.image);
    // Kept in the customers' picture folder and named by its file name alone.
    EXPECT_EQ(*added.image, QFileInfo(*added.image).fileName());
    EXPECT_TRUE(QFileInfo::exists(*CustomerTools::picturePath(added.image)));
    EXPECT_TRUE(CustomerTools::picturePath(added.image)->startsWith(*Address::customersImage()));
    EXPECT_EQ(added.userType, QStringLiteral("customer"));

    // Fields the form does not show survive an edit.
    User stored = added;
    // These values go into the box but not into added, which is what the edit below receives.
    // Finding them in the result shows that the edit starts from the stored record and not from
    // the caller's older copy.
    stored.address = QStringLiteral("Shiraz");
    stored.email = QStringLiteral("a@b.c");
    stored.preDiscount = 5;
    YurnBoxes::getCustomers().put(yurn::Key(stored.userId.toStdString()), std::make_shared<User>(stored));
    // The form now carries a bare file name, not a path to a source file, and the edit must leave
    // it unchanged.
    form.image = added.image;
    form.phone2 = QStringLiteral("0935");
    const User edited = CustomerTools::saveCustomer(form, added);
    EXPECT_EQ(edited.userId, added.userId);
    EXPECT_EQ(edited.createDate, added.createDate);
    EXPECT_EQ(edited.address, QStringLiteral("Shiraz"));
    EXPECT_EQ(edited.email, QStringLiteral("a@b.c"));
    EXPECT_EQ(edited.preDiscount, 5.0);
    EXPECT_EQ(edited.image, added.image);
    // The list holds phone2 alone; 0912 from the form is not repeated in it.
    EXPECT_EQ(edited.phoneNumbers, QStringList{QStringLiteral("0935")});
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);

    // A name of spaces trims to nothing and is refused before anything is stored, so the count
    // stays at 1.
    form.name = QStringLiteral("   ");
    EXPECT_THROW(CustomerTools::saveCustomer(form, std::nullopt), std::invalid_argument);
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);
}

TEST_F(StaffStoreTest, DeletingKeepsPicturesOthersStillName)
{
    const QString shared = writeFile(QStringLiteral("shared.png"), "s");
    const QString own = writeFile(QStringLiteral("own.png"), "o");
    CustomerTools::CustomerForm form{QStringLiteral("A"), {}, {}, {}, {}, {}, shared};
    const User a = CustomerTools::saveCustomer(form, std::nullopt);
    form.name = QStringLiteral("B");
    const User b = CustomerTools::saveCustomer(form, std::nullopt);
    form.name = QStringLiteral("C");
    form.image = own;
    const User c = CustomerTools::saveCustomer(form, std::nullopt);
    // The rest depends on A and B naming one kept file, so the test stops here if they do not.
    ASSERT_EQ(a.image, b.image);
    // The result counts customers, not files: two records go, but one picture is removed, because
    // B still refers to the other.
    EXPECT_EQ(CustomerTools::deleteCustomers({a, c}), 2);
    EXPECT_TRUE(QFileInfo::exists(*CustomerTools::picturePath(a.image))) << "B still names it";
    EXPECT_FALSE(QFileInfo::exists(*CustomerTools::picturePath(c.image)));
    // B was the last to name the shared picture, so this deletion takes the file too.
    EXPECT_EQ(CustomerTools::deleteCustomers({b}), 1);
    EXPECT_FALSE(QFileInfo::exists(*CustomerTools::picturePath(b.image)));
    EXPECT_TRUE(YurnBoxes::getCustomers().isEmpty());
}

TEST_F(StaffStoreTest, StartForgetsADeletedUserAndTakesTheStoredOne)
{
    User u;
    u.userId = QStringLiteral("u1");
    u.name = QStringLiteral("Old name");
    u.userType = QStringLiteral("فروشنده");
    putUser(u);
    Shop s;
    s.appType = QStringLiteral("main");
    s.activeUser = u;
    putShop(s);
    // Loads the shop and takes its remembered user first, so the provider holds the old name and
    // role when the user box changes below.
    AppProviders::user().getData(shop());
    AppProviders::user().takeRememberedUser(shop());
    u.name = QStringLiteral("New name");
    u.userType = QStringLiteral("مدیر");
    putUser(u);
    StaffSession::refreshRemembered();
    ASSERT_TRUE(AppProviders::user().activeUser);
    // The role in the user box wins over the copy saved in the shop, so a changed role applies at
    // the next start.
    EXPECT_EQ(AppProviders::user().activeUser->userType, QStringLiteral("مدیر"));

    YurnBoxes::getUsers().deleteKey(yurn::Key(std::string("u1")));
    AppProviders::user().getData(shop());
    StaffSession::refreshRemembered();
    EXPECT_FALSE(AppProviders::user().activeUser);
    // The shop is read again from its box: the deleted user must be gone from storage as well as
    // from the provider.
    EXPECT_FALSE(shop().activeUser);
}

TEST_F(StaffStoreTest, LogInRemembersWithoutCredentialOrForgets)
{
    User u;
    u.userId = QStringLiteral("u1");
    u.name = QStringLiteral("Sara");
    u.setPassword(QStringLiteral("pw"), 1000);
    putUser(u);
    // An empty shop gives shop() a record to read and starts with no remembered user, so a user
    // found later was written by logIn.
    putShop(Shop());
    StaffSession::logIn(u, true);
    ASSERT_TRUE(shop().activeUser);
    // The shop's copy of the user must not carry the password, although u has one.
    EXPECT_TRUE(shop().activeUser->password.isEmpty());
    EXPECT_EQ(AppProviders::user().activeUser->userId, QStringLiteral("u1"));
    // Logging in without remembering also clears what an earlier login had stored.
    StaffSession::logIn(u, false);
    EXPECT_FALSE(shop().activeUser);
    StaffSession::logIn(u, true);
    // forget compares ids: another user's id leaves the remembered user in place, and the matching
    // one clears it.
    StaffSession::forget(QStringLiteral("other"));
    EXPECT_TRUE(shop().activeUser);
    StaffSession::forget(QStringLiteral("u1"));
    EXPECT_FALSE(shop().activeUser);
}

} // namespace
