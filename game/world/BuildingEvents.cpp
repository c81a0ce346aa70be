// Delivery of the game events of buildings and tasks.
#include "game/world/BuildingEvents.h"

#include "engine/core/EventListener.h"
#include "engine/core/RefCounted.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"

namespace
{
// The poster's reference, dropped when delivery is over.
RefPtr<CEvent> adopt(CEvent* event)
{
    return RefPtr<CEvent>(event);
}

// The level first, then up from it; then the node (held for the call) by then.
template <class Then> void levelThen(GGameLevelScene* level, CEvent* event, BaseNode* node, Then then)
{
    // Adopted before the null check, so the poster's reference is dropped on every path, the early
    // return included.
    RefPtr<CEvent> held = adopt(event);
    if (!event)
        return;
    // The node's own reference is taken before the level runs, so a level handler that removes the
    // building cannot free it before then uses it.
    RefPtr<BaseNode> keep = RefPtr<BaseNode>::shared(node);
    if (level)
        level->deliverEvent(DELIVER_HANDLE_THEN_UP, event);
    if (node)
        then(node);
}
} // namespace

void postToLevel(GGameLevelScene* level, CEvent* event)
{
    // The event is adopted even when the level is null, so it is still released.
    RefPtr<CEvent> held = adopt(event);
    if (level && event)
        level->deliverEvent(DELIVER_HANDLE_THEN_UP, event);
}

void postBuildTaskDone(GGameLevelScene* level, GBuildTaskDoneEvent* event)
{
    RefPtr<CEvent> held = adopt(event);
    if (level && event)
        level->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event);
}

void postBuildingBuilt(GGameLevelScene* level, GBuildingBuiltEvent* event)
{
    // The building gets the event through its own handler table, not through its children, and
    // this runs whether or not the level handled it.
    levelThen(level, event, event ? event->building : nullptr,
              [event](BaseNode* building) { building->onEvent(event); });
}

void postBuildingDestroyed(GGameLevelScene* level, GBuildingDestroyedEvent* event)
{
    // Unlike the built event, this one continues from the building down to its children.
    levelThen(level, event, event ? event->building : nullptr,
              [event](BaseNode* building) { building->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event); });
}

void postDestroyOrdered(GDestroyOrderedEvent* event)
{
    RefPtr<CEvent> held = adopt(event);
    // A destroy order without a building is dropped without delivery.
    if (!event || !event->building)
        return;
    RefPtr<BaseNode> building = RefPtr<BaseNode>::shared(event->building);
    ControlNode* content = event->building->getTemplateRoot();
    // If the template content handles the order, the building's children never see it.
    if (content && content->onEvent(event))
        return;
    building->forwardEventDown(DELIVER_HANDLE_THEN_DOWN, event);
}

void postOnRoadLocationBuilt(GGameLevelScene* level, GOnRoadLocationBuiltEvent* event)
{
    // Queued for the children rather than delivered to them at once, unlike the level's delivery.
    levelThen(level, event, event ? event->location : nullptr,
              [event](BaseNode* location)
              { location->queueEventToChildren(DELIVER_HANDLE_THEN_DOWN, event); });
}

void postOnRoadLocationRefresh(GOnRoadLocationRefreshEvent* event)
{
    RefPtr<CEvent> held = adopt(event);
    if (event && event->location)
        event->location->queueEventToChildren(DELIVER_HANDLE_THEN_DOWN, event);
}
