// GGamePlayScene: identity, event wiring, the binding of the interface nodes, level start and the
// arrival on the scene.
#include "game/gameplay/GamePlayScene.h"

#include "engine/app/Application.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/content/Profile.h"
#include "engine/content/TextDictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/BaseProgressBarNode.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/CheckBoxNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeEvents.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/objectives/GoalsController.h"
#include "game/objectives/HintsNode.h"
#include "game/objectives/Objective.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameNames.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/TabsConfig.h"
#include "game/world/GameLevelScene.h"
#include "game/world/InventoryNode.h"
#include "game/world/ObjectiveEvents.h"

namespace
{
// Type ids of the hint and inventory nodes, bound by id until their classes are built.
constexpr s32 kBaseHintsNodeType = 2029;
constexpr s32 kInventoryNodeType = 2033;

// Pairs an event type id with a thunk that calls the member handler Method on a T, so the map
// below can hold handlers of any class.
template <class T, bool (T::*Method)(CEvent*)> EventMapEntry entry(u32 typeId)
{
    return EventMapEntry{typeId, &callEventMethod<T, Method>};
}

// The direct child of the name when it is of the class; else null.
template <class T> T* childOf(const BaseNode* parent, const char* name)
{
    // A null parent gives null, so lookups can be chained (childOf(childOf(...))) without a check
    // at each step; the search goes one level deep only.
    return parent ? nodeCast<T>(parent->findChild(NameId(name), 1)) : nullptr;
}

// Like childOf, but checks the class by its type id through isKindOf, for the nodes bound by id
// above.
BaseNode* childOfKind(const BaseNode* parent, const char* name, s32 typeId)
{
    BaseNode* node = parent ? parent->findChild(NameId(name), 1) : nullptr;
    return node && node->isKindOf(typeId) ? node : nullptr;
}

// Takes the child by position; a null parent or an index at or past the child count gives null.
BaseNode* childAt(const BaseNode* parent, u32 index)
{
    return parent && index < parent->getChildCount() ? parent->getChildren()[index] : nullptr;
}

// The page is found by name, e.g. number 3 looks for a direct child "Tab3".
BaseNode* tabPage(const BaseNode* tabs, s32 number)
{
    return tabs ? tabs->findChild(NameId(String("Tab") + String(number)), 1) : nullptr;
}

void logLine(const StringW& text)
{
    CLogger::getInstance()->log(text, 3);
}

// The level's goals from a second reading of its configuration document; null, with a log line,
// when the document does not open or names no stage.
RefPtr<GLevelObjective> readLevelObjective(IFileSystem& files, const StringW& path, GGameLevelScene* level)
{
    // The configuration is opened again with a fresh reader, so the objective reads the document
    // from its start rather than where the level configuration stopped.
    RefPtr<IXMLReader> document(files.createXMLReader(path));
    if (!document)
    {
        logLine(StringW(u"Unable to find configuration for the level: ") + path);
        return RefPtr<GLevelObjective>();
    }
    RefPtr<GLevelObjective> objective(new GLevelObjective());
    objective->setLevelScene(level);
    objective->readXML(document.get());
    if (objective->hasStages())
        return objective;
    logLine(StringW(u"No stages in the configuration for the level: ") + path);
    return RefPtr<GLevelObjective>();
}
} // namespace

// noTimeLimit is fixed here as the opposite of heroic mode; the time bar's and the start button's
// states are chosen from it later.
GGamePlayScene::GGamePlayScene(const ContentRef& ref, BaseNode* parentNode, BaseNode* manager)
    : GSceneClass(ref, parentNode, manager), noTimeLimit(!isHeroicMode())
{
    // Game events posted to the scene reach its event map.
    setEventMask(getEventMask() | EVENT_CATEGORY_GAME);
    updateObject->setInterval(kUpdateInterval);
    // One scene per level: the content manager never caches it.
    flags = ContentSharing::Uncached;
}

