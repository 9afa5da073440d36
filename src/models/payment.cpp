#include "models/payment.h"
#include "models/json_text.h"

#include <array>
#include <utility>

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const Payment &r, Out &out)
{
    out.number("amount", r.amount);
    out.text("method", r.method);
    out.text("paymentId", r.paymentId);
    out.date("deliveryDate", r.deliveryDate);
    out.date("chequeDate", r.chequeDate);
    out.text("chequeSerial", r.chequeSerial);
    out.text("ownerName", r.ownerName);
    out.text("ownerPhone", r.ownerPhone);
    out.text("description", r.description);
    out.flagAsInt("isDone", r.isDone);
    out.flagAsInt("isChecked", r.isChecked);
    out.text("type", r.type);
}

template void JsonFields::writeFields(const Payment &, TreeFields &);
template void JsonFields::writeFields(const Payment &, TextFields &);

JsonMap Payment::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    return std::move(out.map);
}

QString Payment::toJson() const { return dump(toMap()); }

Payment Payment::fromMap(const JsonMap &map)
{
    Payment p;
    p.amount = numberOr(map, "amount");
    p.method = optText(map, "method");
    p.paymentId = textOr(map, "paymentId");
    p.deliveryDate = dateOrNowStrict(map, "deliveryDate");
    p.chequeDate = optDateStrict(map, "chequeDate");
    p.chequeSerial = optText(map, "chequeSerial");
    p.ownerName = optText(map, "ownerName");
    p.ownerPhone = optText(map, "ownerPhone");
    p.description = optText(map, "description");
    p.type = optText(map, "type");
    p.isDone = flagAs1(map, "isDone");
    p.isChecked = flagAs1(map, "isChecked");
    return p;
}

Payment Payment::fromJson(const QString &text) { return fromMap(parseObject(text)); }

bool Payment::isSalePayment() const
{
    if (type == QLatin1String("sale"))
        return true;
    if (!type)
        return amount < 0;
    return false;
}

double paymentsTotal(const QList<Payment> &payments)
{
    double total = 0;
    for (const Payment &p : payments)
        total += p.amount;
    return total;
}

double paymentsTotal(const QList<Payment> &payments, const QString &method)
{
    double total = 0;
    for (const Payment &p : payments)
        if (p.method == method)
            total += p.amount;
    return total;
}

const QString PayMethod::cash = QStringLiteral("cash");
const QString PayMethod::atm = QStringLiteral("atm");
const QString PayMethod::cheque = QStringLiteral("cheque");
const QString PayMethod::discount = QStringLiteral("discount");
const QString PayMethod::card = QStringLiteral("card");
const QString PayMethod::other = QStringLiteral("other");

namespace {

const std::array<std::pair<const char *, const char *>, 6> &methods()
{
    static const std::array<std::pair<const char *, const char *>, 6> table{{
        {"cash", "نقدی"},
        {"atm", "کارتخوان"},
        {"cheque", "چک"},
        {"discount", "تخفیف"},
        {"card", "به کارت"},
        {"other", "متفرقه"},
    }};
    return table;
}

} // namespace

QString PayMethod::eToP(const QString &code)
{
    for (const auto &[c, label] : methods())
        if (code == QString::fromUtf8(c))
            return QString::fromUtf8(label);
    return QString();
}

QString PayMethod::pToE(const QString &label)
{
    for (const auto &[c, l] : methods())
        if (label == QString::fromUtf8(l))
            return QString::fromUtf8(c);
    return QString();
}

using FieldValues::of;

void PaymentAdapter::write(yurn::BinaryWriter &writer, const Payment &x)
{
    FieldWriter w(writer, 12);
    w.field(0, of(x.amount));
    w.field(1, of(x.method));
    w.field(2, of(x.paymentId));
    w.field(3, of(x.deliveryDate));
    w.field(4, of(x.isChecked));
    w.field(5, of(x.description));
    w.field(6, of(x.chequeDate));
    w.field(7, of(x.chequeSerial));
    w.field(8, of(x.ownerName));
    w.field(9, of(x.ownerPhone));
    w.field(10, of(x.isDone));
    w.field(11, of(x.type));
}

std::shared_ptr<Payment> PaymentAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Payment>();
    x->amount = r.number(0);
    x->method = r.optText(1);
    x->paymentId = r.text(2);
    x->deliveryDate = r.date(3);
    x->isChecked = r.flag(4);
    x->description = r.optText(5);
    x->chequeDate = r.optDate(6);
    x->chequeSerial = r.optText(7);
    x->ownerName = r.optText(8);
    x->ownerPhone = r.optText(9);
    x->isDone = r.optFlag(10);
    x->type = r.optText(11);
    return x;
}
