#pragma once

// The order line dialog's form without its widgets: the texts being typed, the picked
// menu item, its price choices, the live total and the checked line it gives back.

#include <QList>
#include <QString>

#include <optional>
#include <variant>

#include "models/item.h"
#include "services/amount_bounds.h"

class LineDraft {
public:
    // `oldLine` is the line to edit, or none for a new one; `defaultDiscount` is the
    // shop's default discount percentage for a new line.
    explicit LineDraft(const std::optional<Item> &oldLine = std::nullopt, double defaultDiscount = 0);

    QString name;
    QString priceText;
    QString quantityText = QStringLiteral("1");
    QString taxText = QStringLiteral("0");
    QString discountText;
    // At most maxDescription characters: the dialog's box keeps to it.
    static constexpr int maxDescription = 250;
    QString description;
    QString unit = QStringLiteral("عدد");

    const std::optional<Item> &oldLine() const { return oldLine_; }
    const std::optional<Item> &picked() const { return picked_; }

    // Takes a menu item: name, price (its active level), quantity 1 and unit; tax,
    // discount and description stay. The saved line is then that item (its id, recipe
    // and group), an edited line too.
    void pick(const Item &menuItem);

    // The name typed. When it makes the line another menu item (chosen() below), the price
    // follows: the price field takes that item's price (the edited line's own price for
    // its own item) unless the person typed a price of their own. True when it did.
    bool rename(const QString &text);

    // The menu item the line is now: the last choice wins. A name typed exactly as another
    // menu item's makes the line that item (after a pick too); any other name is a new
    // name for the item picked, or for the edited line's own. None for a free line.
    std::optional<Item> chosen() const;

    struct PriceOption {
        int level = 0; // 0..4
        double price = 0;
    };
    // The chosen item's prices above 0, level 1 first.
    QList<PriceOption> priceOptions() const;
    void choosePrice(const PriceOption &option);

    // The line's figure due (MoneyRule::line): price × quantity less the discount percent
    // plus the tax percent, as the line's card and the papers show it.
    double total() const;

    // The line, or the message that says why there is none: a missing price or name, a
    // figure that is no number or out of bounds (quantity up to maxQuantity, tax and
    // discount up to 100), a quantity of 0, or a total (price × quantity with its tax)
    // past the amount bound (AmountBounds).
    std::variant<Item, QString> save() const;

    static constexpr double maxQuantity = AmountBounds::maxQuantity;
    static QString missingPriceMessage() { return QStringLiteral("قیمت فروش را وارد کنید"); }
    static QString missingNameMessage() { return QStringLiteral("نام آیتم را وارد کنید"); }
    static QString zeroQuantityMessage()
    {
        return QStringLiteral("مقدار باید بیشتر از صفر باشد؛ برای برداشتن آیتم، آن را از فاکتور حذف کنید");
    }

    // The shop's unit names, in the order the drop-down offers them.
    static QStringList units();

private:
    // The stored menu item the typed name names, when it is not the one already chosen
    // (picked here, else the edited line's own).
    std::optional<Item> namedItem() const;

    // The price the choice made offers in the price field.
    double offeredBy(const Item &item) const;

    std::optional<Item> oldLine_;
    std::optional<Item> picked_;
    // The price the dialog last put in the price field (none: it put none there).
    std::optional<double> offered_;
    bool pickedHere_ = false; // picked in this dialog, not found for the edited line
};
