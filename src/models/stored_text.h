#pragma once

// The JSON text of a record written straight from its stored bytes, without decoding the
// record: what a backup of a store opened from its files does for every order, most of
// the backup's text.
//
//   std::string text;
//   if (!StoredText::append<Order>(loaded.encoded, loaded.size, loaded.registry, text))
//       JsonFields::TextFields(text).record(*decodeHeldAs<Order>(held)); // the usual way
//
// The text is byte for byte what JsonFields::TextFields::record writes for the record
// decoded from the same bytes. Bytes a plain decode would not take as they are (a value
// that does not pass the engine's checks, a required field missing, a field of another
// kind than its record reads, a number that is not finite) give false and leave the
// text as it was: decoding the record then writes it, or says why it cannot.

#include <cstddef>
#include <cstdint>
#include <string>

namespace yurn {
class TypeRegistry;
}

class Item;
class Order;
class Payment;
class RawWare;

namespace StoredText {

// Whether append<R> writes records of that kind; for the others it always gives false.
template <class R>
inline constexpr bool writes = false;
template <>
inline constexpr bool writes<Order> = true;
template <>
inline constexpr bool writes<Item> = true;
template <>
inline constexpr bool writes<RawWare> = true;
template <>
inline constexpr bool writes<Payment> = true;

// `data` holds the record's value with its type byte first (a box's stored value).
template <class R>
bool append(const std::uint8_t *, std::size_t, const yurn::TypeRegistry *, std::string &)
{
    return false;
}
template <>
bool append<Order>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out);
template <>
bool append<Item>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out);
template <>
bool append<RawWare>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out);
template <>
bool append<Payment>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out);

} // namespace StoredText
