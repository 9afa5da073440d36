// The back office's first day, walked through the program's real window with real input
// only: every step is a click or a key press on a widget a person sees, sent through the
// window. The owner starts the program on a fresh store, makes the first administrator,
// logs in, makes a role and a seller who meets its refusals, keeps customers, writes a
// purchase, a sale and a return, an expense and an income, reads today's analytics, prints
// a catalogue and a label sheet, and restores a full backup into a second, empty store.
// Figures and files are checked, not just that screens opened.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/QTest>

#include "../services/test_store.h"
#include "common/image/item_image_holder.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_text_field.h"
#include "constants/user_messages.h"
#include "common/pdf_grok/modern_settings_widgets/template_selector.h"
#include "common/pdf_grok/print_screen/print_screen.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "services/user_permission.h"
#include "main_window.h"
#include "screens/backup_screen/backup_screen.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "services/address.h"
#include "models/bill.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/shop.h"
#include "models/user.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/items_screen/widgets/record_delegate.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "common/widgets/action_button.h"
#include <QAbstractItemView>
#include <QPlainTextEdit>
#include "services/yurn_boxes.h"
#include "window_input.h"

namespace {

using walk::click;
using walk::clickText;
using walk::find;
using walk::typeText;
using walk::waitFor;

// ------------------------------------------------------------------ what a person sees

// The visible widgets under the shown windows whose text starts with `prefix`.
QList<QWidget *> startingWith(const QString &prefix)
{
    QList<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() <= 0)
                continue;
            QString text;
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            else if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            if (!text.isEmpty() && walk::seenText(text).startsWith(prefix))
                out << w;
        }
    }
    return out;
}

// The text field a label names: the line editor beside the label "نام", say.
QLineEdit *fieldOf(const QString &label)
{
    QWidget *l = find(label);
    if (!l) {
        // A price field's label carries the currency: "قیمت خرید (ریال)".
        const auto labels = startingWith(label + QLatin1Char(' '));
        l = labels.isEmpty() ? nullptr : labels.first();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(l))
        return edit;
    for (QWidget *w = l ? l->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *edit = w->findChild<QLineEdit *>(); edit && edit->isVisible())
            return edit;
    }
    return nullptr;
}

// Scrolls an enclosing scroll area until the widget is in view, as a person scrolls;
// a widget already in view stays where it is.
void reveal(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(p);
        if (!area)
            continue;
        const QRect inView(w->mapTo(area->viewport(), QPoint()), w->size());
        if (area->viewport()->rect().contains(inView))
            continue;
        // Sideways, as a person drags a strip (right-to-left strips run the other way).
        QScrollBar *bar = area->horizontalScrollBar();
        for (int i = 0; i < 100 && bar->maximum() > 0; ++i) {
            const int x = w->mapTo(area->viewport(), QPoint()).x();
            if (x >= 0 && x + w->width() <= area->viewport()->width())
                break;
            const bool wantRight = x + w->width() > area->viewport()->width();
            const bool rtl = area->layoutDirection() == Qt::RightToLeft;
            bar->setValue(bar->value() + ((wantRight != rtl) ? 20 : -20));
        }
        // Into the middle of the view, clear of bars that float over a page's edges.
        area->ensureWidgetVisible(w, 10, std::max(10, (area->viewport()->height() - w->height()) / 3));
    }
    QCoreApplication::processEvents();
}

// What lies on top at the widget's centre: the widget itself, one of its children, or
// something over it (a snack bar, a floating button, a bar over a page's edge).
QWidget *onTop(QWidget *w)
{
    QWidget *top = w->window();
    return top->childAt(w->mapTo(top, w->rect().center()));
}

bool uncovered(QWidget *w)
{
    QWidget *under = onTop(w);
    return !under || under == w || w->isAncestorOf(under);
}

// Brings the widget into view and clicks it once nothing lies over it (a message sliding
// over a button is waited out, as a person does).
void clickSeen(QWidget *w, const QString &name)
{
    ASSERT_NE(w, nullptr) << "nothing shows \"" << name.toStdString() << "\"";
    reveal(w);
    if (!uncovered(w)) {
        // Still under a floating button or a bar: into the middle of the view.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) {
                QScrollBar *bar = area->verticalScrollBar();
                const int y = w->mapTo(area->viewport(), QPoint()).y();
                bar->setValue(bar->value() + y - (area->viewport()->height() - w->height()) / 2);
            }
        QCoreApplication::processEvents();
    }
    const QPointer<QWidget> target(w);
    waitFor([&] { return !target || uncovered(target); }, 8000);
    ASSERT_FALSE(target.isNull()) << "\"" << name.toStdString() << "\" went away";
    ASSERT_TRUE(uncovered(w)) << "\"" << name.toStdString() << "\" lies under "
                              << onTop(w)->metaObject()->className() << " " << onTop(w)->objectName().toStdString();
    click(w);
}

// Presses the widget showing `name` that stands nearest the text `anchor` (the button
// of one tile when several tiles have a button of the same text).
void pressNear(const QString &anchor, const QString &name)
{
    waitFor([&] { return find(anchor) != nullptr; }, 2000);
    QWidget *box = find(anchor);
    ASSERT_NE(box, nullptr) << "nothing shows \"" << anchor.toStdString() << "\"";
    while (box && !find(name, box))
        box = box->parentWidget();
    ASSERT_NE(box, nullptr) << "no \"" << name.toStdString() << "\" near \"" << anchor.toStdString() << "\"";
    clickSeen(find(name, box), name);
}

