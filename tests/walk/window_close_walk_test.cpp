// The window closed (its title bar's close button) while an editor holds unsaved changes:
// the editor's own leave question "تغییرات داده شده ذخیره شود؟" comes first. "بله" runs the
// save button's save, every check of it included: the record is stored and the close goes
// on (the exit question), or the save is refused and the window stays with its reason.
// "خیر" lets the changes go and the close goes on; the question closed with no answer
// keeps the window and the editor. Every editor that asks on leaving, in both editions.
// Driven through the program's real window with real keys and clicks only.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWindow>

#include <cctype>
#include <optional>
#include <ostream>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/price_text_field.h"
#include "common/widgets/stored_change_question.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/item.h"
#include "models/bill.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/user.h"
#include "navigator.h"
#include "registry/yurn.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/home_screen/services/program_exit.h"
#include "screens/items_screen/parts/record_editor.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/panels/order_dialogs.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"
#include "program_walk.h"
#include "window_input.h"
#include "editor_input.h"

namespace {

using editor_input::addAPayment;
using editor_input::reveal;

const QString kLeaveQuestion = QStringLiteral("تغییرات داده شده ذخیره شود؟");
const QString kExitQuestion = QStringLiteral("آیا از بستن برنامه مطمئن هستید؟");

// A tea on the menu, for the order editors' tiles.
void seedTea()
{
    auto tea = std::make_shared<Item>();
    tea->itemId = QStringLiteral("tea");
    tea->itemName = QStringLiteral("چای");
    tea->sale = 40000;
    YurnBoxes::getItem().put(yurn::Key("tea"), tea);
}

// The first tile of the editor's menu grid, clicked.
void tapTheFirstTile(QWidget *editor)
{
    auto *grid = editor->findChild<ItemSelectionPart *>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return grid->model()->rowCount() > 0; }));
    const QModelIndex first = grid->model()->index(0, 0);
    grid->view()->scrollTo(first);
    walk::click(grid->view()->viewport(), Qt::LeftButton, grid->view()->visualRect(first).center());
}

void typeName(QWidget *editor, const QString &name)
{
    walk::typeText(reveal(static_cast<RecordEditor *>(editor)->nameEdit()), name);
}

void typePrice(QWidget *editor)
{
    walk::typeText(reveal(static_cast<RecordEditor *>(editor)->priceField(0)->lineEdit()), QStringLiteral("12000"));
}

struct Editor {
    const char *name;
    QString edition; // the first start's card: "برنامه اصلی" or the order-taker's
    QString home;
    QString route;
    std::function<QVariant()> argument;      // what the editor is opened on
    std::function<void(QWidget *)> change;   // a change the save stores
    std::function<void(QWidget *)> refused;  // a change the save refuses, where there is one
    QString reason;                          // what the refusal says
    std::function<std::size_t()> stored;     // how many records the editor's box holds
};

// What the person answers the editor's question with.
enum class Answer { yesStores, yesRefused, no };

struct Case {
    Editor editor;
    Answer answer;
};

std::ostream &operator<<(std::ostream &out, const Case &c)
{
    static const char *answers[] = {"yes, stored", "yes, refused", "no"};
    return out << c.editor.name << ", " << answers[int(c.answer)];
}

QVariant none() { return {}; }

