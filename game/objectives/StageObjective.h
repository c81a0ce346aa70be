// The two levels between the root and the objectives: a stage runs its groups one after the other
// (announced, perhaps waiting for the scene's state of its name, started, completed); a group runs
// its objectives together, reveals and enables siblings as they complete, and counts down its time
// when it is a bonus group. Both listen at the level's scene node while they are in the tree.
#pragma once

#include "engine/core/EventListener.h"
#include "game/objectives/Objective.h"

class GRequestList;

class GStageObjective : public GObjective, public CEventListener
{
public:
    GStageObjective();
    ~GStageObjective() override;

    void setLevelScene(GGameLevelScene* level) override;
    bool checkCompleted(bool force) override;
    void activate() override;
    void onCompleted() override;
    void readXML(IXMLReader* reader) override;
    void resetAll() override;
    void leaveTree() override;
    // The level's scene node: the end of the state of the stage's name starts a waiting stage.
    bool onEvent(CEvent* event) override;

    void preStart();
    void start();
    void postCompleted();

    bool disableBuildingsAfterStage = false;
    bool disableOnRoadAfterStage = false;
    bool canDestroyBuilding = true;
    s32 stageIndex = -1;
    s32 currentGroup = -1;
    // Between the announcement of a named stage and its start.
    bool waitingForState = false;

private:
    NodeWeakPtr<BaseNode> handlerNode;
};

class GGroupObjective : public GObjective, public CEventListener
{
public:
    GGroupObjective();
    ~GGroupObjective() override;

    bool update(s32 ms) override;
    void setLevelScene(GGameLevelScene* level) override;
    bool checkCompleted(bool force) override;
    void activate() override;
    void onCompleted() override;
    void setScheduler(IScheduler* scheduler) override;
    void readXML(IXMLReader* reader) override;
    void reset() override;
    void leaveTree() override;
    // The level's scene node: pause requests and control presses suspend and resume the timed
    // requests of an active group.
    bool onEvent(CEvent* event) override;

    void postActivated();
    void postCompleted();
    GRequestList* getRequestList() const { return requestList; }

    s32 groupTimeIndex = -1;
    StringW tutorialFile;
    s32 timeMs = 120000;
    bool bonusTimerRunning = false;
    s32 elapsedMs = 0;

private:
    void joinScheduler(IScheduler* scheduler);

    GRequestList* requestList; // one reference
    NodeWeakPtr<BaseNode> handlerNode;
    bool inTree = true;
};
