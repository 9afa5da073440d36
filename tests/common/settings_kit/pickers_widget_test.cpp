/*
 * Drives the category picker, the selector field, the bare bottom sheet, the shortcut bar and the
 * accordion with simulated clicks and keys in small real windows. A picker opens a sheet that
 * keeps its ticks to itself; applying sends them to the page's callback, which stores them and
 * hands them back to the picker. Closing is not immediate, so a test waits until sheet() is null
 * before it opens the next one. Expected sizes are worked out from the window height, so a changed
 * resize() changes them too.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/pdf_grok/modern_settings_widgets/bottom_sheet.h"
#include "common/pdf_grok/modern_settings_widgets/category_picker.h"
#include "common/pdf_grok/modern_settings_widgets/kit_motion.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"

namespace {

// The motion switch is static and outlives a test, so it is turned off on both sides: a test that
// turns it on cannot leave it on for the next.
struct Pickers : ::testing::Test {
    void SetUp() override { KitMotion::setEnabled(false); }
    void TearDown() override { KitMotion::setEnabled(false); }
};

// A page that stores what the picker reports and gives it back.
struct CategoryPage {
    QWidget window;
    QStringList selected;
    int reports = 0;
    CategoryPicker *picker;
    explicit CategoryPage(const QStringList &categories, const QStringList &start = {})
        : selected(start)
    {
        window.resize(400, 800);
        // The callback reads picker when it is called, not when it is made. The pointer is set
        // only once the constructor has returned, so this relies on the picker not reporting while
        // it is being built.
        picker = new CategoryPicker("انتخاب دسته‌بندی", categories, selected, "همه",
                                    [this](const QStringList &s) {
                                        ++reports;
                                        selected = s;
                                        picker->setSelected(s);
                                    },
                                    &window);
        window.show();
    }
    // Flips one row found by its exact name, so the same call ticks a free category and unticks a
    // chosen one. The row must be in the list at that moment, which a search can prevent. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    static void tick(CategorySheet *sheet, const QString &name)
    {
        const auto items = sheet->list()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setCheckState(items.first()->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

} // namespace

TEST_F(Pickers, CategorySummaryAndApply)
{
    CategoryPage page({"قهوه", "چای", "کیک", "Cold Drinks"});
    EXPECT_EQ(page.picker->summary(), "همه");
    QTest::mouseClick(page.picker, Qt::LeftButton);
    CategorySheet *sheet = page.picker->sheet();
    ASSERT_TRUE(sheet);
    // Opens at 62 % of the window, inside it.
    EXPECT_EQ(sheet->sheet()->parentWidget(), &page.window);
    EXPECT_NEAR(sheet->sheet()->panel()->height(), 800 * 0.62, 1);
    // 62 % of 800 is 496, give or take a pixel for rounding. QRect::bottom() is top + height - 1,
    // so a panel that stands on the lower edge ends at 799.
    EXPECT_EQ(sheet->sheet()->panel()->geometry().bottom(), page.window.height() - 1);
    EXPECT_EQ(sheet->applyButton()->text(), "اعمال (همه)");
    EXPECT_EQ(sheet->selectAllButton()->text(), "انتخاب همه");
    CategoryPage::tick(sheet, "کیک");
    CategoryPage::tick(sheet, "قهوه");
    EXPECT_EQ(sheet->applyButton()->text(), "اعمال (۲ دسته)");
    EXPECT_EQ(page.reports, 0);
    QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
    EXPECT_EQ(page.reports, 1);
    // The order is that of ticking, not of the list, where قهوه stands first.
    EXPECT_EQ(page.selected, (QStringList{"کیک", "قهوه"}));
    EXPECT_EQ(page.picker->summary(), "۲ دسته انتخاب شده");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.picker->sheet(); }, 2000)) << "!page.picker->sheet()";

    // Select-all with a search in place still takes every category.
    sheet = page.picker->openSheet();
    QTest::keyClicks(sheet->searchField(), "cold");
    EXPECT_EQ(sheet->list()->count(), 1);
    QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->applyButton()->text(), "اعمال (۴ دسته)");
    EXPECT_EQ(sheet->selectAllButton()->text(), "پاک کردن همه");
    // No category contains "zz", so no row is listed, yet the four ticks are held apart from the
    // rows and Enter below still applies them all.
    QTest::keyClicks(sheet->searchField(), "zz");
    EXPECT_TRUE(sheet->emptyLabel()->isVisibleTo(sheet->sheet()));
    EXPECT_EQ(sheet->emptyLabel()->text(), "موردی یافت نشد");
    // Enter applies.
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    EXPECT_EQ(page.selected.size(), 4);
    EXPECT_EQ(page.picker->summary(), "۴ دسته انتخاب شده");
}

TEST_F(Pickers, CategorySheetClosedWithoutApplyingKeepsTheSelection)
{
    CategoryPage page({"قهوه", "چای"}, {"چای"});
    EXPECT_EQ(page.picker->summary(), "چای");
    // Escape.
    CategorySheet *sheet = page.picker->openSheet();
    CategoryPage::tick(sheet, "قهوه");
    QTest::keyClick(sheet->sheet(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.picker->sheet(); }, 2000)) << "!page.picker->sheet()";
    // A click on the dimmed window above the sheet.
    sheet = page.picker->openSheet();
    CategoryPage::tick(sheet, "چای");
    // The panel is 496 high and begins at y 304, so y 40 falls on the area above it.
    QTest::mouseClick(sheet->sheet(), Qt::LeftButton, {}, QPoint(200, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.picker->sheet(); }, 2000)) << "!page.picker->sheet()";
    // A drag of the handle far down.
    sheet = page.picker->openSheet();
    CategoryPage::tick(sheet, "قهوه");
    QWidget *handle = sheet->sheet()->handle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 5));
    // Built by hand so that the move carries the left button as held, with a global point 395
    // below the press. That would leave 496 - 395 = 101 of 800, about 0.13, well under the lowest
    // 0.35; the fraction stops there and the release then closes the sheet.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 400), handle->mapToGlobal(QPointF(10, 400)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    EXPECT_NEAR(sheet->sheet()->fraction(), 0.35, 1e-9); // held at the lowest size while dragging
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.picker->sheet(); }, 2000)) << "!page.picker->sheet()";
    EXPECT_EQ(page.reports, 0);
    EXPECT_EQ(page.selected, QStringList{"چای"});
}

TEST_F(Pickers, SheetDragsBetweenItsBounds)
{
    QWidget window;
    window.resize(400, 800);
    window.show();
    auto *sheet = new BottomSheet(&window, 0.62, 0.35, 0.90);
    sheet->open();
    sheet->setFraction(0.99);
    // Clamping gives the bound itself, so an exact comparison of doubles holds here; 0.90 of 800
    // is 720.
    EXPECT_EQ(sheet->fraction(), 0.90);
    EXPECT_EQ(sheet->panel()->height(), 720);
    sheet->setFraction(0.1);
    EXPECT_EQ(sheet->fraction(), 0.35);
    // The fraction is kept and the pixels are worked out anew: 0.35 of 600 is 210, with the panel
    // still on the lower edge at 599.
    window.resize(400, 600);
    QApplication::processEvents();
    EXPECT_EQ(sheet->panel()->height(), 210);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 599);
    sheet->finish();
}

TEST_F(Pickers, CategorySheetKeepsTabInsideAndTicksByKeys)
{
    CategoryPage page({"قهوه", "چای"});
    // A field of the page behind the sheet, which Tab could reach if the sheet did not keep the
    // focus within itself.
    auto *outside = new QLineEdit(&page.window);
    outside->move(0, 100);
    outside->show();
    // hasFocus() is true only in the active window, so the focus checks below need this one active
    // first.
    page.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window));
    CategorySheet *sheet = page.picker->openSheet();
    ASSERT_TRUE(sheet->searchField()->hasFocus());
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(sheet->sheet()->isAncestorOf(QApplication::focusWidget())) << i;
    }
    sheet->list()->setFocus();
    sheet->list()->setCurrentRow(1);
    QTest::keyClick(sheet->list(), Qt::Key_Space);
    EXPECT_EQ(sheet->applyButton()->text(), "اعمال (۱ دسته)");
    QTest::keyClick(sheet->list(), Qt::Key_Return);
    EXPECT_EQ(page.selected, QStringList{"چای"});
}

TEST_F(Pickers, SelectorSheetSlidesUpInsideTheWindow)
{
    QWidget window;
    window.resize(400, 800);
    QStringList reported;
    // Values and captions are two lists in the same order; the callback gets the value, such as
    // "landscape", not the caption.
    auto *field = new ModernSelectorField("image", "جهت صفحه", "portrait", {"portrait", "landscape"},
                                          [&](const QString &v) { reported << v; }, QColor(0xED, 0x92, 0x1B),
                                          {"عمودی", "افقی"}, &window);
    window.show();
    QDialog *sheet = field->openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_EQ(sheet->window(), &window);
    // The dialog lies two levels below its BottomSheet, so a widget put between them would make
    // this cast give null.
    auto *host = qobject_cast<BottomSheet *>(sheet->parentWidget()->parentWidget());
    ASSERT_TRUE(host);
    EXPECT_LE(host->panel()->height(), 800 * 9 / 16);
    EXPECT_EQ(host->panel()->geometry().bottom(), 799);
    // Escape closes without a report.
    QTest::keyClick(sheet->findChild<QListWidget *>("choices"), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->sheet(); }, 2000)) << "!field->sheet()";
    // A click outside too.
    sheet = field->openSheet();
    // The earlier sheet is closed, so the host is looked up afresh. A panel of at most 450 begins
    // at y 350 or lower, which puts y 30 outside it.
    host = qobject_cast<BottomSheet *>(sheet->parentWidget()->parentWidget());
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(200, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->sheet(); }, 2000)) << "!field->sheet()";
    EXPECT_TRUE(reported.isEmpty());
    // A chosen row reports its value, also the current one, and closes the sheet.
    sheet = field->openSheet();
    auto *list = sheet->findChild<QListWidget *>("choices");
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(reported, QStringList{"landscape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->sheet(); }, 2000)) << "!field->sheet()";
}

TEST_F(Pickers, CategorySheetWithoutCategories)
{
    CategoryPage page({}, {"Gone"});
    CategorySheet *sheet = page.picker->openSheet();
    EXPECT_TRUE(sheet->emptyLabel()->isVisibleTo(sheet->sheet()));
    // With no categories nothing is left unticked, yet the button must still offer to select
    // rather than to clear.
    EXPECT_EQ(sheet->selectAllButton()->text(), "انتخاب همه");
    sheet->apply();
    // A name no longer offered is kept and reported again.
    EXPECT_EQ(page.selected, QStringList{"Gone"});
}

TEST_F(Pickers, ShortcutBarAndChips)
{
    QWidget window;
    window.resize(400, 200);
    auto *bar = new QuickShortcutBar(&window);
    bar->resize(400, 42);
    EXPECT_EQ(bar->height(), 42);
    int taps = 0;
    QList<QuickShortcutChip *> chips;
    for (int i = 0; i < 12; ++i) {
        // Only chip 0 starts active. The twelve captions together must be wider than the 400 pixel
        // bar for the scrolling check below.
        auto *chip = new QuickShortcutChip("image", QStringLiteral("میانبر شماره %1").arg(i), [&] { ++taps; }, i == 0);
        bar->addChip(chip);
        chips << chip;
    }
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    EXPECT_TRUE(chips.first()->isActive());
    QTest::mouseClick(chips.first(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(chips.first()->isActive()); // the page decides
    chips.last()->setFocus();
    QTest::keyClick(chips.last(), Qt::Key_Return);
    EXPECT_EQ(taps, 2);
    // More chips than fit: the strip scrolls, and a focused chip is brought into view.
    EXPECT_GT(bar->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(chips.last()->hasFocus());
    EXPECT_TRUE(bar->viewport()->rect().intersects(
        QRect(chips.last()->mapTo(bar->viewport(), QPoint()), chips.last()->size())));
    bar->clear();
    EXPECT_TRUE(bar->chips().isEmpty());
    EXPECT_EQ(bar->height(), 42);
}

TEST_F(Pickers, AccordionAnimatesOnlyWithMotion)
{
    KitMotion::setEnabled(true);
    int toggles = 0;
    SettingsAccordionSection section("settings", "بخش", QColor(0xED, 0x92, 0x1B), [&] { ++toggles; });
    auto *child = new QLabel("x");
    child->setMinimumHeight(80);
    section.addChild(child);
    section.show();
    section.setExpanded(true);
    EXPECT_TRUE(section.isExpanded());
    EXPECT_TRUE(section.isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.isAnimating(); }, 2000)) << "!section.isAnimating()";
    EXPECT_EQ(section.arrowTurn(), 180.0);
    EXPECT_TRUE(child->isVisible());
    section.setExpanded(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.isAnimating(); }, 2000)) << "!section.isAnimating()";
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(section.arrowTurn(), 0.0);

    KitMotion::setEnabled(false);
    section.setExpanded(true);
    EXPECT_FALSE(section.isAnimating());
    EXPECT_TRUE(child->isVisible());
    // Three calls to setExpanded() and no report: the callback does not run for changes made from
    // code.
    EXPECT_EQ(toggles, 0);
}

