// One building or building place of the level: a node of the level file whose look comes from the
// template named after its current description. It carries the action state and running task, its
// problem and icons, its serve-area links and the markers that show all this. The major office and
// the on-road locations derive from it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/scene/PolygonNode.h"
#include "game/world/ObjectNode.h"
class BuildingDescription;
struct BuildingActionDescription;
class GGameTask;
class GOnRoadLocationNode;
struct RandomResourceDescription;
class GSplineNode;
class GWalkerGroups;
class ProduceItemData;
class TextNode;
class GWorkerNode;
class SoundCue;
class UniqUpgradeDescription;

enum BuildingActionState : s32
{
    BuildingAction_Idle = 0,
    BuildingAction_Building = 1,
    BuildingAction_Producing = 2,
    BuildingAction_Destroying = 4,
    BuildingAction_Cleaning = 5,
    BuildingAction_Servicing = 6,
    BuildingAction_UniqUpgrading = 7,
    BuildingAction_EarningIncome = 8,
};

enum BuildingProblem : s32
{
    BuildingProblem_None = 0,
    BuildingProblem_Broken = 1,
    BuildingProblem_OnFire = 2,
    BuildingProblem_NeedsLoad = 3,
    BuildingProblem_NeedsGuests = 4,
};

class GBuildingNode : public GObjectNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_BUILDING_NODE;
    static const EventMap& getEventMap();

    GBuildingNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GBuildingNode() override;

    const PropertyTable& getPropertyTable() const override;
    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    bool onEvent(CEvent* event) override;
    void collectRenderables(Array<RenderEntry>& list) override;
    void postLoad() override;
    void copyFrom(const BaseNode* other) override;
    bool onStateFinished(CEvent* event) override;
    // The binding of the scene children after the template is instantiated.
    void instantiateTemplate() override;
    void enterPressState() override;
    void applyHoverState() override {}
    void applyPressState() override {}
    void refreshVisualState() override {}
    void updateHoverVisual() override;
    void applyFocusState() override;
    bool onMouseLeftDown(CEvent* event) override;
    bool onMouseLeftUp(CEvent* event) override;

    // Descriptions.
    // Null changes nothing. restoreSaved brings back what saveUpgradeState kept; claimServed
    // registers the building as the server of what it covers.
    virtual void setLevelDescription(BuildingDescription* description, bool restoreSaved, bool claimServed);
    BuildingDescription* getDescription() const { return description; }
    BuildingDescription* getPreviousDescription() const { return previousDescription; }
    void releasePreviousDescription();
    // Back to the description of that type (the level's restart); -1 or no configuration: nothing.
    void resetToType(NameId type);
    // Shows another description's template dimmed; null brings back the building's own look, the
    // one its own code gave it last (a construction puts up the new building before the
    // description changes), and only while a preview shows.
    void showLevelPreview(BuildingDescription* preview);
    bool isPreviewShown() const { return previewShown; }
    // The building's own look: a preview shown over it ends (hides ControlNode's, which scene
    // files and the previews use).
    void setTemplateName(NameId name);
    void saveUpgradeState();
    void clearUpgradesAndProblem();
    void afterOffersCleared() {}

    // A clone of the named template of the scene's collection under parent, not saved; null
    // without the collection, the template or the parent.
    BaseNode* cloneTemplate(NameId name, BaseNode* parent) const;
    // The named template of the scene's collection, or null.
    BaseNode* findTemplate(NameId name) const;

    // Action state, problem and icons.
    void setActionState(s32 state, GGameTask* task);
    s32 getActionState() const { return actionState; }
    GGameTask* getTask() const { return task; }
    // The running task's target in the build and destroy states, else null.
    BuildingDescription* getTargetDescription() const;
    void setProblem(s32 problem, bool force);
    s32 getProblem() const { return problem; }
    s32 getSavedProblem() const { return savedProblem; }
    BaseNode* getProblemIcon() const { return problemIcon; }
    bool canTakeOrder() const;
    // Takes an order, is reachable and has no drop of its own still waiting on the road.
    bool isReadyForTask() const;
    f32 getTaskProgress() const;
    void setTaskValue(s32 value);
    virtual void finishTask();
    virtual void resetState();
    void updateIcons(s32 level, bool offer);
    NameId getStarIconsState() const { return starIconsState; }
    void setOfferedLevel(s32 level);
    void clearOfferedLevel();
    virtual void playStateSound(NameId cue);
    virtual void stopStateSound();
    virtual NameId getStateSoundCue() const;

    // Income, guests and service.
    s32 computeIncome(BuildingDescription* d = nullptr);
    Map<NameId, s32> computeServeIncome(BuildingDescription* d);
    s32 getGuestsCount(BuildingDescription* d = nullptr) const;
    s32 getServedGuests(BuildingDescription* serving);
    GBuildingNode* findServer(s32 slot, NameId serveName) const;
    void claimServedBuildings();
    void releaseServedBuildings();
    void recomputeBonuses();
    void updateServiceBonuses();
    void updateLicenseMarker(s32 total);
    void applyUniqUpgrade(UniqUpgradeDescription* upgrade);
    bool hasUniqUpgrade(NameId name) const;
    bool hasUniqUpgradeType(NameId type) const;
    void setPreviewDescription(BuildingDescription* preview);
    BuildingDescription* getPreviewDescription() const { return previewDescription; }
    void setPreviewGuestsBonus(s32 bonus);
    void clearPreviewGuestsBonus();
    s32 getPreviewGuestsBonus() const { return previewGuestsBonus; }
    void setOfferedUniqUpgrade(NameId type);
    void clearOfferedUniqUpgrade();
    bool adjustHighlightCount(bool up);
    bool isHighlighted() const { return highlighted; }
    s32 getIncomeBonus() const { return incomeBonus; }
    s32 getGuestsBonus() const { return guestsBonus; }
    s32 getUpgradeIncomeBonus() const { return upgradeIncomeBonus; }
    s32 getUpgradeGuestsBonus() const { return upgradeGuestsBonus; }

    // Markers and small displays.
    void setServeAreaMarkerVisible(bool show);
    void setSelectedForServeArea(bool value) { serveAreaSelected = value; }
    bool isSelectedForServeArea() const { return serveAreaSelected; }
    void showWorkersCount(s32 n);
    void setProducing(bool on);
    void setBuildWorkerName(const StringW& text);
    const StringW& getBuildWorkerText() const { return buildWorkerText; }
    const Map<NameId, s32>& getBuildWorkerMap() const { return buildWorkers; }
    virtual void takeItems(const Map<NameId, s32>& items);
    virtual void takeItem(NameId name, s32 amount);
    // The cost of each order: a copy of the action's cost map of d (else the current description).
    virtual Map<NameId, s32> getBuildCost(BuildingDescription* d = nullptr) const;

    // Workers.
    // Sent workers arrive in the incoming list of their kind, stay in the present list while a task
    // needs them and leave both when they are sent on.
    void addIncomingWorker(GWorkerNode* worker);
    void removeWorkerFromKindList(GWorkerNode* worker);
    virtual void onWorkerEntered(GWorkerNode* worker);
    virtual void onWorkerLeft(GWorkerNode* worker);
    // How far the last worker to leave has walked: speed x time / 1024, in 64 bits and saturated.
    s32 distanceCovered() const;
    // The arrival point, else the first arrival position, else (0, 0).
    Vector2 getArrivalPoint() const;
    void setArrivalPoint(const Vector2& point) { arrivalPoint = point; }
    void setDepartureTimer(s32 ms) { departureTimer = ms; }
    void setDepartureSpeed(s32 value) { departureSpeed = value; }
    // The description's "BuildWorkerName", else the level's worker name, else -1.
    NameId getWorkerKind() const;
    // Counts of a kind; -1 means getWorkerKind's.
    s32 getWorkersPresent(NameId kind = NameId()) const;
    virtual s32 getAvailableWorkers(NameId kind = NameId()) const;
    s32 getIncomingWorkers(NameId kind = NameId()) const;
    const Map<NameId, Array<GWorkerNode*>>& getPresentWorkers() const { return presentWorkers; }
    const Map<NameId, Array<GWorkerNode*>>& getIncomingWorkerMap() const { return incomingWorkers; }
    // The list of the kind in one of the two maps, or a shared empty list.
    static const Array<GWorkerNode*>& getWorkerList(const Map<NameId, Array<GWorkerNode*>>& map, NameId kind);

    // Workers an order needs: the action's Workers less the level's rounded addend, at least 1;
    // 0 without a description.
    virtual s32 getBuildWorkers(BuildingDescription* d = nullptr) const;
    s32 getRepairWorkers(BuildingDescription* d = nullptr) const;
    s32 getPutOutFireWorkers(BuildingDescription* d = nullptr) const;
    s32 getLoadWorkers(BuildingDescription* d = nullptr) const;
    s32 getDestroyWorkers(BuildingDescription* d = nullptr) const;
    Map<NameId, s32> getRepairCost(BuildingDescription* d = nullptr) const;
    Map<NameId, s32> getPutOutFireCost(BuildingDescription* d = nullptr) const;
    Map<NameId, s32> getLoadCost(BuildingDescription* d = nullptr) const;
    Map<NameId, s32> getDestroyCost(BuildingDescription* d = nullptr) const;
    // The build-workers map, else one entry of the worker kind for getBuildWorkers.
    virtual Map<NameId, s32> getBuildWorkerRequirement(BuildingDescription* d = nullptr) const;
    virtual s32 getLevelWorkersPresent() const;
    u32 getIncomingKindCount() const { return incomingWorkers.getSize(); }
    bool hasWorkers(const Map<NameId, s32>& requirement) const;
    void holdWorkers();
    // Present workers go home (a single one without goods may stand instead), incoming ones too.
    virtual void dismissWorkers(bool dropCarried, bool standIfSingle);
    // Present workers go home, the first of each kind carrying the goods; incoming ones go home.
    void sendWorkersHomeWithGoods(const Map<NameId, s32>& goods);
    // Reachable from the major office's arrival point through the nearest arrival position.
    virtual void refreshReachability();
    bool update(u32 elapsedMs) override;

    // Road drops.
    void spawnRoadResource(const RandomResourceDescription* resource, bool delayed);
    void placeRoadResource(GOnRoadLocationNode* node, bool delayed);
    virtual void clearRoadResources();
    // The description a resource lies on the road as: "OnRoadGold" for Gold and so on; an item's own name.
    static NameId roadResourceName(NameId resource);
    void dropResource(NameId resource, s32 amount, bool delayed);
    void dropResources(const Map<NameId, s32>& resources, bool delayed);
    bool placeDroppedResource(GOnRoadLocationNode* node, bool delayed, u32 index);
    // A road resource of the resource's kind holding the amount, not yet placed; null without
    // the kind's description or the level's holder. An invalid name names it after its kind.
    RefPtr<GOnRoadLocationNode> makeRoadResource(NameId resource, s32 amount, NameId name);
    virtual void clearDroppedResources();
    const Array<RefPtr<GOnRoadLocationNode>>& getRoadResources() const { return roadResources; }
    const Array<RefPtr<GOnRoadLocationNode>>& getExpiringResources() const { return expiringResources; }
    const Array<RefPtr<GOnRoadLocationNode>>& getDroppedResources() const { return droppedResources; }
    s32 getDropInterval() const { return dropInterval; }
    s32 getDepartureTimer() const { return departureTimer; }

    NodeWeakPtr<PolygonNode> getServeAreaPolygon() const { return servePolygon; }
    NodeWeakPtr<BaseNode> getDirigibleNode() const { return dirigible; }
    BaseProgressBarNode* getProgressBar() const { return progressBar.get(); }
    BaseNode* getSelector() const { return selector; }
    BaseNode* getStarIcons() const { return starIcons; }
    BaseNode* getWorkersText() const { return workersText; }
    BaseNode* getGoldBurst() const { return goldBurst; }
    BaseNode* getUnreachableMarker() const { return unreachableMarker; }
    BaseNode* getLicenseMarker(u32 i) const { return i < 2 ? licenseMarkers[i] : nullptr; }
    BaseNode* getServeAreaMarker() const { return serveAreaMarker; }
    GSplineNode* getSpawnSpline() const { return spawnSpline; }
    const Array<Vector2>& getArrivalPositions() const { return arrivalPositions; }
    const Vector2& getLookPoint() const { return lookPoint; }
    const Vector3& getResourceAppearPoint() const { return resourceAppearPoint; }
    const Vector3& getResourceWorkerPoint() const { return resourceWorkerPoint; }
    const Vector3& getHalfSize() const { return halfSize; }
    const Vector3& getSize() const { return size; }

    bool isDebris() const { return debris; }
    bool canBreak() const { return canBreakFlag; }
    void setCanBreak(bool value) { canBreakFlag = value; }
    bool canBurn() const { return canBurnFlag; }
    void setCanBurn(bool value) { canBurnFlag = value; }
    bool getStageFlag() const { return stageFlag; }
    void setStageFlag(bool value) { stageFlag = value; }
    bool isReachable() const { return reachable; }
    bool isAvailable() const { return reachable; }
    void setReachable(bool value) { reachable = value; }
    bool isProducing() const { return producing; }
    s32 getRestTimer() const { return restTimer; }
    void setRestTimer(s32 ms) { restTimer = ms; }
    s32 getDropTimer() const { return dropTimer; }
    NameId getOfferedUpgrade() const { return offeredUpgrade; }
    s32 getOfferedLevel() const { return offeredLevel; }
    const Array<NameId>& getAppliedUpgradeNames() const { return appliedUpgradeNames; }
    const Array<NameId>& getAppliedUpgradeTypes() const { return appliedUpgradeTypes; }

