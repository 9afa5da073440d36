/*
 * Saves the editors' forms into the item and ware boxes together with their pictures, and keeps
 * the form settings in the shop record. A save reads the stored record again, builds the new one,
 * copies its pictures, puts it in the box, registers its tags and last deletes the removed
 * pictures. That order matters, because the deletion asks the boxes which pictures are still
 * named. Without a picture folder the picture steps are left out and the stored pictures stay.
 */
#include "screens/items_screen/services/record_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "common/time/clock.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "providers/ware_provider.h"
#include "screens/side_bar/services/shop_record.h"
#include "services/yurn_boxes.h"

namespace RecordStore {

namespace {

QString bareName(const QString &path) { return utils::getFileName(path).value_or(QString()); }

// The stored name of a copied picture: the copy's own name (it may differ from the
// picked file's when another picture already had that name), else the picked name.
QString copyInto(const QString &path, const QString &folder)
{
    // A picture the record already keeps is stored by its bare name, or named by its
    // path in the folder: it is there already and stays as it is.
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
        return path;
    if (QFileInfo(path).absolutePath() == QDir(folder).absolutePath())
        return bareName(path);
    const auto copy = utils::saveImage(path, folder);
    return bareName(copy ? *copy : path);
}

// Reduces each entry to its file name, so a picture stored with a path and one stored by bare name
// count as the same file. Empty names are left out.
void addNames(QSet<QString> &names, const std::optional<QStringList> &images, const std::optional<QString> &main)
{
    if (images)
        for (const QString &p : *images)
            if (const auto n = utils::getFileName(p); n && !n->isEmpty())
                names.insert(*n);
    if (main)
        if (const auto n = utils::getFileName(*main); n && !n->isEmpty())
            names.insert(*n);
}

void registerTags(WareProvider &provider, const QStringList &tags, bool isRaw)
{
    // The record is already in the box when this runs, so a failure is reported and not passed on;
    // the save still finishes.
    try {
        provider.updateTagList(tags, isRaw);
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(nullptr, e, {.route = QStringLiteral("RecordStore registerTags"),
                                               .title = QStringLiteral("خطا در ثبت تگ\u200cها")});
    }
}

} // namespace

// With images "/p/a.png" and "b.png" and the first as main, a copy named "a1.png" gives the list
// "a1.png", "b.png" and the main picture "a1.png". An empty list leaves `images` unset.
Pictures storePictures(const RecordForm &form, const std::optional<QString> &storedImagePath, const QString &folder)
{
    Pictures out;
    std::optional<QString> main = form.mainImage;
    bool mainInList = false;
    if (!form.images.isEmpty()) {
        QStringList names;
        for (const QString &entry : form.images) {
            // An empty entry keeps its place without a copy, so the stored list has as many
            // entries as the form's.
            if (entry.isEmpty()) {
                names.append(entry);
                continue;
            }
            const QString name = copyInto(entry, folder);
            // Compares with the form's value and not with `main`, which may already hold the name
            // of a copy. Taking that name here saves copying the main picture a second time.
            if (form.mainImage && *form.mainImage == entry) {
                main = name;
                mainInList = true;
            }
            names.append(name);
        }
        out.images = names;
    }
    if (!main || main->isEmpty()) {
        // The copy is made only for a main picture that is neither in the list nor the stored one.
        // An unchanged stored path is kept exactly as it was, whereas copyInto() could shorten it
        // to a bare name.
        out.imagePath = std::nullopt;
    } else if (mainInList || (storedImagePath && *main == *storedImagePath)) {
        out.imagePath = main;
    } else {
        out.imagePath = copyInto(*main, folder);
    }
    return out;
}

QStringList namedPictures()
{
    QSet<QString> names;
    // Walks both boxes completely on every call, so deleteUnnamed() asks once and reuses the
    // answer for all its paths.
    for (const auto &item : YurnBoxes::getItem().values())
        if (item)
            addNames(names, item->images, item->imagePath);
    for (const auto &ware : YurnBoxes::getRawWare().values())
        if (ware)
            addNames(names, ware->images, ware->imagePath);
    return QStringList(names.begin(), names.end());
}

void deleteUnnamed(const QStringList &removed, const QString &folder)
{
    if (removed.isEmpty())
        return;
    const QStringList named = namedPictures();
    // A removed picture stays on disk while any item or ware names it, including the record just
    // saved. Called before the save, this would still find the old record's names and keep its
    // files.
    for (const QString &path : removed) {
        const QString name = path.isEmpty() ? QStringLiteral("none") : bareName(path);
        if (name.isEmpty() || named.contains(name))
            continue;
        utils::deleteImageFile(QDir(folder).filePath(name));
    }
}

Item saveItem(const RecordForm &form, const RecordForm &opened, const std::optional<Item> &edited,
              WareProvider &provider, const QString &pictureFolder)
{
    auto box = YurnBoxes::getItem();
    std::optional<Item> stored;
    // The editor may have been open for a while, so the record is read again and copied. It stays
    // empty for a new item or one deleted meanwhile.
    if (edited)
        if (const auto current = box.get(yurn::Key(edited->itemId.toStdString())))
            stored = Item(*current);
    // An id is made on each save, but buildItem() uses it only for a new item. The context merely
    // points at `opened`, which outlives it within this call.
    RecordForms::SaveContext context{provider.selectedItemGroup, Clock::now(), newRecordId(), &opened};
    Item item = RecordForms::buildItem(form, edited, stored, context);
    // A stored record decides even when it has no picture; the opened one is asked only when the
    // stored one is gone.
    const std::optional<QString> storedImage = stored ? stored->imagePath : (edited ? edited->imagePath : std::nullopt);
    if (!pictureFolder.isEmpty()) {
        const Pictures pictures = storePictures(form, storedImage, pictureFolder);
        item.images = pictures.images;
        item.imagePath = pictures.imagePath;
    } else {
        item.images = stored ? stored->images : std::nullopt;
        item.imagePath = storedImage;
    }
    // The box gets its own copy, so later changes to the returned item do not reach the stored
    // one.
    box.put(yurn::Key(item.itemId.toStdString()), std::make_shared<Item>(item));
    registerTags(provider, item.tags.value_or(QStringList()), false);
    if (!pictureFolder.isEmpty())
        deleteUnnamed(form.removedImages, pictureFolder);
    return item;
}

// Runs the same steps as saveItem() on the ware box, with the ware group and the raw tag list. A
// change to the order of steps there belongs here too.
RawWare saveWare(const RecordForm &form, const RecordForm &opened, const std::optional<RawWare> &edited,
                 WareProvider &provider, const QString &pictureFolder)
{
    auto box = YurnBoxes::getRawWare();
    std::optional<RawWare> stored;
    if (edited)
        if (const auto current = box.get(yurn::Key(edited->wareId.toStdString())))
            stored = RawWare(*current);
    RecordForms::SaveContext context{provider.selectedRawWareGroup, Clock::now(), newRecordId(), &opened};
    RawWare ware = RecordForms::buildWare(form, edited, stored, context);
    const std::optional<QString> storedImage = stored ? stored->imagePath : (edited ? edited->imagePath : std::nullopt);
    if (!pictureFolder.isEmpty()) {
        const Pictures pictures = storePictures(form, storedImage, pictureFolder);
        ware.images = pictures.images;
        ware.imagePath = pictures.imagePath;
    } else {
        ware.images = stored ? stored->images : std::nullopt;
        ware.imagePath = storedImage;
    }
    box.put(yurn::Key(ware.wareId.toStdString()), std::make_shared<RawWare>(ware));
    registerTags(provider, ware.tags.value_or(QStringList()), true);
    if (!pictureFolder.isEmpty())
        deleteUnnamed(form.removedImages, pictureFolder);
    return ware;
}

} // namespace RecordStore

