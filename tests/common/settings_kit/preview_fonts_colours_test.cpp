/*
 * Checks the PDF preview page, the font manager dialog and the colour editor card against files
 * and colours made on the spot. PDFs and fonts are written to temporary folders, and the preview
 * loads its file in the background, so a test waits for isLoading() to end before it reads the
 * page count. Dialogs and messages are replaced through static hooks: the snack sink, the folder
 * chooser, the file picker and the base folders. These hold references to a test's own objects or
 * paths, so they must be reset before the test ends.
 */
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/pdf/font_service.h"
#include "common/pdf_grok/modern_settings_widgets/color_editor_card.h"
#include "common/pdf_grok/modern_settings_widgets/font_manager_dialog.h"
#include "common/pdf_grok/modern_settings_widgets/pdf_preview_page.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "services/address.h"
#include "window_input.h"

namespace {

QByteArray pdfOfPages(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    // The writer starts on its first page, so newPage() is called from the second one on: twelve
    // pages take eleven calls.
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(100, 100, QString::number(i + 1));
    }
    // Ending the painter completes the PDF; bytes returned before that would lack the file's
    // closing part.
    painter.end();
    return bytes;
}

QString write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Collects the snack bars shown while it lives.
struct Snacks {
    QStringList shown;
    // The sink keeps a pointer to this object, so it must be taken out while the list still
    // exists; the destructor does that before the members go.
    Snacks()
    {
        UserMessages::setSnackSink([this](QObject *, const QString &m, SnackType) { shown << m; });
    }
    ~Snacks() { UserMessages::setSnackSink({}); }
};

} // namespace

TEST(PreviewPage, CountsFollowsScrollingAndTurnsPages)
{
    QTemporaryDir dir;
    PdfPreviewPage page(write(dir.filePath("twelve.pdf"), pdfOfPages(12)));
    page.resize(400, 800);
    page.show();
    // Loading has not ended yet, so the total is unknown and shown as "?", and there is no next
    // page to offer.
    EXPECT_EQ(page.counterText(), "۱/?");
    EXPECT_FALSE(page.nextButton()->isEnabled());
    EXPECT_TRUE(page.spinner()->isVisibleTo(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 5000)) << "!page.isLoading()";
    EXPECT_FALSE(page.spinner()->isVisibleTo(&page));
    EXPECT_EQ(page.counterText(), "۱/۱۲");
    EXPECT_FALSE(page.previousButton()->isEnabled());
    EXPECT_TRUE(page.nextButton()->isEnabled());

    // Scrolled by hand so that page 4 stands at the top.
    QApplication::processEvents();
    QScrollBar *bar = page.view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QMargins m = page.view()->documentMargins();
    // The whole content is the scroll range plus the viewport. It holds both margins, twelve pages
    // and eleven gaps, so adding one more gap makes it divide evenly into twelve steps of page
    // plus gap. With pages of 100 and gaps of 3 that is 1233 + 3 = 1236, or 103 a step. Page 4
    // begins three steps below the top margin; the extra 5 goes just past its edge.
    const double content = bar->maximum() + page.view()->viewport()->height();
    const double pitch = (content - m.top() - m.bottom() + page.view()->pageSpacing()) / 12.0;
    bar->setValue(int(m.top() + 3 * pitch + 5));
    QApplication::processEvents();
    EXPECT_EQ(page.counterText(), "۴/۱۲");
    EXPECT_TRUE(page.previousButton()->isEnabled());
    // The step back counts from the page reached by scrolling, so it goes from 4 to 3.
    QTest::mouseClick(page.previousButton(), Qt::LeftButton);
    EXPECT_EQ(page.counterText(), "۳/۱۲");
}

TEST(PreviewPage, OnePageAndBadFiles)
{
    QTemporaryDir dir;
    PdfPreviewPage one(write(dir.filePath("one.pdf"), pdfOfPages(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !one.isLoading(); }, 5000)) << "!one.isLoading()";
    EXPECT_EQ(one.counterText(), "۱/۱");
    EXPECT_FALSE(one.nextButton()->isEnabled());
    EXPECT_FALSE(one.previousButton()->isEnabled());

    Snacks snacks;
    for (const QString &path : {write(dir.filePath("text.pdf"), "not a pdf at all"), dir.filePath("missing.pdf")}) {
        // Emptied for each file, so that exactly one message is expected from each failed load.
        snacks.shown.clear();
        PdfPreviewPage bad(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bad.isLoading(); }, 5000)) << "!bad.isLoading()";
        EXPECT_FALSE(bad.loadError().isEmpty());
        EXPECT_EQ(snacks.shown, QStringList{QStringLiteral("خطا در بارگذاری PDF: ") + bad.loadError()});
        EXPECT_EQ(bad.counterText(), "۱/?");
        EXPECT_FALSE(bad.nextButton()->isEnabled());
        EXPECT_FALSE(bad.spinner()->isVisibleTo(&bad));
    }
}

