// One grouping of the walker groups (an update past its countdown) over 120 registered workers, 100
// of them walking in 12 overlapping clusters, against a reference doing the same candidate scan,
// overlap tests, depth-first growth and ordering by path count over plain records in a std::vector
// reserved once. The set-up checks that both give the same speeds.
#include "BenchSupport.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/WalkerGroups.h"
#include "game/world/WorkerNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Times one walker grouping against a reference over plain records. Town, built once through
// town(), creates 120 BenchWorker nodes aimed at one building; the first 100 take an update and a
// straight path of 2 to 20 points, all are added to the GWalkerGroups, and a Record snapshots each
// worker's walking state, sector, bounds and path count. town() then runs one grouping on both
// sides and aborts if any walking worker's speed differs. BM_WalkerGroups repeats the node's
// grouping; BM_PlainVectorGroups repeats groupReference on a private copy of the records.
const bool allocatorSettled = settleAllocator();

constexpr u32 kWorkers = 120;
constexpr u32 kWalking = 100;
constexpr u32 kClusters = 12;

// Without a level the walk toward the target ends at once; this worker keeps walking instead,
// so that the path the set-up gives it is walked.
class BenchWorker : public GWorkerNode
{
public:
    using GWorkerNode::GWorkerNode;
    void onWalkFinished() override {}
};

// Where worker i stands and how many path points it has left.
Vector2 startOf(u32 i)
{
    // Worker i lands in cluster i % 12 as member i / 12; members lie 6 units apart over three
    // rows, clusters 300 apart: worker 25 stands at (312, 108).
    const u32 cluster = i % kClusters;
    const u32 member = i / kClusters;
    return Vector2(f32(cluster) * 300.0f + f32(member) * 6.0f, 100.0f + f32(member % 3) * 4.0f);
}

u32 pathPointsOf(u32 i)
{
    // Path lengths spread from 2 to 20 so the ordering by path count has work: worker 3 gets 2 +
    // 21 % 19 = 4 points.
    return 2 + (i * 7) % 19;
}

struct Record
{
    bool walking = false;
    // The reference uses these limits for every worker; the check in town() aborts if they don't
    // reproduce the node's speeds.
    s32 velocity = 260;
    s32 minimum = 100;
    s32 maximum = 300;
    s32 sector = 0;
    ScreenRect bounds;
    u32 pathCount = 0;
    s32 speed = 0;
};

struct Town
{
    RefPtr<GBuildingNode> target{new GBuildingNode(ContentRef(), nullptr, nullptr)};
    RefPtr<GWalkerGroups> groups{new GWalkerGroups()};
    std::vector<RefPtr<BenchWorker>> workers;
    std::vector<Record> records;

    Town()
    {
        for (u32 i = 0; i < kWorkers; ++i)
        {
            RefPtr<BenchWorker> worker(new BenchWorker(ContentRef(), nullptr, nullptr));
            worker->setBounds(Vector3(40, 60, 0));
            const Vector2 start = startOf(i);
            worker->setPosition(Vector3(start.x, start.y, 0));
            // Every worker is sent toward the same target, but only the first 100 get the update
            // and a path.
            worker->goTo(target.get(), true);
            if (i < kWalking)
            {
                worker->update(0);
                Array<Vector2> path;
                for (u32 p = 0; p < pathPointsOf(i); ++p)
                    path.append(Vector2(start.x + 50.0f * f32(p), start.y));
                worker->followPath(path, false);
            }
            groups->addWorker(worker.get());
            workers.push_back(worker);

            Record record;
            record.walking = worker->getState() == WorkerState_WalkingToWork;
            record.sector = worker->getCurrentSector();
            record.bounds = worker->getCharacterBounds();
            record.pathCount = worker->getPathCount();
            records.push_back(record);
        }
    }
};

