// The ware-list screen offscreen: sections, chips, typed cells, sliders, reset, the tag
// bar, the cover field, the route and the output buttons down to the preview.

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QApplication>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "../../screens/shell_fixture.h"
#include "common/pdf/pdf_api.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "common/pdf_grok/modern_settings_widgets/category_picker.h"
#include "common/pdf_grok/modern_settings_widgets/setting_inputs.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"
#include "common/pdf_grok/modern_settings_widgets/template_selector.h"
#include "common/pdf_grok/print_screen/print_screen.h"
#include "common/pdf_grok/print_screen/widgets/custom_file_picker.h"
#include "common/pdf_grok/print_screen/widgets/tags_filter_bar.h"
#include "common/widgets/action_button.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/dynamic_button.h"
#include "models/item.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"
#include "bidi_layout.h"
#include "window_input.h"

using Ctl = PrintScreenController;
using Holder = PrintScreenController::Holder;

namespace {

// Sale is fixed at 1000 and the other fields keep their defaults. The default category is one of
// the two that wares() alternates between.
Ware ware(const QString &name, const QString &category = QStringLiteral("نوشیدنی"))
{
    Ware w;
    w.wareName = name;
    w.category = category;
    w.sale = 1000;
    return w;
}

// Names are numbered from 0 and the category follows parity: for a count of 3, wares 0 and 2 get
// the default category and ware 1 the other. A count of 0 gives an empty list.
QList<Ware> wares(int count)
{
    QList<Ware> out;
    for (int i = 0; i < count; ++i)
        out << ware(QStringLiteral("کالا %1").arg(i), i % 2 ? QStringLiteral("کیک") : QStringLiteral("نوشیدنی"));
    return out;
}

// Reads the settings from the box and not from the controller, so a check on the result proves
// that a write happened and not just a change in memory. Without a record it returns default
// fields, so comparing with a default value would pass even if nothing had been written.
PrintSettingsFields stored()
{
    auto record = YurnBoxes::getPrintSettings().get(yurn::Key(PrintSettings::storageKey.toStdString()));
    return record ? static_cast<PrintSettingsFields>(*record) : PrintSettingsFields{};
}

// A real PDF of `pages` pages in the output folder.
WareListOutcome realPdf(const WareListContext &context, const QList<Ware> &list, int pages)
{
    WareListOutcome outcome;
    // The name follows from the print type, so two runs with the same type and folder write to the
    // same path.
    outcome.filePath = QDir(context.outputFolder).filePath(WareListExport::defaultFileName(context.settings.printType));
    QPdfWriter writer(outcome.filePath);
    // Set before the painter starts, because beginning to paint opens the first page and a later
    // size would only count from the next one.
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The painter has already opened page one, so 12 pages take 11 calls. Calling this on the
        // first pass too would leave a blank page in front and put the page count off by one.
        if (i)
            writer.newPage();
        p.drawText(100, 100, QStringLiteral("page %1 of %2 wares").arg(i + 1).arg(list.size()));
    }
    // Ending the painter finishes the document on disk, so the file is complete before the outcome
    // is returned.
    outcome.ok = p.end();
    return outcome;
}

// Holds one screen per test and stands between it and the desktop: paths handed to the PdfApi
// opener are collected in opened, and tests that need a folder or file chooser set their own. A
// test calls make(), acts, then uses settle() for queued work or waitIdle() for an output run, and
// only then reads the widgets, stored() or opened.
class PrintScreenTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The lambda captures the fixture, so TearDown() has to take it out again before the
        // fixture is gone.
        PdfApi::setOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        // The screen goes while the hooks and the base fixture's state are still there. The hooks
        // are static: left set, they would carry references to this test's locals into the next
        // test.
        screen.reset();
        PdfApi::setOpener({});
        PrintScreen::setFolderChooser({});
        CustomFilePicker::setFilePicker({});
        ShellTest::TearDown();
    }
    // A second call builds the new screen before the old one is destroyed, as the assignment
    // releases the old one last. References returned by an earlier call are dangling after that.
    PrintScreen &make(QList<Ware> list, const QString &subGroup = QStringLiteral("همه"), QSize size = {1280, 800})
    {
        screen = std::make_unique<PrintScreen>(std::move(list), subGroup);
        // Set before the screen is shown, so the font list does not depend on what is installed on
        // the machine.
        screen->controller().setFontLister([] { return QStringList(); });
        screen->resize(size);
        screen->show();
        settle();
        return *screen;
    }
    // Called between an action and the checks on it. The screen may rebuild its widgets meanwhile,
    // so tests ask it for a widget again instead of keeping an old pointer.
    void settle() { testing_store::drainEvents(); }
    // Polls for up to 10 seconds with events running, then settles once more for whatever the
    // finished run has queued. A failed ASSERT leaves only this helper, so after a timeout the
    // calling test still goes on with its next line.
    void waitIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->controller().isBusy(); }, 10000)) << "!screen->controller().isBusy()";
        settle();
    }

    std::unique_ptr<PrintScreen> screen;
    // Paths in the order they were opened, files and folders alike: the report's folder button
    // goes through the same hook as the outputs.
    QStringList opened;
};

