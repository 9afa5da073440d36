// The board and the history through the window after the shop's currency changes in the
// settings, and an order's details against its card: every stored order is listed with
// what is owed of it in the new currency, and each view names an order's state with the
// same figure.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include "../shell_fixture.h"
#include "common/time/clock.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/info_panel_row.h"
#include "constants/utils.h"
#include "order_fixture.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/services/order_board.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "screens/present_orders/present_order_screen.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "window_input.h"

using namespace order_fixture;

namespace {

QString fa(const QString &latin) { return utils::toPersianDigits(latin); }

class OrderListsFollowTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        shell_test::ShellTest::SetUp();
        Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 0)); });
    }

    // An order of one 45,000 line, dated on `day` at 9:00, with a cash payment.
    std::shared_ptr<Order> storeOwing(std::int64_t number, int day, double paid)
    {
        auto o = order({line(QStringLiteral("کیک"), 1, 45000)}, number);
        o->orderDate = DateTimes::local(2026, 5, day, 9);
        if (paid > 0)
            o->payments = {payment(paid, PayMethod::cash)};
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        return o;
    }

    // Chooses `currency` in the settings' "واحد پول" list by clicks and leaves the
    // settings by their back arrow, as a person does; the page below shows again.
    void changeCurrencyInSettings(const QString &currency)
    {
        auto *settings = open<SettingScreen>(QStringLiteral("/SettingScreen"));
        ASSERT_NE(settings, nullptr);
        QWidget *label = walk::find(QStringLiteral("واحد پول"), settings);
        ASSERT_NE(label, nullptr);
        DropListItem *row = nullptr;
        for (QWidget *w = label; w && !row; w = w->parentWidget())
            row = qobject_cast<DropListItem *>(w);
        ASSERT_NE(row, nullptr);
        walk::click(row->control()->button());
        QMenu *menu = row->control()->menu();
        ASSERT_TRUE(walk::waitFor([&] { return menu->isVisible(); }));
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == currency)
                entry = a;
        ASSERT_NE(entry, nullptr) << currency.toStdString();
        walk::click(menu, Qt::LeftButton, menu->actionGeometry(entry).center());
        ASSERT_TRUE(walk::waitFor([&] { return !menu->isVisible(); }));
        walk::click(walk::find(QStringLiteral("screenBack"), settings));
        testing_store::drainEvents();
        ASSERT_TRUE(walk::waitFor([&] { return AppProviders::user().currency() == currency; }))
            << "the settings stored " << AppProviders::user().currency().toStdString();
    }

    // The details dialog shown over the window, if one is.
    static OrderInfoView *detailsDialog()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CustomDialog *>(top); d && d->isVisible())
                if (auto *view = d->findChild<OrderInfoView *>())
                    return view;
        return nullptr;
    }

    static QStringList trailing(const OrderListModel *model)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data(CardRoles::Trailing).toString();
        return out;
    }
};

// The board and the history hold every stored order after each change of currency, each
// card's remainder worked out again in the new currency (an unpaid line of 12,345.5 reads
// 12,345.50 in dollars): the board and the history open beneath the settings as they show
// again, and the history opened afresh; orders stored after the change join them.
TEST_F(OrderListsFollowTest, BoardAndHistoryListEveryOrderAfterEachChangeOfCurrency)
{
    storeOwing(1, 2, 0);     // today, owes 45,000
    storeOwing(2, 1, 20000); // yesterday, owes 25,000
    storeOwing(3, 2, 45000); // settled
    {
        // Yesterday, owes a line of 12,345.5.
        auto o = order({line(QStringLiteral("قهوه"), 1, 12345.5)}, 4);
        o->orderDate = DateTimes::local(2026, 5, 1, 9);
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    }
    auto *kept = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->model()->rowCount(), 4);
    auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->allCount()->text(), fa(QStringLiteral("3")) + QStringLiteral(" سفارش"));

    // In dollars the line's remainder keeps its cents; in rials and tomans it is whole.
    const auto expectFraction = [](const QStringList &cards, const QString &currency) {
        const QString cents = fa(QStringLiteral("12,345.50"));
        if (currency == QStringLiteral("دلار"))
            EXPECT_EQ(std::count_if(cards.begin(), cards.end(), [&](const QString &t) { return t.contains(cents); }), 1)
                << cards.join(u'|').toStdString();
        else
            EXPECT_FALSE(cards.join(u'|').contains(fa(QStringLiteral("12,345.5")))) << cards.join(u'|').toStdString();
    };
    int stored = 4, owing = 3;
    const auto expectHistory = [&](OrderScreen *history, const QString &currency) {
        ASSERT_TRUE(walk::waitFor([&] { return history->model()->rowCount() == stored; }))
            << history->model()->rowCount() << " of " << stored;
        EXPECT_EQ(history->countLabel()->text(), QStringLiteral("تعداد سفارشات: ") + fa(QString::number(stored)));
        EXPECT_TRUE(history->sumLabel()->text().endsWith(currency)) << history->sumLabel()->text().toStdString();
        const QStringList cards = trailing(history->model());
        EXPECT_EQ(cards.count(QStringLiteral("تسویه شده")), 1) << cards.join(u'|').toStdString();
        for (const QString &t : cards)
            if (t != QStringLiteral("تسویه شده"))
                EXPECT_TRUE(t.endsWith(currency)) << t.toStdString();
        expectFraction(cards, currency);
    };
    for (const QString &currency : {QStringLiteral("تومان"), QStringLiteral("دلار"), QStringLiteral("ریال")}) {
        SCOPED_TRACE(currency.toStdString());
        changeCurrencyInSettings(currency);
        ASSERT_TRUE(board->isVisible());
        // The board beneath the settings, as it shows again.
        EXPECT_EQ(board->allCount()->text(), fa(QString::number(owing)) + QStringLiteral(" سفارش"));
        EXPECT_EQ(board->todayCount()->text(), fa(QStringLiteral("1")) + QStringLiteral(" سفارش"));
        EXPECT_TRUE(board->todaySum()->text().startsWith(fa(QStringLiteral("45,000")))) << board->todaySum()->text().toStdString();
        EXPECT_TRUE(board->todaySum()->text().endsWith(currency)) << board->todaySum()->text().toStdString();
        walk::click(board->tabButtons()[2]);
        EXPECT_EQ(board->tabButtons()[2]->text(), QStringLiteral("همه (") + fa(QString::number(owing)) + QStringLiteral(")"));
        ASSERT_EQ(board->model()->rowCount(), owing);
        for (const QString &t : trailing(board->model()))
            EXPECT_TRUE(t.startsWith(QStringLiteral("مانده: ")) && t.endsWith(currency)) << t.toStdString();
        expectFraction(trailing(board->model()), currency);
        EXPECT_FALSE(board->emptyLabel()->isVisible());

        // The history beneath the board, as it shows again; then one opened afresh.
        walk::click(walk::find(QStringLiteral("screenBack"), board));
        testing_store::drainEvents();
        ASSERT_TRUE(kept->isVisible());
        {
            SCOPED_TRACE("the history kept open");
            expectHistory(kept, currency);
        }
        {
            SCOPED_TRACE("the history opened again");
            auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
            ASSERT_NE(history, nullptr);
            expectHistory(history, currency);
            navigator().pop();
            testing_store::drainEvents();
        }

        // An order stored after the change joins the rest.
        storeOwing(10 + stored, 1, 0);
        ++stored;
        ++owing;
        testing_store::drainEvents();
        board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
        ASSERT_NE(board, nullptr);
    }
}

