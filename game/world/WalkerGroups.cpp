// GWalkerGroups: grouping of overlapping same-direction walkers and their graded speeds.
#include "game/world/WalkerGroups.h"

#include "game/shell/ObjectsConfig.h"
#include "game/world/WorkerNode.h"

namespace
{
// The walking candidates and the current group; kept for the program's life so that a grouping
// allocates nothing once they have grown.
Array<GWorkerNode*>& candidateList()
{
    static Array<GWorkerNode*> list;
    return list;
}

Array<GWorkerNode*>& groupList()
{
    static Array<GWorkerNode*> list;
    return list;
}

// Empties the list and keeps its storage.
void empty(Array<GWorkerNode*>& list)
{
    while (!list.isEmpty())
        list.erase(list.getSize() - 1);
}

bool overlaps(const ScreenRect& c, const ScreenRect& b)
{
    return c.top < b.bottom && c.bottom > b.top && c.left < b.right && c.right > b.left;
}

u32 pathCount(GWorkerNode* const* heap, u32 position)
{
    return heap[position - 1]->getPathCount();
}

// Sifts position a down within the first k positions (1-based); stops at a leaf.
void siftDown(GWorkerNode** heap, u32 a, u32 k)
{
    while (2 * a <= k)
    {
        u32 child = 2 * a;
        if (child + 1 <= k && pathCount(heap, child) < pathCount(heap, child + 1))
            ++child;
        if (pathCount(heap, a) >= pathCount(heap, child))
            return;
        GWorkerNode* swap = heap[a - 1];
        heap[a - 1] = heap[child - 1];
        heap[child - 1] = swap;
        a = child;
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
    const u32 n = group.getSize();
    if (n < 2)
        return;
    GWorkerNode** heap = group.getData();
    for (u32 a = (n - 1) / 2 + 1; a >= 1; --a)
        siftDown(heap, a, n);
    for (u32 k = n; k >= 2; --k)
    {
        GWorkerNode* swap = heap[0];
        heap[0] = heap[k - 1];
        heap[k - 1] = swap;
        siftDown(heap, 1, k - 1);
    }
}

void GWalkerGroups::grow(GWorkerNode* member, Array<GWorkerNode*>& candidates, Array<GWorkerNode*>& group)
{
    const ScreenRect bounds = member->getCharacterBounds();
    const s32 sector = member->getCurrentSector();
    u32 i = 0;
    while (i < candidates.getSize())
    {
        GWorkerNode* candidate = candidates[i];
        if (candidate == member || candidate->getCurrentSector() != sector ||
            !overlaps(candidate->getCharacterBounds(), bounds))
        {
            ++i;
            continue;
        }
        candidates.eraseUnordered(i);
        group.append(candidate);
        grow(candidate, candidates, group);
    }
}

void GWalkerGroups::update(s32 ms)
{
    if (countdown >= 0)
    {
        countdown -= ms;
        return;
    }
    countdown = period;
    if (workers.getSize() < 2)
        return;
    Array<GWorkerNode*>& candidates = candidateList();
    empty(candidates);
    for (GWorkerNode* worker : workers)
    {
        const s32 state = worker->getState();
        if (state != WorkerState_WalkingToWork && state != WorkerState_WalkingHome)
            continue;
        worker->setSpeed(worker->getDescription()->velocity);
        candidates.append(worker);
    }
    if (candidates.getSize() < 2)
        return;
    const WorkerDescription* limits = candidates[candidates.getSize() - 1]->getDescription();
    const s32 minimum = limits->minimumVelocity;
    const s32 maximum = limits->maximumVelocity;
    Array<GWorkerNode*>& group = groupList();
    while (candidates.getSize() > 1)
    {
        GWorkerNode* seed = candidates[candidates.getSize() - 1];
        candidates.erase(candidates.getSize() - 1);
        empty(group);
        group.append(seed);
        grow(seed, candidates, group);
        const u32 n = group.getSize();
        if (n < 2)
            continue;
        sortByPathCount(group);
        const u32 step = u32(maximum - minimum) / (n - 1);
        for (u32 j = 0; j < n; ++j)
            group[j]->setSpeed(s32(s64(maximum) - s64(j) * s64(step)));
    }
    empty(candidates);
    empty(group);
}
