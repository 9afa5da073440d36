// The bill screens and the other expenses driven offscreen: the editor with its picker,
// dialogs, leave question and save; quick add; the list with its figures, details and
// deletion; the other expenses.
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QLabel>
#include <QMenu>
#include <random>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QWindow>
#include <QAbstractButton>

#include "../shell_fixture.h"
#include "window_input.h"
#include "painted_text.h"
#include "typed_lines.h"
#include "constants/bidi_text.h"
#include "bill_fixture.h"
#include "box/held_values.h"
#include "registry/yurn.h"
#include "common/widgets/action_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_alert.h"
#include "common/txt/invoice_text_builder.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "common/widgets/custom_dialog.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "common/widgets/drop_list_model.h"
#include "models/record_id.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/bill_screen/add_bill_screen.h"
#include "screens/bill_screen/add_purchase_screen.h"
#include "screens/bill_screen/bill_list_screen.h"
#include "screens/bill_screen/panels/bill_dialogs.h"
#include "screens/bill_screen/panels/bill_panels.h"
#include "screens/bill_screen/parts/bill_parts.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_lines.h"
#include "constants/translators.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/bill_screen/widgets/card_list.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"
#include "screens/other_expenses_screen/panels/expense_panels.h"
#include "screens/other_expenses_screen/services/expense_tools.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "window_input.h"

using namespace bill_fixture;

namespace {

class BillsScreenTest : public shell_test::ShellTest {
protected:
    template <class T>
    T *visible()
    {
        testing_store::drainEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        T *found = nullptr;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                found = t;
        return found;
    }
    void denyForActiveUser(const QString &action)
    {
        auto shop = std::make_shared<Shop>();
        shop->userTypes = QList<QVariantMap>{{{QStringLiteral("name"), QStringLiteral("seller")},
                                              {QStringLiteral("routes"), QStringList{action}}}};
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        auto staff = std::make_shared<User>();
        staff->userId = QStringLiteral("s1");
        staff->name = QStringLiteral("Sara");
        staff->userType = QStringLiteral("seller");
        YurnBoxes::getUsers().put(staff->userId.toStdString(), staff);
        AppProviders::user().activeUser = *staff;
    }
    // Clicks the editor's line card named `name` and gives the line dialog it opens.
    static WareToBillPanel *openLine(AddBill *editor, const QString &name)
    {
        walk::clickRow(walk::findRow(name, editor->lines()));
        WareToBillPanel *panel = nullptr;
        walk::waitFor([&] {
            for (auto *p : editor->window()->findChildren<WareToBillPanel *>())
                if (p->dialog()->isVisible())
                    panel = p;
            return panel != nullptr;
        });
        return panel;
    }
    std::shared_ptr<Bill> storeBill(Bill b)
    {
        BillTools::saveBill(b);
        return YurnBoxes::getBills().get(b.billId.toStdString());
    }
};

} // namespace

TEST_F(BillsScreenTest, NewBillFromTheSaleListPicksSavesAndCloses)
{
    auto milk = storeWare(QStringLiteral("شیر"), 10, 4000, 6000.0);
    navigator().open(QStringLiteral("/home-screen"));
    QVariantMap args;
    args.insert(QStringLiteral("type"), QStringLiteral("sale"));
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleText(), QStringLiteral("فاکتور فروش"));
    ASSERT_TRUE(editor->picker()->isVisible());
    ASSERT_EQ(editor->picker()->tileNames(), QStringList{QStringLiteral("شیر")});
    editor->picker()->tapTile(0);
    editor->picker()->tapTile(0);
    ASSERT_EQ(editor->state()->lines().size(), 1);
    EXPECT_DOUBLE_EQ(editor->state()->lines()[0].quantity, 2);
    EXPECT_DOUBLE_EQ(editor->state()->lines()[0].price, 6000); // sale price on a sale bill
    EXPECT_EQ(editor->lines()->list()->rowCountShown(), 1);
    EXPECT_EQ(editor->summaryRows().first().second, utils::addSeparator(12000));

    editor->saveBill();
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("طرف حساب مشخص نشده است")));
    EXPECT_TRUE(BillTools::storedBills().empty());

    editor->state()->setCustomer(customer(QStringLiteral("Ali")));
    const int depth = nav->depth();
    editor->saveBill();
    testing_store::drainEvents();
    ASSERT_EQ(BillTools::storedBills().size(), 1u);
    EXPECT_DOUBLE_EQ(stock(milk), 8);
    EXPECT_EQ(nav->depth(), depth - 1);
}

TEST_F(BillsScreenTest, LeaveQuestionAndNoKeepsTheStoredBill)
{
    auto milk = storeWare(QStringLiteral("شیر"), 10);
    Bill b = bill(QStringLiteral("cost"), {line(QStringLiteral("شیر"), 5)});
    b.user = customer(QStringLiteral("Ali"));
    auto stored = storeBill(b);
    ASSERT_DOUBLE_EQ(stock(milk), 15);
    navigator().open(QStringLiteral("/billListScreen"));
    QVariantMap args;
    args.insert(QStringLiteral("oldBill"), QVariant::fromValue(*stored));
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->lines()->refreshButton()->isVisible());
    EXPECT_TRUE(editor->willPop()); // untouched: leaves at once

    editor->state()->lines()[0].quantity = 9;
    editor->state()->notifyChanged();
    EXPECT_FALSE(editor->willPop());
    auto *alert = visible<CustomAlert>();
    ASSERT_NE(alert, nullptr);
    alert->noButton()->click();
    testing_store::drainEvents();
    EXPECT_DOUBLE_EQ(YurnBoxes::getBills().get(b.billId.toStdString())->purchases[0].quantity, 5);
    EXPECT_DOUBLE_EQ(stock(milk), 15);
}

