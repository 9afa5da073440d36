// The category screens, the selector sheet, the custom order screen and the barcode
// scanner, driven offscreen by keys and clicks over a real store.
#include <QPointer>
#include <QClipboard>
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cerrno>

#include "../../yurn/engine_test_support.h"
#include "../shell_fixture.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "common/category/category_selector_rows.h"
#include "common/category/modern_category_selector.h"
#include "common/scanner/barcode_scanner_screen.h"
#include "common/scanner/frame_decoder.h"
#include "common/widgets/action_button.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_float_action_button.h"
#include "models/item.h"
#include "painted_text.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/category_management_screen/category_management_screen.h"
#include "screens/category_management_screen/category_rows_model.h"
#include "screens/items_screen/sort_item/sort_item_model.h"
#include "screens/items_screen/sort_item/sort_item_screen.h"
#include "services/yurn_boxes.h"

namespace {

std::shared_ptr<Item> makeItem(const QString &id, const QString &category)
{
    auto i = std::make_shared<Item>();
    i->itemId = id;
    i->itemName = QStringLiteral("item ") + id;
    i->category = category;
    return i;
}

void putItem(const std::shared_ptr<Item> &item) { YurnBoxes::getItem().put(yurn::Key(item->itemId.toStdString()), item); }
std::shared_ptr<Item> storedItem(const QString &id) { return YurnBoxes::getItem().get(yurn::Key(id.toStdString())); }

QStringList rowNames(const QAbstractItemModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

// Types text key by key, Persian letters included (keyClicks takes Latin-1 only).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

template <class T>
T *topDialog()
{
    T *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found = t;
    return found;
}

class CategoryScreensTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        YurnBoxes::getItemCategoriesBox().clear();
        YurnBoxes::getRawWareCategoriesBox().clear();
    }
    void TearDown() override
    {
        CategoryEditor::setFilePicker({});
        CategoryEditor::setCompressor({});
        BarcodeScannerScreen::setFilePicker({});
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &host && w->isVisible())
                w->close();
        ShellTest::TearDown();
    }
    WareProvider &ware() { return AppProviders::ware(); }
};

} // namespace

// ---- category management

