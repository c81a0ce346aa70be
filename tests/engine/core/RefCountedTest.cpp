/*
 * Tests the intrusive count of CRefCounted and the RefPtr holder built on it. Each probe type adds
 * one to an int the test owns when it is destroyed, so a case can check both the count and the
 * exact moment of deletion. TwoRoles checks that two role bases sharing a virtual CRefCounted keep
 * a single count. Owner checks an assignment whose new value lives inside the object being
 * released. A RefPtr built from a raw pointer adopts the creator's reference, while shared() adds
 * one of its own.
 */
#include "engine/core/RefCounted.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

// Adds one to the caller's int when destroyed, so the int must outlive the object.
struct Probe : CRefCounted
{
    explicit Probe(int* deaths) : deaths(deaths) {}
    ~Probe() override { ++*deaths; }
    int* deaths;
};

// Two roles sharing one count through the virtual base.
struct ListenerRole : virtual CRefCounted
{
    int listenerData = 1;
};
struct ScheduledRole : virtual CRefCounted
{
    int scheduledData = 2;
};
struct TwoRoles : ListenerRole, ScheduledRole
{
    explicit TwoRoles(int* deaths) : deaths(deaths) {}
    ~TwoRoles() override { ++*deaths; }
    int* deaths;
};

// Keeps another object alive through a holder of its own.
struct Owner : CRefCounted
{
    Owner(int* deaths, RefPtr<CRefCounted> child) : deaths(deaths), child(std::move(child)) {}
    ~Owner() override { ++*deaths; }
    int* deaths;
    RefPtr<CRefCounted> child;
};

} // namespace

// A new object starts at 1, so one drop deletes it and returns true. A drop that leaves 1 returns
// false and keeps the object alive.
TEST(RefCountedTest, DropDeletesAtZeroAndReportsIt)
{
    int deaths = 0;
    Probe* once = new Probe(&deaths);
    EXPECT_EQ(once->getRefCount(), 1);
    EXPECT_TRUE(once->drop());
    EXPECT_EQ(deaths, 1);

    Probe* twice = new Probe(&deaths);
    twice->grab();
    EXPECT_FALSE(twice->drop());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(twice->getRefCount(), 1);
    EXPECT_TRUE(twice->drop());
    EXPECT_EQ(deaths, 2);
}

// A grab through one role and drops through the other must reach the same count: 1 plus the grab
// is 2, the first drop leaves 1 and returns false, and the second drop deletes the object once.
TEST(RefCountedTest, VirtualBaseGivesOneCountForEveryRole)
{
    int deaths = 0;
    TwoRoles* object = new TwoRoles(&deaths);
    ListenerRole* asListener = object;
    ScheduledRole* asScheduled = object;
    asListener->grab();
    EXPECT_EQ(asScheduled->getRefCount(), 2);
    EXPECT_FALSE(asScheduled->drop());
    EXPECT_TRUE(asListener->drop());
    EXPECT_EQ(deaths, 1);
}

TEST(RefCountedTest, CopyOfAnObjectStartsWithItsOwnReference)
{
    int deaths = 0;
    Probe original(&deaths);
    original.grab();
    // The copy does not inherit the original's count of 2. It starts at 1 of its own, so its
    // single drop deletes it.
    Probe* copy = new Probe(original);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_TRUE(copy->drop());
}

TEST(RefPtrTest, AdoptsCopiesAndReleases)
{
    int deaths = 0;
    {
        RefPtr<Probe> first(new Probe(&deaths));
        EXPECT_EQ(first->getRefCount(), 1); // adopted, not grabbed
        {
            RefPtr<Probe> second(first);
            EXPECT_EQ(first->getRefCount(), 2);
            EXPECT_EQ(second, first);
        }
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    {
        RefPtr<Probe> empty;
        RefPtr<Probe> alsoEmpty(empty);
        EXPECT_FALSE(alsoEmpty);
        EXPECT_EQ(alsoEmpty, nullptr);
    }
}

TEST(RefPtrTest, AssignmentOfTheSameObjectKeepsTheCount)
{
    int deaths = 0;
    RefPtr<Probe> a(new Probe(&deaths));
    RefPtr<Probe> b(a);
    // Assigning a holder of the same object, or the holder itself, leaves the count at 2 rather
    // than releasing first.
    a = b;
    EXPECT_EQ(a->getRefCount(), 2);
    a = a;
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(deaths, 0);
}

TEST(RefPtrTest, AssignmentReleasesTheOldObjectAndHoldsTheNew)
{
    int deaths = 0;
    RefPtr<Probe> a(new Probe(&deaths));
    RefPtr<Probe> b(new Probe(&deaths));
    Probe* second = b.get();
    // a's old object had only a's reference, so the assignment deletes it (deaths 1) and the
    // shared object rises to 2.
    a = b;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.get(), second);
    EXPECT_EQ(second->getRefCount(), 2);
    a = RefPtr<Probe>();
    EXPECT_EQ(second->getRefCount(), 1);
}

TEST(RefPtrTest, AssigningAnObjectKeptAliveOnlyByTheOldOne)
{
    int ownerDeaths = 0;
    int childDeaths = 0;
    RefPtr<CRefCounted> slot(new Owner(&ownerDeaths, RefPtr<CRefCounted>(new Probe(&childDeaths))));
    // The right-hand holder lives inside the object that the assignment releases.
    slot = static_cast<Owner*>(slot.get())->child;
    // The child survives with count 1 held by slot alone, even though the owner's destructor
    // destroyed the holder the value came from. The assignment must therefore take its reference
    // before releasing the owner.
    EXPECT_EQ(ownerDeaths, 1);
    EXPECT_EQ(childDeaths, 0);
    EXPECT_EQ(slot->getRefCount(), 1);
    slot.reset();
    EXPECT_EQ(childDeaths, 1);
}

TEST(RefPtrTest, SharedDetachAndMove)
{
    int deaths = 0;
    Probe* raw = new Probe(&deaths);
    {
        // shared() grabs on top of the creator's reference, giving 2. The move hands the reference
        // over without touching the count and leaves the source empty.
        RefPtr<Probe> shared = RefPtr<Probe>::shared(raw);
        EXPECT_EQ(raw->getRefCount(), 2);
        RefPtr<Probe> moved(std::move(shared));
        EXPECT_FALSE(shared);
        EXPECT_EQ(raw->getRefCount(), 2);
    }
    // Leaving the scope released the one RefPtr reference, leaving only the creator's.
    EXPECT_EQ(raw->getRefCount(), 1);
    RefPtr<Probe> holder(raw);
    // detach returns the reference to the caller without dropping it, so the count stays 1 and the
    // caller must drop it.
    Probe* detached = holder.detach();
    EXPECT_FALSE(holder);
    EXPECT_EQ(detached->getRefCount(), 1);
    EXPECT_TRUE(detached->drop());
    EXPECT_EQ(deaths, 1);
}
