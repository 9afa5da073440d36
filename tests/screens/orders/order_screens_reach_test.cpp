// The order screens as a cashier reaches them through the window: every page that opens
// takes input and has a way back, the details' figures add up, the history's filter
// tells the truth, a take-away order prints no table, and the lists follow the sort
// menu's invert box.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QToolButton>

#include <QPlainTextEdit>

#include "../shell_fixture.h"
#include "common/pdf/pdf_invoice_api.h"
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_dialog.h"
#include "common/txt/invoice_text.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/info_panel_row.h"
#include "common/widgets/range_slider.h"
#include "constants/utils.h"
#include "screens/orders_screen/services/order_tools.h"
#include "common/time/time.h"
#include "order_fixture.h"
#include "painted_text.h"
#include "providers/app_providers.h"
#include "providers/filter_provider.h"
#include "providers/user_provider.h"
#include "providers/value_provider.h"
#include "screens/bill_screen/bill_list_screen.h"
#include "screens/customer_screen/customer_list_screen.h"
#include "screens/customer_screen/services/customer_list_model.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/orders_screen/panels/order_info_panel.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/quick_add_screen.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "screens/present_orders/present_order_screen.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "screens/side_bar/setting/print_services/invoice_print_settings_page.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"
#include "screens/user_screen/user_list_screen.h"
#include "screens/user_screen/widgets/user_tile.h"
#include "services/lan/pack_tools.h"
#include "waiter_app/waiter_home_screen.h"
#include "bidi_layout.h"
#include "hang_guard.h"
#include "window_input.h"

using namespace order_fixture;

namespace {

class OrderScreensReachTest : public shell_test::ShellTest {
protected:
    void TearDown() override
    {
        AppProviders::value().setInvertSort(false);
        OrderFilter::clear(AppProviders::filter());
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &host && w->isVisible())
                w->close();
        shell_test::ShellTest::TearDown();
    }

    template <class T>
    static T *shown()
    {
        testing_store::drainEvents();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
            for (T *t : w->findChildren<T *>())
                if (t->isVisible())
                    return t;
        }
        return nullptr;
    }

    static void clickRow(QListView *view, int row)
    {
        view->scrollTo(view->model()->index(row, 0));
        walk::click(view->viewport(), Qt::LeftButton, view->visualRect(view->model()->index(row, 0)).center());
        testing_store::drainEvents();
    }

    // Opens the sort menu of a search bar and ticks "معکوس کردن" with the mouse.
    static void tickInvert(CustomSearchBar *bar)
    {
        ASSERT_NE(bar, nullptr);
        QWidget *face = bar->sortMenu()->button();
        walk::click(face);
        QMenu *menu = nullptr;
        ASSERT_TRUE(walk::waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
                    menu = m;
            return menu != nullptr;
        }));
        QWidget *invert = walk::find(QStringLiteral("معکوس کردن"), menu);
        ASSERT_NE(invert, nullptr);
        walk::click(invert);
        testing_store::drainEvents();
        if (menu->isVisible())
            walk::key(menu, Qt::Key_Escape);
        testing_store::drainEvents();
    }

    static QList<std::int64_t> numbersShown(OrderListModel *model)
    {
        QList<std::int64_t> out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->orderAt(r)->billNumber.value_or(0);
        return out;
    }

    static std::shared_ptr<Order> paidOrder(std::int64_t number, double price, QList<Payment> payments)
    {
        auto o = order({line(QStringLiteral("کیک"), 1, price)}, number);
        o->payments = std::move(payments);
        o->orderDate = DateTimes::local(2024, 3, int(number));
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        return o;
    }
};

// Every InfoPanelRow title under root with its value.
QMap<QString, QString> rowsOf(QWidget *root)
{
    QMap<QString, QString> out;
    for (InfoPanelRow *row : root->findChildren<InfoPanelRow *>())
        if (row->isVisibleTo(root))
            out.insert(row->titleText(), walk::seenText(row->valueText()));
    return out;
}

// The details' figure rows read as a sum: the total and the tax, less every payment row
// and the discount; checked against the remaining row, the result is what remains (0 when
// the row says the order is settled).
double figureSum(const QMap<QString, QString> &rows)
{
    const QStringList added{QStringLiteral("جمع کل فاکتور:"), QStringLiteral("مالیات:"), QStringLiteral("گرد کردن:")};
    const QStringList taken{QStringLiteral("پرداخت شده:"), QStringLiteral("پرداخت نقد:"), QStringLiteral("پرداخت کارتخوان:"),
                            QStringLiteral("کارت به کارت:"), QStringLiteral("سایر پرداخت‌ها:"), QStringLiteral("تخفیف:")};
    double sum = 0;
    QString remaining;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it.key().startsWith(QStringLiteral("مانده"))) {
            remaining = it.value();
            continue;
        }
        const std::optional<double> amount = utils::stringToDouble(it.value());
        if (!amount) {
            ADD_FAILURE() << "no figure in " << it.key().toStdString() << " " << it.value().toStdString();
            continue;
        }
        if (added.contains(it.key()))
            sum += *amount;
        else if (taken.contains(it.key()))
            sum -= *amount;
        else
            ADD_FAILURE() << "a figure row the sum does not know: " << it.key().toStdString();
    }
    if (remaining == QStringLiteral("تسویه شده"))
        EXPECT_NEAR(sum, 0, 0.5) << "settled, yet the rows leave " << sum;
    else if (remaining.isEmpty())
        ADD_FAILURE() << "no remaining row";
    else
        EXPECT_NEAR(sum, utils::stringToDouble(remaining).value_or(-1), 0.5) << "the rows do not add up to " << remaining.toStdString();
    return sum;
}

} // namespace