protected:
    bool onBuildingBuilt(CEvent* event);
    // The building's direct child of that name, else the template content's.
    BaseNode* findBound(NameId name) const;
    void bindArrivalPositions();
    void showUnreachableMarkerState(bool problemBlocks);

    Vector3 halfSize;
    Vector3 size;
    s32 actionState = 0;
    GGameTask* task = nullptr;    // one reference
    SoundCue* stateCue = nullptr; // one reference
    Map<NameId, Array<GWorkerNode*>> presentWorkers;
    Map<NameId, Array<GWorkerNode*>> incomingWorkers;
    Map<NameId, s32> buildWorkers;
    StringW buildWorkerText;
    bool debris = false;
    bool canBreakFlag = true;
    bool canBurnFlag = true;
    s32 restTimer = 10000;
    s32 dropTimer = 5000;
    s32 dropInterval = 0;
    s32 problem = 0;
    s32 savedProblem = 0;
    BuildingDescription* description;                   // one reference, never null
    BuildingDescription* previousDescription = nullptr; // one reference
    BuildingDescription* previewDescription = nullptr;  // one reference: the configuration may go
    s32 incomeBonus = 0;
    s32 guestsBonus = 0;
    s32 highlightCounter = 0;
    bool highlighted = false;
    bool serveAreaSelected = false;
    Map<s32, Map<NameId, GBuildingNode*>> servers;
    bool producing = false;
    BaseNode* starIcons = nullptr;
    NameId starIconsState;
    BaseNode* problemIcon = nullptr;
    BaseNode* selector = nullptr;
    BaseNode* workersText = nullptr;
    GSplineNode* spawnSpline = nullptr;
    BaseNode* goldBurst = nullptr;
    Array<NameId> appliedUpgradeNames;
    Array<NameId> appliedUpgradeTypes;
    Array<NameId> savedUpgradeNames;
    Array<NameId> savedUpgradeTypes;
    NameId offeredUpgrade;
    s32 offeredLevel = 0;
    s32 upgradeIncomeBonus = 0;
    s32 savedUpgradeIncomeBonus = 0;
    s32 previewGuestsBonus = -1;
    s32 upgradeGuestsBonus = 0;
    s32 savedUpgradeGuestsBonus = 0;
    BaseNode* unreachableMarker = nullptr;
    BaseNode* licenseMarkers[2] = {nullptr, nullptr};
    BaseNode* serveAreaMarker = nullptr;
    Vector2 arrivalPoint;
    Vector2 lookPoint;
    Array<Vector2> arrivalPositions;
    Vector3 resourceAppearPoint;
    Vector3 resourceWorkerPoint;
    s32 departureTimer = 10000;
    s32 departureSpeed = 300;
    bool stageFlag = false;
    bool reachable = false;
    f32 splinePhase = 0.0f;
    NodeWeakPtr<BaseProgressBarNode> progressBar;
    NodeWeakPtr<BaseNode> dirigible;
    NodeWeakPtr<PolygonNode> servePolygon;
    bool previewShown = false;
    NameId ownLook; // the template a shown preview covers
    // Each holds its own reference; the level holds another.
    Array<RefPtr<GOnRoadLocationNode>> roadResources;
    Array<RefPtr<GOnRoadLocationNode>> expiringResources;
    Array<RefPtr<GOnRoadLocationNode>> droppedResources;