// The order matters: controllers stop with keepPause set, the overlay is emptied and detached
// before the level is dropped so it no longer shows it, and each held reference (tabs, goals,
// level) is dropped once.
GGamePlayScene::~GGamePlayScene()
{
    for (TutorialSlot slot : {LevelTutorialSlot, GroupTutorialSlot, HintSlot})
        stopTutorialController(slot, true);
    if (tabsConfig)
        tabsConfig->drop();
    if (goalsController)
        goalsController->drop();
    GGameApplication* game = GGameApplication::getInstance();
    SceneManager* overlay = game ? game->getOverlaySceneManager() : nullptr;
    if (overlay && levelScene)
    {
        // The overlay is emptied only when a level was attached, since only startLevel puts one in
        // it.
        overlay->replaceScenes(nullptr);
        if (overlay->getParent())
            overlay->getParent()->removeChild(overlay);
    }
    if (levelScene)
        levelScene->drop();
    // A looping building cue would otherwise play on over the next screen.
    stopBuildingSound();
    stopSoundCue(NameId("AlmostEnd"));
}

const EventMap& GGamePlayScene::getEventMap()
{
    using S = GGamePlayScene;
    // Built once and chained to the base scene's map; each entry maps a game event's type id to a
    // handler, and 4112/4132 and 4131/4133 each share one handler.
    static const EventMap map = buildEventMap(&GBaseSceneNode::getEventMap(),
                                              {
                                                  entry<S, &S::onLevelObjectivesComplete>(4096),
                                                  entry<S, &S::onStagePreStart>(4098),
                                                  entry<S, &S::onStageStart>(4099),
                                                  entry<S, &S::onStageCompleted>(4101),
                                                  entry<S, &S::onGroupActivated>(4102),
                                                  entry<S, &S::onGroupCompleted>(4103),
                                                  entry<S, &S::onObjectiveActivated>(4104),
                                                  entry<S, &S::onFinalStage>(4106),
                                                  entry<S, &S::onOfficeIncome>(4108),
                                                  entry<S, &S::onSelectionChanged>(4109),
                                                  entry<S, &S::onNothing>(4110),
                                                  entry<S, &S::onLevelChanged>(4111),
                                                  entry<S, &S::onWorkersTrained>(4113),
                                                  entry<S, &S::onWorkerEntered>(4114),
                                                  entry<S, &S::onLocationTutorialRequest>(4115),
                                                  entry<S, &S::onOnRoadLocationBuilt>(4120),
                                                  entry<S, &S::onBuildingBuilt>(4119),
                                                  entry<S, &S::onResourcesAdded>(4127),
                                                  // The selected building's panels and cue.
                                                  entry<S, &S::onBuildingSoundDone>(4112),
                                                  entry<S, &S::onBuildingSoundDone>(4132),
                                                  entry<S, &S::onBuildingServed>(4131),
                                                  entry<S, &S::onBuildingServed>(4133),
                                                  entry<S, &S::onBuildingCleaned>(4134),
                                                  entry<S, &S::onBuildingDestroyed>(4137),
                                              });
    return map;
}

bool GGamePlayScene::onEvent(CEvent* event)
{
    // Finds the handler for the event's type in this map (falling back to the base map) and
    // dispatches to it.
    return dispatchEvent(event, findEventHandler(getEventMap(), event));
}

BaseNode* GGamePlayScene::getTab(u32 number) const
{
    // Only tabs 3 to 6 are bound; any other number gives null.
    switch (number)
    {
    case 3:
        return tab3;
    case 4:
        return tab4;
    case 5:
        return tab5;
    case 6:
        return tab6;
    default:
        return nullptr;
    }
}

