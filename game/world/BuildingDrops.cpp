// GBuildingNode: the building's timers and the resources it drops on the road: random ones at
// intervals, produced goods when a task asks, and their expiry once taken.
#include "engine/core/RefCounted.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/scene/NodeEvents.h"
#include "game/nodes/SplineNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/ObjectsConfig.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/DirigibleNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/RandomDraw.h"
#include "game/world/ServeAreas.h"
#include "game/world/WorldServices.h"

#include <cmath>
#include <limits>

namespace
{
// How long a taken resource, by its own departure timer, stays before it is detached.
constexpr s32 kExpiryMs = 30000;

// Timers stop at the top instead of wrapping.
s32 addSaturated(s32 timer, s64 ms)
{
    // Summed in 64 bits: a timer 10 below the s32 maximum plus 50 ms stays at the maximum.
    const s64 sum = s64(timer) + ms;
    return sum > std::numeric_limits<s32>::max() ? std::numeric_limits<s32>::max() : s32(sum);
}

// The drop timer's step: ms x the level's factor, clamped before the conversion; ms when the
// product is not above 0 (NaN included) or there is no configuration.
s64 dropStep(u32 ms, const GLevelConfig* config)
{
    if (!config)
        return ms;
    // Elapsed 16 ms with a factor of 0.5 steps 8 ms; a factor of 0 gives a product of 0 and so the
    // unscaled 16.
    const f64 product = f64(ms) * f64(config->settings.randomResourceAppearTimeFactor);
    if (!(product > 0.0))
        return ms;
    return product >= f64(std::numeric_limits<s32>::max()) ? std::numeric_limits<s32>::max() : s64(product);
}

// Detaches the node from its parent; the caller's reference keeps it alive.
void detach(BaseNode* node)
{
    // A node without a parent is left as it is.
    if (BaseNode* parent = node->getParent())
        parent->removeChild(node);
}

void reapplyTemplate(BaseNode* node)
{
    RefPtr<CEvent> event(new CReapplyTemplateEvent(node->getScene()));
    // The event runs on the node itself; the transform is updated afterwards so the new position
    // takes effect.
    node->onEvent(event.get());
    node->updateAbsoluteTransform();
}

// A child of node named "WorkerArrivalPosition" at the position.
void addArrivalMarker(BaseNode* node, const Vector3& position)
{
    static const NameId name("WorkerArrivalPosition");
    BaseNode* marker = new BaseNode(ContentRef(), node, node->getSceneManager());
    marker->setName(name);
    marker->setPosition(position);
    // Releases the creating reference; the marker then lives on as the node's child.
    marker->drop();
}

// A new on-road location under the level's "OnRoadLocations" (the parent holds it; the caller
// gets one reference more), or null.
GOnRoadLocationNode* createLocation(GGameLevelScene* level)
{
    ControlNode* holder = level ? level->getOnRoadLocationsNode() : nullptr;
    if (!holder)
        return nullptr;
    auto* node = new GOnRoadLocationNode(ContentRef(), holder, holder->getSceneManager());
    node->setSceneLinks(holder->getSceneManager(), holder->getScene());
    node->setLevelScene(level);
    return node;
}
} // namespace

bool GBuildingNode::update(u32 elapsedMs)
{
    // A paused level freezes every timer, drop and expiry.
    if (levelScene && levelScene->isPaused())
        return true;
    restTimer = addSaturated(restTimer, elapsedMs);
    departureTimer = addSaturated(departureTimer, elapsedMs);
    // Only the drop timer is scaled by the level's factor; rest and departure timers count real
    // time.
    dropTimer = addSaturated(dropTimer, dropStep(elapsedMs, levelConfig));

    const RandomResourceDescription& random = description->randomResource;
    if (random.timeRange.second > 0 && actionState == 0 && dropTimer > dropInterval)
    {
        // The first time past the threshold, with no interval yet, an interval is drawn instead of
        // dropping; once drawn it is reused for later drops.
        if (dropInterval < 1)
            dropInterval = drawInRange(random.timeRange);
        else if (isReadyForTask())
            spawnRoadResource(&random, true);
        // Reset in every case, so a building not ready for a task skips that drop and waits a
        // whole interval again.
        dropTimer = 0;
    }

    for (u32 i = 0; i < roadResources.getSize();)
    {
        // Location state 6 moves a resource from the active list to the expiring one; erase keeps
        // the order, so i stays put.
        if (roadResources[i]->getLocationState() == 6)
        {
            expiringResources.append(roadResources[i]);
            roadResources.erase(i);
        }
        else
            ++i;
    }
    for (u32 i = 0; i < expiringResources.getSize();)
    {
        if (expiringResources[i]->getDepartureTimer() > kExpiryMs)
        {
            // Detached once its departure timer passes 30000 ms; erasing drops the list's
            // reference.
            detach(expiringResources[i].get());
            expiringResources.erase(i);
        }
        else
            ++i;
    }

    // A market's bar shows its dirigible's trip while it is away.
    BaseProgressBarNode* bar = progressBar.get();
    const GDirigibleNode* ship = asDirigibleNode(dirigible.get());
    if (bar && ship && !previewShown && isMarket(this))
    {
        // The bar is visible only while the ship is away and no preview is shown.
        bar->setVisible(!ship->isDocked());
        bar->setValue(ship->getTripProgress());
    }
    return true;
}