TEST_F(CategoryScreensTest, AddRefuseAndDeleteThroughTheEditor)
{
    putItem(makeItem("1", "کیک"));
    auto *screen = open<CategoryManagementScreen>(QStringLiteral("/CategoryManagementScreen"));
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isRaw());
    EXPECT_TRUE(screen->emptyText()->isVisible());

    // A new group by the floating button; Enter saves.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    CategoryEditor *editor = screen->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("دسته جدید"));
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    EXPECT_EQ(editor->nameError()->text(), QStringLiteral("نام را وارد کنید"));
    typeText(editor->nameField(), QStringLiteral("  کیک "));
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    testing_store::drainEvents();
    EXPECT_TRUE(ware().findCategory(QStringLiteral("کیک"), false));
    EXPECT_EQ(rowNames(screen->rowsModel()), QStringList{QStringLiteral("کیک")});
    EXPECT_FALSE(screen->emptyText()->isVisible());

    // "همه" and a taken name are refused with one message; the editor stays.
    for (const QString &name : {QStringLiteral("همه"), QStringLiteral("کیک")}) {
        snacks.clear();
        editor = screen->edit(std::nullopt);
        typeText(editor->nameField(), name);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        EXPECT_EQ(snackTexts(), QStringList{QStringLiteral("این نام قبلاً ثبت شده یا معتبر نیست.")}) << name.toStdString();
        EXPECT_TRUE(editor->isVisible());
        editor->reject();
    }

    // Deleting the used group says what holds it at once, without a question first.
    const QString inUse = QStringLiteral("ابتدا این مورد را از موارد مرتبط حذف کنید. ۱ آیتم از این گروه استفاده می‌کنند.");
    snacks.clear();
    editor = screen->edit(screen->rowsModel()->at(0));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("ویرایش دسته"));
    QTest::mouseClick(editor->removeButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(editor->findChild<CustomAlert *>(QStringLiteral("removeQuestion"))) << "asked before saying what blocks it";
    EXPECT_EQ(snackTexts(), QStringList{inUse});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(ware().findCategory(QStringLiteral("کیک"), false));

    // An item that takes the group while the question is open: "بله" closes the question
    // and the refusal says how many items hold it.
    YurnBoxes::getItem().deleteKey(yurn::Key("1"));
    snacks.clear();
    QTest::mouseClick(editor->removeButton(), Qt::LeftButton);
    QPointer<CustomAlert> question = editor->findChild<CustomAlert *>(QStringLiteral("removeQuestion"));
    ASSERT_TRUE(question);
    putItem(makeItem("1", "کیک"));
    QTest::mouseClick(question->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(!question || !question->isVisible()) << "the question stays open after the refusal";
    EXPECT_EQ(snackTexts(), QStringList{inUse});
    EXPECT_TRUE(ware().findCategory(QStringLiteral("کیک"), false));

    // Once no item names it, it goes.
    YurnBoxes::getItem().deleteKey(yurn::Key("1"));
    editor->remove(true);
    testing_store::drainEvents();
    EXPECT_FALSE(ware().findCategory(QStringLiteral("کیک"), false));
    EXPECT_TRUE(screen->emptyText()->isVisible());
}

// A name pasted past the 50-letter limit keeps its first letters and says so, whether
// pasted with the keys or from the field's menu; a letter typed at the limit is refused.
TEST_F(CategoryScreensTest, ANamePastedPastItsLimitSaysWhatWasKept)
{
    auto *screen = open<CategoryManagementScreen>(QStringLiteral("/CategoryManagementScreen"));
    ASSERT_TRUE(screen);
    CategoryEditor *editor = screen->edit(std::nullopt);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    QLineEdit *name = editor->nameField();
    const QString pasted = QString(80, QChar(0x0628));
    const auto reason = [&] {
        auto *line = editor->findChild<QLabel *>(QStringLiteral("limitNote"));
        return line && line->isVisible() ? line->text() : QString();
    };
    QApplication::clipboard()->setText(pasted);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), pasted.left(50));
    EXPECT_EQ(reason(), QStringLiteral("این فیلد حداکثر ۵۰ نویسه می‌گیرد؛ فقط ۵۰ نویسهٔ اول متن افزوده‌شده گذاشته شد"));

    // At the limit a typed letter is refused with its own reason.
    QTest::keyClick(name, Qt::Key_A);
    EXPECT_EQ(name->text(), pasted.left(50));
    EXPECT_EQ(reason(), QStringLiteral("این فیلد حداکثر ۵۰ نویسه می‌گیرد؛ آنچه نوشته شده نگه داشته شد"));

    // Ten letters kept, the rest pasted after them.
    name->clear();
    typeText(name, QStringLiteral("کیک شکلات"));
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text().size(), 50);
    EXPECT_EQ(reason(), QStringLiteral("این فیلد حداکثر ۵۰ نویسه می‌گیرد؛ فقط ۴۱ نویسهٔ اول متن افزوده‌شده گذاشته شد"));
    editor->reject();
}

