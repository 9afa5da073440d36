/*
 * Drives the print settings widgets with simulated mouse and key input and checks both what they
 * show and what they report. In most tests the test itself plays the owner: a callback records the
 * report, and a setter then hands the new value back before the display is checked. Page loading
 * and the closing of a sheet finish in the event loop, so those checks poll with a time limit. The
 * image chooser and the base folders are static settings, so the tests that replace them also
 * reset them at their end.
 */
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPdfView>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/pdf_grok/modern_settings_widgets/color_editor_card.h"
#include "common/pdf_grok/modern_settings_widgets/font_manager_dialog.h"
#include "common/pdf_grok/modern_settings_widgets/modern_image_picker.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"
#include "print_test_util.h"
#include "hang_guard.h"
#include "common/pdf/font_service.h"
#include "services/address.h"

namespace {
// Handed to the widgets that take an accent colour; no expectation here depends on its value.
const QColor accent(0xED, 0x92, 0x1B);
}

TEST(SettingsWidgets, AccordionShowsSummaryOnlyWhileClosed)
{
    int toggles = 0;
    // The callback counts and does nothing else, so the section's open state changes through
    // setExpanded alone.
    SettingsAccordionSection section("settings", "بخش", accent, [&] { ++toggles; });
    auto *child = new QLabel("x");
    section.addChild(child);
    section.show();
    section.setSummary(QStringLiteral("کلاسیک · a4"));
    section.setExpanded(false);
    // Summary and content exclude each other: closed shows the summary and hides the child, open
    // does the reverse.
    EXPECT_EQ(section.shownSummary(), QStringLiteral("کلاسیک · a4"));
    EXPECT_FALSE(child->isVisible());
    section.setExpanded(true);
    EXPECT_EQ(section.shownSummary(), QString());
    EXPECT_TRUE(child->isVisible());
    // The header only reports; the owner decides.
    QTest::mouseClick(section.header(), Qt::LeftButton);
    section.header()->setFocus();
    QTest::keyClick(section.header(), Qt::Key_Space);
    // One click and one Space make two reports, yet the section is still open because nobody
    // called setExpanded.
    EXPECT_EQ(toggles, 2);
    EXPECT_TRUE(section.isExpanded());
    // Without a summary a closed section yields an empty string, the same text that an open one
    // gives.
    section.setSummary(std::nullopt);
    section.setExpanded(false);
    EXPECT_EQ(section.shownSummary(), QString());
}

TEST(SettingsWidgets, SelectorShowsLabelsAndReportsChoice)
{
    QWidget window;
    window.resize(400, 800);
    QStringList reported;
    // Two mismatches on purpose: the current value "a4" is not among the five values, and there
    // are four labels for them.
    ModernSelectorField field("image", "اندازه صفحه / قالب چاپ", "a4", {"p80mm", "p72mm", "p57mm", "pA4", "pA5"},
                              [&](const QString &v) { reported << v; }, accent,
                              {"رول ۸۰ میلی‌متر", "رول ۷۲ میلی‌متر", "رول ۵۷ میلی‌متر", "A4"}, &window);
    window.show();
    // Not among the values: the value itself, no row marked.
    EXPECT_EQ(field.shownText(), "a4");
    QTest::mouseClick(&field, Qt::LeftButton);
    QDialog *sheet = field.sheet();
    ASSERT_TRUE(sheet);
    auto *list = sheet->findChild<QListWidget *>("choices");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->text(), "pA5"); // a shorter label list leaves the value
    for (int i = 0; i < list->count(); ++i)
        EXPECT_FALSE(list->item(i)->font().bold()) << i;
    // Emitting the list's own signal stands in for a tap on the row. Row 3 carries the label "A4",
    // but the report must be the value behind it, "pA4".
    list->itemClicked(list->item(3));
    EXPECT_EQ(reported, QStringList{"pA4"});
    // A closed sheet may be hidden or already gone, so either ends the wait. The result is ignored
    // because the next line checks the same condition.
    print_test::waitFor([&] { return !field.sheet() || !field.sheet()->isVisible(); }, 2000);
    EXPECT_TRUE(!field.sheet() || !field.sheet()->isVisible());

    // "pA4" is at index 3, so the field shows the label at index 3, and that row is the bold one
    // when the sheet opens again.
    field.setValue("pA4");
    EXPECT_EQ(field.shownText(), "A4");
    QDialog *again = field.openSheet();
    auto *list2 = again->findChild<QListWidget *>("choices");
    EXPECT_TRUE(list2->item(3)->font().bold());
    // Closing otherwise reports nothing.
    again->reject();
    EXPECT_EQ(reported.size(), 1);
    // Enter on the current row chooses it again.
    QDialog *third = field.openSheet();
    auto *list3 = third->findChild<QListWidget *>("choices");
    // No arrow key is pressed first, so the sheet has to open with the current value's row already
    // current; otherwise Enter would report another value or none.
    QTest::keyClick(list3, Qt::Key_Return);
    EXPECT_EQ(reported, (QStringList{"pA4", "pA4"}));
}

