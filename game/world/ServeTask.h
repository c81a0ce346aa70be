// The worker jobs that remove a building's problem: loading it, repairing it or putting out its
// fire. The office sends the workers with the cost; the task waits for them, counts the service
// time on the building's bar, reports the service to the level and sends the workers home.
#pragma once

#include "engine/core/Map.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "game/world/GameTask.h"

class GGameTaskServe : public GGameTask
{
public:
    ~GGameTaskServe() override;

    void finish() override;
    f32 getProgress() const override;
    StringW getClassName() const override;
    StringW describe() const override;
    bool update(u32 dt) override;

    s32 getStage() const { return stage; }
    s32 getRequiredWorkers() const { return requiredWorkers; }
    s32 getRecordedProblem() const { return recordedProblem; }

protected:
    GGameTaskServe(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    // Asks the office for the workers of the building's kind with the cost, and shows the icon.
    void request(const Map<NameId, s32>& cost, s32 workers, s32 time, NameId barState);

    virtual void onServiceDone();
    virtual void onFinished();

    NodeWeakPtr<BaseProgressBarNode> progressBar;
    s32 stage = 1;
    s32 requiredWorkers = 0;
    f32 serviceTime = 0.0f;
    f32 elapsed = 0.0f;
    s32 recordedProblem = 0;
};

class GGameTaskLoad : public GGameTaskServe
{
public:
    GGameTaskLoad(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    StringW getClassName() const override;

protected:
    void onServiceDone() override;
    void onFinished() override;
};

class GGameTaskRepair : public GGameTaskServe
{
public:
    GGameTaskRepair(GGameLevelScene* level, GBuildingNode* building, BuildingDescription* description);
    StringW getClassName() const override;

protected:
    void onServiceDone() override;
    void onFinished() override;
};
