#include "screens/orders_screen/services/line_draft.h"

#include <algorithm>
#include <cmath>

#include "common/time/clock.h"
#include "constants/money_rule.h"
#include "constants/typed_number.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "services/amount_bounds.h"
#include "services/yurn_boxes.h"

namespace {

// A figure as its field shows it: grouped, its fraction kept where it has one (a price never
// cut to the figure shown for money, a quantity or a percent never cut to three decimals),
// so saving the line again stores what it had.
QString separated(double v) { return utils::fieldNumber(v); }

double number(const QString &text) { return utils::stringToDoubleOr(text, 0); }

// A field's value under its rules, or the message naming the field and the reason.
std::variant<double, QString> fieldValue(const QString &label, const QString &text, const NumberRules &rules)
{
    const TypedNumber typed = TypedNumbers::read(text, rules);
    if (!typed.isValid())
        return label + QStringLiteral(": ") + typed.error;
    return typed.value.value_or(0);
}

// The stored menu item whose name, trimmed, is `name`.
std::optional<Item> menuItemNamed(const QString &name)
{
    try {
        if (!YurnBoxes::isOpen(YurnBoxes::itemDb))
            return std::nullopt;
        for (const auto &item : YurnBoxes::getItem().values())
            if (item && item->itemName.trimmed() == name)
                return *item;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

LineDraft::LineDraft(const std::optional<Item> &oldLine, double defaultDiscount) : oldLine_(oldLine)
{
    discountText = separated(defaultDiscount);
    if (!oldLine_)
        return;
    const Item &l = *oldLine_;
    name = l.itemName;
    priceText = separated(std::abs(l.sale));
    offered_ = std::abs(l.sale);
    quantityText = separated(l.quantity);
    taxText = separated(l.tax.value_or(0));
    discountText = separated(l.discount.value_or(0));
    description = l.description;
    unit = l.unit.isEmpty() ? QStringLiteral("عدد") : l.unit;
    // The menu item it came from (by its id, else by its name), else the line itself,
    // offers its price levels.
    try {
        if (YurnBoxes::isOpen(YurnBoxes::itemDb)) {
            if (const auto item = YurnBoxes::getItem().get(l.itemId.toStdString()))
                picked_ = *item;
            if (!picked_)
                for (const auto &item : YurnBoxes::getItem().values())
                    if (item && item->itemName == l.itemName) {
                        picked_ = *item;
                        break;
                    }
        }
    } catch (...) {
    }
    if (!picked_)
        picked_ = l;
}

void LineDraft::pick(const Item &menuItem)
{
    picked_ = menuItem;
    pickedHere_ = true;
    name = menuItem.itemName;
    priceText = utils::toLatinDigits(separated(menuItem.activePrice()));
    offered_ = menuItem.activePrice();
    quantityText = QStringLiteral("1");
    if (!menuItem.unit.isEmpty())
        unit = menuItem.unit;
}

double LineDraft::offeredBy(const Item &item) const
{
    return oldLine_ && item.itemId == oldLine_->itemId ? std::abs(oldLine_->sale) : item.activePrice();
}

bool LineDraft::rename(const QString &text)
{
    const std::optional<Item> before = chosen();
    name = text;
    const std::optional<Item> after = chosen();
    if (!after || (before && before->itemId == after->itemId))
        return false;
    // A price the person typed stays; one the dialog put there was the item's before.
    const bool typed = !priceText.trimmed().isEmpty() && (!offered_ || number(priceText) != *offered_);
    if (typed)
        return false;
    offered_ = offeredBy(*after);
    priceText = utils::toLatinDigits(separated(*offered_));
    return true;
}

std::optional<Item> LineDraft::namedItem() const
{
    const QString trimmed = name.trimmed();
    const Item *chosen = pickedHere_ && picked_ ? &*picked_ : oldLine_ ? &*oldLine_ : nullptr;
    if (chosen && trimmed == chosen->itemName.trimmed())
        return std::nullopt;
    auto menuItem = menuItemNamed(trimmed);
    if (menuItem && chosen && menuItem->itemId == chosen->itemId)
        return std::nullopt;
    return menuItem;
}

std::optional<Item> LineDraft::chosen() const
{
    if (auto named = namedItem())
        return named;
    return picked_;
}

QList<LineDraft::PriceOption> LineDraft::priceOptions() const
{
    QList<PriceOption> out;
    const std::optional<Item> item = chosen();
    if (!item)
        return out;
    const Item &i = *item;
    if (i.sale > 0)
        out.append({0, i.sale});
    const std::optional<double> levels[] = {i.sale2, i.sale3, i.sale4, i.sale5};
    for (int k = 0; k < 4; ++k)
        if (levels[k] && *levels[k] > 0)
            out.append({k + 1, *levels[k]});
    return out;
}

void LineDraft::choosePrice(const PriceOption &option)
{
    priceText = utils::toLatinDigits(separated(option.price));
    offered_ = option.price;
}

double LineDraft::total() const
{
    // The line's figure as its card and the papers show it (OrderTools::lineFigures).
    return MoneyRule::line(number(priceText), number(quantityText), number(discountText), number(taxText)).due;
}

std::variant<Item, QString> LineDraft::save() const
{
    if (priceText.trimmed().isEmpty())
        return missingPriceMessage();
    // Every figure is taken as typed or refused with its reason: none is changed unseen.
    const auto priceValue = fieldValue(QStringLiteral("قیمت فروش"), priceText, NumberRules::decimal(0, 1e15));
    const auto quantityValue = fieldValue(QStringLiteral("مقدار"), quantityText, NumberRules::decimal(0, maxQuantity));
    const auto taxValue = fieldValue(QStringLiteral("مالیات"), taxText, NumberRules::decimal(0, 100));
    const auto discountValue = fieldValue(QStringLiteral("تخفیف"), discountText, NumberRules::decimal(0, 100));
    for (const auto *value : {&priceValue, &quantityValue, &taxValue, &discountValue})
        if (const QString *message = std::get_if<QString>(value))
            return *message;
    if (std::get<double>(quantityValue) <= 0)
        return zeroQuantityMessage();
    // Each field within its bound still multiplies past the amount bound.
    if (QString why = AmountBounds::lineRefusal(std::get<double>(priceValue), std::get<double>(quantityValue),
                                                std::get<double>(taxValue), QString());
        !why.isEmpty())
        return why;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return missingNameMessage();

    Item line;
    if (const auto named = namedItem()) {
        // The name typed last names another menu item: the line is that item (its id,
        // recipe and group), with what was typed here; the edited line's own item named
        // again is the line as it was.
        line = oldLine_ && named->itemId == oldLine_->itemId ? *oldLine_ : Item::fromMap(named->toMap()).asOrderLine();
    } else if (oldLine_ && pickedHere_ && picked_ && picked_->itemId != oldLine_->itemId) {
        // Another menu item picked for an edited line (its name kept or changed to one no
        // menu item has): the line becomes that item.
        line = Item::fromMap(picked_->toMap()).asOrderLine();
    } else if (oldLine_) {
        line = *oldLine_;
    } else if (picked_) {
        line = Item::fromMap(picked_->toMap()).asOrderLine();
    } else {
        line.itemId = newRecordId();
        line.createDate = DateTimes::fromQDateTime(Clock::now());
        line.category = QStringLiteral("عمومی");
        line.ingredients.clear();
    }
    double price = std::get<double>(priceValue);
    // The field shows a price without its sign; an edited line keeps a negative price's sign.
    if (oldLine_ && oldLine_->sale < 0)
        price = -price;
    line.itemName = trimmed;
    line.sale = price;
    line.quantity = std::get<double>(quantityValue);
    // A line stored without a unit shows "عدد" and keeps none while that is not changed.
    line.unit = oldLine_ && oldLine_->unit.isEmpty() && unit == QStringLiteral("عدد") ? QString() : unit;
    line.discount = std::get<double>(discountValue);
    line.tax = std::get<double>(taxValue);
    line.description = description.trimmed();
    return line;
}

QStringList LineDraft::units()
{
    return {QStringLiteral("عدد"), QStringLiteral("متر"), QStringLiteral("کیلو"), QStringLiteral("متر مربع"),
            QStringLiteral("متر مکعب"), QStringLiteral("لیتر"), QStringLiteral("سی سی"), QStringLiteral("گرم"),
            QStringLiteral("شاخه"), QStringLiteral("بسته"), QStringLiteral("فنجان"), QStringLiteral("لیوان")};
}