TEST(PreviewPage, SavesThePageOnScreenIntoTheChosenFolder)
{
    QTemporaryDir dir;
    QTemporaryDir target;
    // An empty optional stands for a cancelled choice. The chooser below captures this by
    // reference, so changing it steers the next sharePage(). It also calls done() at once, with no
    // dialog, which lets the results be checked right after the call.
    std::optional<QString> answer = target.path();
    int asked = 0;
    PdfPreviewPage::setFolderChooser([&](QWidget *, std::function<void(std::optional<QString>)> done) {
        ++asked;
        done(answer);
    });
    Snacks snacks;
    PdfPreviewPage page(write(dir.filePath("five.pdf"), pdfOfPages(5)));
    page.resize(400, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 5000)) << "!page.isLoading()";
    page.goToPage(3);
    ASSERT_EQ(page.currentPage(), 3);
    const QString temp = QDir::temp().filePath("pdf_page_3.png");
    // Clears what an earlier run may have left, so the file found below was written by this call.
    QFile::remove(temp);
    // A stale file of the same name is replaced.
    write(QDir(target.path()).filePath("pdf_page_3.png"), "old");
    page.sharePage();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(temp));
    // The bytes "old" are no image, so a picture that loads proves the stale file was replaced.
    const QImage copied(QDir(target.path()).filePath("pdf_page_3.png"));
    EXPECT_FALSE(copied.isNull());
    ASSERT_EQ(snacks.shown.size(), 1);
    EXPECT_TRUE(walk::seenText(snacks.shown.first()).contains(QDir::toNativeSeparators(target.path())))
        << snacks.shown.first().toStdString();

    // Cancelled: only the temporary file, no message.
    answer.reset();
    QFile::remove(QDir(target.path()).filePath("pdf_page_3.png"));
    snacks.shown.clear();
    page.sharePage();
    EXPECT_TRUE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(QDir(target.path()).filePath("pdf_page_3.png")));
    EXPECT_TRUE(snacks.shown.isEmpty());

    // A folder that cannot take the file: the error title, nothing claimed.
    answer = dir.filePath("no/such/folder");
    page.sharePage();
    ASSERT_FALSE(snacks.shown.isEmpty());
    EXPECT_TRUE(snacks.shown.last().contains(QStringLiteral("خطا در اشتراک‌گذاری"))) << snacks.shown.last().toStdString();
    PdfPreviewPage::setFolderChooser({});
}

namespace {

// Gives each test its own document and download folders under a temporary one, so custom fonts are
// read from and written to documents/custom_fonts there and not in the user's folders. TearDown()
// takes back the base folders and the file picker, which are static and would carry over to the
// next test.
struct FontFolder : ::testing::Test {
    QTemporaryDir dir;
    Snacks snacks;
    void SetUp() override
    {
        Address::setBaseFolders(Address::BaseFolders{dir.filePath("documents"), dir.filePath("downloads")});
    }
    void TearDown() override
    {
        Address::setBaseFolders(std::nullopt);
        FontManagerDialog::setFilePicker({});
    }
    QString folder() const { return dir.filePath("documents/custom_fonts"); }
    QString vazir(const QString &name = "Vazir.ttf")
    {
        // QFile::copy() does not overwrite, so an earlier copy of the same name has to go first.
        QFile::remove(dir.filePath(name));
        QFile::copy(VR_TEST_FONT, dir.filePath(name));
        return dir.filePath(name);
    }
};

} // namespace

