// Game events of buildings, on-road locations and the worker tasks. Node pointers in payloads hold
// no reference; maps are the event's own copies. The level-changed event (4111) is the level's.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "game/world/QuestItemEvents.h"

class BaseNode;
class BuildingDescription;
class GBuildingNode;
class GGameLevelScene;
class GObjectNode;

// A game event whose payload is the building alone.
template <s32 Id> class GBuildingEventOf : public CEventOf<Id, 4096>
{
public:
    explicit GBuildingEventOf(GBuildingNode* node) : CEventOf<Id, 4096>(EVENT_CATEGORY_GAME), building(node)
    {
    }
    GBuildingNode* building;
};

// Building and description (not held: the description outlives the event in the configuration).
template <s32 Id> class GBuildingDescriptionEventOf : public CEventOf<Id, 4096>
{
public:
    GBuildingDescriptionEventOf(GBuildingNode* node, BuildingDescription* newDescription)
        : CEventOf<Id, 4096>(EVENT_CATEGORY_GAME), building(node), description(newDescription)
    {
    }
    GBuildingNode* building;
    BuildingDescription* description;
};

// Building and worker.
template <s32 Id> class GWorkerEventOf : public CEventOf<Id, 4096>
{
public:
    GWorkerEventOf(GBuildingNode* node, GObjectNode* who)
        : CEventOf<Id, 4096>(EVENT_CATEGORY_GAME), building(node), worker(who)
    {
    }
    GBuildingNode* building;
    GObjectNode* worker;
};

class GOfficeIncomeEvent : public GBuildingEventOf<4108>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

class GResourcesEarnedEvent : public CEventOf<4112, 4096>
{
public:
    GResourcesEarnedEvent(GBuildingNode* node, const Map<NameId, s32>& earned)
        : CEventOf(EVENT_CATEGORY_GAME), building(node), resources(earned)
    {
    }
    GBuildingNode* building;
    Map<NameId, s32> resources;
};

class GWorkersTrainedEvent : public CEventOf<4113, 4096>
{
public:
    explicit GWorkersTrainedEvent(s32 trained) : CEventOf(EVENT_CATEGORY_GAME), count(trained) {}
    s32 count;
};

class GWorkerEnteredEvent : public GWorkerEventOf<4114>
{
public:
    using GWorkerEventOf::GWorkerEventOf;
};

class GWorkerLeftEvent : public GWorkerEventOf<4116>
{
public:
    using GWorkerEventOf::GWorkerEventOf;
};

class GBuildTaskDoneEvent : public GBuildingDescriptionEventOf<4118>
{
public:
    using GBuildingDescriptionEventOf::GBuildingDescriptionEventOf;
};

class GBuildingBuiltEvent : public GBuildingDescriptionEventOf<4119>
{
public:
    using GBuildingDescriptionEventOf::GBuildingDescriptionEventOf;
};

// An on-road location asks the play screen for its first-time tutorial.
class GLocationTutorialRequestEvent : public CEventOf<4115, 4096>
{
public:
    explicit GLocationTutorialRequestEvent(BaseNode* location) : CEventOf(EVENT_CATEGORY_GAME), node(location) {}
    BaseNode* node;
};

class GOnRoadLocationBuiltEvent : public CEventOf<4120, 4096>
{
public:
    GOnRoadLocationBuiltEvent(GBuildingNode* node, BuildingDescription* locationDescription,
                              const Map<NameId, s32>& locationReward)
        : CEventOf(EVENT_CATEGORY_GAME), location(node), description(locationDescription),
          reward(locationReward)
    {
    }
    GBuildingNode* location;
    BuildingDescription* description;
    Map<NameId, s32> reward;
};

class GOnRoadLocationRefreshEvent : public CEventOf<4126, 4096>
{
public:
    explicit GOnRoadLocationRefreshEvent(GBuildingNode* node) : CEventOf(EVENT_CATEGORY_GAME), location(node)
    {
    }
    GBuildingNode* location;
};

class GRoadResourceDroppedEvent : public CEventOf<4130, 4096>
{
public:
    GRoadResourceDroppedEvent(GBuildingNode* node, NameId dropped)
        : CEventOf(EVENT_CATEGORY_GAME), building(node), resourceName(dropped)
    {
    }
    GBuildingNode* building;
    NameId resourceName;
};

class GBuildingRepairedEvent : public GBuildingEventOf<4131>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

class GFireExtinguishedEvent : public GBuildingEventOf<4132>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

class GBuildingLoadedEvent : public GBuildingEventOf<4133>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

class GBuildingCleanedEvent : public GBuildingEventOf<4134>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

class GBuildingDestroyedEvent : public GBuildingEventOf<4137>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

class GDestroyOrderedEvent : public GBuildingEventOf<4138>
{
public:
    using GBuildingEventOf::GBuildingEventOf;
};

// The quest-item inventory and the window slots of on-road locations (4122 and 4123 with the
// inventory's selection).
// 4121: a window slot took the last item it needed.
class GWindowSlotFilledEvent : public CEventOf<4121, 4096>
{
public:
    explicit GWindowSlotFilledEvent(BaseNode* node) : CEventOf(EVENT_CATEGORY_GAME), slot(node) {}
    BaseNode* slot;
};

// 4124 and 4125: the pointer entered and left an inventory slot showing the item.
class GQuestItemHoveredEvent : public GQuestItemEventOf<4124>
{
public:
    using GQuestItemEventOf::GQuestItemEventOf;
};

class GQuestItemUnhoveredEvent : public GQuestItemEventOf<4125>
{
public:
    using GQuestItemEventOf::GQuestItemEventOf;
};

// Delivery. Each takes the poster's event and drops it after delivery.
// The level first; unhandled, up from the level to the game-play scene.
void postToLevel(GGameLevelScene* level, CEvent* event);
// 4118: the level, then down to the level's children.
void postBuildTaskDone(GGameLevelScene* level, GBuildTaskDoneEvent* event);
// 4119: the level, then the building itself whatever the level did.
void postBuildingBuilt(GGameLevelScene* level, GBuildingBuiltEvent* event);
// 4137: the level, then the building, then down to the building's children.
void postBuildingDestroyed(GGameLevelScene* level, GBuildingDestroyedEvent* event);
// 4138: the building's template content, then down to the building's children.
void postDestroyOrdered(GDestroyOrderedEvent* event);
// 4120: the level, then queued for every child of the location.
void postOnRoadLocationBuilt(GGameLevelScene* level, GOnRoadLocationBuiltEvent* event);
// 4126: queued for every child of the location.
void postOnRoadLocationRefresh(GOnRoadLocationRefreshEvent* event);
