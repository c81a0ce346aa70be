/*
 * Tests CScheduler and CTimer. CScheduler calls each registered CScheduledObject's onTimer once
 * its interval has passed on a speed-scaled clock. CTimer turns a clock source's counter into real
 * and virtual milliseconds. CProbeObject records every elapsed time it receives and answers
 * through an optional action, so a test can add, remove or move objects from inside a callback and
 * check how the scheduler applies those changes. The scheduler holds a reference of its own on
 * each registered object, read here through getRefCount, and objects that only the scheduler still
 * holds are purged at the end of an update. CFakeClock sets the frequency, counter and tick count
 * directly for the timer tests.
 */
#include "engine/core/Scheduler.h"
#include "engine/core/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Records each callback's elapsed time; answers keep unless an action decides.
class CProbeObject : public CScheduledObject
{
public:
    // destroyedFlag is optional. When it is given, it must outlive the object, because the
    // destructor writes to it.
    explicit CProbeObject(u32 interval, bool* destroyedFlag = nullptr) : destroyed(destroyedFlag)
    {
        setInterval(interval);
    }
    ~CProbeObject() override
    {
        if (destroyed)
            *destroyed = true;
    }

    // Every call is recorded before the answer is chosen, and an action, when set, overrides keep.
    // Answering false asks the scheduler to drop the entry.
    bool onTimer(u32 elapsedMs) override
    {
        calls.push_back(elapsedMs);
        return action ? action(elapsedMs) : keep;
    }

    std::vector<u32> calls;
    bool keep = true;
    std::function<bool(u32)> action;
    bool* destroyed;
};

using Calls = std::vector<u32>;

class SchedulerTest : public testing::Test
{
protected:
    // Each test gets a fresh scheduler, released after the test body.
    RefPtr<CScheduler> scheduler{new CScheduler};
};
} // namespace

TEST_F(SchedulerTest, IntervalsAndSpeed)
{
    struct Case
    {
        f32 speed;
        u32 interval;
        u32 step;
        u32 updates;
        Calls calls;
    };
    // Each case runs a new scheduler for the given number of updates of step ms at speed, and
    // calls lists the elapsed values passed to onTimer. In the 0.25 case the clock reaches 24.75
    // on the third update, past the 20 ms interval, and the callback receives 24. With interval 0,
    // every update calls it with the step.
    const Case cases[] = {
        {1.0f, 30, 20, 6, {40, 40, 40}}, // due at 40, 80, 120
        {0.5f, 30, 10, 6, {30}},         // the clock reaches 30 after six updates of 10
        {2.0f, 30, 10, 6, {40, 40, 40}}, // 20 a step
        {1.0f, 0, 7, 3, {7, 7, 7}},      // interval 0: every update
        {0.0f, 30, 100, 5, {}},          // a stopped clock
        {0.25f, 20, 33, 4, {24}},        // 8.25, 16.5, 24.75, 33: whole milliseconds
    };
    for (const Case& c : cases)
    {
        RefPtr<CScheduler> s(new CScheduler);
        s->setTimeSpeed(c.speed);
        RefPtr<CProbeObject> object(new CProbeObject(c.interval));
        // add takes the scheduler's own reference. The RefPtr keeps the object alive while s is
        // released at the end of each iteration.
        s->add(object.get());
        for (u32 i = 0; i < c.updates; ++i)
            s->update(c.step);
        EXPECT_EQ(object->calls, c.calls) << "speed " << c.speed << " interval " << c.interval;
    }

    // Two updates of 10 at half speed advance the clock by 10.
    scheduler->setTimeSpeed(0.5f);
    scheduler->update(10);
    scheduler->update(10);
    // getClock is a double of milliseconds, so 0.5 × 10 twice gives exactly 10.0.
    EXPECT_EQ(scheduler->getClock(), 10.0);
}

