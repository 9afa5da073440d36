#pragma once

// The bill line editor's form without its widgets: the texts of its fields, the raw ware
// or menu item the line is linked to, the proposed prices, the line total and the save
// that writes the form into the line.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/item.h"
#include "models/purchase.h"
#include "models/raw_ware.h"

class BillLineDraft {
public:
    // `isCost`: the bill is a purchase bill; `returnBill`: the whole bill is a return.
    BillLineDraft(const Purchase &line, bool isCost, bool returnBill);

    QString nameText;
    QString priceText;
    QString quantityText;
    QString taxText;
    QString discountText;
    QString descriptionText;
    QString unit = QStringLiteral("عدد");
    QDateTime deliveryDate;

    bool isCost() const { return isCost_; }
    bool returnBill() const { return returnBill_; }
    // The tax and discount row: sale bills only.
    bool showsTaxRow() const { return !isCost_; }
    // The line's own return switch: sale bills that are not a return as a whole.
    bool showsReturnSwitch() const { return !isCost_ && !returnBill_; }
    bool isReturnLine() const { return returnLine_; }
    // Turning it on empties the tax ("0"); the tax field is then disabled.
    void setReturnLine(bool on);
    bool taxEnabled() const { return !returnLine_; }

    const std::optional<RawWare> &linkedWare() const { return ware_; }
    const std::optional<Item> &linkedItem() const { return item_; }
    // A raw ware chosen from the suggestions or the raw-ware list: linked, and the name,
    // price (its cost on a purchase bill, its sale price on a sale bill), quantity 1 and
    // unit taken from it.
    void chooseWare(const RawWare &ware);

    struct PriceOption {
        QString label;
        double price = 0;
    };
    QList<PriceOption> priceOptions() const;
    void choosePrice(double price);

    // The total shown at the foot, a figure as the line's card shows it (MoneyRule::line):
    // price × quantity, negative for a returned line; on a sale bill less the discount and
    // plus the tax.
    double itemTotal() const;

    // Why the line's total (price × quantity with its tax) passes the amount bound
    // (AmountBounds), naming it; empty when it keeps it. save() then writes nothing.
    QString boundRefusal() const;

    // Writes the form into the line and gives it back; none while the price is empty or
    // the total passes its bound.
    // Quantity is kept within 0..1,000,000, tax and discount within 0..100.
    std::optional<Purchase> save();

    // The units offered, each once.
    static QStringList units();
    // A number as the price field shows it: grouped by thousands, Persian digits, its
    // fraction kept (a field holds the amount itself, not the figure shown for money).
    static QString priceFieldText(double value);
    // A quantity as stored (NumFormatting::quantity): Persian digits, grouped.
    static QString plainNumber(double value);

private:
    Purchase line_;
    bool isCost_;
    bool returnBill_;
    bool returnLine_ = false;
    std::optional<RawWare> ware_;
    std::optional<Item> item_;
};