// A click as a person makes it: through the window, at the widget's place.
void clickInWindow(QWidget *w)
{
    // A null pointer, as from a findChild() without a match, stops here. The assertion ends this
    // helper only, not the test that called it.
    ASSERT_TRUE(w);
    QWidget *top = w->window();
    ASSERT_TRUE(top->windowHandle());
    // The event goes to the window and Qt picks the receiver under the point, so a widget that is
    // covered or scrolled away does not get the click. Sending it straight to the widget would
    // hide such a fault.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

} // namespace

// A slider's last change, still waiting for its coalesced write, is kept as the screen
// goes out of sight (left, or covered), before anything is destroyed.
TEST_F(PrintScreenTest, GoingOutOfSightWritesWhatIsPending)
{
    make({});
    waitIdle();
    screen->controller().slide(Holder::width, 50);
    // Shows that the write really is being held back; without this the check after hide() would
    // also pass for a slider that writes at once.
    ASSERT_TRUE(screen->controller().hasPendingWrite());
    screen->hide();
    // No events are drained after hide(), so the write has to be done within that call.
    EXPECT_FALSE(screen->controller().hasPendingWrite());
    EXPECT_EQ(stored().containerWidth, 50.0);
}

// The sub group "selected" marks a hand-picked list. Its 7 wares are counted in Persian digits in
// the banner, and the first section repeats that text as its summary.
TEST_F(PrintScreenTest, HandPickedWaresShowTheBannerAndNoCategoryPicker)
{
    PrintScreen &s = make(wares(7), QStringLiteral("selected"));
    ASSERT_TRUE(s.banner());
    EXPECT_EQ(s.banner()->text(), QStringLiteral("انتخاب‌شده: ۷"));
    EXPECT_EQ(s.categoryPicker(), nullptr);
    EXPECT_TRUE(s.findChild<ActionButton *>(QStringLiteral("shopButton")));
    EXPECT_TRUE(s.isOpen(0));
    EXPECT_TRUE(s.isOpen(1));
    EXPECT_FALSE(s.isOpen(2));
    // Section 0 starts open, so this closes it before its summary is read.
    s.toggleSection(0);
    EXPECT_EQ(s.section(0)->shownSummary(), QStringLiteral("انتخاب‌شده: ۷"));
}

TEST_F(PrintScreenTest, SummariesFollowTheChoices)
{
    PrintScreen &s = make(wares(4));
    EXPECT_EQ(s.banner(), nullptr);
    ASSERT_TRUE(s.categoryPicker());
    // Sections 0 and 1 start open, so toggling closes both, and the later check on section 0 can
    // show that a rebuild does not open it again.
    s.toggleSection(0);
    s.toggleSection(1);
    EXPECT_EQ(s.section(0)->shownSummary(), QStringLiteral("همه"));
    EXPECT_EQ(s.section(1)->shownSummary(), QStringLiteral("جهت صفحه: عمودی، اندازه برگه: A4"));
    // The test stores neither height nor width, and a missing number shows as a dash and not as
    // zero.
    EXPECT_EQ(s.section(4)->shownSummary(), QStringLiteral("ارتفاع: — میلی‌متر، عرض: — میلی‌متر"));
    // None of these three names is a category of the wares; the summary counts the chosen entries
    // and does not match them against the list.
    s.controller().setSelectedCategories({"a", "b", "c"});
    settle();
    EXPECT_EQ(s.section(0)->shownSummary(), QStringLiteral("۳ دسته"));
    EXPECT_FALSE(s.isOpen(0)) << "a rebuild keeps which sections are open";
}

