#pragma once

// Texts of a decoded record and of one read from its bytes, in one form to compare them.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace encoded_texts {

inline std::string bytes(const QString &text) { return text.toStdString(); }

inline std::optional<std::string> bytes(const std::optional<QString> &text)
{
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

inline std::optional<std::string> bytes(const std::optional<std::string_view> &text)
{
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace encoded_texts