namespace FormSettings {

bool storeFieldMap(const OrderedMap<QString, bool> &fields)
{
    // The whole shop record is loaded, changed in one field and stored, which keeps its other
    // settings. Without a shop record nothing is written and the result is false.
    auto shop = ShopRecord::load();
    if (!shop)
        return false;
    shop->itemFieldVisibility = fields;
    ShopRecord::store(*shop);
    return true;
}

std::array<QString, 5> storedSaleLabels()
{
    // A label that was never set and a missing shop record both come back as empty text, so
    // callers cannot tell them apart.
    std::array<QString, 5> out;
    if (const auto shop = ShopRecord::load()) {
        out = {shop->saleLabel1.value_or(QString()), shop->saleLabel2.value_or(QString()),
               shop->saleLabel3.value_or(QString()), shop->saleLabel4.value_or(QString()),
               shop->saleLabel5.value_or(QString())};
    }
    return out;
}

void storeSaleLabels(const std::array<QString, 5> &labels)
{
    auto shop = ShopRecord::load();
    if (!shop)
        return;
    // A blank label is stored as empty text and not as missing; storedSaleLabels() returns the
    // same for both. Without a shop record the labels are dropped without notice.
    shop->saleLabel1 = labels[0].trimmed();
    shop->saleLabel2 = labels[1].trimmed();
    shop->saleLabel3 = labels[2].trimmed();
    shop->saleLabel4 = labels[3].trimmed();
    shop->saleLabel5 = labels[4].trimmed();
    ShopRecord::store(*shop);
}

} // namespace FormSettings