void GGamePlayScene::clearBindings()
{
    // Every bound pointer is reset first, so a second binding never keeps a node from an earlier
    // lookup that the new tree lacks; the goals controller is left to bindInterfaceNodes.
    gameMenu = upperPanel = startLevelButton = hintHolder = goldNode = timeNode = inventory = nullptr;
    goldIncomeText = incomeTableText = progressHintText = nullptr;
    goldProgressBar = nullptr;
    attackProgressBar = workersProgressBar = nullptr;
    timeProgressBar = nullptr;
    nextStageButton = nullptr;
    actionsTabScene = selectBuildingGroupTabScene = resourcesTabScene = nullptr;
    actionsPage1 = actionsPage2 = resourcesPage1 = resourcesPage2 = buildingHint = nullptr;
    tab3 = tab4 = tab5 = tab6 = nullptr;
    materialsList = workersList = buyList = sellList = nullptr;
    progressNode = nullptr;
    for (u32 i = 0; i < 4; ++i)
    {
        buildGroupPages[i] = nullptr;
        buildLists[i] = nullptr;
    }
    for (TextNode*& amount : amountTexts)
        amount = nullptr;
    // Without this a rebind would append the same boxes a second time.
    goalCheckBoxes.clear();
}

void GGamePlayScene::bindInterfaceNodes()
{
    // Everything hangs off "Scene"/"GameMenu": without the menu every binding stays null and no
    // hint holder is chosen.
    clearBindings();
    BaseNode* stage = findChild(NameId("Scene"), 1);
    gameMenu = stage ? stage->findChild(NameId("GameMenu"), 1) : nullptr;
    if (!gameMenu)
        return;
    nextStageButton = childOf<ButtonNode>(gameMenu, "NextStageButton");
    upperPanel = childOf<BaseNode>(gameMenu, "UpperPanel");
    startLevelButton = childOf<BaseNode>(gameMenu, "StartLevelButton");
    buildingHint = childOfKind(gameMenu, "BuildingHint", kBaseHintsNodeType);

    // A missing upper panel leaves its children null, since childOf accepts a null parent.
    goldNode = childOf<BaseNode>(upperPanel, "GoldNode");
    inventory = childOfKind(upperPanel, "Inventory", kInventoryNodeType);
    goldIncomeText = childOf<TextNode>(goldNode, "IncomeText");
    goldProgressBar = childOf<BaseProgressBarNode>(goldNode, "ProgressBar");
    // The path is GoldNode, GoldBurstController, IncomeTable, Clipper, IncomeText; any missing
    // step leaves incomeTableText null.
    BaseNode* table = childOf<BaseNode>(childOf<BaseNode>(goldNode, "GoldBurstController"), "IncomeTable");
    incomeTableText = childOf<TextNode>(childOf<BaseNode>(table, "Clipper"), "IncomeText");

    attackProgressBar = childOf<GProgressBarWithSignNode>(upperPanel, "AttackProgressBar");
    timeNode = childOf<BaseNode>(upperPanel, "TimeNode");
    timeProgressBar = childOf<GProgressBarWithCheckpointsNode>(timeNode, "TimeProgressBar");
    // The same state is set again on the first arrival on the scene.
    if (timeProgressBar)
        timeProgressBar->setStateRecursive(NameId(noTimeLimit ? "WithoutTime" : "WithTime"), nullptr, 1);

    const char* amounts[] = {"MaterialsAmountText", "GoldAmountText",    "GuestsText",
                             "StoneAmountText",     "CrystalAmountText", "FoodAmountText"};
    // Index i of amountTexts follows this order: 0 materials, 1 gold, 2 guests, 3 stone, 4
    // crystal, 5 food.
    for (u32 i = 0; i < 6; ++i)
        amountTexts[i] = childOf<TextNode>(upperPanel, amounts[i]);

    actionsTabScene = childOf<TabSceneNode>(gameMenu, "ActionsTabScene");
    if (actionsTabScene)
    {
        // The goals list keeps in step with the objectives through the scene's events.
        if (goalsController)
            goalsController->drop();
        // Each binding replaces the controller, dropping the reference the scene held on the
        // previous one.
        goalsController = new GGoalsController(this);
        goalsController->bindPanel(actionsTabScene);
        // The pages are taken by position: build lists first, resources second.
        actionsPage1 = childAt(actionsTabScene, 0);
        selectBuildingGroupTabScene = childOf<TabSceneNode>(actionsPage1, "SelectBuildingGroupTabScene");
        const char* lists[] = {"ApartmentBuildList", "CommercialBuildList", "ServiceBuildList", "MunicipalBuildList"};
        // Pages and list names are paired by index (page 0 with "ApartmentBuildList" and so on);
        // the loop does nothing without the group tab scene, and a missing page leaves its list
        // null.
        for (u32 i = 0; selectBuildingGroupTabScene && i < 4; ++i)
        {
            buildGroupPages[i] = childAt(selectBuildingGroupTabScene, i);
            buildLists[i] = childOf<ListNode>(buildGroupPages[i], lists[i]);
        }
        actionsPage2 = childAt(actionsTabScene, 1);
        resourcesTabScene = childOf<TabSceneNode>(actionsPage2, "ResourcesTabScene");
        if (resourcesTabScene)
        {
            resourcesPage1 = childAt(resourcesTabScene, 0);
            materialsList = childOf<ListNode>(resourcesPage1, "MaterialsList");
            resourcesPage2 = childAt(resourcesTabScene, 1);
            workersList = childOf<ListNode>(resourcesPage2, "WorkersList");
            // At binding the workers list is shown and the workers bar hidden.
            if (workersList)
                workersList->setVisible(true);
            workersProgressBar = childOf<GProgressBarWithSignNode>(resourcesPage2, "ProgressBar");
            if (workersProgressBar)
                workersProgressBar->setVisible(false);
        }
        // Tabs 3 to 6 are found by name ("Tab3".."Tab6"), unlike the first two pages, which are
        // taken by position.
        tab3 = tabPage(actionsTabScene, 3);
        progressNode = childOf<ControlNode>(tab3, "ProgressNode");
        progressHintText = childOf<TextNode>(progressNode, "HintText");
        tab4 = tabPage(actionsTabScene, 4);
        if (BaseNode* goals = childOf<BaseNode>(tab4, "GoalsNode"))
        {
            // Only the first check box of each line counts.
            for (BaseNode* line : goals->getChildren())
                for (BaseNode* part : line->getChildren())
                    if (CheckBoxNode* box = nodeCast<CheckBoxNode>(part))
                    {
                        // Each box starts hidden and the scene handles its events after it; lines
                        // without a box add nothing, so index i of goalCheckBoxes is the i-th line
                        // that has one.
                        box->setVisible(false);
                        box->addPostHandler(this);
                        goalCheckBoxes.append(box);
                        break;
                    }
        }
        tab5 = tabPage(actionsTabScene, 5);
        tab6 = tabPage(actionsTabScene, 6);
        buyList = childOf<ListNode>(tab6, "BuyList");
        sellList = childOf<ListNode>(tab6, "SellList");
    }
    // Called last, once gameMenu is known.
    chooseHintHolder();
}

