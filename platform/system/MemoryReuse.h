#pragma once
// Keeps memory the process frees for its own reuse instead of handing it back
// to the system at once. The erase and the fill allocate and free buffers of a
// few megabytes many times over; with the C library's defaults many of them
// come fresh from the system each time and every page is faulted in anew,
// which on a virtual machine cost more than the work itself (the built-in fill
// ran about twice as long). Buffers of 32 MB and more (whole photos) still go
// straight back, so the peaks of a large photo stay where they were.
// Call once at start-up, before other threads start. No failure modes; does
// nothing where the C library has no such settings.

class MemoryReuse {
public:
    static void keepFreedMemory();
};
