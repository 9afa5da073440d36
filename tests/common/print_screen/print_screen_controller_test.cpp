// The ware-list screen's logic on a real store: typed values, filters and sorts, the
// summaries and chips, coalesced saves, reset and the output actions (generation runs on a
// worker thread; files are opened through the opener seam).

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "../../screens/shell_fixture.h"
#include "../../yurn/engine_test_support.h"
#include "util/errors.h"
#include "common/pdf/pdf_api.h"
#include "constants/bidi_text.h"
#include "common/pdf_grok/print_screen/print_screen_controller.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "screens/items_screen/services/item_tools.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

using Ctl = PrintScreenController;
using Holder = PrintScreenController::Holder;

namespace print_screen_test {

// Creation days fall in January and modification days in February 2024, so a case can give the two
// date sorts different orders. Tags and discount stay unset unless passed, which is not the same
// as an empty tag list or a discount of 0.
Ware ware(const QString &name, const QString &category = QStringLiteral("نوشیدنی"), double quantity = 0,
          double sale = 0, int createdDay = 1, int modifiedDay = 1, std::optional<QStringList> tags = std::nullopt,
          std::optional<double> discount = std::nullopt)
{
    Ware w;
    w.wareName = name;
    w.category = category;
    w.quantity = quantity;
    w.sale = sale;
    w.discount = discount;
    w.tags = tags;
    w.createDate = DateTimes::local(2024, 1, createdDay);
    w.modifiedDate = DateTimes::local(2024, 2, modifiedDay);
    return w;
}

QStringList names(const QList<Ware> &wares)
{
    QStringList out;
    for (const Ware &w : wares)
        out << w.wareName;
    return out;
}

// Reads the record from the box instead of asking the controller, so a test sees what was really
// saved and not what is still pending in memory. A missing record comes back as default fields;
// use hasStored() to tell that apart from stored defaults.
PrintSettingsFields stored()
{
    auto box = YurnBoxes::getPrintSettings();
    auto record = box.get(yurn::Key(PrintSettings::storageKey.toStdString()));
    return record ? static_cast<PrintSettingsFields>(*record) : PrintSettingsFields{};
}

bool hasStored()
{
    return YurnBoxes::getPrintSettings().containsKey(yurn::Key(PrintSettings::storageKey.toStdString()));
}

// A small real PDF of `pages` pages written where the context says.
WareListOutcome writePdf(const WareListContext &context, const QList<Ware> &wares, int pages = 1)
{
    WareListOutcome outcome;
    // An unset name and an empty one both fall back to the template's default, such as
    // custom_ware_list.pdf for the custom template. A typed name such as "menu" becomes menu.pdf.
    const QString name = context.settings.fileName.value_or(QString()).isEmpty()
        ? WareListExport::defaultFileName(context.settings.printType)
        : *context.settings.fileName + QStringLiteral(".pdf");
    outcome.filePath = QDir(context.outputFolder).filePath(name);
    QFile f(outcome.filePath);
    // Returns before ok is set to true, so the outcome names a path that could not be written.
    if (!f.open(QIODevice::WriteOnly))
        return outcome;
    // The leading %PDF matters: the share test looks for it to tell the new file from the old one
    // it replaces.
    f.write("%PDF-1.4 stand-in " + QByteArray::number(wares.size()) + " wares " + QByteArray::number(pages));
    outcome.ok = true;
    return outcome;
}

// Runs the controller against the store set up by ShellTest, with file opening redirected into a
// list. A typical output test sets a generator, creates a spy on finished, starts the run, calls
// waitFinished() and then looks at the opened paths, the signals and the snack texts.
class ControllerTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The opener belongs to PdfApi, not to one controller, so it serves every controller the
        // test makes. Returning true reports the file as opened.
        PdfApi::setOpener([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it has to be dropped before the fixture is
        // destroyed; a later call would otherwise reach a dead object.
        PdfApi::setOpener({});
        ShellTest::TearDown();
    }

    // Gives a controller that has already loaded the stored record, so anything a test wants to
    // find in it must be saved before this call. A sub group of "selected" stands for a
    // hand-picked list; the default is the ordinary list.
    std::unique_ptr<Ctl> controller(QList<Ware> wares = {}, const QString &subGroup = QStringLiteral("همه"))
    {
        auto c = std::make_unique<Ctl>(std::move(wares), subGroup, &owner);
        // Replaced before load() by a lister that finds nothing, so the fonts offered do not
        // depend on the machine.
        c->setFontLister([] { return QStringList(); });
        EXPECT_EQ(c->load(), std::nullopt);
        c->setActiveFields(ItemTools::defaultFields());
        return c;
    }

    // Waits for the output to end; gives its file.
    std::optional<QString> waitFinished(Ctl &c, QSignalSpy &spy)
    {
        // The signal may have arrived already, and wait() would then sit out its ten seconds for
        // another one. So the spy is checked first.
        if (spy.isEmpty())
            EXPECT_TRUE(spy.wait(10000));
        // Lets whatever was queued along with the signal be handled before the caller checks its
        // effects.
        testing_store::drainEvents();
        Q_UNUSED(c);
        if (spy.isEmpty())
            return std::nullopt;
        // Taking the signal out of the spy lets one spy serve several runs in a row. An empty path
        // means the run ended without a file and is returned as nullopt, the same answer as a
        // timeout, which also fails the check above.
        const QString path = spy.takeFirst().at(0).toString();
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }

    QStringList opened;
    // Declared in the fixture, so it outlives the controllers that a test holds as locals.
    QObject owner; // the reporting context, as the screen is
};

} // namespace print_screen_test

using namespace print_screen_test;