TEST_F(FontFolder, AddsUnderTheWholeNameAndRefusesDuplicates)
{
    QDir(folder()).removeRecursively();
    FontManagerDialog dialog;
    // The thirteen built-in names, in order, with nothing custom yet.
    ASSERT_EQ(dialog.builtInList()->count(), 13);
    QStringList builtIn;
    for (int i = 0; i < 13; ++i)
        builtIn << dialog.builtInList()->item(i)->data(Qt::UserRole).toString();
    EXPECT_EQ(builtIn, (QStringList{"mitra", "sahel", "sahel-Bold", "koodak", "roya", "royab", "terafik", "terafikb",
                                    "elham", "titr", "lalezar", "arial", "arialbd"}));
    EXPECT_TRUE(dialog.customFonts().isEmpty());
    // The list shows a row with this hint while it has no fonts, so its row count is not the
    // number of fonts.
    EXPECT_EQ(dialog.customList()->item(0)->text(), "هیچ فونت سفارشی اضافه نشده است");

    const QString picked = vazir();
    FontManagerDialog::setFilePicker([&](QWidget *, std::function<void(const QString &)> chosen) { chosen(picked); });
    dialog.addFont();
    EXPECT_EQ(snacks.shown.last(), "فونت با موفقیت اضافه شد");
    EXPECT_EQ(dialog.customFonts(), QStringList{"Vazir.ttf"});
    // The whole file name, ending included, becomes the font's name, and ".ttf" is added to that
    // for the stored file. Listing takes one ending off again, so Vazir.ttf.ttf appears as
    // "Vazir.ttf".
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("Vazir.ttf.ttf")));
    EXPECT_EQ(FontService::getAllFonts().first(), "Vazir.ttf");
    EXPECT_EQ(FontService::getFontPath("Vazir.ttf"), QDir(folder()).filePath("Vazir.ttf.ttf"));
    dialog.addFont();
    EXPECT_EQ(snacks.shown.last(), "این فونت قبلاً اضافه شده است");
    // This dialog has added nothing itself and still refuses the file, as the font is already in
    // the folder.
    FontManagerDialog reopened;
    EXPECT_EQ(reopened.addFontFile(picked), FontManagerDialog::alreadyAdded);
}

TEST_F(FontFolder, RefusesWhatIsNoFontAndListsOnlyLowerCaseTtf)
{
    QDir().mkpath(folder());
    QFile::copy(VR_TEST_FONT, QDir(folder()).filePath("Nazanin.ttf"));
    // A real font too, so only the upper-case ending keeps it out of the list.
    QFile::copy(VR_TEST_FONT, QDir(folder()).filePath("X.TTF"));
    write(QDir(folder()).filePath("notes.txt"), "x");
    FontManagerDialog dialog;
    EXPECT_EQ(dialog.customFonts(), QStringList{"Nazanin"});

    // A text file named .ttf is no font: refused, nothing copied.
    const QString fake = write(dir.filePath("Fake.ttf"), "this is text, not a font");
    EXPECT_EQ(dialog.addFontFile(fake), FontManagerDialog::addFailed);
    EXPECT_EQ(snacks.shown.last(), "خطا در افزودن فونت");
    EXPECT_FALSE(QFile::exists(QDir(folder()).filePath("Fake.ttf.ttf")));
    EXPECT_EQ(dialog.customFonts(), QStringList{"Nazanin"});

    // Picking Nazanin.ttf is not the listed "Nazanin": kept as Nazanin.ttf.ttf.
    EXPECT_EQ(dialog.addFontFile(vazir("Nazanin.ttf")), FontManagerDialog::added);
    EXPECT_EQ(dialog.customFonts(), (QStringList{"Nazanin", "Nazanin.ttf"}));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath("Nazanin.ttf.ttf")));

    // Deleting a font whose file went meanwhile: no message, the row stays.
    QFile::remove(QDir(folder()).filePath("Nazanin.ttf"));
    snacks.shown.clear();
    // An empty QString equals any other empty one, so this checks for an empty result, null or
    // not.
    EXPECT_EQ(dialog.deleteFont("Nazanin"), QString());
    EXPECT_TRUE(snacks.shown.isEmpty());
    EXPECT_TRUE(dialog.customFonts().contains("Nazanin"));
}

// Each row names its font and its kind with the list separator, never with a "·", which
// beside Persian figures reads as a zero; a name with figures keeps them in their place.
TEST_F(FontFolder, EachRowNamesItsFontAndItsKindWithTheListSeparator)
{
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    QFile::copy(VR_TEST_FONT, QDir(folder()).filePath("Nazanin 2.ttf"));
    FontManagerDialog dialog;
    dialog.show();
    const QString separator = utils::listSeparator();
    ASSERT_GT(dialog.builtInList()->count(), 0);
    const QString builtIn = dialog.builtInList()->item(0)->text();
    EXPECT_EQ(walk::seenText(builtIn), "mitra" + separator + "فونت سیستم") << builtIn.toStdString();
    ASSERT_EQ(dialog.customList()->count(), 1);
    // A custom row is drawn by a widget of its own, so its text is read from the label there and
    // not from the item, as for the built-in rows.
    QWidget *row = dialog.customList()->itemWidget(dialog.customList()->item(0));
    ASSERT_NE(row, nullptr);
    const QLabel *label = row->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(walk::seenText(label->text()), "Nazanin 2" + separator + "فونت کاربر") << label->text().toStdString();
    EXPECT_EQ(walk::find("Nazanin 2" + separator + "فونت کاربر", &dialog), label);
    for (int i = 0; i < dialog.builtInList()->count(); ++i)
        EXPECT_FALSE(dialog.builtInList()->item(i)->text().contains(QChar(0x00B7)));
    EXPECT_FALSE(label->text().contains(QChar(0x00B7)));
}

