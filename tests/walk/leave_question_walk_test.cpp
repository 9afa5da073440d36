// The leave question "تغییرات داده شده ذخیره شود؟" of every editor that asks it, answered
// "بله" as a person answers it: the save it runs is the save button's, with every check
// the button makes. A save refused keeps the editor open with its reason and stores
// nothing; the button, pressed afterwards, refuses it for the same reason. Driven through
// the program's real window with real keys and clicks only.
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/price_text_field.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/item.h"
#include "navigator.h"
#include "registry/yurn.h"
#include "screens/items_screen/parts/record_editor.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "services/yurn_boxes.h"
#include "program_walk.h"
#include "window_input.h"
#include "editor_input.h"

namespace {

using editor_input::addAPayment;
using editor_input::reveal;

const QString kLeaveQuestion = QStringLiteral("تغییرات داده شده ذخیره شود؟");

// How many records the editor's box holds.
using Count = std::function<std::size_t()>;

struct Editor {
    const char *name;
    QString route;
    std::function<void()> seed;            // what the store holds before the editor opens
    std::function<void(QWidget *)> change; // a change the save refuses, made as a person makes it
    QString reason;                        // what the refusal says
    Count stored;
};

class LeaveQuestionWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        noteSnacks();
        ASSERT_TRUE(startProgram());
        ASSERT_TRUE(chooseEdition(QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen")));
    }

    // The leave question, while it shows.
    static CustomAlert *leaveQuestion() { return shownQuestion(kLeaveQuestion); }

    // Escape into whatever has the keyboard, until the leave question shows (a list of
    // suggestions open under a field takes the first one).
    CustomAlert *escapeToTheQuestion()
    {
        for (int i = 0; i < 3 && !leaveQuestion(); ++i) {
            QWidget *target = QApplication::focusWidget();
            if (!target || !target->isVisible())
                target = window.get();
            walk::key(target, Qt::Key_Escape);
            QTest::qWait(30);
        }
        return leaveQuestion();
    }

    // The dialog shown over the window, other than the leave question.
    static QWidget *shownDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isWindow() && qobject_cast<QDialog *>(top) && !qobject_cast<CustomAlert *>(top))
                return top;
        return nullptr;
    }

};

} // namespace

TEST_F(LeaveQuestionWalk, YesRunsTheSaveButtonsChecksAndARefusalKeepsTheEditor)
{
    const QList<Editor> editors = {
        {"a new menu item named like a stored one", QStringLiteral("/add-item-screen"),
         [] {
             auto espresso = std::make_shared<Item>();
             espresso->itemId = QStringLiteral("espresso");
             espresso->itemName = QStringLiteral("اسپرسو");
             espresso->sale = 90000;
             YurnBoxes::getItem().put(yurn::Key("espresso"), espresso);
         },
         [](QWidget *editor) {
             walk::typeText(reveal(static_cast<RecordEditor *>(editor)->nameEdit()), QStringLiteral("اسپرسو"));
         },
         QStringLiteral("آیتمی با این نام قبلاً ثبت شده است"), [] { return std::size_t(YurnBoxes::getItem().length()); }},
        {"a new ware with a price and no name", QStringLiteral("/add-ware-screen"), {},
         [](QWidget *editor) {
             walk::typeText(reveal(static_cast<RecordEditor *>(editor)->priceField(0)->lineEdit()), QStringLiteral("12000"));
         },
         QStringLiteral("نام کالا وارد نشده است!"), [] { return std::size_t(YurnBoxes::getRawWare().length()); }},
        {"an order with a payment and no line", QStringLiteral("/AddOrderScreen"), {}, &addAPayment,
         QStringLiteral("لیست آیتم‌ها خالی است!"), [] { return std::size_t(YurnBoxes::getOrders().length()); }},
        {"a bill with a payment and no customer", QStringLiteral("/AddBill"), {}, &addAPayment,
         QStringLiteral("طرف حساب مشخص نشده است"), [] { return std::size_t(YurnBoxes::getBills().length()); }},
    };

    for (const Editor &e : editors) {
        SCOPED_TRACE(e.name);
        if (e.seed)
            e.seed();
        const std::size_t before = e.stored();
        window->navigator()->open(e.route);
        ASSERT_TRUE(walk::waitFor([&] { return route() == e.route && screen() && screen()->isVisible(); }))
            << route().toStdString();
        QWidget *editor = screen();
        e.change(editor);
        ASSERT_EQ(shownDialog(), nullptr) << "the change is made and its dialog gone";

        told.clear();
        CustomAlert *question = escapeToTheQuestion();
        ASSERT_NE(question, nullptr) << "Escape on a changed editor asks";
        walk::click(question->yesButton());
        QTest::qWait(50);
        EXPECT_EQ(e.stored(), before) << "nothing is stored by a refused save";
        EXPECT_EQ(route(), e.route) << "the editor stays open";
        EXPECT_TRUE(told.contains(e.reason)) << "told: " << told.join(QStringLiteral(" | ")).toStdString();
        const QStringList toldByYes = told;
        if (route() != e.route) {
            // Left: the editor is gone, the next one opens from the home.
            window->navigator()->open(QStringLiteral("/home-screen"));
            continue;
        }

        // The save button refuses it for the same reason.
        told.clear();
        auto *save = editor->findChild<CustomFloatActionButton *>();
        ASSERT_NE(save, nullptr);
        walk::click(save);
        QTest::qWait(50);
        EXPECT_EQ(e.stored(), before);
        EXPECT_EQ(told, toldByYes) << "the button and the question's yes say the same";

        // Left without saving.
        question = escapeToTheQuestion();
        ASSERT_NE(question, nullptr);
        walk::click(question->noButton());
        ASSERT_TRUE(walk::waitFor([&] { return route() == QStringLiteral("/home-screen"); })) << route().toStdString();
        EXPECT_EQ(e.stored(), before);
    }
}