const QList<Editor> &editors()
{
    static const QList<Editor> list = {
        {"order", QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen"), QStringLiteral("/AddOrderScreen"), &none,
         &tapTheFirstTile, &addAPayment, QStringLiteral("لیست آیتم‌ها خالی است!"),
         [] { return std::size_t(YurnBoxes::getOrders().length()); }},
        {"bill", QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen"), QStringLiteral("/AddBill"),
         [] {
             // A bill for a stored supplier, as the customer's page opens it.
             User supplier;
             supplier.userId = QStringLiteral("supplier");
             supplier.name = QStringLiteral("پخش البرز");
             YurnBoxes::getCustomers().put(yurn::Key("supplier"), std::make_shared<User>(supplier));
             return QVariant(QVariantMap{{QStringLiteral("oldCustomer"), QVariant::fromValue(supplier)}});
         },
         &addAPayment,
         [](QWidget *editor) {
             // Without its supplier.
             walk::clickText(QStringLiteral("removeCustomer"), editor);
             addAPayment(editor);
         },
         QStringLiteral("طرف حساب مشخص نشده است"), [] { return std::size_t(YurnBoxes::getBills().length()); }},
        {"menu item", QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen"), QStringLiteral("/add-item-screen"), &none,
         [](QWidget *editor) { typeName(editor, QStringLiteral("لاته")); }, &typePrice,
         QStringLiteral("نام آیتم وارد نشده است!"), [] { return std::size_t(YurnBoxes::getItem().length()); }},
        {"raw ware", QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen"), QStringLiteral("/add-ware-screen"), &none,
         [](QWidget *editor) { typeName(editor, QStringLiteral("شیر")); }, &typePrice,
         QStringLiteral("نام کالا وارد نشده است!"), [] { return std::size_t(YurnBoxes::getRawWare().length()); }},
        {"order-taker's order", QStringLiteral("waiterCard"), QStringLiteral("/waiter-home-screen"),
         // A new order of the order-taker changes only by its lines: no change its save refuses.
         QStringLiteral("/WaiterAddOrderScreen"), &none, &tapTheFirstTile, {}, {},
         [] { return std::size_t(YurnBoxes::getPack().length()); }},
    };
    return list;
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Editor &e : editors())
        for (Answer a : {Answer::yesStores, Answer::yesRefused, Answer::no})
            if (a != Answer::yesRefused || e.refused)
                all.push_back({e, a});
    return all;
}

class CloseWalk : public ProgramWalk {
protected:
    // The program's first start in the edition `card` leads to.
    void start(const QString &card, const QString &home)
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        noteSnacks();
        ASSERT_TRUE(startProgram());
        ASSERT_TRUE(chooseEdition(card, home));
        seedTea();
        QObject::connect(window->programExit(), &ProgramExit::programLeft, [this] { left = true; });
    }

    // The window's close button, as the platform sends it.
    void closeTheWindow() { window->windowHandle()->close(); }

    bool windowStays() const { return window && window->isVisible() && !left; }

    bool left = false;
};

class WindowCloseWalk : public CloseWalk, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { start(GetParam().editor.edition, GetParam().editor.home); }
};

class PageAboveCloseWalk : public CloseWalk {
protected:
    void SetUp() override { start(QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen")); }
};

TEST_P(WindowCloseWalk, TheEditorsQuestionComesBeforeTheClose)
{
    const Editor &e = GetParam().editor;
    const Answer answer = GetParam().answer;
    window->navigator()->open(e.route, e.argument());
    ASSERT_TRUE(walk::waitFor([&] { return route() == e.route && screen() && screen()->isVisible(); }))
        << route().toStdString();
    QWidget *editor = screen();
    const std::size_t before = e.stored();
    if (answer == Answer::yesRefused)
        ASSERT_NO_FATAL_FAILURE(e.refused(editor));
    else
        ASSERT_NO_FATAL_FAILURE(e.change(editor));
    QTest::qWait(30);

    closeTheWindow();
    CustomAlert *question = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kLeaveQuestion)) != nullptr; }))
        << "the editor asks before the window closes";
    EXPECT_EQ(shownQuestion(kExitQuestion), nullptr) << "the editor's question comes first";
    EXPECT_TRUE(windowStays());

    switch (answer) {
    case Answer::yesStores:
        told.clear();
        walk::click(question->yesButton());
        ASSERT_TRUE(walk::waitFor([&] { return e.stored() == before + 1; }))
            << "told: " << told.join(QStringLiteral(" | ")).toStdString();
        break;
    case Answer::yesRefused: {
        told.clear();
        walk::click(question->yesButton());
        ASSERT_TRUE(walk::waitFor([&] { return told.contains(e.reason); }))
            << "told: " << told.join(QStringLiteral(" | ")).toStdString();
        QTest::qWait(100);
        EXPECT_TRUE(windowStays()) << "a refused save keeps the window";
        EXPECT_EQ(route(), e.route) << "and the editor";
        EXPECT_EQ(shownQuestion(kExitQuestion), nullptr) << "the close stopped";
        EXPECT_EQ(e.stored(), before);

        // Asked again, and the question closed with no answer (Escape): all stays.
        closeTheWindow();
        ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kLeaveQuestion)) != nullptr; }));
        walk::key(question, Qt::Key_Escape);
        ASSERT_TRUE(walk::waitFor([&] { return !shownQuestion(kLeaveQuestion); }));
        QTest::qWait(100);
        EXPECT_TRUE(windowStays());
        EXPECT_EQ(route(), e.route);
        EXPECT_EQ(shownQuestion(kExitQuestion), nullptr);
        return;
    }
    case Answer::no:
        walk::click(question->noButton());
        break;
    }

    // The close goes on as it does from any page: the exit question, then the window goes.
    CustomAlert *exit = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (exit = shownQuestion(kExitQuestion)) != nullptr; }))
        << "on " << route().toStdString();
    EXPECT_NE(route(), e.route) << "the editor is gone";
    EXPECT_EQ(e.stored(), answer == Answer::yesStores ? before + 1 : before);
    walk::click(exit->yesButton());
    ASSERT_TRUE(walk::waitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(left) << "through the exit flow";
}

