#pragma once

#include <QString>

// The text and caret of an edit, before or after a formatter has looked at it.
struct TextEditValue {
    QString text;
    int cursor = 0;
    bool operator==(const TextEditValue &) const = default;
};

// Formats a price while it is typed: digits (Latin, Persian or Arabic-Indic, shown as
// Persian) and one point are accepted (thousands separators typed or pasted are dropped
// first), leading zeros go, the whole part is grouped by thousands and the fraction is
// cut to the allowed digits; a field without fraction digits refuses the point. A refused
// edit gives back the old value; an accepted one puts the caret at the end.
class PriceFormatter {
public:
    explicit PriceFormatter(int decimals = 0);

    int decimals() const { return m_decimals; }

    TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue) const;

    // The formatted text of a whole typed text, or a null QString when it is refused.
    QString format(const QString &text) const;

    // Fraction digits of a price field for the shop's currency: none for "IRT" and
    // "IRR", two for every other currency.
    static int fractionDigitsFor(const QString &currency);

    // The label of a price field: the label, " (", the currency's symbol and ")".
    static QString priceLabel(const QString &label, const QString &currency);

private:
    int m_decimals;
};
