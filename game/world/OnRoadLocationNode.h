// A spot on the level's road that the player clears, builds or picks up: an obstacle, a place that
// costs resources and workers, a dropped road resource or spawned pick-up, or a place that wants
// quest items put into its item slots. It is a building with its own cost and reward, visual
// states, item slots, a crowd display for arriving workers and a state machine of its own.
#pragma once

#include "game/nodes/HolderNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/world/BuildingNode.h"

class SoundCue;

enum OnRoadLocationState : s32
{
    OnRoadLocation_Appearing = 0,
    OnRoadLocation_Idle = 1,
    OnRoadLocation_WaitingForWorkers = 2,
    OnRoadLocation_Building = 3,
    OnRoadLocation_Finishing = 5,
    OnRoadLocation_Built = 6,
    OnRoadLocation_WaitingForWorkersQuick = 7,
    OnRoadLocation_WorkingQuick = 8,
    OnRoadLocation_Deciding = 9,
};

// What a location asks of each of its item slots; the window slot class implements it.
class IOnRoadItemSlot
{
public:
    virtual void setSlot(GBuildingNode* owner, NameId item, s32 amount) = 0;
    virtual void refresh() = 0;
    // -1 once the slot is filled or before it is set.
    virtual NameId getSlotItem() const = 0;

protected:
    ~IOnRoadItemSlot() = default;
};

// The play screen's tutorial start, as a quick order asks for it; the game-play scene implements it.
class IOnRoadTutorialStarter
{
public:
    virtual void startTutorial(const StringW& fileName, NameId buildingName) = 0;

protected:
    ~IOnRoadTutorialStarter() = default;
};

class GOnRoadLocationNode : public GBuildingNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_ON_ROAD_LOCATION_NODE;
    static constexpr f32 kCrowdDepth = 0.1234567f;

    GOnRoadLocationNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GOnRoadLocationNode() override;

    const PropertyTable& getPropertyTable() const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    void setStateRecursive(NameId name, StateFallback fallback, s32 depth) override;
    void copyFrom(const BaseNode* other) override;
    void instantiateTemplate() override;
    void updateHoverVisual() override;
    void applyFocusState() override {}
    void setLevelScene(GGameLevelScene* level) override;
    void saveProperties(CPropertySet* properties) const override;
    void loadProperties(const CPropertySet* properties) override;

    // Costs and workers: the description's, then the location's own values where set.
    Map<NameId, s32> getBuildCost(BuildingDescription* d = nullptr) const override;
    s32 getBuildWorkers(BuildingDescription* d = nullptr) const override;
    Map<NameId, s32> getBuildWorkerRequirement(BuildingDescription* d = nullptr) const override;
    bool hasBuildCost() const;

    // Sound: the location's own looping cue.
    NameId getStateSoundCue() const override;
    void playStateSound(NameId ignored = NameId()) override;
    void stopStateSound() override;
    SoundCue* getPlayingCue() const { return playingCue; }

    // Visual states.
    void setStateIfChanged(NameId name);
    NameId getCurrentStateName() const { return currentStateName; }
    virtual void setLockState();
    virtual void setNormalState();
    void setSelectedState();
    virtual void setImpending(bool flag);
    virtual void setFirstOnRoad(bool flag);
    bool isImpendingShown() const { return impendingShown; }
    bool isFirstOnRoadShown() const { return firstOnRoadShown; }
    NameId getBuiltStateId() const;
    virtual bool getHideAfterBuild() const { return hideAfterBuild; }
    void enableHitArea();
    void setBuildAnimationDuration(s32 ms);
    virtual const Array<Vector2>& getUnwalkablePoints() const { return unwalkablePoints; }
    const Vector3& getCrowdPosition() const { return crowdPosition; }

    // Item slots.
    bool hasOpenSlots() const { return !buildQuestItems.isEmpty(); }
    void fillSlot(NameId item);
    void setBuildQuest(const StringW& text);
    const StringW& getBuildQuest() const { return buildQuestText; }
    void setQuest(const StringW& text);
    const StringW& getQuest() const { return questText; }
    void rebuildItemSlots();
    void setVisibleSlot(bool flag);
    bool getVisibleSlot() const { return isVisibleSlot; }
    const Array<RefPtr<BaseNode>>& getItemSlots() const { return itemSlots; }
    GHolderNode* getSlotHolder() const { return slotHolder.get(); }
    const Array<NameId>& getBuildQuestItems() const { return buildQuestItems; }
    virtual bool payRequiredItems(NameId item);
    void refreshReachability() override;

    // A pick-up the player collects with a click (and not a spawner of pick-ups).
    virtual bool getIsPickUp() const { return isPickUp; }
    virtual bool getSpawnResource() const { return spawnResource; }

    // Tutorials.
    virtual bool hasTutorial() const;
    virtual bool isFirstTutorialShown() const { return firstTutorialShown; }
    virtual bool isTutorialShown() const { return tutorialShown; }
    const StringW& getFirstTutorialFileName() const { return firstTutorialFileName; }
    const StringW& getTutorialFileName() const { return tutorialFileName; }
    void setTutorialFileNames(const StringW& first, const StringW& regular)
    {
        firstTutorialFileName = first;
        tutorialFileName = regular;
    }
    const StringW& getAppearGroupName() const { return appearGroupName; }
    const Array<NameId>& getObjectsToHide() const { return objectsToHide; }

    // Event handlers.
    virtual bool onHoverEntered(CEvent* event);
    virtual bool onHoverLeft(CEvent* event);
    virtual bool onControlPressed(CEvent* event);
    virtual bool onItemDragStarted(CEvent* event);
    virtual bool onItemDragEnded(CEvent* event);
    NameId getDraggedItem() const { return draggedItem; }

    // The state machine (OnRoadLocationStates.cpp).
    bool update(u32 elapsedMs) override;
    virtual s32 getLocationState() const { return state; }
    virtual bool orderBuild(bool instant);
    virtual void orderQuick(BaseNode* gamePlayScene, GGameLevelScene* level);
    virtual void finishBuilt();
    virtual void enable();
    virtual void restartAppear();
    void resetState() override;
    void onWorkerEntered(GWorkerNode* worker) override;
    void onWorkerLeft(GWorkerNode* worker) override;
    void takeItem(NameId name, s32 amount) override;
    void takeItems(const Map<NameId, s32>& items) override;
    void spawnPickUps(bool appear);
    void spawnFreedWorkers(const Array<NameId>& kinds);
    void updateWorkersCrowd(s32 present, s32 needed);
    void decrementCrowd();
    BaseNode* getCrowdNode() const { return crowdNode.get(); }
    s32 getCrowdShown() const { return crowdShown; }
    // The last state the crowd display was given.
    NameId getCrowdState() const { return crowdState; }
    GProgressBarWithSignNode* getBuildProgressBar() const { return locationBar.get(); }
    s32 getAppearTimer() const { return appearTimer; }
    s32 getWorkElapsed() const { return workElapsed; }
    s32 getWorkDuration() const { return workDuration; }
    const Map<NameId, s32>& getRewardSnapshot() const { return rewardSnapshot; }
    const Array<NameId>& getFreedWorkerKinds() const { return workerKinds; }

    // Table rows over the stock.
    s32 getMaterials() const;
    s32 getGold() const;
    s32 getStone() const;
    s32 getCrystal() const;
    s32 getFood() const;
    s32 getMoney() const;
    void setMaterials(s32 value);
    void setGold(s32 value);
    void setStone(s32 value);
    void setCrystal(s32 value);
    void setFood(s32 value);
    void setMoney(s32 value);

