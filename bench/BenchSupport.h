// Shared by the benchmark programs.
#pragma once

#include <malloc.h>

// Keeps freed memory in the process, so that large buffers made on every iteration are not fresh
// mappings whose page faults swamp the work measured. Call once before the first benchmark.
inline bool settleAllocator()
{
    // 32 MiB is the largest threshold glibc accepts.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}
