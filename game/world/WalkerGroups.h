// Spreads out workers that walk the same way on the same road: every period it finds groups of
// walking workers that overlap on screen and face the same direction sector, and grades their
// speeds so that the one nearest its goal walks fastest and the others fall behind one by one. The
// major office owns one and registers its workers with it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "game/world/ObjectNode.h"

class GWorkerNode;

class GWalkerGroups : public CRefCounted
{
public:
    static constexpr s32 kPeriod = 200;

    GWalkerGroups() = default;
    ~GWalkerGroups() override;
    GWalkerGroups(const GWalkerGroups&) = delete;
    GWalkerGroups& operator=(const GWalkerGroups&) = delete;

    // Null and already registered workers are ignored; the manager holds one reference to each.
    void addWorker(GWorkerNode* worker);
    void clear();
    // Counts down; past 0 it groups the walkers and starts the next period.
    void update(s32 ms);

    const Array<GWorkerNode*>& getWorkers() const { return workers; }
    s32 getCountdown() const { return countdown; }

    // Ascending by remaining path points.
    static void sortByPathCount(Array<GWorkerNode*>& group);

    // A walking worker as the grouping sees it: read once per grouping.
    struct Walker
    {
        GWorkerNode* worker;
        ScreenRect bounds;
        s32 sector;
        u32 pathCount;
    };

private:
    // Moves the candidates that overlap member (and, depth first, those overlapping them) into group.
    static void grow(const Walker& member, Array<Walker>& candidates, Array<Walker>& group);

    Array<GWorkerNode*> workers; // one reference each
    s32 period = kPeriod;
    s32 countdown = 0;
};
