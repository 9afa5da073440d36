/*
 * Deletes items and raw wares by id and, for a single record, the picture files it leaves behind.
 * The record goes first and its pictures after, because a file is removed only when no stored
 * record or category still names it. Errors while deleting records are reported through
 * ErrorHandler and counted in the result, so callers check failed instead of catching. Pictures
 * are matched by file name alone, whatever folder a stored path gives.
 */
#include "screens/items_screen/services/record_actions.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

#include "constants/error_handler.h"
#include "constants/utils.h"
#include "models/category.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "services/yurn_boxes.h"

namespace RecordActions {

namespace {

// Each id has its own try block, so one failure does not stop the rest: if the second of three ids
// throws, the result is 2 deleted and 1 failed.
template <class R>
DeleteResult deleteFrom(QObject *context, yurn::Box<R> box, const QStringList &ids, const QString &title)
{
    DeleteResult result;
    for (const QString &id : ids) {
        try {
            box.deleteKey(id.toStdString());
            ++result.deleted;
        } catch (const std::exception &e) {
            ++result.failed;
            ErrorHandler::errorManger(context, e, {.title = title});
        }
    }
    return result;
}

bool names(const std::optional<QString> &path, const QString &fileName)
{
    const auto name = path ? utils::getFileName(*path) : std::nullopt;
    // An absent path, or one that yields no name, matches nothing.
    return name && *name == fileName;
}

bool namesAny(const std::optional<QStringList> &paths, const QString &fileName)
{
    if (paths)
        for (const QString &p : *paths)
            if (names(p, fileName))
                return true;
    return false;
}

// Call this only after the owning record is deleted; otherwise pictureInUse finds that record and
// every file stays.
void deletePictures(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        if (!pictureInUse(name))
            utils::deleteImageFile(path);
    }
}

} // namespace

DeleteResult deleteItems(QObject *context, const QStringList &ids)
{
    try {
        return deleteFrom(context, YurnBoxes::getItem(), ids, QStringLiteral("SelectionActionBar delete error"));
    } catch (const std::exception &e) {
        // Reached when the box cannot be obtained, before any id is tried, so all ids count as
        // failed: four ids give 0 and 4.
        ErrorHandler::errorManger(context, e, {.title = QStringLiteral("SelectionActionBar delete error")});
        return {0, int(ids.size())};
    }
}

DeleteResult deleteWares(QObject *context, const QStringList &ids)
{
    try {
        return deleteFrom(context, YurnBoxes::getRawWare(), ids, QStringLiteral("WareSelection delete error"));
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(context, e, {.title = QStringLiteral("WareSelection delete error")});
        return {0, int(ids.size())};
    }
}

QStringList picturePaths(const std::optional<QString> &imagePath, const std::optional<QStringList> &images)
{
    QStringList out;
    // Without a picture folder the list is empty, and the callers here then delete no files.
    const std::optional<QString> &folder = AppProviders::value().itemsImagePath();
    if (!folder)
        return out;
    auto add = [&](const std::optional<QString> &path) {
        const auto name = path && !path->isEmpty() ? utils::getFileName(*path) : std::nullopt;
        if (!name || name->isEmpty())
            return;
        // Only the name of the stored path is used, joined to the current folder, so a path saved
        // under another folder still leads to this one.
        const QString full = QDir(*folder).filePath(*name);
        // A main picture that is also in the list of images is returned once.
        if (!out.contains(full))
            out.append(full);
    };
    add(imagePath);
    if (images)
        for (const QString &p : *images)
            add(p);
    return out;
}

// Reads through the items, the raw wares and both category boxes for each name, stopping at the
// first match.
bool pictureInUse(const QString &fileName)
{
    try {
        for (const auto &i : YurnBoxes::getItem().values())
            if (i && (names(i->imagePath, fileName) || namesAny(i->images, fileName)))
                return true;
        for (const auto &w : YurnBoxes::getRawWare().values())
            if (w && (names(w->imagePath, fileName) || namesAny(w->images, fileName)))
                return true;
        for (auto box : {YurnBoxes::getItemCategoriesBox(), YurnBoxes::getRawWareCategoriesBox()})
            for (const auto &c : box.values())
                if (c && names(c->imagePath, fileName))
                    return true;
    } catch (const std::exception &) {
        return true; // when in doubt, keep the file
    }
    return false;
}

bool deleteItemWithPictures(QObject *context, const Item &item)
{
    // After a failed delete the record may still show its pictures, so they are kept.
    if (deleteItems(context, {item.itemId}).failed > 0)
        return false;
    deletePictures(picturePaths(item.imagePath, item.images));
    return true;
}

bool deleteWareWithPictures(QObject *context, const RawWare &ware)
{
    // The same order as for items: the pictures are touched only once the raw ware is gone.
    if (deleteWares(context, {ware.wareId}).failed > 0)
        return false;
    deletePictures(picturePaths(ware.imagePath, ware.images));
    return true;
}

} // namespace RecordActions