TEST_F(CategoryScreensTest, SectionsDragAndSortMode)
{
    for (const char *n : {"b", "a", "c"})
        ware().addGroup(QString::fromLatin1(n), false);
    ware().updateTagList({QStringLiteral("t1"), QStringLiteral("t2")}, false);
    auto *screen = open<CategoryManagementScreen>(QStringLiteral("/CategoryManagementScreen"), QVariant(false));
    ASSERT_TRUE(screen);
    EXPECT_EQ(rowNames(screen->rowsModel()), (QStringList{"b", "a", "c"}));

    // A drag of "b" below "c": Qt names row 3.
    ASSERT_TRUE(screen->rowsModel()->moveRows(QModelIndex(), 0, 1, QModelIndex(), 3));
    testing_store::drainEvents();
    EXPECT_EQ(rowNames(screen->rowsModel()), (QStringList{"a", "c", "b"}));
    // Ctrl+Up on the last row.
    screen->rowsView()->setFocus();
    screen->rowsView()->setCurrentIndex(screen->rowsModel()->index(2, 0));
    QTest::keyClick(screen->rowsView(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rowNames(screen->rowsModel()), (QStringList{"a", "b", "c"}));

    // The tags section, and its floating button makes a tag.
    QTest::mouseClick(screen->sectionChoice()->button(1), Qt::LeftButton);
    EXPECT_TRUE(screen->showTags());
    EXPECT_EQ(rowNames(screen->rowsModel()), (QStringList{"t1", "t2"}));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->editor());
    EXPECT_EQ(screen->editor()->windowTitle(), QStringLiteral("تگ جدید"));
    typeText(screen->editor()->nameField(), QStringLiteral("t0"));
    QTest::keyClick(screen->editor()->nameField(), Qt::Key_Return);
    testing_store::drainEvents();
    EXPECT_EQ(rowNames(screen->rowsModel()), (QStringList{"t1", "t2", "t0"}));

    // Sort mode "name" reorders only the category bar.
    screen->sortChoice()->setCurrentIndex(1);
    emit screen->sortChoice()->activated(1);
    QTest::mouseClick(screen->displayChoice()->button(1), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_EQ(ware().getSortMode(false), QStringLiteral("name"));
    EXPECT_EQ(ware().getDisplayMode(false), QStringLiteral("image"));
    EXPECT_EQ(rowNames(screen->rowsModel()), (QStringList{"t1", "t2", "t0"}));
    QStringList slider;
    for (const Category &c : ware().getSliderCategories(false))
        slider << c.name;
    EXPECT_EQ(slider, (QStringList{"t0", "t1", "t2", "a", "b", "c"}));
}

TEST_F(CategoryScreensTest, EditorPictureAndCancel)
{
    ware().addGroup(QStringLiteral("g"), false);
    auto *screen = open<CategoryManagementScreen>(QStringLiteral("/CategoryManagementScreen"));
    ASSERT_TRUE(screen);
    CategoryEditor::setFilePicker([](QWidget *, auto done) { done(QStringLiteral("/picked/cake.jpg")); });
    CategoryEditor::setCompressor([](QWidget *, const QString &path, auto done) {
        EXPECT_EQ(path, QStringLiteral("/picked/cake.jpg"));
        done(QStringLiteral("/images/resized-cake.jpg"));
    });
    CategoryEditor *editor = screen->edit(screen->rowsModel()->at(0));
    QTest::mouseClick(editor->pickButton(), Qt::LeftButton);
    EXPECT_EQ(editor->imagePath(), QStringLiteral("/images/resized-cake.jpg"));
    EXPECT_FALSE(editor->clearImageButton()->isHidden());
    // Escape leaves the record as it was.
    QTest::keyClick(editor, Qt::Key_Escape);
    testing_store::drainEvents();
    EXPECT_FALSE(ware().findCategory(QStringLiteral("g"), false)->imagePath);

    editor = screen->edit(screen->rowsModel()->at(0));
    QTest::mouseClick(editor->pickButton(), Qt::LeftButton);
    editor->descriptionField()->setPlainText(QStringLiteral(" شیرینی "));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    testing_store::drainEvents();
    const auto stored = ware().findCategory(QStringLiteral("g"), false);
    EXPECT_EQ(stored->imagePath, QStringLiteral("/images/resized-cake.jpg"));
    EXPECT_EQ(stored->description, QStringLiteral("شیرینی"));
    EXPECT_EQ(stored->sortOrder, 0);
}

// ---- the category selector

TEST_F(CategoryScreensTest, SelectorSheetPicksAndAdds)
{
    ware().addGroup(QStringLiteral("Cake"), false);
    ware().addGroup(QStringLiteral("Tea"), false);
    ware().updateSelectedGroup(WareProvider::allGroups, false);
    QWidget window;
    window.resize(400, 800);
    auto *field = new ModernCategorySelector(false, &window);
    window.show();
    QSignalSpy changed(field, &ModernCategorySelector::selectedChanged);
    EXPECT_EQ(field->valueLabel()->text(), QStringLiteral("همه"));

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    CategorySelectorSheet *sheet = field->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_LE(sheet->width(), 400);
    EXPECT_EQ(sheet->rowTexts(), (QStringList{"Cake", "Tea"}));
    typeText(sheet->searchField(), QStringLiteral("CAKE"));
    EXPECT_EQ(sheet->rowTexts(), QStringList{QStringLiteral("Cake")}); // no add row
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    testing_store::drainEvents();
    EXPECT_EQ(field->selected(), QStringLiteral("Cake"));
    EXPECT_EQ(field->valueLabel()->text(), QStringLiteral("Cake"));
    EXPECT_EQ(changed.count(), 1);

    sheet = field->openSheet();
    typeText(sheet->searchField(), QStringLiteral(" x "));
    EXPECT_EQ(sheet->rowTexts().first(), QStringLiteral("افزودن \"x\" به عنوان دسته جدید"));
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    testing_store::drainEvents();
    EXPECT_TRUE(ware().findCategory(QStringLiteral("x"), false));
    EXPECT_EQ(field->selected(), QStringLiteral("x"));

    // Escape closes without a change; "همه" is never offered as a new group.
    sheet = field->openSheet();
    typeText(sheet->searchField(), QStringLiteral("همه"));
    EXPECT_TRUE(sheet->rowTexts().isEmpty());
    QTest::keyClick(sheet->searchField(), Qt::Key_Escape);
    testing_store::drainEvents();
    EXPECT_EQ(field->selected(), QStringLiteral("x"));

    field->setSelected(QStringLiteral("Tea"));
    EXPECT_EQ(ware().selectedItemGroup, QStringLiteral("Tea"));
    EXPECT_EQ(changed.count(), 3);
}

// A typed name reads as typed in the sheet's rows, in the add row's Persian line too: "Mocha!"
// keeps its "!" after its letters, "(Tea)" its brackets round it.
TEST_F(CategoryScreensTest, SelectorSheetShowsTypedNamesAsTyped)
{
    ware().addGroup(QStringLiteral("Tea (Iced)!"), false);
    QWidget window;
    window.resize(400, 800);
    auto *field = new ModernCategorySelector(false, &window);
    window.show();
    CategorySelectorSheet *sheet = field->openSheet();
    ASSERT_TRUE(sheet);
    const auto rowLines = [&](int row) {
        QListWidget *list = sheet->list();
        return painted_text::lines(list->viewport(), list->visualItemRect(list->item(row)));
    };
    EXPECT_EQ(rowLines(0), QStringList{QStringLiteral("Tea (Iced)!")});
    for (const QString &typed : {QStringLiteral("Mocha!"), QStringLiteral("(Tea)"), QStringLiteral("Café 2")}) {
        SCOPED_TRACE(typed.toStdString());
        sheet->searchField()->clear();
        typeText(sheet->searchField(), typed);
        ASSERT_EQ(sheet->rowTexts().first(), BidiText::withoutControls(CategorySelectorRows::addText(typed)));
        const QStringList lines = rowLines(0);
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines.first().contains(QLatin1Char('"') + typed + QLatin1Char('"'))) << lines.first().toStdString();
    }
    sheet->reject();
}

