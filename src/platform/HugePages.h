#pragma once

#include <cstddef>

// Large blocks of memory about to be filled, such as the item list of a huge folder: the
// system maps them in pages of two megabytes instead of four kilobytes where it can, so
// filling a hundred megabytes costs fifty page faults instead of twenty-five thousand.
namespace HugePages {

// Asks for large pages over the whole pages inside [begin, begin + bytes); nothing happens
// where the system offers none.
void prefer(const void* begin, size_t bytes);

} // namespace HugePages
