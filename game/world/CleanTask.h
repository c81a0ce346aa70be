// Clearing debris from a place and pulling a building down: both take the current description's
// "Destroy" action for their workers, cost and time, wait for the workers, count the work on the
// building's bar and leave an empty building place behind. Cleaning turns the building into a
// place when the work ends, destroying as soon as the workers arrive.
#pragma once

#include "engine/core/Map.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "game/world/GameTask.h"

class SoundCue;

class GGameTaskClearing : public GGameTask
{
public:
    ~GGameTaskClearing() override;

    // elapsed / total; 1 when the action has no time.
    f32 getProgress() const override;
    StringW describe() const override;
    bool update(u32 dt) override;

    s32 getStage() const { return stage; }
    s32 getRequiredWorkers() const { return required; }
    f32 getElapsed() const { return elapsed; }
    f32 getTotal() const { return total; }
    SoundCue* getWorkCue() const { return workCue; }

protected:
    // Saves and clears the building's upgrades, sends its workers home and asks the office for the
    // Destroy action's workers and cost. description is the "BuildingPlace" description.
    GGameTaskClearing(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);

    // The workers arrived: stage 2 to 3.
    virtual void startWork() = 0;
    // The work time is over.
    virtual void endWork() = 0;
    // Hides the bar's text and shows the bar, opaque or not.
    void showBar(bool opaque);
    void hideBar();
    void stopWorkCue();

    NodeWeakPtr<BaseProgressBarNode> progressBar;
    s32 stage = 0;
    s32 required = 0;
    f32 elapsed = 0.0f;
    f32 total = 0.0f;
    SoundCue* workCue = nullptr; // one reference while held
};

class GGameTaskClean : public GGameTaskClearing
{
public:
    GGameTaskClean(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    ~GGameTaskClean() override;

    void finish() override;
    StringW getClassName() const override;

protected:
    void startWork() override;
    void endWork() override;
};

class GGameTaskDestroy : public GGameTaskClearing
{
public:
    GGameTaskDestroy(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    ~GGameTaskDestroy() override;

    void finish() override;
    StringW getClassName() const override;
    BuildingDescription* getDescription() const override { return description; }

protected:
    void startWork() override;
    void endWork() override;
};
