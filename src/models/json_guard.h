#pragma once

#include <QString>

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "models/json_fields.h"
#include "models/record_errors.h"

// The one way in for JSON that comes from outside the program: a LAN message, a backup
// record, an archive's settings, a remembered setting. The text's size, nesting and the
// length of its lists are checked on its bytes before any tree is built, so a hostile or
// damaged text is refused without a deep or huge tree ever being made.
//
//   const JsonMap map = JsonGuard::parse(bytes);          // the default limits
//   JsonGuard::check(text, {.maxBytes = 16 << 20});        // the check alone
namespace JsonGuard {

// Nesting deeper than this is refused, as the store itself refuses it in its records.
constexpr std::size_t maxDepth = 256;

struct Limits {
    std::size_t maxDepth = JsonGuard::maxDepth;
    std::size_t maxBytes = std::size_t(64) << 20;
    // Elements of one list, or members of one object.
    std::size_t maxElements = std::numeric_limits<std::size_t>::max();
};

// A text over a limit. Its what() is the English text for the error list; reason() says
// it in Persian for the person who chose the file.
class LimitError : public RecordFormatError {
public:
    enum class Kind { depth, size, elements };
    LimitError(Kind kind, const Limits &limits);
    Kind kind() const { return m_kind; }
    QString reason() const;

private:
    Kind m_kind;
};

// Follows the string literals of a JSON text byte by byte (a string runs from a quote
// to the next quote no backslash escapes), so the brackets and commas inside them are
// told from those of the text. UTF-8 sequences never hold these ASCII bytes.
struct StringScan {
    bool inString = false;
    bool escaped = false;
    // Whether `c` belongs to a string literal, its quotes included.
    bool take(char c)
    {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            return true;
        }
        if (c == '"')
            inString = true;
        return inString;
    }
};

// The first limit the text passes, or none. Reads the bytes once; builds nothing.
std::optional<LimitError::Kind> exceeded(std::string_view text, const Limits &limits = {});

// What is wrong with a text that is no JSON, as a person can be told it.
struct Damage {
    enum class Kind { none, cut, tail, notFinite, broken };
    Kind kind = Kind::none;
    std::size_t at = 0; // the byte the parser stopped at
    std::string what;   // the parser's own words
};

// Reads the text through once, building nothing, and says what is wrong with it as JSON:
// cut short, a tail after its end, a number no JSON text holds (NaN, Infinity), or broken
// elsewhere; Kind::none when it is one well-formed JSON value. Failures of the stream's
// buffer come through as they are.
Damage damageOf(std::istream &text);

// Throws LimitError when the text passes a limit.
void check(std::string_view text, const Limits &limits = {});

// The text checked, then parsed: LimitError over a limit, RecordFormatError when it is
// not JSON.
JsonMap parse(std::string_view text, const Limits &limits = {});

} // namespace JsonGuard
