// The playing field of one level, loaded from its "Level.qscn": binds its walk grid, building
// places, on-road locations and layers, keeps the lists through which the world finds its
// buildings, the level stock and history, the running objectives group, the flags of the level's
// flow and its path finder, and runs a hook every 20 ms on the scheduler of the scene that owns it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/ScheduledObject.h"
#include "engine/core/String.h"
#include "engine/core/Vector2.h"
#include "engine/property/PropertyData.h"
#include "engine/scene/SceneNode.h"
#include "game/nodes/GameTypeIds.h"
#include "game/world/PathFinderGrid.h"
#include "game/world/ServeAreas.h"

class BuildingDescription;
class GBuildingNode;
class GGameLevelScene;
class GLevelConfig;
class GLevelModifier;
class GMajorOfficeNode;
class GObjectsConfig;
class GOnRoadLocationNode;
class GWGridNode;
class GWorkerNode;
class ILevelObjective;
class IVideoDriver;
struct GLevelOutcome;

// The level's view of the running objectives group; the game-play scene reads it for its time
// display and results.
struct ObjectivesGroupState
{
    StringW hint;
    s32 stageIndex = -1;
    s32 elapsed = 0;     // ms spent in the group
    s32 groupIndex = -1; // among the timed groups; -1 for a bonus group
    s32 remainingObjectives = 0;
    s32 bonusTime = 0;    // ms
    bool untimed = false; // waits for the player: its time is not counted
    s32 completedGroups = 0;
    s32 timeLimit = 0;        // ms
    bool timeLimited = false; // a bonus group forced to end at its limit
};

// One record of the level history that the objectives count.
struct LevelHistoryEntry
{
    s32 kind = 0; // 0 built, 1 destroyed or cleaned, 2 repaired, 3 fire out, 4 loaded, 7/8 reward
    NameId type;  // the description's name
    NameId name;  // the building node's name
    s32 amount = 0;
};

// The level's 20 ms hook as its own scheduled object, so that the scheduler it sits in never keeps
// the level alive; the level detaches it when it goes.
class GLevelHook : public CScheduledObject
{
public:
    explicit GLevelHook(GGameLevelScene* level);
    bool onTimer(u32 elapsedMs) override;
    void detach() { owner = nullptr; }

private:
    GGameLevelScene* owner; // not a reference
};

class GGameLevelScene : public SceneNode
{
public:
    static constexpr s32 TypeId = GAME_TYPE_GAME_LEVEL_SCENE;
    static constexpr u32 kHookInterval = 20;

    GGameLevelScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GGameLevelScene() override;

    using BaseNode::clone;
    BaseNode* clone(BaseNode* parent, BaseNode* sceneManager) const override;
    const StringW& getTypeName() const override;
    const StringW& getClassName() const override;
    s32 getTypeId() const override;
    bool isKindOf(s32 id) const override;
    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    // The level never moves the focus to a default child.
    void focusDefaultObject() override {}
    // The after-load set-up: binds the children.
    void postLoad() override;
    void setupScene();

    // Configurations, each held by one reference; null only releases the old one.
    void setObjectsConfig(GObjectsConfig* config);
    void setLevelConfig(GLevelConfig* config);
    GObjectsConfig* getObjectsConfig() const { return objectsConfig; }
    GLevelConfig* getLevelConfig() const { return levelConfig; }
    // Places without a usable template become invisible, disabled places of "BuildingPlace".
    void validateBuildingPlaces(const Array<GBuildingNode*>& places);
    void setLevelObjective(ILevelObjective* objective);
    ILevelObjective* getLevelObjective() const { return levelObjective; }

    // The hook: the level's timers, every 20 ms of the owner's scheduler. Always true.
    bool update(u32 ms);
    GLevelHook* getHook() const { return hook; }
    // The scene the level is drawn in: the nearest scene node above it, or null.
    SceneNode* findOwnerScene() const;
    // Moves the hook to the owner's scheduler; without an owner (or its scheduler) only removes it.
    void attachHookToOwner();
    bool onSceneChanged(CEvent* event);
    bool onControlPressed(CEvent* event);
    bool onHovered(CEvent* event);
    bool onUnhovered(CEvent* event);
    bool onFocused(CEvent* event);
    bool onUnfocused(CEvent* event);