void GGamePlayScene::chooseHintHolder()
{
    if (!gameMenu)
        return;
    const CPropertySet* player = getSelectedPlayer();
    // No selected player counts as the narrow holder.
    const bool wide = player && player->getBool(SettingKey::AutoWideMode);
    hintHolder = gameMenu->findChild(NameId(wide ? "HintHolderWide" : "HintHolder"), 1);
    // The hints node gets the holder even when the lookup found nothing.
    if (hintsNode)
        hintsNode->setHintsHolder(hintHolder);
}

bool GGamePlayScene::onVideoDriverCreated(CEvent* event)
{
    // The base handling runs first; the holder is chosen again because the wide-mode setting may
    // have changed.
    GBaseSceneNode::onVideoDriverCreated(event);
    chooseHintHolder();
    return false;
}

bool GGamePlayScene::decideTutorial(bool tutorialOn, s32 tutorialLevel, s32 levelIndex, bool developer)
{
    // Example: on, last shown for level 5, player at index 6: true; at index 5: false unless
    // developer; switched off: false even for the developer.
    return tutorialOn && (developer || tutorialLevel < levelIndex);
}

bool GGamePlayScene::startLevel(const StringW& folder, GGameLevelScene* level)
{
    // Every check and document read below comes before the level is grabbed, so a refused level is
    // never attached.
    if (folder.empty() || !level)
        return false;
    BaseNode* stage = findChild(NameId("Scene"), 1);
    GGameApplication* game = GGameApplication::getInstance();
    CProfile* player = getSelectedPlayer();
    IFileSystem* files = game && game->getApplication() ? game->getApplication()->getFileSystem() : nullptr;
    if (!stage || !game || !game->getOverlaySceneManager() || !player || !files)
        return false;
    // The folder is joined as it is, so it must end with its separator: "levels/3/" gives
    // "levels/3/LevelConfiguration.xml".
    const StringW configPath = folder + StringW(u"LevelConfiguration.xml");
    RefPtr<IXMLReader> reader(files->createXMLReader(configPath));
    if (!reader)
    {
        logLine(StringW(u"Unable to find configuration for the level: ") + configPath);
        return false;
    }
    levelFolder = folder;
    RefPtr<GLevelConfig> config(new GLevelConfig());
    ReadLevelConfig(*config, *reader);
    // The reading stops at the end tag "Level"; a document that ends before it lost whatever came
    // after the cut, goals included, and is refused as a missing one is.
    if (reader->isCutShort())
    {
        logLine(StringW(u"Configuration for the level is cut short: ") + configPath);
        return false;
    }
    // Releases the reader before the same file is opened again by readLevelObjective.
    reader = nullptr;
    // The goals are read before the level is touched: a document without them is refused as a
    // missing one is, so that an empty file never counts as a level won.
    RefPtr<GLevelObjective> objective = readLevelObjective(*files, configPath, level);
    if (!objective)
        return false;

    RefPtr<IXMLReader> tabsReader(files->createXMLReader(StringW(u"scenes/TabsConfiguration.xml")));
    if (!tabsReader)
    {
        logLine(StringW(u"Unable to load tabs configuration."));
        return false;
    }
    if (tabsConfig)
        tabsConfig->drop();
    tabsConfig = new GTabsConfig();
    tabsConfig->read(*tabsReader);
    tabsReader = nullptr;

    // Grabbed before the old one is dropped, so passing the level already attached never frees it
    // in between.
    level->grab();
    if (levelScene)
        levelScene->drop();
    levelScene = level;

    // The profile's settings decide whether the tutorial runs; see decideTutorial.
    tutorialOn = decideTutorial(player->getBool(SettingKey::ShowTutorialOn), player->getInt(SettingKey::ShowTutorialLevel),
                                player->getInt(SettingKey::LevelIndex), isDeveloperMode());
    tipsOn = player->getBool(SettingKey::ShowTipsOn);

    if (timeNode)
        timeNode->setVisible(config->clockShown);
    // A hidden copy of the tutorial window in the scene, made once.
    if (!tutorialWindow)
    {
        SceneManager* scenes = game->getSceneManager();
        TemplateCollectionNode* templates = scenes ? scenes->getTemplateCollection() : nullptr;
        BaseNode* windowTemplate = templates ? templates->getTemplate(GameNames::TutorialWindow) : nullptr;
        if (BaseNode* window = windowTemplate ? windowTemplate->clone(stage, stage->getSceneManager()) : nullptr)
        {
            window->setVisible(false);
            const Vector3 at = window->getPosition();
            // Only the depth changes, to -1400; x and y stay as the template placed them.
            window->setPosition(Vector3(at.x, at.y, -1400.0f));
            if (BaseNode* skip = window->findChild(GameNames::SkipTutorialButton, 1))
                skip->setVisible(false);
            tutorialWindow.assign(window);
        }
    }

    SceneManager* overlay = game->getOverlaySceneManager();
    // The level goes into the overlay first; its configurations are set after, then the templates
    // are reapplied down the level's tree before walkability is refreshed and the level unpaused.
    overlay->replaceScenes(level);
    level->setObjectsConfig(game->getObjectsConfig());
    level->setLevelConfig(config.get());
    // The level's nodes take their templates again now that the level has its configurations.
    RefPtr<CReapplyTemplateEvent> reapply(new CReapplyTemplateEvent(level->getSceneManager()));
    level->deliverEvent(DELIVER_DOWN_THEN_HANDLE, reapply.get());
    level->refreshWalkability();
    level->setPaused(false);
    // The quest-item inventory shows this level's items.
    if (GInventoryNode* items = questInventory())
    {
        items->setLevelScene(level);
        items->refresh();
    }

    // The objective gets the level's scheduler before the level takes it, and the level tutorial
    // is prepared only after the objective is in place.
    objective->setScheduler(level->getScheduler());
    level->setLevelObjective(objective.get());
    prepareLevelTutorial();

    if (startLevelButton)
    {
        CTextDictionary* dictionary = CServiceRegistry::getInstance()->getDictionary();
        TextNode* number = nodeCast<TextNode>(startLevelButton->findChild(NameId("TextLevel"), -1));
        if (number && dictionary)
            number->setText(dictionary->format(StringW(u"%GamePlay_LEVEL%"), StringW(level->getLevelNumber())));
        startLevelButton->setStateRecursive(NameId(noTimeLimit ? "TimeOff" : "TimeOn"), nullptr, -1);
        // Hidden when the intro video plays first, since then no first click is awaited.
        startLevelButton->setVisible(!introVideoFirst);
    }
    return true;
}