TEST_F(SchedulerTest, ObjectThatAnswersFalseIsDropped)
{
    bool destroyed = false;
    RefPtr<CProbeObject> object(new CProbeObject(10, &destroyed));
    object->keep = false;
    scheduler->add(object.get());
    EXPECT_EQ(object->getScheduler(), scheduler.get());
    EXPECT_EQ(object->getRefCount(), 2);
    // Answering false removes the entry within this update: the link is cleared and the
    // scheduler's reference dropped (2 back to 1). The test's RefPtr keeps the object alive, so
    // destroyed stays false.
    scheduler->update(10);
    EXPECT_EQ(scheduler->getEntryCount(), 0u);
    EXPECT_EQ(object->getScheduler(), nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
    scheduler->update(100);
    EXPECT_EQ(object->calls, (Calls{10}));
    EXPECT_FALSE(destroyed);

    // It can be registered again afterwards.
    object->keep = true;
    // Re-registration measures from the clock at the time of joining, so the next update of 10
    // passes elapsed 10, not the 120 since the first call.
    object->setScheduler(scheduler.get());
    scheduler->update(10);
    EXPECT_EQ(object->calls, (Calls{10, 10}));
}

TEST_F(SchedulerTest, RemoveAndAddAgainWithinAnUpdateKeepsTheOldEntry)
{
    RefPtr<CProbeObject> mover(new CProbeObject(5));
    RefPtr<CProbeObject> target(new CProbeObject(30));
    scheduler->add(mover.get());
    scheduler->add(target.get());
    scheduler->update(10); // mover runs at 10; target not yet due
    mover->action = [&](u32)
    {
        scheduler->remove(target.get());
        scheduler->add(target.get());
        return true;
    };
    // target is removed and added again from inside mover's callback. The count stays at 2 entries
    // and target gets one scheduler reference, so the existing entry is kept rather than a second
    // one made. Its lastCall of 0 survives too, which is why it fires at 30 with elapsed 30.
    scheduler->update(10);
    EXPECT_EQ(scheduler->getEntryCount(), 2u);
    EXPECT_EQ(target->getScheduler(), scheduler.get());
    EXPECT_EQ(target->getRefCount(), 2); // one reference, not two
    mover->action = nullptr;
    scheduler->update(10); // clock 30: due with its old lastCall 0
    EXPECT_EQ(target->calls, (Calls{30}));
}

// An object that ends and at once starts again in its own callback (a state whose next state is
// itself) answers false for the run that ended, yet stays for the run that began.
TEST_F(SchedulerTest, ObjectThatRejoinsDuringItsOwnCallbackStays)
{
    RefPtr<CProbeObject> looper(new CProbeObject(20));
    // Leaving, rejoining and then answering false must leave the entry in place for the new
    // membership. So all five updates call it, and the count is 2: the test's holder plus the
    // scheduler's.
    looper->action = [&](u32)
    {
        looper->setScheduler(nullptr);
        looper->setScheduler(scheduler.get());
        return false;
    };
    scheduler->add(looper.get());
    for (int i = 0; i < 5; ++i)
        scheduler->update(20);
    EXPECT_EQ(looper->calls, (Calls{20, 20, 20, 20, 20}));
    EXPECT_EQ(looper->getScheduler(), scheduler.get());
    EXPECT_EQ(looper->getRefCount(), 2);

    // Leaving for good is still leaving.
    looper->action = [&](u32)
    {
        looper->setScheduler(nullptr);
        return false;
    };
    // Without the rejoin, the object is gone after the first of these updates, so the second does
    // not call it, calls reaches six and the scheduler is empty.
    scheduler->update(20);
    scheduler->update(20);
    EXPECT_EQ(looper->calls.size(), 6u);
    EXPECT_EQ(looper->getScheduler(), nullptr);
    EXPECT_EQ(scheduler->getEntryCount(), 0u);
}

TEST_F(SchedulerTest, AddsAndRemovesDuringAnUpdateAreDeferred)
{
    RefPtr<CProbeObject> actor(new CProbeObject(0));
    RefPtr<CProbeObject> added(new CProbeObject(0));
    RefPtr<CProbeObject> removed(new CProbeObject(0));
    scheduler->add(actor.get());
    scheduler->add(removed.get());
    actor->action = [&](u32)
    {
        scheduler->add(added.get());
        scheduler->remove(removed.get());
        // Inside the walk the count still reads 2: the new entry is not appended yet and the
        // removed one is not taken out of the list, though it is skipped.
        EXPECT_EQ(scheduler->getEntryCount(), 2u);
        return true;
    };
    scheduler->update(10);
    // The removed object comes after the actor: once removed it is not called.
    EXPECT_TRUE(removed->calls.empty());
    EXPECT_TRUE(added->calls.empty());
    EXPECT_EQ(scheduler->getEntryCount(), 2u); // actor and added
    // Once the update ends, the removal is applied: the scheduler's reference is released and the
    // link cleared.
    EXPECT_EQ(removed->getRefCount(), 1);
    EXPECT_EQ(removed->getScheduler(), nullptr);

    actor->action = nullptr;
    // added was not called in the update that added it; the next update calls it with elapsed
    // measured from clock 10.
    scheduler->update(10);
    EXPECT_EQ(added->calls, (Calls{10})); // added at clock 10
}

TEST_F(SchedulerTest, ObjectAddedAndRemovedInOneUpdateIsSkippedThenDropped)
{
    RefPtr<CProbeObject> actor(new CProbeObject(0));
    bool destroyed = false;
    CProbeObject* transient = new CProbeObject(0, &destroyed);
    scheduler->add(actor.get());
    actor->action = [&](u32)
    {
        scheduler->add(transient);
        scheduler->remove(transient);
        transient->drop(); // only the scheduler holds it now
        // actor also leaves by answering false, so the only entry left after the update is the
        // transient's.
        return false;
    };
    scheduler->update(10);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(scheduler->getEntryCount(), 1u); // appended without a scheduler
    // The next update skips the unlinked entry and purges it, which drops the last reference and
    // destroys the object.
    scheduler->update(10);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scheduler->getEntryCount(), 0u);
}

