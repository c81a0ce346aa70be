// The system side of CThread's priorities, one source file per platform.
#pragma once

#include "engine/core/Types.h"

#include <cstdint>

namespace threadnative
{
// A running thread as the system names it, and the priority it started with.
struct Handle
{
    std::uintptr_t value = 0;
    int normal = 0;
};

// Called on the thread itself.
Handle captureCurrent();
// priority: 1 lowest, 2 highest, anything else normal.
bool applyPriority(const Handle& thread, s32 priority);
void release(Handle& thread);
} // namespace threadnative