// The lists are compared whole, so the order of the buttons counts as well as their labels.
TEST_F(PrintScreenTest, OutputButtonsFollowTheTemplate)
{
    PrintScreen &s = make(wares(2));
    EXPECT_EQ(s.outputButtonLabels(), (QStringList{"پی دی اف", "اشتراک‌گذاری", "پیش‌نمایش"}));
    s.controller().change([](PrintSettingsFields &f) { f.printType = QStringLiteral("social"); });
    settle();
    EXPECT_EQ(s.outputButtonLabels(), (QStringList{"دانلود پست", "دانلود استوری"}));
    // The template was changed through the controller and not by clicking a card, so this checks
    // that the selector follows the setting.
    EXPECT_EQ(s.templateSelector()->selectedKey(), QStringLiteral("social"));
}

TEST_F(PrintScreenTest, QuickChipsShowAndStore)
{
    // The record is saved before make(), so the screen has to start from stored values. It holds
    // two edge cases: the orientation "upside", which the chip still shows as portrait and turns
    // to landscape on a click, and a page number flag with no value, which counts as off and
    // becomes true when toggled.
    auto box = YurnBoxes::getPrintSettings();
    auto record = std::make_shared<PrintSettings>();
    record->pageOrientation = QStringLiteral("upside");
    record->showPageNumbers = std::nullopt;
    PrintSettings::save(box, record);
    PrintScreen &s = make(wares(1));
    ASSERT_EQ(s.quickChips().size(), 3);
    EXPECT_EQ(s.quickChips()[0]->text(), QStringLiteral("عمودی"));
    EXPECT_FALSE(s.quickChips()[2]->isActive());
    QTest::mouseClick(s.quickChips()[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(stored().pageOrientation, QStringLiteral("landscape"));
    EXPECT_EQ(s.quickChips()[0]->text(), QStringLiteral("افقی"));
    // The third chip is worked from the keyboard and needs the focus first; the other two are
    // clicked.
    s.quickChips()[2]->setFocus();
    QTest::keyClick(s.quickChips()[2], Qt::Key_Space);
    settle();
    EXPECT_EQ(stored().showPageNumbers, true);
    EXPECT_TRUE(s.quickChips()[2]->isActive());
    QTest::mouseClick(s.quickChips()[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(stored().imageFitMode, QStringLiteral("contain"));
    ASSERT_TRUE(s.segments("imageFit"));
    EXPECT_EQ(s.segments("imageFit")->selectedIndex(), 1) << "chip and segments show the same setting";
}

TEST_F(PrintScreenTest, ColumnCellKeepsTheTypedTextWhileFocused)
{
    PrintScreen &s = make(wares(1));
    ASSERT_TRUE(s.columnCell(0));
    QLineEdit *cell = s.columnCell(0)->lineEdit();
    cell->setFocus();
    // Latin digits go in and Persian ones must come out, in the same line edit: a rebuilt cell
    // would have a new one and lose the focus in the middle of typing.
    QTest::keyClicks(cell, QStringLiteral("45"));
    settle();
    EXPECT_EQ(s.columnCell(0)->lineEdit(), cell) << "typing does not rebuild the cell";
    EXPECT_EQ(cell->text(), QStringLiteral("۴۵"));
    QTest::keyClick(cell, Qt::Key_Return);
    settle();
    EXPECT_EQ(cell->text(), QStringLiteral("۴۵"));
    EXPECT_EQ(stored().columnWidths.find(0), 45.0);
    // An emptied cell removes the column's entry instead of storing 0, which is why contains() is
    // checked and not a value.
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClick(cell, Qt::Key_Return);
    settle();
    EXPECT_FALSE(stored().columnWidths.contains(0));
}

TEST_F(PrintScreenTest, SlidersStepWithTheArrows)
{
    PrintScreen &s = make(wares(1));
    ASSERT_TRUE(s.slider(Holder::height));
    QSlider *height = s.slider(Holder::height)->slider();
    height->setFocus();
    QTest::keyClick(height, Qt::Key_Up);
    QTest::keyClick(height, Qt::Key_Up);
    settle();
    // The holder has the bare number in Persian digits; the badge adds the unit to the same
    // number.
    EXPECT_EQ(s.controller().holder(Holder::height), QStringLiteral("۲۰"));
    EXPECT_EQ(s.slider(Holder::height)->badgeText(), QStringLiteral("۲۰ میلی‌متر"));
    EXPECT_EQ(s.slider(Holder::textScale)->badgeText(), QStringLiteral("۱ برابر"));
    // Slider changes wait for a coalesced write, so the store can only be relied on after flush().
    s.controller().flush();
    EXPECT_EQ(stored().containerHeight, 20.0);
}

TEST_F(PrintScreenTest, ResetAsksFirst)
{
    PrintScreen &s = make(wares(1));
    // Moves the template away from the value a reset gives, so the two answers can be told apart:
    // "catalog" after no, "custom" after yes.
    s.controller().change([](PrintSettingsFields &f) { f.printType = QStringLiteral("catalog"); });
    settle();
    CustomAlert *no = s.askReset();
    EXPECT_EQ(no->findChild<QWidget *>() != nullptr, true);
    QTest::mouseClick(no->noButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored().printType, QStringLiteral("catalog")) << "\"خیر\" keeps every option";
    CustomAlert *yes = s.askReset();
    QTest::mouseClick(yes->yesButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored().printType, QStringLiteral("custom"));
    EXPECT_EQ(s.templateSelector()->selectedKey(), QStringLiteral("custom"));
}

TEST_F(PrintScreenTest, ReopeningForgetsCategoriesAndTagsButKeepsOptions)
{
    // The tag chips come from the items in the store and not from the wares passed to the screen,
    // so the item has to be stored before make(). One item with one tag gives exactly one chip.
    auto item = std::make_shared<Item>();
    item->itemName = QStringLiteral("چای");
    item->tags = QStringList{"گرم"};
    YurnBoxes::getItem().put(yurn::Key("i1"), item);
    {
        PrintScreen &s = make(wares(3));
        ASSERT_TRUE(s.tagsBar()->isVisible());
        ASSERT_EQ(s.tagsBar()->chips().size(), 1);
        QTest::mouseClick(s.tagsBar()->chips()[0], Qt::LeftButton);
        settle();
        EXPECT_EQ(s.controller().selectedTags(), QStringList{"گرم"});
        EXPECT_TRUE(s.tagsBar()->chips()[0]->isChecked());
        s.controller().setSelectedCategories({"کیک"});
        s.controller().change([](PrintSettingsFields &f) { f.pdfFont = QStringLiteral("titr"); });
        settle();
    }
    // Replaces the first screen. Its chosen tags and categories went with its controller, while
    // the font was written to the store and is read from there by the new one.
    PrintScreen &again = make(wares(3));
    EXPECT_TRUE(again.controller().selectedTags().isEmpty());
    EXPECT_TRUE(again.controller().selectedCategories().isEmpty());
    EXPECT_FALSE(again.tagsBar()->chips()[0]->isChecked());
    EXPECT_EQ(again.controller().settings().pdfFont, QStringLiteral("titr"));
}

// The store has no item here, so there are no tags and the whole bar is hidden.
TEST_F(PrintScreenTest, TagBarHidesWithoutTags)
{
    PrintScreen &s = make(wares(1));
    EXPECT_FALSE(s.tagsBar()->isVisible());
    EXPECT_TRUE(s.tagsBar()->chips().isEmpty());
}

TEST_F(PrintScreenTest, CoverFieldLooksAndActions)
{
    const QString png = dir.filePath(QStringLiteral("cover.png"));
    QImage(20, 20, QImage::Format_RGB32).save(png);
    struct Case {
        std::optional<QString> path;
        CustomFilePicker::Look look;
    };
    // The picture row needs the real file saved above. The pdf row names a file the test does not
    // create, so that look comes from the path alone, and only with a lower-case ending:
    // "cover.PDF" comes out as broken.
    const Case cases[] = {
        {std::nullopt, CustomFilePicker::Look::empty},
        {QStringLiteral("/x/cover.pdf"), CustomFilePicker::Look::pdf},
        {png, CustomFilePicker::Look::image},
        {QStringLiteral("/x/cover.PDF"), CustomFilePicker::Look::broken},
    };
    for (const Case &k : cases)
        EXPECT_EQ(CustomFilePicker::lookOf(k.path), k.look) << k.path.value_or("none").toStdString();

    PrintScreen &s = make(wares(1));
    CustomFilePicker *cover = s.coverPicker();
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->removeButton()->isVisible());
    // The picker below captures this by reference, so assigning it later changes the next answer.
    // While it is empty the picker returns without calling chosen, as a cancelled dialog would.
    std::optional<QString> answer; // cancelled first
    int asked = 0;
    CustomFilePicker::setFilePicker([&](QWidget *, std::function<void(const QString &)> chosen) {
        ++asked;
        if (answer)
            chosen(*answer);
    });
    QTest::mouseClick(cover, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stored().coverPagePath, std::nullopt);
    answer = QStringLiteral("/x/menu.pdf");
    s.coverPicker()->setFocus();
    QTest::keyClick(s.coverPicker(), Qt::Key_Return);
    settle();
    EXPECT_EQ(stored().coverPagePath, QStringLiteral("/x/menu.pdf"));
    // isVisibleTo() asks whether the button would show if the cover field did, so the check does
    // not depend on the field's own surroundings being visible.
    ASSERT_TRUE(s.coverPicker()->removeButton()->isVisibleTo(s.coverPicker()));
    QTest::mouseClick(s.coverPicker()->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, 2) << "the remove button does not open the picker";
    EXPECT_EQ(stored().coverPagePath, std::nullopt);
}

TEST_F(PrintScreenTest, RouteTakesAListOrAMap)
{
    QVariantMap args;
    args.insert(QStringLiteral("wares"), QVariant::fromValue(wares(5)));
    args.insert(QStringLiteral("subGroup"), QStringLiteral("selected"));
    auto *fromMap = open<PrintScreen>(QStringLiteral("/print-screen"), args);
    ASSERT_TRUE(fromMap);
    EXPECT_EQ(fromMap->controller().wares().size(), 5);
    EXPECT_TRUE(fromMap->controller().isSelection());
    // The pointer to the first page is not used after this; the next opening gives a new one.
    nav.reset();
    // A bare list carries no sub group, so the default applies. The last case passes no argument
    // and must open with an empty list.
    auto *fromList = open<PrintScreen>(QStringLiteral("/print-screen"), QVariant::fromValue(wares(2)));
    ASSERT_TRUE(fromList);
    EXPECT_EQ(fromList->controller().subGroup(), QStringLiteral("همه"));
    nav.reset();
    auto *empty = open<PrintScreen>(QStringLiteral("/print-screen"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->controller().wares().isEmpty());
}

TEST_F(PrintScreenTest, TwentyWaresOpenShareAndPreview)
{
    PrintScreen &s = make(wares(20));
    s.controller().setPdfGenerator(
        [](const WareListContext &c, const QList<Ware> &list) { return realPdf(c, list, 12); });
    const QString folder = dir.filePath(QStringLiteral("share"));
    QDir().mkpath(folder);
    // Answers at once with the folder made above. An empty optional is the other answer the
    // signature allows.
    PrintScreen::setFolderChooser([&](std::function<void(std::optional<QString>)> done) { done(folder); });

    auto *pdf = s.findChild<DynamicButton *>(QStringLiteral("output:پی دی اف"));
    ASSERT_TRUE(pdf);
    QTest::mouseClick(pdf, Qt::LeftButton);
    waitIdle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(opened.front()));

    auto *share = s.findChild<DynamicButton *>(QStringLiteral("output:اشتراک‌گذاری"));
    QTest::mouseClick(share, Qt::LeftButton);
    waitIdle();
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("custom_ware_list.pdf"))));

    auto *preview = s.findChild<DynamicButton *>(QStringLiteral("output:پیش‌نمایش"));
    QTest::mouseClick(preview, Qt::LeftButton);
    waitIdle();
    ASSERT_TRUE(s.previewPage());
    // The page count comes in after the preview page itself, so it is polled; a count not yet
    // known reads as 0 and keeps the wait going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.previewPage()->pageCount().value_or(0) == 12; }, 10000))
        << "pages: " << s.previewPage()->pageCount().value_or(0);
    EXPECT_EQ(s.previewPage()->counterText(), QStringLiteral("۱/۱۲"));
    EXPECT_FALSE(s.previewPage()->previousButton()->isEnabled());
}

