#pragma once

#include <QString>

#include <functional>
#include <optional>

// The required check of the kit's text field: an empty text fails with " ضروری !",
// a non-empty one is handed to the caller's further check when there is one.
namespace FieldValidator {

using ExtraCheck = std::function<std::optional<QString>(const QString &)>;

inline const QString requiredMessage() { return QStringLiteral(" ضروری !"); }

std::optional<QString> validateRequired(const QString &text, const ExtraCheck &extra = {});

} // namespace FieldValidator
