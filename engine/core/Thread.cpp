// CThread on std::thread; the priorities are the system's (ThreadNative*.cpp).
#include "engine/core/Thread.h"

#include "engine/core/Logger.h"
#include "engine/core/ThreadNative.h"

#include <future>
#include <mutex>
#include <system_error>

struct CThread::Running
{
    std::mutex lock;
    // The body's thread while it runs, empty before and after.
    threadnative::Handle thread;

    // Under lock, with the body running.
    bool apply(s32 priority)
    {
        return threadnative::applyPriority(thread, priority);
    }
};

CThread::CThread() = default;

CThread::CThread(Function body, void* bodyArgument) : function(body), argument(bodyArgument) {}

CThread::~CThread()
{
    join();
}

void CThread::run()
{
    if (function)
        function(argument);
}

bool CThread::start()
{
    if (handle)
        return false;
    std::shared_ptr<Running> shared = std::make_shared<Running>();
    std::promise<void> ready;
    std::future<void> readyFuture = ready.get_future();
    try
    {
        // The thread touches only the shared part once the body has run: the body may release
        // this object.
        handle = new std::thread(
            [this, shared, initial = priority, ready = std::move(ready)]() mutable
            {
                {
                    std::lock_guard<std::mutex> guard(shared->lock);
                    shared->thread = threadnative::captureCurrent();
                    if (initial == 1 || initial == 2)
                        shared->apply(initial);
                }
                ready.set_value();
                run();
                std::lock_guard<std::mutex> guard(shared->lock);
                threadnative::release(shared->thread);
            });
    }
    catch (const std::system_error&)
    {
        handle = nullptr;
        CLogger::getInstance()->log("Failed to create thread.", 3);
        return false;
    }
    running = std::move(shared);
    // Once start returns, the thread id is known and the priority applies.
    readyFuture.wait();
    return true;
}

bool CThread::setPriority(s32 p)
{
    priority = p;
    if (!handle || !running)
        return false;
    std::lock_guard<std::mutex> guard(running->lock);
    return running->thread.value != 0 && running->apply(p);
}

void CThread::join()
{
    if (!handle)
        return;
    // A body that lets go of its own thread object cannot wait for itself.
    if (handle->get_id() == std::this_thread::get_id())
        handle->detach();
    else if (handle->joinable())
        handle->join();
    delete handle;
    handle = nullptr;
}
