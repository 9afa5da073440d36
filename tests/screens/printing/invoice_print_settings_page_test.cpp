/*
 * Works the invoice settings page through key presses, clicks and signals, and compares what the
 * widgets show, the editor's record and what stored() reads back from the box. open() builds and
 * shows the page, and flush() on its editor forces a waiting write so that the box can be compared
 * without delay. The preview tests swap the static invoice builder for a lambda that counts its
 * calls. Number fields show Persian digits, while the record holds plain doubles.
 */
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/pdf_grok/modern_settings_widgets/color_editor_card.h"
#include "common/pdf_grok/modern_settings_widgets/modern_selector_field.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "common/pdf_grok/modern_settings_widgets/settings_sections.h"
#include "common/widgets/check_button.h"
#include "common/widgets/counter_text_field.h"
#include "print_store_fixture.h"
#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/invoice_print_settings_page.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

using Number = InvoiceSettingsEditor::Number;

namespace {

// An empty box reads as default fields, so a comparison with InvoicePrintModelFields{} cannot tell
// a missing record from a default one. The cast cuts the record down to its settings.
InvoicePrintModelFields stored()
{
    auto box = YurnBoxes::getInvoicePrintSettings();
    auto record = box.get(yurn::Key(InvoicePrintModel::storageKey.toStdString()));
    return record ? static_cast<InvoicePrintModelFields>(*record) : InvoicePrintModelFields{};
}

} // namespace

class InvoicePrintSettingsPageTest : public print_test::PrintStoreTest {
protected:
    void TearDown() override
    {
        // The page goes before the base class clears up, because an editor destroyed with a
        // waiting change still writes it. The builder may hold references to a finished test's
        // locals, so it is cleared as well.
        page.reset();
        InvoicePrintSettingsPage::setInvoiceBuilder({});
        PrintStoreTest::TearDown();
    }
    // A second call replaces the page and leaves references from the first one dangling. The
    // default source means there is no order or bill to preview.
    InvoicePrintSettingsPage &open(InvoicePrintSettingsPage::Source source = {})
    {
        page = std::make_unique<InvoicePrintSettingsPage>(std::move(source));
        page->resize(400, 800);
        page->show();
        return *page;
    }
    std::unique_ptr<InvoicePrintSettingsPage> page;
};

TEST_F(InvoicePrintSettingsPageTest, DefaultRecordShowsItsValues)
{
    auto &p = open();
    ASSERT_FALSE(p.isLoading());
    EXPECT_TRUE(p.isOpen(0));
    EXPECT_TRUE(p.isOpen(1));
    EXPECT_FALSE(p.isOpen(2));
    EXPECT_EQ(p.section(2)->shownSummary(), QStringLiteral("بدون واترمارک"));
    // Summaries are read with the section closed: 0 and 1 start open and are toggled first, 2 is
    // closed from the start.
    p.toggleSection(0);
    EXPECT_EQ(p.section(0)->shownSummary(), QStringLiteral("کلاسیک، رول ۸۰ میلی‌متر"));
    p.toggleSection(1);
    EXPECT_EQ(p.section(1)->shownSummary(), QStringLiteral("۱۲، عمودی"));
    EXPECT_EQ(p.pageSizeSelector()->shownText(), "رول ۸۰ میلی‌متر");
    QDialog *sheet = p.pageSizeSelector()->openSheet();
    ASSERT_TRUE(sheet);
    sheet->reject();
    EXPECT_EQ(p.numberField(Number::fontSize)->text(), QStringLiteral("۱۲"));
    EXPECT_EQ(p.numberField(Number::watermarkOpacity)->text(), QStringLiteral("۰.۳"));
    // isVisibleTo asks whether the row would show if the page did, so the result does not depend
    // on the window being on screen.
    EXPECT_FALSE(p.watermarkOpacityRow()->isVisibleTo(&p));
}

TEST_F(InvoicePrintSettingsPageTest, StoredFontIsCorrectedOnLoad)
{
    {
        auto box = YurnBoxes::getInvoicePrintSettings();
        auto record = InvoicePrintSettings::load(box);
        record->fontFamily = "Mitra";
        InvoicePrintSettings::save(box, record);
    }
    auto &p = open();
    // "Mitra" matches the built-in "mitra" regardless of case. The listed spelling must reach the
    // box too, not just the selector.
    EXPECT_EQ(p.fontSelector()->value(), "mitra");
    EXPECT_EQ(stored().fontFamily, "mitra");
}

