// Figures typed through the window into the number fields of the order editor, its line
// and payment dialogs and the settings page, as a new user types them: a refused key
// leaves the text and the caret (and selection) as they were just before it, the keys after it never land
// as another number, what is stored is what the field shows, and a reason goes when its
// cause goes and lies under its field, over nothing else.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "../shell_fixture.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/text_limit.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include <QClipboard>
#include <QPlainTextEdit>
#include <QToolButton>
#include "constants/utils.h"
#include "models/shop.h"
#include "order_fixture.h"
#include "providers/app_providers.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "window_input.h"

using namespace order_fixture;

namespace {

enum class Place { lineQuantity, linePrice, table, payment, discount };

// One thing a person does to a field: a click into it, Ctrl+A, or keys typed as they are.
struct Step {
    enum Kind { click, selectAll, keys } kind;
    QString text;
};
Step clickIn() { return {Step::click, {}}; }
Step selectAll() { return {Step::selectAll, {}}; }
Step type(const QString &text) { return {Step::keys, text}; }

struct Case {
    const char *name;
    Place place;
    QList<Step> steps;
    QString shown;             // what the field shows at the end
    bool wholeSelected;        // its whole text is selected (as before the refused key)
    QStringList told;          // parts of the reason that shows under it; none: no reason shows
    QString gone;              // a reason that must no longer show anywhere
    QString total;             // the line dialog's total, when checked
    std::optional<double> stored; // what is stored from the field once the person goes on
};

// The visible labels of the windows that show `part`.
QList<QLabel *> labelsShowing(const QString &part)
{
    QList<QLabel *> out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QLabel *l : top->findChildren<QLabel *>())
            if (l->isVisible() && walk::seenText(l->text()).contains(part))
                out << l;
    }
    return out;
}

QRect inWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// What the reason label lies over: the visible controls of its window, other than itself
// and what holds it, whose rectangles it crosses.
QStringList coveredBy(QLabel *reason)
{
    QStringList out;
    const QRect r = inWindow(reason);
    for (QWidget *w : reason->window()->findChildren<QWidget *>()) {
        if (w == reason || !w->isVisible() || w->isAncestorOf(reason) || w->width() <= 0 || w->height() <= 0)
            continue;
        bool leaf = true;
        for (QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            leaf = leaf && !c->isVisible();
        if (leaf && inWindow(w).intersects(r))
            out << walk::describe(w);
    }
    return out;
}

class TypedFiguresTest : public shell_test::ShellTest {
protected:
    // Opens the place of the case and gives the field to type into.
    QLineEdit *openPlace(Place place)
    {
        if (place == Place::discount) {
            navigator().open(QStringLiteral("/home-screen"));
            settings = open<SettingScreen>(QStringLiteral("/SettingScreen"));
            return settings ? settings->discountRow()->control()->lineEdit() : nullptr;
        }
        screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
        if (!screen)
            return nullptr;
        if (place == Place::table) {
            QWidget *label = walk::find(QStringLiteral("شماره میز:"), screen);
            const auto counters = label ? label->parentWidget()->findChildren<CounterTextfield *>(Qt::FindDirectChildrenOnly)
                                        : QList<CounterTextfield *>();
            return counters.isEmpty() ? nullptr : counters.first()->lineEdit();
        }
        if (place == Place::payment) {
            walk::clickText(QStringLiteral("پرداخت جدید"), screen);
            dialog = shownDialog();
            auto *pay = dialog ? dialog->findChild<PaymentToBill *>() : nullptr;
            return pay ? pay->amountField() : nullptr;
        }
        walk::clickText(QStringLiteral("افزودن آیتم"), screen);
        dialog = shownDialog();
        line = dialog ? dialog->findChild<ItemToBillPanel *>() : nullptr;
        if (!line)
            return nullptr;
        // A line of 2 × 1,000 to start from.
        walk::typeText(line->nameField(), QStringLiteral("Cake"));
        walk::typeText(line->priceField(), QStringLiteral("1000"));
        QLineEdit *quantity = dialog->findChildren<CounterTextfield *>().first()->lineEdit();
        walk::click(quantity);
        walk::key(quantity, Qt::Key_A, Qt::ControlModifier);
        walk::typeKeys(quantity, QStringLiteral("2"));
        return place == Place::linePrice ? static_cast<QLineEdit *>(line->priceField()) : quantity;
    }

    CustomDialog *shownDialog()
    {
        testing_store::drainEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CustomDialog *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    // What the place keeps of the field once the person goes on: the line or payment
    // added, the table number of the order, the discount after leaving the page.
    std::optional<double> storedValue(Place place)
    {
        switch (place) {
        case Place::lineQuantity:
        case Place::linePrice:
            walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
            testing_store::drainEvents();
            if (screen->state()->lines().isEmpty())
                return std::nullopt;
            return place == Place::lineQuantity ? screen->state()->lines().first().quantity
                                                : screen->state()->lines().first().sale;
        case Place::table:
            return utils::stringToDouble(screen->state()->tableText());
        case Place::payment:
            walk::clickText(QStringLiteral("افزودن به فاکتور"), dialog);
            testing_store::drainEvents();
            if (screen->state()->payments().isEmpty())
                return std::nullopt;
            return screen->state()->payments().first().amount;
        case Place::discount:
            walk::clickText(QStringLiteral("screenBack"), settings);
            testing_store::drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ShopRecord::load() ? std::optional<double>(ShopRecord::load()->preDiscount) : std::nullopt;
        }
        return std::nullopt;
    }

    void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CustomDialog *>(w); d && d->isVisible())
                d->close();
        nav.reset();
        testing_store::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen = nullptr;
        settings = nullptr;
        dialog = nullptr;
        line = nullptr;
    }

    AddOrderScreen *screen = nullptr;
    SettingScreen *settings = nullptr;
    CustomDialog *dialog = nullptr;
    ItemToBillPanel *line = nullptr;
};