// A test name from the case: the editor's name in letters and underscores, and the answer.
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    static const char *answers[] = {"YesStores", "YesRefused", "No"};
    std::string name;
    for (const char c : std::string(info.param.editor.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + answers[int(info.param.answer)];
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, WindowCloseWalk, ::testing::ValuesIn(cases()), caseName);

// A page opened from the editor (its quick add) is on top as the window closes: the editor
// comes forward and asks, and its "بله" stores the order.
TEST_F(PageAboveCloseWalk, TheEditorUnderAPageComesForwardAndAsks)
{
    window->navigator()->open(QStringLiteral("/AddOrderScreen"));
    ASSERT_TRUE(reaches(QStringLiteral("/AddOrderScreen")));
    ASSERT_TRUE(walk::waitFor([&] { return screen() && screen()->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(tapTheFirstTile(screen()));
    QTest::qWait(30);
    const int depth = window->navigator()->depth();
    walk::clickText(QStringLiteral("افزودن سریع"), screen());
    ASSERT_TRUE(walk::waitFor([&] { return window->navigator()->depth() == depth + 1; })) << route().toStdString();

    closeTheWindow();
    CustomAlert *question = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kLeaveQuestion)) != nullptr; }));
    EXPECT_EQ(route(), QStringLiteral("/AddOrderScreen")) << "the editor that asks is shown";
    walk::click(question->yesButton());
    ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; }));
    CustomAlert *exit = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (exit = shownQuestion(kExitQuestion)) != nullptr; }));
    walk::click(exit->yesButton());
    ASSERT_TRUE(walk::waitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(left);
}

// Quick add open over the order editor (the editor holding a line of its own), latte and
// water ×2 chosen, as the window closes: every open page asks, the top one first, then
// the exit question. Quick add's "بله" hands the picks to the editor, its "خیر" lets them
// go; a question closed with no answer stops the close and keeps the window and the page.
struct QuickAddCase {
    const char *name;
    std::optional<bool> quickAdd; // its answer: none when closed with no answer
    std::optional<bool> editor;
};

class QuickAddCloseWalk : public CloseWalk, public ::testing::WithParamInterface<QuickAddCase> {
protected:
    void SetUp() override { start(QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen")); }
};

const QString kQuickAddQuestion = QStringLiteral("آیتم‌های انتخاب شده به فاکتور افزوده شوند؟");

// A tile of quick add's menu grid, clicked as a short tap.
void tapQuickTile(QuickAddScreen *quick, const QString &name)
{
    QAbstractItemModel *model = quick->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, 0);
        if (i.data(Qt::DisplayRole).toString() == name) {
            walk::clickRow(walk::ShownRow{quick->grid(), i});
            return;
        }
    }
    ADD_FAILURE() << "no tile " << name.toStdString();
}

double countIn(const QList<Item> &lines, const QString &name)
{
    double n = 0;
    for (const Item &l : lines)
        if (l.itemName == name)
            n += l.quantity;
    return n;
}

