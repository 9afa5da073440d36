// The item and raw-ware list screens on real boxes, offscreen: the 700-pixel rule,
// marks and the back guard, the add button, picker results, guarded deletion with the
// question, the category bar, the sheets and the price history view.
#include <gtest/gtest.h>

#include <QLineSeries>
#include <QChart>

#include <QChart>
#include <QAbstractItemView>
#include <QAccessible>
#include <QKeySequence>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "../shell_fixture.h"
#include "common/category/category_slider.h"
#include "common/image/compression_dialog.h"
#include "common/image/image_editor_screen.h"
#include "common/image/multi_image_holder.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_search_field.h"
#include "common/pdf_grok/print_screen/print_screen.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/ware_provider.h"
#include "screens/items_screen/items_screen.h"
#include "screens/items_screen/panels/details_panel.h"
#include "screens/items_screen/panels/item_info_panel.h"
#include "screens/items_screen/services/price_history_logic.h"
#include "screens/items_screen/widgets/list_sheets.h"
#include "screens/items_screen/widgets/price_history_widget.h"
#include "screens/items_screen/widgets/selection_action_bar.h"
#include "screens/raw_ware_screen/panels/info_panel.h"
#include "screens/raw_ware_screen/ware_list_screen.h"
#include "services/yurn_boxes.h"
#include "screens/items_screen/parts/record_list_screen.h"
#include "screens/items_screen/services/record_list_model.h"
#include "screens/items_screen/widgets/record_delegate.h"
#include "bidi_layout.h"
#include "window_input.h"

namespace {

class ItemScreensTest : public shell_test::ShellTest {
protected:
    void addItems(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<Item>();
            item->itemId = QStringLiteral("i%1").arg(i, 3, 10, QLatin1Char('0'));
            item->itemName = QStringLiteral("آیتم %1").arg(i);
            item->sale = 1000 * (i + 1);
            item->modifiedDate = DateTimes::local(2024, 1, 1 + i % 28);
            YurnBoxes::getItem().put(item->itemId.toStdString(), item);
        }
    }
    void addWare(const QString &id, const QString &name, double quantity)
    {
        auto w = std::make_shared<RawWare>();
        w->wareId = id;
        w->wareName = name;
        w->quantity = quantity;
        w->unit = QStringLiteral("کیلو");
        YurnBoxes::getRawWare().put(id.toStdString(), w);
    }
    void denyDeleteItem()
    {
        auto shop = std::make_shared<Shop>();
        shop->userTypes = QList<QVariantMap>{{{QStringLiteral("name"), QStringLiteral("waiter")},
                                              {QStringLiteral("routes"), QStringList{QStringLiteral("deleteItem")}}}};
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        auto staff = std::make_shared<User>();
        staff->userId = QStringLiteral("staff-1");
        staff->userType = QStringLiteral("waiter");
        YurnBoxes::getUsers().put(staff->userId.toStdString(), staff);
        AppProviders::user().activeUser = *staff;
    }
    void allowAll()
    {
        YurnBoxes::getShopInfo().clear();
        YurnBoxes::getUsers().clear();
        AppProviders::user().activeUser.reset();
    }
    ItemsScreen *openItems(QSize size, const QVariant &key = {})
    {
        auto *screen = open<ItemsScreen>(QStringLiteral("/items-screen"), key, size);
        testing_store::drainEvents();
        return screen;
    }
};

} // namespace

TEST_F(ItemScreensTest, SevenHundredIsNarrowSevenHundredOneIsWide)
{
    addItems(5);
    AppProviders::user().listViewMode = QStringLiteral("grid");
    ItemsScreen *narrow = openItems(QSize(700, 800));
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(narrow->isWide());
    EXPECT_EQ(narrow->columns(), 2);
    EXPECT_EQ(narrow->viewMode(), ListViewMode::grid);
    narrow->tapRow(0);
    ASSERT_NE(narrow->detailsDialog(), nullptr);
    EXPECT_NE(qobject_cast<ItemInfoPanel *>(narrow->detailsDialog()), nullptr);
    EXPECT_EQ(narrow->sidePanel(), nullptr);
    narrow->detailsDialog()->close();

    nav.reset();
    ItemsScreen *wide = openItems(QSize(701, 800));
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->isWide());
    EXPECT_EQ(wide->columns(), 3);
    wide->tapRow(1);
    testing_store::drainEvents();
    EXPECT_EQ(wide->detailsDialog(), nullptr);
    ASSERT_NE(qobject_cast<ItemInfoPanelDesktop *>(wide->sidePanel()), nullptr);
    EXPECT_EQ(wide->model()->highlighted(), wide->model()->idAt(1));
}