Array<f32> GGamePlayScene::timeBarShares(const Array<s32>& groupTimes)
{
    // Summed in 64 bits so that many large group times cannot overflow.
    s64 sum = 0;
    for (s32 time : groupTimes)
        sum += time;
    Array<f32> shares;
    // Groups of no time at all would divide 0 by 0: no checkpoints then.
    if (sum <= 0)
        return shares;
    for (s32 time : groupTimes)
        shares.append(f32(f64(time) / f64(sum)));
    return shares;
}

void GGamePlayScene::layOutTimeBar()
{
    // Needs the bar, a level and its configuration; otherwise the bar is left as it was.
    if (!timeProgressBar || !levelScene || !levelScene->getLevelConfig())
        return;
    const Array<s32>& times = getObjectiveGroupTimes();
    s64 sum = 0;
    for (s32 time : times)
        sum += time;
    timeProgressBar->setMinValue(0.0f);
    // The bar runs from 0 to the total of the group times, a sum not above 0 giving a maximum of
    // 0.
    timeProgressBar->setMaxValue(f32(sum > 0 ? sum : 0));
    timeProgressBar->clearCheckpoints();
    // The old checkpoints are cleared before the shares are pushed, and rebuildCheckpoints is
    // called only after all are in.
    for (f32 share : timeBarShares(times))
        timeProgressBar->getCheckpointPositions().push_back(share);
    timeProgressBar->rebuildCheckpoints();
    timeProgressBar->setValue(0.0f);
}

