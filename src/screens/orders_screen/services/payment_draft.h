#pragma once

// The payment dialog's form without its widgets.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/payment.h"

class PaymentDraft {
public:
    // `offered` is the amount offered for a new payment (the figure owed, shown as the
    // band shows it); a payment edited shows its amount as stored;
    // `oldPayment` the payment to edit, or none.
    explicit PaymentDraft(double offered, const std::optional<Payment> &oldPayment = std::nullopt);

    QString methodLabel = QStringLiteral("کارتخوان");
    QString amountText;
    QDateTime deliveryDate;
    std::optional<QDateTime> chequeDate;
    QString ownerName, chequeSerial, ownerPhone;
    QString description;
    bool showDescription = false;

    bool isCheque() const { return methodLabel == QStringLiteral("چک"); }

    // The payment, or none while the amount is empty or no number.
    std::optional<Payment> build() const;

    // The method labels offered, in their order.
    static QStringList methodLabels();

private:
    std::optional<Payment> oldPayment_;
};