// A name typed into the sheet becomes a group's key in the store, which holds keys of at
// most 255 bytes: 500 typed characters once ended the program. The field keeps the first
// 50 and the group is made under them.
TEST_F(CategoryScreensTest, SelectorSheetKeepsANewNameWithinTheLongestOne)
{
    QWidget window;
    window.resize(400, 800);
    auto *field = new ModernCategorySelector(true, &window);
    window.show();
    CategorySelectorSheet *sheet = field->openSheet();
    const QString typed = QString(100, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("قهوه "));
    typeText(sheet->searchField(), typed);
    EXPECT_EQ(sheet->searchField()->text(), typed.left(Category::maxNameLength));
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    testing_store::drainEvents();
    const QString kept = typed.left(Category::maxNameLength).trimmed();
    EXPECT_TRUE(ware().findCategory(kept, true));
    EXPECT_EQ(field->selected(), kept);
}

// ---- the custom order screen

TEST_F(CategoryScreensTest, CustomOrderScreenSavesTheGroupsAndCloses)
{
    putItem(makeItem("a", "x"));
    putItem(makeItem("b", "y"));
    putItem(makeItem("c", ""));
    QList<Item> items;
    for (const auto &i : YurnBoxes::getItem().values())
        items << *i;
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<SortItemScreen>(QStringLiteral("/sort-ware-screen"), QVariant::fromValue(items));
    ASSERT_TRUE(screen);
    EXPECT_EQ(rowNames(screen->model()), (QStringList{"item a", "item b", "item c"}));

    QTest::mouseClick(screen->groupedButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->state().isGrouped());
    EXPECT_EQ(rowNames(screen->model()), (QStringList{"x", "y", "بدون دسته"}));
    ASSERT_TRUE(screen->model()->moveRows(QModelIndex(), 1, 1, QModelIndex(), 0)); // "y" to the top
    EXPECT_EQ(rowNames(screen->model()), (QStringList{"y", "x", "بدون دسته"}));
    EXPECT_FALSE(storedItem("b")->groupIndex.has_value()); // nothing written yet

    const int depth = nav->depth();
    QTest::keyClick(screen, Qt::Key_S, Qt::ControlModifier);
    testing_store::drainEvents();
    EXPECT_EQ(storedItem("b")->groupIndex, 0);
    EXPECT_EQ(storedItem("a")->groupIndex, 1);
    EXPECT_EQ(storedItem("c")->groupIndex, 2);
    EXPECT_EQ(nav->depth(), depth - 1);
}