bool GGamePlayScene::onSceneChanged(CEvent* event)
{
    if (GBaseSceneNode::onSceneChanged(event))
        return true;
    // Any scene change clears sceneActive; only the end of a transition onto this scene sets it
    // again.
    sceneActive = false;
    const CSceneChangedEvent* changed = eventCast<CSceneChangedEvent>(event);
    if (!changed)
        return false;
    if (changed->newScene == this)
    {
        pauseSoundGroup(false, 2);
        pauseSoundGroup(false, 3);
        stopSoundCue(NameId("MenuMusic"));
        GGameApplication* game = GGameApplication::getInstance();
        const GGlobalConfig* global = game ? game->getGlobalConfig() : nullptr;
        const s32 setting = global && levelScene ? global->getLevelSettingIndex(levelScene->getLevelNumber()) : 0;
        // The music follows the level's setting index from the global configuration, e.g. 2 gives
        // "GameMusicSetting2"; without the configuration or a level it is "GameMusicSetting0".
        musicCue = NameId(String("GameMusicSetting") + String(setting));
        playSoundCueIfIdle(musicCue);
        // The first arrival: a return from the menu above finds the level in place.
        SceneManager* overlay = game ? game->getOverlaySceneManager() : nullptr;
        BaseNode* stage = findChild(NameId("Scene"), 1);
        // A forward arrival with the overlay not yet under "Scene" is the first one: the overlay
        // is inserted and the build lists, tab 3, time bar and inventory are set up; a backward
        // return only reapplies the level's smoke areas.
        if (changed->forward && overlay && stage && overlay->getParent() != stage)
        {
            stage->insertChildAfter(overlay, nullptr);
            if (levelScene)
            {
                levelScene->setSceneLinks(overlay, levelScene);
                // Only now has the level an owner whose scheduler runs its hook.
                levelScene->attachHookToOwner();
            }
            musicReplayed = false;
            fillBuildLists();
            showServeArea(nullptr);
            if (actionsTabScene)
                actionsTabScene->selectTab(3, false);
            layOutTimeBar();
            refreshInventory();
            if (timeProgressBar)
                timeProgressBar->setStateRecursive(NameId(noTimeLimit ? "WithoutTime" : "WithTime"), nullptr, 1);
        }
        else if (!changed->forward && levelScene)
            levelScene->applySmokeAreas();
        // Every arrival refreshes the panels at once with a zero-length update and a level-changed
        // pass with no event.
        update(0);
        onLevelChanged(nullptr);
        return true;
    }
    // On leaving, the level stops updating and sound groups 2 and 3 pause; the event is not
    // consumed.
    if (changed->oldScene == this)
    {
        // Nothing stays carried while the screen is away.
        dropInventorySelection();
        if (levelScene)
            levelScene->setUpdatesEnabled(false);
        pauseSoundGroup(true, 2);
        pauseSoundGroup(true, 3);
    }
    return false;
}

