// The level's totals and modifiers, and its walkability: the cost grid from the roads and the
// places on them, the locations on a route, and the smoke that makes buildings unclickable.
#include "game/shell/BuildingDescription.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/LevelModifierList.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelObjective.h"
#include "game/world/ObjectiveEvents.h"
#include "game/world/ServeAreas.h"
#include "game/world/WalkGridNode.h"
#include "game/world/WalkPaths.h"
#include "game/world/WorldServices.h"

#include "engine/scene/PolygonNode.h"

// Totals and modifiers.

void GGameLevelScene::recalculate()
{
    // Without both configs nothing is reset and the totals keep their last values.
    if (!levelConfig || !objectsConfig)
        return;
    totalIncome = 0.0f;
    servedIncome = 0;
    servedGuests = 0;
    totalGuests = 0;
    // Always from the defaults: applying the modifiers over their own result would compound them.
    levelConfig->settings.reset();
    // Layering order: modifiers from level events, then those of built buildings that can take
    // orders, then the end-stage modifiers while the stage has ended.
    for (const auto& entry : levelModifiers)
        entry.value->apply(*levelConfig);
    const Array<GBuildingNode*> active = getActiveBuildings();
    for (GBuildingNode* building : active)
    {
        BuildingDescription* d = building->getDescription();
        // Places (level 0) and buildings that cannot take orders contribute no modifiers.
        if (d && building->canTakeOrder() && d->level != 0 && d->getLevelModifiers())
            d->getLevelModifiers()->applyAll(*levelConfig);
    }
    if (stageEnded)
    {
        const GGlobalConfig* config = globalConfig();
        if (config && config->getEndStageModifiers())
            config->getEndStageModifiers()->applyAll(*levelConfig);
    }
    // When the rebuilt settings forbid breaking or fire, problems already in place are cleared
    // too, so a modifier switching them off also ends existing breakdowns and fires.
    if (!levelConfig->settings.buildingsCanBreak)
        for (GBuildingNode* building : active)
            if (building->getProblem() == BuildingProblem_Broken)
                building->setProblem(BuildingProblem_None, false);
    if (!levelConfig->settings.buildingsCanCatchFire)
        for (GBuildingNode* building : active)
            if (building->getProblem() == BuildingProblem_OnFire)
                building->setProblem(BuildingProblem_None, false);
    {
        ServedPass pass(this);
        // All bonuses are recomputed before any income is read, so every income below sees the
        // current bonuses.
        for (GBuildingNode* building : active)
            building->recomputeBonuses();
        // Sums are kept in 64 bits so that many buildings cannot overflow before the clamp.
        s64 served = 0;
        f64 other = 0.0;
        s64 servedGuestSum = 0;
        s64 otherGuests = 0;
        for (GBuildingNode* building : active)
        {
            BuildingDescription* d = building->getDescription();
            // Places and hidden or disabled buildings count nowhere.
            if (!d || d->level == 0 || !building->isVisibleAndEnabled())
                continue;
            // Only reachable buildings that can take orders count as served; the others still add
            // income and guests, but only to the totals.
            if (building->canTakeOrder() && building->isReachable())
            {
                served += building->computeIncome(d);
                servedGuestSum += building->getGuestsCount();
            }
            else
            {
                other += building->computeIncome(d);
                otherGuests += building->getGuestsCount();
            }
        }
        // Clamps to plus or minus 2147483647, so a sum of 3000000000 becomes 2147483647.
        auto clampInt = [](s64 v) { return s32(v > 2147483647 ? 2147483647 : v < -2147483647 ? -2147483647 : v); };
        servedIncome = clampInt(served);
        servedGuests = clampInt(servedGuestSum);
        // totalGuests holds the served guests as well, which getLevelGuests relies on.
        totalGuests = clampInt(otherGuests + servedGuestSum);
        // The unserved part keeps its fraction while the served part is the clamped integer:
        // served 120 and other 35.5 give 155.5.
        totalIncome = f32(other + f64(servedIncome));
    }
    // The listeners get the new totals before the objective is checked; walkability comes last and
    // may start income tasks.
    queueToParent(new GLevelChangedEvent());
    checkObjective(false);
    refreshWalkability();
}