TEST_F(CategoryScreensTest, CustomOrderLeftWithoutSaveWritesNothing)
{
    putItem(makeItem("a", "x"));
    putItem(makeItem("b", "x"));
    QList<Item> items;
    for (const auto &i : YurnBoxes::getItem().values())
        items << *i;
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<SortItemScreen>(QStringLiteral("/sort-ware-screen"), QVariant::fromValue(items));
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->groupedButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->model()->canDrag()); // one group only
    QTest::mouseClick(screen->groupedButton(), Qt::LeftButton);
    screen->view()->setFocus();
    screen->view()->setCurrentIndex(screen->model()->index(1, 0));
    QTest::keyClick(screen->view(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rowNames(screen->model()), (QStringList{"item b", "item a"}));
    QTest::keyClick(screen, Qt::Key_Escape);
    testing_store::drainEvents();
    EXPECT_FALSE(storedItem("a")->sortIndex.has_value());
    EXPECT_FALSE(storedItem("b")->sortIndex.has_value());
}

// ---- the barcode scanner

namespace {

QImage qrPicture(const std::string &text)
{
    const ZXing::BitMatrix m = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text, 240, 240);
    QImage image(m.width(), m.height(), QImage::Format_RGB888);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            image.setPixel(x, y, m.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

} // namespace

TEST_F(CategoryScreensTest, ScannerReadsAFrameOnce)
{
    BarcodeScannerScreen screen;
    screen.resize(400, 800);
    screen.show();
    QSignalSpy finished(&screen, &BarcodeScannerScreen::finished);
    if (!screen.hasCamera()) {
        EXPECT_TRUE(screen.showsError());
        EXPECT_EQ(screen.errorTitle()->text(), QStringLiteral("خطا در دسترسی به دوربین"));
    }
    EXPECT_FALSE(screen.torchOn());
    QTest::mouseClick(screen.torchButton(), Qt::LeftButton);
    EXPECT_TRUE(screen.torchOn()); // no torch here: only the icon follows

    // Each frame is waited for until it has been read, however long the machine takes:
    // the waits only bound a hang. A frame offered while one is being read is dropped.
    const auto readThrough = [&screen] {
        return QTest::qWaitFor([&screen] { return !screen.decoder()->isBusy(); }, 120000);
    };
    QImage blank(200, 200, QImage::Format_RGB888);
    blank.fill(Qt::white);
    screen.feedFrame(blank);
    ASSERT_TRUE(readThrough());
    testing_store::drainEvents();
    EXPECT_EQ(finished.count(), 0);
    screen.feedFrame(qrPicture("ABC123"));
    EXPECT_TRUE(screen.decoder()->isBusy()) << "the frame was taken";
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished.count() > 0; }, 120000));
    EXPECT_EQ(finished.first().first().value<std::optional<QString>>(), QStringLiteral("ABC123"));
    screen.feedFrame(qrPicture("LATER"));
    EXPECT_FALSE(screen.decoder()->isBusy()) << "nothing is read after the first code";
    ASSERT_TRUE(readThrough());
    testing_store::drainEvents();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(CategoryScreensTest, ScannerReadsAPickedPictureAndBackGivesNothing)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(qrPicture("ABC123").save(png));
    const QString blank = dir.filePath(QStringLiteral("blank.png"));
    QImage white(100, 100, QImage::Format_RGB888);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(blank));

    QString next = blank;
    BarcodeScannerScreen::setFilePicker([&next](QWidget *, auto done) { done(next); });
    std::optional<std::optional<QString>> result;
    QWidget from;
    auto *screen = BarcodeScannerScreen::open(&from, [&](const std::optional<QString> &code) { result = code; });
    QPointer<BarcodeScannerScreen> guard(screen);
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    EXPECT_FALSE(result);
    EXPECT_EQ(screen->fileMessage()->text(), QStringLiteral("بارکدی در تصویر پیدا نشد"));
    next = png;
    QTest::mouseClick(screen->pickButton(), Qt::LeftButton);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QStringLiteral("ABC123"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);

    result.reset();
    screen = BarcodeScannerScreen::open(&from, [&](const std::optional<QString> &code) { result = code; });
    QTest::keyClick(screen, Qt::Key_Escape);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

