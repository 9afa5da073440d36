// Keys of a box: an unsigned 32-bit integer or a UTF-8 text of at most 255 bytes.
// Every integer key sorts before every text key; integers sort by value and texts
// by UTF-16 code units ("10" before "9", "B" before "a").
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace yurn {

// ---------------------------------------------------------------- keys

class Key {
public:
    Key() : v_(std::int64_t{0}) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Key(I i) : v_(static_cast<std::int64_t>(i)) {}
    Key(const char *s) : v_(std::string(s)) {}
    Key(std::string s) : v_(std::move(s)) {}
    Key(std::string_view s) : v_(std::string(s)) {}

    bool isInt() const { return v_.index() == 0; }
    bool isString() const { return v_.index() == 1; }
    std::int64_t asInt() const;
    const std::string &asString() const;
    std::string toString() const; // the integer in decimal, or the text

    friend bool operator==(const Key &a, const Key &b) { return a.v_ == b.v_; }
    std::size_t hash() const;
    // The hash of the key of that integer or text, without making the key.
    static std::size_t hashOfInt(std::int64_t i);
    static std::size_t hashOfText(std::string_view s);

private:
    std::variant<std::int64_t, std::string> v_;
};

// The key order of every box: negative, zero or positive.
int compareKeys(const Key &a, const Key &b);
// Order of texts by UTF-16 code units, computed on UTF-8 input.
int compareUtf16Order(std::string_view a, std::string_view b);

struct KeyLess {
    bool operator()(const Key &a, const Key &b) const { return compareKeys(a, b) < 0; }
};
struct KeyHash {
    std::size_t operator()(const Key &k) const { return k.hash(); }
};

} // namespace yurn

template <>
struct std::hash<yurn::Key> {
    std::size_t operator()(const yurn::Key &k) const { return k.hash(); }
};
