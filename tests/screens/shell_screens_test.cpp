/*
 * Runs screens end to end: the splash and where it leads, the settings, the shop's details and
 * logo files, the side bar, the panel of the active user and the error list. A typical test seeds
 * the store, opens a route through the fixture's navigator, acts on the widgets and then reads
 * back the store, the provider or the route stack. Closed screens and replaced rows may wait for a
 * deferred delete, so tests that depend on their end flush those events before checking. Two plain
 * tests, on setting values and on paths in messages, need no screen.
 */
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "common/widgets/custom_text_field.h"
#include "models/record_id.h"
#include "models/shop.h"
#include "models/user.h"
#include "providers/user_provider.h"
#include "common/widgets/action_button.h"
#include "common/widgets/bar_button.h"
#include "common/widgets/custom_alert.h"
#include "models/notice.h"
#include "constants/error_handler.h"
#include "constants/bidi_text.h"
#include "constants/error_list.h"
#include "screens/side_bar/bug_screen/bug_list_screen.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/customer_screen/widgets/avatar.h"
#include "screens/user_screen/active_user_panel.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "screens/side_bar/setting/setting_values.h"
#include "screens/side_bar/shop_info/logo_files.h"
#include "screens/side_bar/shop_info/shop_info_screen.h"
#include "screens/side_bar/side_bar_panel.h"
#include "screens/splash_screen/splash_screen.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"
#include "shell_fixture.h"
#include "bidi_layout.h"
#include "window_input.h"

using shell_test::ShellTest;

namespace {

// The splash decides by what the store holds when it opens, so storeShop and storeStaff have to be
// called before firstScreen.
class SplashTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The delay is static and would carry over to later tests, so teardown sets 1100 ms again.
        SplashScreen::setDelayMs(0);
    }
    void TearDown() override
    {
        SplashScreen::setDelayMs(1100);
        ShellTest::TearDown();
    }
    // Starts at the splash and waits for the screen that replaces it.
    QString firstScreen()
    {
        navigator().open(QStringLiteral("/splash-screen"));
        // Waits for the splash to be left and not for a given screen, so a wrong destination shows
        // up by its name in the caller's comparison and not as a timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return nav->currentSettings().name != QLatin1String("/splash-screen"); },
                                    5000));
        EXPECT_EQ(nav->depth(), 1); // nothing to go back to
        return nav->currentSettings().name;
    }
    // The remembered user goes into the shop record alone. A test in which that user still exists
    // must also put it into the users box.
    void storeShop(const std::optional<QString> &appType, const std::optional<User> &remembered = std::nullopt)
    {
        auto shop = std::make_shared<Shop>();
        shop->appType = appType;
        shop->activeUser = remembered;
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    }
    // Stores one user under a new id, which fills the users box without matching any remembered
    // user.
    void storeStaff()
    {
        auto u = std::make_shared<User>();
        u->name = QStringLiteral("علی");
        u->userType = QStringLiteral("waiter");
        u->userId = newRecordId();
        YurnBoxes::getUsers().put(u->userId.toStdString(), u);
    }
};

} // namespace

TEST_F(SplashTest, FirstStartStoresADefaultShopAndAsksForTheAppType)
{
    // The empty box is what makes this a first start, so it is checked before the splash runs.
    ASSERT_TRUE(YurnBoxes::getShopInfo().isEmpty());
    EXPECT_EQ(firstScreen(), QStringLiteral("/app-type-screen"));
    ASSERT_EQ(YurnBoxes::getShopInfo().length(), 1u);
    EXPECT_TRUE(YurnBoxes::getShopInfo().containsKey(std::int64_t(0)));
    // The default shop has no app type yet, which is why the question comes up, while the version
    // is already known.
    EXPECT_FALSE(AppProviders::user().appType.has_value());
    EXPECT_FALSE(AppProviders::user().appVersion.isEmpty());
}

TEST_F(SplashTest, MainWithoutStaffGoesHome)
{
    storeShop(QStringLiteral("main"));
    // With no users stored there is nobody to choose, so the login is passed over.
    EXPECT_EQ(firstScreen(), QStringLiteral("/home-screen"));
}

TEST_F(SplashTest, MainWithStaffAndNobodyRememberedGoesToLogin)
{
    storeShop(QStringLiteral("main"));
    storeStaff();
    EXPECT_EQ(firstScreen(), QStringLiteral("/choose-user-screen"));
}

