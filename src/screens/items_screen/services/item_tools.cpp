#include "screens/items_screen/services/item_tools.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <exception>

#include "common/time/clock.h"
#include "constants/error_handler.h"
#include "constants/extensions.h"
#include "models/shop.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"

namespace {

// Position of each of the 33 letters; everything else maps to code point + 1000.
const QHash<char32_t, char32_t> &persianOrder()
{
    static const QHash<char32_t, char32_t> map = [] {
        const char16_t letters[] = u"اآبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";
        QHash<char32_t, char32_t> m;
        char32_t i = 0;
        for (const char16_t *p = letters; *p; ++p)
            m.insert(char32_t(*p), i++);
        return m;
    }();
    return map;
}

// Steps 1 to 4 of the normalisation on one UTF-16 unit: the unit to keep (0 drops it).
inline char16_t foldUnit(char16_t c)
{
    switch (c) {
    case 0x064A: return 0x06CC; // ي
    case 0x0626: return 0x06CC; // ئ
    case 0x0643: return 0x06A9; // ك
    case 0x0629: return 0x0647; // ة
    case 0x06C0: return 0x0647; // ۀ
    case 0x0623: return 0x0627; // أ
    case 0x0625: return 0x0627; // إ
    case 0x0624: return 0x0648; // ؤ
    case 0x0670: return 0;      // superscript alef
    case 0x0640: return 0;      // tatweel
    case 0x200C: return u' ';   // ZWNJ
    case 0x200B: return 0;      // zero-width space
    default: break;
    }
    if (c >= 0x064B && c <= 0x065F)
        return 0;
    if (c >= 0x06F0 && c <= 0x06F9)
        return char16_t(u'0' + (c - 0x06F0));
    if (c >= 0x0660 && c <= 0x0669)
        return char16_t(u'0' + (c - 0x0660));
    return c;
}

inline bool isWhite(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

template <class Get>
void stableSortBy(ItemTools::ItemList &list, Get get, bool descending)
{
    std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
        return descending ? get(*b) < get(*a) : get(*a) < get(*b);
    });
}

bool fieldMatches(const QString &field, const QString &query)
{
    return ItemTools::foldForSearch(field).contains(query);
}

} // namespace

bool ItemTools::isAllCategory(const QString &category)
{
    return category.isEmpty() || category == allCategory || category == selectedCategory;
}

bool ItemTools::hasAnyTag(const std::optional<QStringList> &recordTags, const QStringList &wanted)
{
    if (!recordTags)
        return false;
    for (const QString &t : wanted)
        if (recordTags->contains(t))
            return true;
    return false;
}

QString ItemTools::normalizePersianText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (QChar ch : text) {
        const char16_t c = foldUnit(ch.unicode());
        if (c == 0)
            continue;
        if (isWhite(QChar(c))) {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !out.isEmpty())
            out.append(u' ');
        pendingBlank = false;
        out.append(QChar(c));
    }
    return out.toLower();
}

QString ItemTools::foldForSearch(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = foldUnit(ch.unicode());
        if (c == 0 || c == u' ')
            continue;
        out.append(QChar(c));
    }
    return out.toLower();
}

std::u32string ItemTools::buildSortKey(const QString &text)
{
    const QString normal = normalizePersianText(text);
    const QHash<char32_t, char32_t> &order = persianOrder();
    std::u32string key;
    key.reserve(normal.size());
    for (char32_t cp : normal.toUcs4()) {
        auto it = order.constFind(cp);
        key.push_back(it != order.constEnd() ? *it : cp + 1000);
    }
    return key;
}

