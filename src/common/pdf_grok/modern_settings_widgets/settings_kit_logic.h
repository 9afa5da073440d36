#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The arithmetic and the working state behind the settings kit's controls, without
// widgets, so that the pages and the tests share one rule for each.

// A slider of `divisions` equal steps from `min` to `max` (min <= max, divisions >= 1).
namespace SliderSteps {
// `value` clamped into [min, max]: what the badge and the thumb show.
double shown(double value, double min, double max);
// The step index nearest to `value` (after clamping), 0 to `divisions`.
int stepOf(double value, double min, double max, int divisions);
// The value of step `k` (clamped to 0..divisions): min + k * (max - min) / divisions.
double valueAt(int k, double min, double max, int divisions);
// The nearest step's value.
double snap(double value, double min, double max, int divisions);
// The badge: the shown value with exactly `decimals` digits after the point (Latin
// digits, no grouping, no point when 0), directly followed by `suffix`: "1.0x", "120 mm".
QString badgeText(double value, double min, double max, int decimals, const QString &suffix);
} // namespace SliderSteps

// The text of one table column's width as the user types it.
namespace ColumnWidth {
// An empty (or blank) text means "no width set": none, and the page removes the entry.
// Otherwise the number read with Persian digits allowed; what is no number gives 0.
std::optional<double> parse(const QString &text);
// A stored width as the field shows it when not being edited: "4.0", "45.0", "12.5".
QString display(double width);
// The hint of an empty field: "#" and the one-based column number.
QString hint(int index);
} // namespace ColumnWidth

// The category picker's summary and the working state of its sheet: the selection is a
// copy of the page's, changed by ticks and the select-all button, handed back only by
// apply; closing the sheet otherwise drops it.
class CategorySheetState {
public:
    static inline const QString noMatch = QStringLiteral("موردی یافت نشد");
    static inline const QString selectAllText = QStringLiteral("انتخاب همه");
    static inline const QString clearAllText = QStringLiteral("پاک کردن همه");
    static inline const QString searchHint = QStringLiteral("جستجوی دسته‌بندی...");

    // The picker's summary: `emptyText` for none, the name for one, else
    // "<n> دسته انتخاب شده".
    static QString summary(const QStringList &selected, const QString &emptyText);

    CategorySheetState(QStringList categories, QStringList selected);

    const QStringList &categories() const { return categories_; }
    const QStringList &selected() const { return selected_; }
    const QString &query() const { return query_; }
    void setQuery(const QString &query) { query_ = query; }

    // The categories, in order, whose lower-cased name holds the lower-cased query.
    QStringList matching() const;
    // As many names selected as there are categories, and at least one category.
    bool allSelected() const;
    bool isTicked(const QString &name) const { return selected_.contains(name); }
    // Ticking appends the name; unticking removes its first occurrence.
    void setTicked(const QString &name, bool ticked);
    // Clears the selection when all are selected, else selects every category in order.
    void pressSelectAll();
    QString selectAllButtonText() const;
    // "اعمال (3 دسته)", or "اعمال (همه)" while nothing is selected.
    QString applyText() const;

private:
    QStringList categories_;
    QStringList selected_;
    QString query_;
};
