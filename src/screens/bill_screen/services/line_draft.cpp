#include "screens/bill_screen/services/line_draft.h"

#include <algorithm>
#include <cmath>

#include "common/time/clock.h"
#include "constants/money_rule.h"
#include "constants/extensions.h"
#include "constants/utils.h"
#include "services/amount_bounds.h"
#include "screens/items_screen/services/item_tools.h"
#include "services/yurn_boxes.h"

namespace {

double number(const QString &text) { return utils::stringToDoubleOr(text, 0.0); }

} // namespace

BillLineDraft::BillLineDraft(const Purchase &line, bool isCost, bool returnBill)
    : line_(line), isCost_(isCost), returnBill_(returnBill)
{
    nameText = line.wareName;
    priceText = priceFieldText(std::abs(line.price));
    quantityText = utils::fieldNumber(line.quantity);
    taxText = utils::fieldNumber(line.tax);
    discountText = utils::fieldNumber(line.discount);
    unit = line.unit;
    descriptionText = line.description;
    deliveryDate = line.deliveryDate ? DateTimes::toQDateTime(*line.deliveryDate) : Clock::now();
    returnLine_ = line.price < 0;

    // The line's own ware (or menu item) by its id; by its name only when the id names none.
    const QString id = line.wareId.value_or(QString());
    if (YurnBoxes::isOpen(YurnBoxes::wareDb)) {
        if (!id.isEmpty())
            if (const auto w = YurnBoxes::getRawWare().get(id.toStdString()))
                ware_ = *w;
        if (!ware_)
            for (const auto &w : YurnBoxes::getRawWare().values())
                if (w && w->wareName == line.wareName) {
                    ware_ = *w;
                    break;
                }
    }
    if (YurnBoxes::isOpen(YurnBoxes::itemDb)) {
        if (!id.isEmpty())
            if (const auto i = YurnBoxes::getItem().get(id.toStdString()))
                item_ = *i;
        if (!item_)
            for (const auto &i : YurnBoxes::getItem().values())
                if (i && i->itemName == line.wareName) {
                    item_ = *i;
                    break;
                }
    }
}

void BillLineDraft::setReturnLine(bool on)
{
    returnLine_ = on;
    if (on)
        taxText = utils::showCount(0);
}

void BillLineDraft::chooseWare(const RawWare &ware)
{
    ware_ = ware;
    item_.reset();
    nameText = ware.wareName;
    const double price = isCost_ ? ware.cost : (ware.sale ? *ware.sale : ware.cost);
    priceText = priceFieldText(price);
    quantityText = utils::showCount(1);
    unit = ware.unit;
}

QList<BillLineDraft::PriceOption> BillLineDraft::priceOptions() const
{
    QList<PriceOption> out;
    auto add = [&](int level, const std::optional<double> &price) {
        if (price && *price > 0)
            out.append({ItemTools::getSaleFieldLabel(level), *price});
    };
    if (ware_) {
        if (isCost_) {
            if (ware_->cost > 0)
                out.append({QStringLiteral("قیمت خرید"), ware_->cost});
            return out;
        }
        add(0, (ware_->sale && *ware_->sale > 0) ? ware_->sale : std::optional<double>(ware_->cost));
        add(1, ware_->sale2);
        add(2, ware_->sale3);
        add(3, ware_->sale4);
        add(4, ware_->sale5);
        return out;
    }
    if (item_) {
        add(0, item_->sale);
        add(1, item_->sale2);
        add(2, item_->sale3);
        add(3, item_->sale4);
        add(4, item_->sale5);
    }
    return out;
}

void BillLineDraft::choosePrice(double price) { priceText = priceFieldText(price); }

double BillLineDraft::itemTotal() const
{
    // The line's figure as its card and the papers show it (Purchase::figures).
    double price = number(priceText);
    double quantity = number(quantityText);
    if (!isCost_ && returnLine_) {
        price = -std::abs(price);
        quantity = std::abs(quantity);
    }
    if (isCost_)
        return MoneyRule::line(price, quantity, 0, 0).amount;
    return MoneyRule::line(price, quantity, number(discountText), number(taxText)).due;
}

QString BillLineDraft::boundRefusal() const
{
    const double quantity = std::clamp(number(quantityText), 0.0, AmountBounds::maxQuantity);
    const double tax = isCost_ || returnLine_ ? 0.0 : std::clamp(number(taxText), 0.0, 100.0);
    return AmountBounds::lineRefusal(number(priceText), quantity, tax, QString(), QStringLiteral("جمع نهایی کالا"));
}

std::optional<Purchase> BillLineDraft::save()
{
    if (priceText.trimmed().isEmpty() || !boundRefusal().isEmpty())
        return std::nullopt;
    const double typed = number(priceText);
    const double quantity = std::clamp(number(quantityText), 0.0, AmountBounds::maxQuantity);
    const double tax = returnLine_ && !isCost_ ? 0.0 : std::clamp(number(taxText), 0.0, 100.0);
    const double discount = std::clamp(number(discountText), 0.0, 100.0);
    quantityText = utils::fieldNumber(quantity);
    if (!isCost_) {
        taxText = utils::fieldNumber(tax);
        discountText = utils::fieldNumber(discount);
    }

    Purchase &p = line_;
    p.isCost = isCost_;
    p.wareName = nameText;
    p.unit = unit;
    p.price = (!isCost_ && returnLine_) ? -std::abs(typed) : typed;
    p.sale = p.price;
    p.cost = isCost_ ? typed : (ware_ ? ware_->cost : typed);
    p.quantity = quantity;
    if (!isCost_) {
        p.tax = tax;
        p.discount = discount;
    }
    p.description = descriptionText.trimmed();
    p.deliveryDate = DateTimes::fromQDateTime(deliveryDate);
    p.modifiedDate = DateTimes::fromQDateTime(Clock::now());
    if (ware_)
        p.wareId = ware_->wareId;
    else if (item_)
        p.wareId = item_->itemId;
    else
        p.wareId.reset();
    return p;
}

QStringList BillLineDraft::units()
{
    return {QStringLiteral("عدد"),     QStringLiteral("متر"),  QStringLiteral("کیلو"),  QStringLiteral("متر مربع"),
            QStringLiteral("متر مکعب"), QStringLiteral("لیتر"), QStringLiteral("سی سی"), QStringLiteral("گرم"),
            QStringLiteral("شاخه"),    QStringLiteral("بسته"), QStringLiteral("فنجان"), QStringLiteral("لیوان")};
}

QString BillLineDraft::priceFieldText(double value) { return utils::fieldNumber(value); }

QString BillLineDraft::plainNumber(double value)
{
    return NumFormatting::quantity(value);
}
