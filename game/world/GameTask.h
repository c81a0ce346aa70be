// A worker order in progress: what the building holds while its action state is not idle. The
// building asks it for its progress and target and finishes it; the level's own scheduler advances
// it every 30 ms or more of level time.
#pragma once

#include "engine/core/EventListener.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefCounted.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class BaseNode;
class BuildingDescription;
class GBuildingNode;
class GGameLevelScene;

class GGameTask : public CEventListener, public CScheduledObject
{
public:
    static constexpr u32 kInterval = 30;

    // A task on nothing: scheduled nowhere (test doubles).
    GGameTask();
    // Joins the level's own scheduler; holds the description, which a reload of the objects
    // configuration may drop from under the level.
    GGameTask(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    ~GGameTask() override;

    // Ends the task's work; a task that sets its building back to idle may lose its last
    // reference there, so callers hold one for the call.
    virtual void finish() {}
    virtual f32 getProgress() const { return 0.0f; }
    virtual void setValue(s32 v) { value = v != 0; }
    virtual StringW getClassName() const;
    virtual StringW describe() const { return StringW(); }
    // The description the building is being built or destroyed toward; null for other tasks.
    virtual BuildingDescription* getDescription() const { return nullptr; }
    // The stage machine: the elapsed level milliseconds since the last call; false drops the
    // task from the scheduler.
    virtual bool update(u32) { return false; }
    bool onTimer(u32 elapsedMs) override { return update(elapsedMs); }

    GGameLevelScene* getLevel() const { return level; }
    GBuildingNode* getBuilding() const { return building; }
    BuildingDescription* getTaskDescription() const { return description; }
    BaseNode* getEffectsLayer() const { return effectsLayer; }
    bool getHoldFlag() const { return value; }
    // A task its building dropped (another order replaced it) must neither pay nor finish.
    bool isRunningTask() const;
    // The building is going away while the scheduler may still hold the task: it runs no more.
    void detachBuilding() { building = nullptr; }
    // Whether the office sent the workers (and took the cost) when the task was made.
    bool isSupplied() const { return supplied; }
    // The workers the task waits for, by kind.
    const Map<NameId, s32>& getRequirement() const { return requirement; }

protected:
    // The elapsed time scaled by a level factor: dt when the product is not above 0 or not
    // finite, and never beyond what an int holds.
    static s32 scaledStep(f32 factor, u32 dt);
    // Asks the level's office for the requirement's workers carrying the cost; sets the supplied flag.
    bool requestWorkers(const Map<NameId, s32>& cost);

    GGameLevelScene* level = nullptr;   // not a reference
    GBuildingNode* building = nullptr;  // not a reference
    BuildingDescription* description = nullptr; // one reference
    BaseNode* effectsLayer = nullptr;   // not a reference
    bool value = false;
    Map<NameId, s32> requirement;
    bool supplied = false;
};

// Makes the income task of a building (one reference for the caller). Installed by the tasks;
// without one a qualifying building starts nothing.
using IncomeTaskFactory = GGameTask* (*)(GGameLevelScene* level, GBuildingNode* building,
                                         BuildingDescription* description);
void setIncomeTaskFactory(IncomeTaskFactory factory);
IncomeTaskFactory getIncomeTaskFactory();

// The clean, destroy and produce-item tasks, made by their own code (one reference for the
// caller). Each asks the office for its workers through GGameTask::requestWorkers, whose answer
// the order reads. Without a factory those orders are refused.
enum class OfficeTaskKind
{
    Clean,
    Destroy,
    Produce,
};
class ProduceItemData;
using OfficeTaskFactory = GGameTask* (*)(OfficeTaskKind kind, GGameLevelScene* level, GBuildingNode* building,
                                         BuildingDescription* description, const ProduceItemData* item);
void setOfficeTaskFactory(OfficeTaskFactory factory);
OfficeTaskFactory getOfficeTaskFactory();
