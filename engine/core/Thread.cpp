// CThread on std::thread. Thread priorities have no portable form: the platform layer installs
// a hook that applies them; without one only the normal priority is accepted.
#include "engine/core/Thread.h"

#include "engine/core/Logger.h"

#include <atomic>
#include <system_error>

namespace
{
std::atomic<CThread::PriorityHook> priorityHook{nullptr};
}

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
    try
    {
        handle = new std::thread([this] { run(); });
    }
    catch (const std::system_error&)
    {
        handle = nullptr;
        CLogger::getInstance()->log("Failed to create thread.", 3);
        return false;
    }
    setPriority(priority);
    return true;
}

bool CThread::setPriority(s32 p)
{
    priority = p;
    if (!handle)
        return false;
    PriorityHook hook = priorityHook.load();
    if (hook)
        return hook(*handle, p);
    return p != 1 && p != 2;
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

void CThread::setPriorityHook(PriorityHook hook)
{
    priorityHook.store(hook);
}