TEST_F(ControllerTest, EmptyBoxGivesTheDefaultRecordAndItsTexts)
{
    auto c = controller();
    // stored() could not show this, because it gives default fields for an empty box too.
    EXPECT_FALSE(hasStored()) << "opening stores nothing";
    EXPECT_EQ(c->holder(Holder::textScale), QStringLiteral("۱"));
    EXPECT_EQ(c->holder(Holder::fileName), "");
    EXPECT_EQ(c->holder(Holder::height), "");
    EXPECT_EQ(c->holder(Holder::width), "");
    EXPECT_EQ(c->summary(1), QStringLiteral("جهت صفحه: عمودی، اندازه برگه: A4"));
    EXPECT_EQ(c->summary(3), QStringLiteral("قلم چاپ: mitra"));
    // An unset size shows a dash here, while a stored 0 shows the digit zero, as the next test
    // expects.
    EXPECT_EQ(c->summary(4), QStringLiteral("ارتفاع: — میلی‌متر، عرض: — میلی‌متر"));
    EXPECT_EQ(c->summary(8), QStringLiteral("خروجی/ورودی تنظیمات به‌صورت فایل زیپ"));
    EXPECT_EQ(c->summary(2), std::nullopt);
    EXPECT_EQ(c->fonts(), Ctl::builtInFonts()) << "before the fonts are listed, the thirteen fixed names";
    EXPECT_EQ(c->fonts().size(), 13);
    EXPECT_EQ(c->sortLabel(), QStringLiteral("تاریخ ویرایش"));
    EXPECT_EQ(c->outputLabels(), (QStringList{"پی دی اف", "اشتراک‌گذاری", "پیش‌نمایش"}));
}

TEST_F(ControllerTest, StoredRecordFillsTheTypedValues)
{
    auto box = YurnBoxes::getPrintSettings();
    auto record = std::make_shared<PrintSettings>();
    record->textScale = 1.3;
    record->fileName = QStringLiteral("menu");
    // Zero is a value of its own: the field must show ۰ and not stay empty as it does for an unset
    // height.
    record->containerHeight = 0;
    record->containerWidth = 45;
    record->pageSize = QStringLiteral("A5");
    // Saved before the controller is made, because load() reads the record once there.
    PrintSettings::save(box, record);
    auto c = controller();
    EXPECT_EQ(c->holder(Holder::textScale), QStringLiteral("۱.۳"));
    EXPECT_EQ(c->holder(Holder::fileName), "menu");
    EXPECT_EQ(c->holder(Holder::height), QStringLiteral("۰"));
    EXPECT_EQ(c->holder(Holder::width), QStringLiteral("۴۵"));
    EXPECT_EQ(c->summary(1), QStringLiteral("جهت صفحه: عمودی، اندازه برگه: A5"));
    EXPECT_EQ(c->summary(4), QStringLiteral("ارتفاع: ۰ میلی‌متر، عرض: ۴۵ میلی‌متر"));
}

TEST_F(ControllerTest, TypedValuesAreStoredAsNumbers)
{
    struct Case {
        QString scale, height, width;
        double wantScale, wantHeight, wantWidth;
    };
    // Text that is no number falls back to 1.0 for the scale and to 0 for a size, and so does
    // empty text. Persian and Arabic-Indic digits are read like Latin ones: "۲.۵" gives 2.5 and
    // "٣٠" gives 30.
    const Case cases[] = {
        {"abc", "", "", 1.0, 0, 0},
        {"", "x", "12", 1.0, 0, 12},
        {"1.5", "120", "80.5", 1.5, 120, 80.5},
        {"۲.۵", "۱۲۰", "٣٠", 2.5, 120, 30},
    };
    // Later passes load the record the previous pass saved. That does no harm because all four
    // values are typed again each time.
    for (const Case &k : cases) {
        auto c = controller();
        c->setHolder(Holder::textScale, k.scale);
        c->setHolder(Holder::height, k.height);
        c->setHolder(Holder::width, k.width);
        c->setHolder(Holder::fileName, QStringLiteral("لیست"));
        // Writes what was typed at once; without it the checks below would read the box before the
        // delayed save.
        EXPECT_EQ(c->flush(), std::nullopt);
        const auto s = stored();
        EXPECT_DOUBLE_EQ(s.textScale, k.wantScale) << k.scale.toStdString();
        EXPECT_EQ(s.containerHeight, k.wantHeight) << k.height.toStdString();
        EXPECT_EQ(s.containerWidth, k.wantWidth) << k.width.toStdString();
        EXPECT_EQ(s.fileName, QStringLiteral("لیست"));
    }
}

TEST_F(ControllerTest, SortKeysOrderTheWares)
{
    // name, category, quantity, sale, created day, modified day
    const QList<Ware> wares = {
        ware("ب", "a", 5, 100, 3, 2), ware("الف", "a", 9, 300, 1, 3), ware("پ", "b", 1, 200, 2, 1),
        ware("ت", "b", 7, 400, 4, 4, std::nullopt, 50), // 400 less 50 % = 200, after "پ" in a stable sort
    };
    struct Case {
        std::optional<QString> key;
        QStringList order;
    };
    // Dates sort oldest first, quantity and price highest first, and custom keeps the given order.
    // No key sorts like modifiedDate. By price the order is 300, 200, 200, 100, with the two equal
    // ones left as given. The name order needs the Persian alphabet: by code point "پ" would come
    // after "ت".
    const Case cases[] = {
        {std::nullopt, {"پ", "ب", "الف", "ت"}},
        {"modifiedDate", {"پ", "ب", "الف", "ت"}},
        {"createdDate", {"الف", "پ", "ب", "ت"}},
        {"name", {"الف", "ب", "پ", "ت"}},
        {"quantity", {"الف", "ت", "ب", "پ"}},
        {"price", {"الف", "پ", "ت", "ب"}},
        {"custom", {"ب", "الف", "پ", "ت"}},
        {"حروف الفبا", {"الف", "ب", "پ", "ت"}},
    };
    for (const Case &k : cases) {
        auto c = controller(wares);
        // The case without a key has to stay first in the table. setSortKey() stores its key, and
        // the controllers of later passes load it from the same box.
        if (k.key)
            c->setSortKey(*k.key);
        EXPECT_EQ(names(c->filteredWares()), k.order) << k.key.value_or("none").toStdString();
        // The flag lives in the app-wide value provider, so it takes effect on the same controller
        // without a reload and must be switched back before the next case.
        AppProviders::value().setInvertSort(true);
        QStringList reversed = k.order;
        // Inverting turns the finished list around, ties included: by price, "ت" now comes before
        // "پ". A stable sort with the comparison swapped would have left those two as they were.
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(names(c->filteredWares()), reversed) << "inverted " << k.key.value_or("none").toStdString();
        AppProviders::value().setInvertSort(false);
    }
    auto c = controller(wares);
    c->setSortKey(QStringLiteral("name"));
    // No flush is needed: choosing a sort key is saved at once, unlike typed text.
    EXPECT_EQ(stored().sortItem, QStringLiteral("name"));
}