// No generator is set, so the screen's own export does the work. The number of pages is not fixed
// here: the counter is checked against whatever count the preview reports.
TEST_F(PrintScreenTest, RealTemplatesWriteTheirFiles)
{
    PrintScreen &s = make(wares(20));
    QTest::mouseClick(s.findChild<DynamicButton *>(QStringLiteral("output:پیش‌نمایش")), Qt::LeftButton);
    waitIdle();
    ASSERT_TRUE(s.previewPage()) << snackTexts().join(" | ").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.previewPage()->pageCount().value_or(0) > 0; }, 10000)) << "s.previewPage()->pageCount().value_or(0) > 0";
    EXPECT_EQ(s.previewPage()->counterText(), QStringLiteral("۱/") + utils::showCount(*s.previewPage()->pageCount()));

    s.controller().change([](PrintSettingsFields &f) { f.printType = QStringLiteral("social"); });
    settle();
    QTest::mouseClick(s.findChild<DynamicButton *>(QStringLiteral("output:دانلود پست")), Qt::LeftButton);
    waitIdle();
    // The preview has not gone through the opener, so the post must be the only path. The snack
    // texts are printed to tell why an output failed.
    ASSERT_EQ(opened.size(), 1) << snackTexts().join(" | ").toStdString();
    const QImage post(opened.front());
    // The size is read from the decoded picture; an unreadable file gives an empty image and fails
    // here too.
    EXPECT_EQ(post.size(), QSize(3300, 3300));
    QFile::remove(opened.front());
}

