/*
 * Drives the widgets used in lists and searches with simulated clicks and keys, or through their
 * own methods, and reads back what they show and report. Callbacks write into local variables
 * captured by reference, so the tests can check how often a report came as well as what it said.
 * The sort state in AppProviders, the custom order opener and the scanner are shared by the whole
 * program; a test that sets one puts it back before it ends, or later tests would see it.
 */
#include "common/widgets/action_button.h"
#include "common/widgets/c_text.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/custom_search_field.h"
#include "common/widgets/custom_icon_button.h"
#include "common/widgets/custom_tile.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/info_panel_row.h"
#include "common/widgets/item_suggestion_text_field.h"
#include "common/widgets/my_list_tile.h"
#include "common/widgets/over_cage.h"
#include "models/item.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DropListWidget, ShowsTheSelectionOrTheFirstKey)
{
    QStringList chosen;
    // The selected key isn't in the list, so the first key stands in for it. That happens without
    // a report: `chosen` holds a single entry after choose(1) below.
    DropListModel drop({QStringLiteral("عدد"), QStringLiteral("متر")}, [&](const QString &k) { chosen << k; },
                       QStringLiteral("missing"));
    EXPECT_EQ(drop.currentValue(), QStringLiteral("عدد"));
    EXPECT_TRUE(drop.faceText().startsWith(QStringLiteral("عدد")));
    drop.choose(1);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("متر")});
    EXPECT_EQ(drop.currentValue(), QStringLiteral("متر")) << "the choice shows without the caller's help";
    EXPECT_TRUE(drop.faceText().startsWith(QStringLiteral("متر"))) << drop.faceText().toStdString();

    // With no keys the face shows a fixed text instead of reading a first entry that doesn't
    // exist.
    DropListModel empty({}, {}, QString());
    EXPECT_EQ(empty.faceText(), QStringLiteral("هیچ آیتمی"));

    // Translations are matched to keys by position and change only what is shown.
    DropListModel translated({QStringLiteral("name")}, {}, QStringLiteral("name"),
                             {.translatedList = {QStringLiteral("نام")}});
    EXPECT_TRUE(translated.faceText().startsWith(QStringLiteral("نام")));
}

TEST(DropListWidget, TheOpenMenuIsChosenFromByKeyboard)
{
    QStringList chosen;
    DropListModel drop({QStringLiteral("کالاها"), QStringLiteral("آیتم‌ها"), QStringLiteral("سفارش‌ها")},
                       [&](const QString &k) { chosen << k; }, QStringLiteral("سفارش‌ها"));
    drop.show();
    drop.openMenu();
    // Keys are sent only once the menu is really on screen. Both this and the next check are
    // ASSERTs, since the code after them uses the active action.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(drop.menu()));
    ASSERT_NE(drop.menu()->activeAction(), nullptr);
    EXPECT_EQ(drop.menu()->activeAction()->text(), QStringLiteral("سفارش‌ها")) << "the menu opens on the chosen key";
    // From the third entry two steps up lead to the first, and Return picks it and closes the
    // menu.
    QTest::keyClick(drop.menu(), Qt::Key_Up);
    QTest::keyClick(drop.menu(), Qt::Key_Up);
    QTest::keyClick(drop.menu(), Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("کالاها")});
    EXPECT_TRUE(drop.faceText().startsWith(QStringLiteral("کالاها")));
    EXPECT_FALSE(drop.menu()->isVisible());
}

