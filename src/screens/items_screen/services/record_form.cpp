/*
 * Carries item and raw-ware records through their editors: a record becomes text fields, the text
 * is checked, and a new record is built from it. The build steps read unreadable text as 0 and
 * clamp out-of-range figures, so check() has to run before them. They also take the record as it
 * stands at save time, which supplies the stock the user did not touch and, for items, the fields
 * the form does not show. The recipe and tag helpers change only the list handed to them, and
 * nothing here writes to a box.
 */
#include "screens/items_screen/services/record_form.h"

#include <QLocale>
#include <QSet>

#include <algorithm>

#include "constants/extensions.h"
#include "constants/utils.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/raw_ware_screen/services/ware_tools.h"

namespace RecordForms {

namespace {

const QString kAll = QStringLiteral("همه");

// A stored figure as its field shows it: Persian digits, grouped, no needless ".0", and its
// fraction kept (a price too, in every currency), so saving it untouched stores it as it was.
QString plainNumber(double value) { return utils::fieldNumber(value); }

// A missing price shows as an empty field, not as "0", because levelPrice() reads an empty field
// back as no price and "0" as a price of zero.
QString optionalPrice(const std::optional<double> &value) { return value ? plainNumber(*value) : QString(); }

// Text that does not read counts as 0 without any report, so a save relies on check() having
// refused such text earlier.
double number(const QString &text) { return utils::stringToDouble(text).value_or(0); }

double clamped(double value, double low, double high) { return std::clamp(value, low, high); }

// One row of the number check. The member pointer lets a single loop read different fields of a
// form, the label is UTF-8 text for the message, and rawOnly rows are skipped for items.
struct NumberField {
    const QString RecordForm::*text;
    const char *label;
    bool rawOnly;
};

} // namespace

const QStringList &units()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList list = {
        QStringLiteral("عدد"),     QStringLiteral("متر"),      QStringLiteral("کیلو"),  QStringLiteral("متر مربع"),
        QStringLiteral("متر مکعب"), QStringLiteral("لیتر"),     QStringLiteral("سی سی"), QStringLiteral("گرم"),
        QStringLiteral("شاخه"),    QStringLiteral("بسته"),     QStringLiteral("فنجان"), QStringLiteral("لیوان")};
    return list;
}

const QStringList &weightUnits()
{
    static const QStringList list = {QStringLiteral("کیلو"), QStringLiteral("گرم"), QStringLiteral("تن"),
                                     QStringLiteral("میلیگرم")};
    return list;
}

QStringList shownWeightUnits()
{
    // Works on a copy, so the stored spellings in weightUnits() stay as they are. Replacing text
    // inside the entries keeps their count and order, so an index into the shown list also fits
    // the stored one.
    QStringList shown = weightUnits();
    shown.replaceInStrings(QStringLiteral("میلیگرم"), QStringLiteral("میلی\u200cگرم"));
    return shown;
}

RecordForm newWareForm()
{
    RecordForm form;
    form.warningQuantity = plainNumber(0);
    return form;
}

// Optional texts and figures that are missing become empty fields. The item's tax, check mark,
// warning quantity and sort positions are not copied into the form; buildItem() takes them from
// the stored record instead.
RecordForm fromItem(const Item &item)
{
    RecordForm f;
    f.name = item.itemName;
    f.model = item.model.value_or(QString());
    f.color = item.color.value_or(QString());
    f.size = item.size.value_or(QString());
    f.serial = item.serial.value_or(QString());
    f.description = item.description;
    f.weight = item.weight ? plainNumber(*item.weight) : QString();
    f.sales[0] = plainNumber(item.sale);
    f.sales[1] = optionalPrice(item.sale2);
    f.sales[2] = optionalPrice(item.sale3);
    f.sales[3] = optionalPrice(item.sale4);
    f.sales[4] = optionalPrice(item.sale5);
    f.discount = item.discount ? plainNumber(*item.discount) : QString();
    // Clamped while still 64 bits wide, so a huge stored index cannot wrap when narrowed to int. A
    // missing index gives 0 and a stored 7 gives 4, the last price level.
    f.saleIndex = int(std::clamp<std::int64_t>(item.saleIndex.value_or(0), 0, 4));
    f.quantity = plainNumber(item.quantity);
    // An empty stored unit leaves the form's default in place, so the unit choice does not open
    // blank. The weight unit and sub unit below follow the same rule.
    if (!item.unit.isEmpty())
        f.unit = item.unit;
    if (item.weightUnit && !item.weightUnit->isEmpty())
        f.weightUnit = *item.weightUnit;
    f.tags = item.tags.value_or(QStringList());
    for (const RawWare &w : item.ingredients)
        f.ingredients.append(WareTools::copyToNewWare(w));
    if (item.subUnit && !item.subUnit->isEmpty())
        f.subUnit = *item.subUnit;
    if (item.subQuantity)
        f.subQuantity = plainNumber(*item.subQuantity);
    f.mainImage = item.imagePath;
    f.images = item.images.value_or(QStringList());
    // A record with a main picture but no picture list gets a list of that one picture. The entry
    // then equals mainImage, which is how storePictures() recognises the main picture among the
    // listed ones.
    if (f.images.isEmpty() && item.imagePath && !item.imagePath->isEmpty())
        f.images = {*item.imagePath};
    return f;
}

