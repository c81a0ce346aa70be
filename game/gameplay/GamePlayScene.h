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

class BaseProgressBarNode;
class BuildingDescription;
class GBuildingNode;
class ButtonNode;
class CheckBoxNode;
class ControlNode;
class GGameLevelScene;
class GGoalsController;
class GOnRoadLocationNode;
class GLevelConfig;
class GProgressBarWithCheckpointsNode;
class GProgressBarWithSignNode;
class GTabsConfig;
class ListNode;
class TabSceneNode;
class TextNode;

class GGamePlayScene : public GSceneClass<GGamePlayScene, GAME_TYPE_GAME_PLAY_SCENE>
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
    // Whether the running objectives group has its own tutorial; none until tutorials are built.
    bool hasGroupTutorial() const { return false; }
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
    // Idle here until the build-list and order-panel code joins this scene; the arrival, the
    // update and the panel refresh call them.
    void fillBuildLists() {}
    void refreshOrderPanel() {}
    void refreshBuildingPage() {}
    void refreshWorkerOffers() {}
    Array<GBuildingNode*> showServeArea(GBuildingNode*) { return Array<GBuildingNode*>(); }
    bool isActionsAllowed() const { return actionsAllowed; }
    s32 getSavedResult() const { return savedResult; }
    const GProgressBarWithCheckpointsNode::CheckpointStateMap& getSavedCheckpoints() const
    {
        return savedCheckpoints;
    }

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
    // The time bar and the level's result as the stage started.
    GProgressBarWithCheckpointsNode::CheckpointStateMap savedCheckpoints;
    s32 savedResult = 0;
};