TEST_F(BillsScreenTest, NumberDialogStaysOpenWithoutANumber)
{
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"));
    ASSERT_NE(editor, nullptr);
    editor->openNumberDialog();
    auto *dialog = visible<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *numbers = dialog->findChild<BillNumberDialog *>();
    ASSERT_NE(numbers, nullptr);
    // Letters are refused as they are typed, with the reason under the field; an
    // emptied field keeps the dialog open.
    QLineEdit *field = numbers->field();
    walk::click(field);
    walk::key(field, Qt::Key_A, Qt::ControlModifier);
    walk::key(field, Qt::Key_Delete);
    walk::typeText(field, QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QString());
    auto *note = dialog->findChild<QLabel *>(QStringLiteral("numberNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("عدد نیست"))) << note->text().toStdString();
    numbers->confirm();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(numbers->messageLabel()->isHidden());
    // A bill number is whole: the point is refused aloud, the digits before it stay, and
    // the digit after it does not land: 12.6 never becomes 126.
    walk::typeText(field, QStringLiteral("12.6"));
    EXPECT_EQ(field->text(), QStringLiteral("۱۲"));
    note = dialog->findChild<QLabel *>(QStringLiteral("numberNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("عدد صحیح"))) << note->text().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    walk::key(field, Qt::Key_A, Qt::ControlModifier);
    walk::typeKeys(field, QStringLiteral("126"));
    EXPECT_EQ(field->text(), QStringLiteral("۱۲۶"));
    numbers->confirm();
    EXPECT_EQ(editor->state()->billNumber(), 126);
}

TEST_F(BillsScreenTest, TypeChangeAsksFirst)
{
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->state()->billType(), QStringLiteral("cost"));
    editor->askTypeChange(1);
    auto *alert = visible<CustomAlert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(editor->state()->billType(), QStringLiteral("cost"));
    alert->yesButton()->click();
    testing_store::drainEvents();
    EXPECT_EQ(editor->state()->billType(), QStringLiteral("sale"));
    EXPECT_EQ(editor->titleText(), QStringLiteral("فاکتور فروش"));

    // The title follows the switches as they are ticked through the window.
    auto *title = editor->findChild<QLabel *>(QStringLiteral("billTitle"));
    ASSERT_NE(title, nullptr);
    const std::vector<std::pair<QString, QString>> steps{
        {QStringLiteral("returnSwitch"), QStringLiteral("فاکتور فروش برگشتی")},
        {QStringLiteral("preBillSwitch"), QStringLiteral("پیش‌فاکتور فروش برگشتی")},
        {QStringLiteral("returnSwitch"), QStringLiteral("پیش‌فاکتور فروش")},
    };
    for (const auto &[name, shown] : steps) {
        auto *box = editor->findChild<QCheckBox *>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        const bool was = box->isChecked();
        // the switch itself: a click on its box
        QStyleOptionButton option;
        option.initFrom(box);
        walk::click(box, Qt::LeftButton,
                    box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
        testing_store::drainEvents();
        ASSERT_NE(box->isChecked(), was) << "the click did not reach " << name.toStdString();
        EXPECT_EQ(title->text(), shown) << name.toStdString();
    }
}

// The customer box of the bill editor shows a typed name as typed, markup as letters, and
// wraps it between its words at any width it is given, never inside "</i>".
TEST_F(BillsScreenTest, CustomerBoxShowsTheNameAsTypedWrappedBetweenWords)
{
    const QString typed = QStringLiteral("Dairy <i>Co</i> & Sons");
    const User dairy = customer(QStringLiteral("Dairy <i>Co</i>"), QStringLiteral("& Sons"));
    ASSERT_EQ(dairy.fullName(), typed);
    QVariantMap args{{QStringLiteral("type"), QStringLiteral("sale")}, {QStringLiteral("oldCustomer"), QVariant::fromValue(dairy)}};
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args, QSize(400, 800));
    ASSERT_NE(editor, nullptr);
    auto *name = editor->findChild<QLabel *>(QStringLiteral("holderLineName"));
    ASSERT_NE(name, nullptr);
    QTRY_VERIFY(name->isVisible());
    EXPECT_EQ(BidiText::withoutShownMarks(name->text()), typed);

    // Read off what the label paints: on one line it reads left to right as typed; over
    // several it breaks between words, each line reading as typed.
    const auto misread = [&] {
        QStringList read;
        for (const QString &line : painted_text::lines(name))
            read << line.trimmed();
        return typed_lines::nameMisread(typed, read);
    };
    EXPECT_EQ(misread(), QString()) << "at the window's width";
    const QFontMetricsF metrics(name->font());
    int wrapped = 0;
    for (int width = int(metrics.horizontalAdvance(QStringLiteral("<i>Co</i>"))) + 2;
         width <= int(metrics.horizontalAdvance(typed)) + 4; ++width) {
        name->setFixedWidth(width);
        name->resize(width, name->heightForWidth(width));
        wrapped += painted_text::lines(name).size() > 1;
        EXPECT_EQ(misread(), QString()) << "in " << width << " px: " << painted_text::lines(name).join(QLatin1Char('|')).toStdString();
    }
    EXPECT_GT(wrapped, 0);
}

TEST_F(BillsScreenTest, QuickAddCountsAndHandsTheLinesToTheEditor)
{
    storeWare(QStringLiteral("شکر"), 0, 2000);
    storeItem(QStringLiteral("کیک"), 30000);
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"));
    ASSERT_NE(editor, nullptr);
    editor->openQuickAdd();
    testing_store::drainEvents();
    auto *quick = qobject_cast<AddPurchaseScreen *>(nav->currentPage()->screen());
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->isCostBill());
    for (int i = 0; i < 3; ++i)
        quick->picker()->tapTile(0);
    quick->picker()->setShowsItems(true);
    quick->picker()->tapTile(0);
    EXPECT_EQ(quick->confirmText(), QStringLiteral("افزودن به فاکتور (۴)"));
    // back with picks asks; the close mark keeps the screen
    EXPECT_FALSE(quick->willPop());
    auto *alert = visible<CustomAlert>();
    ASSERT_NE(alert, nullptr);
    alert->yesButton()->click();
    testing_store::drainEvents();
    ASSERT_EQ(editor->state()->lines().size(), 2);
    EXPECT_DOUBLE_EQ(editor->state()->lines()[0].quantity, 3);
    EXPECT_DOUBLE_EQ(editor->state()->lines()[1].quantity, 1);
}

// The quick pick screen has the way back in its head, at 1280 and 400 px: without picks
// it leads back to the bill at once, with picks it asks first, as Escape does.
TEST_F(BillsScreenTest, QuickAddHasItsWayBack)
{
    storeWare(QStringLiteral("شکر"), 0, 2000);
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        nav.reset();
        navigator(size).open(QStringLiteral("/home-screen"));
        auto *editor = open<AddBill>(QStringLiteral("/AddBill"), {}, size);
        ASSERT_NE(editor, nullptr);
        walk::clickText(QStringLiteral("افزودن کالا"), editor);
        testing_store::drainEvents();
        auto *quick = qobject_cast<AddPurchaseScreen *>(nav->currentPage()->screen());
        ASSERT_NE(quick, nullptr);
        QWidget *back = walk::find(QStringLiteral("برگشت"), quick);
        ASSERT_TRUE(back) << "the quick pick screen has no way back";
        quick->picker()->tapTile(0);
        walk::click(back);
        auto *alert = visible<CustomAlert>();
        ASSERT_NE(alert, nullptr) << "the picks were not asked about";
        alert->yesButton()->click();
        testing_store::drainEvents();
        EXPECT_EQ(nav->currentPage()->screen(), editor);
        EXPECT_EQ(editor->state()->lines().size(), 1);
        walk::clickText(QStringLiteral("افزودن کالا"), editor);
        testing_store::drainEvents();
        quick = qobject_cast<AddPurchaseScreen *>(nav->currentPage()->screen());
        ASSERT_NE(quick, nullptr);
        walk::clickText(QStringLiteral("برگشت"), quick);
        testing_store::drainEvents();
        EXPECT_EQ(nav->currentPage()->screen(), editor) << "without picks the arrow leads straight back";
    }
}

// Two clicks at one place on a picking tile pick that ware twice: a picked tile shows its
// count and its edit mark on itself, and no tile moves, in the quick pick screen and in
// the editor's own picker.
TEST_F(BillsScreenTest, PickedTilesStayWhereTheyAreSoASecondClickPicksAgain)
{
    for (const QString name : {QStringLiteral("آب معدنی"), QStringLiteral("بستنی"), QStringLiteral("چای"),
                               QStringLiteral("شکر"), QStringLiteral("قهوه"), QStringLiteral("کیک"),
                               QStringLiteral("نان"), QStringLiteral("یخ")})
        storeWare(name, 0, 2000);
    auto *editor = open<AddBill>(QStringLiteral("/AddBill"));
    ASSERT_NE(editor, nullptr);
    // The tiles' places in the window, by name.
    auto places = [](BillItemPicker *picker) {
        testing_store::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMap<QString, QRect> out;
        for (QWidget *tile : picker->findChildren<QWidget *>(QStringLiteral("pickerTile")))
            if (tile->isVisible())
                out.insert(walk::seenText(qobject_cast<QAbstractButton *>(tile)->text()).section(QStringLiteral("  ("), 0, 0),
                           QRect(tile->mapTo(tile->window(), QPoint()), tile->size()));
        return out;
    };
    auto quantityOf = [](const QList<Purchase> &lines, const QString &name) {
        double n = 0;
        for (const Purchase &p : lines)
            if (p.wareName == name)
                n += p.quantity;
        return n;
    };
    auto clickTwiceOn = [&](BillItemPicker *picker, const QString &name) {
        const QMap<QString, QRect> before = places(picker);
        ASSERT_TRUE(before.contains(name)) << QStringList(before.keys()).join(u'|').toStdString();
        QWindow *window = picker->window()->windowHandle();
        const QPoint at = before.value(name).center();
        for (int i = 0; i < 2; ++i) {
            QWidget *hit = picker->window()->childAt(at);
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->objectName(), QStringLiteral("pickerTile")) << "click " << i + 1 << " lands on " << walk::describe(hit).toStdString();
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            const QMap<QString, QRect> after = places(picker);
            for (auto it = before.begin(); it != before.end(); ++it)
                EXPECT_TRUE(after.value(it.key()) == it.value())
                    << it.key().toStdString() << " moved after click " << i + 1 << " from x " << it.value().x() << " to x "
                    << after.value(it.key()).x() << ", width " << it.value().width() << " to " << after.value(it.key()).width();
        }
    };

    walk::clickText(QStringLiteral("افزودن کالا"), editor);
    testing_store::drainEvents();
    auto *quick = qobject_cast<AddPurchaseScreen *>(nav->currentPage()->screen());
    ASSERT_NE(quick, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickTwiceOn(quick->picker(), QStringLiteral("قهوه")));
    EXPECT_DOUBLE_EQ(quantityOf(quick->picked(), QStringLiteral("قهوه")), 2);
    EXPECT_EQ(quick->confirmText(), QStringLiteral("افزودن به فاکتور (۲)"));
    // The edit mark sits on the picked tile.
    QWidget *mark = walk::find(QStringLiteral("pickerEdit"), quick);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parentWidget()->objectName(), QStringLiteral("pickerTile"));
    walk::click(quick->confirmButton());
    testing_store::drainEvents();
    ASSERT_EQ(nav->currentPage()->screen(), editor);

    ASSERT_NO_FATAL_FAILURE(clickTwiceOn(editor->picker(), QStringLiteral("چای")));
    EXPECT_DOUBLE_EQ(quantityOf(editor->state()->lines(), QStringLiteral("چای")), 2);
    EXPECT_DOUBLE_EQ(quantityOf(editor->state()->lines(), QStringLiteral("قهوه")), 2);
}

TEST_F(BillsScreenTest, LineEditorWritesAReturnedLine)
{
    Purchase p = line(QStringLiteral("x"), 2, 10000);
    std::optional<Purchase> got;
    WareToBillPanel panel(p, false, false, [&](const Purchase &l) { got = l; });
    ASSERT_NE(panel.returnSwitch(), nullptr);
    panel.discountField()->setText(QStringLiteral("10"));
    panel.returnSwitch()->setChecked(true);
    EXPECT_EQ(panel.totalLabel()->text(), utils::addSeparator(-18000));
    EXPECT_FALSE(panel.taxField()->isEnabled());
    panel.priceField()->clear();
    panel.savePurchase();
    EXPECT_FALSE(got);
    EXPECT_FALSE(panel.messageLabel()->isHidden());
    panel.priceField()->setText(QStringLiteral("10,000"));
    panel.savePurchase();
    ASSERT_TRUE(got);
    EXPECT_DOUBLE_EQ(got->price, -10000);
    WareToBillPanel purchase(p, true, false, {});
    EXPECT_EQ(purchase.returnSwitch(), nullptr);
    EXPECT_EQ(purchase.taxField(), nullptr);
    EXPECT_EQ(purchase.totalLabel()->text(), utils::addSeparator(20000));
}

