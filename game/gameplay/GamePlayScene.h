// The screen one level is played on ("scenes/GamePlayScene.qscn"): it binds its panels after
// loading, starts the level the loading scene hands it, shows the level under its "Scene" child
// through the game object's second scene manager, waits for the player's first click, runs the
// time limit every update, and at the end writes the level's result into the player's profile
// and hands over to the results screen (or the final video after the last level).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/shell/SceneClass.h"
#include "game/world/OnRoadLocationNode.h"

class BaseProgressBarNode;
class BuildingDescription;
class GBuildingNode;
class ButtonNode;
class CheckBoxNode;
class ControlNode;
class GGameLevelScene;
class GGoalsController;
class GHintsNode;
class GInventoryNode;
class GWindowSlotNode;
class GOnRoadLocationNode;
class GTutorialController;
class GLevelConfig;
class GProgressBarWithCheckpointsNode;
class GProgressBarWithSignNode;
class GTabsConfig;
class ListNode;
class TabSceneNode;
class TextNode;
class ProduceItemData;
class SoundCue;
class UniqUpgradeDescription;

// The quest tools ordered in the running stage, by the button template of their produce item: a
// tool is ordered once per stage, even before it arrives.
class QuestToolFlags
{
public:
    QuestToolFlags();
    void mark(NameId button);
    bool isMarked(NameId button) const;
    void reset();
    // The tool's resource for one of the four tool buttons; the empty name for any other.
    static NameId toolOf(NameId button);

private:
    Map<NameId, bool> flags;
};

// Flags a list item or group button whose building type the player has not seen yet; held as the
// node's user data.
class NewBuildingMark : public CBaseUserData
{
public:
    static constexpr s32 TypeId = 3090;
    s32 getTypeId() const override { return TypeId; }
    bool isKindOf(s32 id) const override { return id == TypeId || CBaseUserData::isKindOf(id); }

    bool shown = false; // "FirstShow" played
    bool seen = false;  // "Hide" played: the player looked at it
    NameId buildingType;
};

class GGamePlayScene : public GSceneClass<GGamePlayScene, GAME_TYPE_GAME_PLAY_SCENE>, public IOnRoadTutorialStarter
{
public:
    static constexpr const char16_t* kClassName = u"GGamePlayScene";
    static constexpr s32 kLastLevelIndex = 44;
    static constexpr u32 kUpdateInterval = 20;

    GGamePlayScene(const ContentRef& ref, BaseNode* parent, BaseNode* sceneManager);
    ~GGamePlayScene() override;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    // Finds the interface nodes by name.
    void postLoad() override { bindInterfaceNodes(); }
    void bindInterfaceNodes();

    // Reads the level's documents and attaches the level; false (with a log line for a missing
    // document) when the level cannot be played.
    bool startLevel(const StringW& folder, GGameLevelScene* level);
    // The intro video plays before the level: no first click is awaited.
    void setIntroVideoFirst(bool value) { introVideoFirst = value; }

    bool update(u32 elapsedMs) override;
    bool onKeyUp(CEvent* event) override;
    bool onSceneChanged(CEvent* event) override;
    bool onSceneTransitionEnd(CEvent* event) override;
    bool onWindowActivation(CEvent* event) override;
    bool onControlPressed(CEvent* event) override;
    bool onVideoDriverCreated(CEvent* event) override;
    bool onFocusLost(CEvent*) override { return false; }
    // Resting on the upgrade button previews the next level on the selected building.
    bool onHoverEntered(CEvent* event) override;
    bool onHoverLeft(CEvent* event) override;

    // Game events.
    bool onLevelObjectivesComplete(CEvent* event);
    bool onFinalStage(CEvent* event);
    bool onLevelChanged(CEvent* event);
    bool onResourcesAdded(CEvent* event);
    // A new objectives group: "TimeOver" may play again, the workers page follows the group's
    // flag and a time-limited group runs on the attack bar.
    bool onGroupActivated(CEvent* event);
    bool onNothing(CEvent*) { return true; }
    // A building paid its income: a burst over the building, or over the gold counter with the
    // office's income written out.
    bool onOfficeIncome(CEvent* event);