TEST_F(ControllerTest, CategoriesTagsAndGroups)
{
    // The modification days run from 1 to 5, so the default sort gives w1 to w5 and any other
    // order below comes from grouping or filtering. w3 has no tags at all.
    const QList<Ware> wares = {
        ware("w1", "a", 0, 0, 1, 1, QStringList{"hot"}), ware("w2", "b", 0, 0, 1, 2, QStringList{"cold"}),
        ware("w3", "a", 0, 0, 1, 3), ware("w4", "c", 0, 0, 1, 4, QStringList{"cold", "hot"}),
        ware("w5", "b", 0, 0, 1, 5, QStringList{"new"}),
    };
    auto c = controller(wares);
    // Groups follow the first appearance of their category in the sorted list: a gives w1 and w3,
    // b gives w2 and w5, c gives w4. The order inside a group is kept.
    EXPECT_EQ(names(c->outputWares()), (QStringList{"w1", "w3", "w2", "w5", "w4"})) << "grouped by first category";
    c->change([](PrintSettingsFields &f) { f.separateGroups = false; });
    EXPECT_EQ(names(c->outputWares()), (QStringList{"w1", "w2", "w3", "w4", "w5"}));

    c->setSelectedCategories({"b", "c"});
    EXPECT_EQ(names(c->outputWares()), (QStringList{"w2", "w4", "w5"}));
    // The two filters are combined. Of w2, w4 and w5 left by the categories, w2 carries just
    // "cold" and drops out.
    c->setSelectedTags({"hot", "new"});
    EXPECT_EQ(names(c->outputWares()), (QStringList{"w4", "w5"})) << "any chosen tag; wares without tags out";
    // An empty choice switches the category filter off instead of matching nothing, so w1 comes
    // back through its "hot" tag.
    c->setSelectedCategories({});
    EXPECT_EQ(names(c->outputWares()), (QStringList{"w1", "w4", "w5"}));

    auto picked = controller(wares, QStringLiteral("selected"));
    picked->setSelectedCategories({"a"});
    EXPECT_EQ(picked->outputWares().size(), 5) << "a hand-picked list ignores the categories";
}

TEST_F(ControllerTest, SelectionSummaries)
{
    QList<Ware> seven;
    for (int i = 0; i < 7; ++i)
        seven << ware(QString::number(i));
    auto picked = controller(seven, QStringLiteral("selected"));
    EXPECT_EQ(picked->bannerText(), QStringLiteral("انتخاب‌شده: ۷"));
    EXPECT_EQ(picked->summary(0), QStringLiteral("انتخاب‌شده: ۷"));

    auto c = controller(seven);
    struct Case {
        QStringList chosen;
        QString summary;
    };
    // No choice reads as everything, a single one shows its name, and three show their count in
    // Persian digits. The summary is built from the choice alone: a, b and c are not categories of
    // these wares.
    const Case cases[] = {{{}, "همه"}, {{"نوشیدنی"}, "نوشیدنی"}, {{"a", "b", "c"}, "۳ دسته"}};
    for (const Case &k : cases) {
        c->setSelectedCategories(k.chosen);
        EXPECT_EQ(c->summary(0), k.summary);
    }
}

TEST_F(ControllerTest, QuickChips)
{
    auto c = controller();
    // Puts the record in a state the chips have to interpret: an unknown orientation reads as
    // portrait, unset page numbers as off and an unset image fit as cover. The first tap on each
    // must therefore give landscape, true and contain.
    c->change([](PrintSettingsFields &f) {
        f.pageOrientation = QStringLiteral("sideways");
        f.showPageNumbers = std::nullopt;
        f.imageFitMode = std::nullopt;
    });
    EXPECT_EQ(c->orientationLabel(), QStringLiteral("عمودی"));
    c->toggleOrientation();
    EXPECT_EQ(stored().pageOrientation, QStringLiteral("landscape"));
    EXPECT_EQ(c->orientationLabel(), QStringLiteral("افقی"));
    c->toggleOrientation();
    EXPECT_EQ(stored().pageOrientation, QStringLiteral("portrait"));

    EXPECT_FALSE(c->pageNumbersOn());
    c->togglePageNumbers();
    EXPECT_EQ(stored().showPageNumbers, true);

    EXPECT_EQ(c->imageFitLabel(), QStringLiteral("تصویر: کاور"));
    EXPECT_EQ(c->imageFitIndex(), 0);
    c->toggleImageFit();
    EXPECT_EQ(stored().imageFitMode, QStringLiteral("contain"));
    EXPECT_EQ(c->imageFitLabel(), QStringLiteral("تصویر: کامل"));
    EXPECT_EQ(c->imageFitIndex(), 1);
    c->setImageFitIndex(0);
    EXPECT_EQ(stored().imageFitMode, QStringLiteral("cover"));
}