TEST_P(QuickAddCloseWalk, EveryOpenPageAsksTopFirstThenTheExitQuestion)
{
    const QuickAddCase &c = GetParam();
    const QString latte = QStringLiteral("لاته");
    const QString water = QStringLiteral("آب");
    for (const auto &[id, name] : {std::pair{"latte", latte}, std::pair{"water", water}}) {
        auto item = std::make_shared<Item>();
        item->itemId = QString::fromLatin1(id);
        item->itemName = name;
        item->sale = 50000;
        YurnBoxes::getItem().put(yurn::Key(id), item);
    }
    window->navigator()->open(QStringLiteral("/AddOrderScreen"));
    ASSERT_TRUE(reaches(QStringLiteral("/AddOrderScreen")));
    ASSERT_TRUE(walk::waitFor([&] { return screen() && screen()->isVisible(); }));
    QWidget *editor = screen();
    ASSERT_NO_FATAL_FAILURE(tapTheFirstTile(editor));
    auto *orderEditor = qobject_cast<AddOrderScreen *>(editor);
    ASSERT_NE(orderEditor, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return !orderEditor->state()->lines().isEmpty(); }));
    // What the editor holds of its own before the picks.
    const double lattes = countIn(orderEditor->state()->lines(), latte);
    const double waters = countIn(orderEditor->state()->lines(), water);
    walk::clickText(QStringLiteral("افزودن سریع"), editor);
    ASSERT_TRUE(reaches(QStringLiteral("quick-add-screen")));
    auto *quick = qobject_cast<QuickAddScreen *>(screen());
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return quick->grid()->model()->rowCount() >= 3; }));
    tapQuickTile(quick, latte);
    tapQuickTile(quick, water);
    tapQuickTile(quick, water);
    ASSERT_TRUE(walk::waitFor([&] { return quick->selection().totalCount() == 3; }));

    closeTheWindow();
    CustomAlert *question = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kQuickAddQuestion)) != nullptr; }))
        << "quick add asks first; on " << route().toStdString();
    EXPECT_EQ(shownQuestion(kLeaveQuestion), nullptr);
    EXPECT_EQ(shownQuestion(kExitQuestion), nullptr);
    EXPECT_EQ(route(), QStringLiteral("quick-add-screen"));
    if (!c.quickAdd) {
        walk::key(question, Qt::Key_Escape);
        ASSERT_TRUE(walk::waitFor([&] { return !shownQuestion(kQuickAddQuestion); }));
        QTest::qWait(150);
        EXPECT_TRUE(windowStays());
        EXPECT_EQ(route(), QStringLiteral("quick-add-screen")) << "quick add stays with its picks";
        EXPECT_EQ(quick->selection().totalCount(), 3);
        EXPECT_EQ(shownQuestion(kLeaveQuestion), nullptr) << "the close stopped";
        EXPECT_EQ(shownQuestion(kExitQuestion), nullptr);
        return;
    }
    walk::click(*c.quickAdd ? question->yesButton() : question->noButton());

    // Then the editor's question, over the editor, with the picks in it or not.
    ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kLeaveQuestion)) != nullptr; }))
        << "the editor asks next; on " << route().toStdString();
    EXPECT_EQ(shownQuestion(kExitQuestion), nullptr);
    ASSERT_EQ(route(), QStringLiteral("/AddOrderScreen"));
    ASSERT_EQ(screen(), editor);
    EXPECT_EQ(countIn(orderEditor->state()->lines(), latte), lattes + (*c.quickAdd ? 1 : 0));
    EXPECT_EQ(countIn(orderEditor->state()->lines(), water), waters + (*c.quickAdd ? 2 : 0));
    if (!c.editor) {
        walk::key(question, Qt::Key_Escape);
        ASSERT_TRUE(walk::waitFor([&] { return !shownQuestion(kLeaveQuestion); }));
        QTest::qWait(150);
        EXPECT_TRUE(windowStays());
        EXPECT_EQ(route(), QStringLiteral("/AddOrderScreen"));
        EXPECT_EQ(countIn(orderEditor->state()->lines(), water), waters + (*c.quickAdd ? 2 : 0));
        EXPECT_EQ(shownQuestion(kExitQuestion), nullptr);
        EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
        return;
    }
    walk::click(*c.editor ? question->yesButton() : question->noButton());
    if (*c.editor) {
        ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; }));
        const auto order = YurnBoxes::getOrders().values().front();
        EXPECT_EQ(countIn(order->items, latte), lattes + (*c.quickAdd ? 1 : 0));
        EXPECT_EQ(countIn(order->items, water), waters + (*c.quickAdd ? 2 : 0));
    }
    CustomAlert *exit = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (exit = shownQuestion(kExitQuestion)) != nullptr; }));
    EXPECT_EQ(YurnBoxes::getOrders().length(), *c.editor ? 1u : 0u);
    walk::click(exit->yesButton());
    ASSERT_TRUE(walk::waitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(left);
}

