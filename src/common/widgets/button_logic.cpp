#include "common/widgets/button_logic.h"

ButtonLogic ButtonLogic::setVal(bool settled, bool unsettled, bool creditor, bool all)
{
    ButtonLogic logic;
    logic.settled = settled;
    logic.unsettled = unsettled;
    logic.creditor = creditor;
    logic.all = all;
    return logic;
}

ButtonLogic ButtonLogic::only(Segment segment)
{
    return setVal(segment == Segment::settled, segment == Segment::unsettled, segment == Segment::creditor, false);
}

bool ButtonLogic::isSet(Segment segment) const
{
    switch (segment) {
    case Segment::unsettled: return unsettled;
    case Segment::settled: return settled;
    case Segment::creditor: return creditor;
    }
    return false;
}

ButtonLogic ButtonLogic::tapped(Segment segment) const
{
    if (all)
        return only(segment);
    if (isSet(segment))
        return setVal(false, false, false, true);
    return only(segment);
}

bool ButtonLogic::accepts(double payable) const
{
    if (all)
        return true;
    return (unsettled && payable > 0) || (settled && payable == 0) || (creditor && payable < 0);
}
