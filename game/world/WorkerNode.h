// One worker of the level: a walking character that belongs to the major office, is sent to
// buildings and on-road locations, carries resources in its own stock, walks home with what it got,
// stands or holds at a building while a task needs it, celebrates when a stage ends and, for the
// player character, casts the magic that finishes quest locations.
#pragma once

#include "game/world/CharacterNode.h"

class GBuildingNode;
class GMajorOfficeNode;
class GOnRoadLocationNode;
class SoundCue;
class WorkerDescription;

enum WorkerState : s32
{
    WorkerState_AtHome = 0,
    WorkerState_SettingOff = 1,
    WorkerState_WalkingToWork = 2,
    WorkerState_WalkingHome = 3,
    WorkerState_Working = 4,
    WorkerState_Standing = 5,
    WorkerState_Holding = 6,
    WorkerState_Celebrating = 7,
    WorkerState_AwaitingMagicTarget = 8,
    WorkerState_WorkingMagic = 9,
};

class GWorkerNode : public GCharacterNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_WORKER_NODE;
    static const EventMap& getEventMap();

    GWorkerNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GWorkerNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    bool onEvent(CEvent* event) override;
    void copyFrom(const BaseNode* other) override;
    void instantiateTemplate() override;
    // Then home is the level's major office.
    void setLevelScene(GGameLevelScene* level) override;
    // Within the description's minimum and maximum.
    void setSpeed(s32 value) override;
    void onWalkStarted() override;
    void onWalkFinished() override;
    bool update(u32 elapsedMs) override;
    // The building description's work states, else an empty list.
    virtual const Array<NameId>& getWorkStates(GBuildingNode* building) const;
    // Event handlers; each lets the event go on.
    virtual bool setHappyPending(CEvent* event);
    virtual bool clearHappyPending(CEvent* event);
    bool onFinalStage(CEvent* event);
    bool onLevelRestarted(CEvent* event);

    // Null changes nothing.
    void setDescription(WorkerDescription* value);
    WorkerDescription* getDescription() const { return description; }
    void setKind(NameId value) { kind = value; }
    NameId getKind() const { return kind; }

    // Orders.
    void goTo(GBuildingNode* building, bool fromHere);
    void redirectTo(GBuildingNode* building, bool fromHere);
    void returnHome(bool fromHere);
    void stand();
    void hold();
    void happy();
    void startMagic();
    void startMagicWork(bool handBack);
    void applyMagicTo(GOnRoadLocationNode* location);

    // Walking.
    void setWalkState(s32 walkState);
    void changeState(s32 newState);
    NameId getRunSound() const;
    void startWalk();
    void updateCarryIcon();

    s32 getState() const { return state; }
    s32 getPreviousState() const { return previousState; }
    GMajorOfficeNode* getHome() const { return home; }
    GBuildingNode* getPreviousBuilding() const { return previousBuilding; }
    void setPreviousBuilding(GBuildingNode* building) { previousBuilding = building; }
    GBuildingNode* getTarget() const { return target; }
    bool getWalkFromHere() const { return walkFromHere; }
    bool getSupplyFlag() const { return supplyFlag; }
    void setSupplyFlag(bool value) { supplyFlag = value; }
    s32 getStandTimer() const { return standTimer; }
    s32 getHappyTimer() const { return happyTimer; }
    s32 getMagicWorkTimer() const { return magicWorkTimer; }
    s32 getHappyPending() const { return happyPending; }
    BaseNode* getCarryIcon() const { return carryIcon; }
    SoundCue* getRunCue() const { return runCue; }
    void clearStock() { stock.clear(); }

private:
    void leaveForHome();
    // previousState := state, state := value, the walking sound stopped.
    void enterState(s32 value);
    void makeHappyPending(s32 timer);

    WorkerDescription* description; // one reference, never null
    NameId kind;
    s32 state = WorkerState_AtHome;
    GMajorOfficeNode* home = nullptr;
    GBuildingNode* previousBuilding = nullptr;
    GBuildingNode* target = nullptr;
    bool walkFromHere = false;
    bool supplyFlag = true;
    s32 standTimer = 3000;
    s32 happyTimer = 3000;
    s32 magicWorkTimer = 3000;
    s32 happyPending = 0;
    s32 previousState = 0;
    BaseNode* carryIcon = nullptr; // in the template content
    SoundCue* runCue = nullptr;    // one reference
};