bool GGamePlayScene::onSceneTransitionEnd(CEvent* event)
{
    if (GBaseSceneNode::onSceneTransitionEnd(event))
        return true;
    const CSceneTransitionEndEvent* ended = eventCast<CSceneTransitionEndEvent>(event);
    if (!ended)
        return false;
    if (ended->newScene == this)
    {
        sceneActive = true;
        // keepOld sets startMode to 2 when the intro video plays first, else 1.
        if (ended->keepOld)
        {
            startMode = introVideoFirst ? 2 : 1;
            if (levelScene)
                levelScene->showObjectiveOnRoadGroups();
        }
        if (levelScene)
            levelScene->setUpdatesEnabled(true);
        return true;
    }
    if (ended->oldScene == this)
    {
        if (levelScene)
            levelScene->setUpdatesEnabled(false);
        // Only group 2 is paused here; leaving through onSceneChanged pauses group 3 as well.
        pauseSoundGroup(true, 2);
    }
    return false;
}

s32 GGamePlayScene::getLevelNumber() const
{
    return levelScene ? levelScene->getLevelNumber() : 0;
}

bool GGamePlayScene::onGroupActivated(CEvent* event)
{
    const GGroupActivatedEvent* activated = eventCast<GGroupActivatedEvent>(event);
    // An event of another type is consumed without effect.
    if (!activated)
        return true;
    timeOverPlayed = false;
    workersPurchasable = activated->workers;
    // The attack bar restarts only for a group whose bonus timer runs, ranging from 0 to the
    // group's time limit.
    if (attackProgressBar && levelScene && activated->bonusTimerRunning)
    {
        attackProgressBar->setState(NameId("Start"), nullptr, NameId());
        attackProgressBar->setMaxValue(f32(levelScene->getCurrentGroup().timeLimit));
        attackProgressBar->setMinValue(0.0f);
        attackProgressBar->setValue(0.0f);
    }
    // The event counts as handled only when the group brings no tutorial of its own.
    return !startGroupTutorial(activated->tutorialFile);
}
