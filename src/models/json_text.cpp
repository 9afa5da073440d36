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

// The escapes of dump(): the quote, the backslash and the control characters; every other
// byte (UTF-8 outside ASCII too) as it is.
void TextFields::quoted(std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    m_out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\b': m_out += "\\b"; break;
        case '\f': m_out += "\\f"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default:
            m_out += "\\u00";
            m_out += hex[c >> 4];
            m_out += hex[c & 0xf];
        }
    }
    m_out.append(utf8.data() + plain, utf8.size() - plain);
    m_out += '"';
}

void TextFields::quoted(const QString &value)
{
    // Plain ASCII, most of a record's texts, straight from the UTF-16; the rest through
    // Qt's own UTF-8 (the bytes toStdString gives, a lone surrogate included).
    const QChar *chars = value.constData();
    const qsizetype size = value.size();
    qsizetype i = 0;
    while (i < size && chars[i].unicode() < 0x80)
        ++i;
    if (i == size) {
        char *out = ascii(std::size_t(size));
        for (qsizetype k = 0; k < size; ++k)
            out[k] = char(chars[k].unicode());
        quoted(std::string_view(out, std::size_t(size)));
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    quoted(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

char *TextFields::ascii(std::size_t size)
{
    if (m_ascii.size() < size)
        m_ascii.resize(size);
    return m_ascii.data();
}

void TextFields::textValue(const QString &value)
{
    separate();
    quoted(value);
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
    name(key);
    m_out += '[';
    m_next = false;
    for (const QString &s : *value)
        textValue(s);
    m_out += ']';
    m_next = true;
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
    separate();
    m_next = true;
    char buffer[64];
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        m_out += "null";
        return;
    case QMetaType::Bool:
        m_out += value.toBool() ? "true" : "false";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const auto done = std::to_chars(buffer, buffer + sizeof buffer, std::int64_t(value.toLongLong()));
        m_out.append(buffer, std::size_t(done.ptr - buffer));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        finite(value.toDouble());
        return;
    case QMetaType::QString:
        quoted(value.toString());
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        m_out += '[';
        m_next = false;
        for (const QVariant &element : value.toList())
            variantValue(element);
        m_out += ']';
        m_next = true;
        return;
    default:
        // Maps, date-times and the rest: through their map, as they are rare.
        m_out += dumpUtf8(JsonFields::variant(value));
    }
}

void TextFields::user(const char *key, const std::optional<User> &value)
{
    if (!value) {
        null(key);
        return;
    }
    name(key);
    m_next = false;
    record(value->withoutCredential());
}

} // namespace JsonFields