// A bill line opened in its dialog shows the price, quantity and discount stored, fraction
// and all, as does a ware picked for it or a sale price chosen; the bill then stores what
// the dialog showed.
TEST_F(BillsScreenTest, ALineDialogShowsAndStoresItsFiguresAsTheyAre)
{
    enum class Act { untouched, quantity, pickWare, salePrice };
    struct Case {
        const char *name;
        const char *currency;
        const char *type;
        double price;     // stored on the line
        Act act;
        const char *shown; // the price field after the act
        double stored, quantity, discount;
    };
    const Case cases[] = {
        {"dollar untouched", "دلار", "sale", 2.75, Act::untouched, "۲.۷۵", 2.75, 1.2345, 12.3456},
        {"dollar quantity changed", "دلار", "sale", 2.75, Act::quantity, "۲.۷۵", 2.75, 3, 12.3456},
        {"dollar ware picked", "دلار", "sale", 2.75, Act::pickWare, "۲.۵", 2.5, 1, 12.3456},
        {"dollar ware picked on a purchase", "دلار", "cost", 2.75, Act::pickWare, "۱.۲۵", 1.25, 1, 0},
        {"dollar sale price", "دلار", "sale", 2.75, Act::salePrice, "۳.۷۵", 3.75, 1, 12.3456},
        {"rial untouched", "ریال", "sale", 12345.5, Act::untouched, "۱۲,۳۴۵.۵", 12345.5, 1.2345, 12.3456},
        {"rial quantity changed", "ریال", "sale", 12345.5, Act::quantity, "۱۲,۳۴۵.۵", 12345.5, 3, 12.3456},
        {"toman untouched", "تومان", "sale", 12345.5, Act::untouched, "۱۲,۳۴۵.۵", 12345.5, 1.2345, 12.3456},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop;
        shop.currency = QString::fromUtf8(c.currency);
        AppProviders::user().getData(shop);
        YurnBoxes::getBills().clear();
        YurnBoxes::getRawWare().clear();
        auto milk = storeWare(QStringLiteral("Milk"), 100, 1, 2.0);
        auto syrup = storeWare(QStringLiteral("Syrup"), 100, 1.25, 2.5);
        syrup->sale2 = 3.75;
        YurnBoxes::getRawWare().put(syrup->wareId.toStdString(), syrup);
        Purchase stored = line(QStringLiteral("Milk"), 1.2345, c.price, milk->wareId);
        if (QLatin1String(c.type) == QLatin1String("sale"))
            stored.discount = 12.3456;
        Bill b = bill(QString::fromLatin1(c.type), {stored});
        b.user = customer(QStringLiteral("Ali"));
        storeBill(b);

        nav.reset();
        navigator().open(QStringLiteral("/billListScreen"));
        QVariantMap args;
        args.insert(QStringLiteral("oldBill"), QVariant::fromValue(*YurnBoxes::getBills().get(b.billId.toStdString())));
        auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args);
        ASSERT_NE(editor, nullptr);
        const walk::ShownRow row = walk::findRow(QStringLiteral("Milk"), editor->lines());
        ASSERT_TRUE(row);
        walk::clickRow(row);
        WareToBillPanel *panel = nullptr;
        ASSERT_TRUE(walk::waitFor([&] {
            for (auto *p : editor->window()->findChildren<WareToBillPanel *>())
                if (p->dialog()->isVisible())
                    panel = p;
            return panel != nullptr;
        }));
        QWidget *dialog = panel->dialog();
        auto *price = walk::findAs<QLineEdit>(QStringLiteral("linePrice"), dialog);
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->text(), c.price == 2.75 ? QStringLiteral("۲.۷۵") : QStringLiteral("۱۲,۳۴۵.۵"));
        QLineEdit *quantity = walk::findAs<CounterTextfield>(QStringLiteral("lineQuantity"), dialog)->lineEdit();
        EXPECT_EQ(quantity->text(), QStringLiteral("۱.۲۳۴۵"));
        if (auto *discount = walk::findAs<CounterTextfield>(QStringLiteral("lineDiscount"), dialog))
            EXPECT_EQ(discount->lineEdit()->text(), QStringLiteral("۱۲.۳۴۵۶"));
        switch (c.act) {
        case Act::untouched:
            break;
        case Act::quantity:
            walk::click(quantity);
            walk::key(quantity, Qt::Key_A, Qt::ControlModifier);
            walk::key(quantity, Qt::Key_Delete);
            walk::typeText(quantity, QStringLiteral("3"));
            break;
        case Act::pickWare:
        case Act::salePrice: {
            QLineEdit *name = walk::findAs<QLineEdit>(QStringLiteral("lineName"), dialog);
            walk::click(name);
            walk::key(name, Qt::Key_A, Qt::ControlModifier);
            walk::key(name, Qt::Key_Delete);
            walk::typeText(name, QStringLiteral("Syr"));
            ASSERT_TRUE(walk::waitFor([&] { return bool(walk::findRow(QStringLiteral("Syrup"))); }));
            walk::clickRow(walk::findRow(QStringLiteral("Syrup")));
            ASSERT_TRUE(walk::waitFor([&] { return name->text() == QStringLiteral("Syrup"); }));
            if (c.act == Act::salePrice) {
                EXPECT_EQ(price->text(), QStringLiteral("۲.۵"));
                const QString label = ItemTools::getSaleFieldLabel(1) + QStringLiteral(": ");
                QPushButton *chip = nullptr;
                for (auto *b : dialog->findChildren<QPushButton *>())
                    if (b->isVisible() && b->text().startsWith(label))
                        chip = b;
                ASSERT_NE(chip, nullptr);
                walk::click(chip);
            }
            break;
        }
        }
        EXPECT_EQ(price->text(), QString::fromUtf8(c.shown));
        walk::clickText(QStringLiteral("saveLine"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return !dialog->isVisible(); }));
        ASSERT_EQ(editor->state()->lines().size(), 1);
        const Purchase &held = editor->state()->lines()[0];
        EXPECT_DOUBLE_EQ(held.price, c.stored);
        EXPECT_DOUBLE_EQ(held.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(held.discount, c.discount);

        walk::clickText(QStringLiteral("saveBill"), editor);
        ASSERT_TRUE(walk::waitFor([&] {
            const auto saved = YurnBoxes::getBills().get(b.billId.toStdString());
            return saved && saved->purchases.size() == 1 && saved->purchases[0].modifiedDate == held.modifiedDate;
        }));
        const Purchase saved = YurnBoxes::getBills().get(b.billId.toStdString())->purchases[0];
        EXPECT_DOUBLE_EQ(saved.price, c.stored);
        EXPECT_DOUBLE_EQ(saved.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(saved.discount, c.discount);
        EXPECT_EQ(saved.wareId, c.act == Act::pickWare || c.act == Act::salePrice ? syrup->wareId : milk->wareId);
    }
}

TEST_F(BillsScreenTest, ListFiguresChipsDetailsAndDeletion)
{
    auto milk = storeWare(QStringLiteral("شیر"), 10);
    Bill sale = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 5, 1000)});
    sale.user = customer(QStringLiteral("Ali"));
    sale.billNumber = 1;
    storeBill(sale);
    Bill pre = bill(std::nullopt, {line(QStringLiteral("x"), 1, 700)}, false, true); // no type: a sale
    pre.billNumber = 2;
    storeBill(pre);
    Bill ret = bill(QStringLiteral("sale"), {line(QStringLiteral("y"), 1, 2000)}, true);
    ret.billNumber = 3;
    storeBill(ret);
    storeBill(bill(QStringLiteral("cost"), {line(QStringLiteral("z"), 1, 99)}));
    ASSERT_DOUBLE_EQ(stock(milk), 5);

    auto *screen = open<BillListScreen>(QStringLiteral("/billListScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->figureTexts(),
              (QStringList{QStringLiteral("۲"), QStringLiteral("۱"), utils::addSeparator(5000 - 2000)}));
    EXPECT_EQ(screen->shownBills().size(), 3u);
    screen->setViewFilter(4);
    EXPECT_EQ(screen->shownBills().size(), 1u);
    screen->setViewFilter(2);
    ASSERT_EQ(screen->shownBills().size(), 1u);
    EXPECT_EQ(screen->shownBills()[0]->billNumber, 2);
    screen->setBillType(QStringLiteral("cost"));
    EXPECT_EQ(screen->viewFilter(), 0);
    EXPECT_EQ(screen->shownBills().size(), 1u);
    screen->setBillType(QStringLiteral("sale"));
    screen->setSearch(QStringLiteral("ali"));
    ASSERT_EQ(screen->shownBills().size(), 1u);

    // desktop: the details beside the list; delete with the stock given back
    screen->tapRow(0);
    ASSERT_NE(screen->infoPanel(), nullptr);
    EXPECT_TRUE(screen->infoPanel()->typeLine().startsWith(QStringLiteral("فروش")));
    DeleteBillDialog *dialog = screen->infoPanel()->remove();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->restoreBox(), nullptr);
    EXPECT_EQ(dialog->restoreBox()->text(), QStringLiteral("کالاهای فروخته شده به انبار برگردد"));
    dialog->deleteButton()->click();
    testing_store::drainEvents();
    EXPECT_DOUBLE_EQ(stock(milk), 10);
    EXPECT_FALSE(YurnBoxes::getBills().get(sale.billId.toStdString()));
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فاکتور حذف شد!")));
    EXPECT_EQ(screen->infoPanel(), nullptr);
}

// Deleting a bill asks, in the box that undoes its stock move, for that move: a sale's
// wares come back, a purchase's go, and a return's the other way. The box ticked, the
// stock is as before the bill.
TEST_F(BillsScreenTest, DeletingABillAsksToUndoItsOwnStockMove)
{
    struct Case {
        const char *type;
        bool returned;
        QString asks;
    };
    const Case cases[] = {
        {"sale", false, QStringLiteral("کالاهای فروخته شده به انبار برگردد")},
        {"sale", true, QStringLiteral("کالاهای برگشتی از انبار کم شود")},
        {"cost", false, QStringLiteral("کالاهای فاکتور از انبار کم شود")},
        {"cost", true, QStringLiteral("کالاهای برگشتی به انبار برگردد")},
    };
    auto milk = storeWare(QStringLiteral("شیر"), 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.returned ? " return" : ""));
        Bill b = bill(QString::fromLatin1(c.type), {line(QStringLiteral("شیر"), 4, 1000)}, c.returned);
        b.user = customer(QStringLiteral("Ali"));
        storeBill(b);
        ASSERT_NE(stock(milk), 10) << "the bill moved no stock";

        auto *screen = open<BillListScreen>(QStringLiteral("/billListScreen"));
        ASSERT_NE(screen, nullptr);
        walk::clickText(QStringLiteral("typeChip_") + QString::fromLatin1(c.type), screen);
        const walk::ShownRow row = walk::findRow(QStringLiteral("Ali"), screen);
        ASSERT_TRUE(row);
        walk::clickRow(row);
        walk::clickText(QStringLiteral("billInfoDelete"), screen);
        auto *box = walk::findAs<QCheckBox>(QStringLiteral("restoreInventory"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.asks);
        EXPECT_TRUE(box->isChecked());
        walk::clickText(QStringLiteral("confirmDelete"));
        ASSERT_TRUE(walk::waitFor([&] { return !YurnBoxes::getBills().get(b.billId.toStdString()); }));
        EXPECT_DOUBLE_EQ(stock(milk), 10);
        nav->pop();
        testing_store::drainEvents();
    }
}