TEST_F(ItemScreensTest, MarksBackGuardAndAddButton)
{
    addItems(40);
    AppProviders::user().listViewMode = QStringLiteral("list");
    navigator(QSize(500, 800)).open(QStringLiteral("/SettingScreen"));
    ItemsScreen *screen = openItems(QSize(500, 800));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("۴۰"));
    EXPECT_TRUE(screen->isAddButtonShown());

    screen->longPressRow(0);
    screen->longPressRow(0); // again: nothing
    screen->tapRow(2);       // while marking a tap marks
    EXPECT_EQ(screen->model()->selection().size(), 2);
    EXPECT_TRUE(screen->selectionBar()->isVisibleTo(screen));
    EXPECT_EQ(screen->selectionBar()->countText(), QStringLiteral("۲ انتخاب شده"));
    EXPECT_FALSE(screen->isAddButtonShown());
    EXPECT_EQ(screen->detailsDialog(), nullptr);

    const int depth = nav->depth();
    EXPECT_FALSE(nav->maybePop()); // first back clears the marks
    EXPECT_EQ(nav->depth(), depth);
    EXPECT_TRUE(screen->model()->selection().isEmpty());
    EXPECT_TRUE(screen->isAddButtonShown());

    QScrollBar *bar = screen->listView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(59);
    EXPECT_TRUE(screen->isAddButtonShown());
    bar->setValue(60);
    EXPECT_FALSE(screen->isAddButtonShown());
    bar->setValue(70);
    EXPECT_FALSE(screen->isAddButtonShown());
    bar->setValue(65); // any upward move shows it
    EXPECT_TRUE(screen->isAddButtonShown());

    EXPECT_TRUE(nav->maybePop()); // second back leaves
    EXPECT_EQ(nav->depth(), depth - 1);
}

TEST_F(ItemScreensTest, PickerReturnsTheTappedItemUnlessMarking)
{
    addItems(3);
    navigator().open(QStringLiteral("/SettingScreen"));
    std::optional<QVariant> result;
    nav->open(QStringLiteral("/items-screen"), QStringLiteral("itemToBill"),
              [&](const std::optional<QVariant> &r) { result = r; });
    testing_store::drainEvents();
    auto *screen = qobject_cast<ItemsScreen *>(nav->currentPage()->screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isPicker());
    screen->longPressRow(0);
    screen->tapRow(1);
    EXPECT_FALSE(result.has_value());
    screen->model()->clearSelection();
    const QString id = screen->model()->idAt(1);
    screen->tapRow(1);
    testing_store::drainEvents();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->canConvert<Item>());
    EXPECT_EQ(result->value<Item>().itemId, id);
}

TEST_F(ItemScreensTest, DeleteIsGuardedAndAsksFirst)
{
    addItems(5);
    ItemsScreen *screen = openItems(QSize(500, 800));
    screen->longPressRow(0);
    screen->longPressRow(3);
    const QString first = screen->model()->idAt(0);
    const QString fourth = screen->model()->idAt(3);

    denyDeleteItem();
    screen->selectionBar()->deleteButton()->click();
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(screen->confirmation(), nullptr);
    EXPECT_EQ(YurnBoxes::getItem().length(), 5u);

    allowAll();
    screen->selectionBar()->deleteButton()->click();
    auto *alert = qobject_cast<CustomAlert *>(screen->confirmation());
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->findChildren<QLabel *>().size() > 0);
    bool asked = false;
    for (QLabel *l : alert->findChildren<QLabel *>())
        asked |= l->text() == QStringLiteral("آیا از حذف ۲ مورد انتخاب شده مطمئن هستید؟");
    EXPECT_TRUE(asked);
    alert->yesButton()->click();
    testing_store::drainEvents();
    EXPECT_EQ(YurnBoxes::getItem().length(), 3u);
    EXPECT_FALSE(YurnBoxes::getItem().containsKey(first.toStdString()));
    EXPECT_FALSE(YurnBoxes::getItem().containsKey(fourth.toStdString()));
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().type, SnackType::success);
    EXPECT_EQ(utils::toPersianDigits(snacks.last().message), QStringLiteral("۲ آیتم حذف شد"));
    EXPECT_TRUE(screen->model()->selection().isEmpty());
    EXPECT_EQ(screen->countBadge()->text(), QStringLiteral("۳"));
}