void GGameLevelScene::clearModifiers()
{
    // Releases the scene's reference on each modifier before the map is emptied.
    for (auto& entry : levelModifiers)
        entry.value->drop();
    levelModifiers.clear();
}

bool GGameLevelScene::onLevelModifier(CEvent* event)
{
    const GLevelModifierEvent* request = eventCast<GLevelModifierEvent>(event);
    if (!request)
        return false;
    // A type already held only gets its value updated; a new type is created from its name, and a
    // name that yields no modifier is ignored. Any modifier event still recalculates and returns
    // true, and other events return false.
    auto found = levelModifiers.find(request->type);
    if (found != levelModifiers.end())
        found->value->setValue(request->value);
    else if (GLevelModifier* modifier = createLevelModifier(StringW(request->type.getName().c_str())))
    {
        modifier->setValue(request->value);
        levelModifiers[request->type] = modifier;
    }
    recalculate();
    return true;
}

void GGameLevelScene::setStageEnded(bool ended)
{
    stageEnded = ended;
    // The next stage plays at another office: this one sends its workers over once they are home.
    if (ended && majorOffice && !(levelObjective && levelObjective->isOneChildLeft()) &&
        nextStageHasOtherOffice(currentGroup.stageIndex + 1))
        majorOffice->teleportIn(true);
    // While the stage is ended, visible and enabled places and every on-road location cannot be
    // hit; resuming makes them hittable again.
    for (GOnRoadLocationNode* place : buildingPlaces)
        if (place->isVisibleAndEnabled())
            place->setCanBeHit(!ended);
    for (const auto& group : onRoadGroups)
        for (GOnRoadLocationNode* location : group.value)
            location->setCanBeHit(!ended);
    if (ended)
    {
        const GGlobalConfig* config = globalConfig();
        // The end-stage modifiers take effect at once; recalculate applies them again after its
        // reset for as long as stageEnded holds.
        if (levelConfig && config && config->getEndStageModifiers())
            config->getEndStageModifiers()->applyAll(*levelConfig);
        // The 64-bit signed arithmetic lets 0 completed groups give -1 instead of wrapping.
        // Example: 4 completed groups with 3 group times marks the last stage.
        const bool last = s64(currentGroup.completedGroups) - 1 == s64(getObjectiveGroupTimes().getSize());
        CEvent* stageEvent = new GStageEndedEvent(last);
        queueEvent(this, DELIVER_HANDLE_THEN_DOWN, stageEvent);
        // Releases this function's creation reference on the event.
        stageEvent->drop();
    }
    else if (levelConfig)
        levelConfig->settings.reset();
    checkObjective(false);
}

// Walkability.

void GGameLevelScene::refreshWalkability()
{
    if (!walkGrid)
        return;
    // Road costs are rewritten first, then the places' unwalkable cells are blocked over them;
    // points that fall outside the grid are skipped.
    writeRoadCosts(*walkGrid, pathFinder);
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        if (!place->isVisibleAndEnabled())
            continue;
        // A place in state 6 that hides after build leaves its cells walkable.
        if (place->getLocationState() == 6 && place->getHideAfterBuild())
            continue;
        for (const Vector2& point : place->getUnwalkablePoints())
        {
            s32 column = 0, row = 0;
            if (worldToCell(*walkGrid, point, column, row))
                pathFinder.setCost(column, row, PathFinderGrid::kBlocked);
        }
    }
    // Every place, visible or not, refreshes its reachability against the new grid and is first on
    // the road only while reachable.
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        place->refreshReachability();
        place->setFirstOnRoad(place->isReachable());
    }
    // Income tasks start in here and recalculate: the active list may change under the loop.
    const Array<GBuildingNode*> active = getActiveBuildings();
    for (GBuildingNode* building : active)
    {
        const bool before = building->isReachable();
        building->refreshReachability();
        // An income task starts only on the change from unreachable to reachable, and not while
        // waiting for start or paused; a building that was reachable all along gets none here.
        if (!before && building->isReachable() && !waitingForStart && !paused)
            startIncomeTask(this, building);
        for (const RefPtr<GOnRoadLocationNode>& dropped : building->getDroppedResources())
        {
            if (!dropped)
                continue;
            // A dropped resource that can be reached stops being impending and goes first on the
            // road.
            if (dropped->isReachable())
            {
                dropped->setImpending(false);
                dropped->setFirstOnRoad(true);
            }
            else
                dropped->setFirstOnRoad(false);
        }
    }
}