namespace {

// A page holding one slot's colour and rebuilding the card after each report.
struct ColourPage {
    std::optional<QRgb> colour;
    QList<QRgb> reports;
    ColorEditorCard *card = nullptr;
    explicit ColourPage(std::optional<QRgb> start) : colour(start)
    {
        // The card has no parent, so the page owns it and deletes it in the destructor.
        card = new ColorEditorCard(slotList(), QColor(0xED, 0x92, 0x1B));
        card->show();
    }
    ~ColourPage() { delete card; }
    QList<ColorSlot> slotList()
    {
        return {{"پس‌زمینه", "image", colour,
                 [this](QRgb c) {
                     reports << c;
                     colour = c;
                 },
                 true}};
    }
    // A report stores the new colour in the page; the card is given it only through this call.
    void rebuild() { card->setSlots(slotList()); }
};

} // namespace

TEST(ColourEditor, AcceptanceTable)
{
    {
        ColourPage empty(std::nullopt);
        EXPECT_EQ(empty.card->hexLabel()->text(), "#FFFFFF");
        EXPECT_EQ(empty.card->percentLabel()->text(), "100%");
        EXPECT_FALSE(empty.card->opacitySlider()->isEnabled());
        EXPECT_EQ(empty.card->removeButton()->text(), "بدون رنگ");
        EXPECT_FALSE(empty.card->removeButton()->isEnabled()); // no onRemove
        QTest::mouseClick(empty.card->swatchButtons().at(8), Qt::LeftButton);
        EXPECT_EQ(empty.reports.last(), 0xFF009688u);
    }
    // From an empty slot: H and S change nothing at full lightness, L 50 is mid grey.
    struct Move {
        QSlider *(ColorEditorCard::*slider)() const;
        int to;
        QRgb expected;
    };
    // A fresh card for each row, so no move builds on another. The empty slot counts as white:
    // lightness is full and saturation zero, so hue and saturation alone leave it white. Half
    // lightness without saturation is 127.5 of 255 in each channel, rounded to 128, which is 0x80.
    const Move moves[] = {
        {&ColorEditorCard::hueSlider, 200, 0xFFFFFFFF},
        {&ColorEditorCard::saturationSlider, 40, 0xFFFFFFFF},
        {&ColorEditorCard::lightnessSlider, 50, 0xFF808080},
    };
    for (const Move &m : moves) {
        ColourPage empty(std::nullopt);
        (empty.card->*m.slider)()->setValue(m.to);
        ASSERT_FALSE(empty.reports.isEmpty());
        EXPECT_EQ(empty.reports.last(), m.expected) << std::hex << m.expected;
    }
    {
        ColourPage faint(0x66123456);
        // The top byte is the opacity: 0x66 is 102, and 102 / 255 is 0.4.
        EXPECT_EQ(faint.card->percentLabel()->text(), "40%");
        EXPECT_EQ(faint.card->markedSwatch(), -1);
        QTest::mouseClick(faint.card->swatchButtons().at(4), Qt::LeftButton);
        // The swatch gives the colour F44336 and the slot keeps its own opacity 0x66.
        EXPECT_EQ(faint.reports.last(), 0x66F44336u);
        faint.rebuild();
        EXPECT_EQ(faint.card->markedSwatch(), -1); // swatches are opaque
    }
    {
        ColourPage opaque(0xFF009688);
        EXPECT_EQ(opaque.card->markedSwatch(), 8);
    }
    {
        ColourPage clear(0x00FF0000);
        EXPECT_EQ(clear.card->percentLabel()->text(), "0%");
        EXPECT_EQ(clear.card->opacitySlider()->value(), clear.card->opacitySlider()->minimum());
        // Filling the card from a slot sets its sliders without reporting; otherwise merely
        // showing a colour could change it.
        EXPECT_TRUE(clear.reports.isEmpty());
    }
}
