#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "models/ordered_map.h"

#include "screens/items_screen/services/record_form.h"

class WareProvider;

// Saving the two editors' records: the pictures copied into the picture folder by file
// name, the record written durably, its tags registered, then the pictures the user
// removed deleted when no stored record names them any more. A failed write throws
// (nothing reported as saved); pictures are deleted only after the record is stored.
namespace RecordStore {

struct Pictures {
    std::optional<QStringList> images;
    std::optional<QString> imagePath;
};

// Copies the form's pictures into `folder` and answers the names to store. An entry
// equal to the main picture makes the main picture its stored name; a main picture that
// is the record's stored one is kept as it is.
Pictures storePictures(const RecordForm &form, const std::optional<QString> &storedImagePath, const QString &folder);

// Every picture file name that a stored item or raw ware names.
QStringList namedPictures();

// Deletes from `folder` each removed picture that no stored record names.
void deleteUnnamed(const QStringList &removed, const QString &folder);

// Builds, stores and answers the item (or raw ware). `edited` is the record the editor
// opened (none for a new one), `opened` the form as it was then. Throws on a failed write.
Item saveItem(const RecordForm &form, const RecordForm &opened, const std::optional<Item> &edited,
              WareProvider &provider, const QString &pictureFolder);
RawWare saveWare(const RecordForm &form, const RecordForm &opened, const std::optional<RawWare> &edited,
                 WareProvider &provider, const QString &pictureFolder);

} // namespace RecordStore

// The shop-wide settings of the two forms: which parts they show and the names of the
// price levels, both kept in the shop record. Nothing is stored while there is no shop
// record; a failed write throws.
namespace FormSettings {

// Stores the field map; false when there is no shop record to hold it.
bool storeFieldMap(const OrderedMap<QString, bool> &fields);
// The five stored level names as typed (empty where none).
std::array<QString, 5> storedSaleLabels();
// Stores the five names, each trimmed (an empty one brings the default name back).
void storeSaleLabels(const std::array<QString, 5> &labels);

} // namespace FormSettings