std::string quickAddCaseName(const ::testing::TestParamInfo<QuickAddCase> &info)
{
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(QuickAddOverTheEditor, QuickAddCloseWalk,
                         ::testing::Values(QuickAddCase{"yes_then_yes", true, true}, QuickAddCase{"no_then_no", false, false},
                                           QuickAddCase{"quick_add_question_closed", std::nullopt, std::nullopt},
                                           QuickAddCase{"yes_then_editor_question_closed", true, std::nullopt}),
                         quickAddCaseName);

// The close reaches the editor's "بله" while the stored order was changed behind it: the
// stored-change question asks, and whatever its answer the close stops there, the window
// staying (saved over, the editor is gone and the home page shows).
TEST_F(PageAboveCloseWalk, ACloseThatReachesTheStoredChangeQuestionStopsAfterItsAnswer)
{
    for (const StoredChangeQuestion::Answer answer : {StoredChangeQuestion::Answer::stay, StoredChangeQuestion::Answer::takeStored,
                                                      StoredChangeQuestion::Answer::saveOver}) {
        SCOPED_TRACE(int(answer));
        auto o = std::make_shared<Order>();
        o->orderId = QStringLiteral("order-") + QString::number(int(answer));
        o->billNumber = 40 + int(answer);
        o->tableNumber = 2;
        Item tea;
        tea.itemId = QStringLiteral("tea");
        tea.itemName = QStringLiteral("چای");
        tea.quantity = 1;
        tea.sale = 40000;
        o->items = {tea};
        StockedSave::saveOrder(o);
        window->navigator()->open(QStringLiteral("/AddOrderScreen"),
                                  QVariant::fromValue(YurnBoxes::getOrders().get(o->orderId.toStdString())));
        ASSERT_TRUE(reaches(QStringLiteral("/AddOrderScreen")));
        ASSERT_TRUE(walk::waitFor([&] { return screen() && screen()->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(tapTheFirstTile(screen()));
        // Behind the editor: another tea.
        auto other = std::make_shared<Order>(*YurnBoxes::getOrders().get(o->orderId.toStdString()));
        other->items[0].quantity = 3;
        StockedSave::saveOrder(other);

        closeTheWindow();
        CustomAlert *question = nullptr;
        ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kLeaveQuestion)) != nullptr; }));
        walk::click(question->yesButton());
        StoredChangeQuestion *stored = nullptr;
        ASSERT_TRUE(walk::waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *q = qobject_cast<StoredChangeQuestion *>(top); q && q->isVisible())
                    stored = q;
            return stored != nullptr;
        })) << "the save over the other change asks";
        EXPECT_EQ(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 3);
        // Its box grows to what it holds on the first layout: answered once a person's
        // pointer reaches the answers.
        walk::waitFor([&] {
            for (QWidget *b : {static_cast<QWidget *>(stored->takeButton()), static_cast<QWidget *>(stored->saveOverButton()),
                               static_cast<QWidget *>(stored->stayButton())})
                if (!walk::uncovered(b, b->rect()))
                    return false;
            return true;
        });
        walk::click(answer == StoredChangeQuestion::Answer::stay         ? stored->stayButton()
                    : answer == StoredChangeQuestion::Answer::takeStored ? stored->takeButton()
                                                                         : stored->saveOverButton());
        QTest::qWait(300);
        EXPECT_TRUE(windowStays());
        EXPECT_EQ(shownQuestion(kExitQuestion), nullptr) << "the close stopped at the answer";
        EXPECT_EQ(shownQuestion(kLeaveQuestion), nullptr);
        if (answer == StoredChangeQuestion::Answer::saveOver) {
            EXPECT_EQ(route(), QStringLiteral("/home-screen"));
            EXPECT_NE(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 3);
            continue;
        }
        EXPECT_EQ(route(), QStringLiteral("/AddOrderScreen"));
        EXPECT_EQ(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 3);
        // Left without saving before the next answer.
        for (int i = 0; i < 3 && route() == QStringLiteral("/AddOrderScreen"); ++i) {
            walk::key(window.get(), Qt::Key_Escape);
            QTest::qWait(50);
            if (CustomAlert *q = shownQuestion(kLeaveQuestion))
                walk::click(q->noButton());
        }
        ASSERT_TRUE(reaches(QStringLiteral("/home-screen")));
    }
}

