#pragma once

#include <QString>

// The payment-state choice of the order filter: exactly one of four flags is set.
// `unsettled`: payable above 0, `settled`: exactly 0, `creditor`: below 0, `all`: any.
struct ButtonLogic {
    enum class Segment { unsettled, settled, creditor };

    bool settled = false;
    bool unsettled = false;
    bool creditor = false;
    bool all = true;

    // Flags in the order settled, unsettled, creditor, all.
    static ButtonLogic setVal(bool settled, bool unsettled, bool creditor, bool all);
    static ButtonLogic only(Segment segment);

    bool isSet(Segment segment) const;

    // The value after a tap on a segment: from "all" the segment alone; the chosen
    // segment again gives "all"; another segment gives that segment alone.
    ButtonLogic tapped(Segment segment) const;

    // Whether an order's remaining amount passes this choice.
    bool accepts(double payable) const;

    bool operator==(const ButtonLogic &) const = default;
};