TEST_F(ControllerTest, FieldChipsPerTemplate)
{
    struct Case {
        QString type;
        QList<int> rows;
    };
    // The numbers identify chips and are not positions in the shown list; toggleFieldChip() takes
    // the same numbers. A template without chips gives an empty list.
    const Case cases[] = {
        {"custom", {1, 7, 8, 9, 12, 14, 15}},
        {"modernCustom", {1, 2, 7, 8, 9, 12, 14, 15}},
        {"catalogFullPage", {7, 8, 9, 12, 14, 15}},
        {"catalog", {7, 12, 14}},
        {"catalog3", {7, 12, 14}},
        {"catalog2", {7, 8, 9, 12, 14}},
        {"imagesOnly", {3, 4, 5}},
        {"ticket", {12}},
        {"simple", {}},
        {"social", {}},
    };
    auto c = controller();
    for (const Case &k : cases) {
        // One controller serves the whole table, so the chips must follow a changed template
        // without a reload.
        c->change([&](PrintSettingsFields &f) { f.printType = k.type; });
        QList<int> rows;
        for (const auto &chip : c->fieldChips())
            rows << chip.row;
        EXPECT_EQ(rows, k.rows) << k.type.toStdString();
    }
    c->change([](PrintSettingsFields &f) { f.printType = QStringLiteral("ticket"); });
    EXPECT_EQ(c->fieldChips().front().label, QStringLiteral("سریال"));
    // The serial chip is the one chip of the ticket template, so switching the field off leaves
    // the list empty.
    auto noSerial = ItemTools::defaultFields();
    noSerial.insert(QStringLiteral("serial"), false);
    c->setActiveFields(noSerial);
    EXPECT_TRUE(c->fieldChips().isEmpty()) << "only while serial is active";
    c->setActiveFields(ItemTools::defaultFields());
}

TEST_F(ControllerTest, FieldChipTapsStoreTheNegation)
{
    auto c = controller();
    // Asks for the chips anew on each call, because a chip fetched before a tap would still show
    // its old state. Gives nullopt when the current template does not offer that row.
    auto chip = [&](int row) {
        for (const auto &k : c->fieldChips())
            if (k.row == row)
                return std::optional<Ctl::FieldChip>(k);
        return std::optional<Ctl::FieldChip>();
    };
    ASSERT_TRUE(chip(1));
    EXPECT_TRUE(chip(1)->on) << "a missing row number shows on";
    c->toggleFieldChip(1);
    // With no entry in the map the row number counts as on, so the first tap must store an
    // explicit false. Row 14 starts off and stores true in the same way.
    EXPECT_EQ(stored().showMap.find("rowNumber"), false);
    EXPECT_FALSE(chip(14)->on);
    c->toggleFieldChip(14);
    EXPECT_EQ(stored().showMap.find("des"), true);
    c->toggleFieldChip(15);
    EXPECT_EQ(stored().showMap.find("count"), true) << "the quantity chip writes count";

    // Switches to the template that offers row 3 and clears its two settings, so the checks below
    // see how unset values are read. The name chip then counts as on.
    c->change([](PrintSettingsFields &f) {
        f.printType = QStringLiteral("imagesOnly");
        f.imagesOnlyColumns = std::nullopt;
        f.imagesOnlyShowName = std::nullopt;
    });
    EXPECT_TRUE(chip(3)->on);
    c->toggleFieldChip(3);
    EXPECT_EQ(stored().imagesOnlyShowName, false);
    EXPECT_EQ(c->imagesOnlyColumnsIndex(), 1) << "no value highlights two columns";
    // The index is one less than the number of columns: index 1 stands for two, index 2 stores 3.
    c->setImagesOnlyColumnsIndex(2);
    EXPECT_EQ(stored().imagesOnlyColumns, 3);
}

TEST_F(ControllerTest, TextDirectionSegments)
{
    auto c = controller();
    EXPECT_EQ(c->textDirIndex(), 1);
    c->setTextDirIndex(2);
    EXPECT_EQ(stored().pdfTextDirection, QStringLiteral("rtl"));
    c->setTextDirIndex(1);
    EXPECT_EQ(stored().pdfTextDirection, QStringLiteral("default"));
    // A stored text that matches no segment gives -1, so none is highlighted, instead of passing
    // for the default direction.
    c->change([](PrintSettingsFields &f) { f.pdfTextDirection = QStringLiteral("up"); });
    EXPECT_EQ(c->textDirIndex(), -1);
}

TEST_F(ControllerTest, ColumnWidthsAndColours)
{
    auto c = controller();
    c->typeColumn(0, QStringLiteral("4"));
    c->typeColumn(3, QStringLiteral("45"));
    // Unreadable text is stored as a width of 0, whereas emptying the field, as done for column 0
    // below, removes the entry.
    c->typeColumn(5, QStringLiteral("x"));
    EXPECT_EQ(c->flush(), std::nullopt);
    EXPECT_EQ(stored().columnWidths.find(0), 4.0);
    EXPECT_EQ(stored().columnWidths.find(5), 0.0);
    // A whole number is shown without its fraction, 4.0 as ۴, and an untouched column as empty
    // text.
    EXPECT_EQ(c->columnText(0), QStringLiteral("۴"));
    EXPECT_EQ(c->columnText(3), QStringLiteral("۴۵"));
    EXPECT_EQ(c->columnText(1), "");
    c->typeColumn(0, QString());
    c->flush();
    EXPECT_FALSE(stored().columnWidths.contains(0));
    EXPECT_EQ(stored().columnWidths.find(3), 45.0);

    c->setColour(Ctl::Colour::background, 0xFF009688);
    EXPECT_EQ(stored().tableBackgroundColor, 0xFF009688);
    // The background can be cleared and then has no colour; the border below goes back to its
    // fixed value instead.
    c->setColour(Ctl::Colour::background, std::nullopt);
    EXPECT_EQ(stored().tableBackgroundColor, std::nullopt);
    c->setColour(Ctl::Colour::border, std::nullopt);
    EXPECT_EQ(stored().tableBorderColor, 0xFF000000) << "the border colour cannot be emptied";
    EXPECT_EQ(c->colour(Ctl::Colour::alternateRow), 0xFFD0DEFF);
}