TEST_F(PrintScreenTest, OutputsSayWhereTheyWentWithTheirWarnings)
{
    PrintScreen &s = make(wares(3));
    s.controller().setPdfGenerator([](const WareListContext &c, const QList<Ware> &list) {
        // The outcome succeeds and still carries a warning, so the report has to show both the
        // path and the warning.
        WareListOutcome outcome = realPdf(c, list, 1);
        outcome.warnings = QStringList{QStringLiteral("تصویر «کالا ۱» خوانده نشد")};
        return outcome;
    });
    ASSERT_FALSE(s.outputReport()->isVisible());
    clickInWindow(s.findChild<DynamicButton *>(QStringLiteral("output:پی دی اف")));
    waitIdle();
    ASSERT_EQ(opened.size(), 1);
    const QString file = opened.front();
    ASSERT_TRUE(s.outputReport()->isVisible());
    auto *text = s.findChild<QLabel *>(QStringLiteral("outputReportText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(walk::seenText(text->text()).contains(QDir::toNativeSeparators(file))) << text->text().toStdString();
    // Compared with an empty string and not tested as a flag, so a failure prints what came back.
    EXPECT_EQ(bidi_layout::pathMisread(text->text(), QDir::toNativeSeparators(file), text->font()).toStdString(), "");
    EXPECT_TRUE(text->text().contains(QStringLiteral("تصویر «کالا ۱» خوانده نشد")));

    clickInWindow(s.findChild<QToolButton *>(QStringLiteral("openOutputFolder")));
    ASSERT_EQ(opened.size(), 2);
    // Both sides are made canonical, so a symbolic link in the temporary folder's path does not
    // make equal folders look different.
    EXPECT_EQ(QFileInfo(opened.back()).canonicalFilePath(), QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath());

    clickInWindow(s.findChild<QToolButton *>(QStringLiteral("closeOutputReport")));
    EXPECT_FALSE(s.outputReport()->isVisible());
}

TEST_F(PrintScreenTest, ChosenTemplateStaysInView)
{
    PrintScreen &s = make(wares(3), QStringLiteral("همه"), QSize(420, 800));
    PrintTemplateSelector *strip = s.templateSelector();
    ASSERT_TRUE(strip);
    ASSERT_GT(strip->horizontalScrollBar()->maximum(), 0) << "the strip is wider than a narrow window";
    // Walk to the last card with the wheel, then click it.
    for (int i = 0; i < 20; ++i) {
        // One notch of an ordinary wheel is 120 units. The delta is vertical although the strip
        // scrolls sideways, and notches left over at the end change nothing.
        QWheelEvent wheel(QPointF(20, 20), strip->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
    }
    TemplateCard *last = strip->cards().back();
    // Copied before the click, because the rebuild may destroy the card along with its strip.
    const QString key = last->key();
    clickInWindow(last);
    settle();
    // The old strip is only compared as an address from here on and must not be dereferenced. A
    // different address shows that the rebuild has taken place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.templateSelector() != strip; }, 5000)) << "s.templateSelector() != strip";
    settle();
    PrintTemplateSelector *rebuilt = s.templateSelector();
    EXPECT_EQ(rebuilt->selectedKey(), key);
    TemplateCard *chosen = nullptr;
    for (TemplateCard *card : rebuilt->cards())
        if (card->key() == key)
            chosen = card;
    ASSERT_TRUE(chosen);
    // The card's place in viewport coordinates: scrolled off to the left it would have a negative
    // x. The whole card has to lie inside, so one that is cut off fails too.
    const QRect shown(chosen->mapTo(rebuilt->viewport(), QPoint(0, 0)), chosen->size());
    EXPECT_TRUE(rebuilt->viewport()->rect().contains(shown)) << "the chosen card stays in view";
}