// The list opened on a store whose bills lie in their stored bytes (as after a start)
// shows their figures and tiles without leaving a decoded copy of every bill in the box;
// a bill is read whole only for its details, and a change made since is shown.
TEST_F(BillsScreenTest, ListOpensWithoutDecodingEveryBillAndFollowsChanges)
{
    for (int n = 1; n <= 40; ++n) {
        Bill b = bill(n % 4 ? QStringLiteral("sale") : QStringLiteral("cost"), {line(QStringLiteral("شیر"), 1, 1000 * n)});
        b.billNumber = n;
        b.user = customer(QStringLiteral("Ali %1").arg(n));
        b.modifiedDate = DateTimes::local(2026, 3, 1, 8, n);
        YurnBoxes::getBills().put(b.billId.toStdString(), std::make_shared<Bill>(b));
    }
    testing_store::drainEvents();
    YurnBoxes::getBills().close();
    yurn::Yurn::openBox<Bill>(YurnBoxes::billDb, storeFolder().toStdString());
    const auto decoded = [] {
        int n = 0;
        yurn::forEachHeld(YurnBoxes::getBills().raw(), [&](const yurn::Key &, const yurn::HeldValue &held) {
            n += held.decoded ? 1 : 0;
            return true;
        });
        return n;
    };

    auto *screen = open<BillListScreen>(QStringLiteral("/billListScreen"), {}, QSize(700, 800));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    testing_store::drainEvents();
    EXPECT_EQ(decoded(), 0) << "the list reads its rows from the bills' bytes";
    // 30 sale bills of 1000 × n, n not a multiple of 4.
    double sum = 0;
    for (int n = 1; n <= 40; ++n)
        sum += n % 4 ? 1000 * n : 0;
    EXPECT_EQ(screen->figureTexts(), (QStringList{QStringLiteral("۳۰"), QStringLiteral("۰"), utils::addSeparator(sum)}));
    CardList *list = screen->list();
    ASSERT_EQ(list->cardModel()->rowCount(), 30);
    const QModelIndex newest = list->cardModel()->index(0, 0);
    EXPECT_EQ(newest.data(CardRoles::Trailing).toString(), QStringLiteral("#۳۹")) << "the last changed first";
    EXPECT_EQ(newest.data(CardRoles::Title).toString(), QStringLiteral("Ali 39"));

    // A tap unfolds the tile with the bill's own details, read for it alone.
    walk::click(list->viewport(), Qt::LeftButton, list->visualRect(newest).center());
    testing_store::drainEvents();
    const QStringList pills = list->cardModel()->index(0, 0).data(CardRoles::Pills).toStringList();
    ASSERT_EQ(pills.size(), 4);
    EXPECT_TRUE(pills[2].contains(utils::addSeparator(39000)));
    EXPECT_EQ(decoded(), 0);

    // A bill stored meanwhile is listed first, with the figures.
    Bill fresh = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 2, 500)});
    fresh.billNumber = 41;
    fresh.modifiedDate = DateTimes::local(2026, 3, 2, 8);
    storeBill(fresh);
    testing_store::drainEvents();
    EXPECT_EQ(list->cardModel()->rowCount(), 31);
    EXPECT_EQ(list->cardModel()->index(0, 0).data(CardRoles::Trailing).toString(), QStringLiteral("#۴۱"));
    EXPECT_EQ(screen->figureTexts()[0], QStringLiteral("۳۱"));
}

TEST_F(BillsScreenTest, DeniedDeleteBillChangesNothing)
{
    auto milk = storeWare(QStringLiteral("شیر"), 10);
    Bill sale = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 5)});
    storeBill(sale);
    denyForActiveUser(QStringLiteral("deleteBill"));
    QWidget context;
    EXPECT_EQ(BillDeletion::run(&context, sale), nullptr);
    EXPECT_EQ(denials, 1);
    EXPECT_TRUE(YurnBoxes::getBills().get(sale.billId.toStdString()));
    EXPECT_DOUBLE_EQ(stock(milk), 5);
}

TEST_F(BillsScreenTest, PreBillDeletionOffersNoStockChoice)
{
    auto milk = storeWare(QStringLiteral("شیر"), 10);
    Bill pre = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 5)}, false, true);
    storeBill(pre);
    QWidget context;
    DeleteBillDialog *dialog = BillDeletion::run(&context, pre);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->restoreBox(), nullptr);
    EXPECT_FALSE(dialog->restoreInventory());
    dialog->deleteButton()->click();
    testing_store::drainEvents();
    EXPECT_FALSE(YurnBoxes::getBills().get(pre.billId.toStdString()));
    EXPECT_DOUBLE_EQ(stock(milk), 10);
}

TEST_F(BillsScreenTest, ExpensesAddSearchAndDeleteAfterAQuestion)
{
    auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->shown().empty());
    AddExpensePanel add(std::nullopt);
    add.amountField()->clear();
    add.save();
    EXPECT_FALSE(add.amountErrorLabel()->isHidden());
    EXPECT_TRUE(ExpenseTools::storedExpenses().empty());
    add.amountField()->setText(QStringLiteral("1,500,000"));
    add.save();
    testing_store::drainEvents();
    ASSERT_EQ(ExpenseTools::storedExpenses().size(), 1u);
    const Payment stored = *ExpenseTools::storedExpenses().front();
    EXPECT_DOUBLE_EQ(stored.amount, 1500000);
    EXPECT_EQ(stored.type, QStringLiteral("cost"));
    EXPECT_EQ(stored.method, QStringLiteral("other"));
    ASSERT_EQ(screen->shown().size(), 1u);

    screen->setSearch(QStringLiteral("درآمد"));
    EXPECT_TRUE(screen->shown().empty());
    screen->setSearch(QStringLiteral("هزینه خرید"));
    ASSERT_EQ(screen->shown().size(), 1u);

    screen->tapRow(0);
    ASSERT_NE(screen->sidePanel(), nullptr);
    CustomAlert *question = screen->sidePanel()->remove();
    ASSERT_NE(question, nullptr); // the side panel asks first too
    EXPECT_EQ(ExpenseTools::storedExpenses().size(), 1u);
    question->yesButton()->click();
    testing_store::drainEvents();
    EXPECT_TRUE(ExpenseTools::storedExpenses().empty());
    EXPECT_TRUE(screen->shown().empty());
}

// The list opened on a store whose records lie in their stored bytes (as after a start)
// shows them without leaving a decoded copy of every one in the box, searches them as a
// person types, and shows a record stored meanwhile.
TEST_F(BillsScreenTest, ExpenseListOpensWithoutDecodingEveryRecordAndFollowsChanges)
{
    for (int n = 1; n <= 40; ++n) {
        Payment p;
        p.paymentId = QStringLiteral("exp-%1").arg(n, 3, 10, QLatin1Char('0'));
        p.type = n % 4 ? QStringLiteral("cost") : QStringLiteral("sale");
        p.amount = 1000 * n;
        p.method = PayMethod::other;
        p.description = n % 4 ? QStringLiteral("اجاره %1").arg(n) : QStringLiteral("فروش ضایعات %1").arg(n);
        p.deliveryDate = DateTimes::local(2026, 3, 1, 8, n);
        ExpenseTools::save(p);
    }
    testing_store::drainEvents();
    YurnBoxes::getExpenses().close();
    yurn::Yurn::openBox<Payment>(YurnBoxes::expenseDb, storeFolder().toStdString());
    const auto decoded = [] {
        int n = 0;
        yurn::forEachHeld(YurnBoxes::getExpenses().raw(), [&](const yurn::Key &, const yurn::HeldValue &held) {
            n += held.decoded ? 1 : 0;
            return true;
        });
        return n;
    };

    auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"), {}, QSize(1100, 800));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    testing_store::drainEvents();
    EXPECT_EQ(decoded(), 0) << "the list keeps its own rows";
    CardList *list = screen->list();
    ASSERT_EQ(list->cardModel()->rowCount(), 40);
    // newest first: none was edited, so by the moment each was added
    EXPECT_EQ(list->cardModel()->index(0, 0).data(CardRoles::Title).toString(), QStringLiteral("فروش ضایعات 40"));

    // Typed into the search field: the incomes by their kind word.
    auto *field = screen->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    walk::typeInto(field, QStringLiteral("درآمد"));
    ASSERT_TRUE(walk::waitFor([&] { return list->cardModel()->rowCount() == 10; }));
    EXPECT_EQ(list->cardModel()->index(0, 0).data(CardRoles::Title).toString(), QStringLiteral("فروش ضایعات 40"));
    EXPECT_EQ(decoded(), 0);

    // An income stored meanwhile is listed too, first as the newest.
    Payment fresh;
    fresh.paymentId = QStringLiteral("exp-041");
    fresh.type = QStringLiteral("sale");
    fresh.amount = 500;
    fresh.method = PayMethod::other;
    fresh.description = QStringLiteral("فروش کارتن");
    ExpenseTools::save(fresh);
    testing_store::drainEvents();
    ASSERT_TRUE(walk::waitFor([&] { return list->cardModel()->rowCount() == 11; }));
    EXPECT_EQ(list->cardModel()->index(0, 0).data(CardRoles::Title).toString(), QStringLiteral("فروش کارتن"));
}