    // The upper panel's stock counters and guests sign, and the goals page's level figures.
    void refreshStockTexts();
    void refreshGuestsText();
    void fillGoalsPageTexts();
    bool onChildStateFinished(CEvent* event) override;
    bool onWorkersTrained(CEvent* event);

    // Marks the resources of the cost that the level lacks on the upper panel.
    void showMissingResources(const Map<NameId, s32>& cost);
    // Lights the town hall's count of each kind of which fewer workers are free than the order
    // needs (workers: kind -> count).
    void showMissingWorkers(const Map<NameId, s32>& workers);
    // A refused order: what is missing lights up, the workers too, and the refusal cue plays.
    void refuseOrder(const Map<NameId, s32>& cost, const Map<NameId, s32>& workers = Map<NameId, s32>());
    // The names of the four build lists.
    static bool isBuildListName(NameId name);
    // The hint of a list's row: a build list's building hint, the cost hint of the other lists.
    void showRowHint(ListNode* list, s32 index);
    // A list order refused: the row's hint again, with what is missing lit, and the refusal cue.
    void refuseListOrder(ListNode* list, s32 index, const Map<NameId, s32>& cost,
                         const Map<NameId, s32>& workers = Map<NameId, s32>());

    // Writes the level's rank and the unlocked levels into the player's profile, then hands over.
    void storeLevelResult(bool developerRequest);
    // The results screen, or the final video after the last level.
    void finishLevel();
    // The attached level's number; 0 without a level.
    s32 getLevelNumber() const;

    // The time bar's checkpoint shares: each group's time over the sum; none when the sum is not
    // above 0.
    static Array<f32> timeBarShares(const Array<s32>& groupTimes);
    // The tutorial runs when it is switched on and the player is past the level it was last shown
    // for; the developer always sees it.
    static bool decideTutorial(bool tutorialOn, s32 tutorialLevel, s32 levelIndex, bool developer);
    // The rank of a finished level: 1 without any group passed in time, 2 with some, 3 with all or
    // without the clock.
    static s32 rankFor(s32 passedGroups, s32 groupCount, bool clockOn);

    // The building information panel, the order buttons, the build lists with their new-building
    // markers, the worker offers and the selected building's cue (GamePlayBuildInfo.cpp).
    void fillBuildingInfo(BaseNode* info, BuildingDescription* description, GBuildingNode* building,
                          UniqUpgradeDescription* upgrade);
    void refreshSelectedBuildingInfo(s32 unused, UniqUpgradeDescription* upgrade);
    // The pointer on a unique-upgrade button previews that upgrade on the selection and in the
    // building panel until it leaves (previewed: the button was one of the two choices).
    void offerUniqUpgrade(BaseNode* button);
    void withdrawUniqUpgrade(bool previewed);
    // Ends the next level's offer that resting on the upgrade button made: the preview building's
    // own look and income task back, the offered level cleared.
    void endUpgradeOffer();
    bool isUpgradeOffered() const { return upgradeOffered; }
    void fillOrderButtons(GBuildingNode* building, BaseNode* panel);
    void fillDestroyButton(GBuildingNode* building, BaseNode* panel);
    bool canOrderUniqUpgrade(GBuildingNode* building, UniqUpgradeDescription* upgrade) const;
    bool isDestroyAllowedInLevel() const;
    // The running order's title and hint; other action states leave both as they are.
    void getProgressTexts(GBuildingNode* building, StringW& text, StringW& hint) const;
    // A task's progress as the bar shows it: within [0, 1], a broken (non-finite) value full.
    static f32 shownProgress(f32 progress);
    void fillBuildLists();
    void refreshBuildList(s32 group);
    void refreshBuildPlacePage();
    bool isBuildingTypeAllowed(NameId type) const;
    bool isNewBuildingType(NameId type) const;
    void markBuildingTypeSeen(NameId type);
    // The empty type: the player looked at the item.
    void updateNewMarker(BaseNode* item, NameId type);
    void updateGroupNewMarker(BaseNode* button, ListNode* list);
    void fillWorkerOffers();
    void refreshWorkerOffers();
    // The offer or produce item behind a list's item; null for a missing list, an index out of
    // range or an item without one (an emptied list).
    static const ProduceItemData* produceItemAt(const ListNode* list, s32 index);
    Array<GBuildingNode*> showServeArea(GBuildingNode* building);
    void highlightPathTo(GBuildingNode* building);
    void playBuildingSound(GBuildingNode* building);
    void stopBuildingSound();
    static void setShownAndEnabled(ControlNode* control, bool flag);
    bool isPathHighlighted() const { return pathHighlighted; }
    s32 getPathHighlightTimer() const { return pathHighlightTimer; }
    void setPathHighlightTimer(s32 ms) { pathHighlightTimer = ms; }
    // The pointer left a control: a shown route fades after "HiglightImpendingTime".
    void startPathHighlightTimer();
    SoundCue* getPlayingCue() const { return playingCue; }
    bool onBuildingSoundDone(CEvent* event);
    bool onBuildingServed(CEvent* event);
    bool onBuildingCleaned(CEvent* event);
    bool onBuildingDestroyed(CEvent* event);