RecordForm fromWare(const RawWare &ware)
{
    RecordForm f;
    f.name = ware.wareName;
    f.serial = ware.serial.value_or(QString());
    f.cost = plainNumber(ware.cost);
    // A ware's first price may be missing, unlike an item's, so it too goes through
    // optionalPrice() and can open as an empty field.
    f.sales[0] = optionalPrice(ware.sale);
    f.sales[1] = optionalPrice(ware.sale2);
    f.sales[2] = optionalPrice(ware.sale3);
    f.sales[3] = optionalPrice(ware.sale4);
    f.sales[4] = optionalPrice(ware.sale5);
    f.discount = ware.discount ? plainNumber(*ware.discount) : QString();
    f.saleIndex = int(std::clamp<std::int64_t>(ware.saleIndex.value_or(0), 0, 4));
    f.quantity = plainNumber(ware.quantity);
    // A missing warning quantity opens as zero, and a save then stores that zero as a real value.
    f.warningQuantity = plainNumber(ware.warningQuantity.value_or(0));
    f.description = ware.description;
    f.color = ware.color.value_or(QString());
    f.weight = ware.weight ? plainNumber(*ware.weight) : QString();
    f.size = ware.size.value_or(QString());
    f.model = ware.model.value_or(QString());
    if (ware.subUnit && !ware.subUnit->isEmpty())
        f.subUnit = *ware.subUnit;
    if (ware.subQuantity)
        f.subQuantity = plainNumber(*ware.subQuantity);
    if (!ware.unit.isEmpty())
        f.unit = ware.unit;
    if (ware.weightUnit && !ware.weightUnit->isEmpty())
        f.weightUnit = *ware.weightUnit;
    f.tags = ware.tags.value_or(QStringList());
    f.mainImage = ware.imagePath;
    f.images = ware.images.value_or(QStringList());
    if (f.images.isEmpty() && ware.imagePath && !ware.imagePath->isEmpty())
        f.images = {*ware.imagePath};
    return f;
}

RecordForm cleared(const RecordForm &form)
{
    // Starts from a fresh form and copies back only what should survive, so a field added to
    // RecordForm is emptied here unless it is copied too.
    RecordForm f;
    f.unit = form.unit;
    f.subUnit = form.subUnit;
    f.weightUnit = form.weightUnit;
    f.saleIndex = form.saleIndex;
    return f;
}

// Compares every member as it stands, so text counts and not its numeric value: "5" retyped as
// "5.0" is a change. So is another order of the tags or pictures.
bool isDirty(const RecordForm &opened, const RecordForm &current) { return !(opened == current); }

QString finalPrice(const RecordForm &form)
{
    // The index is clamped first because at() throws outside the five levels.
    const QString &price = form.sales.at(std::clamp(form.saleIndex, 0, 4));
    if (price.trimmed().isEmpty())
        return utils::addSeparator(0);
    // A discount that does not read counts as 0, so the preview keeps working while the user
    // types. A price of 200000 with a discount of 15 gives 200000 - 30000 = 170000.
    const double p = number(price);
    const double d = number(form.discount);
    return utils::addSeparator(p - p * d / 100);
}