TEST_F(InvoicePrintSettingsPageTest, FontSizeFieldStoresAndClamps)
{
    auto &p = open();
    QLineEdit *edit = p.numberField(Number::fontSize)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    p.editor().flush();
    // Empty text counts as the default 12 while typing goes on; leaving the field puts in the
    // lower bound 8.
    EXPECT_DOUBLE_EQ(stored().fontSize, 12);
    // Emitted by hand to stand for leaving the field, without moving the focus away.
    emit edit->editingFinished();
    p.editor().flush();
    EXPECT_EQ(edit->text(), QStringLiteral("۸"));
    EXPECT_DOUBLE_EQ(stored().fontSize, 8);

    // Above the bound the digit is refused and the digits typed before it stay; the field
    // says why and what it kept; below it, leaving the field keeps the bound and says so.
    edit->selectAll();
    // "3" is accepted although it is below 8, since more digits may follow. "0" would make 30,
    // above 24, and is refused.
    QTest::keyClicks(edit, "30");
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("۳"));
    EXPECT_EQ(p.numberField(Number::fontSize)->lineEdit()->message(), QStringLiteral("بیشترین مقدار ۲۴ است؛ ۳ نگه داشته شد"));
    QTest::keyClick(edit, Qt::Key_End); // the person settles the field again
    edit->selectAll();
    QTest::keyClicks(edit, "3");
    EXPECT_EQ(edit->text(), QStringLiteral("۳"));
    EXPECT_TRUE(p.numberField(Number::fontSize)->lineEdit()->message().isEmpty()) << "the reason went with its cause";
    emit edit->editingFinished();
    p.editor().flush();
    EXPECT_EQ(edit->text(), QStringLiteral("۸"));
    EXPECT_EQ(p.numberField(Number::fontSize)->lineEdit()->message(), QStringLiteral("کمترین مقدار ۸ است؛ ۸ گذاشته شد"));
    EXPECT_DOUBLE_EQ(stored().fontSize, 8);

    edit->selectAll();
    // These digits have no Qt key code of their own, so the events are built by hand and the field
    // has to go by their text.
    for (const QString &digit : {QStringLiteral("۱"), QStringLiteral("۴")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, digit);
        QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("۱۴"));
    p.editor().flush();
    EXPECT_DOUBLE_EQ(stored().fontSize, 14);
}

TEST_F(InvoicePrintSettingsPageTest, ChipsAndSelectorsChangeTheRecordAtOnce)
{
    auto &p = open();
    // This is the live record the editor works on, so the click must show in it without any wait.
    const auto record = p.editor().record();
    CheckButton *tax = p.chip(QStringLiteral("مالیات"));
    ASSERT_TRUE(tax);
    EXPECT_TRUE(tax->value());
    QTest::mouseClick(tax, Qt::LeftButton);
    EXPECT_FALSE(record->showTax);
    EXPECT_FALSE(tax->value());
    // The write follows within the quiet period.
    ASSERT_TRUE(print_test::waitFor([&] { return !stored().showTax; }, 3000));

    p.templateSelector()->openSheet();
    auto *list = p.templateSelector()->sheet()->findChild<QListWidget *>("choices");
    ASSERT_TRUE(list);
    // Emitting the signal picks the third entry without needing its place on screen. The box is
    // read straight afterwards, so this write must finish inside the handler.
    emit list->itemClicked(list->item(2));
    EXPECT_EQ(stored().templateName, QStringLiteral("مدرن")); // the template waits for its write
    EXPECT_EQ(p.templateSelector()->shownText(), QStringLiteral("مدرن"));
}