TEST_F(ItemScreensTest, FailedDeleteIsNotReportedAsSuccess)
{
    addItems(2);
    ItemsScreen *screen = openItems(QSize(500, 800));
    screen->longPressRow(0);
    screen->selectionBar()->deleteButton()->click();
    auto *alert = qobject_cast<CustomAlert *>(screen->confirmation());
    ASSERT_NE(alert, nullptr);
    YurnBoxes::getItem().close();
    alert->yesButton()->click();
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().type, SnackType::error);
}

TEST_F(ItemScreensTest, SearchCategoryAndSliderKeepTheTypedText)
{
    addItems(12);
    auto tagged = std::make_shared<Item>();
    tagged->itemId = QStringLiteral("tagged");
    tagged->itemName = QStringLiteral("كيك شکلاتی");
    tagged->category = QStringLiteral("دسر");
    YurnBoxes::getItem().put(std::string("tagged"), tagged);
    AppProviders::ware().loadCategories();
    testing_store::drainEvents();
    ItemsScreen *screen = openItems(QSize(900, 800));
    // As typed: the field reports edits, not programmatic changes.
    screen->searchField()->lineEdit()->setText(QStringLiteral("کیک"));
    emit screen->searchField()->lineEdit()->textEdited(QStringLiteral("کیک"));
    testing_store::drainEvents();
    EXPECT_EQ(screen->model()->rowCount(), 1);

    CategorySlider *slider = screen->slider();
    slider->openMenu();
    EXPECT_TRUE(slider->menu()->isVisible());
    EXPECT_TRUE(slider->menu()->visibleKeys().contains(QStringLiteral("group:دسر")));
    slider->menu()->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(slider->menu()->visibleKeys().isEmpty());
    slider->menu()->hide(); // closing clears its text and reports an empty query
    EXPECT_TRUE(slider->menu()->searchField()->text().isEmpty());
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("کیک"));
    EXPECT_EQ(screen->model()->rowCount(), 1);

    screen->setSearchText(QString());
    QPushButton *chip = nullptr;
    for (QPushButton *c : slider->chips())
        if (c->property("entryKey").toString() == QStringLiteral("group:دسر"))
            chip = c;
    ASSERT_NE(chip, nullptr);
    chip->click();
    EXPECT_EQ(screen->listQuery().category, QStringLiteral("دسر"));
    EXPECT_EQ(screen->model()->rowCount(), 1);
    EXPECT_TRUE(chip->property("selectedEntry").toBool());
    slider->openMenu();
    slider->menu()->searchField()->setText(QStringLiteral("همه"));
    slider->menu()->pickCurrent();
    EXPECT_EQ(screen->listQuery().category, QStringLiteral("همه"));
    EXPECT_FALSE(screen->listQuery().isTag);
    EXPECT_EQ(screen->model()->rowCount(), 13);
}

// A group's name with "&" in it shows on its chip as typed: no letter is taken for a
// shortcut, the chip reads the name aloud, a person finds it by the name and a click on
// it shows the group.
TEST_F(ItemScreensTest, AGroupNameWithAnAmpersandShowsAsTypedOnItsChip)
{
    const QStringList groups{QStringLiteral("Cold &amp; Hot Drinks"), QStringLiteral("چای & کیک"),
                             QStringLiteral("&&x&")};
    for (int i = 0; i < groups.size(); ++i) {
        auto item = std::make_shared<Item>();
        item->itemId = QStringLiteral("amp%1").arg(i);
        item->itemName = QStringLiteral("آیتم %1").arg(i);
        item->category = groups[i];
        YurnBoxes::getItem().put(item->itemId.toStdString(), item);
    }
    AppProviders::ware().loadCategories();
    testing_store::drainEvents();
    ItemsScreen *screen = openItems(QSize(1280, 800));
    for (const QString &group : groups) {
        SCOPED_TRACE(group.toStdString());
        auto *chip = walk::findKind<QPushButton>(group, screen->slider());
        ASSERT_NE(chip, nullptr) << "no chip shows the name as typed";
        EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty()) << "a letter of the name became a shortcut";
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), group);
        walk::click(chip);
        testing_store::drainEvents();
        EXPECT_EQ(screen->listQuery().category, group);
        EXPECT_EQ(screen->model()->rowCount(), 1);
    }
}

