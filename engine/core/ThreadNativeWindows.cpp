// Priorities are Windows thread priorities, set on a real handle of the thread (the pseudo handle
// of GetCurrentThread names whichever thread uses it).
#include "engine/core/ThreadNative.h"

#include <windows.h>

namespace threadnative
{
Handle captureCurrent()
{
    HANDLE own = OpenThread(THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    int normal = own ? GetThreadPriority(own) : THREAD_PRIORITY_NORMAL;
    if (normal == THREAD_PRIORITY_ERROR_RETURN)
        normal = THREAD_PRIORITY_NORMAL;
    return Handle{reinterpret_cast<std::uintptr_t>(own), normal};
}

bool applyPriority(const Handle& thread, s32 priority)
{
    if (!thread.value)
        return false;
    int value = thread.normal;
    if (priority == 1)
        value = THREAD_PRIORITY_BELOW_NORMAL;
    else if (priority == 2)
        value = THREAD_PRIORITY_ABOVE_NORMAL;
    return SetThreadPriority(reinterpret_cast<HANDLE>(thread.value), value) != 0;
}

void release(Handle& thread)
{
    if (thread.value)
        CloseHandle(reinterpret_cast<HANDLE>(thread.value));
    thread = Handle();
}
} // namespace threadnative
