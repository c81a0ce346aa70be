#include "engine/core/Thread.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
class CCountingThread : public CThread
{
public:
    std::atomic<int> runs{0};
    std::atomic<bool> release{true};

    ~CCountingThread() override { join(); }

    void run() override
    {
        while (!release.load())
            std::this_thread::yield();
        ++runs;
    }
};

void addOne(void* argument)
{
    ++*static_cast<std::atomic<int>*>(argument);
}

// Tells its thread id as soon as its body runs, then waits to be released.
class CNiceProbe : public CThread
{
public:
    std::atomic<int> id{0};
    std::atomic<bool> release{false};

    ~CNiceProbe() override
    {
        release = true;
        join();
    }

    void run() override
    {
        id = int(gettid());
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The nice value of a thread (0: the calling one).
int niceOf(int threadId)
{
    errno = 0;
    return getpriority(PRIO_PROCESS, id_t(threadId));
}
} // namespace

TEST(ThreadTest, StartsOnceRunsTheBodyAndJoins)
{
    RefPtr<CCountingThread> thread(new CCountingThread);
    EXPECT_FALSE(thread->isStarted());
    thread->join(); // nothing to wait for
    thread->release = false;
    ASSERT_TRUE(thread->start());
    EXPECT_TRUE(thread->isStarted());
    EXPECT_FALSE(thread->start());
    thread->release = true;
    thread->join();
    EXPECT_FALSE(thread->isStarted());
    EXPECT_EQ(thread->runs.load(), 1);

    // Started again after joining, it runs the body again.
    ASSERT_TRUE(thread->start());
    thread->join();
    EXPECT_EQ(thread->runs.load(), 2);
}

TEST(ThreadTest, DefaultBodyCallsTheFunctionAndDestructionJoins)
{
    std::atomic<int> count{0};
    {
        RefPtr<CThread> thread(new CThread(addOne, &count));
        ASSERT_TRUE(thread->start());
    }
    EXPECT_EQ(count.load(), 1);

    // A thread whose body has finished is joined without waiting.
    RefPtr<CThread> finished(new CThread(addOne, &count));
    ASSERT_TRUE(finished->start());
    while (count.load() != 2)
        std::this_thread::yield();
    auto before = std::chrono::steady_clock::now();
    finished->join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

// Priorities are the thread's own nice value: the lowest lies above the starting thread's, the
// highest below it; raising works only where the system allows, and the answer says so.
TEST(ThreadTest, PriorityIsRememberedAppliedAtStartAndChangesTheThreadAlone)
{
    const int normal = niceOf(0);
    const int lowest = std::min(normal + 5, 19);
    const int highest = std::max(normal - 5, -20);
    RefPtr<CNiceProbe> thread(new CNiceProbe);
    EXPECT_FALSE(thread->setPriority(1)); // not started
    EXPECT_EQ(thread->getPriority(), 1);
    ASSERT_TRUE(thread->start());
    while (thread->id.load() == 0)
        std::this_thread::yield();
    const int id = thread->id.load();
    EXPECT_EQ(niceOf(id), lowest);

    const bool raised = thread->setPriority(2);
    EXPECT_EQ(niceOf(id), raised ? highest : lowest);
    EXPECT_EQ(raised, thread->setPriority(0));
    EXPECT_EQ(niceOf(id), raised ? normal : lowest);
    EXPECT_TRUE(thread->setPriority(1)); // lowering always works
    EXPECT_EQ(niceOf(id), lowest);
    EXPECT_EQ(niceOf(0), normal);

    thread->release = true;
    thread->join();
    EXPECT_FALSE(thread->setPriority(0)); // no body runs any more
}

TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads)
{
    RefPtr<CCriticalSection> lock(new CCriticalSection);
    lock->enter();
    lock->enter(); // the owner may enter again
    std::atomic<bool> entered{false};
    std::thread other(
        [&]
        {
            CCriticalSectionLock guard(lock.get());
            entered = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    lock->leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    lock->leave();
    other.join();
    EXPECT_TRUE(entered.load());
}
