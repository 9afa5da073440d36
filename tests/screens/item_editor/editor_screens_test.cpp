// The item and raw-ware editors driven by keys on a real store: typing, Ctrl+S, Escape
// with the question answered, the serial field's Enter, the field manager, the tags and
// ingredient dialogs, and a save that fails on a full disk.
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cerrno>

#include "../../yurn/engine_test_support.h"
#include "../shell_fixture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_search_field.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/item_suggestion_text_field.h"
#include "common/widgets/price_text_field.h"
#include "common/widgets/text_limit.h"
#include "constants/error_handler.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/items_screen/add_item_screen.h"
#include "screens/items_screen/items_screen.h"
#include "screens/items_screen/panels/details_panel.h"
#include "screens/items_screen/panels/item_info_panel.h"
#include "screens/raw_ware_screen/panels/info_panel.h"
#include "screens/raw_ware_screen/ware_list_screen.h"
#include <QToolButton>
#include "screens/items_screen/panels/add_ingredient_panel.h"
#include "screens/items_screen/panels/field_manager_panel.h"
#include "screens/items_screen/panels/tags_panel.h"
#include "screens/items_screen/parts/recipe_card.h"
#include "screens/items_screen/widgets/tags_bar.h"
#include "screens/raw_ware_screen/add_ware_screen.h"
#include "screens/side_bar/services/shop_record.h"
#include "models/shop.h"
#include "providers/user_provider.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"
#include "window_input.h"
#include "chart_labels.h"
#include "screens/items_screen/widgets/price_history_widget.h"
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <algorithm>

namespace {

// Shared fixture for both editors. A test opens a screen through the inherited open<> or the
// navigator, sends it keys or clicks, drains the events, then reads the boxes in YurnBoxes and the
// recorded snacks. Draining comes before the checks because pages, dialogs and messages may still
// be waiting in the event queue when the input call returns.
class EditorTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The lambda reads the member on each call, so a test that changes now moves the clock at
        // once. With it fixed, dates written by a save don't depend on the day the tests run.
        Clock::setSource([this] { return now; });
    }

    // Finds a dialog by its object name anywhere under host and gives null when there is none, so
    // callers assert on the result before using it.
    template <class T>
    T *dialog(const QString &name)
    {
        testing_store::drainEvents();
        // Deferred deletes are delivered explicitly. A dialog closed earlier with deleteLater
        // would otherwise still be a child of host, and findChild could return it instead of the
        // new one with the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return host.findChild<T *>(name);
    }

    // Both the exact text and the type must match. Snacks pile up during a test, so a hit may come
    // from an earlier step; clear the list first when only the next action should count.
    bool hasSnack(const QString &text, SnackType type) const
    {
        for (const auto &s : snacks)
            if (s.message == text && s.type == type)
                return true;
        return false;
    }

    // Types any text (Persian too) as key presses carrying that text.
    static void typeText(QWidget *target, const QString &text)
    {
        // The loop goes by UTF-16 unit, which is enough for Persian and Latin; a character outside
        // the basic plane would arrive as two presses.
        for (const QChar c : text) {
            // Key code 0 is enough because a line edit inserts the text the event carries.
            // sendEvent delivers at once, so the field already holds the letter when the call
            // returns.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &release);
        }
    }
    // Replaces the content rather than adding to it: the first letter typed overwrites the
    // selection. Use typeText alone to type at the cursor.
    static void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // An empty text sends no key presses, so Delete is what removes the selected content and
        // makes the field report the change as a user's edit.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
    }

    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
};

// Puts a ware measured in گرم into the store under its own id and returns a copy, so changing the
// returned value leaves the stored record alone. The sale price and the discount are not set here.
RawWare storedWare(const QString &id, const QString &name, double cost, double quantity)
{
    auto w = std::make_shared<RawWare>();
    w->wareId = id;
    w->wareName = name;
    w->cost = cost;
    w->quantity = quantity;
    w->unit = QStringLiteral("گرم");
    w->createDate = DateTimes::fromQDateTime(QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    YurnBoxes::getRawWare().put(yurn::Key(id.toStdString()), w);
    return *w;
}

} // namespace

