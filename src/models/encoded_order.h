#pragma once

#include <QVarLengthArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace yurn {
class EncodedFields;
class TypeRegistry;
}

// What the sums of an order take from it, read straight from the order's stored bytes
// without decoding the order: its date, its lines' item ids, names, unit prices,
// quantities, discount and tax percents, its payments and its staff user's name. The
// lines' ingredients, price histories (older stores kept them in the lines) and every
// other field are passed over. Texts are views into the bytes, valid as long as they are.
//
//   EncodedOrder o;
//   if (o.read(held.encoded, held.size, held.registry))   // the bytes, type byte first
//       for (const EncodedOrder::Line &line : o.lines) ...
//
// The members are named as the order's, so that code over an Order's lines and payments
// reads these the same way.
struct EncodedOrder {
    struct Line {
        std::string_view itemId;
        std::string_view itemName;
        double sale = 0;
        double quantity = 0;
        std::optional<double> discount;
        std::optional<double> tax;
    };
    struct Payment {
        double amount = 0;
        std::optional<std::string_view> method;
        std::int64_t deliveryMicros = 0;
    };

    std::int64_t orderMicros = 0;
    QVarLengthArray<Line, 8> items;
    QVarLengthArray<Payment, 2> payments;
    std::optional<std::string_view> userName; // none without a staff user

    // Reads an order's bytes as the box holds them. False when they hold no order, or a
    // field read here in a form the order's own reading would refuse or read otherwise
    // (decode the order whole then: it gives the same figures, or the same refusal).
    bool read(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry);
    // The same over the bytes after the order's type byte (the fields alone).
    bool readFields(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry);
    // The same, handing every field of the order to `other` once it was read here, so
    // that one pass over the bytes also reads what else a caller takes of the order. An exception `other` throws refuses
    // the order as bytes in an unexpected form do.
    bool readFields(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry,
                    const std::function<void(yurn::EncodedFields &)> &other);

    // The item name, unit and category of the order's line `line`, from the same bytes;
    // false when there is no such line or it holds them in another form.
    struct LineTexts {
        std::string_view itemName, unit, category;
    };
    static bool lineTexts(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, int line,
                          LineTexts &texts);

private:
    bool readOrder(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry,
                   const std::function<void(yurn::EncodedFields &)> *other);
};
