// GBuildingNode: the workers on their way to a building and those present, and the departures that
// keep walkers apart.
#include "engine/scene/ControlNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/WalkGridNode.h"
#include "game/world/WalkPaths.h"
#include "game/world/WorkerNode.h"

#include <cmath>
#include <limits>

// Incoming workers are kept per worker kind. A null worker is ignored, and a worker already listed
// is not added twice. Indexing creates the list for a new kind.
void GBuildingNode::addIncomingWorker(GWorkerNode* worker)
{
    if (!worker)
        return;
    Array<GWorkerNode*>& list = incomingWorkers[worker->getKind()];
    if (list.linearSearch(worker) < 0)
        list.append(worker);
}

// contains() is checked first so that indexing cannot add an empty list for an unknown kind.
// eraseUnordered moves the last worker into the gap, so list order is not kept.
void GBuildingNode::removeWorkerFromKindList(GWorkerNode* worker)
{
    if (!worker || !incomingWorkers.contains(worker->getKind()))
        return;
    Array<GWorkerNode*>& list = incomingWorkers[worker->getKind()];
    const s32 index = list.linearSearch(worker);
    if (index >= 0)
        list.eraseUnordered(u32(index));
}

// Only a worker found in its incoming list counts: it moves to the present list, is hidden and is
// reported to the level. A second call for the same worker finds nothing and returns.
void GBuildingNode::onWorkerEntered(GWorkerNode* worker)
{
    if (!worker || !incomingWorkers.contains(worker->getKind()))
        return;
    Array<GWorkerNode*>& list = incomingWorkers[worker->getKind()];
    const s32 index = list.linearSearch(worker);
    if (index < 0)
        return;
    list.eraseUnordered(u32(index));
    worker->setVisible(false);
    presentWorkers[worker->getKind()].append(worker);
    postToLevel(levelScene, new GWorkerEnteredEvent(this, worker));
}

void GBuildingNode::onWorkerLeft(GWorkerNode* worker)
{
    // Restarts the distance clock and takes the leaving worker's speed; a worker without a
    // description leaves the previous speed in place.
    departureTimer = 0;
    if (worker && worker->getDescription())
        departureSpeed = worker->getDescription()->velocity;
    postToLevel(levelScene, new GWorkerLeftEvent(this, worker));
}

// Shifting by 10 divides by 1024, rounding down: speed 2048 over a timer of 5000 gives 10,240,000
// >> 10 = 10000. The result is clamped to the s32 range.
s32 GBuildingNode::distanceCovered() const
{
    // Hours after the last departure speed x time no longer fits 32 bits.
    const s64 distance = (s64(departureSpeed) * s64(departureTimer)) >> 10;
    if (distance > std::numeric_limits<s32>::max())
        return std::numeric_limits<s32>::max();
    if (distance < std::numeric_limits<s32>::min())
        return std::numeric_limits<s32>::min();
    return s32(distance);
}

Vector2 GBuildingNode::getArrivalPoint() const
{
    // A point within 1e-6 of the origin on both axes counts as unset. The first arrival position
    // is used instead, or the origin when there is none.
    if (std::fabs(arrivalPoint.x) < 1e-6f && std::fabs(arrivalPoint.y) < 1e-6f)
        return arrivalPositions.isEmpty() ? Vector2() : arrivalPositions[0];
    return arrivalPoint;
}

NameId GBuildingNode::getWorkerKind() const
{
    // A build worker name in the description overrides the level's worker name.
    if (!description->buildWorkerName.isEmpty())
        return description->buildWorkerName;
    return getLevelWorkerName();
}

const Array<GWorkerNode*>& GBuildingNode::getWorkerList(const Map<NameId, Array<GWorkerNode*>>& map,
                                                        NameId kind)
{
    // Missing kinds get one shared empty list, so callers can read without adding the kind to the
    // map, and the reference stays valid.
    static const Array<GWorkerNode*> none;
    return map.contains(kind) ? map.findValue(kind) : none;
}

s32 GBuildingNode::getWorkersPresent(NameId kind) const
{
    // An empty kind means the building's own worker kind.
    return s32(getWorkerList(presentWorkers, kind.isEmpty() ? getWorkerKind() : kind).getSize());
}

s32 GBuildingNode::getAvailableWorkers(NameId kind) const
{
    // Every present worker counts as available.
    return getWorkersPresent(kind);
}

s32 GBuildingNode::getIncomingWorkers(NameId kind) const
{
    return s32(getWorkerList(incomingWorkers, kind.isEmpty() ? getWorkerKind() : kind).getSize());
}

