// Worker thread: runs CThread::run on a thread of its own from start until the body returns.
// Stopping is the subclass's business: it clears its own running flag, then joins.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

#include <thread>

class CThread : public virtual CRefCounted
{
public:
    using Function = void (*)(void* argument);
    // Sets the scheduling priority of a running thread (1 lowest, 2 highest, else normal);
    // true when the system accepted it. Installed by the platform layer.
    using PriorityHook = bool (*)(std::thread& thread, s32 priority);

    CThread();
    // A thread with a body function for the default run.
    CThread(Function function, void* argument);

    // The thread's body: calls the function with its argument when one is set.
    virtual void run();

    // False when already started or when the system refuses a thread ("Failed to create thread.").
    bool start();
    // Remembered and applied at start; false while not started.
    bool setPriority(s32 priority);
    // Waits for the body to return; nothing when not started.
    void join();

    bool isStarted() const { return handle != nullptr; }
    s32 getPriority() const { return priority; }

    static void setPriorityHook(PriorityHook hook);

protected:
    // Joins. A subclass whose run reads its own members must stop and join in its own destructor.
    ~CThread() override;

private:
    std::thread* handle = nullptr;
    Function function = nullptr;
    void* argument = nullptr;
    s32 priority = 0;
};