// Reports only the first problem found: the name, then the single figures, then the prices. Ranges
// are not refused here; the build functions clamp them, so a discount of 150 passes and is stored
// as 100.
std::optional<QString> check(const RecordForm &form, bool isRaw)
{
    if (form.name.trimmed().isEmpty())
        return isRaw ? QStringLiteral("نام کالا وارد نشده است!") : QStringLiteral("نام آیتم وارد نشده است!");
    static const NumberField fields[] = {
        {&RecordForm::cost, "قیمت خرید", true},
        {&RecordForm::quantity, "موجودی اصلی", false},
        {&RecordForm::warningQuantity, "حد هشدار", true},
        {&RecordForm::discount, "درصد تخفیف", false},
        {&RecordForm::weight, "وزن", false},
        {&RecordForm::subQuantity, "مقدار زیر واحد", false},
    };
    for (const NumberField &f : fields) {
        // Fields that only the ware editor has must not block an item, whose user could not
        // correct them.
        if (f.rawOnly && !isRaw)
            continue;
        if (!utils::stringToDouble(form.*(f.text)))
            return QStringLiteral("مقدار «%1» عدد درستی نیست").arg(QString::fromUtf8(f.label));
    }
    // All five levels are checked, not just the active one, because the build functions store them
    // all.
    for (int level = 0; level < 5; ++level) {
        if (!utils::stringToDouble(form.sales.at(level)))
            return QStringLiteral("مقدار «%1» عدد درستی نیست").arg(ItemTools::getSaleFieldLabel(level));
    }
    return std::nullopt;
}

QString storedGroup(const QString &selectedGroup)
{
    // Trimmed before the comparison, so blanks around the name of the "everything" choice do not
    // turn it into a stored category.
    const QString group = selectedGroup.trimmed();
    return group == kAll ? QString() : group;
}

// The comparison is exact, including letter case. A blank name is never a duplicate; refusing it
// is left to check(). With an empty selfId, as for a new record, no item with an id is left out.
bool isDuplicateName(const QList<Item> &items, const QString &name, const QString &selfId)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    return std::any_of(items.begin(), items.end(), [&](const Item &i) {
        return i.itemId != selfId && i.itemName.trimmed() == wanted;
    });
}

std::optional<QString> nameTaken(const QList<Item> &items, const QString &name, const QString &selfId,
                                 const QString &openedName)
{
    const QString wanted = name.trimmed();
    // An item that keeps its opening name passes before the list is searched. If two items are
    // both named "Tea", either can be edited under that name, but a third cannot be renamed to it.
    // A new record has no selfId, so its opening name gives it no such pass.
    if (!selfId.isEmpty() && wanted == openedName.trimmed())
        return std::nullopt;
    if (!isDuplicateName(items, wanted, selfId))
        return std::nullopt;
    return nameTakenMessage();
}

namespace {

// The stock to store: a typed one, else (untouched while editing) the stock stored now.
template <class Record>
double stockOf(const RecordForm &form, const SaveContext &context, const std::optional<Record> &stored,
               double emptyValue)
{
    // Untouched means the text equals the text at opening. If the form opened with 10 and sales
    // have since left 7 in the box, changing only the description stores 7, while typing 12 stores
    // 12. Writing the form's 10 would undo those sales. When the stored record is gone, the form's
    // text is used.
    const bool untouched = context.opened && context.opened->quantity == form.quantity;
    if (untouched && stored)
        return stored->quantity;
    if (form.quantity.trimmed().isEmpty())
        return emptyValue;
    return clamped(number(form.quantity), 0, 99999999);
}

// Negative prices become 0; there is no upper limit.
double price(const QString &text) { return std::max(0.0, number(text)); }

// A price level as stored: an empty field is no price (the sale then takes the main
// price), anything typed is that price, 0 included.
std::optional<double> levelPrice(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return price(text);
}

} // namespace