TEST(SettingsWidgets, ImagePickerReportsPathAndRemoval)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    QStringList picked;
    int cleared = 0;
    // The replacement answers at once with the path, so the click below finishes its whole pick
    // without a file dialog or a wait.
    ModernImagePicker::setFilePicker([&](QWidget *, std::function<void(const QString &)> chosen) { chosen(path); });
    ModernImagePicker picker("واترمارک", std::nullopt, [&](const QString &p) { picked << p; }, [&] { ++cleared; });
    picker.show();
    EXPECT_FALSE(picker.hasImage());
    EXPECT_FALSE(picker.deleteButton()->isVisible());
    QTest::mouseClick(picker.tile(), Qt::LeftButton);
    EXPECT_EQ(picked, QStringList{path});
    // Hands the reported path back as an owner would, which is what the image and the delete
    // button are checked after.
    picker.setImagePath(path);
    EXPECT_TRUE(picker.hasImage());
    EXPECT_TRUE(picker.deleteButton()->isVisible());
    QTest::mouseClick(picker.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
    // A path whose file does not exist leaves the picker without an image.
    picker.setImagePath(dir.filePath("gone.png"));
    EXPECT_FALSE(picker.hasImage());
    // The chooser is static and its lambda refers to this test's path, so it is dropped before
    // that local goes away.
    ModernImagePicker::setFilePicker({});
}

TEST(ColorEditing, Arithmetic)
{
    EXPECT_EQ(ColorEditing::hexText(ColorEditing::working(std::nullopt)), "#FFFFFF");
    // Alpha 0x66 is 102, and 102 / 255 = 0.4, hence 40%.
    EXPECT_EQ(ColorEditing::percentText(0x66FF0000), "40%");
    EXPECT_EQ(ColorEditing::percentText(0x00FF0000), "0%");
    // A swatch supplies red, green and blue while the present colour keeps its alpha: F44336 comes
    // from the first argument, 66 from the second.
    EXPECT_EQ(ColorEditing::swatchChoice(0xFFF44336, 0x66123456), 0x66F44336u);
    EXPECT_EQ(ColorEditing::swatches().size(), 16);
    // Hue and saturation do nothing at full lightness; lightness 50 gives mid grey.
    auto white = ColorEditing::toHsl(0xFFFFFFFF);
    white.hue = 200;
    EXPECT_EQ(ColorEditing::fromHsl(white), 0xFFFFFFFFu);
    white.lightness = 0.5;
    // White has no saturation, so the hue of 200 still has no effect. Half of 255 is 127.5, which
    // rounds up to 128 = 0x80; the mask leaves alpha out of the comparison.
    EXPECT_EQ(ColorEditing::fromHsl(white) & 0xFFFFFF, 0x808080u);
    // The trip to HSL and back has to return the same bits, with a partly transparent colour and
    // black among the cases; a rounding loss would make a colour drift as it is edited.
    for (QRgb c : {0xFFF44336u, 0xFF009688u, 0x803F51B5u, 0xFF000000u}) {
        EXPECT_EQ(ColorEditing::fromHsl(ColorEditing::toHsl(c)), c) << std::hex << c;
    }
}