    // Handlers of the game events of tasks, requests and the tutorial.
    bool onBuildingBuilt(CEvent* event);
    bool onBuildingRepaired(CEvent* event);
    bool onBuildingLoaded(CEvent* event);
    bool onFireExtinguished(CEvent* event);
    bool onResourcesEarned(CEvent* event);
    bool onMajorOfficeEvent(CEvent* event);
    bool onBrokenBuildingRequest(CEvent* event);
    bool onFireBuildingRequest(CEvent* event);
    bool onPauseRequest(CEvent* event);
    bool onBuildingExistsQuery(CEvent* event);
    bool onWeatherEvent(CEvent* event);
    bool onBuildingCleaned(CEvent* event);
    bool onOnRoadLocationBuilt(CEvent* event);
    bool onBuildingDestroyed(CEvent* event);
    bool onResourcesRequest(CEvent* event);
    // Stages and objectives groups as the objectives report them.
    bool onStagePreStart(CEvent* event);
    bool onStageStart(CEvent* event);
    bool onStageChanged(CEvent* event);
    bool onGroupActivated(CEvent* event);
    bool onGroupCompleted(CEvent* event);
    bool onObjectiveActivated(CEvent* event);
    bool onObjectiveCompleted(CEvent* event);
    // The office of a stage (-1: the next one) when it is another than the current office.
    bool nextStageHasOtherOffice(s32 index) const;
    bool hasMajorOfficeWorkers(NameId kind, s32 count) const;
    // Empty lists match every building.
    static bool matchesRequestFilter(const GBuildingNode* building, const Array<NameId>& types,
                                     const Array<NameId>& places);

    // Flags of the level's flow.
    void setPaused(bool value) { paused = value; }
    bool isPaused() const { return paused; }
    // Without the pause lock, or to disable: the level's own scheduler on or off.
    void setUpdatesEnabled(bool enable);
    // Also suspends or resumes every timed request of the level configuration.
    void setWaitingForStart(bool value);
    bool isWaitingForStart() const { return waitingForStart; }
    bool isAdventureMode() const { return adventureMode; }
    void setEndLevelHappy(bool on);
    bool isEndLevelHappy() const { return endLevelHappy; }
    s32 getEndLevelHappyTimer() const { return endLevelHappyTimer; }
    void updateEndLevelLock();
    bool isStageEnded() const { return stageEnded; }
    // While a tutorial window holds the level's time.
    bool isTimeHeldByHint() const { return tutorialWindowOpen; }
    void setTimeHeldByHint(bool value) { tutorialWindowOpen = value; }
    bool isTutorialSkipped() const { return tutorialSkipped; }

    // The objective's completion check; false without one.
    bool checkObjective(bool force);
    void activateObjective();
    bool isOnLastObjective() const;

    // Totals and highlights.
    // Resets the level settings, applies the level's, the order-taking buildings' and, after a
    // stage end, the end-of-stage modifiers, then recounts income and guests and refreshes
    // walkability.
    void recalculate();
    void clearModifiers();
    bool onLevelModifier(CEvent* event);
    const Map<NameId, GLevelModifier*>& getLevelModifiers() const { return levelModifiers; }
    // The stage-end flag: the end-of-stage modifiers apply while it is set.
    void setStageEnded(bool value);
    void clearNextPathPoint();
    void hideFirstPathPoint();
    // Nodes put into "Highlight" one entry (smallest key first) per "HighlightNextOnroadTime".
    void queueHighlight(s32 key, GBuildingNode* building) { highlightQueue[key].append(building); }
    void setHighlightNow() { highlightNow = true; }
    u32 getHighlightQueueSize() const { return highlightQueue.getSize(); }
    void setImpendingTimer(s32 ms) { impendingTimer = ms; }
    s32 getImpendingTimer() const { return impendingTimer; }
    s32 getVisiblePathPoints() const { return visiblePathPoints; }
    void setVisiblePathPoints(s32 count) { visiblePathPoints = count; }