void GBuildingNode::spawnRoadResource(const RandomResourceDescription* resource, bool delayed)
{
    if (!resource)
        return;
    GOnRoadLocationNode* node = createLocation(levelScene);
    if (!node)
        return;
    // Adopts the creation reference for this call; roadResources takes its own reference in
    // placeRoadResource.
    RefPtr<GOnRoadLocationNode> held(node);
    if (objectsConfig)
        node->setLevelDescription(objectsConfig->findBuilding(resource->templateName), false, false);
    node->setTemplateName(resource->templateName);
    using namespace GameNames;
    const std::pair<NameId, const IntPair*> amounts[] = {
        {Materials, &resource->materials}, {Gold, &resource->gold}, {Stone, &resource->stone},
        {Crystal, &resource->crystal},     {Food, &resource->food}, {Money, &resource->money}};
    for (const auto& amount : amounts)
    {
        // Only amounts whose range has an upper bound above 0 add an item, with a value drawn from
        // that range.
        if (amount.second->second > 0)
            node->addItem(amount.first, drawInRange(*amount.second));
    }
    placeRoadResource(node, delayed);
}

void GBuildingNode::placeRoadResource(GOnRoadLocationNode* node, bool delayed)
{
    if (!node)
        return;
    const Vector2 arrival = getArrivalPoint();
    const f32 z0 = resourceAppearPoint.z;
    Vector3 offset;
    if (spawnSpline)
    {
        const Vector2 s = spawnSpline->getSpline().getPointAt(0.5f);
        const Vector3 base = Position + spawnSpline->getPosition();
        // The offset runs from the arrival point to the spawn spline's midpoint in world terms,
        // with z taken relative to resourceAppearPoint.
        offset = Vector3(base.x + s.x - arrival.x, base.y + s.y - arrival.y, base.z - z0);
    }
    else if (const GGlobalConfig* config = globalConfig())
        offset = Vector3(f32(config->respawnDestroyPosition.first), f32(config->respawnDestroyPosition.second), 0);
    node->setPosition(Vector3(arrival.x + offset.x, arrival.y + offset.y, z0 + offset.z));
    // The marker sits at minus the offset: arrival (100, 50) with offset (20, -10) puts the node
    // at (120, 40) and the marker at (-20, 10), back on the arrival point.
    addArrivalMarker(node, Vector3(-offset.x, -offset.y, -offset.z));
    reapplyTemplate(node);
    // A drop from any caller restarts the random-drop timer.
    dropTimer = 0;
    roadResources.append(RefPtr<GOnRoadLocationNode>::shared(node));
    static const NameId randomResource("RandomResource");
    node->setName(randomResource);
    if (levelScene)
        levelScene->addSpawnedResource(node);
    postToLevel(levelScene, new GRoadResourceDroppedEvent(this, node->getDescription()->name));
    if (delayed)
        node->restartAppear();
    else
        node->setNormalState();
}

void GBuildingNode::clearRoadResources()
{
    for (const RefPtr<GOnRoadLocationNode>& resource : roadResources)
    {
        // Each resource is dismissed and hidden but kept in expiringResources, so update detaches
        // it only once its departure timer passes 30000 ms.
        resource->dismissWorkers(false, true);
        resource->setVisible(false);
        expiringResources.append(resource);
    }
    roadResources.clear();
}