namespace {

// The category screens over a file layer whose writes fail on demand.
class CategoryScreensFaultTest : public CategoryScreensTest {
protected:
    void SetUp() override
    {
        yurn::Yurn::instance().setEnv(env);
        CategoryScreensTest::SetUp();
    }
    void TearDown() override
    {
        env->beforeWrite = nullptr;
        UserMessages::setDetailedSnackSink({});
        CategoryScreensTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    std::shared_ptr<yurn::test::FaultyEnv> env = std::make_shared<yurn::test::FaultyEnv>();
};

} // namespace

// A group of 1,500 items renamed in the editor while the disk fills after the first
// batch: the person reads how many items moved and how many did not (never "ذخیره انجام
// نشد"), the editor stays open, and saving again finishes the rename.
TEST_F(CategoryScreensFaultTest, ARenameCutByAFullDiskSaysWhatMovedAndSavingAgainFinishesIt)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> items;
    for (int i = 0; i < 1500; ++i) {
        auto item = makeItem(QStringLiteral("i%1").arg(i), QStringLiteral("old"));
        items.emplace_back(item->itemId.toStdString(), item);
    }
    YurnBoxes::getItem().putAll(items);
    ASSERT_TRUE(ware().saveCategory(Category(QStringLiteral("old")), false));
    QStringList details;
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType t) {
        snacks.append({m, t});
        details << detail;
    });
    auto *screen = open<CategoryManagementScreen>(QStringLiteral("/CategoryManagementScreen"));
    ASSERT_TRUE(screen);
    CategoryEditor *editor = screen->edit(screen->rowsModel()->at(0));
    ASSERT_TRUE(editor);
    QTest::keyClick(editor->nameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor->nameField(), Qt::Key_Backspace);
    typeText(editor->nameField(), QStringLiteral("new"));
    int writes = 0;
    env->beforeWrite = [&writes](const std::string &path) {
        if (path.find("item_db") != std::string::npos && ++writes > 1)
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    testing_store::drainEvents();
    env->beforeWrite = nullptr;
    ASSERT_EQ(snacks.size(), 1) << snackTexts().join(u'|').toStdString();
    EXPECT_EQ(snackTexts()[0], QStringLiteral("تغییر نام دسته «\u2068old\u2069» به «\u2068new\u2069» نیمه‌کاره ماند"));
    EXPECT_TRUE(details[0].startsWith(QStringLiteral("%1 از %2 آیتم به دسته «\u2068new\u2069» رفت و ۵۰۰ آیتم هنوز در دسته «\u2068old\u2069» است.").arg(utils::showCount(1000), utils::showCount(1500))))
        << details[0].toStdString();
    EXPECT_TRUE(editor->isVisible()) << "the editor stays for another save";

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(editor->isVisible());
    int moved = 0;
    for (const auto &item : YurnBoxes::getItem().values())
        moved += item->category == QLatin1String("new");
    EXPECT_EQ(moved, 1500);
    EXPECT_EQ(rowNames(screen->rowsModel()), QStringList{QStringLiteral("new")});
}