TEST_F(ItemScreensTest, SheetsChooseSortAndViewMode)
{
    addWare("w1", "ب", 1);
    addWare("w2", "ا", 9);
    addWare("w3", "پ", 5);
    auto shop = std::make_shared<Shop>();
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    auto *screen = open<WareListScreen>(QStringLiteral("/ware-list-screen"), {}, QSize(500, 800));
    ASSERT_NE(screen, nullptr);
    screen->sortButton()->click();
    ChoiceSheet *sheet = screen->sortButton()->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 4);
    EXPECT_EQ(sheet->rows()[3]->property("choice").toString(), QStringLiteral("موجودی کالا"));
    sheet->rows()[3]->click();
    QStringList order;
    for (const auto &w : screen->model()->shown())
        order << w->wareName;
    EXPECT_EQ(order, (QStringList{"ا", "پ", "ب"}));

    screen->viewModeButton()->click();
    ChoiceSheet *modes = screen->viewModeButton()->sheet();
    ASSERT_NE(modes, nullptr);
    modes->rows()[0]->click();
    EXPECT_EQ(screen->viewMode(), ListViewMode::grid);
    EXPECT_EQ(AppProviders::user().listViewMode, QStringLiteral("grid"));
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->listViewMode, QStringLiteral("grid"));

    // The item list opens in the same mode.
    auto *items = open<ItemsScreen>(QStringLiteral("/items-screen"), {}, QSize(500, 800));
    EXPECT_EQ(items->viewMode(), ListViewMode::grid);
}

TEST_F(ItemScreensTest, WareSelectionDeletesUnderItsOwnPermission)
{
    addWare("w1", "ب", 1);
    addWare("w2", "ا", 9);
    auto *screen = open<WareListScreen>(QStringLiteral("/ware-list-screen"), {}, QSize(500, 800));
    screen->longPressRow(0);
    EXPECT_TRUE(screen->selectionBar()->isVisibleTo(screen));
    denyDeleteItem(); // denies items only
    screen->selectionBar()->deleteButton()->click();
    EXPECT_EQ(denials, 0);
    auto *alert = qobject_cast<CustomAlert *>(screen->confirmation());
    ASSERT_NE(alert, nullptr);
    alert->yesButton()->click();
    testing_store::drainEvents();
    EXPECT_EQ(YurnBoxes::getRawWare().length(), 1u);
}

TEST_F(ItemScreensTest, PanelFollowsTheRecordAndDeletesBehindTheCheck)
{
    addItems(2);
    ItemsScreen *screen = openItems(QSize(1000, 800));
    const QString id = screen->model()->idAt(0);
    screen->tapRow(0);
    auto *panel = qobject_cast<ItemInfoPanelDesktop *>(screen->sidePanel());
    ASSERT_NE(panel, nullptr);

    auto edited = std::make_shared<Item>(*YurnBoxes::getItem().get(id.toStdString()));
    edited->itemName = QStringLiteral("نام تازه");
    YurnBoxes::getItem().put(id.toStdString(), edited);
    testing_store::drainEvents();
    auto *current = qobject_cast<ItemInfoPanelDesktop *>(screen->sidePanel());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->panel()->body()->shownRows().first().value, QStringLiteral("نام تازه"));

    denyDeleteItem();
    current->panel()->body()->deleteButton()->click();
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(current->panel()->confirmation(), nullptr);

    allowAll();
    current->panel()->body()->deleteButton()->click();
    ASSERT_NE(current->panel()->confirmation(), nullptr);
    current->panel()->confirmation()->yesButton()->click();
    testing_store::drainEvents();
    EXPECT_FALSE(YurnBoxes::getItem().containsKey(id.toStdString()));
    EXPECT_TRUE(screen->model()->highlighted().isEmpty());
    EXPECT_EQ(screen->sidePanel(), nullptr);
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().message, QStringLiteral("آیتم مورد نظر حذف شد!"));
}