TEST(SettingsWidgets, ColourEditorReportsThroughTheChosenSlot)
{
    std::optional<QRgb> first;
    std::optional<QRgb> second = 0x66FF0000;
    QList<QRgb> reports;
    int removed = 0;
    // Builds the slots from the present first and second, so that a fresh call passed to setSlots
    // shows the card what the owner has stored. The second slot leaves out the trailing fields,
    // and so has no clear button.
    auto slotsNow = [&] {
        return QList<ColorSlot>{
            {"متن هدر فاکتور", "edit", first, [&](QRgb c) { reports << c; first = c; }, true, "خودکار",
             [&] { ++removed; }},
            {"خطوط جدول", "edit", second, [&](QRgb c) { reports << c; second = c; }},
        };
    };
    ColorEditorCard card(slotsNow(), accent);
    card.show();
    // An empty slot: white, 100%, opacity disabled, its clear button named.
    EXPECT_EQ(card.hexLabel()->text(), "#FFFFFF");
    EXPECT_EQ(card.percentLabel()->text(), "100%");
    EXPECT_FALSE(card.opacitySlider()->isEnabled());
    EXPECT_TRUE(card.removeButton()->isVisible());
    EXPECT_EQ(card.removeButton()->text(), "خودکار");
    QTest::mouseClick(card.swatchButtons().at(8), Qt::LeftButton); // teal
    // The slot was empty and is edited as opaque white, so the swatch arrives with alpha FF.
    EXPECT_EQ(reports, QList<QRgb>{0xFF009688});
    QTest::mouseClick(card.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removed, 1);

    // Choosing the second chip reports nothing; it has no clear button.
    reports.clear();
    QTest::mouseClick(card.chips().at(1), Qt::LeftButton);
    EXPECT_EQ(card.selectedSlot(), 1);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(card.removeButton()->isVisible());
    EXPECT_EQ(card.percentLabel()->text(), "40%");
    EXPECT_TRUE(card.opacitySlider()->isEnabled());
    QTest::mouseClick(card.swatchButtons().at(4), Qt::LeftButton); // red keeps 40 %
    ASSERT_EQ(reports.size(), 1);
    // Slot two holds 0x66FF0000: its alpha 66 stays and the swatch replaces the rest.
    EXPECT_EQ(reports.last(), 0x66F44336u);
    card.setSlots(slotsNow());
    card.opacitySlider()->setValue(20);
    // The slider does not count in alpha units: position 20 is full opacity, so the reported alpha
    // is 255.
    EXPECT_EQ(qAlpha(reports.last()), 255);
    card.setSlots(slotsNow());
    EXPECT_EQ(card.selectedSlot(), 1);
    // Fewer slots: the last one is edited; more again: the earlier position returns.
    card.setSlots(slotsNow().mid(0, 1));
    EXPECT_EQ(card.selectedSlot(), 0);
    card.setSlots(slotsNow());
    EXPECT_EQ(card.selectedSlot(), 1);
}

TEST(SettingsWidgets, FontManagerAddsAndDeletes)
{
    QTemporaryDir dir;
    // Comes before the first dialog, so that the font list starts empty and the test's font stays
    // out of the user's own folders.
    Address::setBaseFolders(Address::BaseFolders{dir.filePath("documents"), dir.filePath("downloads")});
    const QString source = dir.filePath("Vazir.ttf");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Real font bytes are written under another file name; the list below shows that name, so a
    // font is known by its file and not by the family inside it.
    const QByteArray font = FontService::readFontBytes("assets/fonts/mitra.ttf");
    ASSERT_FALSE(font.isEmpty());
    file.write(font);
    file.close();
    FontManagerDialog dialog;
    EXPECT_TRUE(dialog.customFonts().isEmpty());
    EXPECT_EQ(dialog.addFontFile(source), FontManagerDialog::added);
    EXPECT_EQ(dialog.customFonts(), QStringList{"Vazir.ttf"});
    // The stored file is the listed name plus ".ttf", so a name that already has the ending
    // carries it twice on disk.
    EXPECT_TRUE(QFile::exists(QDir(FontManagerDialog::fontsFolder()).filePath("Vazir.ttf.ttf")));
    EXPECT_EQ(dialog.addFontFile(source), FontManagerDialog::alreadyAdded);
    FontManagerDialog reopened;
    // A second dialog lists the font as well, so the list does not hang on the state of the dialog
    // that added it.
    EXPECT_EQ(reopened.customFonts(), QStringList{"Vazir.ttf"});
    EXPECT_EQ(reopened.deleteFont("Vazir.ttf"), FontManagerDialog::deleted);
    EXPECT_TRUE(reopened.customFonts().isEmpty());
    // Deleting a font that is no longer there gives an empty result instead of the deleted
    // message.
    EXPECT_EQ(reopened.deleteFont("Vazir.ttf"), QString());
    // Ends the override, which would otherwise outlast the temporary folder it points into.
    Address::setBaseFolders(std::nullopt);
}

