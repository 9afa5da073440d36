#include "models/json_guard.h"

#include <string>
#include <vector>

namespace JsonGuard {

namespace {

std::string whatOf(LimitError::Kind kind, const Limits &limits)
{
    switch (kind) {
    case LimitError::Kind::depth:
        return "a JSON text nested more than " + std::to_string(limits.maxDepth) + " levels was refused";
    case LimitError::Kind::size:
        return "a JSON text larger than " + std::to_string(limits.maxBytes) + " bytes was refused";
    case LimitError::Kind::elements:
        return "a JSON list longer than " + std::to_string(limits.maxElements) + " elements was refused";
    }
    return "a JSON text was refused";
}

} // namespace

LimitError::LimitError(Kind kind, const Limits &limits) : RecordFormatError(whatOf(kind, limits)), m_kind(kind) {}

QString LimitError::reason() const
{
    switch (m_kind) {
    case Kind::depth:
        return QStringLiteral("ساختار این فایل بیش از حد تودرتوست و برنامه چنین فایلی نمی‌نویسد؛ فایل آسیب دیده یا دستکاری شده است و پذیرفته نشد.");
    case Kind::size: return QStringLiteral("این فایل بیش از اندازه بزرگ است و پذیرفته نشد.");
    case Kind::elements:
        return QStringLiteral("فهرستی در این فایل بیش از اندازه بلند است و برنامه چنین فایلی نمی‌نویسد؛ فایل پذیرفته نشد.");
    }
    return QString();
}

std::optional<LimitError::Kind> exceeded(std::string_view text, const Limits &limits)
{
    if (text.size() > limits.maxBytes)
        return LimitError::Kind::size;
    const bool countElements = limits.maxElements != std::numeric_limits<std::size_t>::max();
    // Commas seen at each open level (only when lists are counted; each level's count is
    // set when it opens, so the vector is only grown, never cleared, between texts).
    thread_local std::vector<std::size_t> commas;
    if (countElements && commas.size() < limits.maxDepth + 1)
        commas.resize(limits.maxDepth + 1);
    std::size_t depth = 0;
    StringScan strings;
    for (const char c : text) {
        if (strings.take(c))
            continue;
        switch (c) {
        case '{':
        case '[':
            if (++depth > limits.maxDepth)
                return LimitError::Kind::depth;
            if (countElements)
                commas[depth] = 0;
            break;
        case '}':
        case ']':
            // A closer without its opener: the parser stops here, and so can the count.
            if (depth == 0)
                return std::nullopt;
            --depth;
            break;
        case ',':
            if (countElements && depth > 0 && ++commas[depth] >= limits.maxElements)
                return LimitError::Kind::elements;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

void check(std::string_view text, const Limits &limits)
{
    if (const auto kind = exceeded(text, limits))
        throw LimitError(*kind, limits);
}

JsonMap parse(std::string_view text, const Limits &limits)
{
    check(text, limits);
    try {
        return JsonMap::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error &e) {
        throw RecordFormatError(std::string("not a JSON text: ") + e.what());
    }
}

} // namespace JsonGuard