TEST_F(ItemScreensTest, WarePanelRows)
{
    addWare("w1", "شیر", 3);
    auto ware = std::make_shared<RawWare>(*YurnBoxes::getRawWare().get(std::string("w1")));
    ware->cost = 50;
    ware->warningQuantity = 5;
    YurnBoxes::getRawWare().put(std::string("w1"), ware);
    InfoPanelDesktop panel(QStringLiteral("w1"));
    QStringList labels;
    for (const auto &row : panel.panel()->body()->shownRows())
        labels << row.label;
    EXPECT_TRUE(labels.contains(QStringLiteral("قیمت خرید")));
    EXPECT_TRUE(labels.contains(QStringLiteral("ارزش کل موجودی (خرید)")));
    EXPECT_FALSE(labels.contains(QStringLiteral("جمع کل")));
    EXPECT_TRUE(panel.panel()->body()->statTexts().contains(QStringLiteral("موجودی:۳ کیلو")));
}

// The item's figures multiply out as they read: the price shown (after the item's discount)
// times the quantity as stored is the sum beside them. 12,345 at 7.25% reads 11,450; 2.375
// of it 27,194 (not 29,319 of the price before the discount).
TEST_F(ItemScreensTest, TheItemsFiguresMultiplyOutAsTheyRead)
{
    struct Case {
        double sale, discount, quantity;
        const char *quantityShown;
    };
    for (const Case &c : std::vector<Case>{{12345, 7.25, 2.375, "۲.۳۷۵"}, {52501, 0, 0.3335, "۰.۳۳۳۵"}}) {
        SCOPED_TRACE(c.quantityShown);
        auto item = std::make_shared<Item>();
        item->itemId = QStringLiteral("i1");
        item->itemName = QStringLiteral("زعفران");
        item->sale = c.sale;
        if (c.discount > 0)
            item->discount = c.discount;
        item->quantity = c.quantity;
        YurnBoxes::getItem().put(std::string("i1"), item);
        ItemInfoPanelDesktop panel(QStringLiteral("i1"));
        QString quantity, sum;
        for (const QString &stat : panel.panel()->body()->statTexts()) {
            if (stat.startsWith(QStringLiteral("تعداد:")))
                quantity = stat.section(QLatin1Char(':'), 1);
            if (stat.startsWith(QStringLiteral("جمع:")))
                sum = stat.section(QLatin1Char(':'), 1);
        }
        EXPECT_EQ(quantity, QString::fromUtf8(c.quantityShown));
        const QList<QLabel *> prices = panel.findChildren<QLabel *>(QStringLiteral("priceNew"));
        ASSERT_FALSE(prices.isEmpty());
        const double price = utils::stringToDoubleOr(prices.first()->text(), NAN);
        EXPECT_EQ(MoneyRule::figure(price * utils::stringToDoubleOr(quantity, NAN)), utils::stringToDoubleOr(sum, NAN))
            << prices.first()->text().toStdString() << " × " << quantity.toStdString() << " → " << sum.toStdString();
    }
}

TEST_F(ItemScreensTest, PriceHistoryView)
{
    const QList<PriceHistory> entries{PriceHistory(DateTimes::local(2024, 3, 21, 12), 0, 120),
                                      PriceHistory(DateTimes::local(2024, 3, 20, 9), 0, 100)};
    PriceHistoryWidget view(entries);
    EXPECT_EQ(view.footerText(), QStringLiteral("بازه نمایش: از ۱۴۰۳/۰۱/۰۱ تا ۱۴۰۳/۰۱/۰۲ (۲ ثبت)"));
    EXPECT_EQ(view.shownLevels(), QList<int>{0});
    EXPECT_EQ(view.axisLabels().size(), 2);
    EXPECT_TRUE(view.axisLabels()[0].startsWith(QStringLiteral("۱۴۰۳/۰۱/۰۱")));
    EXPECT_TRUE(view.axisLabels()[1].startsWith(QStringLiteral("۱۴۰۳/۰۱/۰۲")));
    EXPECT_EQ(view.chart()->series().size(), 1);
    view.setMode(1);
    const QList<QStringList> rows = view.rowTexts();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("آخرین قیمت")));
    EXPECT_TRUE(rows[0].last().endsWith(QStringLiteral("(+۲۰)")));
    EXPECT_FALSE(rows[1].last().contains(QLatin1Char('(')));
    view.setLevelOn(0, false);
    EXPECT_EQ(view.chart()->series().size(), 0);
    EXPECT_EQ(view.rowTexts()[0].size(), 2); // date and the latest badge only

    PriceHistoryWidget empty({});
    EXPECT_TRUE(empty.isHidden());
}