// The print panel's "تنظیمات" opens a page that takes clicks and Escape, and its way back
// returns to the panel.
TEST_F(OrderScreensReachTest, PrintSettingsPageTakesInputAndReturnsToThePanel)
{
    storeItem(QStringLiteral("لاته"), 85000);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    clickRow(screen->grid()->view(), 0);
    walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"), screen);
    auto *panel = shown<CustomDialog>();
    ASSERT_NE(panel, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "back arrow" : "Escape");
        walk::clickText(QStringLiteral("تنظیمات"), panel);
        auto *page = shown<InvoicePrintSettingsPage>();
        ASSERT_NE(page, nullptr);
        QWidget *back = walk::find(QStringLiteral("بازگشت"), page);
        ASSERT_NE(back, nullptr);
        if (round == 0)
            walk::click(back);
        else
            walk::key(page, Qt::Key_Escape);
        EXPECT_TRUE(walk::waitFor([] { return shown<InvoicePrintSettingsPage>() == nullptr; }, 2000))
            << "the settings page takes no input under the print panel";
        EXPECT_TRUE(panel->isVisible()) << "the way back leads to the print panel";
    }
}

// At 400 px, an order's invoice previewed from the print settings with two options changed
// is a roll page that, fitted to the width, is just taller than the view: the preview settles
// with its page and takes input, rather than showing and hiding its scroll bar for ever.
TEST_F(OrderScreensReachTest, ThePrintSettingsPreviewAnswersInANarrowWindow)
{
    const hang_guard::Guard guard("the print settings' preview at 400 px", std::chrono::seconds(40));
    const std::shared_ptr<Order> order = storeOrder({line(QStringLiteral("لاته"), 1, 85000)}, 1);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(order), QSize(400, 800));
    ASSERT_NE(screen, nullptr);
    walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"), screen);
    auto *panel = shown<CustomDialog>();
    ASSERT_NE(panel, nullptr);
    walk::clickText(QStringLiteral("تنظیمات"), panel);
    auto *page = shown<InvoicePrintSettingsPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->window()->width(), 400);
    walk::click(page->chip(QStringLiteral("شماره فاکتور")));
    walk::click(page->chip(QStringLiteral("قیمت واحد")));
    EXPECT_FALSE(page->editor().fields().showInvoiceNumber);
    EXPECT_FALSE(page->editor().fields().showUnitPrice);
    walk::clickText(QStringLiteral("پیش‌نمایش"), page);
    PdfPreviewPage *preview = page->previewPage();
    ASSERT_NE(preview, nullptr);
    hang_guard::ShowCounter bar(preview->view()->verticalScrollBar());
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isLoading() && bar.still(), 10000);
    EXPECT_EQ(preview->counterText(), QStringLiteral("۱/۱"));
    // It answers: Escape leads back to the settings.
    walk::key(preview, Qt::Key_Escape);
    EXPECT_TRUE(walk::waitFor([&] { return page->previewPage() == nullptr; }, 10000));
}

// On a narrow window the history and the board are pages of their own: their head has a
// way back; beside the home cards they need none.
TEST_F(OrderScreensReachTest, FullScreenHistoryAndBoardHaveAWayBack)
{
    storeOrder({line(QStringLiteral("چای"), 1, 30000)}, 1);
    for (const QSize size : {QSize(640, 800), QSize(400, 800)}) {
        for (const QString route : {QStringLiteral("/order-screen"), QStringLiteral("/present-order-screen")}) {
            SCOPED_TRACE(route.toStdString() + " at " + std::to_string(size.width()));
            RouteNavigator &nav = navigator(size);
            nav.open(QStringLiteral("/NoteListScreen"));
            testing_store::drainEvents();
            nav.open(route);
            testing_store::drainEvents();
            QWidget *screen = nav.currentPage()->screen();
            QWidget *back = walk::find(QStringLiteral("برگشت"), screen);
            ASSERT_NE(back, nullptr) << "no back arrow";
            walk::click(back);
            EXPECT_TRUE(walk::waitFor([&] { return nav.currentPage()->settings().name == QStringLiteral("/NoteListScreen"); }));
        }
    }
}