    // Paths on the walk grid: points from b back to a, and the cell count of the path.
    bool findPath(const Vector2& a, const Vector2& b, Array<Vector2>& out);
    s32 getPathLength(const Vector2& a, const Vector2& b);
    // The cost grid from the roads and the places that stand on them; starts the income of a
    // building that has just become reachable.
    void refreshWalkability();
    void setPlacesBlocking(u8 cost, GOnRoadLocationNode* skipped);
    // The idle on-road locations on the route from the office to the building, or to the point.
    Array<GOnRoadLocationNode*> findPathToBuilding(GBuildingNode* building);
    Array<GOnRoadLocationNode*> findLocationsOnRoute(const Vector2& target);
    // Buildings under the smoke of an unfinished on-road location cannot be clicked.
    void applySmokeAreas();
    // The route from the office to a point: the idle locations on it light up, its points look
    // normal up to the first of them and disabled beyond.
    void showImpendingPath(const Vector2& target);

    // Selection, clicks, magic and the route points (LevelSelection.cpp).
    bool onObjectClicked(CEvent* event);
    bool onMagic(CEvent* event);
    void cancelMagic();
    void clearImpendingLocations();
    // The walk path between the points as evenly spaced "Point" nodes in the point layer, in the
    // given state; clear starts a new route, else it goes on from the last point.
    void drawPointPath(const Vector2& first, const Vector2& second, NameId state, bool clear);
    GBuildingNode* getPreviousSelection() const { return previousSelection; }
    GWorkerNode* getMagicWorker() const;
    const Array<GOnRoadLocationNode*>& getImpendingLocations() const { return impendingLocations; }
    const Array<Vector2>& getPathPoints() const { return pathPoints; }
    static constexpr u32 kMaxPathPoints = 512;
    // The serve-area markers of the buildings a building serves; nothing when both are null.
    void showServedMarkers(GBuildingNode* building, BuildingDescription* description);
    void hideServedMarkers(GBuildingNode* building, BuildingDescription* description);
    // Lights the sources of what the stock lacks of the cost, nearest first.
    void showMissingResources(const Map<NameId, s32>& cost);
    // The objective's current on-road groups come into play.
    void showObjectiveOnRoadGroups();
    // The stage snapshot; the on-road groups and hidden objects of the stages.
    virtual void saveInitialState(NameId buildingsGroup);
    void showOnRoadGroup(NameId group, bool restartAppear);
    void hideObjects(const Array<NameId>& names);

    // The stock.
    s32 getResourceAmount(NameId name) const;
    bool hasResource(NameId name, s32 amount) const;
    bool hasResources(const Map<NameId, s32>& cost) const;
    void spendResources(const Map<NameId, s32>& cost);
    void addResource(NameId name, s32 amount);
    void addResources(const Map<NameId, s32>& amounts);
    bool isCharacterName(NameId name) const;
    Map<NameId, s32> getStockItems() const;
    void addHistoryAction(NameId name, s32 amount);
    void addHistory(const LevelHistoryEntry& entry) { history.append(entry); }
    void addSpawnedResource(BaseNode* node);
    const Map<NameId, s32>& getStock() const { return stock; }
    const Array<LevelHistoryEntry>& getHistory() const { return history; }
    const Map<NameId, s32>& getHistoryCounters() const { return historyCounters; }
    bool isStockChanged() const { return stockChanged; }
    void setStockChanged(bool value) { stockChanged = value; }