void growReference(u32 member, std::vector<Record>& all, std::vector<u32>& candidates, std::vector<u32>& group)
{
    const ScreenRect& b = all[member].bounds;
    u32 i = 0;
    while (i < candidates.size())
    {
        const Record& c = all[candidates[i]];
        // A candidate joins when it is another worker in the same sector whose bounds overlap the
        // member's strictly: rectangles that only touch at an edge stay apart.
        const bool joins = candidates[i] != member && c.sector == all[member].sector && c.bounds.top < b.bottom &&
                           c.bounds.bottom > b.top && c.bounds.left < b.right && c.bounds.right > b.left;
        if (!joins)
        {
            ++i;
            continue;
        }
        const u32 joined = candidates[i];
        // Removal moves the last candidate into slot i and keeps i, so the moved one is tested
        // next; candidate order changes as groups form.
        candidates[i] = candidates.back();
        candidates.pop_back();
        group.push_back(joined);
        // Growth is depth-first: the new member's neighbours are taken before the scan goes on, so
        // a chain of overlaps forms one group even where its ends don't touch; recursion depth is
        // at most the group size.
        growReference(joined, all, candidates, group);
    }
}

// The same grouping over plain records.
void groupReference(std::vector<Record>& all, std::vector<u32>& candidates, std::vector<u32>& group)
{
    candidates.clear();
    for (u32 i = 0; i < all.size(); ++i)
    {
        if (!all[i].walking)
            continue;
        // Every walking record starts at its own velocity, which is what a worker left out of any
        // group keeps.
        all[i].speed = all[i].velocity;
        candidates.push_back(i);
    }
    if (candidates.size() < 2)
        return;
    // The spread's limits come from the last walking record; each record's own limits only clamp
    // below.
    const s32 minimum = all[candidates.back()].minimum;
    const s32 maximum = all[candidates.back()].maximum;
    // Each pass seeds a group with the last candidate; a single candidate left at the end, like
    // any group of one, keeps its velocity.
    while (candidates.size() > 1)
    {
        group.clear();
        group.push_back(candidates.back());
        candidates.pop_back();
        growReference(group[0], all, candidates, group);
        const u32 n = u32(group.size());
        if (n < 2)
            continue;
        // Ascending path count with ties kept in group order, so the worker with the fewest points
        // left gets the top speed.
        std::stable_sort(group.begin(), group.end(),
                         [&](u32 a, u32 b) { return all[a].pathCount < all[b].pathCount; });
        // Speeds fall from maximum in equal integer steps: for n = 3 with limits 100 and 300, step
        // 100 gives 300, 200, 100; for n = 7, step 33 gives 300 down to 102.
        const u32 step = u32(maximum - minimum) / (n - 1);
        for (u32 j = 0; j < n; ++j)
        {
            Record& r = all[group[j]];
            const s32 wanted = s32(maximum - s32(j * step));
            r.speed = std::min(std::max(wanted, r.minimum), r.maximum);
        }
    }
}

Town& town()
{
    static Town level;
    // Runs once, on the first call, after the node's first grouping; any mismatch stops the whole
    // program.
    static const bool checked = []
    {
        level.groups->update(1);
        level.groups->update(0);
        std::vector<u32> candidates;
        std::vector<u32> group;
        groupReference(level.records, candidates, group);
        for (u32 i = 0; i < kWorkers; ++i)
        {
            // Only walking workers are compared; the reference never sets the others' speeds.
            if (level.records[i].walking && level.records[i].speed != level.workers[i]->getSpeed())
            {
                std::fprintf(stderr, "speeds differ at worker %u: %d against %d\n", i, level.records[i].speed,
                             level.workers[i]->getSpeed());
                std::abort();
            }
        }
        return true;
    }();
    (void)checked;
    return level;
}

void BM_WalkerGroups(benchmark::State& state)
{
    GWalkerGroups* groups = town().groups.get();
    for (auto _ : state)
    {
        // Past the countdown, then one grouping.
        groups->update(GWalkerGroups::kPeriod + 1);
        groups->update(0);
    }
}

void BM_PlainVectorGroups(benchmark::State& state)
{
    // A copy, so the shared records used by the check stay as set up; reserving both scratch
    // vectors once keeps allocation out of the timed loop.
    std::vector<Record> records = town().records;
    std::vector<u32> candidates;
    std::vector<u32> group;
    candidates.reserve(records.size());
    group.reserve(records.size());
    for (auto _ : state)
    {
        // Each call resets speeds from velocity first, so repeated passes give the same result.
        groupReference(records, candidates, group);
        benchmark::DoNotOptimize(records.data());
    }
}
} // namespace

BENCHMARK(BM_WalkerGroups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVectorGroups)->Unit(benchmark::kMicrosecond);
