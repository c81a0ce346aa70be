// Worker thread: runs CThread::run on a thread of its own from start until the body returns.
// Stopping is the subclass's business: it clears its own running flag, then joins.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

#include <memory>
#include <thread>

class CThread : public virtual CRefCounted
{
public:
    using Function = void (*)(void* argument);

    CThread();
    // A thread with a body function for the default run.
    CThread(Function function, void* argument);

    // The thread's body: calls the function with its argument when one is set.
    virtual void run();

    // False when already started or when the system refuses a thread ("Failed to create thread.").
    // The remembered priority is applied before the body runs.
    bool start();
    // 1 lowest, 2 highest, anything else normal (the priority of the thread that started it).
    // Remembered; applied at once to a running body, answering whether the system accepted it:
    // lowering always works, raising only where the system allows. False while no body runs.
    bool setPriority(s32 priority);
    // Waits for the body to return; nothing when not started.
    void join();

    bool isStarted() const { return handle != nullptr; }
    s32 getPriority() const { return priority; }

protected:
    // Joins. A subclass whose run reads its own members must stop and join in its own destructor.
    ~CThread() override;

private:
    // What the running body shares with its owner; it outlives an owner released by its own body.
    struct Running;

    std::thread* handle = nullptr;
    std::shared_ptr<Running> running;
    Function function = nullptr;
    void* argument = nullptr;
    s32 priority = 0;
};
