// The limits every JSON text from outside is held to, checked on its bytes before a tree
// is made.
#include <gtest/gtest.h>

#include <sstream>

#include "models/json_fields.h"
#include "models/json_guard.h"
#include "screens/bill_screen/services/charge_suggestions.h"

namespace {

std::string nested(std::size_t levels, const std::string &inner = "0")
{
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

std::string list(std::size_t elements)
{
    std::string text = "[";
    for (std::size_t i = 0; i < elements; ++i)
        text += i ? ",{}" : "{}";
    return text + "]";
}

} // namespace

TEST(JsonGuard, RefusesPastEachLimitAndOnlyThere)
{
    using Kind = JsonGuard::LimitError::Kind;
    const JsonGuard::Limits small{.maxDepth = 256, .maxBytes = 1000, .maxElements = 10};
    struct Case {
        const char *name;
        std::string text;
        std::optional<Kind> over;
    };
    const std::vector<Case> cases = {
        {"at the depth limit", nested(256), std::nullopt},
        {"one level deeper", nested(257), Kind::depth},
        {"objects count as levels", std::string(257, '{'), Kind::depth},
        {"brackets inside a string do not count", "[\"" + std::string(900, '[') + "\"]", std::nullopt},
        {"an escaped quote keeps the string open", R"(["\"[[[[[[[[[[[[[[[[[[[[[[[["])", std::nullopt},
        {"at the size limit", "\"" + std::string(998, 'a') + "\"", std::nullopt},
        {"one byte over", "\"" + std::string(999, 'a') + "\"", Kind::size},
        {"a list at the element limit", list(10), std::nullopt},
        {"a list one longer", list(11), Kind::elements},
        {"an inner list one longer", "{\"a\":[1,2],\"b\":" + list(11) + "}", Kind::elements},
        {"commas in strings do not count", "[\",,,,,,,,,,,,,,,,,,,,,,,\"]", std::nullopt},
        {"many short lists side by side", "[" + list(10) + "," + list(10) + "]", std::nullopt},
        {"a closer without its opener stops the count", "]" + nested(300), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonGuard::exceeded(c.text, small), c.over);
    }
}

TEST(JsonGuard, ParseRefusesByKindWithAPersianReasonAndReadsTheRest)
{
    try {
        JsonGuard::parse(nested(60000));
        FAIL() << "a text 60,000 deep was parsed";
    } catch (const JsonGuard::LimitError &e) {
        EXPECT_EQ(e.kind(), JsonGuard::LimitError::Kind::depth);
        EXPECT_NE(std::string(e.what()).find("nested more than 256"), std::string::npos);
        EXPECT_TRUE(e.reason().contains(QStringLiteral("تودرتو")));
    }
    EXPECT_THROW(JsonGuard::parse(std::string(100, ' '), {.maxBytes = 99}), JsonGuard::LimitError);
    EXPECT_THROW(JsonGuard::parse("{\"a\":"), RecordFormatError);
    EXPECT_EQ(JsonGuard::parse(R"({"a":[1,2]})")["a"][1], 2);
    // The record readers' own way in holds to the same limits.
    EXPECT_THROW(JsonFields::parseObject(QString::fromLatin1(nested(60000).c_str())), JsonGuard::LimitError);
    EXPECT_EQ(JsonFields::parseObject(QStringLiteral("{\"x\":1}"))["x"], 1);
    // A remembered setting gone bad is read as none.
    EXPECT_TRUE(ChargeSuggestions::parse(QString::fromLatin1(nested(60000).c_str())).isEmpty());
    EXPECT_EQ(ChargeSuggestions::parse(QStringLiteral(R"([{"title":"حمل","amount":5000}])")).size(), 1);
}

// What is wrong with a text that is no JSON, told by where it broke: a text cut anywhere
// (inside a string, after a whole value, between members) is cut, never "a tail after its
// end"; only a text that goes on after its end is.
TEST(JsonGuard, DamageIsToldByWhereTheTextBroke)
{
    using Kind = JsonGuard::Damage::Kind;
    const struct {
        const char *text;
        Kind kind;
    } cases[] = {
        {R"({"a":[1,2]})", Kind::none},
        {R"({"a":"xy)", Kind::cut},
        {R"({"a":1)", Kind::cut},
        {R"({"a":[1,2])", Kind::cut},
        {R"({"a":[1,2],)", Kind::cut},
        {R"({"a":{"b":true})", Kind::cut},
        {R"({"a":1}}junk)", Kind::tail},
        {R"({"a":1} 2)", Kind::tail},
        {R"({"a":NaN})", Kind::notFinite},
        {R"({"a":-Infinity})", Kind::notFinite},
        {R"({"a":1,,"b":2})", Kind::broken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EXPECT_EQ(int(JsonGuard::damageOf(in).kind), int(c.kind));
    }
}