TEST_F(ControllerTest, SlidersSnapAndLabel)
{
    auto c = controller();
    struct Case {
        Holder which;
        double value;
        QString text;
        QString label;
    };
    // Values are limited to the slider's range and then shown on its steps: a scale of 1.33
    // becomes 1.3, 9 becomes 3 and 0.1 becomes 0.5; a height of 9999 becomes 800. The width has
    // room for 1000, which is shown with a separator.
    const Case cases[] = {
        {Holder::textScale, 1.33, "۱.۳", "۱.۳ برابر"}, {Holder::textScale, 9, "۳", "۳ برابر"},
        {Holder::textScale, 0.1, "۰.۵", "۰.۵ برابر"},  {Holder::height, 123, "۱۲۰", "۱۲۰ میلی‌متر"},
        {Holder::height, 9999, "۸۰۰", "۸۰۰ میلی‌متر"},  {Holder::width, 1000, "۱,۰۰۰", "۱,۰۰۰ میلی‌متر"},
    };
    for (const Case &k : cases) {
        c->slide(k.which, k.value);
        EXPECT_EQ(c->holder(k.which), k.text);
        EXPECT_EQ(Ctl::sliderLabel(k.which, c->sliderValue(k.which)), k.label);
    }
    EXPECT_EQ(Ctl::sliderLabel(Holder::textScale, 1.0), QStringLiteral("۱ برابر"));
    // Typed text may hold what the slider cannot show. The slider then stands at 1.0 for an
    // unreadable scale and at its maximum for a height of 5000.
    c->setHolder(Holder::textScale, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(c->sliderValue(Holder::textScale), 1.0);
    c->setHolder(Holder::height, QStringLiteral("5000"));
    EXPECT_DOUBLE_EQ(c->sliderValue(Holder::height), 800) << "above the maximum shows the maximum";
    // The typed text is not corrected by the slider's limit and appears as typed, in Latin digits.
    // The width is the one left by the last slide in the table.
    EXPECT_EQ(c->summary(4), QStringLiteral("ارتفاع: 5000 میلی‌متر، عرض: ۱,۰۰۰ میلی‌متر"));
}

TEST_F(ControllerTest, DraggedSliderWritesAtMostEvery300Ms)
{
    auto c = controller();
    // Counted relative to this value, so writes made while opening do not matter.
    const int before = c->writeCount();
    // The loop does not go back to the event loop, so a timer cannot save between two slides even
    // on a slow machine. The last value is 19 * 10 = 190.
    for (int i = 0; i < 20; ++i)
        c->slide(Holder::height, i * 10);
    EXPECT_EQ(c->writeCount(), before) << "nothing written while dragging inside the first 300 ms";
    EXPECT_TRUE(c->hasPendingWrite());
    // Written once the delay is over, however late the machine lets the timer run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->writeCount() > before; }, 10000));
    // Twenty slides end in a single write, and that write carries the newest value, not the first.
    EXPECT_EQ(c->writeCount(), before + 1);
    EXPECT_EQ(stored().containerHeight, 190.0);
    c->slide(Holder::height, 300);
    EXPECT_EQ(c->flush(), std::nullopt) << "release writes at once";
    // The flush takes over the pending write, so the count rises by one and nothing is left for
    // the timer.
    EXPECT_EQ(c->writeCount(), before + 2);
    EXPECT_FALSE(c->hasPendingWrite());
    EXPECT_EQ(stored().containerHeight, 300.0);
    // What is pending is written by the screen as it goes out of sight
    // (PrintScreenTest.GoingOutOfSightWritesWhatIsPending), never by a destructor.
    c->slide(Holder::width, 50);
    EXPECT_TRUE(c->hasPendingWrite());
}

TEST_F(ControllerTest, ResetStoresTheDefaultRecordAndTextScale)
{
    auto c = controller();
    c->setHolder(Holder::textScale, QStringLiteral("2.5"));
    c->setHolder(Holder::fileName, QStringLiteral("menu"));
    // Typed and slid values are still unsaved at this point, so the reset has to discard them
    // along with the stored record.
    c->slide(Holder::height, 100);
    c->change([](PrintSettingsFields &f) { f.printType = QStringLiteral("catalog"); });
    c->reset();
    EXPECT_EQ(c->holder(Holder::textScale), QStringLiteral("۱"));
    EXPECT_EQ(c->holder(Holder::fileName), "");
    EXPECT_EQ(c->holder(Holder::height), "");
    const auto s = stored();
    EXPECT_EQ(s.printType, QStringLiteral("custom"));
    EXPECT_DOUBLE_EQ(s.textScale, 1.0);
    // An edit of another field saves the whole record again. If the reset had left the typed 2.5
    // in place, it would come back with this save.
    c->setHolder(Holder::width, QStringLiteral("10"));
    c->flush();
    EXPECT_DOUBLE_EQ(stored().textScale, 1.0) << "the next save keeps 1.0, not the old typed scale";
}

TEST_F(ControllerTest, TagsOfTheStoredRecords)
{
    // Tags are gathered from the boxes on each call, so the records added below show up without a
    // controller.
    EXPECT_TRUE(Ctl::allTags().isEmpty());
    auto item = std::make_shared<Item>();
    item->itemName = QStringLiteral("چای");
    item->tags = QStringList{"گرم", "ویژه"};
    YurnBoxes::getItem().put(yurn::Key("i1"), item);
    auto raw = std::make_shared<RawWare>();
    raw->wareName = QStringLiteral("شکر");
    raw->tags = QStringList{"ویژه", "خشک"};
    YurnBoxes::getRawWare().put(yurn::Key("r1"), raw);
    // Items come before raw wares, and a tag is listed where it is first met: "ویژه" is in both
    // records but appears once.
    EXPECT_EQ(Ctl::allTags(), (QStringList{"گرم", "ویژه", "خشک"}));
    // A missing tag is added at the end and a present one is taken out; the rest keep their order.
    EXPECT_EQ(Ctl::toggledTag({"a"}, "b"), (QStringList{"a", "b"}));
    EXPECT_EQ(Ctl::toggledTag({"a", "b"}, "a"), (QStringList{"b"}));
}

TEST_F(ControllerTest, PdfIsOpenedThroughTheOpener)
{
    auto c = controller({ware("w1"), ware("w2")});
    QList<Ware> given;
    WareListContext seen;
    // Runs on the worker thread and writes to the test's locals. Reading them is left until
    // finished has arrived, so the two threads do not touch them at the same time.
    c->setPdfGenerator([&](const WareListContext &context, const QList<Ware> &wares) {
        given = wares;
        seen = context;
        return writePdf(context, wares);
    });
    // Created before the run starts so that the signal cannot be missed.
    QSignalSpy spy(c.get(), &Ctl::finished);
    ASSERT_TRUE(c->runPdf(Ctl::PdfAction::open));
    const auto path = waitFinished(*c, spy);
    ASSERT_TRUE(path);
    EXPECT_EQ(opened, QStringList{*path});
    EXPECT_EQ(given.size(), 2);
    EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("custom_ware_list.pdf"));
    // A PDF goes to the documents folder under its settled name, unlike pictures, which go to a
    // temporary folder. The date is taken from the app's own clock.
    EXPECT_EQ(seen.outputFolder, *Address::documentsDirectory());
    EXPECT_EQ(seen.today, Clock::now().date());
}