// The chart's value axis reads as every figure of the program: round prices in Persian
// digits with their thousands grouped, covering the highest price.
TEST_F(ItemScreensTest, PriceHistoryValueAxisInPersianGroupedDigits)
{
    const QList<PriceHistory> entries{PriceHistory(DateTimes::local(2024, 3, 20, 9), 0, 85000),
                                      PriceHistory(DateTimes::local(2024, 4, 2, 9), 0, 120000)};
    PriceHistoryWidget view(entries);
    EXPECT_EQ(view.axisLabels(Qt::Vertical),
              (QStringList{QStringLiteral("۰"), QStringLiteral("۵۰,۰۰۰"), QStringLiteral("۱۰۰,۰۰۰"),
                           QStringLiteral("۱۵۰,۰۰۰")}));
    const QStringList days = view.axisLabels(Qt::Horizontal);
    ASSERT_EQ(days.size(), 2);
    EXPECT_TRUE(days[0].startsWith(QStringLiteral("۱۴۰۳/۰۱/۰۱")));
    EXPECT_TRUE(days[1].startsWith(QStringLiteral("۱۴۰۳/۰۱/۱۴")));
}

// The value axis reaches over the highest price: a price just over a round value (here
// 2,100,000, with the axis's 5 % room over it) is drawn inside the chart, not cut off above.
TEST_F(ItemScreensTest, PriceHistoryChartHoldsItsHighestPrice)
{
    const QList<PriceHistory> entries{PriceHistory(DateTimes::local(2024, 2, 2, 10), 0, 1650000),
                                      PriceHistory(DateTimes::local(2024, 4, 20, 11), 0, 2100000)};
    PriceHistoryWidget view(entries);
    view.resize(420, 420);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *series = qobject_cast<QLineSeries *>(view.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    const QRectF plot = view.chart()->plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const QPointF &p : series->points())
        EXPECT_TRUE(plot.contains(view.chart()->mapToPosition(p, series))) << "a price of " << p.y() << " outside the chart";
    EXPECT_EQ(view.axisLabels(Qt::Vertical).last(), QStringLiteral("۲,۵۰۰,۰۰۰"));
}

TEST_F(ItemScreensTest, MarkedRecordsGoToThePrintScreenAsSelected)
{
    addItems(6);
    addWare(QStringLiteral("w1"), QStringLiteral("شیر"), 10);
    addWare(QStringLiteral("w2"), QStringLiteral("قهوه"), 5);
    addWare(QStringLiteral("w3"), QStringLiteral("شکر"), 2);
    AppProviders::user().listViewMode = QStringLiteral("list");
    for (const QString route : {QStringLiteral("/items-screen"), QStringLiteral("/ware-list-screen")}) {
        SCOPED_TRACE(route.toStdString());
        nav.reset();
        auto *screen = open<RecordListScreen>(route, {}, QSize(500, 800));
        ASSERT_NE(screen, nullptr);
        screen->longPressRow(2);
        screen->tapRow(0);
        const QStringList marked = screen->listModel()->selection();
        ASSERT_EQ(marked.size(), 2);
        QToolButton *print = screen->selectionBar()->printButton();
        ASSERT_TRUE(print->isVisible());
        QWidget *top = print->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, print->mapTo(top, print->rect().center()));
        testing_store::drainEvents();
        auto *printScreen = qobject_cast<PrintScreen *>(nav->currentPage()->screen());
        ASSERT_NE(printScreen, nullptr);
        EXPECT_TRUE(printScreen->controller().isSelection());
        ASSERT_NE(printScreen->banner(), nullptr);
        EXPECT_TRUE(printScreen->banner()->text().contains(QStringLiteral("2")) ||
                    printScreen->banner()->text().contains(QStringLiteral("۲")));
        EXPECT_EQ(printScreen->controller().wares().size(), 2);
    }
}

