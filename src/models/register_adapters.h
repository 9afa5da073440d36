#pragma once

namespace yurn {
class TypeRegistryImpl;
}

namespace RecordAdapters {

// Registers the adapters of all nineteen record types, in start-up order, with the given
// engine (the process-wide one when none is given). Throws the engine's error when an id
// is taken already.
void registerAllAdapters(yurn::TypeRegistryImpl &engine);
void registerAllAdapters();

} // namespace RecordAdapters