void press(const QString &name)
{
    // What is about to be shown (a bar sliding open, a dialog) is waited for, briefly.
    waitFor([&] { return find(name) != nullptr; }, 2000);
    clickSeen(find(name), name);
}

// Types into the field a label names, replacing what it held (select all, then type).
void fill(const QString &label, const QString &text)
{
    QLineEdit *edit = fieldOf(label);
    ASSERT_NE(edit, nullptr) << "no field \"" << label.toStdString() << "\"";
    clickSeen(edit, label);
    ASSERT_EQ(edit->window()->focusWidget(), edit) << "the field \"" << label.toStdString() << "\" takes the keys";
    walk::key(edit, Qt::Key_A, Qt::ControlModifier);
    walk::key(edit, Qt::Key_Backspace);
    typeText(edit, text);
    EXPECT_FALSE(edit->text().isEmpty()) << "\"" << label.toStdString() << "\" took the typing";
}

// Picks an entry of an open menu by its text, clicking where it is drawn.
void chooseInMenu(const QString &text)
{
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 2000))
        << "no menu opened";
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    for (QAction *a : menu->actions()) {
        if (a->text() == text) {
            click(menu, Qt::LeftButton, menu->actionGeometry(a).center());
            return;
        }
    }
    FAIL() << "the menu has no \"" << text.toStdString() << "\"";
}

QString userButtonText()
{
    auto *b = qobject_cast<QAbstractButton *>(find(QStringLiteral("activeUserButton")));
    return b ? b->text() : QString();
}

QString shownRoute()
{
    MainWindow *w = MainWindow::instance();
    return w && w->navigator() ? w->navigator()->currentSettings().name : QString();
}

QStringList g_snacks; // what the program told the person, for failure messages

::testing::AssertionResult onRoute(const QString &route)
{
    if (waitFor([&] { return shownRoute() == route; }))
        return ::testing::AssertionSuccess();
    QStringList modal;
    if (QWidget *m = QApplication::activeModalWidget())
        modal << m->objectName() << m->windowTitle();
    return ::testing::AssertionFailure() << "expected " << route.toStdString() << " but " << shownRoute().toStdString()
                                         << " is shown; said: " << g_snacks.join(QStringLiteral(" | ")).toStdString()
                                         << "; modal: " << modal.join(QStringLiteral(",")).toStdString();
}

bool seen(const QString &name, int ms = 3000)
{
    return waitFor([&] { return find(name) != nullptr; }, ms);
}

// A list's row (the customers, say) that shows `name`.
bool seenRow(const QString &name, int ms = 3000)
{
    return waitFor([&] { return bool(walk::findRow(name)); }, ms);
}

void pressRow(const QString &name, Qt::MouseButton button = Qt::LeftButton)
{
    seenRow(name, 2000);
    const walk::ShownRow row = walk::findRow(name);
    ASSERT_TRUE(row) << "no list shows \"" << name.toStdString() << "\"";
    walk::clickRow(row, button);
}

void back()
{
    QWidget *b = find(QStringLiteral("screenBack"));
    for (const char *name : {"backButton", "بازگشت", "برگشت"})
        if (!b)
            b = find(QString::fromUtf8(name));
    ASSERT_NE(b, nullptr) << "no way back on " << shownRoute().toStdString();
    click(b);
}

// The figure shown on the row that a label starts (the analytics screen's rows).
QString figureOf(const QString &label)
{
    QWidget *l = find(label);
    QWidget *row = l ? l->parentWidget() : nullptr;
    auto *value = row ? row->findChild<QLabel *>(QStringLiteral("figureValue")) : nullptr;
    return value ? value->text() : QString();
}

// The pages of a PDF file that show something (not a blank page), or -1 when it is no PDF.
int drawnPages(const QString &path)
{
    QPdfDocument doc;
    if (doc.load(path) != QPdfDocument::Error::None)
        return -1;
    int drawn = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const QImage page = doc.render(i, QSize(400, 560));
        int ink = 0;
        for (int y = 0; y < page.height(); y += 4)
            for (int x = 0; x < page.width(); x += 4)
                if (qGray(page.pixel(x, y)) < 200)
                    ++ink;
        drawn += ink > 50 ? 1 : 0;
    }
    return drawn;
}

// ------------------------------------------------------------------ the store's records

std::shared_ptr<RawWare> wareNamed(const QString &name)
{
    for (const auto &w : YurnBoxes::getRawWare().values())
        if (w && w->wareName.trimmed() == name)
            return w;
    return nullptr;
}

QList<std::shared_ptr<Bill>> storedBills()
{
    QList<std::shared_ptr<Bill>> out;
    for (const auto &b : YurnBoxes::getBills().values())
        if (b)
            out << b;
    return out;
}

