// A worker order in progress: what the building holds while its action state is not idle. The
// building asks it for its progress and target and finishes it; the task classes fill it in.
#pragma once

#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"

class BuildingDescription;
class GBuildingNode;
class GGameLevelScene;

class GGameTask : public CRefCounted
{
public:
    // Ends the task's work; a task that sets its building back to idle may lose its last
    // reference there, so callers hold one for the call.
    virtual void finish() {}
    virtual f32 getProgress() const { return 0.0f; }
    virtual void setValue(s32) {}
    // The description the building is being built or destroyed toward; null for other tasks.
    virtual BuildingDescription* getDescription() const { return nullptr; }
};

// Makes the income task of a building (one reference for the caller). Installed by the tasks;
// without one a qualifying building starts nothing.
using IncomeTaskFactory = GGameTask* (*)(GGameLevelScene* level, GBuildingNode* building,
                                         BuildingDescription* description);
void setIncomeTaskFactory(IncomeTaskFactory factory);
IncomeTaskFactory getIncomeTaskFactory();
