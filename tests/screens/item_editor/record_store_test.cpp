// Saving an editor's record: pictures copied by name into the picture folder, removed
// ones deleted only after the save and only when no record names them, tags registered.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../../services/test_store.h"
#include "models/category.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/items_screen/services/record_form.h"
#include "screens/items_screen/services/record_store.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

// Saves editor forms through RecordStore into the test store and a picture folder on disk, then
// checks the records and the files left behind. Source pictures are small files written by pick
// into a temporary directory; a save copies them into folder, and the record refers to them by
// bare file name. Each save gets the edited form, the form as opened and the previous record, or
// an empty form and no record for a new one. Tests of later edits save first, reopen the result
// through fromItem or fromWare and save again.
class RecordStoreTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_TRUE(picked.isValid());
        folder = *Address::itemsImage();
    }
    // The bytes are no real picture, which is enough because these tests look at names and
    // contents only. The file is closed when f goes out of scope, so its bytes are written before
    // the path is used.
    QString pick(const QString &name, const QByteArray &bytes)
    {
        const QString path = picked.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    bool inFolder(const QString &name) const { return QFile::exists(QDir(folder).filePath(name)); }

    QTemporaryDir picked;
    QString folder;
};

} // namespace

TEST_F(RecordStoreTest, TwoPicturesFirstMain)
{
    RecordForm form;
    form.name = QStringLiteral("کیک");
    const QString a = pick(QStringLiteral("a.jpg"), "A");
    const QString b = pick(QStringLiteral("b.jpg"), "B");
    form.images = {a, b};
    form.mainImage = a;
    const Item item = RecordStore::saveItem(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    // The form held full paths, while the record holds bare names in the same order.
    EXPECT_EQ(item.images.value_or(QStringList()), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(item.imagePath.value_or(QString()), QStringLiteral("a.jpg"));
    EXPECT_TRUE(inFolder(QStringLiteral("a.jpg")));
    EXPECT_TRUE(inFolder(QStringLiteral("b.jpg")));
    // Read back from the box as well, since the returned item alone would not prove that it was
    // stored.
    const auto stored = YurnBoxes::getItem().get(yurn::Key(item.itemId.toStdString()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->imagePath.value_or(QString()), QStringLiteral("a.jpg"));
}

TEST_F(RecordStoreTest, SameNameOtherPictureGetsItsOwnFile)
{
    RecordForm first;
    first.name = QStringLiteral("x");
    first.images = {pick(QStringLiteral("photo.jpg"), "one")};
    first.mainImage = first.images.first();
    RecordStore::saveItem(first, RecordForm(), std::nullopt, AppProviders::ware(), folder);

    // A second directory is needed to have another file called photo.jpg with different contents.
    QTemporaryDir other;
    const QString second = other.filePath(QStringLiteral("photo.jpg"));
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("two");
    // Closed before the save so that the copy finds the bytes on disk and not still in the buffer.
    f.close();
    RecordForm form;
    form.name = QStringLiteral("y");
    form.images = {second};
    form.mainImage = second;
    const RawWare w = RecordStore::saveWare(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    // The first photo.jpg came from an item and this one from a ware. Both kinds share the folder,
    // so the clash is settled across them with a numbered name.
    EXPECT_EQ(w.imagePath.value_or(QString()), QStringLiteral("photo-2.jpg"));
    QFile stored(QDir(folder).filePath(QStringLiteral("photo.jpg")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("one"));
}

TEST_F(RecordStoreTest, SavingAgainKeepsStoredPicturesWithoutAnErrorRecord)
{
    RecordForm form;
    form.name = QStringLiteral("کیک");
    form.images = {pick(QStringLiteral("a.jpg"), "A"), pick(QStringLiteral("b.jpg"), "B")};
    // The last picture is made the main one, so a save that fell back to the first would show up
    // as a.jpg below.
    form.mainImage = form.images.last();
    const Item first = RecordStore::saveItem(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    const RawWare ware = RecordStore::saveWare(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    // Emptied after the first saves, so the counts below cover only the repeated ones.
    YurnBoxes::getBugs().clear();

    // Opened again, the editors hold the stored bare names; a save keeps them as they are.
    const RecordForm item = RecordForms::fromItem(first);
    // The same form is passed as edited and as opened, which is a save without any change.
    const Item again = RecordStore::saveItem(item, item, first, AppProviders::ware(), folder);
    const RecordForm raw = RecordForms::fromWare(ware);
    const RawWare wareAgain = RecordStore::saveWare(raw, raw, ware, AppProviders::ware(), folder);
    EXPECT_EQ(again.images, first.images);
    EXPECT_EQ(again.imagePath, std::optional<QString>(QStringLiteral("b.jpg")));
    EXPECT_EQ(wareAgain.images, ware.images);
    EXPECT_EQ(wareAgain.imagePath, ware.imagePath);
    EXPECT_EQ(YurnBoxes::getBugs().length(), 0u) << "no false copy error";
    // A needless second copy of a.jpg would have landed under this name.
    EXPECT_FALSE(inFolder(QStringLiteral("a-2.jpg")));

    // A picture picked from the folder itself is not copied onto itself either.
    RecordForm fromFolder;
    fromFolder.name = QStringLiteral("z");
    // A full path whose file is already in the folder: source and target are the same, so the save
    // keeps the file and stores just its name.
    fromFolder.images = {QDir(folder).filePath(QStringLiteral("a.jpg"))};
    fromFolder.mainImage = fromFolder.images.first();
    const Item z = RecordStore::saveItem(fromFolder, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    EXPECT_EQ(z.imagePath, std::optional<QString>(QStringLiteral("a.jpg")));
    EXPECT_EQ(YurnBoxes::getBugs().length(), 0u);
}

TEST_F(RecordStoreTest, RemovedPictureDeletedOnlyOnSaveAndWhenUnnamed)
{
    RecordForm form;
    form.name = QStringLiteral("a");
    form.images = {pick(QStringLiteral("p.jpg"), "P"), pick(QStringLiteral("q.jpg"), "Q")};
    form.mainImage = form.images.first();
    const Item item = RecordStore::saveItem(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);

    // A raw ware names q.jpg too.
    RecordForm shared;
    shared.name = QStringLiteral("w");
    // The path points into the folder, so the ware refers to the very file the item uses and not
    // to a copy.
    shared.images = {QDir(folder).filePath(QStringLiteral("q.jpg"))};
    RecordStore::saveWare(shared, RecordForm(), std::nullopt, AppProviders::ware(), folder);

    RecordForm edit = RecordForms::fromItem(item);
    // Copied before the changes below, so the save can compare the edited form with the state it
    // was opened in.
    const RecordForm opened = edit;
    edit.images.clear();
    edit.mainImage = std::nullopt;
    // Removing a picture in the form only lists its path here; the file stays until saveItem
    // handles the list.
    edit.removedImages = {QDir(folder).filePath(QStringLiteral("p.jpg")), QDir(folder).filePath(QStringLiteral("q.jpg"))};
    // Left without saving: nothing is deleted.
    EXPECT_TRUE(inFolder(QStringLiteral("p.jpg")));
    const Item saved = RecordStore::saveItem(edit, opened, item, AppProviders::ware(), folder);
    EXPECT_FALSE(saved.images);
    EXPECT_FALSE(saved.imagePath);
    // The item was the only record naming p.jpg, and its saved version no longer does. The names
    // in use therefore have to be judged without the item's old pictures, or the file would stay.
    EXPECT_FALSE(inFolder(QStringLiteral("p.jpg")));
    EXPECT_TRUE(inFolder(QStringLiteral("q.jpg"))); // still named by the raw ware
}

TEST_F(RecordStoreTest, TagsAreRegisteredForTheKind)
{
    RecordForm form;
    form.name = QStringLiteral("a");
    form.tags = {QStringLiteral("گرم"), QStringLiteral(" ")};
    RecordStore::saveWare(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    // The key is "tag:" followed by the tag text. Wares and items have separate boxes, so a tag
    // saved with a ware must not turn up among those for items.
    EXPECT_TRUE(YurnBoxes::getRawWareCategoriesBox().containsKey(yurn::Key(QStringLiteral("tag:گرم").toStdString())));
    EXPECT_FALSE(YurnBoxes::getItemCategoriesBox().containsKey(yurn::Key(QStringLiteral("tag:گرم").toStdString())));
}

TEST_F(RecordStoreTest, SelectedAllGroupStoresNoGroup)
{
    // saveItem has no group argument; the group comes from the provider's selection. The "all"
    // label only means that no group is chosen, so it must not reach the record as a category.
    AppProviders::ware().updateSelectedGroup(QStringLiteral("همه"), false);
    RecordForm form;
    form.name = QStringLiteral("a");
    const Item item = RecordStore::saveItem(form, RecordForm(), std::nullopt, AppProviders::ware(), folder);
    EXPECT_EQ(item.category, QString());
}