// A mouse marks records too: a click on a record's round mark, or Ctrl+click anywhere on
// it, marks or unmarks it as a long press does, in both views of both lists; the screen
// says how.
TEST_F(ItemScreensTest, AClickOnTheMarkOrCtrlClickMarksWaresAndItems)
{
    addWare("w1", "ب", 1);
    addWare("w2", "ا", 9);
    addItems(3);
    for (const QString mode : {QStringLiteral("list"), QStringLiteral("grid")}) {
        for (const QString route : {QStringLiteral("/ware-list-screen"), QStringLiteral("/items-screen")}) {
            SCOPED_TRACE((mode + QLatin1Char(' ') + route).toStdString());
            AppProviders::user().listViewMode = mode;
            auto *screen = open<RecordListScreen>(route, {}, QSize(900, 800));
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
            testing_store::drainEvents();
            auto *hint = screen->findChild<QLabel *>(QStringLiteral("selectionHint"));
            ASSERT_NE(hint, nullptr) << "the screen says how to mark";
            EXPECT_TRUE(hint->isVisible());
            EXPECT_TRUE(hint->text().contains(QStringLiteral("Ctrl")));
            auto *view = screen->findChild<QAbstractItemView *>(QStringLiteral("recordListView"));
            ASSERT_NE(view, nullptr);
            auto *model = qobject_cast<RecordListModel *>(view->model());
            ASSERT_NE(model, nullptr);
            auto *delegate = qobject_cast<RecordDelegate *>(view->itemDelegate());
            ASSERT_NE(delegate, nullptr);
            const QModelIndex first = model->index(0, 0), second = model->index(1, 0);

            walk::click(view->viewport(), Qt::LeftButton, view->visualRect(first).center(), Qt::ControlModifier);
            EXPECT_EQ(model->selection(), QStringList{model->idAt(0)}) << "Ctrl+click marks";
            EXPECT_EQ(screen->detailsDialog(), nullptr) << "and opens nothing";
            walk::click(view->viewport(), Qt::LeftButton,
                        RecordDelegate::markRect(view->visualRect(second), delegate->isGrid()).center());
            EXPECT_EQ(model->selection().size(), 2) << "a click on the mark marks";
            walk::click(view->viewport(), Qt::LeftButton,
                        RecordDelegate::markRect(view->visualRect(first), delegate->isGrid()).center());
            EXPECT_EQ(model->selection(), QStringList{model->idAt(1)}) << "a click on a set mark takes it off";
            model->clearSelection();
            nav.reset();
        }
    }
}

// Rows that fit the window only without the band kept below them for the floating bar used to
// lay the list out again without end (the bar shown, hidden, shown...). Every count of rows
// against every height of a phone-sized window must come to rest.
TEST_F(ItemScreensTest, TheListComesToRestWhateverRowsFit)
{
    // Counts the list viewport's resizes; past any sensible number the list is hidden, which
    // ends a loop so that the test can report it instead of hanging.
    struct ResizeGuard : QObject {
        int resizes = 0;
        bool tripped = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Resize && watched->parent()
                && watched->parent()->objectName() == QLatin1String("recordListView") && ++resizes > 400) {
                tripped = true;
                static_cast<QWidget *>(watched->parent())->hide();
            }
            return false;
        }
    } guard;
    qApp->installEventFilter(&guard);
    for (const QString mode : {QStringLiteral("list"), QStringLiteral("grid")}) {
        AppProviders::user().listViewMode = mode;
        for (int count = 1; count <= 12; ++count) {
            YurnBoxes::getItem().clear();
            addItems(count);
            guard.resizes = 0;
            auto *screen = open<RecordListScreen>(QStringLiteral("/items-screen"), {}, QSize(400, 800));
            ASSERT_NE(screen, nullptr);
            for (int height = 800; height >= 480 && !guard.tripped; height -= 20) {
                screen->window()->resize(400, height);
                testing_store::drainEvents();
            }
            EXPECT_FALSE(guard.tripped) << mode.toStdString() << ", " << count << " items: the list never came to rest";
            auto *view = screen->findChild<QAbstractItemView *>(QStringLiteral("recordListView"));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "nothing scrolls sideways";
            guard.tripped = false;
            nav.reset();
        }
    }
    qApp->removeEventFilter(&guard);
}