    // Bound nodes (children of the scene, not held).
    BaseNode* getGameMenu() const { return gameMenu; }
    BaseNode* getUpperPanel() const { return upperPanel; }
    BaseNode* getStartLevelButton() const { return startLevelButton; }
    BaseNode* getHintHolder() const { return hintHolder; }
    BaseNode* getGoldNode() const { return goldNode; }
    TextNode* getGoldIncomeText() const { return goldIncomeText; }
    BaseProgressBarNode* getGoldProgressBar() const { return goldProgressBar; }
    TextNode* getIncomeTableText() const { return incomeTableText; }
    GProgressBarWithSignNode* getAttackProgressBar() const { return attackProgressBar; }
    BaseNode* getTimeNode() const { return timeNode; }
    GProgressBarWithCheckpointsNode* getTimeProgressBar() const { return timeProgressBar; }
    BaseNode* getInventory() const { return inventory; }
    BaseNode* getBuildingHint() const { return buildingHint; }
    ButtonNode* getNextStageButton() const { return nextStageButton; }
    const Array<CheckBoxNode*>& getGoalCheckBoxes() const { return goalCheckBoxes; }
    TabSceneNode* getActionsTabScene() const { return actionsTabScene; }
    BaseNode* getActionsPage1() const { return actionsPage1; }
    TabSceneNode* getSelectBuildingGroupTabScene() const { return selectBuildingGroupTabScene; }
    BaseNode* getBuildGroupPage(u32 i) const { return i < 4 ? buildGroupPages[i] : nullptr; }
    ListNode* getBuildList(u32 i) const { return i < 4 ? buildLists[i] : nullptr; }
    BaseNode* getActionsPage2() const { return actionsPage2; }
    TabSceneNode* getResourcesTabScene() const { return resourcesTabScene; }
    BaseNode* getResourcesPage1() const { return resourcesPage1; }
    ListNode* getMaterialsList() const { return materialsList; }
    BaseNode* getResourcesPage2() const { return resourcesPage2; }
    ListNode* getWorkersList() const { return workersList; }
    GProgressBarWithSignNode* getWorkersProgressBar() const { return workersProgressBar; }
    BaseNode* getTab(u32 number) const;
    ControlNode* getProgressNode() const { return progressNode; }
    TextNode* getProgressHintText() const { return progressHintText; }
    ListNode* getBuyList() const { return buyList; }
    ListNode* getSellList() const { return sellList; }
    TextNode* getAmountText(u32 i) const { return i < 6 ? amountTexts[i] : nullptr; }

