// An objectives group: runs its objectives together, reveals and enables siblings as they complete,
// records its time as a checkpoint or, as a bonus group, counts it down and pays its bonus when done
// in time. It ticks on the level's scheduler and listens at the level's scene node while it is in
// the tree.
#pragma once

#include "engine/core/EventListener.h"
#include "game/objectives/Objective.h"

class GRequestList;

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