TEST_F(EditorTest, NewItemByKeysSavesAndStartsOver)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    // The blanks around the name are deliberate: the stored name is compared without them further
    // down.
    typeInto(screen->nameEdit(), QStringLiteral("  کاپوچینو "));
    // The price goes in with Persian digits and the discount with Latin ones, so both kinds have
    // to be understood by the number fields.
    typeInto(screen->priceField(0)->lineEdit(), QStringLiteral("۲۰۰۰۰۰"));
    typeInto(screen->discountField()->lineEdit(), QStringLiteral("10"));
    // 200,000 less 10 percent is 180,000, and the label follows each keystroke without a save.
    EXPECT_EQ(screen->finalPriceLabel()->text(), QStringLiteral("۱۸۰,۰۰۰"));
    // With the price emptied and the discount still 10, the final price falls to zero instead of
    // keeping the last result.
    typeInto(screen->priceField(0)->lineEdit(), QString());
    EXPECT_EQ(screen->finalPriceLabel()->text(), QStringLiteral("۰"));
    typeInto(screen->priceField(0)->lineEdit(), QStringLiteral("200000"));
    // Level 2 has no price of its own, so the final price is zero there although level 0 holds
    // 200,000. The label follows the chosen level, and the test goes back to level 0 before
    // saving.
    screen->levelButton(2)->click();
    EXPECT_EQ(screen->finalPriceLabel()->text(), QStringLiteral("۰"));
    screen->levelButton(0)->click();

    // The shortcut is sent to the name field, so it has to work while a text field has the focus.
    QTest::keyClick(screen->nameEdit(), Qt::Key_S, Qt::ControlModifier);
    testing_store::drainEvents();
    EXPECT_TRUE(hasSnack(QStringLiteral("آیتم با موفقیت ذخیره شد"), SnackType::success)) << snackTexts().join('|').toStdString();
    ASSERT_EQ(YurnBoxes::getItem().length(), 1u);
    const auto item = YurnBoxes::getItem().getAt(0);
    EXPECT_EQ(item->itemName, QStringLiteral("کاپوچینو"));
    EXPECT_EQ(item->sale, 200000);
    // The stock was never typed: a new item is stored with 1, whereas a new ware with an empty
    // stock field is stored with 0.
    EXPECT_EQ(item->quantity, 1);
    EXPECT_EQ(item->discount.value_or(0), 10);
    // No category was chosen, and it is stored as an empty text.
    EXPECT_EQ(item->category, QString());
    // The form starts over; the screen stays.
    EXPECT_EQ(screen->nameEdit()->text(), QString());
    // Emptying the form also resets what it is compared with, otherwise the cleared fields would
    // count as unsaved changes and Escape would ask about them.
    EXPECT_FALSE(screen->isDirty());
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/add-item-screen"));

    // The stored name shows the note, and a save with it is refused for that reason.
    typeInto(screen->nameEdit(), QStringLiteral("کاپوچینو"));
    EXPECT_TRUE(screen->duplicateNote()->isVisibleTo(screen));
    typeInto(screen->nameEdit(), QStringLiteral("لاته"));
    EXPECT_FALSE(screen->duplicateNote()->isVisibleTo(screen)) << "the note follows the typed name";
    // The leading blank shows that names are compared trimmed; without that, a second کاپوچینو
    // could be stored beside the first.
    typeInto(screen->nameEdit(), QStringLiteral(" کاپوچینو"));
    // Cleared so that the error looked for next can only come from this save.
    snacks.clear();
    EXPECT_FALSE(screen->save());
    EXPECT_TRUE(hasSnack(QStringLiteral("آیتمی با این نام قبلاً ثبت شده است"), SnackType::error))
        << snackTexts().join('|').toStdString();
    EXPECT_EQ(YurnBoxes::getItem().length(), 1u);
    EXPECT_EQ(screen->nameEdit()->text(), QStringLiteral(" کاپوچینو")) << "the form keeps what was typed";
}

TEST_F(EditorTest, SavingByTheButtonLeavesNoSuggestionListOpen)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    typeInto(screen->nameEdit(), QStringLiteral("لاته"));
    auto *save = screen->findChild<CustomFloatActionButton *>(QStringLiteral("saveRecord"));
    ASSERT_NE(save, nullptr);
    QWidget *window = save->window();
    // The click goes to the native window at the button's centre, mapped to window coordinates, so
    // it takes the route of a real mouse press, with hit testing and focus changes. Calling
    // click() on the button would skip these.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, save->mapTo(window, save->rect().center()));
    testing_store::drainEvents();
    ASSERT_EQ(YurnBoxes::getItem().length(), 1u);
    auto *name = screen->findChild<ItemSuggestionTextField *>();
    ASSERT_NE(name, nullptr);
    // The save empties the name field by code. That change of text must not reopen the
    // suggestions.
    EXPECT_EQ(screen->nameEdit()->text(), QString());
    EXPECT_FALSE(name->suggestionsVisible()) << "no list left over the category field";
}

// A name typed past the field's 100 letters is kept at 100 and the reason shows under
// the field; saved, the form starts over and the reason goes with the name it was about.
TEST_F(EditorTest, TheNameLimitReasonGoesWhenTheSavedFormStartsOver)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    // Exactly 100 copies of one letter, the most the field takes. The next line types one more, so
    // the 101st is the one dropped.
    const QString name = QString(100, QChar(0x0647));
    walk::typeText(screen->nameEdit(), name + QChar(0x0647));
    EXPECT_EQ(screen->nameEdit()->text(), name);
    auto *reason = screen->findChild<QLabel *>(QStringLiteral("limitNote"));
    // The label is fetched once and used again after the save, so the last check looks at the same
    // note and not at a new one.
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->isVisibleTo(screen));
    EXPECT_EQ(reason->text(), TextLimit::fullMessage(100));

    auto *save = screen->findChild<CustomFloatActionButton *>(QStringLiteral("saveRecord"));
    ASSERT_NE(save, nullptr);
    walk::click(save);
    testing_store::drainEvents();
    ASSERT_EQ(YurnBoxes::getItem().length(), 1u);
    // The full 100 letters reach the store, so the limit only cuts what goes beyond it.
    EXPECT_EQ(YurnBoxes::getItem().getAt(0)->itemName, name);
    EXPECT_EQ(screen->nameEdit()->text(), QString());
    EXPECT_FALSE(reason->isVisibleTo(screen)) << "the reason stays under the emptied field";
}

TEST_F(EditorTest, RefusedSaves)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    // Three blanks count as no name, since the name is trimmed before it is checked.
    typeInto(screen->nameEdit(), QStringLiteral("   "));
    EXPECT_FALSE(screen->save());
    EXPECT_TRUE(hasSnack(QStringLiteral("نام آیتم وارد نشده است!"), SnackType::error));
    typeInto(screen->nameEdit(), QStringLiteral("کیک"));
    // Set by code rather than typed, so the text with two decimal points is in the field whatever
    // its key handling would accept. The save has to refuse it by itself and name the field in its
    // message.
    screen->stockField()->setText(QStringLiteral("1.2.3"));
    EXPECT_FALSE(screen->save());
    EXPECT_TRUE(hasSnack(QStringLiteral("مقدار «موجودی اصلی» عدد درستی نیست"), SnackType::error));
    // Neither refusal may leave a partial record, so the box is still empty after both.
    EXPECT_EQ(YurnBoxes::getItem().length(), 0u);
    EXPECT_EQ(screen->nameEdit()->text(), QStringLiteral("کیک")) << "the form keeps what was typed";
}