    // State.
    GGameLevelScene* getLevel() const { return levelScene; }
    GTabsConfig* getTabsConfig() const { return tabsConfig; }
    s32 getStartMode() const { return startMode; }
    bool isLevelStarted() const { return levelStarted; }
    bool isSceneActive() const { return sceneActive; }
    bool isNoTimeLimit() const { return noTimeLimit; }
    bool isTutorialOn() const { return tutorialOn; }
    bool isTimeOverPlayed() const { return timeOverPlayed; }
    bool isWorkersPurchasable() const { return workersPurchasable; }
    GGoalsController* getGoalsController() const { return goalsController; }
    BuildingDescription* getOfferedDescription() const { return offeredDescription; }
    GBuildingNode* getPreviewBuilding() const;
    // Whether the running objectives group has its own tutorial or message hint.
    bool hasGroupTutorial() const;
    NameId getMusicCue() const { return musicCue; }
    const StringW& getLevelFolder() const { return levelFolder; }
    s32 getResultCounter(u32 i) const { return i < 2 ? resultCounters[i] : 0; }
    void setResultCounter(u32 i, s32 value)
    {
        if (i < 2)
            resultCounters[i] = value;
    }

    // Stage events, the stage reset and the presses that reach into the level
    // (GamePlayStages.cpp).
    // 4098: keeps the time bar and the level's result for a reset of the stage.
    bool onStagePreStart(CEvent* event);
    bool onStageStart(CEvent* event);
    bool onStageCompleted(CEvent* event);
    bool onGroupCompleted(CEvent* event);
    bool onObjectiveActivated(CEvent* event);
    // The only box of the scene: the stage-reset confirmation.
    bool onMessageBoxClosed(CEvent* event) override;
    // Puts the stage back as it was when it started: time bar, result, goals and the level.
    void resetStage();
    // "ButtonReset": asks whether to reset the stage; the level pauses meanwhile.
    void askResetStage();
    // "AbortButton" on the selection; false when the building has nothing to abort.
    bool abortSelectedTask();
    // A press on an on-road location of the field.
    void pressOnRoadLocation(GOnRoadLocationNode* location);
    // The quest-item inventory, when the scene file has one.
    GInventoryNode* questInventory() const;
    void refreshInventory();
    void dropInventorySelection();
    // A window slot clicked: the selected item goes in, else the slot's item is marked.
    void pressWindowSlot(GWindowSlotNode* slot);
    bool isActionsAllowed() const { return actionsAllowed; }
    s32 getSavedResult() const { return savedResult; }
    const GProgressBarWithCheckpointsNode::CheckpointStateMap& getSavedCheckpoints() const
    {
        return savedCheckpoints;
    }

    // Order panel pages, list orders and the market (GamePlayOrders.cpp).
    // Event 4109: the page for the new selection.
    bool onSelectionChanged(CEvent* event);
    void selectionChanged(GBuildingNode* selection, GBuildingNode* previous);
    // Event 4119: the market's dirigible sets off, the produce pages follow the built building.
    bool onBuildingBuilt(CEvent* event);
    bool onTabSelected(CEvent* event) override;
    bool onListItemPressed(CEvent* event) override;
    bool onListItemHovered(CEvent* event) override;
    bool onListItemUnhovered(CEvent* event) override;
    // The active page again.
    void refreshOrderPanel();
    void refreshBuildingPage();
    void refreshMaterialsPage();
    void refreshMarketPage();
    // Every update on the market page: the trip bar follows the dirigible, and the whole page is
    // refreshed when it docks or sets off.
    void followMarketDirigible();
    // The destroy button, building info and items of a produce page; the tools already ordered or
    // held show "Present".
    void refreshProducePage(BaseNode* page, ListNode* list);
    // Ordered this stage, or held by the level.
    bool isQuestToolOwned(NameId button) const;
    QuestToolFlags& getQuestTools() { return questTools; }
    BuildingDescription* getPreviewDescription() const { return previewDescription; }