// `edited` decides the identity and creation date, `stored` the stock and the unshown fields. If
// the record was removed while its editor was open, the result still carries the old id, but the
// unshown fields keep the defaults of a new Item.
Item buildItem(const RecordForm &form, const std::optional<Item> &edited, const std::optional<Item> &stored,
               const SaveContext &context)
{
    Item item;
    const DateTime now = DateTimes::fromQDateTime(context.now);
    item.itemName = form.name.trimmed();
    item.serial = form.serial;
    item.unit = form.unit;
    item.category = storedGroup(context.group);
    item.sale = price(form.sales[0]);
    item.sale2 = levelPrice(form.sales[1]);
    item.sale3 = levelPrice(form.sales[2]);
    item.sale4 = levelPrice(form.sales[3]);
    item.sale5 = levelPrice(form.sales[4]);
    // Unlike the extra price levels, an empty discount, weight or sub quantity is stored as 0 and
    // not as missing.
    item.discount = clamped(number(form.discount), 0, 100);
    item.saleIndex = std::clamp(form.saleIndex, 0, 4);
    // An empty stock means 1 for an item, whereas buildWare() takes it as 0. A typed 0 stays 0 in
    // both.
    item.quantity = edited ? stockOf(form, context, stored, 1.0)
                           : (form.quantity.trimmed().isEmpty() ? 1.0 : clamped(number(form.quantity), 0, 99999999));
    item.description = form.description;
    item.color = form.color;
    item.size = form.size;
    item.model = form.model;
    item.weight = clamped(number(form.weight), 0, 99999999);
    item.weightUnit = form.weightUnit;
    item.subUnit = form.subUnit;
    item.subQuantity = clamped(number(form.subQuantity), 0, 999999);
    // Keeping the id makes the save replace the record in the box; a new id would add a second
    // one.
    item.itemId = edited ? edited->itemId : context.newId;
    item.createDate = edited ? edited->createDate : now;
    item.modifiedDate = now;
    item.ingredients = form.ingredients;
    item.tags = form.tags;
    if (stored) {
        // What the form does not show stays as stored.
        item.tax = stored->tax;
        item.isChecked = stored->isChecked;
        item.warningQuantity = stored->warningQuantity;
        item.sortIndex = stored->sortIndex;
        item.groupIndex = stored->groupIndex;
    }
    // The history continues from the record as stored now, or from the opened one if that is gone.
    // A new item passes null. This comes after the prices are set, since the finished item is
    // handed over as well.
    const Item *old = stored ? &*stored : (edited ? &*edited : nullptr);
    item.saleHistory = ItemTools::calculatePriceHistory(old, item);
    return item;
}

// Follows buildItem() but with the ware's own rules: cost and warning quantity come from the form,
// an empty stock is 0, and the history is made by wareHistory().
RawWare buildWare(const RecordForm &form, const std::optional<RawWare> &edited, const std::optional<RawWare> &stored,
                  const SaveContext &context)
{
    RawWare ware;
    const DateTime now = DateTimes::fromQDateTime(context.now);
    ware.wareId = edited ? edited->wareId : context.newId;
    ware.wareName = form.name.trimmed();
    ware.serial = form.serial;
    ware.description = form.description;
    ware.color = form.color;
    ware.size = form.size;
    ware.model = form.model;
    ware.unit = form.unit;
    ware.subUnit = form.subUnit;
    ware.weightUnit = form.weightUnit;
    ware.category = storedGroup(context.group);
    ware.cost = price(form.cost);
    ware.sale = price(form.sales[0]);
    ware.sale2 = levelPrice(form.sales[1]);
    ware.sale3 = levelPrice(form.sales[2]);
    ware.sale4 = levelPrice(form.sales[3]);
    ware.sale5 = levelPrice(form.sales[4]);
    ware.discount = clamped(number(form.discount), 0, 100);
    ware.weight = clamped(number(form.weight), 0, 99999999);
    ware.subQuantity = clamped(number(form.subQuantity), 0, 999999);
    ware.quantity = edited ? stockOf(form, context, stored, 0.0)
                           : clamped(number(form.quantity), 0, 99999999);
    ware.warningQuantity = clamped(number(form.warningQuantity), 0, 1000000);
    ware.saleIndex = std::clamp(form.saleIndex, 0, 4);
    ware.tags = form.tags;
    ware.createDate = edited ? edited->createDate : now;
    ware.modifiedDate = now;
    // Demand is the amount of a ware inside a recipe, which RecipeList multiplies by its cost. The
    // ware's own record carries none.
    ware.demand = 0;
    ware.isChecked = stored ? stored->isChecked : false;
    // Both sides are optionals of the same type, so this refers to one of them without a copy. It
    // is empty for a new ware.
    const std::optional<RawWare> &old = stored ? stored : edited;
    ware.saleHistory = wareHistory(old, ware, context.now);
    return ware;
}