private:
    void setStockEntry(NameId name, s32 value);
    void setVisual(NameId name);
    // The level's reachable test and the office's affordability, as the hover and the cue ask.
    bool officeCanAfford() const;
    void postBuilt();
    void finishStep();
    void decideStep();
    void startWork();
    bool hasAnyPositiveStock() const;
    // Some item slot still takes an item.
    bool hasOpenItemSlot() const;

    s32 state = OnRoadLocation_Idle;
    Array<Vector2> unwalkablePoints;
    Map<NameId, s32> rewardSnapshot;
    s32 appearTimer = 0;
    s32 workElapsed = 0;
    s32 workDuration = 0;
    bool firstOnRoadShown = false;
    bool impendingShown = false;
    bool resetPending = false;
    NameId currentStateName;
    // Materials, Gold, Stone, Crystal, Food, Money; below 0: not set.
    s32 buildMaterials = -1;
    s32 buildGold = -1;
    s32 buildStone = -1;
    s32 buildCrystal = -1;
    s32 buildFood = -1;
    s32 buildMoney = -1;
    s32 buildWorkersCount = -1;
    Array<NameId> buildQuestItems;
    StringW buildQuestText;
    StringW questText;
    Array<NameId> workerKinds;
    StringW workersText;
    s32 questCharacterTime = 3000;
    NodeWeakPtr<GProgressBarWithSignNode> locationBar;
    String buildingStateName{"Building"};
    String builtStateName{"Built"};
    s32 lockTimeOnAppear = 500;
    Vector3 crowdPosition;
    StringW firstTutorialFileName;
    StringW tutorialFileName;
    StringW commonTutorialFileName;
    StringW appearGroupName;
    StringW objectsToHideText;
    Array<NameId> objectsToHide;
    bool hideAfterBuild = true;
    bool spawnResource = false;
    bool isPickUp = false;
    bool isWorkersReturn = true;
    SoundCue* playingCue = nullptr; // one reference
    bool firstTutorialShown = false;
    bool tutorialShown = false;
    NodeWeakPtr<GHolderNode> slotHolder;
    Array<RefPtr<BaseNode>> itemSlots; // the holder's children
    NameId draggedItem;
    NodeWeakPtr<BaseNode> crowdNode;
    s32 crowdShown = 0;
    NameId crowdState;
    StringW cueOnAppear;
    bool isVisibleSlot = true;
};