// Many records under random keys (the box orders them by key, which says nothing of
// their dates): the list opens newest first, and each sort label chosen from the bar's
// menu with the mouse orders it by what it names; a record added now comes first.
TEST_F(BillsScreenTest, ExpenseListSortsByEachLabelChosenFromItsMenu)
{
    struct Figures {
        QString title;
        std::int64_t added;
        double amount;
    };
    std::vector<Figures> figures;
    std::mt19937 rng(20260316);
    std::vector<int> addedOrder(60), amountOrder(60);
    for (int i = 0; i < 60; ++i)
        addedOrder[std::size_t(i)] = amountOrder[std::size_t(i)] = i;
    std::shuffle(addedOrder.begin(), addedOrder.end(), rng);
    std::shuffle(amountOrder.begin(), amountOrder.end(), rng);
    for (int i = 0; i < 60; ++i) {
        Payment p;
        p.paymentId = newRecordId();
        p.type = i % 3 ? QStringLiteral("cost") : QStringLiteral("sale");
        p.amount = 1000.0 * (amountOrder[std::size_t(i)] + 1);
        p.method = PayMethod::other;
        p.description = QStringLiteral("ردیف %1").arg(i);
        p.deliveryDate = DateTimes::local(2023, 1, 1 + addedOrder[std::size_t(i)] % 28, addedOrder[std::size_t(i)] / 28);
        figures.push_back({*p.description, DateTimes::micros(p.deliveryDate), p.amount});
        ExpenseTools::save(p);
    }
    testing_store::drainEvents();
    auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"), {}, QSize(1100, 800));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    CardList *list = screen->list();
    const auto shownTitles = [&] {
        QStringList titles;
        for (int r = 0; r < list->cardModel()->rowCount(); ++r)
            titles << list->cardModel()->index(r, 0).data(CardRoles::Title).toString();
        return titles;
    };
    const auto expected = [&](auto key) {
        std::vector<Figures> sorted = figures;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Figures &a, const Figures &b) { return key(a) > key(b); });
        QStringList titles;
        for (const Figures &f : sorted)
            titles << f.title;
        return titles;
    };
    const QStringList byDate = expected([](const Figures &f) { return f.added; });
    EXPECT_EQ(shownTitles(), byDate) << "the list is not newest first";

    auto *sortList = screen->findChild<DropListModel *>();
    ASSERT_NE(sortList, nullptr);
    const auto choose = [&](const QString &label) {
        walk::click(sortList->button());
        ASSERT_TRUE(walk::waitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *a : menu->actions())
            if (a->text() == label) {
                walk::click(menu, Qt::LeftButton, menu->actionGeometry(a).center());
                testing_store::drainEvents();
                return;
            }
        FAIL() << "no sort \"" << label.toStdString() << "\"";
    };
    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("مبلغ"), expected([](const Figures &f) { return f.amount; })},
        {QStringLiteral("تاریخ ثبت"), byDate},
        {QStringLiteral("مبلغ"), expected([](const Figures &f) { return f.amount; })},
        {QStringLiteral("تاریخ ویرایش"), byDate},
    };
    for (const auto &[label, titles] : cases) {
        choose(label);
        EXPECT_TRUE(walk::waitFor([&] { return shownTitles() == titles; })) << label.toStdString();
    }

    // One added now lands on top, not among the others.
    ExpenseDraft draft;
    draft.amountText = QStringLiteral("500");
    draft.descriptionText = QStringLiteral("تازه");
    ExpenseTools::save(*draft.build());
    EXPECT_TRUE(walk::waitFor([&] { return !shownTitles().isEmpty() && shownTitles().first() == QStringLiteral("تازه"); }));
}

TEST_F(BillsScreenTest, DeniedDeleteExpenseChangesNothing)
{
    ExpenseDraft d;
    d.amountText = QStringLiteral("100");
    ExpenseTools::save(*d.build());
    denyForActiveUser(QStringLiteral("deleteExpense"));
    auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"));
    ASSERT_NE(screen, nullptr);
    screen->deleteRow(0);
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(ExpenseTools::storedExpenses().size(), 1u);
}

TEST_F(BillsScreenTest, NarrowWindowUnfoldsATileWithItsLabelledActions)
{
    storeWare(QStringLiteral("شیر"), 10);
    Bill sale = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 2, 5000)});
    sale.billNumber = 7;
    storeBill(sale);
    auto *screen = open<BillListScreen>(QStringLiteral("/billListScreen"), {}, QSize(700, 800));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    CardList *list = screen->list();
    const QModelIndex row = list->cardModel()->index(0, 0);
    EXPECT_EQ(row.data(CardRoles::Footer).toString(), QStringLiteral("مشاهده عملیات"));
    EXPECT_EQ(row.data(CardRoles::Icon).toString(), QStringLiteral("receipt")) << "the type icon";
    EXPECT_EQ(row.data(CardRoles::Trailing).toString(), QStringLiteral("#۷"));

    // A click on the tile, through the window, unfolds it.
    walk::click(list->viewport(), Qt::LeftButton, list->visualRect(row).center());
    testing_store::drainEvents();
    const QModelIndex open = list->cardModel()->index(0, 0);
    EXPECT_EQ(open.data(CardRoles::Footer).toString(), QStringLiteral("بستن عملیات"));
    EXPECT_EQ(open.data(CardRoles::ActionLabels).toStringList(),
              (QStringList{QStringLiteral("ویرایش"), QStringLiteral("پی دی اف"), QStringLiteral("حذف")}));
    const QStringList pills = open.data(CardRoles::Pills).toStringList();
    ASSERT_EQ(pills.size(), 4) << "creation, change, goods and payments, each a pill of its own";
    EXPECT_EQ(pills[2], QStringLiteral("۱ کالا، فروش ") + utils::addSeparator(10000)) << "the bill's own kind";
    EXPECT_EQ(open.data(CardRoles::TrailingTop).toString(), QStringLiteral("مانده: ") + utils::addSeparator(10000))
        << "the amount still owed says what it is";
    const QRect tile = list->visualRect(open);
    EXPECT_GT(tile.height(), 86 + 40) << "the unfolded tile grows to show its pills and buttons";

    // "ویرایش" opens the editor for the bill.
    auto *delegate = qobject_cast<CardRowDelegate *>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QRect card = tile.adjusted(6, 3, -6, -3);
    const QRect edit = CardRowDelegate::labelledActionRect(card, open.data(CardRoles::ActionLabels).toStringList(), 0,
                                                           list->font(), list->layoutDirection(), true);
    walk::click(list->viewport(), Qt::LeftButton, edit.center());
    testing_store::drainEvents();
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/AddBill"));
}

// A tile unfolded above others keeps its foot: the next tile starts under its border and
// "بستن عملیات" is drawn inside it, where a click folds it again.
TEST_F(BillsScreenTest, AnUnfoldedTileAboveOthersKeepsItsFooter)
{
    storeWare(QStringLiteral("شیر"), 10);
    for (int n = 1; n <= 3; ++n) {
        Bill sale = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 1, 5000)});
        sale.billNumber = n;
        storeBill(sale);
    }
    auto *screen = open<BillListScreen>(QStringLiteral("/billListScreen"), {}, QSize(700, 800));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    CardList *list = screen->list();
    ASSERT_EQ(list->cardModel()->rowCount(), 3);
    walk::click(list->viewport(), Qt::LeftButton, list->visualRect(list->cardModel()->index(0, 0)).center());
    testing_store::drainEvents();
    const QModelIndex first = list->cardModel()->index(0, 0);
    ASSERT_EQ(first.data(CardRoles::Footer).toString(), QStringLiteral("بستن عملیات"));
    const QRect open = list->visualRect(first);
    const QRect next = list->visualRect(list->cardModel()->index(1, 0));
    EXPECT_GT(open.height(), 86 + 40) << "the unfolded tile grows";
    EXPECT_GE(next.top(), open.bottom()) << "the next tile starts under the unfolded one";

    // What is drawn at the foot of the unfolded tile is its own: its border closes above
    // the next tile, and the footer line is there (not white).
    const QImage shown = list->viewport()->grab().toImage();
    const int footY = open.bottom() - 3 - 11; // the middle of the footer line
    int ink = 0;
    for (int x = open.left() + 20; x < open.right() - 20; ++x)
        ink += qGray(shown.pixel(x, footY)) < 200 ? 1 : 0;
    EXPECT_GT(ink, 5) << "\"بستن عملیات\" is drawn at the tile's foot";

    // A click on the footer folds the tile again.
    walk::click(list->viewport(), Qt::LeftButton, QPoint(open.center().x(), footY));
    testing_store::drainEvents();
    EXPECT_EQ(list->cardModel()->index(0, 0).data(CardRoles::Footer).toString(), QStringLiteral("مشاهده عملیات"));
}