// The board's three cards show their whole texts at 800 x 600 as in a wide window: the
// sum of today's orders with its currency under it, neither cut at a side nor at the foot.
TEST_F(OrderScreensReachTest, TheBoardsCardsShowTheirWholeTexts)
{
    storeOrder({line(QStringLiteral("کیک شکلاتی"), 3, 4115226)}, 1);
    storeOrder({line(QStringLiteral("چای"), 1, 30000)}, 2);
    for (const QSize size : {QSize(800, 600), QSize(1280, 800), QSize(640, 480)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"), {}, size);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board->window()));
        testing_store::drainEvents();
        const QList<QFrame *> cards = board->findChildren<QFrame *>(QStringLiteral("summaryCard"));
        ASSERT_EQ(cards.size(), 3);
        bool sumSeen = false;
        for (const QFrame *card : cards) {
            const QRect inBoard(card->mapTo(board, QPoint()), card->size());
            EXPECT_TRUE(board->rect().contains(inBoard)) << "a card runs out of the board";
            for (const QLabel *label : card->findChildren<QLabel *>()) {
                const QString text = label->text();
                sumSeen = sumSeen || text.contains(QStringLiteral("ریال"));
                const QSize needed = label->fontMetrics().size(0, text);
                EXPECT_LE(needed.width(), label->contentsRect().width()) << walk::seenText(text).toStdString() << " cut at its sides";
                EXPECT_LE(needed.height(), label->contentsRect().height()) << walk::seenText(text).toStdString() << " cut at its foot";
                EXPECT_TRUE(card->rect().contains(label->geometry())) << walk::seenText(text).toStdString() << " runs out of its card";
            }
        }
        EXPECT_TRUE(sumSeen) << "the sum's currency is not shown";
        navigator().pop();
        testing_store::drainEvents();
    }
}

// The details show every figure that makes the remaining amount: with a discount of
// 300,000 the rows add up, in the side panel and in the dialog, before and after settling.
TEST_F(OrderScreensReachTest, DetailsShowTheDiscountSoTheFiguresAddUp)
{
    auto o = paidOrder(7, 2800000,
                       {payment(500000, QStringLiteral("cash")), payment(1000000, QStringLiteral("card")),
                        payment(300000, QStringLiteral("discount"))});
    const QString currency = QLatin1Char(' ') + AppProviders::user().currency();
    for (const QSize size : {QSize(1280, 800), QSize(480, 800)}) {
        SCOPED_TRACE(size.width());
        auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"), {}, size);
        ASSERT_NE(screen, nullptr);
        clickRow(screen->list(), 0);
        QWidget *details = size.width() >= 900 ? screen->sideColumn() : static_cast<QWidget *>(shown<CustomDialog>());
        ASSERT_NE(details, nullptr);
        const auto rows = rowsOf(details);
        ASSERT_TRUE(rows.contains(QStringLiteral("تخفیف:"))) << QStringList(rows.keys()).join(u'|').toStdString();
        EXPECT_TRUE(rows.value(QStringLiteral("تخفیف:")).startsWith(utils::addSeparator(300000)));
        EXPECT_TRUE(rows.value(QStringLiteral("جمع کل فاکتور:")).startsWith(utils::addSeparator(2800000)));
        // The rows add up: the total less what was paid and the discount is what remains.
        const double remaining = figureSum(rows);
        EXPECT_DOUBLE_EQ(remaining, 1000000);
        if (auto *d = shown<CustomDialog>())
            d->closeWith({});
        testing_store::drainEvents();
    }
    // Settled by the rest in cash: the discount still shows.
    o->payments << payment(1000000, QStringLiteral("cash"));
    YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    clickRow(screen->list(), 0);
    const auto rows = rowsOf(screen->sideColumn());
    EXPECT_TRUE(rows.value(QStringLiteral("تخفیف:")).startsWith(utils::addSeparator(300000)));
    EXPECT_EQ(rows.value(QStringLiteral("مانده فاکتور:")), QStringLiteral("تسویه شده"));
    EXPECT_DOUBLE_EQ(figureSum(rows), 0);
}

// Quick add's chosen list reads as the order it makes: two entries of 12,345.5 show
// 12,346 each, a rounding of −1 and the total the order then owes, 24,691; in the history
// the order's details list the same sum, the same rounding and what remains, and they add
// up to the remainder on its card and in the history's sum.
TEST_F(OrderScreensReachTest, QuickAddsChosenListAddsUpAsTheHistoryShowsTheOrder)
{
    storeItem(QStringLiteral("Bun"), 12345.5);
    storeItem(QStringLiteral("Roll"), 12345.5);
    const QString currency = QLatin1Char(' ') + AppProviders::user().currency();
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    walk::clickText(QStringLiteral("افزودن سریع"), editor);
    testing_store::drainEvents();
    auto *quick = qobject_cast<QuickAddScreen *>(navigator().currentPage()->screen());
    ASSERT_NE(quick, nullptr);
    clickRow(quick->grid(), 0);
    clickRow(quick->grid(), 1);
    QListView *chosen = quick->selectionView();
    ASSERT_EQ(chosen->model()->rowCount(), 2);
    double added = 0;
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = chosen->model()->index(row, 0);
        chosen->scrollTo(index);
        const QStringList lines = painted_text::lines(chosen->viewport(), chosen->visualRect(index));
        EXPECT_TRUE(lines.join(u'|').contains(walk::seenText(QStringLiteral("۱۲,۳۴۶")))) << lines.join(u'|').toStdString();
        added += utils::stringToDoubleOr(index.data(CardRoles::Subtitle).toString(), -1);
    }
    QString total;
    for (QLabel *label : quick->bottomBar()->findChildren<QLabel *>())
        if (label->text().endsWith(currency))
            total = label->text();
    EXPECT_EQ(total, QStringLiteral("۲۴,۶۹۱") + currency);
    EXPECT_DOUBLE_EQ(added, 24692);
    auto *note = quick->bottomBar()->findChild<QLabel *>(QStringLiteral("quickSumNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("گرد کردن: -۱"));

    walk::clickText(QStringLiteral("افزودن به فاکتور"), quick);
    testing_store::drainEvents();
    ASSERT_EQ(editor->state()->lines().size(), 2);
    walk::clickText(QStringLiteral("saveOrder"), editor);
    ASSERT_TRUE(walk::waitFor([] { return YurnBoxes::getOrders().length() == 1; }));

    auto *history = open<OrderScreen>(QStringLiteral("/order-screen"), {}, QSize(1280, 800));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->sumLabel()->text(), QStringLiteral("مجموع مانده: ۲۴,۶۹۱") + currency);
    clickRow(history->list(), 0);
    const auto rows = rowsOf(history->sideColumn());
    EXPECT_EQ(rows.value(QStringLiteral("جمع کل فاکتور:")), walk::seenText(QStringLiteral("۲۴,۶۹۲") + currency));
    EXPECT_EQ(rows.value(QStringLiteral("گرد کردن:")), walk::seenText(QStringLiteral("-۱") + currency));
    EXPECT_DOUBLE_EQ(figureSum(rows), 24691);
}

// Every row of an order adds up to the figure beside it, and each figure reads the same
// wherever it shows: a line's unit price times its count is its amount on its card, its
// discount is what takes that to its figure due; the editor's summary, the history's
// details and the text receipt list the same sum, discount and rounding, and they add up
// to the same remainder. The issue's own orders: a cake at 7.25% (3,262 off, 41,738), two
// of them (3,262 each, 6,524, a rounding of −1, 83,475), 12,345.5 twice (12,346 × 2 is
// 24,692, a rounding of −1, 24,691) and 0.25 kg at 12,345 less 7.25% (224 off, 2,862).
TEST_F(OrderScreensReachTest, EveryRowAddsUpToTheFigureBesideItOnScreenAndPaper)
{
    const QString currency = QLatin1Char(' ') + AppProviders::user().currency();
    auto cut = [](Item l, double discount) {
        l.discount = discount;
        return l;
    };
    struct Card {
        const char *unitPrice;
        const char *amount;
        const char *discount; // empty: none
    };
    struct Case {
        const char *what;
        QList<Item> lines;
        std::vector<Card> cards;
        const char *sum;
        const char *discount; // empty: no row
        double rounding;
        const char *owed;
    };
    const std::vector<Case> cases = {
        {"a cake at 7.25%", {cut(line(QStringLiteral("Cake"), 1, 45000), 7.25)}, {{"۴۵,۰۰۰", "۴۵,۰۰۰", "۳,۲۶۲"}},
         "۴۵,۰۰۰", "۳,۲۶۲", 0, "۴۱,۷۳۸"},
        {"two cakes at 7.25%",
         {cut(line(QStringLiteral("Cake"), 1, 45000), 7.25), cut(line(QStringLiteral("Tart"), 1, 45000), 7.25)},
         {{"۴۵,۰۰۰", "۴۵,۰۰۰", "۳,۲۶۲"}, {"۴۵,۰۰۰", "۴۵,۰۰۰", "۳,۲۶۲"}}, "۹۰,۰۰۰", "۶,۵۲۴", -1, "۸۳,۴۷۵"},
        {"12,345.5 twice", {line(QStringLiteral("Bun"), 2, 12345.5)}, {{"۱۲,۳۴۶", "۲۴,۶۹۲", ""}}, "۲۴,۶۹۲", "", -1,
         "۲۴,۶۹۱"},
        {"a quarter kilo at 7.25%", {cut(line(QStringLiteral("Cheese"), 0.25, 12345), 7.25)},
         {{"۱۲,۳۴۵", "۳,۰۸۶", "۲۲۴"}}, "۳,۰۸۶", "۲۲۴", 0, "۲,۸۶۲"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        YurnBoxes::getOrders().clear();
        nav.reset();
        auto stored = order(c.lines, 5);
        YurnBoxes::getOrders().put(stored->orderId.toStdString(), stored);
        const QString rounding = c.rounding != 0 ? OrderTools::amount(c.rounding) : QString();

        // The editor: each card, then the summary's rows, added as a person adds them.
        auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(stored));
        ASSERT_NE(editor, nullptr);
        QAbstractItemModel *cards = editor->lines()->view()->model();
        ASSERT_EQ(cards->rowCount(), int(c.cards.size()));
        for (int i = 0; i < cards->rowCount(); ++i) {
            const QModelIndex card = cards->index(i, 0);
            const Card &want = c.cards[std::size_t(i)];
            EXPECT_TRUE(card.data(CardRoles::Subtitle).toString().endsWith(QStringLiteral(" × ") + QString::fromUtf8(want.unitPrice) + currency))
                << card.data(CardRoles::Subtitle).toString().toStdString();
            EXPECT_EQ(card.data(CardRoles::Trailing).toString(), QString::fromUtf8(want.amount) + currency);
            EXPECT_EQ(card.data(CardRoles::Detail).toString(),
                      *want.discount ? QStringLiteral("تخفیف ") + QString::fromUtf8(want.discount) : QString());
        }
        std::map<QString, QString> summary;
        for (TextDataField *row : editor->summary()->findChildren<TextDataField *>())
            if (row->isVisible())
                summary[row->findChildren<QLabel *>().front()->text()] = row->amountText();
        EXPECT_EQ(summary[QStringLiteral("جمع فاکتور / خرید")], QString::fromUtf8(c.sum));
        EXPECT_EQ(summary[QStringLiteral("تخفیف")], *c.discount ? QString::fromUtf8(c.discount) : QStringLiteral("۰"));
        EXPECT_EQ(summary.count(QStringLiteral("گرد کردن")) ? summary[QStringLiteral("گرد کردن")] : QString(), rounding);
        EXPECT_EQ(editor->summary()->payableText(), QString::fromUtf8(c.owed));

        // The history's details: the same rows, adding up to what remains.
        auto *history = open<OrderScreen>(QStringLiteral("/order-screen"), {}, QSize(1280, 800));
        ASSERT_NE(history, nullptr);
        clickRow(history->list(), 0);
        const auto rows = rowsOf(history->sideColumn());
        EXPECT_EQ(rows.value(QStringLiteral("جمع کل فاکتور:")), walk::seenText(QString::fromUtf8(c.sum) + currency));
        EXPECT_EQ(rows.value(QStringLiteral("تخفیف:")), *c.discount ? walk::seenText(QString::fromUtf8(c.discount) + currency) : QString());
        EXPECT_EQ(rows.value(QStringLiteral("گرد کردن:")), c.rounding != 0 ? walk::seenText(rounding + currency) : QString());
        EXPECT_EQ(rows.value(QStringLiteral("مانده فاکتور:")), walk::seenText(QString::fromUtf8(c.owed) + currency));
        figureSum(rows);

        // The text receipt, as the print panel opens it.
        editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), QVariant::fromValue(stored));
        ASSERT_NE(editor, nullptr);
        walk::clickText(QStringLiteral("چاپ و پیش‌نمایش"), editor);
        QWidget *panel = walk::find(QStringLiteral("نمایش و چاپ سفارش"));
        ASSERT_TRUE(panel);
        walk::clickText(QStringLiteral("نمایش متنی"), panel->window());
        testing_store::drainEvents();
        auto *receipt = shown<InvoiceTextPage>();
        ASSERT_NE(receipt, nullptr);
        const QStringList text = receipt->view()->toPlainText().split(QLatin1Char('\n'));
        auto rowOf = [&text](const QString &label) {
            for (const QString &l : text)
                if (l.contains(label))
                    return l.mid(l.indexOf(label) + label.size()).trimmed();
            return QString();
        };
        EXPECT_EQ(rowOf(QStringLiteral("جمع خرید:")), QString::fromUtf8(c.sum) + currency);
        EXPECT_EQ(rowOf(QStringLiteral("✂ تخفیف:")), *c.discount ? QString::fromUtf8(c.discount) + currency : QString());
        EXPECT_EQ(rowOf(QStringLiteral("گرد کردن:")), c.rounding != 0 ? rounding + currency : QString());
        EXPECT_EQ(rowOf(QStringLiteral("قابل پرداخت:")), QString::fromUtf8(c.owed) + currency);
        QStringList lineDiscounts;
        for (const QString &l : text)
            if (l.startsWith(QStringLiteral("   تخفیف: ")))
                lineDiscounts << l.mid(10);
        QStringList cardDiscounts;
        for (const Card &card : c.cards)
            if (*card.discount)
                cardDiscounts << QString::fromUtf8(card.discount) + currency;
        EXPECT_EQ(lineDiscounts, cardDiscounts);
        walk::key(receipt, Qt::Key_Escape);
        testing_store::drainEvents();
        walk::key(panel->window(), Qt::Key_Escape);
        testing_store::drainEvents();
    }
}