TEST_F(EditorTest, EditingAWareClosesWithFalseAndKeepsConsumedStock)
{
    // The home screen is opened first so that the editor has a page to return to when it closes.
    navigator().open(QStringLiteral("/home-screen"));
    RawWare ware = storedWare(QStringLiteral("w1"), QStringLiteral("شیر"), 10000, 50);
    std::optional<QVariant> result;
    nav->open(QStringLiteral("/add-ware-screen"), QVariant::fromValue(ware),
              [&](const std::optional<QVariant> &r) { result = r ? r : std::optional<QVariant>(QVariant()); });
    testing_store::drainEvents();
    auto *screen = qobject_cast<AddWareScreen *>(nav->currentPage()->screen());
    ASSERT_NE(screen, nullptr);
    // The editor opens with the stock of 50 it was handed, shown in Persian digits. This figure
    // goes out of date below.
    EXPECT_EQ(screen->stockField()->text(), QStringLiteral("۵۰"));
    typeInto(screen->priceField(0)->lineEdit(), QStringLiteral("10000"));
    typeInto(screen->discountField()->lineEdit(), QStringLiteral("10"));
    // 10,000 less 10 percent is 9,000.
    EXPECT_EQ(screen->finalPriceLabel()->text(), QStringLiteral("۹,۰۰۰"));
    // An order consumes stock while the editor is open.
    auto live = std::make_shared<RawWare>(*YurnBoxes::getRawWare().getAt(0));
    // The change is made on a copy that is then put back, as another part of the program would do
    // it. The store now holds 45 while the form still shows ۵۰.
    live->quantity = 45;
    YurnBoxes::getRawWare().put(yurn::Key("w1"), live);

    QTest::keyClick(screen->nameEdit(), Qt::Key_S, Qt::ControlModifier);
    testing_store::drainEvents();
    ASSERT_TRUE(result);
    // An edited ware closes with false, which differs from a new one: that editor stays open and
    // starts over.
    EXPECT_EQ(result->toBool(), false);
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/home-screen"));
    const auto saved = YurnBoxes::getRawWare().getAt(0);
    EXPECT_EQ(saved->sale.value_or(0), 10000);
    // The form's 50 is not written back, because the field was not edited. Saving it would return
    // the 5 units consumed in the meantime to the stock.
    EXPECT_EQ(saved->quantity, 45) << "an untouched stock field keeps the stored stock";
    EXPECT_EQ(saved->cost, 10000);
}