TEST_F(SchedulerTest, ObjectsOnlyTheSchedulerHoldsArePurgedAfterTheirLastCall)
{
    bool destroyed = false;
    // After the drop below, the scheduler's reference is the only one. Such objects are purged at
    // the end of an update whether or not they were due.
    CProbeObject* object = new CProbeObject(30, &destroyed);
    scheduler->add(object);
    object->drop();        // the caller lets go
    scheduler->update(10); // not due, but dropped at the end of this update
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scheduler->getEntryCount(), 0u);

    destroyed = false;
    object = new CProbeObject(10, &destroyed);
    scheduler->add(object);
    object->action = [&](u32)
    {
        // The callback runs while the object is still alive, because the purge comes after its
        // call in that update.
        EXPECT_FALSE(destroyed);
        return true;
    };
    object->drop();
    scheduler->update(10); // due: called, then purged
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, DisabledSchedulerStandsStillButStillPurgesAndAppends)
{
    RefPtr<CProbeObject> object(new CProbeObject(10));
    scheduler->add(object.get());
    scheduler->setEnabled(false);
    EXPECT_FALSE(scheduler->isEnabled());
    bool destroyed = false;
    CProbeObject* orphan = new CProbeObject(10, &destroyed);
    scheduler->add(orphan);
    orphan->drop();
    // While disabled the clock stays at 0 and no callbacks run, yet the orphan held only by the
    // scheduler is still destroyed.
    scheduler->update(50);
    EXPECT_EQ(scheduler->getClock(), 0.0);
    EXPECT_TRUE(object->calls.empty());
    EXPECT_TRUE(destroyed);
    scheduler->setEnabled(true);
    // The disabled 50 ms never reached the clock, so the first enabled update of 10 calls the
    // object with elapsed 10.
    scheduler->update(10);
    EXPECT_EQ(object->calls, (Calls{10}));
}

