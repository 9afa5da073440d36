#include "registry/type_registry.h"

#include <iostream>

#include "adapters/builtin_adapters.h"

namespace yurn {

TypeRegistryImpl::TypeRegistryImpl()
{
    byTypeId_.fill(-1);
    registerDefaultAdapters();
}

void TypeRegistryImpl::registerDefaultAdapters()
{
    registerAnyAdapter(std::make_shared<DateTimeWithTimezoneAdapter>(), true);
    registerAnyAdapter(std::make_shared<DateTimeAdapter>(), true);
    registerAnyAdapter(std::make_shared<BigIntAdapter>(), true);
}

void TypeRegistryImpl::registerAnyAdapter(std::shared_ptr<AnyAdapter> adapter, bool internal)
{
    if (!adapter)
        throw std::invalid_argument("adapter must not be null");
    if (adapter->valueType() == std::type_index(typeid(Value)))
        std::cout << "Registering type adapters for dynamic type is must be avoided, otherwise all the write "
                     "requests to Yurn will be handled by given adapter. Please explicitly provide adapter type "
                     "on registerAdapter method to avoid this kind of issues. For example if you want to register "
                     "MyTypeAdapter for MyType class you can call like this: "
                     "registerAdapter<MyType>(MyTypeAdapter())"
                  << std::endl;
    int id = adapter->typeId();
    if (!internal) {
        if (id < 0 || id > 223)
            throw YurnError("TypeId " + std::to_string(id) + " not allowed.");
        if (findAdapterForTypeId(id + 32))
            throw YurnError("There is already a TypeAdapter for typeId " + std::to_string(id) + ".");
        id += 32;
    } else if (id < 0 || id > 255) {
        throw YurnError("TypeId " + std::to_string(id) + " not allowed.");
    }
    ResolvedAdapter resolved{adapter, id};
    using Scan = ResolvedAdapter::Scan;
    if (dynamic_cast<const DateTimeWithTimezoneAdapter *>(adapter.get()))
        resolved.scan = Scan::dateTimeWithTimezone;
    else if (dynamic_cast<const DateTimeAdapter *>(adapter.get()))
        resolved.scan = Scan::dateTime;
    else if (dynamic_cast<const BigIntAdapter *>(adapter.get()))
        resolved.scan = Scan::bigInt;
    else if (adapter->fieldLayout())
        resolved.scan = Scan::fields;
    if (byTypeId_[static_cast<std::size_t>(id)] >= 0) {
        adapters_[static_cast<std::size_t>(byTypeId_[static_cast<std::size_t>(id)])] = resolved;
    } else {
        byTypeId_[static_cast<std::size_t>(id)] = static_cast<int>(adapters_.size());
        adapters_.push_back(resolved);
    }
    // Rebuild the exact-type lookup: the first registered adapter of a type wins.
    byExactType_.clear();
    for (std::size_t i = 0; i < adapters_.size(); ++i)
        byExactType_.emplace(adapters_[i].adapter->valueType(), static_cast<int>(i));
}

const ResolvedAdapter *TypeRegistryImpl::findAdapterForValue(const Value &value) const
{
    std::type_index exact = typeid(void);
    switch (value.kind()) {
    case Value::Kind::Object:
        exact = value.asObjectValue().type;
        break;
    case Value::Kind::DateTime:
        exact = typeid(DateTime);
        break;
    case Value::Kind::DateTimeWithoutTZ:
        exact = typeid(DateTimeWithoutTZ);
        break;
    case Value::Kind::BigInt:
        exact = typeid(BigInt);
        break;
    default:
        break;
    }
    if (auto it = byExactType_.find(exact); it != byExactType_.end()) {
        const ResolvedAdapter &r = adapters_[static_cast<std::size_t>(it->second)];
        if (r.adapter->matchesRuntimeType(value))
            return &r;
    }
    for (const auto &r : adapters_)
        if (r.adapter->matchesRuntimeType(value))
            return &r;
    for (const auto &r : adapters_)
        if (r.adapter->matchesType(value))
            return &r;
    return nullptr;
}

const ResolvedAdapter *TypeRegistryImpl::findAdapterForTypeId(int typeId) const
{
    if (typeId < 0 || typeId > 255)
        return nullptr;
    const int i = byTypeId_[static_cast<std::size_t>(typeId)];
    return i < 0 ? nullptr : &adapters_[static_cast<std::size_t>(i)];
}

void TypeRegistryImpl::resetAdapters()
{
    adapters_.clear();
    byExactType_.clear();
    byTypeId_.fill(-1);
    registerDefaultAdapters();
}

} // namespace yurn