// An order's details (the side panel of a wide history and the dialog of a narrow one)
// name its state with the figure its history card shows: settled, owed, or overpaid as a
// negative remainder, never "تسویه شده" while the card says otherwise.
TEST_F(OrderListsFollowTest, DetailsNameTheStateTheCardShows)
{
    struct Case {
        const char *name;
        double paid;
        QString card;    // the history card's remainder
        QString details; // the details' "مانده" row
    };
    const QString rial = QStringLiteral(" ریال");
    const std::vector<Case> cases = {
        {"owed", 40000, QStringLiteral("مانده: ") + fa(QStringLiteral("5,000")) + rial, fa(QStringLiteral("5,000")) + rial},
        {"settled", 45000, QStringLiteral("تسویه شده"), QStringLiteral("تسویه شده")},
        {"overpaid", 50000, QStringLiteral("مانده: -") + fa(QStringLiteral("5,000")) + rial,
         QStringLiteral("-") + fa(QStringLiteral("5,000")) + rial},
    };
    for (const QSize size : {QSize(400, 800), QSize(1280, 800)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()));
            auto o = storeOwing(7, 2, c.paid);
            nav.reset();
            auto *history = open<OrderScreen>(QStringLiteral("/order-screen"), {}, size);
            ASSERT_NE(history, nullptr);
            ASSERT_EQ(history->model()->rowCount(), 1);
            const QString card = history->model()->index(0, 0).data(CardRoles::Trailing).toString();
            EXPECT_EQ(utils::toLatinDigits(card), utils::toLatinDigits(c.card));
            // A tap on the card: the side panel when wide, the dialog when narrow.
            QListView *list = history->list();
            walk::click(list->viewport(), Qt::LeftButton, list->visualRect(list->model()->index(0, 0)).center());
            testing_store::drainEvents();
            QList<OrderInfoView *> views;
            if (size.width() >= 900) {
                auto *side = history->sideColumn()->findChild<OrderInfoPanelDesktop *>();
                ASSERT_NE(side, nullptr);
                views << side;
            }
            if (OrderInfoView *dialog = detailsDialog())
                views << dialog;
            ASSERT_EQ(views.size(), 1) << "the tap opened one details view";
            // Its "مشاهده" opens the dialog at any width.
            if (size.width() >= 900) {
                const int action =
                    int(list->model()->index(0, 0).data(CardRoles::InlineActionLabels).toStringList().indexOf(QStringLiteral("مشاهده")));
                ASSERT_GE(action, 0);
                walk::click(list->viewport(), Qt::LeftButton, walk::cardActionRect(list, 0, action).center());
                testing_store::drainEvents();
                OrderInfoView *dialog = detailsDialog();
                ASSERT_NE(dialog, nullptr) << "مشاهده opened the dialog";
                views << dialog;
            }
            for (OrderInfoView *view : views) {
                ASSERT_NE(view, nullptr);
                auto *owed = view->findChild<InfoPanelRow *>(QStringLiteral("owedRow"));
                ASSERT_NE(owed, nullptr);
                EXPECT_TRUE(owed->isVisible());
                EXPECT_EQ(utils::toLatinDigits(owed->valueText()), utils::toLatinDigits(c.details));
                // The card's remainder is the details' figure.
                EXPECT_TRUE(utils::toLatinDigits(card).endsWith(utils::toLatinDigits(owed->valueText())));
            }
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<CustomDialog *>(top); d && d->isVisible())
                    walk::click(d->closeMark());
            testing_store::drainEvents();
            YurnBoxes::getOrders().deleteKey(o->orderId.toStdString());
            testing_store::drainEvents();
        }
    }
}

} // namespace