TEST_F(ControllerTest, SecondPressWhileBusyIsIgnored)
{
    auto c = controller({ware("w1")});
    // Atomic because the worker and the test thread use both variables while the generator is
    // still running.
    std::atomic<int> calls = 0;
    std::atomic<bool> release = false;
    c->setPdfGenerator([&](const WareListContext &context, const QList<Ware> &wares) {
        ++calls;
        // Keeps the worker inside the generator until the test has made its further attempts, so
        // being busy does not depend on timing.
        while (!release)
            QThread::msleep(5);
        return writePdf(context, wares);
    });
    QSignalSpy spy(c.get(), &Ctl::finished);
    // EXPECT and not ASSERT up to the release: returning early would leave the worker spinning on
    // a local that no longer exists.
    EXPECT_TRUE(c->runPdf(Ctl::PdfAction::open));
    EXPECT_TRUE(c->isBusy());
    EXPECT_FALSE(c->runPdf(Ctl::PdfAction::open));
    // Pictures and PDFs share one busy state, so a running PDF refuses a picture as well.
    EXPECT_FALSE(c->runSocial(SocialFormat::Post));
    release = true;
    waitFinished(*c, spy);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(c->isBusy());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ControllerTest, NoWareLeftMakesNoFile)
{
    auto c = controller({ware("w1", "a")});
    // A tag that no ware carries empties the output while the controller still holds a ware.
    c->setSelectedTags({"nothing"});
    bool called = false;
    c->setPdfGenerator([&](const WareListContext &context, const QList<Ware> &wares) {
        called = true;
        return writePdf(context, wares);
    });
    QSignalSpy spy(c.get(), &Ctl::finished);
    c->runPdf(Ctl::PdfAction::open);
    // The run still ends with finished, with an empty path, so whoever waits for it is released.
    // The generator is not called at all.
    EXPECT_EQ(waitFinished(*c, spy), std::nullopt);
    EXPECT_FALSE(called);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(snackTexts().contains(Ctl::noWaresText));
}

TEST_F(ControllerTest, FailedGenerationIsReportedAndNothingOpens)
{
    auto c = controller({ware("w1")});
    c->setPdfGenerator([](const WareListContext &, const QList<Ware> &) -> WareListOutcome {
        // Thrown on the worker thread. The controller has to catch it there and turn it into a
        // message and an ordinary finished signal with an empty path.
        throw std::runtime_error("disk on fire");
    });
    QSignalSpy spy(c.get(), &Ctl::finished);
    c->runPdf(Ctl::PdfAction::preview);
    QSignalSpy preview(c.get(), &Ctl::previewRequested);
    EXPECT_EQ(waitFinished(*c, spy), std::nullopt);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(preview.isEmpty());
    EXPECT_TRUE(snackTexts().contains(Ctl::pdfErrorTitle));
}