    // Tutorials and hint windows (GamePlayTutorial.cpp). Three slots, each holding one controller:
    // the level's own script, the objectives group's script or message, an on-road location's script.
    enum TutorialSlot : s32
    {
        LevelTutorialSlot = 0,
        GroupTutorialSlot = 1,
        HintSlot = 2,
    };
    GTutorialController* getTutorialController(TutorialSlot slot) const;
    // Takes the controller off every listener it was put on, stops and releases it; unless
    // keepPause, a level the script paused resumes.
    void stopTutorialController(TutorialSlot slot, bool keepPause);
    // An on-road location's script from the level folder, begun at once in place of any other.
    void startTutorial(const StringW& fileName, NameId entry) override;
    // A one-message hint in the group slot, only while no script runs.
    void startMessageTutorial(const StringW& text);
    // The objectives group's script, in place of the running ones; false when it brings none.
    bool startGroupTutorial(const StringW& fileName);
    bool onLocationTutorialRequest(CEvent* event);
    bool onWorkerEntered(CEvent* event);
    bool onOnRoadLocationBuilt(CEvent* event);
    GHintsNode* getHintsNode() const { return hintsNode; }
    bool isTutorialBegun() const { return tutorialBegun; }
    // The hidden copy of the "TutorialWindow" template under "Scene", made at the level's start.
    BaseNode* getTutorialWindow() const { return tutorialWindow.get(); }

    // The hint panels over the control the pointer rests on.
    void showOrderHint(BaseNode* anchor, const Map<NameId, s32>& cost, const StringW& title, s32 workers);
    void showCostHint(BaseNode* anchor, const Map<NameId, s32>& cost, const Map<NameId, s32>& second, s32 workers);
    void showBuildHint(BaseNode* anchor, GBuildingNode* building, BuildingDescription* description);
    void showOnRoadHint(GOnRoadLocationNode* location);
    void hideHints();
    // Hides the panels shown over the building (anchored at it or its template content); null
    // hides them whatever they show.
    void hideHintsFor(BaseNode* building);
    // "Highlight" on the costs the level lacks; the cost states again after the stock changed.
    void refreshHintCostStates();
    void applyHintCostStates();
    // The hint of a service button (repair, fire, load, destroy, clean) over the selection; false
    // for another control.
    bool showServiceHint(BaseNode* control);
    // The skip button of the hint window: tips off, or the question whether to skip the tutorial,
    // and on its confirming press the tutorial skipped; what the player chose is remembered.
    void pressSkipTutorial();
    // The question's declining button or Esc: the tutorial goes on where it was. False when no
    // question is up.
    bool declineSkipTutorial();

private:
    // Level start: the level's script from "Tutorial.xml" and the hint panels' links.
    void prepareLevelTutorial();
    // The start after the first click begins the level's and the group's scripts once.
    void beginTutorials();
    // Every update: closes the scripts that are over.
    void updateTutorialControllers(u32 elapsedMs);
    GTutorialController* makeTutorialController() const;
    // Puts the slot's controller in front of the scene, the level, its buildings and, when asked,
    // the order panel; each node once.
    void registerTutorial(TutorialSlot slot, bool withActionsTab, bool withAllPlaces);
    void addTutorialListener(TutorialSlot slot, BaseNode* node);
    // A script of the slot read from the level folder; false when the file does not open.
    bool startTutorialFile(TutorialSlot slot, const StringW& fileName);

    struct TutorialSlotState
    {
        GTutorialController* controller = nullptr; // one reference
        // The nodes it sits in front of, so that it leaves exactly those.
        Array<NodeWeakPtr<BaseNode>> listeners;
    };
    TutorialSlotState tutorialSlots[3];
    GHintsNode* hintsNode = nullptr; // a child of the scene
    NodeWeakPtr<BaseNode> tutorialWindow; // a child of "Scene"
    bool tutorialBegun = false;

private:
    void clearBindings();
    void chooseHintHolder();
    void layOutTimeBar();
    void updateTimeLimit();
    void pushInGameMenu();
    // An order button pressed with the level and its office in place; false lets the event on.
    bool pressOrderButton(BaseNode* control);
    void selectActionsPage(s32 page);