TEST_F(SplashTest, MainWithARememberedUserGoesHome)
{
    User remembered;
    remembered.name = QStringLiteral("مدیر");
    remembered.userType = QStringLiteral("admin");
    remembered.userId = newRecordId();
    storeShop(QStringLiteral("main"), remembered);
    storeStaff();
    // Being remembered is not enough, the same id must be in the users box too. The next test is
    // the same setup without this line and ends at the login.
    YurnBoxes::getUsers().put(remembered.userId.toStdString(), std::make_shared<User>(remembered));
    EXPECT_EQ(firstScreen(), QStringLiteral("/home-screen"));
}

TEST_F(SplashTest, ARememberedUserDeletedSinceIsForgotten)
{
    User remembered;
    remembered.name = QStringLiteral("مدیر");
    remembered.userType = QStringLiteral("admin");
    remembered.userId = newRecordId();
    storeShop(QStringLiteral("main"), remembered);
    storeStaff();
    EXPECT_EQ(firstScreen(), QStringLiteral("/choose-user-screen"));
    // Forgotten in the provider and in the stored record; a record that kept the user would bring
    // it up again at the next start.
    EXPECT_FALSE(AppProviders::user().activeUser.has_value());
    EXPECT_FALSE(YurnBoxes::getShopInfo().get(std::int64_t(0))->activeUser.has_value());
}

TEST_F(SplashTest, WaiterGoesToItsOwnHome)
{
    storeShop(QStringLiteral("waiter"));
    // The app type alone decides here: the same store with "main" leads to the ordinary home.
    EXPECT_EQ(firstScreen(), QStringLiteral("/waiter-home-screen"));
}

TEST(SettingValuesTest, ReadAndWriteTheShopRecord)
{
    // No shop at all gives an empty printer address, whereas a shop whose addresses are unset
    // gives the default addresses checked below.
    const SettingValues fresh = SettingValues::fromShop(std::nullopt);
    EXPECT_EQ(fresh.currency, QStringLiteral("ریال"));
    EXPECT_TRUE(fresh.printerIp.isEmpty());

    Shop shop;
    shop.printerIp.reset();
    shop.printerIp2.reset();
    SettingValues v = SettingValues::fromShop(shop);
    EXPECT_EQ(v.discountText, QStringLiteral("0.0"));
    EXPECT_EQ(v.printerIp, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(v.printerIp2, QStringLiteral("192.168.1.2"));
    EXPECT_EQ(v.fontFamily, QStringLiteral("Shabnam"));
    EXPECT_EQ(v.printFrame, QStringLiteral("p80mm"));

    v.printerIp.clear();
    v.discountText.clear();
    // Writing back turns a shown default into stored data: the second address was unset in the
    // shop and now holds 192.168.1.2. The first, emptied by hand, is stored as unset.
    v.applyTo(shop);
    EXPECT_FALSE(shop.printerIp.has_value());
    EXPECT_EQ(shop.printerIp2, QStringLiteral("192.168.1.2"));
    // An emptied discount means zero, unlike the "-" below, which is no number and changes
    // nothing.
    EXPECT_EQ(shop.preDiscount, 0.0);
    shop.preDiscount = 12.5;
    v.discountText = QStringLiteral("-"); // no number: the stored discount stays
    v.applyTo(shop);
    EXPECT_EQ(shop.preDiscount, 12.5);

    // An empty result means that the text may stay. 100 is the limit and still passes, 150 and 101
    // become 99, and Persian digits are read as numbers too.
    const QList<std::pair<QString, std::optional<QString>>> clamps = {
        {"150", QStringLiteral("99")}, {"100", std::nullopt}, {"", std::nullopt}, {"۱۰۱", QStringLiteral("99")}};
    for (const auto &[typed, expected] : clamps)
        EXPECT_EQ(SettingValues::clampedDiscount(typed), expected) << typed.toStdString();
    EXPECT_EQ(SettingValues::printerLabel(std::nullopt), QStringLiteral("انتخاب نشده"));
}

// The reason a typed discount was refused takes the row's whole width, wrapped, every
// line of it inside the row, in a wide and in a narrow window.
TEST_F(ShellTest, DiscountRefusalIsShownWholeUnderItsRow)
{
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        // Puts a route under the settings, so that the pop at the end of each pass has somewhere
        // to return to.
        navigator().open(QStringLiteral("/home-screen"));
        auto *screen = open<SettingScreen>(QStringLiteral("/SettingScreen"), {}, size);
        ASSERT_NE(screen, nullptr);
        // Sizes and simulated input are dependable once the window is really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        InputItem *row = screen->discountRow();
        QLineEdit *discount = row->control()->lineEdit();
        walk::click(discount);
        walk::key(discount, Qt::Key_A, Qt::ControlModifier);
        walk::typeKeys(discount, QStringLiteral("150"));
        QLabel *line = row->messageLine();
        ASSERT_TRUE(walk::waitFor([&] { return line->isVisible(); }));
        // A visible line may still have its old geometry; the row has to be laid out again before
        // it is measured.
        testing_store::drainEvents();
        // The text names the limit of 100 and the 15 that was kept: 1 and 15 are accepted, and the
        // last 0 would have made 150.
        EXPECT_EQ(row->control()->errorText(), QStringLiteral("بیشترین مقدار ۱۰۰ است؛ ۱۵ نگه داشته شد"));
        EXPECT_GT(line->width(), row->control()->width()) << "squeezed into the field's column";
        EXPECT_GE(line->width(), row->width() - 40);
        // heightForWidth is the height the wrapped text needs at its present width, so a lower
        // label would cut off a line.
        EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "a line of the reason is cut";
        // Label and field are both mapped into the row's coordinates, since their own positions
        // are relative to their parents and could not be compared otherwise.
        const QRect inRow(line->mapTo(row, QPoint(0, 0)), line->size());
        EXPECT_TRUE(row->rect().contains(inRow)) << "the reason reaches out of its row";
        EXPECT_FALSE(inRow.intersects(QRect(row->control()->mapTo(row, QPoint(0, 0)), row->control()->size())))
            << "the reason lies under the field";
        nav->pop();
        testing_store::drainEvents();
    }
}