class BackOfficeWalk : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The program's own messages and refusals, as main() installs them; what the
        // snack bars say is noted for the checks.
        utils::installUiSeams();
        UserMessages::setSnackSink([this](QObject *context, const QString &m, SnackType type) {
            snacks << m;
            g_snacks << m;
            utils::showSnackBar(context, m, type);
        });
        g_snacks.clear();
        window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->navigator()->open(StartUp::initialRoute());
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        window.reset();
        testing_store::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserMessages::setSnackSink({});
        UserTools::setDenialPresenter({});
        StoreTest::TearDown();
    }

    bool said(const QString &message) const { return snacks.contains(message); }

    std::unique_ptr<MainWindow> window;
    QStringList snacks;
};

// ------------------------------------------------------------------ steps of the day

void chooseMainProgram()
{
    ASSERT_TRUE(onRoute(QStringLiteral("/app-type-screen"))) << "the first start asks for the program's kind";
    press(QStringLiteral("برنامه اصلی"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
}

void setPasswordInPanel(const QString &password)
{
    ASSERT_TRUE(seen(QStringLiteral("تنظیم رمزعبور")));
    fill(QStringLiteral("رمز جدید"), password);
    fill(QStringLiteral("تکرار رمز جدید"), password);
    press(QStringLiteral("تغییر"));
    ASSERT_TRUE(waitFor([] { return !find(QStringLiteral("تنظیم رمزعبور")); }));
}

void logIn(const QString &name, const QString &password)
{
    ASSERT_TRUE(onRoute(QStringLiteral("/choose-user-screen")));
    ASSERT_TRUE(seen(name)) << "the login lists " << name.toStdString();
    press(name);
    ASSERT_TRUE(seen(QStringLiteral("رمز ورود")));
    fill(QStringLiteral("رمز ورود"), password);
    press(QStringLiteral("passwordLogin"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    ASSERT_TRUE(AppProviders::user().activeUser);
    EXPECT_EQ(AppProviders::user().activeUser->name, name);
    EXPECT_EQ(userButtonText(), name) << "the user button names who is logged in";
}

void logOut()
{
    press(QStringLiteral("activeUserButton"));
    ASSERT_TRUE(seen(QStringLiteral("خروج کاربر")));
    press(QStringLiteral("خروج کاربر"));
    ASSERT_TRUE(onRoute(QStringLiteral("/choose-user-screen")));
}

// Opens a section from the home screen's cards (shown in the panel beside them).
void openSection(const QString &card)
{
    if (shownRoute() != QStringLiteral("/home-screen")) {
        for (int i = 0; i < 6 && shownRoute() != QStringLiteral("/home-screen"); ++i)
            back();
    }
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    press(card);
}

void addCustomer(const QString &name, const QString &lastName, const QString &phone)
{
    ASSERT_TRUE(seen(QStringLiteral("افزودن مشتری")));
    press(QStringLiteral("افزودن مشتری"));
    ASSERT_TRUE(onRoute(QStringLiteral("/addCustomerScreen")));
    fill(QStringLiteral("نام"), name);
    fill(QStringLiteral("نام خانوادگی"), lastName);
    fill(QStringLiteral("شماره تلفن اول"), phone);
    press(QStringLiteral("ذخیره کردن"));
}

// In the bill editor: the counterparty picked from the customer list by a click on its row.
void pickCounterparty(const QString &fullName)
{
    press(QStringLiteral("انتخاب طرف حساب"));
    ASSERT_TRUE(onRoute(QStringLiteral("/CustomerListScreen")));
    ASSERT_TRUE(seenRow(fullName));
    pressRow(fullName);
    ASSERT_TRUE(onRoute(QStringLiteral("/AddBill"))) << "a click on a row picks the customer";
    EXPECT_TRUE(seen(fullName)) << "the editor shows the counterparty";
}

// In the bill editor: taps the ware's tile of the picker `times` times (one each).
void tapWare(const QString &name, int times)
{
    for (int i = 0; i < times; ++i) {
        const auto tiles = startingWith(name);
        ASSERT_FALSE(tiles.isEmpty()) << "the picker offers " << name.toStdString();
        click(tiles.first());
    }
}

} // namespace

TEST_F(BackOfficeWalk, TheBackOfficesFirstDay)
{
    // ---- the first start: the main program, the first administrator, the login
    chooseMainProgram();
    press(QStringLiteral("کاربر"));
    ASSERT_TRUE(seen(QStringLiteral("حساب کاربری یافت نشد")));
    press(QStringLiteral("افزودن اکانت ادمین"));
    ASSERT_TRUE(onRoute(QStringLiteral("/add-user-screen")));
    fill(QStringLiteral("نام"), QStringLiteral("مریم"));
    fill(QStringLiteral("شماره تلفن"), QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"));
    fill(QStringLiteral("نام کاربری"), QStringLiteral("maryam"));
    press(QStringLiteral("changePassword"));
    setPasswordInPanel(QStringLiteral("1234"));
    press(QStringLiteral("افزودن کاربر"));
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    ASSERT_EQ(YurnBoxes::getUsers().length(), 1u);
    EXPECT_EQ(YurnBoxes::getUsers().getAt(0)->userType, QStringLiteral("ادمین"));

    // Whoever creates the first administrator is logged in as her: the button and the
    // panel show her, with the phone as she wrote it.
    EXPECT_EQ(userButtonText(), QStringLiteral("مریم"));
    press(QStringLiteral("activeUserButton"));
    ASSERT_TRUE(seen(QStringLiteral("کاربر حاضر")));
    EXPECT_TRUE(find(QStringLiteral("۰۹۱۲۰۰۰۰۰۰۱"))) << "the phone keeps its leading zero";
    walk::key(find(QStringLiteral("کاربر حاضر")), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !find(QStringLiteral("کاربر حاضر")); }));

    // ---- a role that denies analytics and deleting customers, and a seller with it
    press(QStringLiteral("\u2630"));
    ASSERT_TRUE(seen(QStringLiteral("کاربران")));
    press(QStringLiteral("کاربران"));
    ASSERT_TRUE(onRoute(QStringLiteral("/user-list-screen")));
    press(QStringLiteral("افزودن کاربر"));
    ASSERT_TRUE(onRoute(QStringLiteral("/add-user-screen")));
    press(QStringLiteral("مدیریت نقش‌ها"));
    ASSERT_TRUE(onRoute(QStringLiteral("/user-types-screen")));
    fill(QStringLiteral("نام نقش"), QStringLiteral("صندوقدار"));
    press(QStringLiteral("افزودن به نقش‌ها"));
    ASSERT_TRUE(seen(QStringLiteral("صندوقدار")));
    press(QStringLiteral("صندوقدار"));
    ASSERT_TRUE(waitFor([] {
        auto *title = qobject_cast<QLabel *>(find(QStringLiteral("selectedRoleName")));
        return title && title->text() == QStringLiteral("صندوقدار");
    }));
    press(QStringLiteral("لیست مشتریان"));  // a new role starts without the customers: allow them
    press(QStringLiteral("گزارشات و آمار")); // deny analytics
    {
        // A new role starts without the deletions: "حذف مشتری" is shown unticked.
        QWidget *chip = find(QStringLiteral("حذف مشتری"));
        auto *check = chip ? qobject_cast<CheckButton *>(chip->parentWidget()) : nullptr;
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->value());
    }
    back();
    ASSERT_TRUE(onRoute(QStringLiteral("/add-user-screen")));
    // The editor's role choices are the roles just made.
    press(QStringLiteral("roleMenu"));
    chooseInMenu(QStringLiteral("صندوقدار"));
    fill(QStringLiteral("نام"), QStringLiteral("رضا"));
    fill(QStringLiteral("شماره تلفن"), QStringLiteral("09120000002"));
    fill(QStringLiteral("نام کاربری"), QStringLiteral("reza"));
    press(QStringLiteral("changePassword"));
    setPasswordInPanel(QStringLiteral("5678"));
    press(QStringLiteral("افزودن کاربر"));
    ASSERT_TRUE(onRoute(QStringLiteral("/user-list-screen")));
    {
        const auto roles = YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey))->userTypes.value_or(QList<QVariantMap>());
        QVariantMap cashier;
        for (const auto &r : roles)
            if (r.value(QStringLiteral("name")) == QStringLiteral("صندوقدار"))
                cashier = r;
        const QStringList denied = cashier.value(QStringLiteral("routes")).toStringList();
        EXPECT_TRUE(denied.contains(QStringLiteral("/analytics-screen")));
        EXPECT_TRUE(denied.contains(QStringLiteral("deleteCustomer")));
        EXPECT_FALSE(denied.contains(QStringLiteral("/CustomerListScreen")));
    }
    std::optional<User> seller;
    for (const auto &u : YurnBoxes::getUsers().values())
        if (u && u->name == QStringLiteral("رضا"))
            seller = *u;
    ASSERT_TRUE(seller);
    EXPECT_EQ(seller->userType, QStringLiteral("صندوقدار"));
    EXPECT_TRUE(seen(QStringLiteral("۰۹۱۲۰۰۰۰۰۰۲"))) << "the staff list shows the phone as it was typed";

    // ---- the seller meets the refusals
    back();
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    logOut();
    logIn(QStringLiteral("رضا"), QStringLiteral("5678"));
    press(QStringLiteral("آنالیز"));
    EXPECT_TRUE(seen(QStringLiteral("شما اجازه دسترسی به این بخش را ندارید"))) << "analytics is covered for the seller";
    press(QStringLiteral("مشتری‌ها"));
    addCustomer(QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("09350000001"));
    ASSERT_TRUE(waitFor([] { return YurnBoxes::getCustomers().length() == 1u; }));
    back();
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    ASSERT_TRUE(seenRow(QStringLiteral("علی رضایی")));
    EXPECT_EQ(walk::seenText(walk::findRow(QStringLiteral("علی رضایی")).index.data(CardRoles::Subtitle).toString()),
              QStringLiteral("۰۹۳۵۰۰۰۰۰۰۱"))
        << "the list shows the phone in Persian digits";
    // A right click marks the row (as a long press does); deleting is refused.
    pressRow(QStringLiteral("علی رضایی"), Qt::RightButton);
    press(QStringLiteral("deleteMarks"));
    EXPECT_TRUE(seen(QStringLiteral("Access Denied"))) << "deleting a customer is refused";
    {
        // The refusal reads from the right, in a framed box.
        auto *hint = qobject_cast<QLabel *>(find(QStringLiteral("accessDeniedHint")));
        ASSERT_NE(hint, nullptr);
        const auto [from, to] = walk::inkColumns(hint);
        EXPECT_GT(to, hint->width() - 12) << "the Persian text ends at the right edge";
        EXPECT_GT(from, 12) << "a short line leaves room at the left";
        QWidget *box = find(QStringLiteral("accessDeniedBox"));
        ASSERT_NE(box, nullptr) << "the message has a box of its own";
        const QImage frame = box->grab().toImage();
        EXPECT_LT(qGray(frame.pixel(1, frame.height() / 2)), 200) << "the box's edge is drawn";
    }
    press(QStringLiteral("برگشت"));
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);
    press(QStringLiteral("clearMarks"));

    // ---- back as the administrator: a second customer with her picture, and the rows
    // answer a click
    logOut();
    logIn(QStringLiteral("مریم"), QStringLiteral("1234"));
    press(QStringLiteral("مشتری‌ها"));
    QTemporaryDir camera;
    ASSERT_TRUE(camera.isValid());
    const QString photo = camera.filePath(QStringLiteral("sara.png"));
    {
        QImage face(120, 120, QImage::Format_RGB32);
        face.fill(QColor(0x3F, 0x51, 0xB5));
        ASSERT_TRUE(face.save(photo));
    }
    ItemImageHolder::setFilePicker([&](QWidget *, std::function<void(const std::optional<QString> &)> done) { done(photo); });
    ASSERT_TRUE(seen(QStringLiteral("افزودن مشتری")));
    press(QStringLiteral("افزودن مشتری"));
    ASSERT_TRUE(onRoute(QStringLiteral("/addCustomerScreen")));
    press(QStringLiteral("customerPicture"));
    ItemImageHolder::setFilePicker({});
    fill(QStringLiteral("نام"), QStringLiteral("سارا"));
    fill(QStringLiteral("نام خانوادگی"), QStringLiteral("نوری"));
    fill(QStringLiteral("شماره تلفن اول"), QStringLiteral("09350000002"));
    press(QStringLiteral("ذخیره کردن"));
    ASSERT_TRUE(waitFor([] { return YurnBoxes::getCustomers().length() == 2u; }));
    {
        std::optional<QString> picture;
        for (const auto &c : YurnBoxes::getCustomers().values())
            if (c && c->name == QStringLiteral("سارا"))
                picture = c->image;
        ASSERT_TRUE(picture) << "the customer keeps her picture";
        EXPECT_EQ(*picture, QFileInfo(*picture).fileName()) << "a customer's picture is kept by its file name, as wares' are";
        EXPECT_TRUE(QFileInfo::exists(QDir(*Address::customersImage()).filePath(QFileInfo(*picture).fileName())));
    }
    back();
    ASSERT_TRUE(onRoute(QStringLiteral("/home-screen")));
    ASSERT_TRUE(seenRow(QStringLiteral("سارا نوری")));
    pressRow(QStringLiteral("سارا نوری"));
    EXPECT_TRUE(seen(QStringLiteral("نام خانوادگی:"))) << "a click on a customer row shows the customer";

    // ---- a raw ware in stock: 10 bottles of milk, bought at 50,000, sold at 80,000
    openSection(QStringLiteral("لیست مواد خام "));
    ASSERT_TRUE(seen(QStringLiteral("addButton")));
    press(QStringLiteral("addButton"));
    ASSERT_TRUE(onRoute(QStringLiteral("/add-ware-screen")));
    fill(QStringLiteral("نام کالا"), QStringLiteral("شیر"));
    fill(QStringLiteral("موجودی اصلی"), QStringLiteral("10"));
    fill(QStringLiteral("قیمت خرید"), QStringLiteral("50000"));
    fill(ItemTools::getSaleFieldLabel(0), QStringLiteral("80000"));
    press(QStringLiteral("افزودن به لیست"));
    ASSERT_TRUE(waitFor([] { return wareNamed(QStringLiteral("شیر")) != nullptr; })) << snacks.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(wareNamed(QStringLiteral("شیر"))->quantity, 10);
    EXPECT_DOUBLE_EQ(wareNamed(QStringLiteral("شیر"))->cost, 50000);

    // ---- a purchase bill: the counterparty picked by a click, 4 bottles; stock rises
    openSection(QStringLiteral("فاکتورها"));
    press(QStringLiteral("خرید"));
    press(QStringLiteral("فاکتور جدید"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddBill")));
    pickCounterparty(QStringLiteral("علی رضایی"));
    tapWare(QStringLiteral("شیر"), 4);
    press(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(waitFor([] { return storedBills().size() == 1; })) << snacks.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(wareNamed(QStringLiteral("شیر"))->quantity, 14) << "a purchase adds to stock";
    {
        const auto bill = storedBills().first();
        EXPECT_EQ(bill->type, QStringLiteral("cost"));
        EXPECT_EQ(bill->customer().fullName().trimmed(), QStringLiteral("علی رضایی"));
        ASSERT_EQ(bill->purchases.size(), 1);
        EXPECT_DOUBLE_EQ(bill->purchases.first().quantity, 4);
        EXPECT_DOUBLE_EQ(bill->purchasesSum(), 200000);
    }

    // ---- a sale bill of 3 bottles, paid in cash; stock falls
    openSection(QStringLiteral("فاکتورها"));
    press(QStringLiteral("فروش"));
    press(QStringLiteral("فاکتور جدید"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddBill")));
    pickCounterparty(QStringLiteral("سارا نوری"));
    tapWare(QStringLiteral("شیر"), 3);
    press(QStringLiteral("پرداخت جدید"));
    ASSERT_TRUE(seen(QStringLiteral("میزان پرداخت")));
    press(QStringLiteral("نقدی"));
    press(QStringLiteral("افزودن به فاکتور"));
    ASSERT_TRUE(waitFor([] { return !find(QStringLiteral("میزان پرداخت")); }));
    press(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(waitFor([] { return storedBills().size() == 2; })) << snacks.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(wareNamed(QStringLiteral("شیر"))->quantity, 11) << "a sale takes from stock";

    // ---- a return of one bottle of that sale; stock moves back
    openSection(QStringLiteral("فاکتورها"));
    press(QStringLiteral("فروش"));
    press(QStringLiteral("فاکتور جدید"));
    ASSERT_TRUE(onRoute(QStringLiteral("/AddBill")));
    {
        // The switch itself: a click on its box.
        auto *box = qobject_cast<QCheckBox *>(find(QStringLiteral("returnSwitch")));
        ASSERT_NE(box, nullptr);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        click(box, Qt::LeftButton, indicator.center());
        ASSERT_TRUE(box->isChecked());
    }
    pickCounterparty(QStringLiteral("سارا نوری"));
    tapWare(QStringLiteral("شیر"), 1);
    press(QStringLiteral("ذخیره فاکتور"));
    ASSERT_TRUE(waitFor([] { return storedBills().size() == 3; })) << snacks.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(wareNamed(QStringLiteral("شیر"))->quantity, 12) << "a sale's return gives back to stock";

    // The sale list's figures: two final bills, balance 240,000 - 240,000 paid - 80,000 returned.
    openSection(QStringLiteral("فاکتورها"));
    press(QStringLiteral("فروش"));
    EXPECT_TRUE(seen(QStringLiteral("فاکتورهای فروش")));
    {
        auto figure = [](int i) {
            auto *label = qobject_cast<QLabel *>(find(QStringLiteral("figure%1").arg(i)));
            return label ? walk::seenText(label->text()) : QString();
        };
        EXPECT_EQ(figure(0), QStringLiteral("۲")) << "the sale and its return are the final bills";
        EXPECT_EQ(figure(1), QStringLiteral("۰")) << "no pre-bill";
        EXPECT_EQ(figure(2), utils::addSeparator(-80000)) << "240,000 sold and paid, 80,000 returned";
    }

    // ---- an expense and an income
    openSection(QStringLiteral("هزینه و درآمد فرعی"));
    press(QStringLiteral("addExpense"));
    ASSERT_TRUE(seen(QStringLiteral("expenseAmount")));
    press(QStringLiteral("خرید"));
    fill(QStringLiteral("expenseAmount"), QStringLiteral("30000"));
    press(QStringLiteral("افزودن به لیست"));
    ASSERT_TRUE(waitFor([] { return YurnBoxes::getExpenses().length() == 1u; })) << snacks.join(" | ").toStdString();
    press(QStringLiteral("addExpense"));
    ASSERT_TRUE(seen(QStringLiteral("expenseAmount")));
    press(QStringLiteral("فروش"));
    {
        auto *sale = qobject_cast<QAbstractButton *>(find(QStringLiteral("فروش")));
        ASSERT_NE(sale, nullptr);
        EXPECT_TRUE(sale->isChecked()) << "the switch shows the income chosen";
        auto *cost = qobject_cast<QAbstractButton *>(find(QStringLiteral("خرید")));
        ASSERT_NE(cost, nullptr);
        EXPECT_FALSE(cost->isChecked());
    }
    EXPECT_TRUE(seen(QStringLiteral("افزودن درآمد"))) << "the dialog is titled for an income";
    fill(QStringLiteral("expenseAmount"), QStringLiteral("45000"));
    {
        auto *amount = qobject_cast<QLineEdit *>(find(QStringLiteral("expenseAmount")));
        ASSERT_NE(amount, nullptr);
        const QRect cursor = amount->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_GT(cursor.left(), amount->width() / 2) << "the amount stands at the right";
        auto *description = amount->window()->findChild<QPlainTextEdit *>();
        ASSERT_NE(description, nullptr);
        typeText(description, QStringLiteral("123"));
        EXPECT_GT(description->cursorRect().left(), description->viewport()->width() / 2)
            << "the description is written from the right";
    }
    press(QStringLiteral("افزودن به لیست"));
    ASSERT_TRUE(waitFor([] { return YurnBoxes::getExpenses().length() == 2u; })) << snacks.join(" | ").toStdString();
    {
        int incomes = 0, expenses = 0;
        for (const auto &e : YurnBoxes::getExpenses().values())
            (e->isSalePayment() ? incomes : expenses) += 1;
        EXPECT_EQ(incomes, 1);
        EXPECT_EQ(expenses, 1);
    }

    // ---- today's analytics, checked against what was entered
    openSection(QStringLiteral("آنالیز"));
    ASSERT_TRUE(seen(QStringLiteral("امروز")));
    press(QStringLiteral("امروز"));
    ASSERT_TRUE(seen(QStringLiteral("فاکتورهای فروش قطعی:")));
    EXPECT_EQ(figureOf(QStringLiteral("فاکتورهای فروش قطعی:")), utils::addSeparator(240000));
    EXPECT_EQ(figureOf(QStringLiteral("فاکتورهای خرید قطعی:")), utils::addSeparator(200000));
    EXPECT_EQ(figureOf(QStringLiteral("هزینه‌های متفرقه (جاری):")), utils::addSeparator(30000));
    // The till: the sale bill's 240,000 paid in cash and the 45,000 income (the return
    // was not paid back).
    EXPECT_EQ(figureOf(QStringLiteral("وجه نقد (صندوق):")), utils::addSeparator(240000 + 45000));
    {
        const auto returns = startingWith(QStringLiteral("برگشتی از فروش ("));
        ASSERT_FALSE(returns.isEmpty());
        EXPECT_EQ(figureOf(qobject_cast<QLabel *>(returns.first())->text()), QStringLiteral("-") + utils::addSeparator(80000));
    }
    // The income (45,000) is kept as a sale payment; the screen's income line comes with
    // the analytics rework, so it is checked here by its stored value.
    {
        double income = 0;
        for (const auto &e : YurnBoxes::getExpenses().values())
            if (e->isSalePayment())
                income += std::abs(e->amount);
        EXPECT_DOUBLE_EQ(income, 45000);
    }

    // ---- a catalogue and a label sheet from the print screen
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    PrintScreen::setFolderChooser([&](std::function<void(std::optional<QString>)> answer) {
        answer(shared.path());
    });
    openSection(QStringLiteral("لیست مواد خام "));
    ASSERT_TRUE(seen(QStringLiteral("printButton")));
    {
        // Marking with a mouse: the screen says how; Ctrl+click marks, a click on the mark
        // takes it off again.
        EXPECT_NE(find(QStringLiteral("selectionHint")), nullptr) << "the screen tells how to mark";
        auto *wares = qobject_cast<QAbstractItemView *>(find(QStringLiteral("recordListView")));
        ASSERT_NE(wares, nullptr);
        auto *delegate = qobject_cast<RecordDelegate *>(wares->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        const QModelIndex milk = wares->model()->index(0, 0);
        walk::click(wares->viewport(), Qt::LeftButton, wares->visualRect(milk).center(), Qt::ControlModifier);
        EXPECT_TRUE(milk.data(RecordListModel::SelectedRole).toBool()) << "Ctrl+click marks the ware";
        const QRect mark = RecordDelegate::markRect(wares->visualRect(milk), delegate->isGrid());
        walk::click(wares->viewport(), Qt::LeftButton, mark.center());
        EXPECT_FALSE(milk.data(RecordListModel::SelectedRole).toBool()) << "a click on the mark unmarks it";
        walk::click(wares->viewport(), Qt::LeftButton, mark.center());
        EXPECT_TRUE(milk.data(RecordListModel::SelectedRole).toBool()) << "a click on the mark marks it";
        walk::click(wares->viewport(), Qt::LeftButton, mark.center());
        ASSERT_FALSE(milk.data(RecordListModel::SelectedRole).toBool());
    }
    press(QStringLiteral("printButton"));
    ASSERT_TRUE(onRoute(QStringLiteral("/print-screen")));
    for (const QString &kind : {QStringLiteral("کاتالوگ"), QStringLiteral("بلیط")}) {
        SCOPED_TRACE(kind.toStdString());
        ASSERT_TRUE(seen(kind));
        press(kind);
        const int before = int(QDir(shared.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        press(QStringLiteral("اشتراک‌گذاری"));
        ASSERT_TRUE(waitFor([&] {
            return QDir(shared.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() > before;
        }, 20000)) << snacks.join(" | ").toStdString();
        const QFileInfoList pdfs = QDir(shared.path()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        ASSERT_FALSE(pdfs.isEmpty());
        EXPECT_GE(drawnPages(pdfs.first().absoluteFilePath()), 1) << "the document shows its wares";
        // The next one gets a name of its own.
        fill(QStringLiteral("نام فایل خروجی"), QStringLiteral("label-sheet"));
    }
    PrintScreen::setFolderChooser({});
    back();

    // ---- a full backup, restored into a second, empty store
    QTemporaryDir backups;
    ASSERT_TRUE(backups.isValid());
    BackupScreen::setFolderPicker([&](QWidget *, std::function<void(std::optional<QString>)> answer) {
        answer(backups.path());
    });
    openSection(QStringLiteral("فاکتورها")); // back on the home screen
    press(QStringLiteral("\u2630"));
    press(QStringLiteral("پشتیبان‌گیری و اشتراک‌گذاری"));
    ASSERT_TRUE(onRoute(QStringLiteral("backup-screen")));
    press(QStringLiteral("chooseFolder"));
    pressNear(QStringLiteral("پشتیبان‌گیری کامل"), QStringLiteral("پشتیبان‌گیری"));
    ASSERT_TRUE(waitFor([&] { return said(QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !")); }, 20000))
        << snacks.join(" | ").toStdString();
    ASSERT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 1);
    const QString archive = QDir(backups.path()).entryInfoList(QDir::Files).first().absoluteFilePath();
    BackupScreen::setFolderPicker({});

    // ---- leaving from the log-in screen: asked, and backed up as the shop record says
    {
        // The switch itself: a click on its box.
        auto *box = qobject_cast<QCheckBox *>(find(QStringLiteral("پشتیبان‌گیری اتوماتیک در موقع خروج از برنامه")));
        ASSERT_NE(box, nullptr);
        reveal(box);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        click(box, Qt::LeftButton, indicator.center());
        ASSERT_TRUE(box->isChecked());
    }
    ASSERT_TRUE(waitFor([] {
        const auto shop = YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey));
        return shop && shop->backupOnExit.value_or(false);
    }));
    openSection(QStringLiteral("فاکتورها"));
    logOut();
    window->windowHandle()->close(); // the window's close button
    ASSERT_TRUE(seen(QStringLiteral("آیا از بستن برنامه مطمئن هستید؟"))) << "closing from the log-in screen asks first";
    EXPECT_TRUE(window->isVisible());
    press(QStringLiteral("بله"));
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }, 20000)) << g_snacks.join(" | ").toStdString();
    EXPECT_EQ(QDir(backups.path()).entryList({QStringLiteral("*-database.vcqsv")}, QDir::Files).size(), 1)
        << "the exit backup is written";
    const QString firstHome = *Address::documentsDirectory();

    // The second machine: a fresh store of its own.
    window.reset();
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StartUp::shutdown();
    AppProviders::reset();
    // The first home folder is gone: nothing of the first machine is left to borrow from.
    ASSERT_TRUE(QDir(firstHome).removeRecursively());
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    Address::setBaseFolders(Address::BaseFolders{second.filePath(QStringLiteral("documents")),
                                                 second.filePath(QStringLiteral("downloads"))});
    StartUp secondStart;
    secondStart.setAdapterRegistration(&testing_store::registerAdapters);
    ASSERT_TRUE(secondStart.run()) << secondStart.stopMessageEnglish().toStdString();
    ASSERT_TRUE(YurnBoxes::getBills().isEmpty());
    window = std::make_unique<MainWindow>();
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->navigator()->open(StartUp::initialRoute());
    chooseMainProgram();
    LoadBackupScreen::setFilePicker([&](QWidget *, std::function<void(std::optional<QString>)> answer) { answer(archive); });
    press(QStringLiteral("\u2630"));
    press(QStringLiteral("پشتیبان‌گیری و اشتراک‌گذاری"));
    ASSERT_TRUE(onRoute(QStringLiteral("backup-screen")));
    pressNear(QStringLiteral("بارگذاری فایل پشتیبان"), QStringLiteral("انتخاب"));
    ASSERT_TRUE(onRoute(QStringLiteral("load-backup-screen")));
    press(QStringLiteral("انتخاب فایل"));
    // The archive is read: its records are previewed kind by kind.
    // The archive is read when the previewed kind shows a count above zero (in Persian
    // digits, as the screen writes it).
    auto previewCounts = [&] {
        QStringList out;
        for (QWidget *w : startingWith(QStringLiteral("تعداد: ")))
            out << walk::seenText(qobject_cast<QLabel *>(w)->text());
        return out;
    };
    ASSERT_TRUE(waitFor([&] {
        for (const QString &c : previewCounts())
            if (utils::toLatinDigits(c.mid(QStringLiteral("تعداد: ").size())).toInt() > 0)
                return true;
        return false;
    }, 20000)) << "the archive is read: " << previewCounts().join(QStringLiteral(" | ")).toStdString();
    press(QStringLiteral("تایید و بارگیری"));
    ASSERT_TRUE(waitFor([] { return YurnBoxes::getBills().length() == 3u; }, 20000)) << snacks.join(" | ").toStdString();
    LoadBackupScreen::setFilePicker({});
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 2u);
    EXPECT_EQ(YurnBoxes::getExpenses().length(), 2u);
    ASSERT_NE(wareNamed(QStringLiteral("شیر")), nullptr);
    EXPECT_DOUBLE_EQ(wareNamed(QStringLiteral("شیر"))->quantity, 12) << "the stock comes as it was";

    // The customer's picture came with the archive and shows on this machine.
    {
        std::optional<QString> picture;
        for (const auto &c : YurnBoxes::getCustomers().values())
            if (c && c->name == QStringLiteral("سارا"))
                picture = c->image;
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->startsWith(firstHome)) << picture->toStdString();
        EXPECT_TRUE(QFileInfo::exists(QDir(*Address::customersImage()).filePath(QFileInfo(*picture).fileName())));
    }
    if (waitFor([] { return shownRoute() == QStringLiteral("/choose-user-screen"); }, 1500))
        logIn(QStringLiteral("مریم"), QStringLiteral("1234"));
    openSection(QStringLiteral("مشتری‌ها"));
    pressRow(QStringLiteral("سارا نوری"));
    ASSERT_TRUE(seen(QStringLiteral("نام خانوادگی:")));
    EXPECT_FALSE(seen(QStringLiteral("بارگذاری تصویر با مشکل مواجه شده است"), 500)) << "the picture reads";
}
