#pragma once

// The allocator's free pages given back to the system. Records built on worker threads
// and freed on another one, or the room a large reading used on its way, would otherwise
// stay with the process for the whole run. Does nothing where the C library has no way.
namespace FreedPages {
void giveBack();
}
