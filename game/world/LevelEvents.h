// Game events the level world posts: restarted (down to the workers), selection changed (up to the
// game-play scene), stage ended (down to the workers), level changed and resources added (up), and a
// worker's magic (to the level). The selection change and the stage end share id 4109 and never meet:
// they travel in opposite directions, and their handlers tell them apart with dynamic_cast.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"

class BaseNode;
class GWorkerNode;

class GLevelRestartedEvent : public CEventOf<4100, 4096>
{
public:
    GLevelRestartedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
};

class GSelectionChangedEvent : public CEventOf<4109, 4096>
{
public:
    GSelectionChangedEvent(BaseNode* selection, BaseNode* previous)
        : CEventOf(EVENT_CATEGORY_GAME), newSelection(selection), previousSelection(previous)
    {
    }
    BaseNode* newSelection;      // no reference; may be null
    BaseNode* previousSelection; // no reference; may be null
};

class GStageEndedEvent : public CEventOf<4109, 4096>
{
public:
    explicit GStageEndedEvent(bool last) : CEventOf(EVENT_CATEGORY_GAME), lastStage(last) {}
    bool lastStage;
};

class GLevelChangedEvent : public CEventOf<4111, 4096>
{
public:
    GLevelChangedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
};

class GMagicEvent : public CEventOf<4117, 4096>
{
public:
    GMagicEvent(BaseNode* lastBuilding, GWorkerNode* magicWorker)
        : CEventOf(EVENT_CATEGORY_GAME), building(lastBuilding), worker(magicWorker)
    {
    }
    BaseNode* building;  // no reference; may be null
    GWorkerNode* worker; // no reference
};

class GResourcesAddedEvent : public CEventOf<4127, 4096>
{
public:
    explicit GResourcesAddedEvent(const Map<NameId, s32>& added)
        : CEventOf(EVENT_CATEGORY_GAME), amounts(added)
    {
    }
    Map<NameId, s32> amounts; // the event's own copy
};
