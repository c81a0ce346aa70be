// CThread on std::thread. Priorities are per-thread nice values: a Linux thread has a nice value of
// its own, set through its thread id.
#include "engine/core/Thread.h"

#include "engine/core/Logger.h"

#include <cerrno>
#include <future>
#include <mutex>
#include <system_error>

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

struct CThread::Running
{
    std::mutex lock;
    // The body's thread id while it runs, 0 before and after.
    pid_t id = 0;
    int normalNice = 0;

    // Under lock, with the body running.
    bool apply(s32 priority)
    {
        return setpriority(PRIO_PROCESS, static_cast<id_t>(id), niceFor(priority, normalNice)) == 0;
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
                    shared->id = gettid();
                    shared->normalNice = currentNice();
                    if (initial == 1 || initial == 2)
                        shared->apply(initial);
                }
                ready.set_value();
                run();
                std::lock_guard<std::mutex> guard(shared->lock);
                shared->id = 0;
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
    return running->id != 0 && running->apply(p);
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
