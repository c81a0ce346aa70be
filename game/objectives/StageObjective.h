// A stage of the level's objectives: runs its objectives groups one after the other, announced,
// perhaps waiting for the end of the scene's state of its name, started and completed. It listens
// at the level's scene node while it is in the tree.
#pragma once

#include "engine/core/EventListener.h"
#include "game/objectives/Objective.h"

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
