// GGameLevelScene's clicks on the field: selecting a building, clearing the selection, handing a
// location to a worker that waits for its magic target; and the route points that show a path.
#include "game/world/GameLevelScene.h"

#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/Spline2D.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/BuildingNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/WorkerNode.h"
#include "game/world/WorldServices.h"

#include <cmath>

bool GGameLevelScene::onObjectClicked(CEvent* event)
{
    const CClickedEvent* clicked = eventCast<CClickedEvent>(event);
    if (!clicked || !clicked->control)
        return false;
    updateEndLevelLock();
    // The celebration at the end of the level takes no clicks.
    if (endLevelHappy)
        return true;
    if (waitingForStart)
        setWaitingForStart(false);
    BaseNode* control = clicked->control;
    if (GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(control))
    {
        if (!magicWorker)
            return false;
        GWorkerNode* worker = magicWorker.get();
        magicWorker.reset();
        worker->applyMagicTo(location);
        return true;
    }
    if (magicWorker)
    {
        cancelMagic();
        return true;
    }
    if (GBuildingNode* building = nodeCast<GBuildingNode>(control))
    {
        previousSelection = selectedBuilding;
        selectedBuilding = building;
        queueToParent(new GSelectionChangedEvent(building, previousSelection));
        if (!building->isFocused())
            building->setFocused(true);
        else
            building->setStateRecursive(NameId("Jump"), nullptr, 1);
        return true;
    }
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
    if (GWorkerNode* worker = magicWorker.get())
    {
        magicWorker.reset();
        worker->startMagicWork(true);
    }
    clearImpendingLocations();
}

void GGameLevelScene::clearImpendingLocations()
{
    for (GOnRoadLocationNode* location : impendingLocations)
        if (location->getLocationState() != 6)
            location->setStateRecursive(NameId("Anim"), nullptr, 1);
    impendingLocations.clear();
}

void GGameLevelScene::drawPointPath(const Vector2& first, const Vector2& second, NameId state, bool clear)
{
    if (clear)
        pathPoints.clear();
    const u32 start = pathPoints.isEmpty() ? 0 : pathPoints.getSize() - 1;
    Array<Vector2> path;
    if (!findPath(first, second, path) || path.isEmpty())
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
        if (i >= count)
        {
            point->setVisible(false);
            continue;
        }
        point->setStateRecursive(state, nullptr, 1);
        point->setVisible(true);
        point->setPosition(Vector3(pathPoints[i].x, pathPoints[i].y, 8000.0f));
    }
    visiblePathPoints = s32(count);
}
