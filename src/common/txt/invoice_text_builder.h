#pragma once

#include <QDateTime>
#include <QString>

#include "models/bill.h"

// The bill as a plain-text receipt for copying or sending as a message.
struct InvoiceTextOptions {
    bool finalAmountOnly = false;
    bool withShopInfo = true;
    bool withCustomerInfo = true;
    bool withItems = true;
    bool withUnitPrice = true;
    bool withQuantity = true;
    bool withLineTotal = true;
    bool withPaymentInfo = true;
    bool withAddress = true;
};

struct InvoiceTextShop {
    QString shopName;
    QString shopCode;
    QString description;
    QString address;
    QString phoneNumber;
    QString currencyCode;
};

class InvoiceTextBuilder {
public:
    // Every line ends with a line break. `now` is the issue time written at the end.
    static QString generate(const Bill &bill, const InvoiceTextShop &shop, const InvoiceTextOptions &options,
                            const QDateTime &now);
    // "فاکتور خرید" for purchase bills, "فاکتور فروش" otherwise.
    static QString title(const Bill &bill);
    // A quantity as stored, to its decimals, without a needless ".0" ("2", "1.5", "0.3335"),
    // Persian digits (NumFormatting::quantity).
    static QString plainNumber(double value);
};
