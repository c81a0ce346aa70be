// GWalkerGroups: grouping of overlapping same-direction walkers and their graded speeds.
#include "game/world/WalkerGroups.h"

#include "game/shell/ObjectsConfig.h"
#include "game/world/WorkerNode.h"

namespace
{
using Walker = GWalkerGroups::Walker;

// The walking candidates and the current group; kept for the program's life so that a grouping
// allocates nothing once they have grown.
Array<Walker>& candidateList()
{
    // Holds every walking worker at the start of a grouping; update seeds groups from its end and
    // grow moves matches out of it, so it is empty when the pass ends.
    static Array<Walker> list;
    return list;
}

Array<Walker>& groupList()
{
    static Array<Walker> list;
    return list;
}

// Empties the list and keeps its storage.
template <class T> void empty(Array<T>& list)
{
    while (!list.isEmpty())
        list.erase(list.getSize() - 1);
}

// Strict comparisons: two rectangles that only share an edge do not overlap.
bool overlaps(const ScreenRect& c, const ScreenRect& b)
{
    return c.top < b.bottom && c.bottom > b.top && c.left < b.right && c.right > b.left;
}

// Sifts position a down within the first k positions (1-based); stops at a leaf.
template <class T, class Count> void siftDown(T* heap, u32 a, u32 k, Count count)
{
    // A max-heap over 1-based positions: the children of a are 2a and 2a+1, stored one slot lower
    // in the array. The larger child is swapped up until the parent is no smaller than both
    // children.
    while (2 * a <= k)
    {
        u32 child = 2 * a;
        if (child + 1 <= k && count(heap[child - 1]) < count(heap[child]))
            ++child;
        if (count(heap[a - 1]) >= count(heap[child - 1]))
            return;
        T swap = heap[a - 1];
        heap[a - 1] = heap[child - 1];
        heap[child - 1] = swap;
        a = child;
    }
}

// Sorts ascending by count. It builds a max-heap, then swaps the largest to the end and shrinks
// the heap by one each time. Example: counts 3, 1, 2 end as 1, 2, 3. Equal counts may change
// order.
template <class T, class Count> void heapSort(Array<T>& list, Count count)
{
    const u32 n = list.getSize();
    if (n < 2)
        return;
    T* heap = list.getData();
    // Starts at or just past the last parent, since siftDown leaves a leaf as it is. The loop ends
    // when the unsigned a reaches 0.
    for (u32 a = (n - 1) / 2 + 1; a >= 1; --a)
        siftDown(heap, a, n, count);
    for (u32 k = n; k >= 2; --k)
    {
        T swap = heap[0];
        heap[0] = heap[k - 1];
        heap[k - 1] = swap;
        siftDown(heap, 1, k - 1, count);
    }
}
} // namespace

GWalkerGroups::~GWalkerGroups()
{
    clear();
}

void GWalkerGroups::addWorker(GWorkerNode* worker)
{
    if (!worker || workers.linearSearch(worker) >= 0)
        return;
    // The reference taken here is released by clear, which the destructor also calls.
    worker->grab();
    workers.append(worker);
}

void GWalkerGroups::clear()
{
    for (GWorkerNode* worker : workers)
        worker->drop();
    workers.clear();
}

void GWalkerGroups::sortByPathCount(Array<GWorkerNode*>& group)
{
    heapSort(group, [](GWorkerNode* worker) { return worker->getPathCount(); });
}

// Joining is transitive: in a chain A-B-C where A touches only B, all three still form one group.
// The recursion can be as deep as the number of candidates.
void GWalkerGroups::grow(const Walker& member, Array<Walker>& candidates, Array<Walker>& group)
{
    u32 i = 0;
    while (i < candidates.getSize())
    {
        const Walker& candidate = candidates[i];
        if (candidate.worker == member.worker || candidate.sector != member.sector ||
            !overlaps(candidate.bounds, member.bounds))
        {
            ++i;
            continue;
        }
        group.append(candidate);
        // eraseUnordered moves another candidate into slot i, so i is not advanced. The recursive
        // call may erase more, which the loop's size check covers.
        candidates.eraseUnordered(i);
        // The group may move as it grows: grow from a copy.
        const Walker joined = group[group.getSize() - 1];
        grow(joined, candidates, group);
    }
}

void GWalkerGroups::update(s32 ms)
{
    // Grouping runs on the first call after countdown drops below zero. Example: from 200 with 16
    // ms calls, the 13th call takes it to -8 and the 14th groups.
    if (countdown >= 0)
    {
        countdown -= ms;
        return;
    }
    countdown = period;
    if (workers.getSize() < 2)
        return;
    Array<Walker>& candidates = candidateList();
    empty(candidates);
    for (GWorkerNode* worker : workers)
    {
        const s32 state = worker->getState();
        if (state != WorkerState_WalkingToWork && state != WorkerState_WalkingHome)
            continue;
        // Each walker starts the pass at its normal velocity, so one that has left a group walks
        // normally again.
        worker->setSpeed(worker->getDescription()->velocity);
        candidates.append(
            Walker{worker, worker->getCharacterBounds(), worker->getCurrentSector(), worker->getPathCount()});
    }
    if (candidates.getSize() < 2)
        return;
    // The speed range comes from the last candidate's description and serves every group; setSpeed
    // still clamps each worker to its own limits.
    const WorkerDescription* limits = candidates[candidates.getSize() - 1].worker->getDescription();
    const s32 minimum = limits->minimumVelocity;
    const s32 maximum = limits->maximumVelocity;
    Array<Walker>& group = groupList();
    while (candidates.getSize() > 1)
    {
        empty(group);
        // The seed is taken from the end, so the erase moves nothing. When one candidate is left
        // the loop ends, and that walker keeps its normal speed.
        group.append(candidates[candidates.getSize() - 1]);
        candidates.erase(candidates.getSize() - 1);
        const Walker seed = group[0];
        grow(seed, candidates, group);
        const u32 n = group.getSize();
        if (n < 2)
            continue;
        heapSort(group, [](const Walker& walker) { return walker.pathCount; });
        // Example: maximum 100, minimum 50, four walkers: step 50/3 = 16, speeds 100, 84, 68, 52.
        // The division rounds down, so the slowest may stay above the minimum.
        const u32 step = u32(maximum - minimum) / (n - 1);
        for (u32 j = 0; j < n; ++j)
            group[j].worker->setSpeed(s32(s64(maximum) - s64(j) * s64(step)));
    }
    empty(candidates);
    empty(group);
}