TEST_F(ShellTest, SettingsAreWrittenWhenTheScreenCloses)
{
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<SettingScreen>(QStringLiteral("/SettingScreen"));
    ASSERT_NE(screen, nullptr);
    // An emptied address has to end up as unset in the record, not as an empty string.
    screen->printerIpRow(1)->control()->setText(QString());
    // A discount above 100 cannot be typed: the digit that passes it is refused aloud, and
    // the digits before it stay (150 keeps 15, and says so).
    QLineEdit *discount = screen->discountRow()->control()->lineEdit();
    walk::click(discount);
    walk::key(discount, Qt::Key_A, Qt::ControlModifier);
    walk::key(discount, Qt::Key_Delete);
    walk::typeText(discount, QStringLiteral("12"));
    // Selecting all makes the first digit replace the 12. Typed after it, the digits would be
    // tried as 121, 125 and 120, and the 12 would stay.
    walk::key(discount, Qt::Key_A, Qt::ControlModifier);
    walk::typeKeys(discount, QStringLiteral("150"));
    // The field shows Persian digits, while the record below holds the plain number 15.0.
    EXPECT_EQ(screen->discountRow()->text(), QStringLiteral("۱۵"));
    EXPECT_EQ(screen->discountRow()->control()->errorText(), QStringLiteral("بیشترین مقدار ۱۰۰ است؛ ۱۵ نگه داشته شد"));
    // No save is called in this test: closing the screen writes the values. Its deletion can still
    // be pending after the pop, so it is flushed before the record is read.
    nav->pop();
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto shop = ShopRecord::load();
    ASSERT_TRUE(shop.has_value());
    EXPECT_EQ(shop->preDiscount, 15.0);
    EXPECT_FALSE(shop->printerIp.has_value());
    // The provider keeps its own copy of the discount, which has to follow the stored one.
    EXPECT_EQ(AppProviders::user().preDiscount, 15.0);
}