// A remainder as long as a card can hold never cuts the time the order was made at on the
// board at 800 x 600: a long name before it is cut instead.
TEST_F(OrderScreensReachTest, TheBoardsCardKeepsTheTimeBesideALongRemainder)
{
    Item big = line(QStringLiteral("کیک"), 3, 41234567.5);
    big.discount = 7.25;
    auto o = order({big}, 1);
    User customer;
    customer.name = QStringLiteral("مشتری با نامی بسیار بلند برای آزمودن کارت سفارش");
    o->customer = customer;
    o->orderDate = DateTimes::fromQDateTime(QDateTime(QDate::currentDate(), QTime(9, 41)));
    YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"), {}, QSize(800, 600));
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board->window()));
    walk::click(board->tabButtons()[2]);
    ASSERT_EQ(board->model()->rowCount(), 1);
    QListView *list = board->list();
    ASSERT_NE(list, nullptr);
    const QModelIndex index = list->model()->index(0, 0);
    const QString time = TimeTools::showHour(DateTimes::toQDateTime(o->orderDate));
    auto *cards = qobject_cast<CardRowDelegate *>(list->itemDelegate());
    ASSERT_NE(cards, nullptr);
    list->viewport()->grab(); // painted as on the screen
    EXPECT_EQ(index.data(CardRoles::Trailing).toString(),
              QStringLiteral("مانده: ") + OrderTools::money(OrderTools::roundedPayable(*o)));
    const QString subtitle = cards->shownSubtitle(0);
    EXPECT_TRUE(subtitle.endsWith(utils::listSeparator() + time)) << "the time is cut: " << subtitle.toStdString();
    EXPECT_NE(subtitle, index.data(CardRoles::Subtitle).toString()) << "the name was not long enough to be cut";
}

