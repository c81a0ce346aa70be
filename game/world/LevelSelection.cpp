// GGameLevelScene's clicks on the field: selecting a building, clearing the selection, handing a
// location to a worker that waits for its magic target; and the route points that show a path.
#include "game/world/GameLevelScene.h"

#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/Spline2D.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameUtilities.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelObjective.h"
#include "game/world/WorkerNode.h"
#include "game/world/WorldServices.h"

#include <cmath>

// Returns true when the click is taken here. Returns false to let it pass on, which happens for a
// location clicked with no magic worker, for the plain field and for unknown controls.
bool GGameLevelScene::onObjectClicked(CEvent* event)
{
    // The completed press: a building's press look has ended before it is selected.
    const CControlPressedEvent* clicked = eventCast<CControlPressedEvent>(event);
    if (!clicked || !clicked->control)
        return false;
    // While the office teleports between stages the field takes no clicks.
    if (majorOffice && !majorOffice->isTeleportReady())
        return true;
    updateEndLevelLock();
    // The celebration at the end of the level takes no clicks.
    if (endLevelHappy)
        return true;
    if (waitingForStart)
        setWaitingForStart(false);
    BaseNode* control = clicked->control;
    if (GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(control))
    {
        // A location click counts only while a worker waits for its magic target.
        if (!magicWorker)
            return false;
        GWorkerNode* worker = magicWorker.get();
        // The worker is cleared before the magic is handed over, so the level no longer lists it
        // as waiting.
        magicWorker.reset();
        worker->applyMagicTo(location);
        return true;
    }
    // While a worker waits, a click on anything that is not a location cancels the magic and is
    // taken.
    if (magicWorker)
    {
        cancelMagic();
        return true;
    }
    if (GBuildingNode* building = nodeCast<GBuildingNode>(control))
    {
        // The old selection is kept so that listeners of the event see both the old and the new
        // building.
        previousSelection = selectedBuilding;
        selectedBuilding = building;
        queueToParent(new GSelectionChangedEvent(building, previousSelection));
        // The first click focuses the building; a click on a building that is already focused
        // plays its Jump state instead.
        if (!building->isFocused())
            building->setFocused(true);
        else
            building->setStateRecursive(NameId("Jump"), nullptr, 1);
        return true;
    }
    // A click on the bare field clears the selection, but it still returns false.
    if (control == sceneNode)
    {
        if (selectedBuilding)
            selectedBuilding->setFocused(false);
        previousSelection = selectedBuilding;
        selectedBuilding = nullptr;
        queueToParent(new GSelectionChangedEvent(nullptr, previousSelection));
    }
    return false;
}

// Stores the event's worker as the one that waits for a target, sets the cursor to the template
// name of the building, and marks the build places that match the worker's stock. Always returns
// true.
bool GGameLevelScene::onMagic(CEvent* event)
{
    const GMagicEvent* magic = eventCast<GMagicEvent>(event);
    if (!magic)
        return true;
    magicWorker.assign(magic->worker);
    if (!magic->building)
        return true;
    GGameApplication* game = GGameApplication::getInstance();
    const ControlNode* source = nodeCast<ControlNode>(magic->building);
    if (game && game->getCursor() && source)
        game->getCursor()->setState(source->getTemplateName(), nullptr, NameId());
    if (!magic->worker)
        return true;
    // A place matches when every item the worker holds in a positive amount is in the place's cost
    // with exactly that amount. Example: holding Wood 2 matches a cost of Wood 2 and Stone 1, but
    // not a cost of Wood 3. A place in location state 6 is never marked.
    const Map<NameId, s32>& held = magic->worker->getStock();
    for (GOnRoadLocationNode* location : buildingPlaces)
    {
        const Map<NameId, s32> cost = location->getBuildCost();
        bool matches = true;
        for (const auto& item : held)
            if (item.value > 0 && (!cost.contains(item.key) || cost.findValue(item.key) != item.value))
                matches = false;
        if (matches && location->getLocationState() != 6)
        {
            location->setStateRecursive(NameId("Panic"), nullptr, 1);
            // Marked places are listed so that clearImpendingLocations can set them back to Anim.
            impendingLocations.append(location);
        }
    }
    return true;
}

GWorkerNode* GGameLevelScene::getMagicWorker() const
{
    return magicWorker.get();
}

void GGameLevelScene::cancelMagic()
{
    // The worker is cleared before it goes back to work, so that startMagicWork runs on a worker
    // the level no longer holds as waiting.
    if (GWorkerNode* worker = magicWorker.get())
    {
        magicWorker.reset();
        worker->startMagicWork(true);
    }
    clearImpendingLocations();
}

void GGameLevelScene::clearImpendingLocations()
{
    // Places that reached location state 6 meanwhile keep their state; the list is emptied either
    // way.
    for (GOnRoadLocationNode* location : impendingLocations)
        if (location->getLocationState() != 6)
            location->setStateRecursive(NameId("Anim"), nullptr, 1);
    impendingLocations.clear();
}

