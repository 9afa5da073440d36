// Controls of the order screens that once took the program down, driven through the
// window as a cashier does: a sort chosen from a search bar's menu, a long press on a
// menu tile.
#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QWindow>
#include <QtTest/QTest>

#include "../screens/orders/order_fixture.h"
#include "../screens/shell_fixture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/drop_list_model.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "waiter_app/waiter_add_order_screen.h"
#include "window_input.h"

using namespace order_fixture;

namespace {

class OrderCrashTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        shell_test::ShellTest::SetUp();
        latte = storeItem(QStringLiteral("لاته"), 85000);
        storeItem(QStringLiteral("اسپرسو"), 65000);
        storeItem(QStringLiteral("کیک"), 120000);
    }

    // The entry of the open sort menu that shows `text`, clicked where it is drawn.
    void chooseInMenu(QMenu *menu, const QString &text)
    {
        ASSERT_TRUE(walk::waitFor([menu] { return menu->isVisible(); })) << "the sort menu did not open";
        for (QAction *action : menu->actions()) {
            if (walk::seenText(action->text()) != text)
                continue;
            walk::click(menu, Qt::LeftButton, menu->actionGeometry(action).center());
            return;
        }
        FAIL() << "the sort menu has no entry \"" << text.toStdString() << "\"";
    }

    // The names the grid shows, in its order.
    static QStringList shownNames(QAbstractItemView *grid)
    {
        QStringList names;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            names << grid->model()->index(r, 0).data(Qt::DisplayRole).toString();
        return names;
    }

    // The menu items' names in the order of a sort key.
    static QStringList namesSortedBy(const QString &key)
    {
        QStringList names;
        for (const auto &i : ItemSelectionPart::searchItems(QString(), QStringLiteral("همه"), key))
            names << i->itemName;
        return names;
    }

    // Opens the search bar's sort menu and picks sorts in turn: the grid follows each.
    void chooseEverySort(CustomSearchBar *bar, QAbstractItemView *grid)
    {
        ASSERT_NE(bar, nullptr);
        DropListModel *sort = bar->sortMenu();
        const QList<std::pair<QString, QString>> sorts = {{QStringLiteral("نام"), QStringLiteral("name")},
                                                          {QStringLiteral("قیمت"), QStringLiteral("price")},
                                                          {QStringLiteral("نام"), QStringLiteral("name")}};
        for (const auto &[text, key] : sorts) {
            SCOPED_TRACE(text.toStdString());
            walk::click(sort->button());
            chooseInMenu(sort->menu(), text);
            testing_store::drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(shownNames(grid), namesSortedBy(key));
        }
        // The custom order's button still rides in its entry of the menu.
        walk::click(sort->button());
        ASSERT_TRUE(walk::waitFor([sort] { return sort->menu()->isVisible(); }));
        ASSERT_NE(bar->customOrderButton(), nullptr);
        EXPECT_TRUE(bar->customOrderButton()->isVisible());
        walk::key(sort->menu(), Qt::Key_Escape);
    }

    // A press held on the tile that shows `row`, released after `ms`.
    void longPress(QListView *view, int row, int ms)
    {
        const QRect tile = view->visualRect(view->model()->index(row, 0));
        const QPoint at = view->viewport()->mapTo(view->window(), tile.center());
        QWindow *window = view->window()->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        testing_store::drainEvents();
    }

    int rowOf(QListView *view, const QString &name)
    {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 0).data(Qt::DisplayRole).toString() == name)
                return r;
        return -1;
    }

    // Taps, then long presses, the latte's tile: a long press takes one away, its release adds nothing.
    void longPressTakesOneAway(QListView *grid, OrderEditorState *state)
    {
        const int row = rowOf(grid, QStringLiteral("لاته"));
        ASSERT_GE(row, 0);
        const QRect tile = grid->visualRect(grid->model()->index(row, 0));
        walk::click(grid->viewport(), Qt::LeftButton, tile.center());
        walk::click(grid->viewport(), Qt::LeftButton, tile.center());
        ASSERT_DOUBLE_EQ(state->countOf(latte->itemId), 2);
        for (int ms : {900, 1500}) {
            SCOPED_TRACE(ms);
            const double before = state->countOf(latte->itemId);
            longPress(grid, row, ms);
            EXPECT_DOUBLE_EQ(state->countOf(latte->itemId), before - 1);
        }
        // A short tap after long presses still adds one.
        walk::click(grid->viewport(), Qt::LeftButton, tile.center());
        EXPECT_DOUBLE_EQ(state->countOf(latte->itemId), 1);
    }

    std::shared_ptr<Item> latte;
};

} // namespace

TEST_F(OrderCrashTest, EditorGridSortMenuChoosesEverySort)
{
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->grid()->isVisible());
    chooseEverySort(screen->grid()->findChild<CustomSearchBar *>(), screen->grid()->view());
}

TEST_F(OrderCrashTest, QuickAddSortMenuChoosesEverySort)
{
    auto *screen = open<QuickAddScreen>(QStringLiteral("quick-add-screen"));
    ASSERT_NE(screen, nullptr);
    chooseEverySort(screen->findChild<CustomSearchBar *>(), screen->grid());
}

TEST_F(OrderCrashTest, EditorGridLongPressTakesOneAway)
{
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->grid()->isVisible());
    longPressTakesOneAway(screen->grid()->view(), screen->state());
}

TEST_F(OrderCrashTest, OrderTakerGridLongPressTakesOneAway)
{
    auto *screen = open<WaiterAddOrderScreen>(QStringLiteral("/WaiterAddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    auto *part = screen->findChild<ItemSelectionPart *>();
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(part->isVisible());
    longPressTakesOneAway(part->view(), screen->state());
}