// A long remainder never cuts the card's number or its table on the board, in rials and in
// dollars (whose figure carries cents), at 1280 x 800 and 800 x 600: the card paints its
// title and its table whole beside the remainder.
TEST_F(OrderScreensReachTest, TheBoardsCardKeepsItsTableBesideALongRemainder)
{
    Item big = line(QStringLiteral("کیک"), 3, 4123456789.5);
    big.discount = 7.25;
    for (const char *currency : {"ریال", "دلار"}) {
        Shop shop;
        shop.currency = QString::fromUtf8(currency);
        AppProviders::user().getData(shop);
        // An order stored in the shop's currency.
        YurnBoxes::getOrders().clear();
        auto o = order({big}, 16);
        o->tableNumber = 12;
        o->orderDate = DateTimes::fromQDateTime(QDateTime(QDate::currentDate(), QTime(9, 41)));
        YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            SCOPED_TRACE(std::string(currency) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            nav.reset();
            auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"), {}, size);
            ASSERT_NE(board, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(board->window()));
            walk::click(board->tabButtons()[2]);
            ASSERT_EQ(board->model()->rowCount(), 1);
            QListView *list = board->list();
            ASSERT_NE(list, nullptr);
            auto *cards = qobject_cast<CardRowDelegate *>(list->itemDelegate());
            ASSERT_NE(cards, nullptr);
            const QModelIndex index = list->model()->index(0, 0);
            list->viewport()->grab(); // painted as on the screen
            const QString remainder = index.data(CardRoles::Trailing).toString();
            ASSERT_EQ(remainder, QStringLiteral("مانده: ") + OrderTools::money(OrderTools::roundedPayable(*o)));
            const QString title = cards->shownTitle(0);
            EXPECT_TRUE(title.contains(QStringLiteral("فاکتور #۱۶"))) << title.toStdString();
            EXPECT_TRUE(title.contains(QStringLiteral("میز ۱۲"))) << "the table is cut: " << title.toStdString();
            EXPECT_FALSE(title.contains(QChar(0x2026))) << title.toStdString();
        }
    }
}