// Appends the route from first to second to pathPoints and places one child of pointLayer at each
// point in the given state. With clear false, the new points follow the ones already drawn. The
// total is capped at kMaxPathPoints.
void GGameLevelScene::drawPointPath(const Vector2& first, const Vector2& second, NameId state, bool clear)
{
    if (clear)
        pathPoints.clear();
    // Redrawing starts at the last point already drawn, so a joined path updates only its tail.
    // With clear set or no points drawn, it starts at 0.
    const u32 start = pathPoints.isEmpty() ? 0 : pathPoints.getSize() - 1;
    Array<Vector2> path;
    // The route runs on past the places not yet built: the player sees where it leads.
    setPlacesBlocking(1, nullptr);
    const bool found = findPath(first, second, path);
    // The places go back to blocked right after the search, so no other path search sees them
    // open.
    setPlacesBlocking(PathFinderGrid::kBlocked, nullptr);
    if (!found || path.isEmpty())
        return;
    const GGlobalConfig* config = globalConfig();
    const f32 spacing = config ? config->distanceImpendingPoinPath : 0.0f;
    // A spacing of 0 or less (or not a number) would never end the resampling: the walk path's own
    // points are drawn then.
    if (std::isfinite(spacing) && spacing > 0.0f && path.getSize() > 1)
    {
        Spline2D spline;
        for (const Vector2& point : path)
            spline.addPoint(point);
        // Example: with a spacing of 40 the spline's points are about 40 units apart along the
        // path, whatever the walk path's own spacing was.
        spline.resample(spacing);
        path = spline.getPoints();
    }
    for (const Vector2& point : path)
    {
        if (pathPoints.getSize() >= kMaxPathPoints)
            break;
        pathPoints.append(point);
    }
    if (pathPoints.isEmpty() || !pointLayer)
        return;
    const u32 count = pathPoints.getSize();
    // Point nodes are cloned from the Point template only while the layer has fewer children than
    // points; existing children are reused.
    if (pointLayer->getChildCount() < count)
    {
        const SceneManager* manager = nodeCast<SceneManager>(getSceneManager());
        const TemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
        BaseNode* pattern = templates ? templates->getTemplate(NameId("Point")) : nullptr;
        // Without the template there is nothing to draw the route with.
        if (!pattern)
            return;
        for (u32 missing = count - pointLayer->getChildCount() + 1; missing > 0; --missing)
        {
            if (!pattern->clone(pointLayer, nullptr))
                break;
            pattern->setVisible(false);
        }
    }
    const Array<BaseNode*>& points = pointLayer->getChildren();
    for (u32 i = start; i < points.getSize(); ++i)
    {
        BaseNode* point = points[i];
        // Children beyond the points now in use are hidden rather than removed, ready for a longer
        // path.
        if (i >= count)
        {
            point->setVisible(false);
            continue;
        }
        point->setStateRecursive(state, nullptr, 1);
        point->setVisible(true);
        // Points are placed at depth 8000.
        point->setPosition(Vector3(pathPoints[i].x, pathPoints[i].y, 8000.0f));
    }
    visiblePathPoints = s32(count);
}

// Marks as impending each build place in location state 1 that lies on the route to target. Draws
// the stretch past the last route location as PointDisable and the stretch from the office to that
// location as PointNorm.
void GGameLevelScene::showImpendingPath(const Vector2& target)
{
    const Array<GOnRoadLocationNode*> route = findLocationsOnRoute(target);
    const GGlobalConfig* config = globalConfig();
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        if (place->getLocationState() != 1)
            continue;
        const bool onRoute = route.linearSearch(place) >= 0;
        place->setImpending(onRoute);
        // The highlight timer restarts whenever at least one place is on the route.
        if (onRoute && config)
            impendingTimer = config->higlightImpendingTime;
    }
    // The location nearest the office ends the part of the route that can be walked.
    const Vector2 blocked = route.isEmpty() ? Vector2(0.0f, 0.0f) : route[route.getSize() - 1]->getArrivalPoint();
    // With an empty route, both stretches meet at the origin.
    drawPointPath(blocked, target, NameId("PointDisable"), true);
    if (majorOffice)
        drawPointPath(majorOffice->getArrivalPoint(), blocked, NameId("PointNorm"), false);
}

namespace
{
// The serve-area markers of what the building serves; the description the callers pass changes
// nothing that is shown.
void setServedMarkers(GGameLevelScene* level, GBuildingNode* building, bool show)
{
    if (!building)
        return;
    // Each served building shows or hides its serve-area marker; a null building changes nothing.
    for (GBuildingNode* served : getServedBuildings(level, building))
        served->setServeAreaMarkerVisible(show);
}
} // namespace

void GGameLevelScene::showServedMarkers(GBuildingNode* building, BuildingDescription*)
{
    setServedMarkers(this, building, true);
}

void GGameLevelScene::hideServedMarkers(GBuildingNode* building, BuildingDescription*)
{
    setServedMarkers(this, building, false);
}

