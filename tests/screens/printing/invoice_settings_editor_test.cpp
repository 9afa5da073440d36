/*
 * Exercises InvoiceSettingsEditor without its page: font correction on load, number typing,
 * colours, reset and the preview file. Changes enter the editor's record at once but reach the box
 * in two ways: discrete choices are written before the call returns, while typing and drags wait
 * for a quiet period, a flush or the editor's destruction. The tests therefore compare the record
 * on one side with stored(), a fresh read of the box, on the other. Since editor() loads straight
 * away, storeFont has to run before it.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "print_store_fixture.h"
#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/invoice_settings_editor.h"
#include "services/yurn_boxes.h"

using Editor = InvoiceSettingsEditor;
using Number = InvoiceSettingsEditor::Number;

namespace {

// "mitra" must stay first: it is the fallback for a font that is not found, and the font test
// expects it at the head of the list when there are no custom fonts.
const QStringList builtIn{"mitra", "sahel", "sahel-Bold", "koodak", "roya",  "royab",  "terafik",
                          "terafikb", "elham", "titr", "lalezar", "arial", "arialbd"};

// What the box holds now, read from its file by a fresh look-up.
InvoicePrintModelFields stored()
{
    auto box = YurnBoxes::getInvoicePrintSettings();
    auto record = box.get(yurn::Key(InvoicePrintModel::storageKey.toStdString()));
    return record ? static_cast<InvoicePrintModelFields>(*record) : InvoicePrintModelFields{};
}

// Goes around the editor, so a spelling that load() would correct can be planted in the box. The
// record's other settings stay as they were.
void storeFont(const QString &font)
{
    auto box = YurnBoxes::getInvoicePrintSettings();
    auto record = InvoicePrintSettings::load(box);
    record->fontFamily = font;
    InvoicePrintSettings::save(box, record);
}

} // namespace

class InvoiceSettingsEditorTest : public print_test::PrintStoreTest {
protected:
    // The font list is captured by copy because the editor can call the function after this helper
    // has returned. Custom names go before the built-in ones. EXPECT_EQ is used because ASSERT_EQ
    // cannot stand in a function that returns a value.
    std::unique_ptr<Editor> editor(QStringList customFonts = {})
    {
        auto e = std::make_unique<Editor>(YurnBoxes::getInvoicePrintSettings(),
                                          [customFonts] { return customFonts + builtIn; });
        EXPECT_EQ(e->load(), std::nullopt);
        return e;
    }
};

TEST_F(InvoiceSettingsEditorTest, DefaultRecordSummariesAndLabels)
{
    auto e = editor();
    EXPECT_EQ(e->summary(0), QStringLiteral("کلاسیک، رول ۸۰ میلی‌متر"));
    EXPECT_EQ(e->summary(1), QStringLiteral("۱۲، عمودی"));
    EXPECT_EQ(e->summary(2), QStringLiteral("بدون واترمارک"));
    // The default "a4" is not the key of A4 paper, which is "pA4". paperKey maps it to the 80 mm
    // roll, as the first summary already shows.
    EXPECT_EQ(e->fields().pageSize, QStringLiteral("a4"));
    EXPECT_EQ(Editor::paperKey(e->fields().pageSize), QStringLiteral("p80mm")); // what it prints on
    EXPECT_EQ(Editor::optionLabel(Editor::pageSizeOptions(), "p80mm"), QStringLiteral("رول ۸۰ میلی‌متر"));
    EXPECT_EQ(Editor::optionLabel(Editor::orientationOptions(), "landscape"), QStringLiteral("افقی"));
    EXPECT_EQ(e->numberText(Number::fontSize), QStringLiteral("۱۲"));
    EXPECT_EQ(e->numberText(Number::tableBorderWidth), QStringLiteral("۱"));
    EXPECT_EQ(e->numberText(Number::pageMargin), QStringLiteral("۲۰"));
    EXPECT_EQ(e->numberText(Number::watermarkOpacity), QStringLiteral("۰.۳"));
    // A path in the record is enough to change the summary; the test does not create the image.
    e->change([](auto &f) { f.watermarkImagePath = QStringLiteral("/x.png"); });
    EXPECT_EQ(e->summary(2), QStringLiteral("واترمارک فعال است"));
    EXPECT_EQ(Editor::mainChips().size(), 12);
    EXPECT_EQ(Editor::financeChips().size(), 11);
}

TEST_F(InvoiceSettingsEditorTest, FontIsCheckedOnLoad)
{
    struct Case {
        const char *name;
        QString stored;
        QStringList custom;
        QString expected;
    };
    // The look-up ignores case, tries custom fonts before built-in ones and ends at "mitra". So
    // "MITRA" becomes the custom "Mitra" where there is one, and "MyFont" becomes "mitra" once its
    // font is gone.
    const Case cases[] = {
        {"built-in in other case", "Mitra", {}, "mitra"},
        {"deleted custom font", "MyFont", {}, "mitra"},
        {"existing custom font", "MyFont", {"MyFont"}, "MyFont"},
        {"custom font named like a built-in comes first", "MITRA", {"Mitra"}, "Mitra"},
        {"exact built-in", "titr", {}, "titr"},
        {"sahel-Bold by any case", "SAHEL-bold", {}, "sahel-Bold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeFont(c.stored);
        auto e = editor(c.custom);
        EXPECT_EQ(e->fields().fontFamily, c.expected);
        // Saved at once, without waiting for the coalesced write.
        EXPECT_FALSE(e->hasPendingWrite());
        EXPECT_EQ(stored().fontFamily, c.expected);
        EXPECT_EQ(e->fonts().first(), c.custom.isEmpty() ? QString("mitra") : c.custom.first());
    }
}

TEST_F(InvoiceSettingsEditorTest, NumberFieldsTypeAndLeave)
{
    // storedWhileTyping is compared with the editor's record after typeNumber; storedOnLeave is
    // compared with the record after leaveNumber and with the box after the flush.
    struct Case {
        const char *name;
        Number field;
        QString typed;
        double storedWhileTyping;
        QString shownOnLeave;
        double storedOnLeave;
    };
    // One editor runs through the rows, which shows that text without a number gives the default
    // while typing, not the previous value: "abc" comes after 10.5 and yields 12. Leaving then
    // gives the lower bound 8. The bounds are 8 to 24 for the font size, 0 to 5 for the line
    // width, 0 to 50 for the margin and 0.1 to 1 for the opacity.
    const Case cases[] = {
        {"cleared font size", Number::fontSize, "", 12, "۸", 8},
        {"font size above the bound", Number::fontSize, "30", 30, "۲۴", 24},
        {"font size in Persian digits", Number::fontSize, "۱۴", 14, "۱۴", 14},
        {"font size with a half", Number::fontSize, "10.5", 10.5, "۱۰.۵", 10.5},
        {"font size no number", Number::fontSize, "abc", 12, "۸", 8},
        {"line width", Number::tableBorderWidth, "", 1, "۰", 0},
        {"line width high", Number::tableBorderWidth, "9", 9, "۵", 5},
        {"margin", Number::pageMargin, "۲۵", 25, "۲۵", 25},
        {"margin cleared", Number::pageMargin, "", 20, "۰", 0},
        {"margin high", Number::pageMargin, "80", 80, "۵۰", 50},
        {"opacity", Number::watermarkOpacity, "", 0.3, "۰.۱", 0.1},
        {"opacity high", Number::watermarkOpacity, "2", 2, "۱", 1},
        {"opacity Arabic-Indic", Number::watermarkOpacity, "٠.٥", 0.5, "۰.۵", 0.5},
    };
    auto e = editor();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        e->typeNumber(c.field, c.typed);
        EXPECT_DOUBLE_EQ(e->number(c.field), c.storedWhileTyping);
        EXPECT_EQ(e->leaveNumber(c.field, c.typed), c.shownOnLeave);
        EXPECT_DOUBLE_EQ(e->number(c.field), c.storedOnLeave);
        ASSERT_EQ(e->flush(), std::nullopt);
        // Picks the stored field through a pointer to member. The lambda's return type is deduced,
        // so the four fields must share one type. A new Number without its own case would be
        // compared with the opacity.
        EXPECT_DOUBLE_EQ(stored().*([&] {
            switch (c.field) {
            case Number::fontSize: return &InvoicePrintModelFields::fontSize;
            case Number::tableBorderWidth: return &InvoicePrintModelFields::tableBorderWidth;
            case Number::pageMargin: return &InvoicePrintModelFields::pageMargin;
            default: return &InvoicePrintModelFields::watermarkOpacity;
            }
        }()), c.storedOnLeave);
    }
}

TEST_F(InvoiceSettingsEditorTest, DiscreteChoicesAreWrittenAtOnceAndRunsCoalesced)
{
    auto e = editor();
    auto box = YurnBoxes::getInvoicePrintSettings();
    const auto record = e->record();
    // A chip, an option, a picked colour or an arrow's step: stored before the call returns.
    e->change([](auto &f) { f.showTax = false; });
    EXPECT_FALSE(e->hasPendingWrite());
    EXPECT_FALSE(stored().showTax);
    e->setColour(Editor::textColourSlots()[0], 0xFF102030);
    EXPECT_FALSE(e->hasPendingWrite());
    EXPECT_EQ(stored().headerFontColor, 0xFF102030);
    // The false marks a single step, such as an arrow's, so it is written at once. Without it
    // typeNumber treats the text as part of a run and waits, as with "14" below.
    e->typeNumber(Number::pageMargin, QStringLiteral("25"), false);
    EXPECT_FALSE(e->hasPendingWrite());
    EXPECT_DOUBLE_EQ(stored().pageMargin, 25);

    // A drag reports a run of colours: the record follows each at once (renderers see
    // it) ...
    for (int i = 0; i < 40; ++i)
        e->setColour(Editor::textColourSlots()[0], 0xFF000000 + i, true);
    // The loop ends at i = 39, so the last colour is 0xFF000027. The record holds it now, the box
    // after the wait.
    EXPECT_EQ(record->headerFontColor, 0xFF000000 + 39);
    EXPECT_TRUE(e->hasPendingWrite());
    // ... and one write follows 300 ms of quiet, or the release's flush.
    ASSERT_TRUE(print_test::waitFor([&] { return !e->hasPendingWrite(); }, 3000));
    EXPECT_EQ(stored().headerFontColor, 0xFF000000 + 39);

    // Typing is a run too; leaving the page flushes it.
    e->typeNumber(Number::fontSize, QStringLiteral("14"));
    EXPECT_TRUE(e->hasPendingWrite());
    // Destroys the editor through the unique_ptr, which writes the waiting 14. e->reset() would
    // restore the defaults instead.
    e.reset();
    EXPECT_DOUBLE_EQ(stored().fontSize, 14);
}

TEST_F(InvoiceSettingsEditorTest, ColourSlots)
{
    auto e = editor();
    const auto &lines = Editor::backgroundColourSlots().last();
    EXPECT_EQ(lines.label, QStringLiteral("خطوط جدول"));
    EXPECT_TRUE(lines.clearLabel.isEmpty());
    // 0 is a real colour with zero alpha, not a missing one. The slot's empty clearLabel goes with
    // setColour leaving the colour as it is on std::nullopt.
    EXPECT_EQ(e->colour(lines), 0); // fully transparent by default
    e->setColour(lines, std::nullopt); // cannot be cleared
    EXPECT_EQ(e->colour(lines), 0);
    e->setColour(lines, 0x80FF0000);
    EXPECT_EQ(e->fields().tableBorderColor, 0x80FF0000);

    const auto &header = Editor::backgroundColourSlots().first();
    EXPECT_EQ(header.clearLabel, QStringLiteral("شفاف"));
    e->setColour(header, 0xFF112233);
    EXPECT_EQ(e->fields().headerBackgroundColor, 0xFF112233);
    // A slot that can be cleared ends up with std::nullopt, not 0. Its label tells what that
    // means: transparent for a background, automatic for a text colour.
    e->setColour(header, std::nullopt);
    EXPECT_EQ(e->fields().headerBackgroundColor, std::nullopt);
    for (const auto &slot : Editor::textColourSlots())
        EXPECT_EQ(slot.clearLabel, QStringLiteral("خودکار"));
}

TEST_F(InvoiceSettingsEditorTest, ResetRestoresDefaults)
{
    // Loads as "titr", so the font also differs from the defaults and reset has to restore it
    // along with the three fields changed below.
    storeFont("Titr");
    auto e = editor();
    e->change([](auto &f) {
        f.showHeader = false;
        f.fontSize = 20;
        f.pageSize = "pA5";
    });
    ASSERT_EQ(e->reset(), std::nullopt);
    EXPECT_EQ(static_cast<const InvoicePrintModelFields &>(e->fields()), InvoicePrintModelFields{});
    // No flush comes before this read, so reset must have written the defaults itself.
    EXPECT_EQ(stored(), InvoicePrintModelFields{});
    EXPECT_EQ(e->numberText(Number::fontSize), QStringLiteral("۱۲"));
}

TEST_F(InvoiceSettingsEditorTest, PreviewSteps)
{
    auto e = editor();
    const QString folder = dir.filePath("docs");
    int builds = 0;
    auto build = [&](const Bill &) {
        ++builds;
        return print_test::makePdf(print_test::roll80(), 1);
    };
    // No order or bill: only the hint, no file.
    auto none = e->previewFile({}, build, folder, nullptr);
    EXPECT_EQ(none.path, std::nullopt);
    // The hint comes back in the result and is not shown as a snack; the single entry expected at
    // the end of the test depends on that.
    EXPECT_EQ(none.message, Editor::noBillForPreview);
    EXPECT_EQ(builds, 0);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(Editor::previewFileName)));

    // With an order: pending changes are written first, then its bill's invoice.
    e->change([](auto &f) { f.pageSize = "pA4"; });
    Order order;
    auto shown = e->previewFile(order, build, folder, nullptr);
    ASSERT_TRUE(shown.path.has_value()) << shown.message.toStdString();
    EXPECT_EQ(*shown.path, QDir(folder).filePath("invoice-preview.pdf"));
    EXPECT_TRUE(QFile::exists(*shown.path));
    EXPECT_EQ(stored().pageSize, "pA4");
    EXPECT_EQ(builds, 1);

    // A failing build is reported under the preview's title.
    QObject screen;
    // A bill serves as the source just as an order does. The builder's exception must be caught
    // inside previewFile, which then returns no path and shows one message under the error title.
    auto failed = e->previewFile(Bill{}, [](const Bill &) -> QByteArray { throw std::runtime_error("no font"); },
                                 folder, &screen);
    EXPECT_EQ(failed.path, std::nullopt);
    EXPECT_EQ(snackTexts(), QStringList{Editor::previewErrorTitle});
}