// "مبلغ ضروری !" stands under the amount after a press with none, and goes as soon as
// the amount typed reads as one: never beside a valid figure until the next press.
TEST_F(BillsScreenTest, TheAmountRefusalGoesOnceAValidAmountIsTyped)
{
    auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    walk::click(walk::find(QStringLiteral("addExpense")));
    ASSERT_TRUE(QTest::qWaitFor([] { return walk::find(QStringLiteral("expenseAmount")) != nullptr; }, 3000));
    auto *amount = qobject_cast<QLineEdit *>(walk::find(QStringLiteral("expenseAmount")));
    ASSERT_NE(amount, nullptr);
    QWidget *dialog = amount->window();
    auto *refusal = dialog->findChild<QLabel *>(QStringLiteral("expenseAmountError"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_FALSE(refusal->isVisible());

    walk::click(walk::find(QStringLiteral("saveExpense")));
    ASSERT_TRUE(refusal->isVisible()) << "a press without an amount is not refused";
    EXPECT_EQ(refusal->text(), QStringLiteral("مبلغ ضروری !"));
    const int amountBottom = amount->mapTo(dialog, QPoint(0, amount->height())).y();
    const auto *description = dialog->findChild<QPlainTextEdit *>();
    ASSERT_NE(description, nullptr);
    const int refusalTop = refusal->mapTo(dialog, QPoint()).y();
    EXPECT_GE(refusalTop, amountBottom) << "the refusal is not under the amount";
    EXPECT_LT(refusalTop, description->mapTo(dialog, QPoint()).y()) << "the refusal stands under the description";
    EXPECT_TRUE(ExpenseTools::storedExpenses().empty());

    // One figure typed makes the amount valid: the refusal goes before any press.
    walk::typeText(amount, QStringLiteral("4"));
    EXPECT_FALSE(refusal->isVisible()) << "the refusal stays beside a valid amount";
    const auto *message = dialog->findChild<QLabel *>(QStringLiteral("expenseMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible());

    // Emptied again, it waits for the next press to say so.
    walk::key(amount, Qt::Key_Backspace);
    EXPECT_TRUE(amount->text().isEmpty());
    EXPECT_FALSE(refusal->isVisible());
    walk::key(amount, Qt::Key_Return);
    EXPECT_TRUE(refusal->isVisible());
    walk::typeText(amount, QStringLiteral("45000"));
    EXPECT_FALSE(refusal->isVisible());
    walk::click(walk::find(QStringLiteral("saveExpense")));
    ASSERT_TRUE(walk::waitFor([] { return ExpenseTools::storedExpenses().size() == 1u; }));
    EXPECT_DOUBLE_EQ(ExpenseTools::storedExpenses().front()->amount, 45000);
}

// An expense stored with a fraction (12,345.125) opens in its edit dialog with the amount
// stored, in ریال and تومان: saved untouched it stays as stored; saved with its description
// typed, the amount is stored as it was.
TEST_F(BillsScreenTest, AnExpenseOpensWithItsAmountAsStoredAndSavesItAsStored)
{
    for (const char *currency : {"ریال", "تومان"}) {
        SCOPED_TRACE(currency);
        Shop shop;
        shop.currency = QString::fromUtf8(currency);
        AppProviders::user().getData(shop);
        YurnBoxes::getExpenses().clear();
        Payment gas;
        gas.paymentId = QStringLiteral("gas");
        gas.type = QStringLiteral("cost");
        gas.amount = 12345.125;
        gas.method = PayMethod::other;
        gas.description = QStringLiteral("گاز");
        gas.deliveryDate = DateTimes::fromQDateTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        ExpenseTools::save(gas);
        nav.reset();
        auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"), {}, QSize(1100, 800));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
        auto editAndSave = [&](const QString &description) {
            walk::ShownRow row;
            row.view = screen->list();
            row.index = screen->list()->cardModel()->index(0, 0);
            walk::clickRow(row);
            QWidget *edit = nullptr;
            ASSERT_TRUE(walk::waitFor([&] { return (edit = walk::find(QStringLiteral("expenseEdit"))) != nullptr; }));
            walk::click(edit);
            ASSERT_TRUE(walk::waitFor([] { return walk::find(QStringLiteral("expenseAmount")) != nullptr; }));
            auto *amount = qobject_cast<QLineEdit *>(walk::find(QStringLiteral("expenseAmount")));
            ASSERT_NE(amount, nullptr);
            EXPECT_EQ(amount->text(), QStringLiteral("۱۲,۳۴۵.۱۲۵"));
            if (!description.isEmpty()) {
                auto *text = amount->window()->findChild<QPlainTextEdit *>();
                ASSERT_NE(text, nullptr);
                walk::click(text);
                walk::key(text, Qt::Key_End, Qt::ControlModifier);
                walk::typeKeys(text, description);
            }
            walk::click(walk::find(QStringLiteral("saveExpense")));
            ASSERT_TRUE(walk::waitFor([] { return walk::find(QStringLiteral("expenseAmount")) == nullptr; }));
        };
        int writes = 0;
        yurn::Subscription heard = YurnBoxes::getExpenses().watch([&writes](const yurn::BoxEvent &) { ++writes; });
        editAndSave({});
        testing_store::drainEvents();
        EXPECT_EQ(writes, 0) << "an untouched save wrote the expense";
        ASSERT_EQ(ExpenseTools::storedExpenses().size(), 1u);
        EXPECT_EQ(*ExpenseTools::storedExpenses().front(), gas) << "an untouched save changed the expense";
        editAndSave(QStringLiteral(" شهری"));
        ASSERT_EQ(ExpenseTools::storedExpenses().size(), 1u);
        const Payment stored = *ExpenseTools::storedExpenses().front();
        EXPECT_TRUE(stored.description.value_or(QString()).contains(QStringLiteral("شهری")));
        EXPECT_EQ(stored.amount, 12345.125);
    }
}

// The add dialog is titled for what is being added ("افزودن درآمد" once the switch says
// income), and its amount and description are written from the right.
TEST_F(BillsScreenTest, ExpenseDialogIsTitledForAnIncomeAndWritesFromTheRight)
{
    auto *screen = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    walk::click(walk::find(QStringLiteral("addExpense")));
    ASSERT_TRUE(QTest::qWaitFor([] { return walk::find(QStringLiteral("expenseAmount")) != nullptr; }, 3000));
    EXPECT_NE(walk::find(QStringLiteral("افزودن هزینه")), nullptr);
    walk::click(walk::find(QStringLiteral("فروش")));
    EXPECT_NE(walk::find(QStringLiteral("افزودن درآمد")), nullptr) << "an income's dialog says so";
    EXPECT_EQ(walk::find(QStringLiteral("افزودن هزینه")), nullptr);
    walk::click(walk::find(QStringLiteral("خرید")));
    EXPECT_NE(walk::find(QStringLiteral("افزودن هزینه")), nullptr);

    auto *amount = qobject_cast<QLineEdit *>(walk::find(QStringLiteral("expenseAmount")));
    ASSERT_NE(amount, nullptr);
    walk::typeText(amount, QStringLiteral("45000"));
    const QRect cursor = amount->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(cursor.left(), amount->width() / 2) << "the amount stands at the right";
    auto *description = amount->window()->findChild<QPlainTextEdit *>();
    ASSERT_NE(description, nullptr);
    walk::typeText(description, QStringLiteral("123"));
    EXPECT_GT(description->cursorRect().left(), description->viewport()->width() / 2)
        << "the description is written from the right";
}

// A bill by weight or with a percent off, paid with the amount the payment dialog offers or
// with the figure its band shows, is settled: the band reads "۰" in the settled colour, and
// so does its card in the list. Paying the figure cut instead of rounded leaves one rial
// owed, in red, on both.
TEST_F(BillsScreenTest, ABillPaidAsOfferedOrAsShownIsSettled)
{
    struct Case {
        const char *what;
        const char *type;
        double quantity, price, discount;
        const char *shown; // the band's figure before paying, and the dialog's offer
        const char *typed; // typed over the offer; empty: the offer as it stands
        const char *left;  // the band's figure after paying
        QColor colour;     // of the band and the card after paying
    };
    const QColor teal(0x00, 0x89, 0x7B), red(0xE5, 0x39, 0x35);
    const QString currency = AppProviders::user().currency();
    for (const Case &c : std::vector<Case>{
             {"meat 1.1 kg as offered", "cost", 1.1, 45000, 0, "۴۹,۵۰۰", "", "۰", teal},
             {"meat 1.15 kg as offered", "cost", 1.15, 98000, 0, "۱۱۲,۷۰۰", "", "۰", teal},
             {"7.25% off as offered", "sale", 1, 45000, 7.25, "۴۱,۷۳۸", "", "۰", teal},
             {"7.25% off as shown", "sale", 1, 45000, 7.25, "۴۱,۷۳۸", "41738", "۰", teal},
             {"7.25% off, the figure cut", "sale", 1, 45000, 7.25, "۴۱,۷۳۸", "41737", "۱", red}}) {
        SCOPED_TRACE(c.what);
        nav.reset();
        YurnBoxes::getBills().clear();
        Purchase meat = line(QStringLiteral("Meat"), c.quantity, c.price);
        meat.discount = c.discount;
        Bill b = bill(QString::fromUtf8(c.type), {meat});
        b.user = customer(QStringLiteral("Ali"));
        b.billNumber = 1;
        const auto stored = storeBill(b);
        auto *list = open<BillListScreen>(QStringLiteral("/billListScreen"));
        ASSERT_NE(list, nullptr);
        QVariantMap args;
        args.insert(QStringLiteral("oldBill"), QVariant::fromValue(*stored));
        auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args);
        ASSERT_NE(editor, nullptr);
        const QString band = QStringLiteral("قابل پرداخت / مانده:   ");
        EXPECT_EQ(editor->payableLabel()->text(), band + QString::fromUtf8(c.shown) + QLatin1Char(' ') + currency);

        walk::clickText(QStringLiteral("پرداخت جدید"), editor);
        auto *dialog = visible<CustomDialog>();
        ASSERT_NE(dialog, nullptr);
        auto *pay = dialog->findChild<PaymentToBill *>();
        ASSERT_NE(pay, nullptr);
        EXPECT_EQ(pay->amountField()->text(), QString::fromUtf8(c.shown)) << "the offer is the figure shown";
        walk::clickText(QStringLiteral("نقدی"), dialog);
        if (*c.typed) {
            walk::click(pay->amountField());
            walk::key(pay->amountField(), Qt::Key_A, Qt::ControlModifier);
            walk::key(pay->amountField(), Qt::Key_Delete);
            walk::typeText(pay->amountField(), QString::fromUtf8(c.typed));
        }
        walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
        ASSERT_EQ(editor->state()->payments().size(), 1);
        EXPECT_EQ(editor->payableLabel()->text(), band + QString::fromUtf8(c.left) + QLatin1Char(' ') + currency);
        EXPECT_TRUE(editor->payableLabel()->styleSheet().contains(QStringLiteral("background:") + c.colour.name(QColor::HexRgb).toUpper()))
            << editor->payableLabel()->styleSheet().toStdString();

        walk::clickText(QStringLiteral("saveBill"), editor);
        ASSERT_TRUE(walk::waitFor([&] {
            const auto saved = YurnBoxes::getBills().get(b.billId.toStdString());
            return saved && saved->payments.size() == 1;
        }));
        walk::click(walk::find(QStringLiteral("typeChip_") + QString::fromUtf8(c.type), list));
        ASSERT_TRUE(walk::waitFor([&] { return list->shownBills().size() == 1u; }));
        const QModelIndex card = list->list()->cardModel()->index(0, 0);
        EXPECT_EQ(card.data(CardRoles::TrailingTop).toString(), QStringLiteral("مانده: ") + QString::fromUtf8(c.left));
        EXPECT_EQ(card.data(CardRoles::TrailingColor).value<QColor>(), c.colour);
    }
}

// Every row of a bill adds up to the figure beside it, the same on its line cards, its
// line dialog, its summary and its text receipt: a cake of 45,000 at 7.25% reads 3,262
// off and 41,738 due everywhere; 12,345.5 twice reads 12,346 × 2 → 24,692, and two lines
// of 12,345.5 read 12,346 each under 24,692; a rounding of −1 then takes the rows to the
// 24,691 owed, on screen and on paper.
TEST_F(BillsScreenTest, EveryRowOfABillAddsUpToTheFigureBesideIt)
{
    const QString currency = QLatin1Char(' ') + AppProviders::user().currency();
    struct Card {
        const char *name;
        double quantity, price, discount;
        const char *unitPrice, *discounted, *due; // as the card shows them; discounted empty: none
    };
    struct Case {
        const char *what;
        std::vector<Card> cards;
        const char *lines;      // the lines' island total and the summary's "جمع فاکتور / کالاها"
        const char *discount;   // the summary's "تخفیف"
        const char *rounding;   // empty: no rounding row
        const char *owed;
    };
    const std::vector<Case> cases = {
        {"a cake at 7.25%", {{"Cake", 1, 45000, 7.25, "۴۵,۰۰۰", "۳,۲۶۲", "۴۱,۷۳۸"}}, "۴۱,۷۳۸", "۳,۲۶۲", "", "۴۱,۷۳۸"},
        {"12,345.5 twice", {{"Bun", 2, 12345.5, 0, "۱۲,۳۴۶", "", "۲۴,۶۹۲"}}, "۲۴,۶۹۲", "۰", "-۱", "۲۴,۶۹۱"},
        {"two lines of 12,345.5", {{"Bun", 1, 12345.5, 0, "۱۲,۳۴۶", "", "۱۲,۳۴۶"}, {"Roll", 1, 12345.5, 0, "۱۲,۳۴۶", "", "۱۲,۳۴۶"}},
         "۲۴,۶۹۲", "۰", "-۱", "۲۴,۶۹۱"},
        // The same ware line twice: each line keeps its own figures on paper as on screen.
        {"the same cake line twice", {{"Cake", 1, 45000, 7.25, "۴۵,۰۰۰", "۳,۲۶۲", "۴۱,۷۳۸"}, {"Cake", 1, 45000, 7.25, "۴۵,۰۰۰", "۳,۲۶۲", "۴۱,۷۳۸"}},
         "۸۳,۴۷۶", "۶,۵۲۴", "-۱", "۸۳,۴۷۵"},
        {"the same cheese line twice", {{"Cheese", 0.25, 12345, 0, "۱۲,۳۴۵", "", "۳,۰۸۶"}, {"Cheese", 0.25, 12345, 0, "۱۲,۳۴۵", "", "۳,۰۸۶"}},
         "۶,۱۷۲", "۰", "۱", "۶,۱۷۳"},
        // A quantity of four decimals reads as stored: 0.3335 × 52,501 is the 17,509 beside it.
        {"a quantity of four decimals", {{"Saffron", 0.3335, 52501, 0, "۵۲,۵۰۱", "", "۱۷,۵۰۹"}}, "۱۷,۵۰۹", "۰", "", "۱۷,۵۰۹"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        nav.reset();
        YurnBoxes::getBills().clear();
        QList<Purchase> lines;
        for (const Card &card : c.cards) {
            Purchase p = line(QString::fromUtf8(card.name), card.quantity, card.price);
            p.discount = card.discount;
            lines << p;
        }
        Bill b = bill(QStringLiteral("sale"), lines);
        b.user = customer(QStringLiteral("Ali"));
        b.billNumber = 1;
        const auto stored = storeBill(b);
        navigator().open(QStringLiteral("/billListScreen"));
        QVariantMap args;
        args.insert(QStringLiteral("oldBill"), QVariant::fromValue(*stored));
        auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args);
        ASSERT_NE(editor, nullptr);

        QAbstractItemModel *cards = editor->lines()->list()->cardModel();
        ASSERT_EQ(cards->rowCount(), int(c.cards.size()));
        for (int i = 0; i < cards->rowCount(); ++i) {
            const Card &want = c.cards[std::size_t(i)];
            const QModelIndex card = cards->index(i, 0);
            EXPECT_TRUE(card.data(CardRoles::Subtitle).toString().endsWith(QStringLiteral(" × ") + QString::fromUtf8(want.unitPrice)))
                << card.data(CardRoles::Subtitle).toString().toStdString();
            EXPECT_EQ(card.data(CardRoles::Detail).toString(),
                      *want.discounted ? QStringLiteral("تخفیف ") + QString::fromUtf8(want.discounted) : QString());
            EXPECT_EQ(card.data(CardRoles::Trailing).toString(), QString::fromUtf8(want.due));
            // The row multiplies out as shown: its quantity times its unit price, less the
            // discount it shows, is its figure.
            const QString subtitle = card.data(CardRoles::Subtitle).toString();
            const double quantity = utils::stringToDoubleOr(subtitle.section(QLatin1Char(' '), 0, 0), NAN);
            const double unitPrice = utils::stringToDoubleOr(subtitle.section(QStringLiteral(" × "), -1), NAN);
            const double discount = *want.discounted ? utils::stringToDoubleOr(QString::fromUtf8(want.discounted), NAN) : 0;
            EXPECT_EQ(MoneyRule::figure(quantity * unitPrice) - discount, utils::stringToDoubleOr(QString::fromUtf8(want.due), NAN))
                << subtitle.toStdString();
        }
        bool islandTotal = false;
        for (QLabel *l : editor->lines()->findChildren<QLabel *>())
            islandTotal = islandTotal || (l->isVisible() && l->text().endsWith(utils::listSeparator() + QString::fromUtf8(c.lines)));
        EXPECT_TRUE(islandTotal) << "the lines' island does not show the cards' total " << c.lines;

        // The summary, label by value, as it stands in the editor.
        std::map<QString, QString> summary;
        for (QLabel *l : editor->findChildren<QLabel *>()) {
            if (!l->isVisible() || !l->parentWidget())
                continue;
            const auto pair = l->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            if (pair.size() == 2 && pair.front() == l)
                summary[l->text()] = pair.back()->text();
        }
        EXPECT_EQ(summary[QStringLiteral("جمع فاکتور / کالاها")], QString::fromUtf8(c.lines));
        EXPECT_EQ(summary[QStringLiteral("تخفیف")], QString::fromUtf8(c.discount));
        EXPECT_EQ(summary.count(QStringLiteral("گرد کردن")) ? summary[QStringLiteral("گرد کردن")] : QString(),
                  QString::fromUtf8(c.rounding));
        EXPECT_EQ(editor->payableLabel()->text(), QStringLiteral("قابل پرداخت / مانده:   ") + QString::fromUtf8(c.owed) + currency);

        // The first line's dialog: its total is the card's.
        WareToBillPanel *panel = openLine(editor, QString::fromUtf8(c.cards.front().name));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->totalLabel()->text(), QString::fromUtf8(c.cards.front().due));
        walk::key(panel->dialog(), Qt::Key_Escape);
        testing_store::drainEvents();

        // The text receipt of the stored bill: the same figures.
        InvoiceTextShop shop;
        shop.currencyCode = AppProviders::user().currency();
        const QStringList text = InvoiceTextBuilder::generate(*stored, shop, InvoiceTextOptions(), QDateTime::currentDateTime())
                                     .split(QLatin1Char('\n'));
        auto rowOf = [&text](const QString &label) {
            for (const QString &l : text)
                if (l.contains(label))
                    return l.mid(l.indexOf(label) + label.size()).trimmed();
            return QString();
        };
        EXPECT_EQ(rowOf(QStringLiteral("گرد کردن:")), *c.rounding ? QString::fromUtf8(c.rounding) + currency : QString());
        EXPECT_EQ(rowOf(QStringLiteral("قابل پرداخت:")), QString::fromUtf8(c.owed) + currency);
        EXPECT_EQ(rowOf(QStringLiteral("   تخفیف:")), *c.cards.front().discounted ? QString::fromUtf8(c.cards.front().discounted) + currency : QString());
        EXPECT_EQ(rowOf(QStringLiteral("   تعداد:")).section(QLatin1Char(' '), 0, 0),
                  editor->lines()->list()->cardModel()->index(0, 0).data(CardRoles::Subtitle).toString().section(QLatin1Char(' '), 0, 0))
            << "the receipt's quantity is the card's";
        EXPECT_EQ(rowOf(QStringLiteral("✂ تخفیف:")), QString::fromUtf8(c.discount) == QStringLiteral("۰") ? QString()
                                                                                                   : QString::fromUtf8(c.discount) + currency);
    }
}

// The list's figures are in the shop's currency: a change of it shows at once, without the
// list being opened again.
TEST_F(BillsScreenTest, TheBillListFollowsAChangeOfTheShopsCurrency)
{
    Purchase cake = line(QStringLiteral("Cake"), 1, 45000);
    cake.discount = 7.25;
    Bill b = bill(QStringLiteral("sale"), {cake});
    b.user = customer(QStringLiteral("Ali"));
    b.billNumber = 1;
    storeBill(b);
    Shop shop;
    shop.currency = QStringLiteral("ریال");
    AppProviders::user().getData(shop);
    auto *list = open<BillListScreen>(QStringLiteral("/billListScreen"));
    ASSERT_NE(list, nullptr);
    auto remainder = [&] { return list->list()->cardModel()->index(0, 0).data(CardRoles::TrailingTop).toString(); };
    EXPECT_EQ(remainder(), QStringLiteral("مانده: ۴۱,۷۳۸"));
    EXPECT_EQ(list->figureTexts().value(2), QStringLiteral("۴۱,۷۳۸"));

    shop.currency = QStringLiteral("USD");
    AppProviders::user().getData(shop);
    const QString dollars = MoneyRule::text(41737.5, QStringLiteral("USD"));
    ASSERT_NE(dollars, QStringLiteral("۴۱,۷۳۸"));
    EXPECT_TRUE(walk::waitFor([&] { return remainder() == QStringLiteral("مانده: ") + dollars; })) << remainder().toStdString();
    EXPECT_EQ(list->figureTexts().value(2), dollars);
    shop.currency = QStringLiteral("ریال");
    AppProviders::user().getData(shop);
}

// A price refresh on a bill whose kind was switched changes what every view reads: the
// line's card, its dialog, the summary and the stored bill read the new price together;
// a refresh that changes no price says so and leaves the bill as it was.
TEST_F(BillsScreenTest, APriceRefreshAfterASwitchOfKindChangesEveryFigureOrSaysNothingChanged)
{
    struct Case {
        const char *what;
        const char *madeAs, *switchTo; // switchTo empty: the kind stays
        double cost;
        std::optional<double> sale;
        double stockPriceLater; // the ware's price of the new kind once the bill is stored
        const char *unitPrice, *due; // the card after the refresh
        const char *snack;
    };
    const char *updated = "قیمت کالاها از انبار بروزرسانی شد";
    for (const Case &c : std::vector<Case>{
             {"a sale bill made a purchase", "sale", "cost", 46000, 52500.75, 46000, "۴۶,۰۰۰", "۱۳۸,۰۰۰", updated},
             {"a purchase bill made a sale", "cost", "sale", 40000, std::nullopt, 52500.75, "۵۲,۵۰۱", "۱۵۷,۵۰۳", updated},
             {"a purchase bill at today's cost", "cost", "", 46000, std::nullopt, 46000, "۴۶,۰۰۰", "۱۳۸,۰۰۰",
              "قیمت هیچ کالایی تغییر نکرد"}}) {
        SCOPED_TRACE(c.what);
        nav.reset();
        snacks.clear();
        YurnBoxes::getBills().clear();
        YurnBoxes::getRawWare().clear();
        const QString madeAs = QString::fromUtf8(c.madeAs);
        const QString kind = *c.switchTo ? QString::fromUtf8(c.switchTo) : madeAs;
        auto milk = storeWare(QStringLiteral("شیر"), 100, c.cost, c.sale);
        // The line as the picker makes it on a bill of its first kind.
        Purchase made = BillLines::newLine(*milk, madeAs == QStringLiteral("cost"));
        made.quantity = 3;
        Bill b = bill(madeAs, {made});
        b.user = customer(QStringLiteral("Ali"));
        b.billNumber = 1;
        auto stored = storeBill(b);
        navigator().open(QStringLiteral("/billListScreen"));
        auto openEditor = [&] {
            QVariantMap args;
            args.insert(QStringLiteral("oldBill"), QVariant::fromValue(*YurnBoxes::getBills().get(b.billId.toStdString())));
            return open<AddBill>(QStringLiteral("/AddBill"), args);
        };
        AddBill *editor = openEditor();
        ASSERT_NE(editor, nullptr);
        if (*c.switchTo) {
            walk::clickText(QStringLiteral("فاکتور ") + translators::billTypeTranslate(editor, kind), editor);
            auto *alert = visible<CustomAlert>();
            ASSERT_NE(alert, nullptr);
            walk::click(alert->yesButton());
            ASSERT_TRUE(walk::waitFor([&] { return editor->state()->billType() == kind; }));
            walk::clickText(QStringLiteral("saveBill"), editor);
            ASSERT_TRUE(walk::waitFor([&] { return YurnBoxes::getBills().get(b.billId.toStdString())->type == kind; }));
            editor = openEditor();
            ASSERT_NE(editor, nullptr);
        }
        // The ware's price of the bill's kind moves once the bill is stored.
        if (kind == QStringLiteral("cost"))
            milk->cost = c.stockPriceLater;
        else
            milk->sale = c.stockPriceLater;
        YurnBoxes::getRawWare().put(milk->wareId.toStdString(), milk);

        walk::click(editor->lines()->refreshButton());
        auto *dialog = visible<CustomDialog>();
        ASSERT_NE(dialog, nullptr);
        walk::clickText(QStringLiteral("selectAll"), dialog);
        walk::clickText(QStringLiteral("applyPrices"), dialog);
        ASSERT_TRUE(walk::waitFor([&] { return snackTexts().contains(QString::fromUtf8(c.snack)); }))
            << snackTexts().join(QLatin1Char('|')).toStdString();

        // The card, the island's total, the summary and the line's dialog read one figure.
        const QModelIndex card = editor->lines()->list()->cardModel()->index(0, 0);
        EXPECT_TRUE(card.data(CardRoles::Subtitle).toString().endsWith(QStringLiteral(" × ") + QString::fromUtf8(c.unitPrice)))
            << card.data(CardRoles::Subtitle).toString().toStdString();
        EXPECT_EQ(card.data(CardRoles::Trailing).toString(), QString::fromUtf8(c.due));
        QString summaryLines;
        for (const auto &[label, value] : editor->summaryRows())
            if (label == QStringLiteral("جمع فاکتور / کالاها"))
                summaryLines = value;
        EXPECT_EQ(summaryLines, QString::fromUtf8(c.due));
        WareToBillPanel *panel = openLine(editor, QStringLiteral("شیر"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->totalLabel()->text(), QString::fromUtf8(c.due));
        walk::key(panel->dialog(), Qt::Key_Escape);
        testing_store::drainEvents();

        // Saved, the stored bill owes what the editor's band showed.
        const QString band = editor->payableLabel()->text();
        const int depth = nav->depth();
        walk::clickText(QStringLiteral("saveBill"), editor);
        ASSERT_TRUE(walk::waitFor([&] { return nav->depth() == depth - 1; }));
        const auto saved = YurnBoxes::getBills().get(b.billId.toStdString());
        EXPECT_EQ(band, QStringLiteral("قابل پرداخت / مانده:   ") + BillTexts::money(saved->owed()));
        EXPECT_DOUBLE_EQ(saved->purchases[0].effectivePrice(), c.stockPriceLater);
    }
}

// A bill's balance reads with one sign and one colour wherever it shows: a sale made a
// return owes the customer what the lines come to, below zero on the list's header, its
// card, the editor and the papers alike; an ordinary bill's stays above zero everywhere.
TEST_F(BillsScreenTest, ABalanceReadsWithOneSignAndColourOnEveryView)
{
    const QRegularExpression colourIn(QStringLiteral("(?:color|background):\\s*(#[0-9A-Fa-f]{6})"));
    auto colourOf = [&](const QString &style) {
        const auto m = colourIn.match(style);
        return m.hasMatch() ? QColor(m.captured(1)) : QColor();
    };
    for (const bool makeReturn : {true, false}) {
        SCOPED_TRACE(makeReturn ? "made a return" : "an ordinary sale");
        nav.reset();
        YurnBoxes::getBills().clear();
        Bill b = bill(QStringLiteral("sale"), {line(QStringLiteral("شیر"), 1, 52500.75)});
        b.user = customer(QStringLiteral("Ali"));
        b.billNumber = 1;
        storeBill(b);
        auto *list = open<BillListScreen>(QStringLiteral("/billListScreen"));
        ASSERT_NE(list, nullptr);
        QVariantMap args;
        args.insert(QStringLiteral("oldBill"), QVariant::fromValue(*YurnBoxes::getBills().get(b.billId.toStdString())));
        auto *editor = open<AddBill>(QStringLiteral("/AddBill"), args);
        ASSERT_NE(editor, nullptr);
        if (makeReturn) {
            auto *box = editor->findChild<QCheckBox *>(QStringLiteral("returnSwitch"));
            ASSERT_NE(box, nullptr);
            QStyleOptionButton option;
            option.initFrom(box);
            walk::click(box, Qt::LeftButton, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
            ASSERT_TRUE(walk::waitFor([&] { return editor->state()->isReturned(); }));
        }
        // The editor's band: the figure and its colour.
        const QString band = editor->payableLabel()->text();
        const QString bandFigure = band.mid(band.lastIndexOf(QStringLiteral("   ")) + 3).section(QLatin1Char(' '), 0, 0);
        const QColor bandColour = colourOf(editor->payableLabel()->styleSheet());
        const int depth = nav->depth();
        walk::clickText(QStringLiteral("saveBill"), editor);
        ASSERT_TRUE(walk::waitFor([&] { return nav->depth() == depth - 1; }));
        walk::click(walk::find(QStringLiteral("typeChip_sale"), list));
        ASSERT_TRUE(walk::waitFor([&] { return list->shownBills().size() == 1u && list->list()->cardModel()->rowCount() == 1; }));
        const QModelIndex card = list->list()->cardModel()->index(0, 0);
        const QString cardFigure = card.data(CardRoles::TrailingTop).toString().mid(QStringLiteral("مانده: ").size());
        const QString headerFigure = list->figureTexts().value(2);
        auto *header = list->findChild<QLabel *>(QStringLiteral("figure2"));
        ASSERT_NE(header, nullptr);

        EXPECT_EQ(cardFigure, bandFigure);
        EXPECT_EQ(headerFigure, bandFigure);
        EXPECT_EQ(bandFigure.contains(QLatin1Char('-')), makeReturn) << bandFigure.toStdString();
        EXPECT_EQ(card.data(CardRoles::TrailingColor).value<QColor>(), bandColour);
        EXPECT_EQ(colourOf(header->styleSheet()), bandColour) << header->styleSheet().toStdString();

        // The text receipt of the stored bill reads the same figure.
        InvoiceTextShop shop;
        shop.currencyCode = AppProviders::user().currency();
        const QString text = InvoiceTextBuilder::generate(*YurnBoxes::getBills().get(b.billId.toStdString()), shop,
                                                          InvoiceTextOptions(), QDateTime::currentDateTime());
        const QString label = QStringLiteral("قابل پرداخت: ");
        const QString row = text.mid(text.indexOf(label) + label.size()).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(row.section(QLatin1Char(' '), 0, 0), bandFigure) << row.toStdString();
    }
}