private:
    s32 workersFor(BuildingActionDescription BuildingDescription::*action, BuildingDescription* d) const;
    Map<NameId, s32> costFor(BuildingActionDescription BuildingDescription::*action, BuildingDescription* d) const;
};

// The office's four quest tools: each shown enabled while the level holds it.
class OfficeToolDisplays
{
public:
    static constexpr u32 kCount = 4;
    static const NameId& toolName(u32 index);

    void bind(BaseNode* tools);
    void clear();
    void setToolEnabled(NameId tool, bool enabled);
    void refreshFromStock(const GGameLevelScene* level);
    bool isEnabled(NameId tool) const;

private:
    ControlNode* nodes[kCount] = {};
    bool enabled[kCount] = {};
};

// The player's office: owns the level's workers, turns the player's orders into tasks and sends
// the workers out with the cost; hires workers, shows what returning workers bring, plays the
// teleports between stages and assembles the collected item sets.
class GMajorOfficeNode : public GBuildingNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_MAJOR_OFFICE_NODE;
    static constexpr s32 kHiredTextMs = 5000;

    GMajorOfficeNode(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GMajorOfficeNode() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    bool onStateFinished(CEvent* event) override;
    bool onFinalStage(CEvent* event);
    void instantiateTemplate() override;
    void finishTask() override;
    void resetState() override;
    void onWorkerEntered(GWorkerNode* worker) override;
    void onWorkerLeft(GWorkerNode* worker) override;
    void refreshReachability() override;
    bool update(u32 elapsedMs) override;

    // Workers.
    void spawnWorkers(NameId kind, s32 count);
    virtual void spawnDefaultWorkers(s32 count);
    virtual void spawnStartWorkers();
    // Every kind at least as numerous as at the other office; its walker groups cleared.
    void takeOverWorkers(GMajorOfficeNode* other);
    void adoptWorker(GWorkerNode* worker);
    void clearWorkers();
    s32 countWorkers() const;
    s32 countWorkersPresent() const;
    s32 countWorkersInState6() const;
    s32 getDefaultKindWorkerCount() const;
    // Workers of the kind walking home with nothing of their own.
    s32 countIncomingIdle(NameId kind) const;
    s32 countIncomingIdleDefault() const;
    s32 getAvailableWorkers(NameId kind = NameId()) const override;
    s32 getLevelWorkersPresent() const override;
    const Map<NameId, Array<GWorkerNode*>>& getWorkersByKind() const { return workersByKind; }
    Map<NameId, s32> countWorkersByKind() const;
    s32 computeWorkersLimit() const;
    s32 guestsNeededForWorkers(s32 count) const;
    void updateWorkersText();

    // Hiring: the item's required resources are paid at once, its workers come after its time.
    bool startWorkersPurchase(const ProduceItemData* item);
    s32 getHireTimer() const { return hireTimer; }
    s32 getHireTotal() const { return hireTotal; }

    // Teleports between stages.
    bool isTeleportReady() const { return teleportReady; }
    bool isTeleportPending() const { return teleportPending; }
    NameId getTeleportState() const { return teleportState; }
    void setTeleportState(NameId state);
    void teleportOut();
    // The workers still out, or 0 when the teleport started.
    s32 teleportIn(bool playCue);
    void updateQuestCharacter();
    void refreshCharacters();

    // Displays of what returning workers bring.
    struct IncomeEntry
    {
        NameId name;
        s32 amount = 0;
        bool shown = false;
        bool item = false;
    };
    void showIncome(const Map<NameId, s32>& amounts);
    const Array<IncomeEntry>& getIncomeQueue() const { return incomeQueue; }
    void setShownItems(const Map<NameId, s32>& amounts);
    const Array<NameId>& getShownItems() const { return shownItems; }
    void refreshQuestItemDisplays();
    const OfficeToolDisplays& getToolDisplays() const { return toolDisplays; }

    // Collected item sets.
    void collectCompletedSets();
    void craftCollectedItem(NameId set);
    const Map<NameId, s32>& getCompletedSets() const { return completedSets; }

    // Worker requests of the tasks. The requirement holds a count per worker kind; each kind sends
    // up to its own count, the cost shared among all of them. A requirement of no worker spends
    // the cost here. False, with nothing changed, when the stock, the workers or the way fall short.
    bool requestWorkers(GBuildingNode* target, const Map<NameId, s32>& cost, const Map<NameId, s32>& requirement);
    // The same test without any change: what an order asks before it makes its task.
    bool canSupply(GBuildingNode* target, const Map<NameId, s32>& cost, const Map<NameId, s32>& requirement) const;
    bool payForOffice(GMajorOfficeNode* target, const Map<NameId, s32>& cost, s32 count);
    // {the target's worker kind: count}.
    static Map<NameId, s32> requirementOf(const GBuildingNode* target, s32 count);

    // Affordability: the target reachable, the stock and the free workers enough.
    bool canAffordBuild(GBuildingNode* building, BuildingDescription* description) const;
    bool canAffordUniqUpgrade(GBuildingNode* building, UniqUpgradeDescription* upgrade) const;
    bool canAffordRepair(GBuildingNode* building, BuildingDescription* description) const;
    bool canAffordLoad(GBuildingNode* building, BuildingDescription* description) const;
    bool canAffordDestroy(GBuildingNode* building, BuildingDescription* description) const;
    bool canAffordProduce(GBuildingNode* building, const ProduceItemData* item) const;
    // Orders: true when the task was made and supplied. Work under way on the building (a build,
    // destroy, clean, service or unique upgrade) refuses them.
    bool orderBuild(GBuildingNode* building, BuildingDescription* description);
    bool orderUpgrade(GBuildingNode* building, BuildingDescription* description);
    bool orderUniqUpgrade(GBuildingNode* building, NameId type);
    bool orderRepair(GBuildingNode* building);
    bool orderLoad(GBuildingNode* building);
    // Each tests the cost and the workers its task will ask for before anything is posted or made.
    bool orderProduce(GBuildingNode* building, const ProduceItemData* item);
    bool orderDestroy(GBuildingNode* building);
    bool orderClean(GBuildingNode* building);

private:
    void dispatch(GWorkerNode* worker, GBuildingNode* target, bool redirect, Map<NameId, s32>& shares,
                  Map<NameId, s32>& remainder);
    // Builds the building task of an order and gives it to the building; false when the office
    // could not supply it (the task is cancelled).
    bool startBuildTask(GBuildingNode* building, BuildingDescription* description, UniqUpgradeDescription* upgrade,
                        s32 state);
    // The entry's state on the office and its amount in the income text; busy until the next hook.
    void showIncomeEntry(IncomeEntry& entry);
    void releaseWorkers();

    Map<NameId, Array<GWorkerNode*>> workersByKind; // one reference each
    Map<NameId, s32> completedSets;
    Array<NameId> shownItems;
    TextNode* officeWorkersText = nullptr;
    TextNode* hiredText = nullptr;
    BaseProgressBarNode* hiringBar = nullptr;
    TextNode* secondWorkersText = nullptr;
    TextNode* incomeText = nullptr;
    BaseNode* characterContainer = nullptr;
    GWalkerGroups* walkerGroups; // owned
    Array<IncomeEntry> incomeQueue;
    bool incomeBusy = false;
    bool showingItem = false;
    s32 hireTotal = 0;
    s32 hireTimer = -1;
    s32 hireCount = 0;
    s32 hiredTextTimer = -1;
    OfficeToolDisplays toolDisplays;
    bool questCharacterMissing = false;
    bool teleportPending = false;
    bool teleportReady = true;
    NameId teleportState;
};

// The on-road location completes the family; its callers keep including this header.
#include "game/world/OnRoadLocationNode.h"