    BaseNode* gameMenu = nullptr;
    BaseNode* upperPanel = nullptr;
    BaseNode* startLevelButton = nullptr;
    BaseNode* hintHolder = nullptr;
    BaseNode* goldNode = nullptr;
    TextNode* goldIncomeText = nullptr;
    BaseProgressBarNode* goldProgressBar = nullptr;
    GProgressBarWithSignNode* attackProgressBar = nullptr;
    GProgressBarWithCheckpointsNode* timeProgressBar = nullptr;
    BaseNode* timeNode = nullptr;
    BaseNode* inventory = nullptr; // the quest-item inventory, when the file has one
    ButtonNode* nextStageButton = nullptr;
    Array<CheckBoxNode*> goalCheckBoxes;
    TabSceneNode* actionsTabScene = nullptr;
    TabSceneNode* selectBuildingGroupTabScene = nullptr;
    BaseNode* actionsPage2 = nullptr;
    TabSceneNode* resourcesTabScene = nullptr;
    BaseNode* buildGroupPages[4] = {};
    ListNode* buildLists[4] = {};
    BaseNode* actionsPage1 = nullptr;
    BaseNode* resourcesPage1 = nullptr;
    ListNode* materialsList = nullptr;
    BaseNode* buildingHint = nullptr; // the order buttons' cost hint, when the file has one
    BaseNode* resourcesPage2 = nullptr;
    ListNode* workersList = nullptr;
    bool workersPurchasable = false;
    BaseNode* tab3 = nullptr;
    ControlNode* progressNode = nullptr;
    TextNode* progressHintText = nullptr;
    BaseNode* tab4 = nullptr;
    BaseNode* tab5 = nullptr;
    BaseNode* tab6 = nullptr;
    ListNode* buyList = nullptr;
    ListNode* sellList = nullptr;
    // Materials, gold, guests, stone, crystal, food.
    TextNode* amountTexts[6] = {};
    TextNode* incomeTableText = nullptr;
    GProgressBarWithSignNode* workersProgressBar = nullptr;

    GTabsConfig* tabsConfig = nullptr;     // one reference
    GGoalsController* goalsController = nullptr; // one reference
    GGameLevelScene* levelScene = nullptr; // one reference
    s32 soundCheckTimer = 1;
    bool levelStarted = false;
    NameId musicCue;
    bool musicReplayed = false;
    bool sceneActive = false;
    s32 startMode = 0;
    bool noTimeLimit;
    bool tutorialOn = false;
    bool tipsOn = false;
    StringW levelFolder;
    s32 resultCounters[2] = {0, 0};
    bool timeOverPlayed = false;
    bool groupHintStarted = false;
    bool actionsAllowed = true;
    bool introVideoFirst = false;
    // The upgrade on offer while the pointer rests on its button (held by the configuration).
    BuildingDescription* offeredDescription = nullptr;
    NodeWeakPtr<GBuildingNode> previewBuilding;
    // Building information panel and build lists.
    bool pathHighlighted = false;
    s32 pathHighlightTimer = 0;
    // The market page last showed the dirigible's trip rather than its offers.
    bool marketShowsTrip = false;
    SoundCue* playingCue = nullptr; // one reference
    // A unique upgrade is previewed: the building page keeps the panel that shows it.
    bool upgradeOffered = false;

    // Order panel state.
    // An item press of a list becomes its pressed item: the last item hovered, kept with its list.
    void pressHoveredListItem(BaseNode* control);
    QuestToolFlags questTools;
    s32 listItemIndex = -1;
    NodeWeakPtr<BaseNode> listItemList;
    BuildingDescription* previewDescription = nullptr; // held by the configuration
    // The time bar and the level's result as the stage started.
    GProgressBarWithCheckpointsNode::CheckpointStateMap savedCheckpoints;
    s32 savedResult = 0;
};