// Orders' workers and costs.

s32 GBuildingNode::workersFor(BuildingActionDescription BuildingDescription::*action, BuildingDescription* d) const
{
    // An explicit description overrides the building's own; with neither, the count is 0.
    const BuildingDescription* source = d ? d : description;
    if (!source)
        return 0;
    s32 count = (source->*action).workers;
    // The level's addend is made finite, clamped to the settings limit, rounded half up and
    // subtracted. Within the limit, 3 workers with an addend of 1.5 give 3 - 2 = 1, with -0.6 give
    // 3 + 1 = 4, and with 2.7 give 0.
    if (levelConfig)
    {
        f32 addend = levelConfig->settings.workersCostAddend;
        if (!std::isfinite(addend))
            addend = 0.0f;
        const f32 limit = GLevelSettings::kWorkersCostLimit;
        addend = addend < -limit ? -limit : addend > limit ? limit : addend;
        count -= s32(std::floor(addend + 0.5f));
    }
    // A count below 1, even from a description listing no workers, becomes 1.
    return count < 1 ? 1 : count;
}

Map<NameId, s32> GBuildingNode::costFor(BuildingActionDescription BuildingDescription::*action,
                                        BuildingDescription* d) const
{
    // Costs are taken as written, with no level adjustment; with no description the map is empty.
    const BuildingDescription* source = d ? d : description;
    return source ? (source->*action).costs : Map<NameId, s32>();
}

s32 GBuildingNode::getBuildWorkers(BuildingDescription* d) const
{
    // The member pointer picks which action block of the description is read.
    return workersFor(&BuildingDescription::build, d);
}

s32 GBuildingNode::getRepairWorkers(BuildingDescription* d) const
{
    return workersFor(&BuildingDescription::repair, d);
}

s32 GBuildingNode::getPutOutFireWorkers(BuildingDescription* d) const
{
    return workersFor(&BuildingDescription::putOutFire, d);
}

s32 GBuildingNode::getLoadWorkers(BuildingDescription* d) const
{
    return workersFor(&BuildingDescription::load, d);
}

s32 GBuildingNode::getDestroyWorkers(BuildingDescription* d) const
{
    return workersFor(&BuildingDescription::destroy, d);
}

Map<NameId, s32> GBuildingNode::getRepairCost(BuildingDescription* d) const
{
    return costFor(&BuildingDescription::repair, d);
}

Map<NameId, s32> GBuildingNode::getPutOutFireCost(BuildingDescription* d) const
{
    return costFor(&BuildingDescription::putOutFire, d);
}

Map<NameId, s32> GBuildingNode::getLoadCost(BuildingDescription* d) const
{
    return costFor(&BuildingDescription::load, d);
}

Map<NameId, s32> GBuildingNode::getDestroyCost(BuildingDescription* d) const
{
    return costFor(&BuildingDescription::destroy, d);
}

Map<NameId, s32> GBuildingNode::getBuildWorkerRequirement(BuildingDescription* d) const
{
    // The building's own build worker map wins when not empty; without a level config it is
    // returned as is, even when empty. Otherwise it gets one entry: the kind is the description's
    // build worker name or the level's worker character, and the count comes from
    // getBuildWorkers(d). The kind comes from the building's description even when d is given.
    Map<NameId, s32> requirement = buildWorkers;
    if (!requirement.isEmpty() || !levelConfig)
        return requirement;
    const NameId kind =
        description->buildWorkerName.isEmpty() ? levelConfig->workerCharacter : description->buildWorkerName;
    requirement[kind] = getBuildWorkers(d);
    return requirement;
}

s32 GBuildingNode::getLevelWorkersPresent() const
{
    const NameId kind = getLevelWorkerName();
    // Gives zero without a level config or without a level worker name.
    if (!levelConfig || kind.isEmpty())
        return 0;
    return s32(getWorkerList(presentWorkers, kind).getSize());
}

bool GBuildingNode::hasWorkers(const Map<NameId, s32>& requirement) const
{
    // Each kind needs at least its count present; an empty requirement passes, and so do counts of
    // 0 or less.
    for (const auto& entry : requirement)
    {
        if (getAvailableWorkers(entry.key) < entry.value)
            return false;
    }
    return true;
}

// Sending workers on.

void GBuildingNode::holdWorkers()
{
    const Map<NameId, Array<GWorkerNode*>> present = presentWorkers;
    for (const auto& kind : present)
    {
        for (GWorkerNode* worker : kind.value)
            worker->hold();
    }
}

