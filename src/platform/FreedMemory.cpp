/*
 * Hands the memory the program has freed back to the system, through glibc's malloc_trim.
 */
#include "FreedMemory.h"

#include <malloc.h>

namespace FreedMemory {

void giveBack()
{
    malloc_trim(0);
}

} // namespace FreedMemory
