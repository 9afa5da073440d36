#include "models/json_guard.h"

#include <istream>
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

namespace {

// Takes every event and keeps nothing; notes the first error.
struct Acceptor {
    using number_integer_t = JsonMap::number_integer_t;
    using number_unsigned_t = JsonMap::number_unsigned_t;
    using number_float_t = JsonMap::number_float_t;
    using string_t = JsonMap::string_t;
    using binary_t = JsonMap::binary_t;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(number_integer_t) { return true; }
    bool number_unsigned(number_unsigned_t) { return true; }
    bool number_float(number_float_t, const string_t &) { return true; }
    bool string(string_t &) { return true; }
    bool binary(binary_t &) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(string_t &) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t position, const std::string &token, const nlohmann::detail::exception &e)
    {
        at = position;
        lastToken = token;
        what = e.what();
        return false;
    }

    std::size_t at = 0;
    std::string lastToken;
    std::string what;
};

} // namespace

Damage damageOf(std::istream &text)
{
    Acceptor acceptor;
    if (JsonMap::sax_parse(text, &acceptor, JsonMap::input_format_t::json, true))
        return {};
    Damage d;
    d.at = acceptor.at;
    d.what = acceptor.what;
    // The parser's last read ends where it stopped: at the N of NaN, the I of Infinity.
    const std::string &token = acceptor.lastToken;
    const char last = token.empty() ? '\0' : token.back();
    // "…; expected end of input" is a text going on after its end; "unexpected end of
    // input" (a text cut after a whole value) is not.
    if (d.what.find("; expected end of input") != std::string::npos)
        d.kind = Damage::Kind::tail;
    else if (last == 'N' || last == 'I')
        d.kind = Damage::Kind::notFinite;
    else if (text.eof())
        d.kind = Damage::Kind::cut;
    else
        d.kind = Damage::Kind::broken;
    return d;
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
