// Walker groups: overlapping walkers facing the same way get graded speeds, nearest the goal
// fastest; others keep their own velocity; the grouping waits for its countdown; the heap sort
// orders groups of any size ascending.
#include "game/world/WalkerGroups.h"
#include "tests/game/world/WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A walking worker at (x, 100) with count path points heading by step per point.
RecordingWorker* walker(WorkerLevel& w, f32 x, u32 count, f32 step = 10.0f)
{
    RecordingWorker* worker = w.spawn();
    worker->goTo(w.house, false);
    w.office->setDepartureTimer(10000);
    worker->update(0);
    Array<Vector2> path;
    for (u32 i = 0; i < count; ++i)
        path.append(Vector2(x + step * f32(i), 100));
    worker->followPath(path, false);
    return worker;
}

// Groups once: the first update only starts the countdown.
void group(GWalkerGroups& groups)
{
    groups.update(16);
    groups.update(16);
}
} // namespace

TEST(WalkerGroupsTest, GradesTheSpeedsOfOverlappingWalkers)
{
    struct Case
    {
        const char* name;
        std::vector<u32> pathPoints;
        std::vector<s32> speeds;
    };
    const Case cases[] = {
        {"three", {2, 5, 9}, {300, 200, 100}},
        {"three registered out of order", {9, 2, 5}, {100, 300, 200}},
        {"four: an integer step of 66", {3, 4, 5, 6}, {300, 234, 168, 102}},
        {"two", {7, 3}, {100, 300}},
    };
    for (const Case& c : cases)
    {
        WorkerLevel w;
        ASSERT_TRUE(w.ready());
        RefPtr<GWalkerGroups> groups(new GWalkerGroups());
        std::vector<RecordingWorker*> walkers;
        for (u32 i = 0; i < c.pathPoints.size(); ++i)
        {
            walkers.push_back(walker(w, 100.0f + 10.0f * f32(i), c.pathPoints[i]));
            ASSERT_EQ(walkers.back()->getState(), WorkerState_WalkingToWork);
            groups->addWorker(walkers.back());
        }
        group(*groups);
        for (u32 i = 0; i < walkers.size(); ++i)
            EXPECT_EQ(walkers[i]->getSpeed(), c.speeds[i]) << c.name << " " << i;
    }
}

TEST(WalkerGroupsTest, WhoJoinsAGroup)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    RefPtr<GWalkerGroups> groups(new GWalkerGroups());
    // a and c do not overlap (40 wide, 60 apart); b overlaps both: one group through b.
    RecordingWorker* a = walker(w, 100, 2);
    RecordingWorker* b = walker(w, 130, 5);
    RecordingWorker* c = walker(w, 160, 9);
    // d overlaps a but walks left; e stands next to them.
    RecordingWorker* d = walker(w, 105, 4, -10.0f);
    RecordingWorker* e = walker(w, 110, 3);
    e->stand();
    e->setSpeed(150);
    // f walks alone far away.
    RecordingWorker* f = walker(w, 900, 3);
    f->setSpeed(120);
    for (RecordingWorker* worker : {a, b, c, d, e, f})
        groups->addWorker(worker);
    groups->addWorker(a);
    groups->addWorker(nullptr);
    EXPECT_EQ(groups->getWorkers().getSize(), 6u);

    groups->update(16);
    EXPECT_EQ(groups->getCountdown(), -16);
    EXPECT_EQ(a->getSpeed(), 260) << "nothing groups before the countdown ends";
    groups->update(16);
    EXPECT_EQ(groups->getCountdown(), 200);
    EXPECT_EQ(a->getSpeed(), 300);
    EXPECT_EQ(b->getSpeed(), 200);
    EXPECT_EQ(c->getSpeed(), 100);
    EXPECT_EQ(d->getSpeed(), 260) << "another direction: its own velocity";
    EXPECT_EQ(e->getSpeed(), 150) << "a standing worker is not touched";
    EXPECT_EQ(f->getSpeed(), 260) << "alone: its own velocity back";
    groups->clear();
    EXPECT_TRUE(groups->getWorkers().isEmpty());
}

TEST(WalkerGroupsTest, HeapSortOrdersAscending)
{
    WorkerLevel w;
    ASSERT_TRUE(w.ready());
    std::vector<RecordingWorker*> pool;
    for (u32 i = 0; i < 7; ++i)
        pool.push_back(walker(w, 100, i + 2));
    for (u32 n = 2; n <= 7; ++n)
    {
        std::vector<u32> order(n);
        for (u32 i = 0; i < n; ++i)
            order[i] = i;
        do
        {
            Array<GWorkerNode*> members;
            for (u32 i : order)
                members.append(pool[i]);
            GWalkerGroups::sortByPathCount(members);
            for (u32 i = 0; i + 1 < n; ++i)
                ASSERT_LE(members[i]->getPathCount(), members[i + 1]->getPathCount()) << n;
        } while (n <= 5 && std::next_permutation(order.begin(), order.end()));
    }
}