TEST_F(SchedulerTest, UpdateEventsDriveTheSchedulerAndContinue)
{
    RefPtr<CProbeObject> object(new CProbeObject(10));
    scheduler->add(object.get());
    EXPECT_EQ(scheduler->getEventMask(), 2u);
    CUpdateEvent update(15);
    CRenderEvent render;
    // An update event advances the clock by its 15 ms and runs due objects. Both calls return
    // false, so delivery goes on to other handlers.
    EXPECT_FALSE(scheduler->deliverEvent(DELIVER_HANDLE_THEN_DOWN, &update));
    EXPECT_FALSE(scheduler->onEvent(&render));
    EXPECT_EQ(object->calls, (Calls{15}));
    EXPECT_EQ(scheduler->getClock(), 15.0);
}

TEST_F(SchedulerTest, SetSchedulerMovesAndDestructionReleases)
{
    RefPtr<CScheduler> other(new CScheduler);
    RefPtr<CProbeObject> object(new CProbeObject(10));
    object->setScheduler(scheduler.get());
    object->setScheduler(scheduler.get()); // the same one: nothing
    EXPECT_EQ(scheduler->getEntryCount(), 1u);
    object->setScheduler(other.get());
    EXPECT_EQ(scheduler->getEntryCount(), 0u);
    EXPECT_EQ(other->getEntryCount(), 1u);
    // A move between schedulers keeps exactly one scheduler reference, giving 2 with the test's
    // holder.
    EXPECT_EQ(object->getRefCount(), 2);
    object->setScheduler(nullptr);
    EXPECT_EQ(other->getEntryCount(), 0u);
    EXPECT_EQ(object->getRefCount(), 1);

    // Adding null is ignored.
    scheduler->add(nullptr);
    scheduler->remove(object.get()); // not registered: nothing
    object->setScheduler(other.get());
    // Releasing the last holder of a scheduler unregisters its objects: the link is cleared and
    // the scheduler's reference dropped.
    other = nullptr;
    EXPECT_EQ(object->getScheduler(), nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST_F(SchedulerTest, AnObjectMovedToAnotherSchedulerDuringAnUpdateIsNotCalledTwice)
{
    RefPtr<CScheduler> other(new CScheduler);
    RefPtr<CProbeObject> mover(new CProbeObject(0));
    RefPtr<CProbeObject> moved(new CProbeObject(0));
    scheduler->add(mover.get());
    scheduler->add(moved.get());
    mover->action = [&](u32)
    {
        // moved comes after mover in the list. Once moved elsewhere, it is not called by this
        // scheduler in this update or the next, and it runs only in other's update.
        moved->setScheduler(other.get());
        return true;
    };
    scheduler->update(10);
    EXPECT_TRUE(moved->calls.empty());
    size_t before = moved->calls.size();
    mover->action = nullptr;
    scheduler->update(10);
    EXPECT_EQ(moved->calls.size(), before);
    // The old entry was removed by the end of the update, leaving only mover.
    EXPECT_EQ(scheduler->getEntryCount(), 1u);
    other->update(10);
    EXPECT_EQ(moved->calls.size(), before + 1);
    EXPECT_EQ(moved->getScheduler(), other.get());
}

// The clock used to be a float of milliseconds: after about 18 hours a 20 ms step advanced it by
// 16 ms, and after about 149 hours it stopped.
TEST_F(SchedulerTest, ClockKeepsWholeMillisecondsOverLongRuns)
{
    const u32 hour = 3600u * 1000u;
    for (u32 hours : {18u, 149u, 1000u})
    {
        RefPtr<CScheduler> s(new CScheduler);
        // One update first advances the clock by the whole span: 1000 hours is 3.6e9 ms, below the
        // u32 limit. After that, each step of 20 must still add exactly 20.
        s->update(hours * hour);
        RefPtr<CProbeObject> object(new CProbeObject(20));
        s->add(object.get());
        for (int i = 0; i < 5; ++i)
            s->update(20);
        // The expected clock is computed in double so that the sum is exact.
        EXPECT_EQ(s->getClock(), static_cast<f64>(hours) * hour + 100.0) << hours;
        EXPECT_EQ(object->calls, (Calls{20, 20, 20, 20, 20})) << hours;
    }
}

TEST_F(SchedulerTest, IntervalsHoldAcrossTheMillisecondWrap)
{
    RefPtr<CProbeObject> object(new CProbeObject(30));
    scheduler->update(4294967295u - 70u); // 2^32 - 71 ms, some 49.7 days
    scheduler->add(object.get());
    for (int i = 0; i < 8; ++i)
        scheduler->update(20);
    // Starting 71 ms before 2^32, the 30 ms interval fires on every second update of 20 with
    // elapsed 40. This includes the second call, whose span crosses the wrap.
    EXPECT_EQ(object->calls, (Calls{40, 40, 40, 40}));
}

namespace
{
// The bool results report failure; tests set them false to make the timer fall back to the tick
// count.
class CFakeClock : public IClockSource
{
public:
    bool queryFrequency(s64& f) override
    {
        f = frequency;
        return hasCounter;
    }
    bool readCounter(s64& c) override
    {
        c = counter;
        return readable;
    }
    u32 getTickCount() override { return ticks; }

    s64 frequency = 1000000;
    s64 counter = 0;
    bool hasCounter = true;
    bool readable = true;
    u32 ticks = 777;
};
} // namespace

TEST(TimerTest, RealTimeFromTheCounterOrTheTickCount)
{
    CFakeClock clock;
    RefPtr<CTimer> timer(new CTimer(&clock));
    clock.counter = 2500000; // 2.5 s at 1 MHz
    // Real time is counter × 1000 / frequency: 2500000 × 1000 / 1000000 = 2500.
    EXPECT_EQ(timer->getRealTime(), 2500u);
    // A nanosecond counter 200 days after boot: count * 1000 would not fit 64 bits.
    clock.frequency = 1000000000;
    RefPtr<CTimer> fine(new CTimer(&clock));
    clock.counter = 200LL * 86400 * 1000000000 + 123456789;
    // The u32 cast takes the expected value modulo 2^32, as the result is u32. The 123 is
    // 123456789 ns truncated to whole milliseconds.
    EXPECT_EQ(fine->getRealTime(), static_cast<u32>(200ULL * 86400 * 1000 + 123));
    clock.readable = false;
    // When the counter cannot be read, the tick count of 777 is returned instead.
    EXPECT_EQ(fine->getRealTime(), 777u);

    CFakeClock none;
    none.hasCounter = false;
    none.ticks = 4242;
    RefPtr<CTimer> coarse(new CTimer(&none));
    // With no counter frequency, the timer uses the tick count.
    EXPECT_EQ(coarse->getRealTime(), 4242u);

    RefPtr<CTimer> system(new CTimer);
    u32 a = system->getRealTime();
    EXPECT_GE(system->getRealTime() - a, 0u);
}

TEST(TimerTest, VirtualTimeStopsAndResumesWithoutMakingUpThePause)
{
    CFakeClock clock;
    clock.frequency = 1000;
    clock.counter = 1000;
    RefPtr<CTimer> timer(new CTimer(&clock));
    // Virtual time starts at 0, with the counter of 1000 (1 s at 1 kHz) as its base.
    EXPECT_EQ(timer->getVirtualTime(), 0u);
    clock.counter = 1100;
    EXPECT_EQ(timer->getVirtualTime(), 0u); // advances only when sampled
    timer->sampleRealTime();
    EXPECT_EQ(timer->getVirtualTime(), 100u);

    // stop is counted: two stops need two starts before isStopped turns false. The 3900 ms spent
    // stopped never reach virtual time.
    timer->stop();
    timer->stop();
    clock.counter = 5000;
    timer->sampleRealTime();
    EXPECT_EQ(timer->getVirtualTime(), 100u);
    timer->start();
    EXPECT_TRUE(timer->isStopped());
    timer->start();
    EXPECT_FALSE(timer->isStopped());
    EXPECT_EQ(timer->getVirtualTime(), 100u);
    clock.counter = 5030;
    timer->sampleRealTime();
    // Only the 30 ms from 5000 to 5030 are added after the restart.
    EXPECT_EQ(timer->getVirtualTime(), 130u);
}
