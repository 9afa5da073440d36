#include "models/json_text.h"

#include <charconv>
#include <cmath>

#include "models/user.h"

namespace JsonFields {

void TreeFields::user(const char *key, const std::optional<User> &value) { map[key] = embeddedUserMap(value); }

void TextFields::name(const char *key)
{
    separate();
    m_out += '"';
    m_out += key;
    m_out += "\":";
    m_next = true;
}

void TextFields::null(const char *key)
{
    name(key);
    m_out += "null";
}

namespace {

// A character below 0x20, the quote or the backslash, escaped as dump() escapes it.
void appendEscape(std::string &out, unsigned char c)
{
    static constexpr char hex[] = "0123456789abcdef";
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xf];
    }
}

bool needsEscape(unsigned c) { return c < 0x20 || c == '"' || c == '\\'; }

} // namespace

// The escapes of dump(): the quote, the backslash and the control characters; every other
// byte (UTF-8 outside ASCII too) as it is.
void TextFields::quoted(std::string_view utf8)
{
    m_out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (!needsEscape(c))
            continue;
        m_out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        appendEscape(m_out, c);
    }
    m_out.append(utf8.data() + plain, utf8.size() - plain);
    m_out += '"';
}

void TextFields::quoted(const QString &value)
{
    // Straight from the UTF-16 into the text in one pass, each character as UTF-8 (the
    // Persian of most names included); a text holding a lone surrogate goes through Qt's
    // own UTF-8 instead (the bytes toStdString gives for it).
    const char16_t *chars = reinterpret_cast<const char16_t *>(value.constData());
    const std::size_t size = std::size_t(value.size());
    const std::size_t at = m_out.size();
    // At most three bytes for each UTF-16 unit (a pair of them takes four).
    m_out.resize(at + 3 * size + 2);
    char *out = m_out.data() + at;
    *out++ = '"';
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            if (!needsEscape(c)) {
                *out++ = char(c);
                continue;
            }
            // The escape's few bytes through the string itself, then on in place.
            m_out.resize(std::size_t(out - m_out.data()));
            appendEscape(m_out, static_cast<unsigned char>(c));
            const std::size_t written = m_out.size();
            m_out.resize(written + 3 * (size - i - 1) + 1);
            out = m_out.data() + written;
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c < 0xd800 || c > 0xdfff) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c < 0xdc00 && i + 1 < size && chars[i + 1] >= 0xdc00 && chars[i + 1] <= 0xdfff) {
            const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(chars[i + 1]) - 0xdc00);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
            ++i;
        } else {
            m_out.resize(at);
            const QByteArray utf8 = value.toUtf8();
            quoted(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            return;
        }
    }
    *out++ = '"';
    m_out.resize(std::size_t(out - m_out.data()));
}

void TextFields::textValue(const QString &value)
{
    separate();
    quoted(value);
    m_next = true;
}

namespace {

// Qt's decoding of UTF-8 drops a byte-order mark that begins the text: such a text goes
// through that decoding, as the decoded record's text did.
bool startsWithByteOrderMark(std::string_view utf8) { return utf8.starts_with("\xEF\xBB\xBF"); }

} // namespace

void TextFields::quotedUtf8(std::string_view utf8)
{
    if (startsWithByteOrderMark(utf8))
        quoted(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    else
        quoted(utf8);
}

void TextFields::utf8Text(const char *key, std::string_view utf8)
{
    name(key);
    quotedUtf8(utf8);
}

void TextFields::utf8TextValue(std::string_view utf8)
{
    separate();
    quotedUtf8(utf8);
    m_next = true;
}

void TextFields::nullValue()
{
    separate();
    m_out += "null";
    m_next = true;
}

void TextFields::booleanValue(bool value)
{
    separate();
    m_out += value ? "true" : "false";
    m_next = true;
}

void TextFields::integerValue(std::int64_t value)
{
    separate();
    char buffer[24];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, std::size_t(done.ptr - buffer));
    m_next = true;
}

void TextFields::numberValue(double value)
{
    separate();
    finite(value);
    m_next = true;
}

void TextFields::text(const char *key, const QString &value)
{
    name(key);
    quoted(value);
}

void TextFields::text(const char *key, const std::optional<QString> &value)
{
    if (value)
        text(key, *value);
    else
        null(key);
}

void TextFields::number(const char *key, double value)
{
    name(key);
    finite(value);
}

void TextFields::finite(double value)
{
    if (!std::isfinite(value))
        throw RecordFormatError("a number that is not finite cannot be written as JSON");
    char buffer[64];
    // A whole number of up to 15 digits (prices, counts), as dump() writes it: its digits
    // and ".0", without the shortest-digits search.
    if (value != 0 && std::abs(value) < 1e15 && value == std::trunc(value)) {
        const auto done = std::to_chars(buffer, buffer + sizeof buffer, std::int64_t(value));
        m_out.append(buffer, std::size_t(done.ptr - buffer));
        m_out += ".0";
        return;
    }
    // The shortest text that reads back as the same number, as dump() writes it.
    char *end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, std::size_t(end - buffer));
}

void TextFields::number(const char *key, const std::optional<double> &value)
{
    if (value)
        number(key, *value);
    else
        null(key);
}

void TextFields::integer(const char *key, const std::optional<std::int64_t> &value)
{
    if (!value) {
        null(key);
        return;
    }
    name(key);
    char buffer[24];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, *value);
    m_out.append(buffer, std::size_t(done.ptr - buffer));
}

void TextFields::flag(const char *key, const std::optional<bool> &value)
{
    if (value)
        boolean(key, *value);
    else
        null(key);
}

void TextFields::flagAsInt(const char *key, const std::optional<bool> &value)
{
    name(key);
    m_out += value.value_or(false) ? '1' : '0';
}

void TextFields::boolean(const char *key, bool value)
{
    name(key);
    m_out += value ? "true" : "false";
}

void TextFields::date(const char *key, const DateTime &value)
{
    name(key);
    m_out += '"';
    DateTimes::appendIso(value, m_out);
    m_out += '"';
}

void TextFields::date(const char *key, const std::optional<DateTime> &value)
{
    if (value)
        date(key, *value);
    else
        null(key);
}

void TextFields::texts(const char *key, const std::optional<QStringList> &value)
{
    if (!value) {
        null(key);
        return;
    }
    beginList(key);
    for (const QString &s : *value)
        textValue(s);
    endList();
}

void TextFields::variant(const char *key, const QVariant &value)
{
    name(key);
    m_next = false;
    variantValue(value);
}

// As JsonFields::variant makes the value's map, written straight.
void TextFields::variantValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        nullValue();
        return;
    case QMetaType::Bool:
        booleanValue(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        integerValue(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        numberValue(value.toDouble());
        return;
    case QMetaType::QString:
        textValue(value.toString());
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        beginListValue();
        for (const QVariant &element : value.toList())
            variantValue(element);
        endList();
        return;
    default:
        // Maps, date-times and the rest: through their map, as they are rare.
        separate();
        m_out += dumpUtf8(JsonFields::variant(value));
        m_next = true;
    }
}

void TextFields::user(const char *key, const std::optional<User> &value)
{
    if (!value) {
        null(key);
        return;
    }
    beginRecord(key);
    writeFields(value->withoutCredential(), *this);
    endRecord();
}

} // namespace JsonFields