// A raw ware and an item stored with fractions (a cost of 45,250.5, a sale of 52,500.75 or
// 12,345.5, price levels of 9,999.75, a discount of 7.2525, a stock of 0.3335, an
// ingredient's demand of 0.3335) open with every field showing the figure stored, in ریال
// and تومان. Saved untouched, nothing is written (not even the change date); saved with
// only its model typed, every figure is stored as it was.
TEST_F(EditorTest, StoredFiguresOpenAsStoredAndSaveAsStored)
{
    // This ware only serves as the ingredient of the item below; it is not opened in an editor.
    storedWare(QStringLiteral("milk"), QStringLiteral("شیر"), 1000, 10);
    auto ware = std::make_shared<RawWare>();
    ware->wareId = QStringLiteral("beans");
    ware->wareName = QStringLiteral("دانه قهوه");
    ware->cost = 45250.5;
    ware->sale = 52500.75;
    ware->sale2 = 9999.75;
    ware->discount = 7.2525;
    ware->quantity = 0.3335;
    ware->warningQuantity = 1.125;
    // The stored change date is in April while the fixture's clock says May, so a save that
    // stamped the record would show up when the maps are compared.
    ware->modifiedDate = DateTimes::fromQDateTime(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    auto item = std::make_shared<Item>();
    item->itemId = QStringLiteral("latte");
    item->itemName = QStringLiteral("لاته");
    item->sale = 12345.5;
    item->sale2 = 9999.75;
    item->sale3 = 1234.125;
    item->sale4 = 0.5;
    item->sale5 = 100000.25;
    item->discount = 7.2525;
    item->quantity = 0.3335;
    item->modifiedDate = ware->modifiedDate;
    // Dereferencing makes a copy, so the demand is set on the item's ingredient and not on the
    // stored ware.
    RawWare ingredient = *YurnBoxes::getRawWare().get("milk");
    ingredient.demand = 0.3335;
    item->ingredients = {ingredient};

    for (const char *currency : {"ریال", "تومان"}) {
        SCOPED_TRACE(currency);
        Shop shop;
        shop.currency = QString::fromUtf8(currency);
        // The editors are opened after the currency is set. The expected texts are the same for
        // both currencies, so figures are shown as stored and not converted between them.
        AppProviders::user().getData(shop);
        for (const bool raw : {true, false}) {
            SCOPED_TRACE(raw ? "raw ware" : "item");
            // The record is put back fresh in each round, as a copy, because the previous round
            // saved it with a model typed in.
            if (raw)
                YurnBoxes::getRawWare().put(yurn::Key("beans"), std::make_shared<RawWare>(*ware));
            else
                YurnBoxes::getItem().put(yurn::Key("latte"), std::make_shared<Item>(*item));
            // Takes the whole record as a map at the time of the call, so one comparison covers
            // every stored field, the change date included.
            auto stored = [raw] {
                return raw ? YurnBoxes::getRawWare().get("beans")->toMap() : YurnBoxes::getItem().get("latte")->toMap();
            };
            const auto before = stored();
            // Opens the stored record afresh, above the home screen, and gives null if the page
            // reached is not an editor. It is called twice because a successful save closes the
            // first one.
            auto openEditor = [&]() -> RecordEditor * {
                navigator().open(QStringLiteral("/home-screen"));
                if (raw)
                    nav->open(QStringLiteral("/add-ware-screen"), QVariant::fromValue(*YurnBoxes::getRawWare().get("beans")));
                else
                    nav->open(QStringLiteral("/add-item-screen"), QVariant::fromValue(*YurnBoxes::getItem().get("latte")));
                testing_store::drainEvents();
                return qobject_cast<RecordEditor *>(nav->currentPage()->screen());
            };

            RecordEditor *editor = openEditor();
            ASSERT_NE(editor, nullptr);
            // The ware has only its first two price levels set. The other three must open empty,
            // not as zero, or a save could turn an unset price into a stored one.
            const QStringList prices = raw ? QStringList{QStringLiteral("۵۲,۵۰۰.۷۵"), QStringLiteral("۹,۹۹۹.۷۵"), {}, {}, {}}
                                           : QStringList{QStringLiteral("۱۲,۳۴۵.۵"), QStringLiteral("۹,۹۹۹.۷۵"),
                                                         QStringLiteral("۱,۲۳۴.۱۲۵"), QStringLiteral("۰.۵"),
                                                         QStringLiteral("۱۰۰,۰۰۰.۲۵")};
            for (int level = 0; level < 5; ++level)
                EXPECT_EQ(editor->priceField(level)->text(), prices[level]) << "level " << level;
            if (raw)
                EXPECT_EQ(editor->costField()->text(), QStringLiteral("۴۵,۲۵۰.۵"));
            EXPECT_EQ(editor->discountField()->text(), QStringLiteral("۷.۲۵۲۵"));
            EXPECT_EQ(editor->stockField()->text(), QStringLiteral("۰.۳۳۳۵"));

            QTest::keyClick(editor->nameEdit(), Qt::Key_S, Qt::ControlModifier);
            testing_store::drainEvents();
            // Only the addresses are compared here: the old editor may already be deleted, so the
            // pointer is not followed again until it is reassigned.
            EXPECT_NE(nav->currentPage()->screen(), editor) << "the editor stayed open";
            EXPECT_EQ(stored(), before) << "an untouched save wrote the record";

            editor = openEditor();
            ASSERT_NE(editor, nullptr);
            // The model has no link to any figure, so this edit forces a real write while every
            // number still has to come through unchanged.
            typeInto(editor->textField(QStringLiteral("model"))->lineEdit(), QStringLiteral("A1"));
            QTest::keyClick(editor->nameEdit(), Qt::Key_S, Qt::ControlModifier);
            testing_store::drainEvents();
            const auto after = stored();
            EXPECT_EQ(after.value("model", std::string()), "A1");
            // The model is meant to change, so it is left out, and the change date is not compared
            // either. A key missing from a record is read as an empty value, so a field unset
            // before must also be unset or empty after.
            for (const char *key : {"cost", "sale", "sale2", "sale3", "sale4", "sale5", "discount", "quantity",
                                    "warningQuantity", "ingredients"})
                EXPECT_EQ(after.value(key, decltype(after)()), before.value(key, decltype(before)())) << key;
        }
    }
}

TEST_F(EditorTest, NewWareMessageAndEmptyStock)
{
    auto *screen = open<AddWareScreen>(QStringLiteral("/add-ware-screen"));
    ASSERT_NE(screen, nullptr);
    // A fresh form shows zero as the warning quantity, while the form emptied by a save leaves it
    // blank, as checked at the end.
    EXPECT_EQ(screen->warningField()->text(), QStringLiteral("۰"));
    typeInto(screen->nameEdit(), QStringLiteral("شکر"));
    EXPECT_TRUE(screen->save());
    EXPECT_TRUE(hasSnack(QStringLiteral("کالا به لیست افزوده شد!"), SnackType::success));
    // The stock field was left empty; it is stored as zero and does not block the save.
    EXPECT_EQ(YurnBoxes::getRawWare().getAt(0)->quantity, 0);
    EXPECT_EQ(screen->warningField()->text(), QString()) << "cleared after a save";
}

TEST_F(EditorTest, EnterInTheSerialFieldNeverSaves)
{
    auto *screen = open<AddWareScreen>(QStringLiteral("/add-ware-screen"));
    ASSERT_NE(screen, nullptr);
    // The name is filled in first, so a save would succeed if Enter set one off. Barcode scanners
    // commonly end a code with Enter, which must not store a half-filled ware.
    typeInto(screen->nameEdit(), QStringLiteral("قهوه"));
    typeInto(screen->serialEdit(), QStringLiteral("ABC123"));
    QTest::keyClick(screen->serialEdit(), Qt::Key_Return);
    testing_store::drainEvents();
    EXPECT_EQ(YurnBoxes::getRawWare().length(), 0u);
    // The scan button does nothing until a scanner is set, then takes its code.
    screen->scanSerial();
    EXPECT_EQ(screen->serialEdit()->text(), QStringLiteral("ABC123"));
    CustomSearchField::setScanner([](QWidget *, std::function<void(const std::optional<QString> &)> done) {
        done(QStringLiteral("999"));
    });
    screen->scanSerial();
    EXPECT_EQ(screen->serialEdit()->text(), QStringLiteral("999"));
    CustomSearchField::setScanner([](QWidget *, std::function<void(const std::optional<QString> &)> done) {
        // No code at all stands for a scan that was given up; the serial already in the field
        // stays.
        done(std::nullopt);
    });
    screen->scanSerial();
    EXPECT_EQ(screen->serialEdit()->text(), QStringLiteral("999"));
    // The setting is static and would outlast this test, so it is cleared for the tests that
    // follow.
    CustomSearchField::setScanner({});
}

TEST_F(EditorTest, EscapeWithUnsavedChangesAsks)
{
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    // Nothing typed: Escape leaves at once.
    EXPECT_FALSE(screen->isDirty());
    QTest::keyClick(screen->nameEdit(), Qt::Key_Escape);
    testing_store::drainEvents();
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/home-screen"));

    // Escape closed the first editor, so a new one is opened and the old pointer is replaced.
    screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    typeInto(screen->nameEdit(), QStringLiteral("موکا"));
    QTest::keyClick(screen->nameEdit(), Qt::Key_Escape);
    auto *question = dialog<CustomAlert>(QStringLiteral("leaveQuestion"));
    ASSERT_NE(question, nullptr);
    // The page stays where it is while the question is open; only an answer moves it.
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/add-item-screen"));
    // No means leave without saving, not stay: the next checks find the home screen and an empty
    // box.
    question->noButton()->click();
    testing_store::drainEvents();
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/home-screen"));
    EXPECT_EQ(YurnBoxes::getItem().length(), 0u);

    // Answered yes: saved, then left.
    screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    typeInto(screen->nameEdit(), QStringLiteral("موکا"));
    QTest::keyClick(screen->nameEdit(), Qt::Key_Escape);
    question = dialog<CustomAlert>(QStringLiteral("leaveQuestion"));
    ASSERT_NE(question, nullptr);
    question->yesButton()->click();
    testing_store::drainEvents();
    // The one item comes from this last round, since the answer No stored nothing.
    EXPECT_EQ(YurnBoxes::getItem().length(), 1u);
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/home-screen"));
}

TEST_F(EditorTest, ChangingOnlyTheGroupCountsAsUnsaved)
{
    auto *screen = open<AddWareScreen>(QStringLiteral("/add-ware-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isDirty());
    // The group lives in the ware provider and not in a field of the form, so the check for
    // unsaved changes has to look there as well.
    AppProviders::ware().updateSelectedGroup(QStringLiteral("لبنیات"), true);
    EXPECT_TRUE(screen->isDirty());
    typeInto(screen->nameEdit(), QStringLiteral("ماست"));
    ASSERT_TRUE(screen->save());
    EXPECT_EQ(YurnBoxes::getRawWare().getAt(0)->category, QStringLiteral("لبنیات"));
    // The provider still holds the group after the save, so the form must take it as its new
    // starting point. Compared with no group, the emptied form would at once count as changed.
    EXPECT_FALSE(screen->isDirty()) << "the group stays chosen for the next ware";
}

TEST_F(EditorTest, FieldManagerEditsACopy)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    // The card has to be visible at the start, or its disappearance at the end would prove
    // nothing.
    ASSERT_TRUE(screen->card(QStringLiteral("descriptionCard"))->isVisibleTo(screen));
    screen->openFieldManager();
    auto *sheet = dialog<CustomDialog>(QStringLiteral("fieldManager"));
    ASSERT_NE(sheet, nullptr);
    auto *panel = sheet->findChild<FieldManagerPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->switchOf(QStringLiteral("sale"))->text(), ItemTools::getSaleFieldLabel(0));
    panel->switchOf(QStringLiteral("description"))->click();
    // Closing with a null value is what dismissing does: the switch was flipped in the panel's own
    // copy, which is dropped, so the screen's active fields stay as they were.
    sheet->closeWith(QVariant()); // dismissed
    testing_store::drainEvents();
    EXPECT_TRUE(ItemTools::isOn(screen->activeFields(), QStringLiteral("description")));

    screen->openFieldManager();
    sheet = dialog<CustomDialog>(QStringLiteral("fieldManager"));
    ASSERT_NE(sheet, nullptr);
    panel = sheet->findChild<FieldManagerPanel *>();
    // One click turns the field off only because the dismissed change was lost and the switch
    // starts on again. Had it been kept, this click would turn the field back on.
    panel->switchOf(QStringLiteral("description"))->click();
    panel->switchOf(QStringLiteral("ingredients"))->click();
    sheet->findChild<ActionButton *>(QStringLiteral("fieldManagerOk"))->click();
    testing_store::drainEvents();
    EXPECT_FALSE(ItemTools::isOn(screen->activeFields(), QStringLiteral("description")));
    EXPECT_FALSE(screen->card(QStringLiteral("descriptionCard"))->isVisibleTo(screen));
    EXPECT_FALSE(screen->card(QStringLiteral("recipeCardBox"))->isVisibleTo(screen));
    if (const auto shop = ShopRecord::load()) {
        // The stored choice is checked only if a shop record can be loaded; without one, the
        // screen checks above stand alone.
        ASSERT_TRUE(shop->itemFieldVisibility);
        // The fallback is true, so a missing entry fails the check as well: the hidden field has
        // to be written down as hidden.
        EXPECT_FALSE(shop->itemFieldVisibility->value(QStringLiteral("description"), true));
    }
}

TEST_F(EditorTest, SaleLabelsTrimmedAndEmptyGivesDefaults)
{
    // Makes sure a shop record is in the store before the labels are edited.
    ShopRecord::store(ShopRecord::loadOrDefault());
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    screen->openSaleLabels();
    auto *labels = dialog<CustomDialog>(QStringLiteral("saleLabels"));
    ASSERT_NE(labels, nullptr);
    // The fields of the dialog count from 1 and the price levels from 0, so saleLabel1 belongs to
    // level 0.
    labels->findChild<CustomTextField *>(QStringLiteral("saleLabel1"))->setText(QStringLiteral("  قیمت سالن "));
    labels->findChild<ActionButton *>(QStringLiteral("saleLabelsSave"))->click();
    testing_store::drainEvents();
    EXPECT_EQ(ItemTools::getSaleFieldLabel(0), QStringLiteral("قیمت سالن"));
    // Only the start is compared, so the field may add more text after the label. The open editor
    // takes up the new label without being reopened.
    EXPECT_TRUE(screen->priceField(0)->field()->labelText().startsWith(QStringLiteral("قیمت سالن")));

    screen->openSaleLabels();
    labels = dialog<CustomDialog>(QStringLiteral("saleLabels"));
    ASSERT_NE(labels, nullptr);
    labels->findChild<CustomTextField *>(QStringLiteral("saleLabel1"))->setText(QString());
    labels->findChild<ActionButton *>(QStringLiteral("saleLabelsSave"))->click();
    testing_store::drainEvents();
    // An emptied label is not stored as a blank name; the level goes back to its default one.
    EXPECT_EQ(ItemTools::getSaleFieldLabel(0), QStringLiteral("قیمت فروش اصلی"));
}

TEST_F(EditorTest, TagsDialog)
{
    // The suggestions are gathered from stored records. The tag sits on an item while the dialog
    // is opened from the ware editor, so the two editors share their suggestions.
    Item tagged;
    tagged.itemId = QStringLiteral("t");
    tagged.itemName = QStringLiteral("t");
    tagged.tags = QStringList{QStringLiteral("گرم")};
    YurnBoxes::getItem().put(yurn::Key("t"), std::make_shared<Item>(tagged));
    auto *screen = open<AddWareScreen>(QStringLiteral("/add-ware-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tagsBar()->button()->options().label, QStringLiteral("افزودن تگ"));

    screen->tagsBar()->openPanel();
    auto *tags = dialog<CustomDialog>(QStringLiteral("tagsDialog"));
    ASSERT_NE(tags, nullptr);
    auto *panel = tags->findChild<TagsPanel *>();
    EXPECT_EQ(panel->suggestions(), QStringList{QStringLiteral("گرم")});
    // The blanks are trimmed when Enter adds the tag, which is why typing the bare word next
    // counts as a duplicate.
    typeText(panel->field(), QStringLiteral(" ویژه "));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_EQ(panel->tags(), QStringList{QStringLiteral("ویژه")});
    EXPECT_EQ(panel->field()->text(), QString());
    typeText(panel->field(), QStringLiteral("ویژه"));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_EQ(panel->tags().size(), 1) << "a duplicate adds nothing";
    // A refused duplicate also clears the field, so the next tag can be typed straight away.
    EXPECT_EQ(panel->field()->text(), QString());
    // The dialog grows with its tags: the field stays in sight, no scroll bar is needed.
    for (const QString &t : {QStringLiteral("تند"), QStringLiteral("سرد"), QStringLiteral("فصلی")}) {
        // Three more tags on top of ویژه make the four counted below.
        typeText(panel->field(), t);
        QTest::keyClick(panel->field(), Qt::Key_Return);
    }
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The geometry is read next, so the layout has to finish first; before that the dialog could
    // still have the size it had with fewer tags.
    QApplication::processEvents();
    EXPECT_EQ(panel->tags().size(), 4);
    // The visible region equals the whole rectangle only if nothing clips the field, so a partly
    // scrolled one fails too.
    EXPECT_EQ(panel->field()->visibleRegion().boundingRect(), panel->field()->rect());
    auto *area = tags->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    tags->findChild<ActionButton *>(QStringLiteral("tagsCancel"))->click();
    testing_store::drainEvents();
    // The panel works on its own list, and the form takes it over only on save.
    EXPECT_TRUE(screen->currentForm().tags.isEmpty()) << "cancel keeps the list";

    screen->tagsBar()->openPanel();
    tags = dialog<CustomDialog>(QStringLiteral("tagsDialog"));
    panel = tags->findChild<TagsPanel *>();
    panel->addTag(QStringLiteral("گرم"));
    // A tag already chosen is no longer suggested. گرم was the only one in the store, so the list
    // becomes empty.
    EXPECT_TRUE(panel->suggestions().isEmpty());
    tags->findChild<ActionButton *>(QStringLiteral("tagsSave"))->click();
    testing_store::drainEvents();
    EXPECT_EQ(screen->currentForm().tags, QStringList{QStringLiteral("گرم")});
    EXPECT_EQ(screen->tagsBar()->button()->options().label, QStringLiteral("مدیریت تگ\u200cها"));
}

TEST_F(EditorTest, RecipeDialogMergesAndDropsATypedOverChoice)
{
    const RawWare milk = storedWare(QStringLiteral("m"), QStringLiteral("شیر"), 10000, 10);
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    RecipeCard *card = screen->recipeCard();
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("recipeEmpty"))->text(), QStringLiteral("ماده اولیه ثبت نشده است"));

    // The same ware is added twice, which must give one row with 0.5 + 0.25 = 0.75 and not two
    // rows.
    for (const QString &amount : {QStringLiteral("0.5"), QStringLiteral("0.25")}) {
        card->openDialog();
        auto *d = dialog<CustomDialog>(QStringLiteral("ingredientDialog"));
        ASSERT_NE(d, nullptr);
        auto *panel = d->findChild<AddIngredientPanel *>();
        panel->choose(milk);
        panel->amountField()->setText(amount);
        d->findChild<ActionButton *>(QStringLiteral("ingredientAdd"))->click();
        testing_store::drainEvents();
    }
    ASSERT_EQ(card->recipe().size(), 1);
    EXPECT_DOUBLE_EQ(card->recipe()[0].demand, 0.75);
    // 0.75 of a ware costing 10,000 a unit makes 7,500. The leading blank belongs to the text.
    EXPECT_EQ(card->costText(), QStringLiteral(" ۷,۵۰۰ ریال"));

    card->openDialog();
    auto *d = dialog<CustomDialog>(QStringLiteral("ingredientDialog"));
    auto *panel = d->findChild<AddIngredientPanel *>();
    panel->choose(milk);
    // One letter is enough: the name in the field no longer stands for the chosen ware, so keeping
    // the choice would add something other than what the field shows.
    QTest::keyClicks(panel->nameField()->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(panel->chosen()) << "typing over the chosen name drops the choice";
    d->findChild<ActionButton *>(QStringLiteral("ingredientAdd"))->click();
    testing_store::drainEvents();
    EXPECT_TRUE(hasSnack(QStringLiteral("مقادیر داده شده ناقص است"), SnackType::warning));
    // The refused dialog stays open for correction, so the test closes it itself before going back
    // to the form.
    EXPECT_TRUE(d->isVisible());
    d->closeWith(QVariant());
    testing_store::drainEvents();

    typeInto(screen->nameEdit(), QStringLiteral("لاته"));
    ASSERT_TRUE(screen->save());
    const auto item = YurnBoxes::getItem().getAt(0);
    ASSERT_EQ(item->ingredients.size(), 1);
    EXPECT_EQ(item->ingredients[0].wareId, QStringLiteral("m"));
    // The amount is written on the recipe's own copy of the ware; the record in the raw-ware box
    // keeps a demand of zero.
    EXPECT_EQ(YurnBoxes::getRawWare().getAt(0)->demand, 0) << "the stored ware is untouched";
}

TEST_F(EditorTest, IngredientDialogShowsTheUnitAndTakesEnter)
{
    const RawWare milk = storedWare(QStringLiteral("m"), QStringLiteral("شیر"), 10000, 10);
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    RecipeCard *card = screen->recipeCard();
    card->openDialog();
    auto *d = dialog<CustomDialog>(QStringLiteral("ingredientDialog"));
    ASSERT_NE(d, nullptr);
    auto *panel = d->findChild<AddIngredientPanel *>();
    EXPECT_EQ(panel->amountField()->text(), QStringLiteral("۰"));
    // There is no unit until a ware is chosen, since the unit comes from the ware.
    EXPECT_TRUE(panel->amountField()->suffixText().isEmpty());
    panel->choose(milk);
    auto *unit = panel->amountField()->findChild<QLabel *>(QStringLiteral("counterSuffix"));
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isVisible());
    EXPECT_EQ(unit->text(), QStringLiteral("گرم")) << "the amount is typed in the ware's unit";
    QLineEdit *amount = panel->amountField()->lineEdit();
    // The window's own focus widget is asked rather than hasFocus(), which would also need the
    // window to be the active one.
    EXPECT_EQ(amount->window()->focusWidget(), amount) << "after the ware, the amount is typed";
    // Typed without typeInto, which would set the focus and select the text itself; here the
    // amount goes into the field just as choosing the ware left it.
    typeText(amount, QStringLiteral("۱۸"));
    QTest::keyClick(amount, Qt::Key_Return);
    testing_store::drainEvents();
    ASSERT_EQ(card->recipe().size(), 1) << "Enter adds the ingredient";
    // Enter does the same as the add button, and the Persian digits ۱۸ are read as the number 18.
    EXPECT_DOUBLE_EQ(card->recipe()[0].demand, 18);
    auto *row = card->findChild<QLabel *>(QStringLiteral("rawAmount"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), QStringLiteral("۱۸")) << "no Latin digits, no needless .0";
}

TEST_F(EditorTest, ListsOpenTheEditors)
{
    auto *list = open<WareListScreen>(QStringLiteral("/ware-list-screen"));
    ASSERT_NE(list, nullptr);
    list->addButton()->click();
    testing_store::drainEvents();
    auto *wareEditor = qobject_cast<AddWareScreen *>(nav->currentPage()->screen());
    ASSERT_NE(wareEditor, nullptr);
    EXPECT_FALSE(wareEditor->isEditing());
    // Nothing was typed in this editor, so it closes without the question about unsaved changes.
    nav->maybePop();
    testing_store::drainEvents();

    storedWare(QStringLiteral("w9"), QStringLiteral("نمک"), 1000, 3);
    // The panel is a local object with host as its parent. It is destroyed at the end of the test,
    // before the fixture's host, and takes itself off the parent's list, so it is not deleted
    // twice.
    WareInfoPanel warePanel(QStringLiteral("w9"), &host);
    warePanel.panel()->requestEdit();
    testing_store::drainEvents();
    wareEditor = qobject_cast<AddWareScreen *>(nav->currentPage()->screen());
    ASSERT_NE(wareEditor, nullptr);
    // The add button and the panel's edit request lead to the same screen; only the record handed
    // over makes it an editing one, with the stored name filled in.
    EXPECT_TRUE(wareEditor->isEditing());
    EXPECT_EQ(wareEditor->nameEdit()->text(), QStringLiteral("نمک"));
    nav->maybePop();
    testing_store::drainEvents();

    Item item;
    item.itemId = QStringLiteral("i9");
    item.itemName = QStringLiteral("دمنوش");
    YurnBoxes::getItem().put(yurn::Key("i9"), std::make_shared<Item>(item));
    ItemInfoPanel itemPanel(QStringLiteral("i9"), &host);
    // Only the id is given to the panel, so the name seen in the editor comes from the stored
    // record.
    itemPanel.panel()->requestEdit();
    testing_store::drainEvents();
    auto *itemEditor = qobject_cast<AddItemScreen *>(nav->currentPage()->screen());
    ASSERT_NE(itemEditor, nullptr);
    EXPECT_EQ(itemEditor->nameEdit()->text(), QStringLiteral("دمنوش"));
}

namespace {

// The same fixture on top of a file layer that can be made to fail. A test sets env->beforeWrite
// to throw once its screen is ready, and sets it back to null to let writes through again.
class FullDiskEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        env->skipSync = true;
        // Set before the base SetUp, so that whatever it opens in the store goes through this
        // environment.
        yurn::Yurn::instance().setEnv(env);
        EditorTest::SetUp();
    }
    void TearDown() override
    {
        // The hook is removed first, or a write made while the base class closes down would throw
        // as well.
        env->beforeWrite = nullptr;
        EditorTest::TearDown();
        // The store engine is a single shared instance, so the real file system is put back for
        // later tests, and only after the base class has finished with this one.
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    // Kept as a member so that the test body can switch the failure on and off while the store
    // uses the same object.
    std::shared_ptr<yurn::test::FaultyEnv> env;
};

} // namespace