// Sets the cost of each visible place's unwalkable cells, leaving out places in state 6 and the
// skipped one. The route searches pass 1 so a path may cross places, then kBlocked to restore
// them; dropped resources refresh their reachability under whichever costs are set.
void GGameLevelScene::setPlacesBlocking(u8 cost, GOnRoadLocationNode* skipped)
{
    if (walkGrid)
        for (GOnRoadLocationNode* place : buildingPlaces)
        {
            if (place->getLocationState() == 6 || !place->isVisibleAndEnabled() || place == skipped)
                continue;
            for (const Vector2& point : place->getUnwalkablePoints())
            {
                s32 column = 0, row = 0;
                if (worldToCell(*walkGrid, point, column, row))
                    pathFinder.setCost(column, row, cost);
            }
        }
    for (GBuildingNode* building : getActiveBuildings())
        for (const RefPtr<GOnRoadLocationNode>& dropped : building->getDroppedResources())
            if (dropped)
                dropped->refreshReachability();
}

Array<GOnRoadLocationNode*> GGameLevelScene::locationsInCells(const List<PathCell>& cells)
{
    Array<GOnRoadLocationNode*> found;
    // Expects walkGrid to be set; both callers check it before calling.
    const f32 width = walkGrid->getCellWidth();
    const f32 height = walkGrid->getCellHeight();
    const Vector3 origin = walkGrid->getPosition();
    for (const List<PathCell>::Node* node = cells.getFirst(); node; node = node->next)
    {
        const PathCell& cell = node->element;
        // A cell's rectangle is shifted sideways by row times skew. Example: width 32, height 16,
        // skew 8, origin (0, 0), cell (2, 3) gives x0 = 64 + 24 = 88 and y0 = 48.
        const f32 x0 = f32(cell.x) * width + origin.x + f32(cell.y) * walkGrid->getSkew();
        const f32 y0 = f32(cell.y) * height + origin.y;
        for (GOnRoadLocationNode* place : buildingPlaces)
        {
            // Only places in state 1 are collected, and a point on a cell border does not count.
            if (place->getLocationState() != 1)
                continue;
            for (const Vector2& p : place->getUnwalkablePoints())
                if (x0 < p.x && p.x < x0 + width && y0 < p.y && p.y < y0 + height)
                {
                    // The break stops at one entry per cell, but a place crossed by several cells
                    // of the path is appended once for each of them.
                    found.append(place);
                    break;
                }
        }
    }
    return found;
}