// The bill editor's quick pick, a ware picked, as the window closes: its question comes
// first, its "بله" hands the pick to the bill, then the bill asks, then the exit question.
TEST_F(PageAboveCloseWalk, TheBillsQuickPickAsksBeforeTheBill)
{
    auto sugar = std::make_shared<RawWare>();
    sugar->wareId = QStringLiteral("sugar");
    sugar->wareName = QStringLiteral("شکر");
    sugar->sale = 2000;
    YurnBoxes::getRawWare().put(yurn::Key("sugar"), sugar);
    User supplier;
    supplier.userId = QStringLiteral("supplier");
    supplier.name = QStringLiteral("پخش البرز");
    YurnBoxes::getCustomers().put(yurn::Key("supplier"), std::make_shared<User>(supplier));
    window->navigator()->open(QStringLiteral("/AddBill"), QVariantMap{{QStringLiteral("oldCustomer"), QVariant::fromValue(supplier)}});
    ASSERT_TRUE(reaches(QStringLiteral("/AddBill")));
    ASSERT_TRUE(walk::waitFor([&] { return screen() && screen()->isVisible(); }));
    walk::clickText(QStringLiteral("افزودن کالا"), screen());
    ASSERT_TRUE(reaches(QStringLiteral("/AddPurchaseScreen")));
    QAbstractButton *tile = nullptr;
    ASSERT_TRUE(walk::waitFor([&] {
        for (auto *b : screen()->findChildren<QAbstractButton *>(QStringLiteral("pickerTile")))
            if (b->isVisible() && walk::seenText(b->text()).startsWith(QStringLiteral("شکر")))
                tile = b;
        return tile != nullptr;
    }));
    walk::click(tile);
    ASSERT_TRUE(walk::waitFor([&] { return walk::find(QStringLiteral("افزودن به فاکتور (۱)"), screen()) != nullptr; }));

    closeTheWindow();
    const QString picks = QStringLiteral("آیتم‌های انتخاب‌شده به فاکتور افزوده شود؟");
    CustomAlert *question = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(picks)) != nullptr; })) << "on " << route().toStdString();
    EXPECT_EQ(shownQuestion(kLeaveQuestion), nullptr);
    EXPECT_EQ(route(), QStringLiteral("/AddPurchaseScreen"));
    walk::click(question->yesButton());
    ASSERT_TRUE(walk::waitFor([&] { return (question = shownQuestion(kLeaveQuestion)) != nullptr; }));
    EXPECT_EQ(route(), QStringLiteral("/AddBill"));
    EXPECT_EQ(shownQuestion(kExitQuestion), nullptr);
    walk::click(question->yesButton());
    ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getBills().length() == 1; }));
    EXPECT_EQ(YurnBoxes::getBills().values().front()->purchases.size(), 1);
    CustomAlert *exit = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (exit = shownQuestion(kExitQuestion)) != nullptr; }));
    walk::click(exit->yesButton());
    ASSERT_TRUE(walk::waitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(left);
}

} // namespace

// A page that stores what it holds when it is left, with a change made through its
// controls and not yet stored.
struct HeldChange {
    const char *name;
    QString route;
    std::function<void(QWidget *screen)> make;
    // Whether the store holds the change.
    std::function<bool()> stored;
};

void PrintTo(const HeldChange &c, std::ostream *os) { *os << c.name; }

