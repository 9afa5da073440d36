#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/item.h"
#include "models/ordered_map.h"
#include "models/price_history.h"

class QObject;

// Which optional parts the item and raw-ware forms and panels show, by field key.
using FieldMap = OrderedMap<QString, bool>;

// The rules shared by every list of menu items: the category or tag filter, the search,
// the sorts and the Persian collation behind the name sort; the price-level labels, the
// field map, the price history grown on save and deep copies. Stateless.
class ItemTools {
public:
    using ItemList = std::vector<std::shared_ptr<Item>>;

    // Category values that mean "no filter" (besides the empty text).
    static inline const QString allCategory = QStringLiteral("همه");
    static inline const QString selectedCategory = QStringLiteral("selected");

    // Sort keys: each Persian label has an English twin.
    static inline const QString sortAlphabet = QStringLiteral("حروف الفبا");
    static inline const QString sortCreated = QStringLiteral("تاریخ ثبت");
    static inline const QString sortModified = QStringLiteral("تاریخ ویرایش");
    static inline const QString sortStock = QStringLiteral("موجودی کالا");

    // Narrows and orders a list: category (or tag when isTag), the search text, the tag
    // list (any of them), then the sort key. Returns a new list; the given one is left
    // alone. Sorts are stable: ties keep the given order.
    static ItemList filterList(const ItemList &items, const std::optional<QString> &search,
                               const QString &sortKey, const QString &category, bool isTag = false,
                               const std::optional<QStringList> &tags = std::nullopt);

    // The same over plain copies (a list of lines, a picker's items).
    static QList<Item> filterList(const QList<Item> &items, const std::optional<QString> &search,
                                  const QString &sortKey, const QString &category, bool isTag = false,
                                  const std::optional<QStringList> &tags = std::nullopt);

    // Persian alphabetical order: negative, zero or positive as a sorts before, with or
    // after b. The 33 letters of the alphabet come first in their order, every other
    // character after them by code point; a text sorts before its continuations.
    static int comparePersian(const QString &a, const QString &b);
    // The normalised text that the collation compares: Arabic letter forms folded to the
    // Persian ones, vowel marks and tatweel dropped, digits made ASCII, ZWNJ as a blank,
    // white space runs as one blank, trimmed and lower-cased.
    static QString normalizePersianText(const QString &text);
    // The collation key of a text: one number per code point of its normalised form.
    static std::u32string buildSortKey(const QString &text);
    // The form a search compares: letter forms, marks, digits and ZWNJ folded as for
    // the collation, lower-cased, blanks (U+0020) removed.
    static QString foldForSearch(const QString &text);

    // Whether a category value narrows nothing ("همه", "selected" or empty).
    static bool isAllCategory(const QString &category);
    // Whether `recordTags` hold at least one of `wanted` (exact names).
    static bool hasAnyTag(const std::optional<QStringList> &recordTags, const QStringList &wanted);

    // The label of price level 0..4: the shop's own, else the built-in one; with no
    // shop record (or a level out of range) "قیمت فروش " and the level + 1.
    static QString getSaleFieldLabel(int level);

    // The 18 field keys with their defaults, in form order.
    static FieldMap defaultFields();
    // The field map to use: the stored map laid over the defaults (a key the stored map
    // lacks keeps its default). A failed read is logged and gives the defaults.
    static FieldMap getActiveItemFields(QObject *context = nullptr);
    // Whether a key is on in a map (absent counts as off).
    static bool isOn(const FieldMap &fields, const QString &key);

    // The price history to store with a saved item: an entry for a new item; for an
    // edited one, the old prices at its creation when it had no history yet, then one
    // entry per day holding that day's last prices. An unchanged edit adds nothing.
    static QList<PriceHistory> calculatePriceHistory(const Item *oldItem, const Item &newItem);

    // An independent copy made through the map form (no sortIndex, groupIndex).
    static Item copyToNewItem(const Item &item);
};