// When the stock cannot pay cost, highlights the cost's positive items on the main buildings and
// the current group's buildings. Then it queues the reachable nodes that hold a missing item for
// highlighting, grouped by the length of the path from the office.
void GGameLevelScene::showMissingResources(const Map<NameId, s32>& cost)
{
    if (hasResources(cost))
        return;
    Map<NameId, s32> wanted;
    Map<NameId, s32> missing;
    for (const auto& entry : cost)
    {
        if (entry.value <= 0)
            continue;
        // wanted holds only the positive amounts. missing keeps only which items are short, each
        // with a count of 1.
        wanted[entry.key] = entry.value;
        if (!hasResource(entry.key, entry.value))
            missing[entry.key] = 1;
    }
    static const NameId highlight("Highlight");
    for (GBuildingNode* building : mainBuildings)
        setStatesForCounts(building, wanted, highlight);
    auto group = buildingGroups.find(currentBuildingsGroup);
    if (group != buildingGroups.end())
        for (GBuildingNode* building : Array<GBuildingNode*>(group->value))
            setStatesForCounts(building, wanted, highlight);
    if (missing.isEmpty())
        return;

    const auto holdsMissing = [&missing](GBuildingNode* node) {
        return node->isVisible() && node->getCanBeHit() && node->hasAnyItem(missing);
    };
    // A node without a description takes no order.
    const auto takesOrders = [](const GBuildingNode* node) { return node->getDescription() && node->canTakeOrder(); };
    Array<GBuildingNode*> sources;
    for (GOnRoadLocationNode* place : buildingPlaces)
        if (!takesOrders(place) && holdsMissing(place))
        {
            place->refreshReachability();
            if (place->isReachable())
                sources.append(place);
        }
    for (const auto& entry : onRoadGroups)
        for (GOnRoadLocationNode* location : entry.value)
            if (takesOrders(location) && holdsMissing(location))
            {
                location->refreshReachability();
                if (location->isReachable())
                    sources.append(location);
            }
    for (BaseNode* node : spawnedResources)
    {
        GBuildingNode* resource = nodeCast<GBuildingNode>(node);
        if (!resource || takesOrders(resource) || !holdsMissing(resource))
            continue;
        resource->refreshReachability();
        const GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(resource);
        // A pick-up location counts as a source even when it is not reachable.
        if ((location && location->getIsPickUp()) || resource->isReachable())
            sources.append(resource);
    }
    // Without an office there is no start for the paths, and the queue keeps what it held.
    if (!majorOffice)
        return;
    highlightQueue.clear();
    const Vector2 from = majorOffice->getArrivalPoint();
    for (GBuildingNode* source : sources)
    {
        Array<Vector2> path;
        findPath(from, source->getArrivalPoint(), path);
        // Paths one point apart light up together.
        const s32 points = s32(path.getSize());
        // Example: paths of 4 and 5 points both go under key 4.
        highlightQueue[points % 2 ? points - 1 : points].append(source);
    }
    // The queue is played on the next update.
    highlightNow = true;
}

// Shows, enables and makes hittable every location of the group, and adds each one to
// buildingPlaces. Then it shows the group's objects without hits. With restartAppear set,
// locations replay their appear; otherwise they go to their normal state. An empty or unknown
// group shows nothing, but the places are still refreshed below.
void GGameLevelScene::showOnRoadGroup(NameId group, bool restartAppear)
{
    if (group.isEmpty())
        return;
    auto locations = onRoadGroups.find(group);
    if (locations != onRoadGroups.end())
        for (GOnRoadLocationNode* location : Array<GOnRoadLocationNode*>(locations->value))
        {
            // A group shown again (a stage and its group name the same one) keeps one entry per
            // location: every pass over the places would handle it twice.
            if (buildingPlaces.linearSearch(location) < 0)
                buildingPlaces.append(location);
            location->setEnabled(true);
            location->setVisible(true);
            location->setCanBeHit(true);
            location->refreshReachability();
            if (restartAppear)
                location->restartAppear();
            else
                location->setNormalState();
        }
    auto objects = onRoadGroupObjects.find(group);
    if (objects != onRoadGroupObjects.end())
        for (BaseNode* object : Array<BaseNode*>(objects->value))
        {
            object->setVisible(true);
            object->setCanBeHit(false);
            object->setStateRecursive(nameAppear(), nullptr, 1);
        }
    // Every place, not only the new ones, marks itself first on the road when it is reachable.
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        place->refreshReachability();
        place->setFirstOnRoad(place->isReachable());
    }
    refreshWalkability();
}

// Shows the objective's leading groups in their normal state, without replaying the appear.
void GGameLevelScene::showObjectiveOnRoadGroups()
{
    if (!levelObjective)
        return;
    for (NameId group : levelObjective->leadingOnRoadGroups())
        showOnRoadGroup(group, false);
}

void GGameLevelScene::hideObjects(const Array<NameId>& names)
{
    if (names.isEmpty())
        return;
    // Only the first build place with each name is disabled and hidden; names that match no place
    // are skipped.
    for (NameId name : names)
        for (GOnRoadLocationNode* place : buildingPlaces)
            if (place->getName() == name)
            {
                place->setEnabled(false);
                place->setVisible(false);
                break;
            }
    // Walkability is refreshed once after all names are handled.
    refreshWalkability();
}