int ItemTools::comparePersian(const QString &a, const QString &b)
{
    const int c = buildSortKey(a).compare(buildSortKey(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

ItemTools::ItemList ItemTools::filterList(const ItemList &items, const std::optional<QString> &search,
                                          const QString &sortKey, const QString &category, bool isTag,
                                          const std::optional<QStringList> &tags)
{
    ItemList list;
    list.reserve(items.size());
    const bool byCategory = !isAllCategory(category);
    const bool bySearch = search && !search->trimmed().isEmpty();
    const QString query = bySearch ? foldForSearch(*search) : QString();
    const bool byTags = tags && !tags->isEmpty();
    for (const auto &item : items) {
        if (!item)
            continue;
        if (byCategory) {
            const bool keep = isTag ? (item->tags && item->tags->contains(category)) : item->category == category;
            if (!keep)
                continue;
        }
        if (bySearch) {
            bool found = fieldMatches(item->itemName, query) || fieldMatches(item->serial.value_or(QString()), query)
                || fieldMatches(item->description, query) || fieldMatches(item->category, query)
                || fieldMatches(item->model.value_or(QString()), query);
            if (!found && item->tags)
                found = std::any_of(item->tags->begin(), item->tags->end(),
                                    [&](const QString &t) { return fieldMatches(t, query); });
            if (!found)
                continue;
        }
        if (byTags && !hasAnyTag(item->tags, *tags))
            continue;
        list.push_back(item);
    }

    if (sortKey == sortAlphabet || sortKey == QLatin1String("name")) {
        // Each key is built once, not once per comparison.
        std::vector<std::pair<std::u32string, std::shared_ptr<Item>>> keyed;
        keyed.reserve(list.size());
        for (auto &item : list)
            keyed.emplace_back(buildSortKey(item->itemName), std::move(item));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            list[i] = std::move(keyed[i].second);
    } else if (sortKey == sortCreated || sortKey == QLatin1String("createdDate")) {
        stableSortBy(list, [](const Item &i) { return DateTimes::micros(i.createDate); }, true);
    } else if (sortKey == sortModified || sortKey == QLatin1String("modifiedDate")) {
        stableSortBy(list, [](const Item &i) { return DateTimes::micros(i.modifiedDate); }, true);
    } else if (sortKey == QLatin1String("custom")) {
        // Items never placed by the custom order go last.
        stableSortBy(list, [](const Item &i) {
            return std::make_pair(!i.sortIndex.has_value(), i.sortIndex.value_or(0));
        }, false);
    } else if (sortKey == QLatin1String("price")) {
        stableSortBy(list, [](const Item &i) { return i.saleConverted(); }, true);
    }
    return list;
}

QList<Item> ItemTools::filterList(const QList<Item> &items, const std::optional<QString> &search,
                                  const QString &sortKey, const QString &category, bool isTag,
                                  const std::optional<QStringList> &tags)
{
    ItemList shared;
    shared.reserve(items.size());
    for (const Item &i : items)
        shared.push_back(std::make_shared<Item>(i));
    QList<Item> out;
    for (const auto &i : filterList(shared, search, sortKey, category, isTag, tags))
        out.append(*i);
    return out;
}

QString ItemTools::getSaleFieldLabel(int level)
{
    const QString fallback = QStringLiteral("قیمت فروش ") + utils::showCount(level + 1);
    if (level < 0 || level > 4)
        return fallback;
    try {
        auto shops = YurnBoxes::getShopInfo();
        if (shops.isEmpty())
            return fallback;
        auto shop = shops.getAt(0);
        return shop ? shop->saleLabel(level + 1) : fallback;
    } catch (const std::exception &) {
        return fallback;
    }
}

FieldMap ItemTools::defaultFields()
{
    return FieldMap{{QStringLiteral("image"), true},     {QStringLiteral("category"), true},
                    {QStringLiteral("serial"), true},    {QStringLiteral("model"), false},
                    {QStringLiteral("unit"), true},      {QStringLiteral("subUnit"), false},
                    {QStringLiteral("color"), false},    {QStringLiteral("weight"), false},
                    {QStringLiteral("size"), false},     {QStringLiteral("ingredients"), true},
                    {QStringLiteral("sale"), true},      {QStringLiteral("sale2"), true},
                    {QStringLiteral("sale3"), true},     {QStringLiteral("sale4"), false},
                    {QStringLiteral("sale5"), false},    {QStringLiteral("discount"), true},
                    {QStringLiteral("description"), true}, {QStringLiteral("priceHistory"), true}};
}

FieldMap ItemTools::getActiveItemFields(QObject *context)
{
    FieldMap fields = defaultFields();
    try {
        auto shops = YurnBoxes::getShopInfo();
        if (shops.isEmpty())
            return fields;
        auto shop = shops.getAt(0);
        if (shop && shop->itemFieldVisibility) {
            for (const auto &[key, on] : *shop->itemFieldVisibility)
                fields.insert(key, on);
        }
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(context, e,
                                  {.route = QStringLiteral("ItemTools getActiveItemFields"),
                                   .title = QStringLiteral("خطا در بارگذاری تنظیمات فیلدهای آیتم")});
        return defaultFields();
    }
    return fields;
}

bool ItemTools::isOn(const FieldMap &fields, const QString &key) { return fields.value(key, false); }

namespace {

std::array<double, 5> pricesOf(const Item &i)
{
    return {i.sale, i.sale2.value_or(0), i.sale3.value_or(0), i.sale4.value_or(0), i.sale5.value_or(0)};
}

PriceHistory entryOf(const DateTime &date, const Item &i)
{
    return PriceHistory(date, 0, i.sale, i.sale2, i.sale3, i.sale4, i.sale5);
}

} // namespace

QList<PriceHistory> ItemTools::calculatePriceHistory(const Item *oldItem, const Item &newItem)
{
    const QDateTime nowQt = Clock::now();
    const DateTime now = DateTimes::fromQDateTime(nowQt);
    QList<PriceHistory> list;
    if (oldItem && oldItem->saleHistory)
        list = *oldItem->saleHistory;
    if (!oldItem) {
        list.append(entryOf(now, newItem));
        return list;
    }
    if (list.isEmpty())
        list.append(entryOf(oldItem->createDate, *oldItem));
    // An absent level counts as 0, so 10 and 10.0 or none and 0 are the same price.
    if (pricesOf(*oldItem) == pricesOf(newItem))
        return list;
    PriceHistory &last = list.last();
    if (DateOnlyCompare::isSameDate(DateTimes::toQDateTime(last.date), nowQt)) {
        last.date = now;
        last.sale = newItem.sale;
        last.sale2 = newItem.sale2;
        last.sale3 = newItem.sale3;
        last.sale4 = newItem.sale4;
        last.sale5 = newItem.sale5;
        return list;
    }
    list.append(entryOf(now, newItem));
    return list;
}

Item ItemTools::copyToNewItem(const Item &item) { return Item::fromMap(item.toMap()); }
