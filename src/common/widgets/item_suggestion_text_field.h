#pragma once

#include "common/widgets/suggestion_text_field.h"

#include <memory>

class Item;
class RawWare;

// The menu-item name field: offers every stored menu item whose name contains the
// typed text (case and blanks ignored) and hands the picked item to the caller.
class ItemSuggestionTextField : public SuggestionTextField {
    Q_OBJECT
public:
    using Source = std::function<QList<std::shared_ptr<Item>>()>;

    ItemSuggestionTextField(std::function<void(const std::shared_ptr<Item> &)> onSelected, int maxLength = 100,
                            double borderRadius = 10, QWidget *suffixIcon = nullptr, QWidget *parent = nullptr);

    // The stored items in box order; the item box by default.
    void setSource(Source source) { m_source = std::move(source); }
    QList<std::shared_ptr<Item>> suggestion(const QString &query) const;
    static QList<std::shared_ptr<Item>> storedItems();

private:
    Source m_source;
    QList<std::shared_ptr<Item>> m_shown;
};

// The raw-ware name field: the same over the stored raw wares, showing their cost.
class WareSuggestionTextField : public SuggestionTextField {
    Q_OBJECT
public:
    using Source = std::function<QList<std::shared_ptr<RawWare>>()>;

    WareSuggestionTextField(const QString &label, std::function<void(const std::shared_ptr<RawWare> &)> onSelected,
                            std::optional<int> height = std::nullopt, double borderRadius = 10,
                            QWidget *suffixIcon = nullptr, QWidget *parent = nullptr);

    void setSource(Source source) { m_source = std::move(source); }
    QList<std::shared_ptr<RawWare>> suggestion(const QString &query) const;
    static QList<std::shared_ptr<RawWare>> storedWares();

private:
    Source m_source;
    QList<std::shared_ptr<RawWare>> m_shown;
};
