#pragma once

// Memory freed in many small pieces (the sort keys of a million names) stays with the process
// until the allocator is asked to give it back; a list built next would otherwise come on top
// of it. Safe from any thread.
namespace FreedMemory {

void giveBack();

} // namespace FreedMemory