TEST_F(ControllerTest, ShareCopiesIntoTheChosenFolderReplacing)
{
    auto c = controller({ware("w1")});
    c->setPdfGenerator([](const WareListContext &context, const QList<Ware> &wares) { return writePdf(context, wares); });
    const QString folder = dir.filePath(QStringLiteral("chosen"));
    QDir().mkpath(folder);
    // A file of the same name lies in the chosen folder beforehand, because QFile::copy does not
    // overwrite and sharing has to replace it.
    QFile old(QDir(folder).filePath(QStringLiteral("custom_ware_list.pdf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    std::optional<QString> answer = folder;
    // The chooser reads answer by reference, so changing that variable steers the later shares.
    // nullopt stands for a cancelled choice.
    c->setFolderChooser([&](std::function<void(std::optional<QString>)> done) { done(answer); });
    QSignalSpy spy(c.get(), &Ctl::finished);
    QSignalSpy sharedSpy(c.get(), &Ctl::shared);
    c->runPdf(Ctl::PdfAction::share);
    waitFinished(*c, spy);
    ASSERT_EQ(sharedSpy.size(), 1);
    QFile copy(QDir(folder).filePath(QStringLiteral("custom_ware_list.pdf")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("%PDF")) << "the old file was replaced";
    // The saved file is named as it lies on disk, its path isolated in the Persian sentence.
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل در این مسیر ذخیره شد: ")
                                      + BidiText::path(QDir(folder).filePath(QStringLiteral("custom_ware_list.pdf")))))
        << snackTexts().join("|").toStdString();

    // The folder does not exist, so the copy fails. finished still arrives, since the PDF itself
    // was made, but shared keeps its count of 1.
    answer = dir.filePath(QStringLiteral("missing/deeper"));
    c->runPdf(Ctl::PdfAction::share);
    waitFinished(*c, spy);
    EXPECT_EQ(sharedSpy.size(), 1) << "a failed copy is not reported as done";
    EXPECT_TRUE(snackTexts().contains(Ctl::copyFailedTitle));

    answer = std::nullopt; // cancelled: nothing more
    const int shown = snackTexts().size();
    c->runPdf(Ctl::PdfAction::share);
    waitFinished(*c, spy);
    EXPECT_EQ(snackTexts().size(), shown);
}

TEST_F(ControllerTest, PreviewIsRequestedWithTheFile)
{
    auto c = controller({ware("w1")});
    c->setPdfGenerator([](const WareListContext &context, const QList<Ware> &wares) { return writePdf(context, wares); });
    QSignalSpy spy(c.get(), &Ctl::finished);
    QSignalSpy preview(c.get(), &Ctl::previewRequested);
    c->runPdf(Ctl::PdfAction::preview);
    const auto path = waitFinished(*c, spy);
    ASSERT_EQ(preview.size(), 1);
    // A preview hands over the same path that finished reports and leaves the opener alone;
    // showing the file is up to the receiver.
    EXPECT_EQ(preview.front().at(0).toString(), *path);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ControllerTest, SocialPicturesAndTheirFailure)
{
    auto c = controller({ware("w1", "b"), ware("w2", "a")});
    // The social template offers two picture formats in place of the three PDF actions.
    c->change([](PrintSettingsFields &f) { f.printType = QStringLiteral("social"); });
    EXPECT_EQ(c->outputLabels(), (QStringList{"دانلود پست", "دانلود استوری"}));
    // Starts as Post so that finding Story afterwards proves the requested format reached the
    // generator.
    SocialFormat asked = SocialFormat::Post;
    c->setSocialGenerator([&](const WareListContext &context, const QList<Ware> &, SocialFormat format) {
        asked = format;
        WareListOutcome outcome;
        outcome.filePath = QDir(context.tempFolder).filePath(QStringLiteral("social_story_test.png"));
        QFile f(outcome.filePath);
        // ok needs both an opened file and three bytes written; a file that was merely created
        // does not count as success.
        outcome.ok = f.open(QIODevice::WriteOnly) && f.write("png") == 3;
        return outcome;
    });
    QSignalSpy spy(c.get(), &Ctl::finished);
    c->runSocial(SocialFormat::Story);
    const auto path = waitFinished(*c, spy);
    ASSERT_TRUE(path);
    EXPECT_EQ(asked, SocialFormat::Story);
    EXPECT_EQ(opened, QStringList{*path});
    QFile::remove(*path);

    // A default outcome without a file is reported as a failure. Nothing is opened, so the count
    // stays at the one picture from before.
    c->setSocialGenerator([](const WareListContext &, const QList<Ware> &, SocialFormat) { return WareListOutcome{}; });
    c->runSocial(SocialFormat::Post);
    EXPECT_EQ(waitFinished(*c, spy), std::nullopt);
    EXPECT_TRUE(snackTexts().contains(Ctl::socialFailedText));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ControllerTest, RealEntryPointGivesAFileOrAReportedFailure)
{
    auto c = controller({ware("w1"), ware("w2")});
    QSignalSpy spy(c.get(), &Ctl::finished);
    // No generator is set here, so the built-in one runs. Its result may depend on the machine,
    // and both ends are accepted, but a run that yields neither a file nor a message is not.
    c->runPdf(Ctl::PdfAction::open);
    const auto path = waitFinished(*c, spy);
    if (path) {
        EXPECT_TRUE(QFileInfo::exists(*path));
        EXPECT_EQ(opened, QStringList{*path});
    } else {
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(snackTexts().isEmpty()) << "the failure reaches the user";
    }
}

TEST_F(ControllerTest, SettingsArchiveRoundTrip)
{
    auto c = controller();
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    // A real picture on disk, since the archive is to carry the image itself and not just its
    // path.
    QImage(8, 8, QImage::Format_RGB32).save(logo);
    c->change([&](PrintSettingsFields &f) {
        f.printType = QStringLiteral("catalog2");
        f.headerImagePath = logo;
    });
    // Left unsaved on purpose of the check below: 1.4 coming back from the archive shows that the
    // export includes typed values still pending.
    c->setHolder(Holder::textScale, QStringLiteral("1.4"));
    const QString folder = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);
    std::optional<QString> answer = folder;
    c->setFolderChooser([&](std::function<void(std::optional<QString>)> done) { done(answer); });
    c->exportSettingsZip();
    const QString zip = QDir(folder).filePath(QStringLiteral("print_settings_backup.zip"));
    // The chooser answers within the call, so the archive is complete when exportSettingsZip()
    // returns and there is no signal to wait for.
    ASSERT_TRUE(QFileInfo::exists(zip));
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل پشتیبان (همراه تصاویر) ذخیره شد")));

    // Moves the stored record away from the archived one; otherwise the import could do nothing
    // and still pass.
    c->reset();
    EXPECT_EQ(stored().printType, QStringLiteral("custom"));
    c->setZipPicker([&](std::function<void(std::optional<QString>)> done) { done(zip); });
    c->importSettingsZip();
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("تنظیمات و تصاویر با موفقیت بازیابی شد")));
    const auto s = stored();
    EXPECT_EQ(s.printType, QStringLiteral("catalog2"));
    EXPECT_DOUBLE_EQ(s.textScale, 1.4);
    EXPECT_EQ(c->holder(Holder::textScale), QStringLiteral("۱.۴"));
    ASSERT_TRUE(s.headerImagePath);
    EXPECT_NE(*s.headerImagePath, logo) << "the picture is a copy of its own";
    // The copy's name ends in the field's name and the original file name, which keeps pictures of
    // different fields apart.
    EXPECT_TRUE(s.headerImagePath->endsWith(QStringLiteral("_headerImagePath_logo.png")));
    EXPECT_TRUE(QFileInfo::exists(*s.headerImagePath));

    // A file that is no archive must be refused before anything is stored: a message appears and
    // the record restored above stays as it is.
    const QString bad = dir.filePath(QStringLiteral("bad.zip"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip");
    f.close();
    const int before = snackTexts().size();
    c->importSettingsFrom(bad);
    EXPECT_GT(snackTexts().size(), before) << "the user is told";
    EXPECT_EQ(stored().printType, QStringLiteral("catalog2")) << "nothing stored changes";

    answer = std::nullopt; // a cancelled folder choice shows nothing
    const int shown = snackTexts().size();
    c->exportSettingsZip();
    EXPECT_EQ(snackTexts().size(), shown);
}

// A full disk: the save is reported through the error path and nothing is claimed done.
class FullDiskControllerTest : public ControllerTest {
protected:
    // Sets the replacement environment before the base opens the store, so that the store's writes
    // go through it and can be made to fail later.
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        env->skipSync = true;
        yurn::Yurn::instance().setEnv(env);
        ControllerTest::SetUp();
    }
    void TearDown() override
    {
        // The hook goes first, so closing the store in the base teardown can write again. The real
        // environment is put back last because the Yurn instance is shared with the tests that
        // follow.
        env->beforeWrite = nullptr;
        ControllerTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    std::shared_ptr<yurn::test::FaultyEnv> env;
};

TEST_F(FullDiskControllerTest, FailedSaveIsReported)
{
    auto c = controller();
    // Saved while writes still work; this is the record that must survive the failures below.
    c->change([](PrintSettingsFields &f) { f.printType = QStringLiteral("ticket"); });
    // From here a write throws with ENOSPC, the error of a full disk.
    env->beforeWrite = [](const std::string &path) {
        throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    // A chip saves at once and has no return value for the error, so the failure has to reach the
    // user as a message.
    c->toggleOrientation();
    EXPECT_TRUE(snackTexts().contains(Ctl::saveErrorTitle));
    c->setHolder(Holder::fileName, QStringLiteral("x"));
    // flush() hands the error back to its caller, where nullopt would mean the text was saved.
    EXPECT_NE(c->flush(), std::nullopt);
    env->beforeWrite = nullptr;
    EXPECT_EQ(stored().printType, QStringLiteral("ticket")) << "the stored record is the last good one";
}

TEST_F(ControllerTest, OutputsFollowTheShopRecordAndSayWhereTheyWent)
{
    auto shop = std::make_shared<Shop>();
    shop->shopName = QStringLiteral("کافه اول");
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    // The controller loads while the first shop name is stored, so a copy kept from that moment
    // would show up as the wrong name below.
    auto c = controller({ware("w1")});
    WareListContext seen;
    c->setPdfGenerator([&](const WareListContext &context, const QList<Ware> &wares) {
        seen = context;
        WareListOutcome outcome = writePdf(context, wares);
        outcome.warnings = QStringList{QStringLiteral("سریال «x» به صورت متن چاپ شد")};
        return outcome;
    });

    // The shop details are edited while the screen is open (its own button leads there).
    auto renamed = std::make_shared<Shop>(*shop);
    // Changed on a copy and then put under the same key, so the edit reaches the controller
    // through the box and not through a shared object.
    renamed->shopName = QStringLiteral("کافه دوم");
    renamed->phoneNumber = QStringLiteral("021-555");
    YurnBoxes::getShopInfo().put(std::int64_t(0), renamed);

    QSignalSpy spy(c.get(), &Ctl::finished);
    QSignalSpy ready(c.get(), &Ctl::outputReady);
    c->runPdf(Ctl::PdfAction::open);
    const auto path = waitFinished(*c, spy);
    ASSERT_TRUE(path);
    // The shop is read when the output starts, not when the screen opens.
    EXPECT_EQ(seen.shop.shopName, QStringLiteral("کافه دوم"));
    EXPECT_EQ(seen.shop.phoneNumber, QStringLiteral("021-555"));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.front().at(0).toString(), *path);
    // The generator's warnings travel with the path in outputReady, so a file that was made with a
    // compromise is still reported as ready.
    EXPECT_EQ(ready.front().at(1).toStringList(), QStringList{QStringLiteral("سریال «x» به صورت متن چاپ شد")});
}

TEST_F(ControllerTest, PassingFilesGoToAPrivateFolderUnderFreshNames)
{
    auto c = controller({ware("w1")});
    c->change([](PrintSettingsFields &f) { f.printType = QStringLiteral("social"); });
    QStringList folders;
    c->setSocialGenerator([&](const WareListContext &context, const QList<Ware> &, SocialFormat) {
        folders << context.tempFolder;
        WareListOutcome outcome;
        // Both runs use the same file name, so the folder alone keeps the second picture from
        // replacing the first.
        outcome.filePath = QDir(context.tempFolder).filePath(QStringLiteral("social_export_post.png"));
        QFile f(outcome.filePath);
        outcome.ok = f.open(QIODevice::WriteOnly) && f.write("png") == 3;
        return outcome;
    });
    QSignalSpy spy(c.get(), &Ctl::finished);
    for (int i = 0; i < 2; ++i) {
        c->runSocial(SocialFormat::Post);
        // The first run has to end before the next begins, because a press while busy is ignored
        // and would add no folder.
        ASSERT_TRUE(waitFinished(*c, spy));
    }
    ASSERT_EQ(folders.size(), 2);
    EXPECT_NE(folders[0], folders[1]) << "each picture gets a folder of its own";
    const std::optional<QString> own = Address::privateTempDirectory();
    ASSERT_TRUE(own);
    for (const QString &folder : folders) {
        // Compares the parent folders by canonical path, since the temporary directory may itself
        // be reached through a link and be spelled in two ways.
        EXPECT_EQ(QFileInfo(QFileInfo(folder).absolutePath()).canonicalFilePath(), QFileInfo(*own).canonicalFilePath());
    }
    // Masks out the owner's bits and expects nothing to remain: no read, write or execute right
    // for group or others.
    EXPECT_EQ(QFile::permissions(*own) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                                          | QFile::ExeGroup | QFile::ExeOther),
              QFileDevice::Permissions())
        << "only its owner reads the folder";

    // A link planted where the folder should be is not followed.
    const QString planted = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(planted);
    // The real folder has to go first so that the link can take its name.
    QDir(*own).removeRecursively();
    ASSERT_TRUE(QFile::link(planted, *own));
    // The answer is nullopt and not the link's target, so callers must be ready to get no folder.
    EXPECT_EQ(Address::privateTempDirectory(), std::nullopt);
    // Removes the link itself and not the folder it points to, so that later calls can create the
    // real folder again.
    QFile::remove(*own);
}