TEST(SettingsWidgets, PreviewPageCountsAndTurnsPages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("three.pdf");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(print_test::makePdf(print_test::a4(), 3));
    out.close();
    PdfPreviewPage page(path);
    page.resize(400, 800);
    page.show();
    // The file has not been read yet, so the total is unknown and stands as "?".
    EXPECT_EQ(page.counterText(), "۱/?");
    ASSERT_TRUE(print_test::waitFor([&] { return !page.isLoading(); }, 5000));
    EXPECT_EQ(page.counterText(), "۱/۳");
    EXPECT_FALSE(page.previousButton()->isEnabled());
    EXPECT_TRUE(page.nextButton()->isEnabled());
    QTest::mouseClick(page.nextButton(), Qt::LeftButton);
    QTest::mouseClick(page.nextButton(), Qt::LeftButton);
    // Two turns from page 1 reach page 3 of 3, where the two buttons swap their enabled states.
    EXPECT_EQ(page.counterText(), "۳/۳");
    EXPECT_FALSE(page.nextButton()->isEnabled());
    EXPECT_TRUE(page.previousButton()->isEnabled());

    PdfPreviewPage broken(dir.filePath("missing.pdf"));
    EXPECT_EQ(broken.counterText(), "۱/?");
    // Loading also ends for a file that cannot be opened: the flag drops, an error text is set and
    // the total stays "?".
    ASSERT_TRUE(print_test::waitFor([&] { return !broken.isLoading(); }, 5000));
    EXPECT_EQ(broken.counterText(), "۱/?");
    EXPECT_FALSE(broken.loadError().isEmpty());
    EXPECT_FALSE(broken.nextButton()->isEnabled());
}

// A page fitted to the width whose height is just more than the view holds: the scroll bar
// it calls for takes the width that made it needed. The view settles all the same, with its
// page reachable, instead of showing and hiding the scroll bar for ever.
TEST(SettingsWidgets, PreviewOfAPageJustTallerThanTheViewSettles)
{
    // A relayout without end could keep the event loop from returning, and the 10 second limit
    // below would then not be reached; the guard's 30 seconds lie beyond it.
    const hang_guard::Guard guard("the preview of a page as tall as the view", std::chrono::seconds(30));
    QTemporaryDir dir;
    const QString path = dir.filePath("tall.pdf");
    PdfPreviewPage page(path); // the file is read once the event loop runs
    page.resize(400, 800);
    page.show();
    // The page size below is worked out from the view's real geometry, so the page is built and
    // shown first and the file is written before the event loop gets to read it.
    QPdfView *view = page.view();
    hang_guard::ShowCounter bar(view->verticalScrollBar());
    // A page whose fitted height overflows the view by less than the scroll bar's width takes.
    const QMargins margins = view->documentMargins();
    const int extent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    const double fitted = view->viewport()->width() - margins.left() - margins.right();
    const double high = view->viewport()->height() - margins.top() - margins.bottom();
    // The page is aimed half a bar's width past the limit, so a very thin bar would leave no room
    // for rounding.
    ASSERT_GT(extent, 4);
    const double width = 226.77; // an 80 mm roll
    // Say fitted is 380, high 780 and extent 16. The page is then 780 / 372 times as tall as wide:
    // without the bar it is 380 * 780 / 372 = 797 high and overflows, with the bar 364 * 780 / 372
    // = 763 and fits. Neither state agrees with itself, which is the case under test.
    const QSizeF points(width, width * high / (fitted - extent / 2.0));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(print_test::makePdf(points, 1));
    out.close();
    // Settled: the file is read and a pass of the event loop shows or hides the bar no more.
    QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading() && bar.still(), 10000);
    EXPECT_EQ(page.counterText(), "۱/۱");
}