void GBuildingNode::dismissWorkers(bool dropCarried, bool standIfSingle)
{
    // Each worker sent home leaves this building's lists: walk copies.
    const Map<NameId, Array<GWorkerNode*>> present = presentWorkers;
    const Map<NameId, Array<GWorkerNode*>> incoming = incomingWorkers;
    // standIfSingle matters only when exactly one worker of one kind is present. That worker
    // stands if its stock is empty after any clearing; otherwise it goes home like the rest.
    bool single = standIfSingle && present.getSize() == 1 && present.begin()->value.getSize() == 1;
    for (const auto& kind : present)
    {
        for (GWorkerNode* worker : kind.value)
        {
            if (dropCarried)
                worker->clearStock();
            single = single && worker->isStockEmpty();
            if (single)
                worker->stand();
            else
                worker->returnHome(false);
        }
    }
    // Incoming workers always go home, passing true where present workers pass false.
    for (const auto& kind : incoming)
    {
        for (GWorkerNode* worker : kind.value)
        {
            if (dropCarried)
                worker->clearStock();
            worker->returnHome(true);
        }
    }
    // Both lists end empty whatever each worker did.
    presentWorkers.clear();
    incomingWorkers.clear();
}

void GBuildingNode::sendWorkersHomeWithGoods(const Map<NameId, s32>& goods)
{
    // returnHome takes each incoming worker out of this building's list: walk copies.
    const Map<NameId, Array<GWorkerNode*>> present = presentWorkers;
    const Map<NameId, Array<GWorkerNode*>> incoming = incomingWorkers;
    // Only the first present worker of each kind carries the goods: two kinds with two workers
    // each send two workers home loaded and two empty.
    for (const auto& kind : present)
    {
        for (u32 i = 0; i < kind.value.getSize(); ++i)
        {
            GWorkerNode* worker = kind.value[i];
            worker->clearStock();
            worker->setSupplyFlag(false);
            if (i == 0)
                worker->addItems(goods);
            worker->returnHome(false);
        }
    }
    for (const auto& kind : incoming)
    {
        for (GWorkerNode* worker : kind.value)
        {
            worker->clearStock();
            worker->returnHome(true);
        }
    }
    presentWorkers.clear();
    incomingWorkers.clear();
}

// Reachability.

void GBuildingNode::refreshReachability()
{
    static const NameId unavailable("Unavailable");
    static const NameId done("Done");
    // The building starts unreachable, with the marker shown and "Unavailable" set; each early
    // return leaves it so.
    reachable = false;
    if (unreachableMarker)
        unreachableMarker->setVisible(true);
    setStateRecursive(unavailable, &ControlNode::fallbackState, 1);
    if (!isVisibleAndEnabled() || !levelScene)
        return;
    // Road resources are refreshed before the office check, so they update even when the building
    // stays unreachable.
    for (const RefPtr<GOnRoadLocationNode>& resource : roadResources)
        resource->refreshReachability();
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    if (!office)
        return;
    const Vector2 origin = office->getArrivalPoint();
    // Without a walk grid no point shares a cell with the office: the building stays unreachable.
    const GWGridNode* grid = levelScene->getWalkGrid();
    s32 originColumn = 0;
    s32 originRow = 0;
    const bool originCell = grid && worldToCell(*grid, origin, originColumn, originRow);
    // The shortest positive path from the office's arrival point wins, the first on equal lengths.
    // A position with no path counts only when it lies in the office's grid cell and no path was
    // found; of those, the last one wins.
    s32 best = -1;
    s32 bestLength = 0;
    s32 sameCell = -1;
    for (u32 i = 0; i < arrivalPositions.getSize(); ++i)
    {
        const s32 length = levelScene->getPathLength(origin, arrivalPositions[i]);
        if (length > 0)
        {
            if (best < 0 || length < bestLength)
            {
                best = s32(i);
                bestLength = length;
            }
            continue;
        }
        s32 column = 0;
        s32 row = 0;
        if (originCell && worldToCell(*grid, arrivalPositions[i], column, row) && column == originColumn &&
            row == originRow)
            sameCell = s32(i);
    }
    const s32 chosen = best >= 0 ? best : sameCell;
    if (chosen < 0)
        return;
    // The chosen point is kept for getArrivalPoint(), and the building is marked reachable.
    arrivalPoint = arrivalPositions[u32(chosen)];
    reachable = true;
    if (unreachableMarker)
        unreachableMarker->setVisible(false);
    setStateRecursive(done, &ControlNode::fallbackState, 1);
}
