#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class Item;
class RawWare;

// The deletions of the item and raw-ware lists and panels.
namespace RecordActions {

struct DeleteResult {
    int deleted = 0;
    int failed = 0;
};

// Deletes the records of these ids from "item_db" or "ware_db", one by one. A failure
// goes through the error path; the rest are still deleted.
DeleteResult deleteItems(QObject *context, const QStringList &ids);
DeleteResult deleteWares(QObject *context, const QStringList &ids);

// The picture files of a record in the item-image folder (main picture first), each
// once; none for a record without pictures or without a folder.
QStringList picturePaths(const std::optional<QString> &imagePath, const std::optional<QStringList> &images);

// Whether any stored item, raw ware or category still names a picture of this file name.
bool pictureInUse(const QString &fileName);

// Deletes the record first; only then the pictures that nothing else names. False (and
// nothing else done) when the record could not be deleted; the failure is logged.
bool deleteItemWithPictures(QObject *context, const Item &item);
bool deleteWareWithPictures(QObject *context, const RawWare &ware);

} // namespace RecordActions
