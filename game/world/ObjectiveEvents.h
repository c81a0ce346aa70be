// Game events 4096-4106 of the level's objectives, posted by the objectives and handled by the
// level and the game-play scene, and the process-wide table of the timed groups' times that the
// objectives fill as they are read. Pointers in payloads hold no reference.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Event.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"

class GObjective;
class GRequestList;

class GObjectivesDoneEvent : public CEventOf<4096, 4096>
{
public:
    GObjectivesDoneEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
    s32 value = 1;
};

class GObjectivesCheckedEvent : public CEventOf<4097, 4096>
{
public:
    GObjectivesCheckedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
};

class GStagePreStartEvent : public CEventOf<4098, 4096>
{
public:
    GStagePreStartEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
    NameId sceneState; // the stage's name; -1 when the stage starts at once
    NameId buildingsGroup;
    NameId onRoadGroup;
    bool firstStage = false; // the new-office flag
};

class GStageStartEvent : public CEventOf<4099, 4096>
{
public:
    GStageStartEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
    NameId stageName;
    const Map<NameId, s32>* resources = nullptr; // the stage's own map
    StringW hint;
    s32 stageIndex = 0;
    bool canDestroyBuilding = false;
};

class GStageCompletedEvent : public CEventOf<4101, 4096>
{
public:
    GStageCompletedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
    NameId stageName;
    NameId buildingsGroup;
    NameId onRoadGroup;
    Array<NameId> objectsToHide;
    bool disableBuildingsAfterStage = false;
    bool disableOnRoadAfterStage = false;
};

class GGroupActivatedEvent : public CEventOf<4102, 4096>
{
public:
    GGroupActivatedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
    NameId groupName;
    s32 groupTimeIndex = -1; // -1 for a bonus group
    Array<NameId> objectsToHide;
    NameId onRoadGroup;
    StringW tutorialFile;
    StringW hint;
    s32 timeMs = 0;
    GRequestList* requestList = nullptr;
    bool workers = true;
    bool holdsUserObjective = false; // untimed: waits for the player
    bool bonusTimerRunning = false;  // time-limited
};

class GGroupCompletedEvent : public CEventOf<4103, 4096>
{
public:
    GGroupCompletedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
    NameId groupName;
    s32 groupTimeIndex = -1;
    s32 timeMs = 0;
    bool bonusTimerRunning = false;
};

class GObjectiveActivatedEvent : public CEventOf<4104, 4096>
{
public:
    GObjectiveActivatedEvent(GObjective* activated, NameId name)
        : CEventOf(EVENT_CATEGORY_GAME), objective(activated), nameId(name)
    {
    }
    GObjective* objective;
    NameId nameId; // the objective's type name
};

class GObjectiveCompletedEvent : public CEventOf<4105, 4096>
{
public:
    GObjectiveCompletedEvent(GObjective* completed, NameId name)
        : CEventOf(EVENT_CATEGORY_GAME), objective(completed), nameId(name)
    {
    }
    GObjective* objective;
    NameId nameId;
    Array<NameId> objectsToHide;
    NameId onRoadGroup;
};

class GAllStagesCompletedEvent : public CEventOf<4106, 4096>
{
public:
    GAllStagesCompletedEvent() : CEventOf(EVENT_CATEGORY_GAME) {}
};

// The times (ms) of the timed objectives groups in reading order; a group's index in it is its
// checkpoint index. Emptied when the level's objectives go.
Array<s32>& getObjectiveGroupTimes();
// The sum of the entries, saturated.
s32 sumObjectiveGroupTimes();