// A file that is no picture, chosen as an item's picture, is refused with its reason (as
// the shop logo refuses one): no compression dialog, no editor on an empty canvas, no
// picture added. A real picture chosen the same way goes on to the compression dialog.
TEST_F(ItemScreensTest, AFileThatIsNoPictureIsRefusedAsTheItemsPicture)
{
    const QString notes = dir.filePath(QStringLiteral("menu.png"));
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("espresso 65000\nlatte 80000\n");
    }
    const QString photo = dir.filePath(QStringLiteral("cake.png"));
    {
        QImage cake(64, 64, QImage::Format_RGB32);
        cake.fill(QColor(120, 60, 20));
        ASSERT_TRUE(cake.save(photo));
    }
    QWidget *screen = open<QWidget>(QStringLiteral("/add-item-screen"), {}, QSize(1280, 800));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    auto *holder = screen->findChild<MultiImageHolder *>();
    ASSERT_NE(holder, nullptr);
    QString chosen;
    MultiImageHolder::setFilePicker([&](QWidget *, auto done) { done(chosen); });
    int editors = 0;
    ImageEditorScreen::setOpener([&](QWidget *, const QString &, auto done) {
        ++editors;
        done(std::nullopt);
    });
    auto addButton = [&] {
        for (QToolButton *b : holder->findChildren<QToolButton *>())
            if (b->toolTip() == QStringLiteral("افزودن تصویر") && b->isVisible())
                return b;
        return static_cast<QToolButton *>(nullptr);
    };
    auto dialogs = [&] { return screen->window()->findChildren<ImageCompressionDialog *>(); };

    chosen = notes;
    ASSERT_NE(addButton(), nullptr);
    walk::click(addButton());
    testing_store::drainEvents();
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل انتخاب شده تصویر نیست"))) << snackTexts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs().isEmpty()) << "no compression dialog for a file that is no picture";
    EXPECT_EQ(editors, 0);
    EXPECT_FALSE(holder->imagePath().has_value());

    snacks.clear();
    chosen = photo;
    walk::click(addButton());
    testing_store::drainEvents();
    EXPECT_FALSE(snackTexts().contains(QStringLiteral("فایل انتخاب شده تصویر نیست")));
    EXPECT_EQ(dialogs().size(), 1) << "a picture goes on to the compression dialog";
    for (ImageCompressionDialog *d : dialogs())
        d->closeDialog();
    MultiImageHolder::setFilePicker({});
    ImageEditorScreen::setOpener({});
}

// A typed name shows as typed on its row and card, in a wide and a narrow window: markup is
// letters, a Latin name's brackets and ends stay where they were typed among the Persian
// row, and a name cut for room ends in "…" after whole letters.
TEST_F(ItemScreensTest, TypedNamesShowAsTypedOnRowsAndCards)
{
    const QStringList names{QStringLiteral("Cold & Hot <b>Drink</b>"), QStringLiteral("کیک (Vanilla)"),
                            QStringLiteral("کیک شکلاتی دو لایه با خامه تازه و گردو و شکلات تلخ و توت فرنگی")};
    QHash<QString, QString> byId;
    for (int i = 0; i < names.size(); ++i) {
        auto item = std::make_shared<Item>();
        item->itemId = QStringLiteral("t%1").arg(i);
        item->itemName = names[i];
        item->sale = 99999999;
        YurnBoxes::getItem().put(item->itemId.toStdString(), item);
        byId.insert(item->itemId, names[i]);
    }
    int cut = 0;
    for (const QString mode : {QStringLiteral("list"), QStringLiteral("grid")}) {
        for (const int width : {900, 420}) {
            SCOPED_TRACE((mode + QLatin1Char(' ') + QString::number(width)).toStdString());
            AppProviders::user().listViewMode = mode;
            auto *screen = open<RecordListScreen>(QStringLiteral("/items-screen"), {}, QSize(width, 800));
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
            auto *view = screen->findChild<QAbstractItemView *>(QStringLiteral("recordListView"));
            ASSERT_NE(view, nullptr);
            auto *model = qobject_cast<RecordListModel *>(view->model());
            auto *delegate = qobject_cast<RecordDelegate *>(view->itemDelegate());
            ASSERT_TRUE(model && delegate);
            ASSERT_EQ(model->rowCount(), names.size());
            for (int row = 0; row < model->rowCount(); ++row) {
                QTRY_VERIFY(!delegate->shownName(row).isEmpty());
                const QString name = byId.value(model->idAt(row));
                const QString shown = delegate->shownName(row);
                EXPECT_EQ(bidi_layout::typedMisread(shown, name, view->font()), QString()) << name.toStdString();
                cut += shown.endsWith(QChar(0x2026)) || shown.contains(QStringLiteral("\u2026\u2069"));
            }
            nav.reset();
            testing_store::drainEvents();
        }
    }
    EXPECT_GT(cut, 0); // the long name did not fit somewhere
}
