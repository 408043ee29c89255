// Freed working buffers stay with the process: a buffer below the photo-sized
// limit comes from the process's own heap (where a freed one is kept for the
// next), not from a fresh mapping of the system's that is handed back on free.
#include "platform/system/MemoryReuse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

TEST(MemoryReuse, WorkingBuffersComeFromTheHeap)
{
#if defined(M_MMAP_THRESHOLD)
    MemoryReuse::keepFreedMemory();
    const size_t mappedBefore = mallinfo2().hblks;
    char* buffer = static_cast<char*>(std::malloc(24u << 20));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 1, 24u << 20);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore) << "a 24 MB buffer was mapped from the system";
    std::free(buffer);
#else
    GTEST_SKIP() << "the C library has no such setting";
#endif
}
