// GBuildingNode: the workers on their way to a building and those present, and the departures that
// keep walkers apart.
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/WorkerNode.h"
#include "game/shell/ObjectsConfig.h"

#include <cmath>
#include <limits>

void GBuildingNode::addIncomingWorker(GWorkerNode* worker)
{
    if (!worker)
        return;
    Array<GWorkerNode*>& list = incomingWorkers[worker->getKind()];
    if (list.linearSearch(worker) < 0)
        list.append(worker);
}

void GBuildingNode::removeWorkerFromKindList(GWorkerNode* worker)
{
    if (!worker || !incomingWorkers.contains(worker->getKind()))
        return;
    Array<GWorkerNode*>& list = incomingWorkers[worker->getKind()];
    const s32 index = list.linearSearch(worker);
    if (index >= 0)
        list.eraseUnordered(u32(index));
}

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
    departureTimer = 0;
    if (worker && worker->getDescription())
        departureSpeed = worker->getDescription()->velocity;
    postToLevel(levelScene, new GWorkerLeftEvent(this, worker));
}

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
    if (std::fabs(arrivalPoint.x) < 1e-6f && std::fabs(arrivalPoint.y) < 1e-6f)
        return arrivalPositions.isEmpty() ? Vector2() : arrivalPositions[0];
    return arrivalPoint;
}

NameId GBuildingNode::getWorkerKind() const
{
    if (!description->buildWorkerName.isEmpty())
        return description->buildWorkerName;
    return getLevelWorkerName();
}

const Array<GWorkerNode*>& GBuildingNode::getWorkerList(const Map<NameId, Array<GWorkerNode*>>& map,
                                                        NameId kind)
{
    static const Array<GWorkerNode*> none;
    return map.contains(kind) ? map.findValue(kind) : none;
}

s32 GBuildingNode::getWorkersPresent(NameId kind) const
{
    return s32(getWorkerList(presentWorkers, kind.isEmpty() ? getWorkerKind() : kind).getSize());
}

s32 GBuildingNode::getAvailableWorkers(NameId kind) const
{
    return getWorkersPresent(kind);
}

s32 GBuildingNode::getIncomingWorkers(NameId kind) const
{
    return s32(getWorkerList(incomingWorkers, kind.isEmpty() ? getWorkerKind() : kind).getSize());
}
