#include "engine/core/Thread.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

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

// The priorities the hook was asked to apply; it accepts only 1.
std::vector<s32> appliedPriorities;

bool recordPriority(std::thread&, s32 priority)
{
    appliedPriorities.push_back(priority);
    return priority == 1;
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

TEST(ThreadTest, PriorityIsRememberedAndAppliedAtStart)
{
    std::atomic<int> count{0};
    RefPtr<CThread> thread(new CThread(addOne, &count));
    appliedPriorities.clear();
    CThread::setPriorityHook(recordPriority);
    EXPECT_FALSE(thread->setPriority(1)); // not started: remembered only
    EXPECT_EQ(thread->getPriority(), 1);
    EXPECT_TRUE(appliedPriorities.empty());

    ASSERT_TRUE(thread->start());
    EXPECT_EQ(appliedPriorities, std::vector<s32>{1});
    EXPECT_FALSE(thread->setPriority(2));
    CThread::setPriorityHook(nullptr);

    // Without a platform hook only the normal priority is accepted.
    EXPECT_TRUE(thread->setPriority(0));
    EXPECT_FALSE(thread->setPriority(2));
    thread->join();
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