    // What the set-up bound.
    BaseNode* getSceneNode() const { return sceneNode; }
    BaseNode* getWorkerLayer() const { return charactersLayer; }
    BaseNode* getPointLayer() const { return pointLayer; }
    GWGridNode* getWalkGrid() const { return walkGrid; }
    ControlNode* getBuildingsNode() const { return buildingsNode; }
    ControlNode* getOnRoadLocationsNode() const { return onRoadLocationsNode; }
    BaseNode* getCargosNode() const { return cargosNode; }
    BaseNode* getEffectsNode() const { return effectsNode; }
    GMajorOfficeNode* getMajorOffice() const { return majorOffice; }
    const Array<GBuildingNode*>& getAllBuildings() const { return allBuildings; }
    const Array<GBuildingNode*>& getMainBuildings() const { return mainBuildings; }
    const Map<NameId, Array<GBuildingNode*>>& getBuildingGroups() const { return buildingGroups; }
    const Map<NameId, Array<GOnRoadLocationNode*>>& getOnRoadGroups() const { return onRoadGroups; }
    const Map<NameId, Array<BaseNode*>>& getOnRoadGroupObjects() const { return onRoadGroupObjects; }
    Array<GOnRoadLocationNode*>& getBuildingPlaces() { return buildingPlaces; }
    const Array<GMajorOfficeNode*>& getStageOffices() const { return stageOffices; }
    // The current group's buildings when a group is set and known, else the main buildings.
    const Array<GBuildingNode*>& getActiveBuildings() const;
    void setCurrentBuildingsGroup(NameId group) { currentBuildingsGroup = group; }
    BaseNode* getWeatherNode() const { return weatherNode; }
    s32 getWeatherTimer() const { return weatherTimer; }
    void setWeatherTimer(s32 ms) { weatherTimer = ms; }
    PathFinderGrid& getPathFinder() { return pathFinder; }

    s32 getLevelNumber() const { return levelNumber; }
    s32 getLevelTime() const { return levelTime; }
    const Array<bool>& getGroupResults() const { return groupResults; }
    ObjectivesGroupState& getCurrentGroup() { return currentGroup; }

    // Totals.
    s32 getServedIncome() const { return servedIncome; }
    f32 getTotalIncome() const { return totalIncome; }
    s32 getServedGuests() const { return servedGuests; }
    s32 getTotalGuests() const { return totalGuests; }
    // The level's guests as the shops and the office's worker limit count them: those of the
    // order-taking buildings and of the others (a broken house still has its guests), with the
    // developer's extra guests.
    s32 getLevelGuests() const;
    void addExtraGuests(s32 count);

    // The building the player selected; null when none.
    GBuildingNode* getSelectedBuilding() const { return selectedBuilding; }
    void setSelectedBuilding(GBuildingNode* building) { selectedBuilding = building; }
    // Open during a recalculation's building passes.
    ServedListsCache& getServedCache() { return servedCache; }

    // The stage snapshot and its restart (LevelRestart.cpp). The snapshot needs an objective; the
    // restart puts back stock, group, workers, descriptions and the saved on-road locations'
    // properties, and releases what was dropped on the road since.
    void restoreInitialState();
    // The groups the locations of a group show when built (AppearGroupName), recursively, each
    // once; a group that shows itself again ends the walk.
    void collectAppearGroups(NameId group, Array<NameId>& out) const;
    const Map<NameId, s32>& getSavedWorkers() const { return savedWorkers; }
    const Map<NameId, s32>& getSavedStock() const { return savedStock; }
    const Map<GBuildingNode*, NameId>& getSavedBuildingTypes() const { return savedBuildingTypes; }
    struct SavedProperty
    {
        String name;
        PropertyRef value;
    };
    const Map<GOnRoadLocationNode*, Array<SavedProperty>>& getSavedLocationProperties() const
    {
        return savedLocationProperties;
    }

    // Developer overlays (LevelOverlays.cpp), only with the developer flag: the virtual keys 112
    // (F1) and 115 (F4) switch the path costs with the walk grid, and the work points of the busy
    // buildings; the level then draws them after its content.
    bool onKeyUp(CEvent* event) override;
    bool onDeveloperKey(CEvent* event);
    void collectRenderables(Array<RenderEntry>& list) override;
    void render(IVideoDriver* driver, u32 pass) override;
    void drawDebugCostGrid(IVideoDriver* driver);
    void drawDebugWalkGrid(IVideoDriver* driver);
    void drawDebugBuildings(IVideoDriver* driver);
    bool isGridOverlayShown() const { return showGridOverlay; }
    bool isBuildingOverlayShown() const { return showBuildingOverlay; }
    // The play screen's developer step: counts, with an office, for a debugger to watch.
    void debugStep();
    static s32 getDebugStepCount();

