#include "models/price_history.h"
#include "models/json_text.h"

using namespace JsonFields;

PriceHistory::PriceHistory(DateTime date_, double cost_, double sale_, std::optional<double> sale2_,
                           std::optional<double> sale3_, std::optional<double> sale4_,
                           std::optional<double> sale5_)
{
    date = date_;
    cost = cost_;
    sale = sale_;
    sale2 = sale2_;
    sale3 = sale3_;
    sale4 = sale4_;
    sale5 = sale5_;
}

template <class Out>
void JsonFields::writeFields(const PriceHistory &r, Out &out)
{
    out.date("date", r.date);
    out.number("cost", r.cost);
    out.number("sale", r.sale);
    out.number("sale2", r.sale2);
    out.number("sale3", r.sale3);
    out.number("sale4", r.sale4);
    out.number("sale5", r.sale5);
}

template void JsonFields::writeFields(const PriceHistory &, TreeFields &);
template void JsonFields::writeFields(const PriceHistory &, TextFields &);

JsonMap PriceHistory::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    return std::move(out.map);
}

PriceHistory PriceHistory::fromMap(const JsonMap &map)
{
    PriceHistory p;
    p.date = dateOrNow(map, "date");
    p.cost = numberOr(map, "cost");
    p.sale = numberOr(map, "sale");
    p.sale2 = optNumber(map, "sale2");
    p.sale3 = optNumber(map, "sale3");
    p.sale4 = optNumber(map, "sale4");
    p.sale5 = optNumber(map, "sale5");
    return p;
}

using FieldValues::of;

void PriceHistoryAdapter::write(yurn::BinaryWriter &writer, const PriceHistory &p)
{
    FieldWriter w(writer, 7);
    w.field(0, of(p.date));
    w.field(1, of(p.cost));
    w.field(2, of(p.sale));
    w.field(3, of(p.sale2));
    w.field(4, of(p.sale3));
    w.field(5, of(p.sale4));
    w.field(6, of(p.sale5));
}

std::shared_ptr<PriceHistory> PriceHistoryAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto p = std::make_shared<PriceHistory>();
    p->date = r.date(0);
    p->cost = r.number(1);
    p->sale = r.number(2);
    p->sale2 = r.optNumber(3);
    p->sale3 = r.optNumber(4);
    p->sale4 = r.optNumber(5);
    p->sale5 = r.optNumber(6);
    return p;
}