class PageChangeCloseWalk : public CloseWalk, public ::testing::WithParamInterface<HeldChange> {
protected:
    void SetUp() override { start(QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen")); }
};

std::vector<HeldChange> heldChanges()
{
    return {
        {"settings", QStringLiteral("/SettingScreen"),
         [](QWidget *screen) {
             auto *settings = qobject_cast<SettingScreen *>(screen);
             ASSERT_NE(settings, nullptr);
             QLineEdit *discount = settings->discountRow()->control()->lineEdit();
             walk::click(discount);
             walk::key(discount, Qt::Key_A, Qt::ControlModifier);
             walk::key(discount, Qt::Key_Delete);
             walk::typeText(discount, QStringLiteral("12"));
         },
         [] { return ShopRecord::loadOrDefault().preDiscount == 12.0; }},
        {"user_types", QStringLiteral("/user-types-screen"),
         [](QWidget *screen) {
             auto *field = walk::findAs<CustomTextField>(QStringLiteral("roleName"), screen);
             ASSERT_NE(field, nullptr);
             ASSERT_NE(field->lineEdit(), nullptr);
             walk::click(field->lineEdit());
             walk::typeText(field->lineEdit(), QStringLiteral("باریستا"));
             walk::key(field->lineEdit(), Qt::Key_Return);
             ASSERT_TRUE(walk::waitFor([&] { return walk::find(QStringLiteral("باریستا"), screen) != nullptr; }))
                 << "the role is added on the page";
         },
         [] {
             for (const QVariantMap &role : ShopRecord::loadOrDefault().userTypes.value_or(QList<QVariantMap>()))
                 if (role.value(QStringLiteral("name")).toString() == QStringLiteral("باریستا"))
                     return true;
             return false;
         }},
    };
}

// The settings page and the roles page store what they hold when they are left. The window
// closed from one with a backup on exit: its change is in the store before the exit backup
// starts (when its progress shows), not only once the window goes; the archive is written
// and the window goes. The page stays usable meanwhile: had the backup failed, a later
// change would be stored when the page is left.
TEST_P(PageChangeCloseWalk, ThePagesChangeIsStoredBeforeTheExitBackup)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Shop shop = ShopRecord::loadOrDefault();
    shop.backupOnExit = true;
    shop.backupDirectory = folder.path();
    shop.preDiscount = 5;
    ShopRecord::store(shop);

    window->navigator()->open(GetParam().route);
    ASSERT_TRUE(walk::waitFor([&] { return route() == GetParam().route && screen() && screen()->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(GetParam().make(screen()));
    ASSERT_FALSE(GetParam().stored()) << "stored before the page was left";

    // What the store holds as the exit backup starts: its progress shows just before.
    struct AtProgress : QObject {
        std::function<bool()> stored;
        std::optional<bool> held;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && !held && watched->objectName() == QStringLiteral("exitBackupProgress"))
                held = stored();
            return false;
        }
    } atProgress;
    atProgress.stored = GetParam().stored;
    qApp->installEventFilter(&atProgress);

    closeTheWindow();
    CustomAlert *exit = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (exit = shownQuestion(kExitQuestion)) != nullptr; }));
    walk::click(exit->yesButton());
    ASSERT_TRUE(walk::waitFor([&] { return !window->isVisible(); }, 30000));
    qApp->removeEventFilter(&atProgress);
    EXPECT_TRUE(left) << "through the exit flow";
    ASSERT_TRUE(atProgress.held.has_value()) << "no exit backup ran";
    EXPECT_TRUE(*atProgress.held) << "the exit backup started before the page's change was stored";
    EXPECT_TRUE(GetParam().stored());
    const QStringList archives = QDir(folder.path()).entryList({QStringLiteral("*.vcqsv")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << archives.join(u' ').toStdString();
    EXPECT_TRUE(BackupTools::isExitBackupName(archives.first()));
    const auto read = LoadBackupTools::read(QDir(folder.path()).filePath(archives.first()));
    ASSERT_TRUE(read.db.has_value()) << read.error.toStdString();
    EXPECT_EQ(read.db->items.size(), YurnBoxes::getItem().length());
}

INSTANTIATE_TEST_SUITE_P(Pages, PageChangeCloseWalk, ::testing::ValuesIn(heldChanges()),
                         [](const ::testing::TestParamInfo<HeldChange> &info) { return std::string(info.param.name); });