const QString kLetter = QStringLiteral("عدد نیست");
const QString kNegative = QStringLiteral("عدد منفی پذیرفته نیست");
const QString kMinusInside = QStringLiteral("علامت منفی");

TEST_F(TypedFiguresTest, RefusedKeysLeaveTheFieldAsItWasAndWhatIsStoredIsWhatItShows)
{
    const QList<Case> cases = {
        // A refused key leaves text and caret: the next digit never lands inside the number.
        {"quantity 15, Ctrl+A, x7", Place::lineQuantity,
         {clickIn(), selectAll(), type(QStringLiteral("15")), selectAll(), type(QStringLiteral("x7"))},
         QStringLiteral("۱۵"), true, {QStringLiteral("«x» ") + kLetter, QStringLiteral("۱۵ نگه داشته شد")}, {},
         QStringLiteral("۱۵,۰۰۰"), 15},
        {"price 13, Ctrl+A, −3", Place::linePrice,
         {clickIn(), selectAll(), type(QStringLiteral("13")), selectAll(), type(QStringLiteral("−3"))},
         QStringLiteral("۱۳"), true, {kNegative, QStringLiteral("۱۳ نگه داشته شد")}, {}, QStringLiteral("۲۶"), 13},
        {"table 25, Ctrl+A, −3", Place::table,
         {clickIn(), selectAll(), type(QStringLiteral("25")), selectAll(), type(QStringLiteral("−3"))},
         QStringLiteral("۲۵"), true, {kNegative, QStringLiteral("۲۵ نگه داشته شد")}, {}, {}, 25},
        {"payment 45000, Ctrl+A, abc", Place::payment,
         {clickIn(), selectAll(), type(QStringLiteral("45000")), selectAll(), type(QStringLiteral("abc"))},
         QStringLiteral("۴۵,۰۰۰"), true, {QStringLiteral("«a» ") + kLetter, QStringLiteral("۴۵,۰۰۰ نگه داشته شد")}, {},
         {}, 45000},
        // Typed straight on: the digits before the refused key stay, caret and all, and
        // the keys after it do not land as another number.
        {"price 13-3 typed straight", Place::linePrice, {clickIn(), selectAll(), type(QStringLiteral("13-3"))},
         QStringLiteral("۱۳"), false, {kMinusInside, QStringLiteral("۱۳ نگه داشته شد")}, {}, QStringLiteral("۲۶"), 13},
        {"table 25-3 typed straight", Place::table, {clickIn(), selectAll(), type(QStringLiteral("25-3"))},
         QStringLiteral("۲۵"), false, {kMinusInside, QStringLiteral("۲۵ نگه داشته شد")}, {}, {}, 25},
        {"payment 50000x typed straight", Place::payment, {clickIn(), selectAll(), type(QStringLiteral("50000x"))},
         QStringLiteral("۵۰,۰۰۰"), false, {QStringLiteral("«x» ") + kLetter, QStringLiteral("۵۰,۰۰۰ نگه داشته شد")}, {},
         {}, 50000},
        {"quantity 1e3", Place::lineQuantity, {clickIn(), selectAll(), type(QStringLiteral("1e3"))},
         QStringLiteral("۱"), false, {QStringLiteral("«e» ") + kLetter, QStringLiteral("۱ نگه داشته شد")}, {},
         QStringLiteral("۱,۰۰۰"), 1},
        {"quantity 1,5", Place::lineQuantity, {clickIn(), selectAll(), type(QStringLiteral("1,5"))},
         QStringLiteral("۱"), false, {QStringLiteral("«,»"), QStringLiteral("۱ نگه داشته شد")}, {},
         QStringLiteral("۱,۰۰۰"), 1},
        {"table ۲/۵", Place::table,
         {clickIn(), selectAll(), type(QStringLiteral("7")), selectAll(), type(QStringLiteral("۲/۵"))},
         QStringLiteral("۲"), false, {QStringLiteral("اعشار ندارد"), QStringLiteral("۲ نگه داشته شد")}, {}, {}, 2},
        // Typed after a refusal and a fresh start, a figure stands, and the reason goes.
        {"payment abc, then ۲/۵", Place::payment,
         {clickIn(), selectAll(), type(QStringLiteral("abc")), selectAll(), type(QStringLiteral("۲/۵"))},
         QStringLiteral("۲.۵"), false, {}, kLetter, {}, 2.5},
        {"quantity over the bound, then 0", Place::lineQuantity,
         {clickIn(), selectAll(), type(QStringLiteral("99999999")), selectAll(), type(QStringLiteral("0"))},
         QStringLiteral("۰"), false, {}, QStringLiteral("بیشترین مقدار"), QStringLiteral("۰"), std::nullopt},
        {"quantity 2/5", Place::lineQuantity, {clickIn(), selectAll(), type(QStringLiteral("2/5"))},
         QStringLiteral("۲.۵"), false, {}, {}, QStringLiteral("۲,۵۰۰"), 2.5},
        // Last: the discount kept here is the one every new line starts with.
        {"default discount 150", Place::discount,
         {clickIn(), selectAll(), type(QStringLiteral("10")), selectAll(), type(QStringLiteral("150"))},
         QStringLiteral("۱۵"), false, {QStringLiteral("بیشترین مقدار ۱۰۰ است"), QStringLiteral("۱۵ نگه داشته شد")}, {},
         {}, 15},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit *field = openPlace(c.place);
        ASSERT_NE(field, nullptr);
        for (const Step &step : c.steps) {
            switch (step.kind) {
            case Step::click:
                walk::click(field);
                break;
            case Step::selectAll:
                walk::key(field, Qt::Key_A, Qt::ControlModifier);
                break;
            case Step::keys:
                walk::typeKeys(field, step.text);
                break;
            }
        }
        testing_store::drainEvents();

        EXPECT_EQ(field->text(), c.shown);
        if (c.wholeSelected)
            EXPECT_EQ(field->selectedText(), field->text()) << "caret " << field->cursorPosition();
        else
            EXPECT_EQ(field->cursorPosition(), field->text().size()) << "the caret after the last digit kept";
        for (const QString &part : c.told) {
            const QList<QLabel *> reasons = labelsShowing(part);
            EXPECT_FALSE(reasons.isEmpty()) << "no reason shows " << part.toStdString();
            if (reasons.isEmpty())
                continue;
            QLabel *reason = reasons.first();
            // Under its field, over nothing else.
            EXPECT_GE(inWindow(reason).top(), inWindow(field).bottom()) << walk::describe(reason).toStdString();
            EXPECT_TRUE(coveredBy(reason).isEmpty()) << coveredBy(reason).join(QStringLiteral(" | ")).toStdString();
        }
        if (!c.gone.isEmpty())
            EXPECT_TRUE(labelsShowing(c.gone).isEmpty()) << "a reason stays after its cause went: " << c.gone.toStdString();
        if (!c.total.isEmpty())
            EXPECT_EQ(line->totalLabel()->text(), c.total);
        if (c.stored)
            EXPECT_EQ(storedValue(c.place), c.stored);
        closeAll();
    }
}