TEST(DropListWidget, InvertSortBoxIsShared)
{
    // The sort state outlives the widgets, so it is reset before the test as well as after;
    // otherwise the click could turn off a state left on.
    AppProviders::reset();
    DropListModel a({QStringLiteral("name")}, {}, QStringLiteral("name"), {.showInvertSortCheckBox = true});
    DropListModel b({QStringLiteral("name")}, {}, QStringLiteral("name"), {.showInvertSortCheckBox = true});
    ASSERT_NE(a.invertSortBox(), nullptr);
    // The fixed size makes sure that the point clicked below lies inside the box.
    a.invertSortBox()->resize(120, 20);
    QTest::mouseClick(a.invertSortBox(), Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_TRUE(AppProviders::value().invertSort());
    // `b` was never clicked; it follows the shared provider.
    EXPECT_TRUE(b.invertSortBox()->value()) << "every sort menu shows the new state";
    AppProviders::reset();
}

TEST(SearchWidgets, ClearingReportsAnEmptyTextOnce)
{
    QStringList changes;
    CustomSearchBar bar({.hint = QStringLiteral("جستجو"), .sortList = {QStringLiteral("name"), QStringLiteral("custom")},
                         .selectedSort = QStringLiteral("name"), .onChange = [&](const QString &t) { changes << t; }});
    bar.show();
    QTest::keyClicks(bar.lineEdit(), QStringLiteral("tea"));
    EXPECT_TRUE(bar.clearButton()->isVisible());
    // Drops the reports made while typing, so the list below shows exactly what clearing reports:
    // one empty text, not two.
    changes.clear();
    QTest::mouseClick(static_cast<QAbstractButton *>(bar.clearButton()), Qt::LeftButton);
    EXPECT_EQ(changes, QStringList{QString()});
    EXPECT_FALSE(bar.clearButton()->isVisible());

    int opened = 0;
    CustomSearchBar::setCustomOrderOpener([&](QWidget *) { ++opened; });
    QTest::mouseClick(bar.customOrderButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // The opener holds a reference to the local `opened`, so it must not outlive this test.
    CustomSearchBar::setCustomOrderOpener({});
}

TEST(SearchWidgets, ScannedCodeReplacesTheSearch)
{
    QStringList changes;
    CustomSearchField field([&](const QString &t) { changes << t; });
    field.show();
    std::optional<QString> code = QStringLiteral("6260100300011");
    CustomSearchField::setScanner([&](QWidget *, auto done) { done(code); });
    QTest::keyClicks(field.lineEdit(), QStringLiteral("abc"));
    QTest::mouseClick(field.scanButton(), Qt::LeftButton);
    // The scanned code takes the place of "abc"; it isn't appended to it.
    EXPECT_EQ(field.text(), *code);
    EXPECT_EQ(changes.last(), *code);
    code.reset();
    const int before = int(changes.size());
    QTest::mouseClick(field.scanButton(), Qt::LeftButton);
    EXPECT_EQ(changes.size(), before) << "a cancelled scan changes nothing";
    // Takes the scanner away before the local `code` it refers to is gone.
    CustomSearchField::setScanner({});
}

TEST(SuggestionWidgets, ItemFieldOffersMatchesAndHandsOverThePick)
{
    auto make = [](const char *name, const char *group) {
        auto item = std::make_shared<Item>();
        item->itemName = QString::fromUtf8(name);
        item->category = QString::fromUtf8(group);
        return item;
    };
    const QList<std::shared_ptr<Item>> stored{make("IceCream", "دسر"), make("Latte", "قهوه"), make("ICE CREAM", "دسر")};
    std::shared_ptr<Item> picked;
    QWidget window;
    // The window owns the field and deletes it. `picked` and `stored` are declared earlier and so
    // outlive the callbacks that refer to them.
    auto *field = new ItemSuggestionTextField([&](const std::shared_ptr<Item> &i) { picked = i; }, 35, 12, nullptr, &window);
    field->setSource([&] { return stored; });
    window.resize(400, 400);
    window.show();
    // Both "IceCream" and "ICE CREAM" match: neither case nor spaces count.
    EXPECT_EQ(field->suggestion(QStringLiteral("ice cream")).size(), 2);
    // An empty query offers everything.
    EXPECT_EQ(field->suggestion(QString()).size(), 3);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("lat"));
    // ASSERT, because picking entry 0 makes sense only while suggestions are shown.
    ASSERT_TRUE(field->suggestionsVisible());
    EXPECT_EQ(field->suggestionCount(), 1);
    field->pick(0);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->itemName, QStringLiteral("Latte"));
    EXPECT_EQ(field->text(), QStringLiteral("lat")) << "the caller fills the field";
    EXPECT_FALSE(field->suggestionsVisible());
    // The limit is the 35 given to the constructor; the ware field below has the same limit
    // without being given it.
    EXPECT_EQ(field->lineEdit()->maxLength(), 35);

    WareSuggestionTextField ware(QStringLiteral("نام کالا"), {}, std::nullopt, 5, nullptr);
    EXPECT_EQ(ware.lineEdit()->maxLength(), 35);
}

