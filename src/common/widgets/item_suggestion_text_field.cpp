/*
 * Provides two name fields that suggest stored records, one for items and one for raw wares. Each
 * hands its base field a lambda that filters the source by the query, keeps the matches in m_shown
 * and returns one display row per match. When the base reports a picked row, that number indexes
 * m_shown and the record goes to the caller's callback.
 */
#include "common/widgets/item_suggestion_text_field.h"

#include "common/widgets/suggestion_matcher.h"
#include "constants/utils.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "services/yurn_boxes.h"

#include <exception>

namespace {
// Null entries are dropped here because the filters and row builders dereference every pointer
// they get.
template <class T, class Box>
QList<std::shared_ptr<T>> allOf(Box box)
{
    QList<std::shared_ptr<T>> out;
    for (const auto &v : box.values())
        if (v)
            out << v;
    return out;
}
} // namespace

QList<std::shared_ptr<Item>> ItemSuggestionTextField::storedItems()
{
    // A store that throws a standard exception yields an empty list, so the field simply has no
    // suggestions.
    try {
        return allOf<Item>(YurnBoxes::getItem());
    } catch (const std::exception &) {
        return {};
    }
}

ItemSuggestionTextField::ItemSuggestionTextField(std::function<void(const std::shared_ptr<Item> &)> onSelected,
                                                 int maxLength, double borderRadius, QWidget *suffixIcon,
                                                 QWidget *parent)
    : SuggestionTextField(
          [this](const QString &query) {
              // m_shown must keep the order and length of the returned rows, since a pick comes
              // back as a bare row number. The lambda is made before m_shown and m_source are
              // constructed, so it must not run until the constructor's member list is done.
              m_shown = suggestion(query);
              QList<SuggestionRow> rows;
              for (const auto &item : m_shown)
                  rows << SuggestionRow{item->category, item->itemName};
              return rows;
          },
          Options{.label = QStringLiteral("نام آیتم"), .maxLength = maxLength, .borderRadius = borderRadius,
                  .width = 150, .suffixIcon = suffixIcon, .captionSize = 9},
          parent),
      m_source(&ItemSuggestionTextField::storedItems)
{
    connect(this, &SuggestionTextField::picked, this, [this, fn = std::move(onSelected)](int row) {
        if (fn && row >= 0 && row < m_shown.size())
            fn(m_shown.at(row));
    });
}

QList<std::shared_ptr<Item>> ItemSuggestionTextField::suggestion(const QString &query) const
{
    // Calling an empty std::function would throw, so a cleared source counts as no records.
    const auto items = m_source ? m_source() : QList<std::shared_ptr<Item>>();
    return SuggestionMatcher::filter(items, [](const std::shared_ptr<Item> &i) { return i->itemName; }, query);
}

QList<std::shared_ptr<RawWare>> WareSuggestionTextField::storedWares()
{
    try {
        return allOf<RawWare>(YurnBoxes::getRawWare());
    } catch (const std::exception &) {
        return {};
    }
}

WareSuggestionTextField::WareSuggestionTextField(const QString &label,
                                                 std::function<void(const std::shared_ptr<RawWare> &)> onSelected,
                                                 std::optional<int> height, double borderRadius, QWidget *suffixIcon,
                                                 QWidget *parent)
    : SuggestionTextField(
          [this](const QString &query) {
              // Same pairing of rows and records as in the item field, with the cost as the first
              // text of the row.
              m_shown = suggestion(query);
              QList<SuggestionRow> rows;
              for (const auto &ware : m_shown)
                  rows << SuggestionRow{utils::addSeparator(ware->cost), ware->wareName};
              return rows;
          },
          Options{.label = label, .maxLength = 35, .borderRadius = borderRadius, .height = height,
                  .suffixIcon = suffixIcon, .captionSize = 10},
          parent),
      m_source(&WareSuggestionTextField::storedWares)
{
    connect(this, &SuggestionTextField::picked, this, [this, fn = std::move(onSelected)](int row) {
        // The row refers to the latest query's matches; a number outside them is ignored.
        if (fn && row >= 0 && row < m_shown.size())
            fn(m_shown.at(row));
    });
}

QList<std::shared_ptr<RawWare>> WareSuggestionTextField::suggestion(const QString &query) const
{
    const auto wares = m_source ? m_source() : QList<std::shared_ptr<RawWare>>();
    return SuggestionMatcher::filter(wares, [](const std::shared_ptr<RawWare> &w) { return w->wareName; }, query);
}