// Scrolled to its end with the wheel, the history's last card shows its "مشاهده" clear of
// the floating "+": a click there opens that order's details, beside the list on a wide
// window and as a dialog on a narrow one; closing them leaves the card where it stood.
TEST_F(OrderScreensReachTest, LastCardsViewActionIsClearOfTheAddButton)
{
    for (int n = 1; n <= 14; ++n)
        paidOrder(n, 100000 * n, {});
    // The narrow window first: a page left from a wide one would keep the window wide.
    for (const QSize size : {QSize(400, 800), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        nav.reset();
        auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"), {}, size);
        ASSERT_NE(screen, nullptr);
        QListView *list = screen->list();
        ASSERT_EQ(host.width(), size.width());
        ASSERT_TRUE(list->isVisible());
        walk::wheelToEnd(list->viewport());
        ASSERT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        ASSERT_NE(qobject_cast<CardRowDelegate *>(list->itemDelegate()), nullptr);
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        const QRect action = walk::cardActionRect(list, last.row());
        ASSERT_TRUE(list->viewport()->rect().contains(action)) << "the last card's action is out of view";
        EXPECT_TRUE(walk::uncovered(list->viewport(), action)) << "something stands over the last card's action";
        walk::click(list->viewport(), Qt::LeftButton, action.center());
        const std::int64_t lastNumber = screen->model()->orderAt(last.row())->billNumber.value_or(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (size.width() >= 900) {
            auto *panel = screen->sideColumn()->findChild<OrderInfoPanelDesktop *>();
            ASSERT_NE(panel, nullptr) << "the click opened no details";
            EXPECT_EQ(panel->order()->billNumber.value_or(0), lastNumber);
        }
        auto *dialog = shown<CustomDialog>();
        ASSERT_NE(dialog, nullptr) << "the click opened no details";
        EXPECT_EQ(dialog->findChild<OrderInfoView *>()->order()->billNumber.value_or(0), lastNumber);
        // Closed by its mark, the details leave the list where it was: the band under the
        // last card holds, and its "مشاهده" stays clear of the "+".
        walk::click(dialog->closeMark());
        testing_store::drainEvents();
        ASSERT_FALSE(dialog->isVisible());
        EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        const QRect after = walk::cardActionRect(list, last.row());
        EXPECT_TRUE(list->viewport()->rect().contains(after)) << "the last card's action went out of view";
        EXPECT_TRUE(walk::uncovered(list->viewport(), after)) << "the + stands over the last card's action";
    }
}

// The history's filter: the count is of the orders shown, the amount slider spans the
// amounts owed (in the currency, not tenths of 0-100), and with nothing left the summary
// row stays at the top.
TEST_F(OrderScreensReachTest, HistoryFilterCountsWhatItShowsOverTheRealAmounts)
{
    paidOrder(1, 3000000, {});
    paidOrder(2, 1200000, {payment(1200000, QStringLiteral("cash"))});
    auto *screen = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(screen, nullptr);
    walk::clickText(QStringLiteral("فیلتر"), screen);
    auto *dialog = shown<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *slider = dialog->findChild<RangeSlider *>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->labelText(slider->maximum()), utils::addSeparator(3000000))
        << "the slider spans the amounts owed";
    walk::clickText(QStringLiteral("تسویه شده"), dialog);
    walk::clickText(QStringLiteral("اعمال فیلتر"), dialog);
    testing_store::drainEvents();
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(walk::seenText(screen->countLabel()->text()), QStringLiteral("تعداد سفارشات: ۱"));

    // Nothing passes: the summary row stays under the search bar.
    walk::clickText(QStringLiteral("فیلتر"), screen);
    dialog = shown<CustomDialog>();
    ASSERT_NE(dialog, nullptr);
    walk::clickText(QStringLiteral("بستانکار"), dialog);
    walk::clickText(QStringLiteral("اعمال فیلتر"), dialog);
    testing_store::drainEvents();
    ASSERT_EQ(screen->model()->rowCount(), 0);
    EXPECT_EQ(walk::seenText(screen->countLabel()->text()), QStringLiteral("تعداد سفارشات: ۰"));
    const int countTop = screen->countLabel()->mapTo(screen, QPoint()).y();
    const int barBottom = screen->searchBar()->mapTo(screen, QPoint(0, screen->searchBar()->height())).y();
    EXPECT_LT(countTop - barBottom, 40) << "the summary row jumped down the panel";
}

// "بیرون‌بر" ticked: the table field is off and the invoice names no table.
TEST_F(OrderScreensReachTest, TakeAwayInvoiceNamesNoTable)
{
    storeItem(QStringLiteral("لاته"), 85000);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    clickRow(screen->grid()->view(), 0);
    auto *table = screen->findChild<CounterTextfield *>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isEnabled());
    walk::clickText(QStringLiteral("بیرون‌بر"), screen);
    ASSERT_TRUE(screen->state()->isTakeaway());
    EXPECT_FALSE(table->isEnabled()) << "the table spinner stays active for a take-away order";
    walk::clickText(QStringLiteral("saveOrder"), screen);
    ASSERT_EQ(YurnBoxes::getOrders().length(), 1u);
    const Order saved = *YurnBoxes::getOrders().values().front();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PdfInvoiceApi(saved).generateConfiguredPdf());
    }
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(path), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    EXPECT_FALSE(text.contains(QStringLiteral("میز"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("بیرون"))) << text.toStdString();
}

// The invert box of any sort menu turns every order list and menu grid around.
TEST_F(OrderScreensReachTest, InvertBoxTurnsTheOrderListsAndTheMenuGrid)
{
    for (int n = 1; n <= 3; ++n)
        paidOrder(n, 100000 * n, {});
    auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(history, nullptr);
    const QList<std::int64_t> before = numbersShown(history->model());
    ASSERT_EQ(before.size(), 3);
    tickInvert(history->searchBar());
    ASSERT_TRUE(AppProviders::value().invertSort());
    EXPECT_EQ(numbersShown(history->model()), QList<std::int64_t>(before.rbegin(), before.rend())) << "history";

    auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
    ASSERT_NE(board, nullptr);
    walk::click(board->tabButtons().value(2)); // "همه"
    testing_store::drainEvents();
    const QList<std::int64_t> inverted = numbersShown(board->model());
    AppProviders::value().setInvertSort(false);
    testing_store::drainEvents();
    const QList<std::int64_t> plain = numbersShown(board->model());
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(inverted, QList<std::int64_t>(plain.rbegin(), plain.rend())) << "board";

    storeItem(QStringLiteral("الف"), 1000);
    storeItem(QStringLiteral("ب"), 2000);
    storeItem(QStringLiteral("پ"), 3000);
    auto *editor = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(editor, nullptr);
    auto names = [](QAbstractItemModel *m) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data(Qt::DisplayRole).toString();
        return out;
    };
    QAbstractItemModel *grid = editor->grid()->view()->model();
    const QStringList gridBefore = names(grid);
    ASSERT_EQ(gridBefore.size(), 3);
    tickInvert(editor->grid()->findChild<CustomSearchBar *>());
    EXPECT_EQ(names(grid), QStringList(gridBefore.rbegin(), gridBefore.rend())) << "editor grid";

    auto *quick = open<QuickAddScreen>(QStringLiteral("quick-add-screen"));
    ASSERT_NE(quick, nullptr);
    QAbstractItemModel *tiles = quick->grid()->model();
    const QStringList quickInverted = names(tiles);
    AppProviders::value().setInvertSort(false);
    testing_store::drainEvents();
    const QStringList quickPlain = names(tiles);
    ASSERT_EQ(quickPlain.size(), 3);
    EXPECT_EQ(quickInverted, QStringList(quickPlain.rbegin(), quickPlain.rend())) << "quick add";
}