void GBuildingNode::dropResource(NameId resource, s32 amount, bool delayed)
{
    if (!levelScene || !levelScene->getOnRoadLocationsNode() || !objectsConfig)
        return;
    // A new random phase for each drop shifts where on the spline the resource lands.
    splinePhase = drawUnitFloat();
    static const NameId randomResource("RandomResource");
    RefPtr<GOnRoadLocationNode> node = makeRoadResource(resource, amount, randomResource);
    if (!node)
        return;
    // A single drop always takes spline slot 0.
    placeDroppedResource(node.get(), delayed, 0);
    droppedResources.append(node);
}

RefPtr<GOnRoadLocationNode> GBuildingNode::makeRoadResource(NameId resource, s32 amount, NameId name)
{
    const NameId kind = roadResourceName(resource);
    BuildingDescription* described = objectsConfig ? objectsConfig->findBuilding(kind) : nullptr;
    if (!described)
        return {};
    RefPtr<GOnRoadLocationNode> node(createLocation(levelScene));
    // The RefPtr adopts the creation reference, and the parent holds its own.
    if (!node)
        return {};
    node->setLevelDescription(described, false, false);
    node->setTemplateName(kind);
    // An empty name falls back to the on-road kind.
    node->setName(name.isEmpty() ? kind : name);
    // An amount of 0 or less makes a location with no item.
    if (amount > 0)
        node->addItem(resource, amount);
    return node;
}

NameId GBuildingNode::roadResourceName(NameId resource)
{
    using namespace GameNames;
    static const NameId materials("OnRoadMaterials");
    static const NameId food("OnRoadFood");
    static const NameId gold("OnRoadGold");
    static const NameId crystal("OnRoadCrystal");
    static const NameId stone("OnRoadStone");
    // Unknown resource names pass through unchanged and are looked up as building names
    // themselves.
    return resource == Materials ? materials
           : resource == Food    ? food
           : resource == Gold    ? gold
           : resource == Crystal ? crystal
           : resource == Stone   ? stone
                                 : resource;
}

void GBuildingNode::dropResources(const Map<NameId, s32>& resources, bool delayed)
{
    for (const auto& entry : resources)
        dropResource(entry.key, entry.value, delayed);
}

bool GBuildingNode::placeDroppedResource(GOnRoadLocationNode* node, bool delayed, u32 index)
{
    if (!node)
        return false;
    const Vector2 arrival = getArrivalPoint();
    Vector3 position;
    Vector3 marker;
    if (spawnSpline)
    {
        const u32 n = stock.isEmpty() ? 1u : stock.getSize();
        f32 t = f32(index) / f32(n) + splinePhase;
        // Slots are spread by stock size: index 1 of 4 with phase 0.9 gives 1.15, wrapped once to
        // 0.15.
        if (t > 1.0f)
            t -= 1.0f;
        const Vector2 s = spawnSpline->getSpline().getPointAt(t);
        const Vector3& spline = spawnSpline->getPosition();
        position = Vector3(Position.x + spline.x + s.x, Position.y + spline.y + s.y, Position.z + spline.z);
        // The marker's offset points back to the arrival point, with z taken to 0.
        marker = Vector3(arrival.x - position.x, arrival.y - position.y, -position.z);
    }
    else
    {
        IntPair offset;
        if (const GGlobalConfig* config = globalConfig())
            offset = config->respawnProducePosition;
        position = Vector3(arrival.x + f32(offset.first), arrival.y + f32(offset.second), 0);
        marker = Vector3(-f32(offset.first), -f32(offset.second), -0.0f);
    }
    // Depth grows with y plus the node's bounds, and x adds a small tie-break: x 200, y 300,
    // bounds y 40 gives 340.02.
    position.z = position.x * 0.0001f + position.y + node->getBounds().y;
    node->setPosition(position);
    addArrivalMarker(node, marker);
    reapplyTemplate(node);
    if (delayed)
        node->restartAppear();
    else
        node->setNormalState();
    if (levelScene)
        levelScene->addSpawnedResource(node);
    return true;
}

void GBuildingNode::clearDroppedResources()
{
    for (const RefPtr<GOnRoadLocationNode>& resource : droppedResources)
        detach(resource.get());
    droppedResources.clear();
}