// Descriptions typed and pasted up to their limit and past it: what was typed stays, in
// its order, the caret where it was; a key past the limit is refused with its reason; a
// paste keeps what fits, and says so; what is kept is what the field shows.
TEST_F(TypedFiguresTest, ADescriptionAtItsLimitKeepsWhatWasTypedAndSaysSo)
{
    enum class Box { order, payment, line };
    struct TextCase {
        const char *name;
        Box box;
        int limit;
    };
    const QList<TextCase> cases = {
        {"the order's description", Box::order, 300},
        {"the payment's description", Box::payment, 300},
        {"the line's description", Box::line, 250},
    };
    QString pasted;
    for (int i = 0; pasted.size() < 2000; ++i)
        pasted += QStringLiteral("LongName-%1 ").arg(i, 4, 10, QLatin1Char('0'));

    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        QPlainTextEdit *edit = nullptr;
        if (c.box == Box::line) {
            ASSERT_NE(openPlace(Place::lineQuantity), nullptr);
            for (QPlainTextEdit *e : dialog->findChildren<QPlainTextEdit *>())
                if (e->placeholderText() == QStringLiteral("توضیحات آیتم"))
                    edit = e;
        } else {
            QWidget *holder = nullptr;
            if (c.box == Box::order) {
                screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
                holder = screen;
            } else {
                ASSERT_NE(openPlace(Place::payment), nullptr);
                holder = dialog;
            }
            ASSERT_NE(holder, nullptr);
            auto *field = holder->findChild<DescriptionField *>();
            ASSERT_NE(field, nullptr);
            if (!field->isOpen())
                walk::click(field->findChild<QToolButton *>());
            edit = field->editor();
        }
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible());

        // Typed up to the limit, then three keys more.
        QString typed;
        while (typed.size() < c.limit)
            typed += typed.size() % 2 ? QLatin1Char('b') : QLatin1Char('a');
        walk::click(edit);
        walk::typeKeys(edit, typed.left(c.limit - 2));
        walk::typeKeys(edit, typed.right(2) + QStringLiteral("XYZ"));
        testing_store::drainEvents();
        EXPECT_EQ(edit->toPlainText(), typed) << edit->toPlainText().left(20).toStdString();
        EXPECT_EQ(edit->textCursor().position(), c.limit) << "the caret stays at the end";
        EXPECT_FALSE(labelsShowing(TextLimit::fullMessage(c.limit)).isEmpty()) << "no reason shows";
        if (c.box == Box::order) {
            EXPECT_EQ(screen->state()->description(), typed) << "kept as shown";
        }

        // Room for one, filled again; then keys typed a line up, in the middle of the full
        // box, are refused there: the box keeps every letter, its last one too.
        walk::key(edit, Qt::Key_Backspace);
        walk::typeKeys(edit, typed.right(1));
        testing_store::drainEvents();
        EXPECT_TRUE(labelsShowing(TextLimit::fullMessage(c.limit)).isEmpty()) << "the reason goes with an edit that fits";
        walk::key(edit, Qt::Key_Up);
        const int middle = edit->textCursor().position();
        ASSERT_GT(middle, 0);
        ASSERT_LT(middle, c.limit);
        walk::typeKeys(edit, QStringLiteral("XYZ"));
        testing_store::drainEvents();
        EXPECT_EQ(edit->toPlainText(), typed) << edit->toPlainText().right(20).toStdString();
        EXPECT_EQ(edit->textCursor().position(), middle) << "the caret stays where the keys were refused";
        EXPECT_FALSE(labelsShowing(TextLimit::fullMessage(c.limit)).isEmpty()) << "no reason shows";
        if (c.box == Box::order) {
            EXPECT_EQ(screen->state()->description(), typed) << "kept as shown";
        }

        // Everything replaced by a long paste: what fits stays, in its order, and it says so.
        QApplication::clipboard()->setText(pasted);
        walk::key(edit, Qt::Key_A, Qt::ControlModifier);
        walk::key(edit, Qt::Key_V, Qt::ControlModifier);
        testing_store::drainEvents();
        EXPECT_EQ(edit->toPlainText(), pasted.left(c.limit)) << edit->toPlainText().left(30).toStdString();
        EXPECT_EQ(edit->textCursor().position(), c.limit);
        EXPECT_FALSE(labelsShowing(TextLimit::cutMessage(c.limit, c.limit)).isEmpty()) << "no reason shows";
        if (c.box == Box::order) {
            EXPECT_EQ(screen->state()->description(), pasted.left(c.limit));
        }

        // A paste in the middle with room for five: its first five letters come in at the
        // caret, the text around it stays, and it says so.
        walk::key(edit, Qt::Key_Up);
        const int at = edit->textCursor().position();
        ASSERT_GT(at, 5);
        for (int i = 0; i < 5; ++i)
            walk::key(edit, Qt::Key_Backspace);
        const QString before = pasted.left(c.limit);
        const QString expected = before.left(at - 5) + pasted.left(5) + before.mid(at);
        QApplication::clipboard()->setText(pasted);
        walk::key(edit, Qt::Key_V, Qt::ControlModifier);
        testing_store::drainEvents();
        EXPECT_EQ(edit->toPlainText(), expected) << edit->toPlainText().right(30).toStdString();
        EXPECT_EQ(edit->textCursor().position(), at) << "the caret after what came in";
        EXPECT_FALSE(labelsShowing(TextLimit::cutMessage(c.limit, 5)).isEmpty()) << "no reason shows";
        if (c.box == Box::order) {
            EXPECT_EQ(screen->state()->description(), expected) << "kept as shown";
        }

        // Room again: the reason goes with the next edit that fits.
        walk::key(edit, Qt::Key_Backspace);
        testing_store::drainEvents();
        EXPECT_TRUE(labelsShowing(TextLimit::cutMessage(c.limit, c.limit)).isEmpty());
        closeAll();
    }
}

} // namespace