// "ذخیره فاکتور" never stands over the editor's figures: the scrolling area ends above it.
TEST_F(OrderScreensReachTest, SaveButtonCoversNoFigure)
{
    storeItem(QStringLiteral("لاته"), 85000);
    for (const QSize size : {QSize(1280, 800), QSize(640, 800), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"), {}, size);
        ASSERT_NE(screen, nullptr);
        QWidget *save = walk::find(QStringLiteral("saveOrder"), screen);
        ASSERT_NE(save, nullptr);
        const QRect button(save->mapTo(screen->window(), QPoint()), save->size());
        for (QScrollArea *area : screen->findChildren<QScrollArea *>()) {
            if (!area->isVisible())
                continue;
            const QRect shown(area->viewport()->mapTo(screen->window(), QPoint()), area->viewport()->size());
            EXPECT_FALSE(shown.intersects(button)) << "the save button stands over the editor's figures";
        }
        nav->pop();
        testing_store::drainEvents();
    }
}

// "ویرایش" on the sort menu's custom entry opens the custom order screen with the menu
// closed: nothing of the menu stays over that screen.
TEST_F(OrderScreensReachTest, CustomOrderOpensWithTheSortMenuClosed)
{
    storeItem(QStringLiteral("لاته"), 85000);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    auto *bar = screen->grid()->findChild<CustomSearchBar *>();
    ASSERT_NE(bar, nullptr);
    walk::click(bar->sortMenu()->button());
    QMenu *menu = bar->sortMenu()->menu();
    ASSERT_TRUE(walk::waitFor([&] { return menu->isVisible(); }));
    QWidget *edit = walk::find(QStringLiteral("ویرایش"), menu);
    ASSERT_NE(edit, nullptr);
    walk::click(edit);
    ASSERT_TRUE(walk::waitFor([this] { return nav->currentPage()->settings().name == QStringLiteral("/sort-ware-screen"); }));
    EXPECT_FALSE(menu->isVisible()) << "the sort menu stays over the custom order screen";
}

// The same box, ticked in the customer list's sort menu, turns the customer and the bill
// lists around too.
TEST_F(OrderScreensReachTest, InvertBoxTurnsTheCustomerAndBillLists)
{
    for (int n = 1; n <= 3; ++n) {
        auto c = std::make_shared<User>();
        c->userId = QStringLiteral("c%1").arg(n);
        c->name = QStringLiteral("مشتری");
        c->lastName = QStringLiteral("الف").repeated(n);
        YurnBoxes::getCustomers().put(c->userId.toStdString(), c);
        auto b = std::make_shared<Bill>();
        b->billId = QStringLiteral("b%1").arg(n);
        b->billNumber = n;
        b->type = QStringLiteral("sale");
        b->billDate = DateTimes::local(2024, 3, n);
        b->modifiedDate = b->billDate;
        YurnBoxes::getBills().put(b->billId.toStdString(), b);
    }
    auto *customers = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    ASSERT_NE(customers, nullptr);
    auto ids = [](const QList<User> &rows) {
        QStringList out;
        for (const User &u : rows)
            out << u.userId;
        return out;
    };
    const QStringList before = ids(customers->model()->shownCustomers());
    ASSERT_EQ(before.size(), 3);
    tickInvert(customers->searchBar());
    ASSERT_TRUE(AppProviders::value().invertSort());
    EXPECT_EQ(ids(customers->model()->shownCustomers()), QStringList(before.rbegin(), before.rend())) << "customers";

    auto *bills = open<BillListScreen>(QStringLiteral("/billListScreen"));
    ASSERT_NE(bills, nullptr);
    auto numbers = [bills] {
        QList<std::int64_t> out;
        for (const auto &b : bills->shownBills())
            out << b->billNumber.value_or(0);
        return out;
    };
    const QList<std::int64_t> inverted = numbers();
    AppProviders::value().setInvertSort(false);
    testing_store::drainEvents();
    const QList<std::int64_t> plain = numbers();
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(inverted, QList<std::int64_t>(plain.rbegin(), plain.rend())) << "bills";
}

// The box, ticked in each of these lists' own sort menu, turns the other expenses, the
// staff users and the order-taker's orders around too.
TEST_F(OrderScreensReachTest, InvertBoxTurnsTheExpenseStaffAndOrderTakerLists)
{
    for (int n = 1; n <= 3; ++n) {
        auto e = std::make_shared<Payment>(payment(1000 * n, QStringLiteral("other")));
        e->paymentId = QStringLiteral("e%1").arg(n);
        e->type = QStringLiteral("cost");
        e->description = QStringLiteral("هزینه %1").arg(n);
        e->deliveryDate = DateTimes::local(2024, 3, n);
        YurnBoxes::getExpenses().put(e->paymentId.toStdString(), e);
        auto u = std::make_shared<User>();
        u->userId = QStringLiteral("u%1").arg(n);
        u->name = QStringLiteral("کاربر %1").arg(n);
        u->userName = u->userId;
        u->userType = QStringLiteral("ادمین");
        u->createDate = DateTimes::local(2024, 3, n);
        u->modifiedDate = u->createDate;
        YurnBoxes::getUsers().put(u->userId.toStdString(), u);
        Order o;
        o.orderId = QStringLiteral("o%1").arg(n);
        o.billNumber = n;
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        o.modifiedDate = DateTimes::local(2024, 3, n);
        YurnBoxes::getPack().put(o.orderId.toStdString(),
                                 std::make_shared<Pack>(PackTools::submission(o, QStringLiteral("T1"), DateTimes::now())));
    }

    auto *expenses = open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen"));
    ASSERT_NE(expenses, nullptr);
    auto expenseIds = [expenses] {
        QStringList out;
        for (const auto &p : expenses->shown())
            out << p->paymentId;
        return out;
    };
    const QStringList expensesBefore = expenseIds();
    ASSERT_EQ(expensesBefore.size(), 3);
    tickInvert(expenses->findChild<CustomSearchBar *>());
    ASSERT_TRUE(AppProviders::value().invertSort());
    EXPECT_EQ(expenseIds(), QStringList(expensesBefore.rbegin(), expensesBefore.rend())) << "expenses";
    AppProviders::value().setInvertSort(false);

    auto *staff = open<UserListScreen>(QStringLiteral("/user-list-screen"));
    ASSERT_NE(staff, nullptr);
    auto userIds = [staff] {
        QStringList out;
        for (UserTile *t : staff->tiles())
            out << t->user().userId;
        return out;
    };
    const QStringList staffBefore = userIds();
    ASSERT_EQ(staffBefore.size(), 3);
    tickInvert(staff->searchBar());
    ASSERT_TRUE(AppProviders::value().invertSort());
    EXPECT_EQ(userIds(), QStringList(staffBefore.rbegin(), staffBefore.rend())) << "staff";
    AppProviders::value().setInvertSort(false);

    auto *waiter = open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen"));
    ASSERT_NE(waiter, nullptr);
    auto packIds = [waiter] {
        QStringList out;
        for (const Pack &p : waiter->shownPacks())
            out << p.packId;
        return out;
    };
    const QStringList packsBefore = packIds();
    ASSERT_EQ(packsBefore.size(), 3);
    tickInvert(waiter->findChild<CustomSearchBar *>());
    ASSERT_TRUE(AppProviders::value().invertSort());
    EXPECT_EQ(packIds(), QStringList(packsBefore.rbegin(), packsBefore.rend())) << "order-taker";
}

// A typed name shows as typed on the editor's menu tile and on its line once tapped: it
// wraps between its words on the tile's two lines, markup is letters, a Latin name's
// brackets and ends stay where they were typed, and a name cut for room ends in "…" after
// whole letters.
TEST_F(OrderScreensReachTest, TypedNamesShowAsTypedOnTilesAndLines)
{
    const QStringList names{QStringLiteral("Cold & Hot <b>Drink</b>"), QStringLiteral("کیک (Vanilla)"),
                            QStringLiteral("کیک شکلاتی دو لایه با خامه تازه و گردو و شکلات تلخ و توت فرنگی")};
    for (const QString &name : names)
        storeItem(name, 99999999);
    auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    QListView *menu = screen->grid()->view();
    auto *tiles = dynamic_cast<ItemTileDelegate *>(menu->itemDelegate());
    ASSERT_NE(tiles, nullptr);
    ASSERT_EQ(menu->model()->rowCount(), names.size());
    int wrapped = 0, cut = 0;
    for (int row = 0; row < names.size(); ++row) {
        const QString name = menu->model()->index(row, 0).data(Qt::DisplayRole).toString();
        ASSERT_TRUE(names.contains(name));
        menu->scrollTo(menu->model()->index(row, 0));
        QTRY_VERIFY(!tiles->shownName(row).isEmpty());
        const QString shown = tiles->shownName(row);
        EXPECT_EQ(bidi_layout::typedMisread(shown, name, menu->font()), QString()) << name.toStdString();
        wrapped += shown.contains(QLatin1Char('\n'));
        cut += shown.contains(QChar(0x2026));
        clickRow(menu, row);
    }
    EXPECT_GE(wrapped, 2); // the tile is narrower than the names
    EXPECT_EQ(cut, 1);

    QListView *lines = screen->lines()->view();
    auto *cards = qobject_cast<CardRowDelegate *>(lines->itemDelegate());
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(lines->model()->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        const QString name = lines->model()->index(row, 0).data(Qt::DisplayRole).toString();
        if (name == names.back())
            continue; // cut by the card's own shortening, checked on the tile
        lines->scrollTo(lines->model()->index(row, 0));
        QTRY_VERIFY(!cards->shownTitle(row).isEmpty());
        QFont bold = lines->font();
        bold.setBold(true);
        EXPECT_EQ(bidi_layout::typedMisread(cards->shownTitle(row), name, bold), QString()) << name.toStdString();
    }
}

// The quick-add screen shows a typed name as typed on its menu chip, before and after the
// chip is tapped, and on the chosen list's card: read off what the screen paints, a Latin
// name's brackets and ends stay where they were typed and markup is letters.
TEST_F(OrderScreensReachTest, QuickAddShowsTypedNamesAsTyped)
{
    // Each name and how it reads on the screen from left to right.
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("Mocha!"), QStringLiteral("Mocha!")},
        {QStringLiteral("Cold & Hot <b>Drink</b>"), QStringLiteral("Cold & Hot <b>Drink</b>")},
        {QStringLiteral("کیک (Vanilla)"), QStringLiteral("(Vanilla) کیک")},
    };
    const auto seen = [&](const QString &name) {
        for (const auto &[typed, read] : names)
            if (typed == name)
                return read;
        return QString();
    };
    for (const auto &entry : names)
        storeItem(entry.first, 85000);
    auto *quick = open<QuickAddScreen>(QStringLiteral("quick-add-screen"));
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quick->window()));
    QListView *chips = quick->grid();
    ASSERT_EQ(chips->model()->rowCount(), names.size());
    const auto chipLines = [&](int row) {
        const QModelIndex index = chips->model()->index(row, 0);
        chips->scrollTo(index);
        return painted_text::lines(chips->viewport(), chips->visualRect(index));
    };
    for (int row = 0; row < names.size(); ++row) {
        const QString name = chips->model()->index(row, 0).data(Qt::DisplayRole).toString();
        ASSERT_FALSE(seen(name).isEmpty()) << name.toStdString();
        EXPECT_EQ(chipLines(row), QStringList{seen(name)}) << "unchosen: " << name.toStdString();
        clickRow(chips, row);
        // The chosen chip holds its count beside the name.
        EXPECT_TRUE(chipLines(row).join(QLatin1Char('|')).contains(seen(name)))
            << "chosen: " << chipLines(row).join(QLatin1Char('|')).toStdString();
    }
    ASSERT_EQ(quick->selection().totalCount(), names.size());

    QListView *chosen = quick->selectionView();
    QTRY_VERIFY(chosen->isVisible());
    ASSERT_EQ(chosen->model()->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        const QModelIndex index = chosen->model()->index(row, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        chosen->scrollTo(index);
        const QStringList lines = painted_text::lines(chosen->viewport(), chosen->visualRect(index));
        EXPECT_TRUE(lines.contains(seen(name))) << name.toStdString() << ": " << lines.join(QLatin1Char('|')).toStdString();
    }
}