    // Name constants.
    static NameId nameAppear();
    static NameId nameBuildingPlace();
    static NameId nameSmoke();
    static NameId nameUserStageCompleteObjective();

private:
    bool onServiceDone(GBuildingNode* building, s32 historyKind);
    bool onProblemRequest(CEvent* event, s32 problem);
    // The idle locations with an unwalkable point strictly inside one of the cells, once per cell.
    Array<GOnRoadLocationNode*> locationsInCells(const List<PathCell>& cells);
    void bindBuildings();
    void bindOnRoadLocations();
    void bindPlace(GBuildingNode* building, bool keepInPlay);
    // The stock after adding amount (never below 0 for a negative one), within the name's cap.
    s32 addedAmount(NameId name, s32 amount) const;
    void queueToParent(CEvent* event);

    bool stockChanged = false;
    ControlNode* buildingsNode = nullptr;
    ControlNode* onRoadLocationsNode = nullptr;
    Array<GBuildingNode*> allBuildings;
    Array<GBuildingNode*> mainBuildings;
    NameId currentBuildingsGroup;
    Map<NameId, Array<GBuildingNode*>> buildingGroups;
    Array<GOnRoadLocationNode*> buildingPlaces;
    Array<BaseNode*> spawnedResources; // one reference each
    Map<NameId, Array<GOnRoadLocationNode*>> onRoadGroups;
    Map<NameId, Array<BaseNode*>> onRoadGroupObjects;
    GMajorOfficeNode* majorOffice = nullptr;
    BaseNode* charactersLayer = nullptr;
    BaseNode* cargosNode = nullptr;
    BaseNode* effectsNode = nullptr;
    s32 impendingTimer = 0;
    GLevelConfig* levelConfig = nullptr;     // one reference
    GObjectsConfig* objectsConfig = nullptr; // one reference
    bool paused = false;
    bool waitingForStart = true;
    bool pauseLock = false;
    bool adventureMode = true;
    Array<bool> groupResults;
    s32 levelTime = 0;
    s32 servedIncome = 0;
    f32 totalIncome = 0.0f;
    s32 servedGuests = 0;
    s32 extraGuests = 0;
    s32 totalGuests = 0;
    Array<LevelHistoryEntry> history;
    Map<NameId, s32> historyCounters;
    BaseNode* weatherNode = nullptr; // one reference
    s32 weatherTimer = 0;
    ObjectivesGroupState currentGroup;
    PathFinderGrid pathFinder;
    GWGridNode* walkGrid = nullptr;
    BaseNode* sceneNode = nullptr;
    s32 levelNumber = 0;
    ILevelObjective* levelObjective = nullptr; // one reference
    Map<NameId, s32> stock;
    Map<s32, Array<GBuildingNode*>> highlightQueue;
    s32 highlightElapsed = 0;
    bool highlightNow = false;
    bool stageEnded = false;
    bool endLevelHappy = false;
    bool tutorialWindowOpen = false;
    s32 endLevelHappyTimer = 0;
    Array<GMajorOfficeNode*> stageOffices;
    BaseNode* pointLayer = nullptr;
    Array<Vector2> pathPoints;
    s32 visiblePathPoints = 0;
    bool tutorialSkipped = false;
    GLevelHook* hook;                          // one reference
    GBuildingNode* selectedBuilding = nullptr; // a building of the level
    GBuildingNode* previousSelection = nullptr;
    // Waits for the player to click a location; weak, as the worker may leave the level meanwhile.
    NodeWeakPtr<GWorkerNode> magicWorker;
    Array<GOnRoadLocationNode*> impendingLocations;
    ServedListsCache servedCache;
    Map<NameId, GLevelModifier*> levelModifiers; // one reference each
    // The stage snapshot.
    ObjectivesGroupState savedGroup;
    Map<NameId, s32> savedWorkers;
    Map<NameId, s32> savedStock;
    Map<GOnRoadLocationNode*, Array<SavedProperty>> savedLocationProperties;
    Map<GBuildingNode*, NameId> savedBuildingTypes;
    Array<bool> savedGroupResults;
    // Developer overlays; never saved or restored.
    bool showGridOverlay = false;
    bool showBuildingOverlay = false;
};

// The level number and group results of a level scene; false for any other node. The program
// installs it as the results screen's outcome reader.
bool readLevelSceneOutcome(BaseNode* node, GLevelOutcome& outcome);
