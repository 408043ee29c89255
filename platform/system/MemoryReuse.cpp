#include "platform/system/MemoryReuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void MemoryReuse::keepFreedMemory()
{
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Fixing the threshold also stops the library's own adjustment of it,
    // which kept sending a fill's working buffers back and forth.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}