TEST(TileWidgets, ActionsAndDismissal)
{
    int deleted = 0;
    CustomTile plain({.title = QStringLiteral("هزینه"), .onDelete = [&] { ++deleted; }});
    // The offered actions follow from the callbacks that are set. With both, the details come
    // before the delete, whatever the order of the fields.
    EXPECT_EQ(plain.actionLabels(), QStringList{QStringLiteral("حذف")});
    CustomTile both({.title = QStringLiteral("هزینه"), .onDelete = [&] { ++deleted; }, .onInfo = [] {}});
    EXPECT_EQ(both.actionLabels(), (QStringList{QStringLiteral("جزئیات"), QStringLiteral("حذف")}));

    both.resize(400, 70);
    both.show();
    // One click opens the actions and the next closes them; neither calls a callback.
    QTest::mouseClick(both.content(), Qt::LeftButton);
    EXPECT_TRUE(both.actionsShown());
    QTest::mouseClick(both.content(), Qt::LeftButton);
    EXPECT_FALSE(both.actionsShown());

    // A mouse drag past three quarters of the width dismisses the row.
    QTest::mousePress(both.content(), Qt::LeftButton, {}, QPoint(390, 30));
    // A move event names no button of its own; the held left button goes in the buttons argument,
    // which is what makes this a drag. From 390 to 60 is 330 of 400 pixels, past the 300 needed.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 30), both.content()->mapToGlobal(QPointF(60, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(both.content(), &move);
    QTest::mouseRelease(both.content(), Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_TRUE(both.isDismissed());
    // Dismissing is what calls onDelete, and it does so once; the earlier clicks left the counter
    // at 0.
    EXPECT_EQ(deleted, 1);

    CustomTile disabled({.title = QStringLiteral("x"), .enable = false, .onDelete = [&] { ++deleted; }});
    disabled.resize(400, 70);
    // The same kind of drag made through the tile's own methods, and long enough to dismiss an
    // enabled row. The counter is shared with the rows above, so it must stay at 1.
    disabled.dragBy(-390);
    disabled.endDrag();
    EXPECT_EQ(deleted, 1) << "a disabled row neither slides nor reacts";
}

TEST(TileWidgets, ListTileColumnsFollowItsWidth)
{
    MyListTile tile({.icon = QStringLiteral("info"), .title = QStringLiteral("t"), .trailingValue = QStringLiteral("۱۲")});
    // Shown first, because Qt holds back the resize event of a hidden widget until it is shown.
    tile.show();
    tile.resize(150, 60);
    EXPECT_FALSE(tile.leadingShown());
    EXPECT_FALSE(tile.trailingShown());
    // The leading part appears at a smaller width than the trailing one: none at 150, one at 250,
    // both at 320.
    tile.resize(250, 60);
    EXPECT_TRUE(tile.leadingShown());
    EXPECT_FALSE(tile.trailingShown());
    tile.resize(320, 60);
    EXPECT_TRUE(tile.trailingShown());
}

TEST(SmallParts, TextsBadgesAndRows)
{
    EXPECT_EQ(CText(QStringLiteral("a"), {.langText = QStringLiteral("b")}).shownText(), QStringLiteral("b"));
    EXPECT_EQ(CText(QStringLiteral("a")).shownText(), QStringLiteral("a"));

    InfoPanelRow row(QStringLiteral("تعداد"), QStringLiteral("123"));
    // Digits are turned into Persian ones for display, while a missing value below gives an empty
    // text.
    EXPECT_EQ(row.valueText(), QStringLiteral("۱۲۳"));
    InfoPanelRow empty(QStringLiteral("تعداد"), std::nullopt);
    EXPECT_EQ(empty.valueText(), QString());
    EXPECT_TRUE(empty.valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

    OverCage cage(new QLabel(QStringLiteral("x")), false);
    EXPECT_FALSE(cage.showBadge());
}

TEST(SmallParts, FlowLayoutWrapsFromTheStart)
{
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto *flow = new FlowLayout(5, 5, &host);
    QList<QWidget *> chips;
    for (int i = 0; i < 5; ++i) {
        auto *chip = new QWidget(&host);
        chip->setFixedSize(60, 20);
        flow->addWidget(chip);
        chips << chip;
    }
    // Three chips need 3 x 60 + 2 x 5 = 190 of the 200 pixels, and a fourth would need 255. Five
    // chips thus take two lines with one gap: 45.
    EXPECT_EQ(flow->heightForWidth(200), 20 + 5 + 20) << "three chips a line";
    host.resize(200, 60);
    host.show();
    // Lays the chips out at once, without waiting for the event loop.
    flow->setGeometry(QRect(0, 0, 200, 60));
    EXPECT_EQ(chips.at(0)->geometry(), QRect(140, 0, 60, 20)) << "right to left: the first chip at the right";
    // The fourth chip opens the second line, at 20 for the first line plus the gap of 5.
    EXPECT_EQ(chips.at(3)->geometry().top(), 25);
}

} // namespace
