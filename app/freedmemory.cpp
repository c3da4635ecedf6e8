#include "app/freedmemory.h"

// Any header of the C library tells whether it is glibc.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepFreedMemory()
{
#ifdef __GLIBC__
    // Blocks up to the largest size the library would by itself come to take from the heap do
    // so from the start; a heap left free at its top is kept up to this size.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