namespace {

class ShopInfoTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        picked = dir.filePath(QStringLiteral("picked.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A real picture has to be written, because the screen refuses a file that cannot be read
        // as one.
        ASSERT_TRUE(image.save(picked));
        ShopInfoScreen::setFilePicker([this](QWidget *, std::function<void(std::optional<QString>)> done) {
            done(answer);
        });
    }
    void TearDown() override
    {
        ShopInfoScreen::setFilePicker({});
        ShellTest::TearDown();
    }
    // QDir sorts by name unless told otherwise, so two listings of an unchanged folder compare
    // equal.
    QStringList cached() const { return QDir(LogoFiles::cacheFolder()).entryList(QDir::Files); }

    // The user's own file. The screen works on a copy, so this one must outlive the replacing and
    // dropping of logos.
    QString picked;
    std::optional<QString> answer;
};

} // namespace

TEST_F(ShopInfoTest, EachPickIsANewFileAndTheOldLogoGoesOnlyAfterSaving)
{
    answer = picked;
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<ShopInfoScreen>(QStringLiteral("/ShopInfoScreen"));
    ASSERT_NE(screen, nullptr);
    screen->field(QStringLiteral("shopName"))->setText(QStringLiteral("کافه نو"));
    screen->pickLogo();
    ASSERT_TRUE(screen->logo().has_value());
    const QString first = *screen->logo();
    screen->storeInfoShop();
    // Saving writes the record and the provider, and both name the copy made by the pick.
    EXPECT_EQ(ShopRecord::load()->logoImage, first);
    EXPECT_EQ(ShopRecord::load()->shopName, QStringLiteral("کافه نو"));
    EXPECT_EQ(AppProviders::user().logoImage, first);

    screen->pickLogo();
    const QString second = *screen->logo();
    // The same source picked twice gives two different files, so a new pick does not overwrite the
    // logo that the record still points to.
    EXPECT_NE(second, first);
    // Not saved yet: the stored logo's file is still there.
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(picked));
    screen->storeInfoShop();
    EXPECT_EQ(ShopRecord::load()->logoImage, second);
    // Once the record names the second file nothing refers to the first, and saving removes it.
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));

    // A pick left unsaved is dropped with the screen; the stored logo stays.
    screen->pickLogo();
    const QString unsaved = *screen->logo();
    // Turns null when the screen is really destroyed. The pop may leave the deletion pending, and
    // the unsaved copy is expected to be gone only after it.
    QPointer<ShopInfoScreen> gone(screen);
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    EXPECT_FALSE(QFile::exists(unsaved));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(ShopRecord::load()->logoImage, second);
    EXPECT_TRUE(QFile::exists(picked));
}

