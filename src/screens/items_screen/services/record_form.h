#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "models/item.h"
#include "models/price_history.h"
#include "models/raw_ware.h"

// What the item and raw-ware editors hold while the user types: every field as its text,
// the choices, the tag and recipe lists and the pictures. The editors keep one of these
// and a copy of it as opened; saving turns it into a record.
struct RecordForm {
    QString name;
    QString serial;
    QString model;
    QString cost; // raw wares only
    std::array<QString, 5> sales;
    QString quantity;
    QString warningQuantity; // raw wares only
    QString description;
    QString discount;
    QString color;
    QString size;
    QString weight;
    QString subQuantity;
    QString unit = QStringLiteral("عدد");
    QString subUnit = QStringLiteral("عدد");
    QString weightUnit = QStringLiteral("کیلو");
    int saleIndex = 0;
    QStringList tags;
    QList<RawWare> ingredients; // menu items only
    std::optional<QString> mainImage;
    QStringList images;
    QStringList removedImages;

    bool operator==(const RecordForm &) const = default;
};

// The rules of the two editors, without widgets: filling a form from a record, the
// final price, the checks before a save and building the record to store.
namespace RecordForms {

// The unit names every unit choice offers, and the weight units.
const QStringList &units();
const QStringList &weightUnits();
// The weight units as they are shown, in the same order: "میلیگرم" is stored without its
// non-joiner by every version and read back so, and shown "میلی‌گرم".
QStringList shownWeightUnits();

// A fresh raw-ware form: its warning quantity starts as "0".
RecordForm newWareForm();

// The form of a stored record (recipe and lists as independent copies).
RecordForm fromItem(const Item &item);
RecordForm fromWare(const RawWare &ware);

// The form emptied for the next new record: texts, pictures, tags and recipe go; the
// unit choices and the active price level stay.
RecordForm cleared(const RecordForm &form);

// Whether the user changed anything since `opened`.
bool isDirty(const RecordForm &opened, const RecordForm &current);

// The live final price of the active level: "0" while its price is empty, else the price
// less the discount percent with thousands separators.
QString finalPrice(const RecordForm &form);

// What refuses a save: a blank name (the editor's own message) or a number that does
// not read, naming its field. None when the form may be saved.
std::optional<QString> check(const RecordForm &form, bool isRaw);

// The group to store for the selected one: "همه" means none.
QString storedGroup(const QString &selectedGroup);

// Whether another stored item (not `selfId`) has this name, blanks at the ends ignored.
bool isDuplicateName(const QList<Item> &items, const QString &name, const QString &selfId = QString());

// The note under the name field, and the reason a save is refused, when the name is taken.
inline QString nameTakenMessage() { return QStringLiteral("آیتمی با این نام قبلاً ثبت شده است"); }

// What refuses an item's save for its name: another stored item has it. An edited item
// that keeps the name it was opened with (`openedName`) is not refused, so an item stored
// under one name with another before can still be edited.
std::optional<QString> nameTaken(const QList<Item> &items, const QString &name, const QString &selfId,
                                 const QString &openedName);

// What a save needs besides the form.
struct SaveContext {
    QString group;         // the selected group of the kind
    QDateTime now;         // the moment of the save
    QString newId;         // the id of a new record
    const RecordForm *opened = nullptr; // the form as opened (to tell a typed stock)
};

// The item to store. `edited` is the item the editor opened, `stored` the record of
// that id read again at save time (may be gone). Pictures are left for the picture steps.
// The form must have passed check().
Item buildItem(const RecordForm &form, const std::optional<Item> &edited, const std::optional<Item> &stored,
               const SaveContext &context);
RawWare buildWare(const RecordForm &form, const std::optional<RawWare> &edited, const std::optional<RawWare> &stored,
                  const SaveContext &context);

// The raw-ware price history: every save records cost and prices, one entry per day; a
// same-day save overwrites that entry and keeps its date; an empty stored history first
// gets the stored prices at the creation date.
QList<PriceHistory> wareHistory(const std::optional<RawWare> &old, const RawWare &fresh, const QDateTime &now);

} // namespace RecordForms

// The recipe list of the item editor.
namespace RecipeList {

// Adds an ingredient: raises the amount of every entry of the same wareId, or appends.
void add(QList<RawWare> &recipe, const RawWare &ingredient);
// Sum of cost × demand.
double cost(const QList<RawWare> &recipe);
// " <sum with separators> <currency>".
QString costText(const QList<RawWare> &recipe);
// An amount as a plain decimal that always has a fraction: 2 -> "2.0", 0.75 -> "0.75".
QString demandText(double demand);

} // namespace RecipeList

// The tag list of an editor's tags dialog.
namespace TagList {

// Appends the trimmed text unless it is blank or already there; true when added.
bool add(QStringList &tags, const QString &typed);
// Removes the first entry equal to the tag.
void remove(QStringList &tags, const QString &tag);
// Every tag of the given items, each once in the order met, less those in `current`.
QStringList suggestions(const QList<Item> &items, const QStringList &current);

} // namespace TagList
