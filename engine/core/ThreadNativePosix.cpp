// Priorities are per-thread nice values: a Linux thread has a nice value of its own, set through its
// thread id.
#include "engine/core/ThreadNative.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
// How far the lowest and the highest priority lie from the normal one, in nice steps.
constexpr int kPriorityStep = 5;

int niceFor(s32 priority, int normal)
{
    if (priority == 1)
        return normal + kPriorityStep > 19 ? 19 : normal + kPriorityStep;
    if (priority == 2)
        return normal - kPriorityStep < -20 ? -20 : normal - kPriorityStep;
    return normal;
}

// The calling thread's nice value.
int currentNice()
{
    errno = 0;
    int value = getpriority(PRIO_PROCESS, 0);
    return value == -1 && errno != 0 ? 0 : value;
}
} // namespace

namespace threadnative
{
Handle captureCurrent()
{
    return Handle{static_cast<std::uintptr_t>(gettid()), currentNice()};
}

bool applyPriority(const Handle& thread, s32 priority)
{
    return setpriority(PRIO_PROCESS, static_cast<id_t>(thread.value), niceFor(priority, thread.normal)) == 0;
}

void release(Handle& thread)
{
    thread = Handle();
}
} // namespace threadnative