TEST_F(ShopInfoTest, AFreshRecordsWordsAreHintsNotValues)
{
    ShopRecord::store(Shop()); // what the first start stores
    auto *screen = open<ShopInfoScreen>(QStringLiteral("/ShopInfoScreen"));
    ASSERT_NE(screen, nullptr);
    const QList<std::pair<const char *, QString>> hints = {
        {"shopName", QStringLiteral("نام فروشگاه")},        {"phoneNumber", QStringLiteral("شماره تلفن اول")},
        {"phoneNumber2", QStringLiteral("شماره تلفن دوم")}, {"address", QStringLiteral("آدرس فروشگاه")},
        {"description", QStringLiteral("توضیحات")},
    };
    for (const auto &[name, hint] : hints) {
        CustomTextField *field = screen->field(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        EXPECT_TRUE(field->text().isEmpty()) << name << " opens empty";
        // The field wraps either a one-line or a multi-line editor; lineEdit() is null for the
        // second kind, so the hint is then read from textEdit().
        const QString placeholder = field->lineEdit() ? field->lineEdit()->placeholderText()
                                                      : field->textEdit()->placeholderText();
        EXPECT_EQ(placeholder, hint) << name;
    }
    // Saved untouched, the words never become the shop's data (or its invoices').
    screen->field(QStringLiteral("shopName"))->setText(QStringLiteral("کافه نو"));
    screen->storeInfoShop();
    EXPECT_EQ(ShopRecord::load()->shopName, QStringLiteral("کافه نو"));
    EXPECT_TRUE(ShopRecord::load()->address.isEmpty());
    EXPECT_TRUE(ShopRecord::load()->phoneNumber.isEmpty());

    // A real value is shown as it is.
    nav->pop();
    // Opens the screen anew so that its fields are filled from the stored record and not from what
    // was typed before.
    auto *again = open<ShopInfoScreen>(QStringLiteral("/ShopInfoScreen"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->field(QStringLiteral("shopName"))->text(), QStringLiteral("کافه نو"));
}

TEST_F(ShopInfoTest, AFileThatIsNoPictureIsRefusedWithAMessage)
{
    answer = picked;
    auto *screen = open<ShopInfoScreen>(QStringLiteral("/ShopInfoScreen"));
    ASSERT_NE(screen, nullptr);
    screen->pickLogo();
    ASSERT_TRUE(screen->logo().has_value());
    // The logo and the cache listing are noted before the bad pick; comparing them afterwards
    // reveals a changed logo as well as a stray copy.
    const QString kept = *screen->logo();
    const QStringList before = cached();

    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension.
    const QString fake = dir.filePath(QStringLiteral("notes.png"));
    {
        // The inner block closes the file, which flushes the text to disk before the screen reads
        // it.
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text, not a picture\n");
    }
    answer = fake;
    screen->pickLogo();
    EXPECT_EQ(screen->logo(), kept) << "the logo stays as it was";
    EXPECT_EQ(cached(), before) << "nothing is copied";
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل انتخاب شده تصویر نیست")));
    // The copying function refuses the file by itself too, with no screen to check it beforehand.
    EXPECT_FALSE(LogoFiles::keepCopy(fake).has_value());
}

TEST(PathTexts, APathShownInAPersianMessageKeepsItsDigits)
{
    const QString path = QStringLiteral("/home/u/db/order_db.yurn.corrupted_1700000000000.bak");
    // verbatim() shields the path from the digit conversion, so 1700000000000 keeps its digits
    // while the 2 after the path becomes Persian.
    const QString shown = utils::toPersianDigits(QStringLiteral("نسخه ۱: ") + utils::verbatim(path) + QStringLiteral(" 2"));
    EXPECT_TRUE(walk::seenText(shown).contains(path)) << "the path's own digits stay as they are";
    // An empty text is the passing result; as a std::string, anything else is printed readably
    // when the check fails.
    EXPECT_EQ(bidi_layout::pathMisread(shown, path).toStdString(), "");
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" ۲"))) << "digits outside the path still turn Persian";
    EXPECT_EQ(utils::toPersianDigits(QStringLiteral("12")), QStringLiteral("۱۲"));
}

TEST_F(ShopInfoTest, CancelledPickThenSaveRemovesTheLogoPath)
{
    answer = picked;
    auto *screen = open<ShopInfoScreen>(QStringLiteral("/ShopInfoScreen"));
    ASSERT_NE(screen, nullptr);
    screen->pickLogo();
    screen->storeInfoShop();
    ASSERT_TRUE(ShopRecord::load()->logoImage.has_value());
    // From here on the dialog counts as cancelled. Cancelling clears the logo on the screen
    // instead of keeping the earlier one, and the next save stores that.
    answer.reset();
    screen->pickLogo();
    EXPECT_FALSE(screen->logo().has_value());
    screen->storeInfoShop();
    EXPECT_FALSE(ShopRecord::load()->logoImage.has_value());
    // The side bar then shows the brand picture.
    SideBarPanel bar;
    EXPECT_FALSE(bar.findChild<AvatarHolder *>()->showsLogo());
}

namespace {

// The id is the key and the title as well, so a second notice with the same id would replace the
// first.
void storeNotice(const QString &id, bool seen)
{
    auto n = std::make_shared<Notice>();
    n->noticeId = id;
    n->title = id;
    n->seen = seen;
    YurnBoxes::getNotice().put(id.toStdString(), n);
}

} // namespace

TEST_F(ShellTest, SideBarMarksNewNoticesAndGuardsItsEntries)
{
    // One seen notice first: having notices is not enough for the dot, there has to be an unseen
    // one.
    storeNotice(QStringLiteral("1"), true);
    navigator().open(QStringLiteral("/home-screen"));
    SideBarPanel bar;
    EXPECT_FALSE(bar.hasNoticeDot());
    EXPECT_FALSE(bar.entry(3)->badge());
    storeNotice(QStringLiteral("2"), false);
    // The new notice went straight into the box, so the bar is told to read it again.
    bar.refresh();
    EXPECT_TRUE(bar.hasNoticeDot());
    EXPECT_TRUE(bar.entry(3)->badge());

    // A cashier whose role denies the settings.
    shell_test::logInACashierDenied(QStringLiteral("/SettingScreen"));

    // The cashier logged in after the bar was built, so the permission has to be judged for the
    // user active at the click. A denial is counted by the fixture and the route stays where it
    // was.
    bar.entry(4)->click();
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/home-screen"));
    bar.entry(3)->click(); // the notices always open
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/notification-screen"));
}

