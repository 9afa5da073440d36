// The registry of type adapters, consulted by the writer for record values and by
// the reader for type bytes without a built-in meaning.
//
// Application adapters declare ids 0..223 and are stored as id + 32. The engine's
// built-in adapters (date-time 18, date-time without zone 16, big integer 17) are
// registered as internal, under their own ids.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "registry/type_adapter.h"

namespace yurn {

class BoxImpl;

struct ResolvedAdapter {
    // How a value of the adapter is checked without decoding it (ValueScan).
    enum class Scan : std::uint8_t { decode, fields, dateTimeWithTimezone, dateTime, bigInt };

    std::shared_ptr<AnyAdapter> adapter;
    int typeId = 0; // the stored id
    Scan scan = Scan::decode;
};

class TypeRegistry {
public:
    virtual ~TypeRegistry() = default;
    virtual const ResolvedAdapter *findAdapterForValue(const Value &value) const = 0;
    virtual const ResolvedAdapter *findAdapterForTypeId(int typeId) const = 0;
    // The open box of that name, or nullptr (used by reference lists).
    virtual std::shared_ptr<BoxImpl> getBoxWithoutCheckInternal(const std::string &name) const = 0;
};

class TypeRegistryImpl : public TypeRegistry {
public:
    TypeRegistryImpl();

    // Throws YurnError "TypeId <id> not allowed." or
    // "There is already a TypeAdapter for typeId <id>.".
    template <class A>
    void registerAdapter(std::shared_ptr<A> adapter, bool internal = false)
    {
        registerAnyAdapter(std::static_pointer_cast<AnyAdapter>(std::move(adapter)), internal);
    }
    void registerAnyAdapter(std::shared_ptr<AnyAdapter> adapter, bool internal);

    const ResolvedAdapter *findAdapterForValue(const Value &value) const override;
    const ResolvedAdapter *findAdapterForTypeId(int typeId) const override;
    std::shared_ptr<BoxImpl> getBoxWithoutCheckInternal(const std::string &) const override { return nullptr; }

    void resetAdapters(); // forgets the application's adapters (tests)

protected:
    void registerDefaultAdapters();

private:
    std::vector<ResolvedAdapter> adapters_;      // registration order
    std::array<int, 256> byTypeId_;              // index into adapters_, or -1
    std::unordered_map<std::type_index, int> byExactType_;
};

} // namespace yurn