TEST_F(InvoicePrintSettingsPageTest, LineColourCannotBeCleared)
{
    auto &p = open();
    ColorEditorCard *card = p.backgroundColours();
    // The table lines in slot 5 must have a colour, so the remove button hides there and comes
    // back for slot 0.
    card->selectSlot(5);
    EXPECT_EQ(card->chips().at(5)->text(), QStringLiteral("خطوط جدول"));
    EXPECT_FALSE(card->removeButton()->isVisibleTo(card));
    card->selectSlot(0);
    testing_store::drainEvents(); // lay out the shown button
    EXPECT_TRUE(card->removeButton()->isVisibleTo(card));
    EXPECT_EQ(card->removeButton()->text(), QStringLiteral("شفاف"));
    QTest::mouseClick(card->swatchButtons().at(9), Qt::LeftButton);
    // As ARGB with full alpha the value exceeds a signed 32-bit int, hence std::int64_t. A cleared
    // colour is std::nullopt, not a number.
    EXPECT_EQ(p.editor().fields().headerBackgroundColor, std::optional<std::int64_t>(0xFF2196F3));
    // mouseClick aims at the button's middle, so its geometry must be settled first.
    testing_store::drainEvents();
    QTest::mouseClick(card->removeButton(), Qt::LeftButton);
    EXPECT_EQ(p.editor().fields().headerBackgroundColor, std::nullopt);
}

TEST_F(InvoicePrintSettingsPageTest, PreviewWithoutARecordOnlyHints)
{
    auto &p = open();
    int builds = 0;
    InvoicePrintSettingsPage::setInvoiceBuilder([&](const Bill &) {
        ++builds;
        return QByteArray();
    });
    // The page has no source, so the preview must stop with the hint, before the builder runs or a
    // file is written.
    p.previewInvoice();
    EXPECT_EQ(snackTexts(),
              QStringList{QStringLiteral("برای پیش‌نمایش، صفحه را از داخل یک فاکتور یا سفارش باز کنید.")});
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(p.previewPage(), nullptr);
    EXPECT_FALSE(QFile::exists(QDir(*Address::documentsDirectory()).filePath("invoice-preview.pdf")));
}

TEST_F(InvoicePrintSettingsPageTest, PreviewWithAnOrderShowsItsInvoice)
{
    Order order;
    auto &p = open(order);
    int builds = 0;
    InvoicePrintSettingsPage::setInvoiceBuilder([&](const Bill &) {
        ++builds;
        return print_test::makePdf(print_test::roll80(), 2);
    });
    p.previewInvoice();
    EXPECT_EQ(builds, 1);
    ASSERT_NE(p.previewPage(), nullptr);
    // The counter is compared after loading ends, when the page count of the two-page PDF is
    // known.
    ASSERT_TRUE(print_test::waitFor([&] { return !p.previewPage()->isLoading(); }, 5000));
    EXPECT_EQ(p.previewPage()->counterText(), "۱/۲");
    EXPECT_TRUE(QFile::exists(QDir(*Address::documentsDirectory()).filePath("invoice-preview.pdf")));
}

TEST_F(InvoicePrintSettingsPageTest, ResetAsksFirst)
{
    auto &p = open();
    // Section 2 starts closed; opening it here lets the last checks show that a reset leaves open
    // sections alone.
    p.toggleSection(2);
    p.editor().change([](auto &f) {
        f.showHeader = false;
        f.fontSize = 20;
    });
    // askReset returns with the dialog still open, so the test can press its buttons.
    QDialog *dialog = p.askReset();
    QTest::mouseClick(dialog->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    EXPECT_FALSE(p.editor().fields().showHeader);
    EXPECT_TRUE(snackTexts().isEmpty());

    dialog = p.askReset();
    QTest::mouseClick(dialog->findChild<QPushButton *>("confirm"), Qt::LeftButton);
    EXPECT_EQ(static_cast<const InvoicePrintModelFields &>(p.editor().fields()), InvoicePrintModelFields{});
    // Read without a flush: a confirmed reset must be in the box by the time the click returns.
    EXPECT_EQ(stored(), InvoicePrintModelFields{});
    EXPECT_EQ(p.numberField(Number::fontSize)->text(), QStringLiteral("۱۲"));
    EXPECT_TRUE(p.chip(QStringLiteral("نمایش هدر"))->value());
    EXPECT_TRUE(p.isOpen(2)); // sections keep their state
    EXPECT_EQ(snackTexts(), QStringList{QStringLiteral("تنظیمات به حالت پیش‌فرض بازگشت")});
}