TEST_F(ShellTest, ActiveUserPanelLogsOutAndForgetsTheRememberedUser)
{
    navigator().open(QStringLiteral("/home-screen"));
    {
        // With no users stored and nobody active, the panel offers to add an admin and has nothing
        // to log out.
        ActiveUserPanel nobody;
        EXPECT_NE(nobody.findChild<QWidget *>(QStringLiteral("addAdmin")), nullptr);
        EXPECT_EQ(nobody.findChild<QWidget *>(QStringLiteral("logOut")), nullptr);
        EXPECT_NE(nobody.findChild<QWidget *>(QStringLiteral("noActiveUser")), nullptr);
    }
    User admin;
    admin.name = QStringLiteral("مدیر");
    admin.userType = QStringLiteral("admin");
    admin.userId = newRecordId();
    admin.phone = QStringLiteral("9120000001"); // kept without its zero
    const QString picture = dir.filePath(QStringLiteral("face.png"));
    {
        QImage face(40, 40, QImage::Format_RGB32);
        face.fill(Qt::darkCyan);
        ASSERT_TRUE(face.save(picture));
    }
    admin.image = picture;
    {
        // Staff stored but nobody logged in: the panel leads to the login.
        YurnBoxes::getUsers().put(yurn::Key(admin.userId.toStdString()), std::make_shared<User>(admin));
        ActiveUserPanel nobody;
        EXPECT_NE(nobody.findChild<QWidget *>(QStringLiteral("logIn")), nullptr);
    }
    auto shop = std::make_shared<Shop>();
    // The admin is remembered in the shop record and also active in the provider; logging out has
    // to clear both.
    shop->activeUser = admin;
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    AppProviders::user().setUser(admin);

    // Created on the heap because WA_DeleteOnClose makes it delete itself when closed; a panel on
    // the stack would then be destroyed twice.
    auto *panel = new ActiveUserPanel;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto *avatar = panel->findChild<Avatar *>(QStringLiteral("activeUserPicture"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(avatar->showsPicture()) << "the user's picture, not the icon";
    QStringList values;
    for (QLabel *l : panel->findChildren<QLabel *>(QStringLiteral("value")))
        values << l->text();
    // Stored as 9120000001, the number is shown with its leading zero and in Persian digits.
    EXPECT_TRUE(values.contains(QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"))) << values.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("addAdmin")), nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("logIn")), nullptr);
    ASSERT_NE(panel->findChild<QWidget *>(QStringLiteral("logOut")), nullptr);
    panel->logOut();
    testing_store::drainEvents();
    EXPECT_FALSE(AppProviders::user().activeUser.has_value());
    EXPECT_FALSE(ShopRecord::load()->activeUser.has_value());
    // The login is the one route left. The home screen is off the stack, so going back cannot
    // reach the screens of the user who logged out.
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/choose-user-screen")});
}

TEST_F(ShellTest, ChangingTheAppTypeAsksFirst)
{
    navigator().open(QStringLiteral("/home-screen"));
    ActiveUserPanel panel;
    panel.askChangeAppType();
    ASSERT_NE(panel.changeAlert(), nullptr);
    // Answering no must leave the route stack exactly as it was.
    QTest::mouseClick(panel.changeAlert()->noButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/home-screen")});
    // Asked a second time, so changeAlert() is read again instead of reusing the pointer of the
    // alert already answered.
    panel.askChangeAppType();
    QTest::mouseClick(panel.changeAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/app-type-screen")});
}

TEST_F(ShellTest, ErrorListShowsLongMessagesWholeWithPathsLeftToRight)
{
    auto *screen = open<BugListScreen>(QStringLiteral("/bug-screen"));
    ASSERT_NE(screen, nullptr);
    const QString path = QStringLiteral("/home/cafe/Documents/vemko-cafe/items/images/cake.jpg");
    // The run of 400 letters is too long for the tile and has no space to break at, so showing it
    // whole needs wrapping inside a word.
    const QString message = QStringLiteral("خطا در کپی کردن تصویر در مسیر جدید ") + path + QLatin1Char(' ')
        + QString(400, QLatin1Char('x'));
    // Swallows the handler's output lines while the error is raised; the empty sink below ends
    // that.
    ErrorHandler::setLineSink([](const QString &) {});
    ErrorHandler::errorManger(nullptr, message, {.title = QStringLiteral("util saveImage function error")});
    ErrorHandler::setLineSink({});
    testing_store::drainEvents();
    // findChild also finds a row that is waiting for deletion, so such rows are cleared before the
    // tile is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();

    // The tile shows two lines that end in "…" rather than a cut-off text.
    auto *tileText = screen->findChild<QLabel *>(QStringLiteral("errorText"));
    ASSERT_NE(tileText, nullptr);
    EXPECT_TRUE(tileText->text().contains(QChar(0x2026)));
    EXPECT_LT(tileText->text().size(), message.size());
    // At most one line break means at most two lines.
    EXPECT_LE(tileText->text().count(QLatin1Char('\n')), 1);
    // The path reads left to right inside the Persian line: its leading slash on the left.
    EXPECT_TRUE(ErrorList::shownText(message).contains(BidiText::path(path)));
    EXPECT_EQ(bidi_layout::pathMisread(ErrorList::shownText(message), path).toStdString(), "");
    // U+2068 opens a first-strong isolate and U+2069 closes it: the text takes its direction from
    // its own first strong letter and does not disturb the text around it.
    EXPECT_EQ(ErrorList::shownText(QStringLiteral("a b")), QChar(0x2068) + QStringLiteral("a b") + QChar(0x2069));

    // A tap on the tile shows the whole message, wrapped, nothing cut.
    auto *tile = screen->findChild<QWidget *>(QStringLiteral("errorTile"));
    ASSERT_NE(tile, nullptr);
    QWidget *window = tile->window();
    // The click goes to the native window, so Qt finds the widget under that point as it does for
    // a real tap. A child covering the tile without passing the click on would make this fail.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, tile->mapTo(window, QPoint(20, tile->height() / 2)));
    testing_store::drainEvents();
    auto *full = window->findChild<QPlainTextEdit *>(QStringLiteral("errorFullText"));
    // The full text may open inside this window or in one of its own, so the other top-level
    // windows are searched when the first lookup finds nothing.
    if (!full)
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((full = top->findChild<QPlainTextEdit *>(QStringLiteral("errorFullText"))))
                break;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->toPlainText(), ErrorList::shownText(message));
    // Breaking anywhere is allowed when no word boundary fits, which the long run of letters needs
    // in order to stay readable without scrolling sideways.
    EXPECT_EQ(full->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Closes the text if it opened as a dialog, so that it is not left standing after the test.
    if (auto *panel = qobject_cast<QDialog *>(full->window()))
        panel->reject();
}

TEST_F(ShellTest, ErrorListShowsClearsAndStaysAsked)
{
    auto *screen = open<BugListScreen>(QStringLiteral("/bug-screen"));
    ASSERT_NE(screen, nullptr);
    // An empty list has no rows but shows its own placeholder, so the user does not face a blank
    // screen.
    EXPECT_EQ(screen->rowCount(), 0);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("noErrors")), nullptr);

    ErrorHandler::setLineSink([](const QString &) {});
    ErrorHandler::errorManger(nullptr, QStringLiteral("first"), {.title = QStringLiteral("A error")});
    ErrorHandler::errorManger(nullptr, QStringLiteral("second"), {.title = QStringLiteral("B error")});
    ErrorHandler::setLineSink({});
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing refreshes the screen by hand: the rows appear in the open list once the events have
    // run.
    EXPECT_EQ(screen->rowCount(), 2);

    screen->askClear();
    ASSERT_NE(screen->clearAlert(), nullptr);
    QTest::mouseClick(screen->clearAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked in the box as well as on the screen, since a list that was merely emptied on display
    // would fill again when reopened.
    EXPECT_TRUE(YurnBoxes::getBugs().isEmpty());
    EXPECT_EQ(screen->rowCount(), 0);
    EXPECT_NE(screen->clearAlert(), nullptr); // "بله" leaves the question open
}