Array<GOnRoadLocationNode*> GGameLevelScene::findPathToBuilding(GBuildingNode* building)
{
    if (!building || !walkGrid || !majorOffice)
        return Array<GOnRoadLocationNode*>();
    s32 sc = 0, sr = 0;
    const bool startOk = worldToCell(*walkGrid, majorOffice->getArrivalPoint(), sc, sr);
    GOnRoadLocationNode* self = nodeCast<GOnRoadLocationNode>(building);
    // The target's own cells keep their current cost while every other place becomes crossable at
    // cost 1.
    setPlacesBlocking(1, self);
    List<PathCell> kept;
    bool found = false;
    const Array<Vector2>& points = building->getArrivalPositions();
    // With several arrival positions the path with the fewest cells is kept, ties going to the
    // earlier position; paths of 10000 cells or more are never kept.
    if (points.getSize() > 1)
    {
        u32 bound = 10000;
        for (const Vector2& point : points)
        {
            List<PathCell> cells;
            s32 gc = 0, gr = 0;
            found = startOk && worldToCell(*walkGrid, point, gc, gr) && pathFinder.search(sc, sr, gc, gr, cells);
            if (found && cells.getSize() < bound)
            {
                bound = cells.getSize();
                kept = cells;
            }
        }
    }
    else
    {
        s32 gc = 0, gr = 0;
        found = startOk && worldToCell(*walkGrid, building->getArrivalPoint(), gc, gr) &&
                pathFinder.search(sc, sr, gc, gr, kept);
    }
    // The place costs are restored on every path out, before the result is checked.
    setPlacesBlocking(PathFinderGrid::kBlocked, self);
    if (!found)
        return Array<GOnRoadLocationNode*>();
    return locationsInCells(kept);
}

Array<GOnRoadLocationNode*> GGameLevelScene::findLocationsOnRoute(const Vector2& target)
{
    if (!walkGrid || !majorOffice)
        return Array<GOnRoadLocationNode*>();
    // Works like findPathToBuilding, but no place is spared and the goal is any world point.
    setPlacesBlocking(1, nullptr);
    List<PathCell> cells;
    s32 sc = 0, sr = 0, gc = 0, gr = 0;
    const bool found = worldToCell(*walkGrid, majorOffice->getArrivalPoint(), sc, sr) &&
                       worldToCell(*walkGrid, target, gc, gr) && pathFinder.search(sc, sr, gc, gr, cells);
    setPlacesBlocking(PathFinderGrid::kBlocked, nullptr);
    if (!found)
        return Array<GOnRoadLocationNode*>();
    return locationsInCells(cells);
}

namespace
{
Vector3 halfBoundsOf(const BaseNode* node)
{
    const ControlNode* control = nodeCast<ControlNode>(node);
    // Controls with a template root are measured by that root, other nodes by their own bounds.
    const BaseNode* content = control && control->getTemplateRoot() ? control->getTemplateRoot() : node;
    return content->getBounds() * 0.5f;
}

bool underSmoke(const Array<PolygonNode*>& smoke, const BaseNode* node, Vector3 point)
{
    for (PolygonNode* polygon : smoke)
    {
        // A node's own smoke never hides it.
        const BaseNode* owner = polygon->getParent();
        if (owner == node)
            continue;
        // Moves the point into the polygon's frame by subtracting the polygon's position and its
        // parent's position.
        Vector3 local = point - polygon->getPosition();
        if (owner)
            local = local - owner->getPosition();
        if (polygon->containsPoint(Vector2(local.x, local.y)))
            return true;
    }
    return false;
}
} // namespace

void GGameLevelScene::applySmokeAreas()
{
    Array<PolygonNode*> smoke;
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        // Smoke comes only from visible places not in state 6, from children with the smoke name
        // that are polygons.
        if (!place->isVisibleAndEnabled() || place->getLocationState() == 6)
            continue;
        for (BaseNode* child : place->getChildren())
            if (child->getName() == nameSmoke())
                if (PolygonNode* polygon = nodeCast<PolygonNode>(child))
                    smoke.append(polygon);
    }
    for (GOnRoadLocationNode* place : buildingPlaces)
    {
        if (!place->isVisibleAndEnabled())
            continue;
        const Vector2& pivot = place->getPivotPoint();
        // A place's centre is its position plus half its bounds, less its pivot; the building
        // centre below does not subtract a pivot.
        Vector3 point = place->getPosition() + halfBoundsOf(place) - Vector3(pivot.x, pivot.y, 0.0f);
        place->setCanBeHit(!underSmoke(smoke, place, point));
    }
    for (GBuildingNode* building : getActiveBuildings())
    {
        if (!building->isVisibleAndEnabled())
            continue;
        Vector3 point = building->getPosition() + halfBoundsOf(building);
        building->setCanBeHit(!underSmoke(smoke, building, point));
    }
}
