/*
 * Rejects an empty text before the further check runs, so that check never receives one.
 */
#include "common/widgets/field_validator.h"

namespace FieldValidator {

std::optional<QString> validateRequired(const QString &text, const ExtraCheck &extra)
{
    if (text.isEmpty())
        return requiredMessage();
    if (extra)
        return extra(text);
    return std::nullopt;
}

} // namespace FieldValidator