TEST_F(FullDiskEditorTest, AFailedSaveIsShownAndKeepsTheForm)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    typeInto(screen->nameEdit(), QStringLiteral("اسپرسو"));
    // Installed only after the screen is open and the name typed, so the save is the first step to
    // meet the error. ENOSPC is the system's code for a full disk.
    env->beforeWrite = [](const std::string &path) {
        throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    // The exception must not leave save(): it comes back as false together with an error message.
    EXPECT_FALSE(screen->save());
    testing_store::drainEvents();
    EXPECT_TRUE(hasSnack(QStringLiteral("ذخیره آیتم انجام نشد"), SnackType::error)) << snackTexts().join('|').toStdString();
    EXPECT_FALSE(hasSnack(QStringLiteral("آیتم با موفقیت ذخیره شد"), SnackType::success));
    EXPECT_EQ(screen->nameEdit()->text(), QStringLiteral("اسپرسو"));
    // The button has to work again after the failure, so the user can free some space and retry
    // with the same form.
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    env->beforeWrite = nullptr;
    // The failed record must not remain in memory either, or the list would show an item that was
    // never written.
    EXPECT_EQ(YurnBoxes::getItem().length(), 0u);
}

// The editor's price history writes every price of its value axis whole, inside the chart
// and apart from the others, at the usual window and at 800×600: prices of a million rials
// and more, up to where the axis carries six of them (where the chart's own sharing of its
// height among them would cut every one to "...").
TEST_F(EditorTest, ThePriceHistoryAxisWritesItsPricesWhole)
{
    Item latte;
    latte.itemId = QStringLiteral("latte");
    latte.itemName = QStringLiteral("لاته");
    latte.sale = 1190000;
    // One rise from 950,000 to 1,190,000. The value axis ends above the highest price, at the
    // 1,250,000 looked for below, so its labels are seven digits long.
    latte.saleHistory = QList<PriceHistory>{PriceHistory(DateTimes::local(2024, 3, 1, 10), 0, 950000),
                                            PriceHistory(DateTimes::local(2024, 4, 2, 12), 0, 1190000, 950000.0)};
    YurnBoxes::getItem().put(yurn::Key("latte"), std::make_shared<Item>(latte));
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        // The navigator is dropped so that the next call builds a new one at this size; the page
        // is then laid out for it from the start.
        nav.reset();
        navigator(size);
        RoutePage *page = nav->open(QStringLiteral("/add-item-screen"), QVariant::fromValue(*YurnBoxes::getItem().get("latte")));
        ASSERT_NE(page, nullptr);
        testing_store::drainEvents();
        auto *history = page->findChild<PriceHistoryWidget *>(QStringLiteral("priceHistory"));
        ASSERT_NE(history, nullptr);
        QScrollArea *area = nullptr;
        // Climbs to the nearest scroll area around the history, which is the one that has to move
        // to bring it into view.
        for (QWidget *p = history->parentWidget(); p && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        ASSERT_NE(area, nullptr);
        area->ensureWidgetVisible(history);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(history->window()));
        const QStringList prices = history->axisLabels(Qt::Vertical);
        // Makes sure the axis really carries long prices; with short or missing labels the checks
        // below would pass without testing anything.
        ASSERT_TRUE(prices.contains(QStringLiteral("۱,۲۵۰,۰۰۰"))) << prices.join(QLatin1Char('|')).toStdString();
        // Once the chart's layout has settled, every price stands whole.
        QString faults;
        // The check is repeated until no fault is left or the wait runs out. The text is kept
        // outside the lambda so that the last faults found are the ones printed.
        EXPECT_TRUE(walk::waitFor([&] { return (faults = chart_labels::faults(history->chart(), prices)).isEmpty(); }))
            << faults.toStdString();
        // The history stands on its own white card, so its grey footer reads on any page
        // behind it (the editor's is orange).
        auto *footer = history->findChild<QLabel *>(QStringLiteral("historyFooter"));
        ASSERT_NE(footer, nullptr);
        ASSERT_TRUE(walk::waitFor([&] {
            // Scrolled again on each try, because a layout still settling can move the footer out
            // of sight. The point tested is the one whose colour is read next, 3 pixels in from
            // the left edge at half height.
            area->ensureWidgetVisible(footer);
            return footer->visibleRegion().contains(QPoint(3, footer->height() / 2));
        }));
        // The colour is taken from a picture of the whole host, so it includes whatever is painted
        // behind the footer, and not just the label itself.
        const QColor ground = host.grab().toImage().pixelColor(footer->mapTo(&host, QPoint(3, footer->height() / 2)));
        // Above 240 in all three channels allows for slight shading of white, while an orange
        // ground fails because its blue is low.
        EXPECT_TRUE(ground.red() > 240 && ground.green() > 240 && ground.blue() > 240)
            << "the footer stands on " << ground.name().toStdString();
        // A second look at the drawn texts themselves: a shortened label would end in the single
        // ellipsis character or in three dots, so both are searched for. Hidden texts are skipped
        // because nobody sees them.
        for (QGraphicsItem *item : history->chart()->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
                EXPECT_FALSE(text->toPlainText().contains(QChar(0x2026)) || text->toPlainText().contains(QStringLiteral("...")))
                    << text->toPlainText().toStdString();
    }
}