namespace {

// A missing main price is recorded as 0, while missing extra levels stay missing.
PriceHistory wareEntry(const DateTime &date, const RawWare &w)
{
    return PriceHistory(date, w.cost, w.sale.value_or(0), w.sale2, w.sale3, w.sale4, w.sale5);
}

} // namespace

// A ware created on day 1 at cost 100 without a history and saved on day 5 at 120 gets two
// entries, 100 and 120. Another save on day 5 at 130 changes the second to 130. If it was created
// on the day of the save, the seeded entry is itself overwritten and one remains.
QList<PriceHistory> wareHistory(const std::optional<RawWare> &old, const RawWare &fresh, const QDateTime &now)
{
    QList<PriceHistory> list;
    if (old && old->saleHistory)
        list = *old->saleHistory;
    if (old && list.isEmpty())
        list.append(wareEntry(old->createDate, *old));
    // Only a new ware gets here with an empty list, since an old one was given its first entry
    // above.
    if (list.isEmpty()) {
        list.append(wareEntry(DateTimes::fromQDateTime(now), fresh));
        return list;
    }
    // Only the last entry is compared with today, so the list has to stay in date order. The date
    // is copied out before the entry it belongs to is replaced.
    PriceHistory &last = list.last();
    if (DateOnlyCompare::isSameDate(DateTimes::toQDateTime(last.date), now)) {
        const DateTime keep = last.date;
        last = wareEntry(keep, fresh);
        return list;
    }
    list.append(wareEntry(DateTimes::fromQDateTime(now), fresh));
    return list;
}

} // namespace RecordForms

namespace RecipeList {

// A match raises only the demand: 2 plus 1.5 gives 3.5. The entry keeps its own copy of the name
// and cost, even if the added ware now costs something else.
void add(QList<RawWare> &recipe, const RawWare &ingredient)
{
    bool matched = false;
    for (RawWare &entry : recipe) {
        if (entry.wareId == ingredient.wareId) {
            entry.demand += ingredient.demand;
            matched = true;
        }
    }
    if (!matched)
        recipe.append(ingredient);
}

// Uses the costs copied into the recipe entries. Two units at 500 and half a unit at 3000 give
// 1000 + 1500 = 2500; an empty recipe costs 0.
double cost(const QList<RawWare> &recipe)
{
    double sum = 0;
    for (const RawWare &w : recipe)
        sum += w.cost * w.demand;
    return sum;
}

QString costText(const QList<RawWare> &recipe)
{
    return QStringLiteral(" ") + utils::addSeparator(cost(recipe)) + QStringLiteral(" ") + utils::currentCurrency();
}

QString demandText(double demand) { return utils::fieldNumber(demand); }

} // namespace RecipeList

namespace TagList {

bool add(QStringList &tags, const QString &typed)
{
    // Trimmed before the lookup, so " tea " is found to be a repeat of "tea". Letter case still
    // makes a different tag.
    const QString tag = typed.trimmed();
    if (tag.isEmpty() || tags.contains(tag))
        return false;
    tags.append(tag);
    return true;
}

void remove(QStringList &tags, const QString &tag) { tags.removeOne(tag); }

QStringList suggestions(const QList<Item> &items, const QStringList &current)
{
    QStringList out;
    // The set only answers whether a tag was met; the order comes from `out`. Items tagged a, b
    // and b, c with b in `current` suggest a, c.
    QSet<QString> seen;
    for (const Item &item : items) {
        if (!item.tags)
            continue;
        for (const QString &tag : *item.tags) {
            if (tag.isEmpty() || seen.contains(tag))
                continue;
            seen.insert(tag);
            if (!current.contains(tag))
                out.append(tag);
        }
    }
    return out;
}

} // namespace TagList
