/*
 * Rounds a range inward to whole two-megabyte pages and advises the kernel to back only those with
 * large pages.
 */
#include "HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace HugePages {

void prefer(const void* begin, size_t bytes)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    // For example, begin 0x300000 with 5 MiB: first rounds up to 0x400000 and end stays at
    // 0x800000, so two large pages are advised.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(kLargePage - 1);
    // A range that holds no whole large page is left alone.
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace HugePages
