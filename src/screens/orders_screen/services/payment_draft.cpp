#include "screens/orders_screen/services/payment_draft.h"

#include "common/time/clock.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "screens/orders_screen/services/order_tools.h"

PaymentDraft::PaymentDraft(double offered, const std::optional<Payment> &oldPayment) : oldPayment_(oldPayment)
{
    amountText = utils::toLatinDigits(OrderTools::amount(offered));
    deliveryDate = Clock::now();
    if (!oldPayment_)
        return;
    const Payment &p = *oldPayment_;
    methodLabel = PayMethod::eToP(p.method.value_or(QString()));
    // A stored payment shows its amount as it was typed (a fraction too), so saving it
    // unchanged keeps it.
    amountText = utils::toLatinDigits(utils::fieldNumber(p.amount));
    deliveryDate = DateTimes::toQDateTime(p.deliveryDate);
    if (p.chequeDate)
        chequeDate = DateTimes::toQDateTime(*p.chequeDate);
    ownerName = p.ownerName.value_or(QString());
    chequeSerial = p.chequeSerial.value_or(QString());
    ownerPhone = p.ownerPhone.value_or(QString());
    description = p.description.value_or(QString());
}

std::optional<Payment> PaymentDraft::build() const
{
    if (amountText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> amount = utils::stringToDouble(amountText);
    if (!amount)
        return std::nullopt;
    // What the dialog does not show stays as stored.
    Payment p = oldPayment_ ? *oldPayment_ : Payment();
    // A stored method the row does not offer ("other") is kept while no other is chosen.
    const QString code = PayMethod::pToE(methodLabel);
    p.method = code.isEmpty() && oldPayment_ ? oldPayment_->method.value_or(QString()) : code;
    p.amount = *amount;
    p.deliveryDate = DateTimes::fromQDateTime(deliveryDate);
    if (chequeDate)
        p.chequeDate = DateTimes::fromQDateTime(*chequeDate);
    // A text as typed, none when empty; one that reads as stored stays as stored.
    auto text = [](const std::optional<QString> &stored, const QString &t) {
        if (stored.value_or(QString()) == t)
            return stored;
        return t.isEmpty() ? std::optional<QString>() : std::optional<QString>(t);
    };
    p.chequeSerial = text(p.chequeSerial, chequeSerial);
    p.ownerName = text(p.ownerName, ownerName);
    p.ownerPhone = text(p.ownerPhone, ownerPhone);
    p.description = text(p.description, description.trimmed());
    p.paymentId = oldPayment_ ? oldPayment_->paymentId : newRecordId();
    return p;
}

QStringList PaymentDraft::methodLabels()
{
    return {QStringLiteral("کارتخوان"), QStringLiteral("نقدی"), QStringLiteral("چک"), QStringLiteral("به کارت"),
            QStringLiteral("تخفیف")};
}
