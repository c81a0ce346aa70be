// GGamePlayScene's tutorials and hint windows: the three controller slots (the level's script, the
// objectives group's script or message, an on-road location's script), how each is started,
// driven and stopped, and the hint panels over the controls the pointer rests on.
#include "game/gameplay/GamePlayScene.h"

#include "engine/app/Application.h"
#include "engine/content/Profile.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XMLReader.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/property/PropertyValues.h"
#include "engine/scene/SceneManager.h"
#include "game/objectives/HintsNode.h"
#include "game/objectives/TutorialController.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/ObjectiveEvents.h"

namespace
{
// A text property of a node; empty when the node has none of that name.
bool boolProperty(BaseNode* node, const char* name)
{
    const PropertyRef value = node->getPropertyByName(name);
    // True only when the property exists and its value reads as true; a missing property gives
    // false.
    return value && getBoolValue(value.get());
}

// A location's tutorial flags; an idle location has shown everything.
struct LocationTutorial
{
    StringW firstFile;
    StringW file;
    // Both flags are overwritten by locationTutorial, which reads them from the location.
    bool firstShown = true;
    bool shown = true;
};

LocationTutorial locationTutorial(GOnRoadLocationNode* location)
{
    LocationTutorial tutorial;
    tutorial.firstFile = location->getFirstTutorialFileName();
    tutorial.file = location->getTutorialFileName();
    tutorial.firstShown = location->isFirstTutorialShown();
    tutorial.shown = location->isTutorialShown();
    return tutorial;
}

void resumePausedLevel(GGameLevelScene* level)
{
    // Only a paused level is sent the resume event, so a running level gets nothing.
    if (!level || !level->isPaused())
        return;
    GPauseRequestEvent* resume = new GPauseRequestEvent(false);
    level->onEvent(resume);
    resume->drop();
}

NameId descriptionName(const GBuildingNode* building)
{
    // An empty NameId is returned when the building has no description.
    return building->getDescription() ? building->getDescription()->name : NameId();
}
} // namespace

GTutorialController* GGamePlayScene::getTutorialController(TutorialSlot slot) const
{
    // Slots outside 0..2 yield null rather than indexing past the three slots.
    return slot >= 0 && slot < 3 ? tutorialSlots[slot].controller : nullptr;
}

bool GGamePlayScene::hasGroupTutorial() const
{
    // True while the group slot holds a controller, whether that came from a file or from
    // startMessageTutorial.
    return tutorialSlots[GroupTutorialSlot].controller != nullptr;
}

GTutorialController* GGamePlayScene::makeTutorialController() const
{
    // Every controller is built on the "Scene" child and the scene manager's template collection.
    // It returns null when either is missing, so callers must check.
    BaseNode* stage = findChild(NameId("Scene"), 1);
    GGameApplication* game = GGameApplication::getInstance();
    SceneManager* scenes = game ? game->getSceneManager() : nullptr;
    if (!stage || !scenes)
        return nullptr;
    return new GTutorialController(stage, scenes->getTemplateCollection(), levelScene);
}

void GGamePlayScene::addTutorialListener(TutorialSlot slot, BaseNode* node)
{
    // The slot is not range-checked here, so callers pass one of the three named slots.
    TutorialSlotState& state = tutorialSlots[slot];
    if (!node || !state.controller)
        return;
    // A node that appears in two of the level's lists sees the script once.
    for (const NodeWeakPtr<BaseNode>& known : state.listeners)
        if (known.get() == node)
            return;
    // The controller is added as a pre-handler, and a weak pointer is kept so
    // stopTutorialController can remove it later. A node destroyed in the meantime reads as null
    // there and is skipped.
    node->addPreHandler(state.controller);
    state.listeners.append(NodeWeakPtr<BaseNode>(node));
}

// The scene itself always listens, and everything else needs a level. With withAllPlaces false,
// every building listens. With it true, only visible, enabled active buildings listen, plus the
// building places and each on-road group's locations. Only the level slot passes true.
void GGamePlayScene::registerTutorial(TutorialSlot slot, bool withActionsTab, bool withAllPlaces)
{
    addTutorialListener(slot, this);
    if (!levelScene)
        return;
    addTutorialListener(slot, levelScene);
    if (withActionsTab)
        addTutorialListener(slot, actionsTabScene);
    if (!withAllPlaces)
    {
        for (GBuildingNode* building : levelScene->getAllBuildings())
            addTutorialListener(slot, building);
        return;
    }
    for (GBuildingNode* building : levelScene->getActiveBuildings())
        if (building->isVisible() && building->isEnabled())
            addTutorialListener(slot, building);
    for (GOnRoadLocationNode* place : levelScene->getBuildingPlaces())
        addTutorialListener(slot, place);
    for (const auto& group : levelScene->getOnRoadGroups())
        for (GOnRoadLocationNode* location : group.value)
            addTutorialListener(slot, location);
}

void GGamePlayScene::stopTutorialController(TutorialSlot slot, bool keepPause)
{
    if (slot < 0 || slot >= 3 || !tutorialSlots[slot].controller)
        return;
    TutorialSlotState& state = tutorialSlots[slot];
    // The slot's listeners are detached and the slot is emptied before stop() and drop(). A call
    // made while stopping therefore finds the slot empty.
    GTutorialController* controller = state.controller;
    for (const NodeWeakPtr<BaseNode>& node : state.listeners)
        if (BaseNode* listener = node.get())
            listener->removePreHandler(controller);
    state.listeners.clear();
    state.controller = nullptr;
    controller->stop();
    // Releases the reference taken when makeTutorialController created the controller with new.
    controller->drop();
    // The script paused the level: it resumes with the script's end.
    if (!keepPause)
        resumePausedLevel(levelScene);
}

bool GGamePlayScene::startTutorialFile(TutorialSlot slot, const StringW& fileName)
{
    GGameApplication* game = GGameApplication::getInstance();
    IFileSystem* files = game && game->getApplication() ? game->getApplication()->getFileSystem() : nullptr;
    if (!files || !findChild(NameId("Scene"), 1))
        return false;
    // The script is opened before anything is stopped, so a missing file leaves the running
    // scripts untouched.
    RefPtr<IXMLReader> reader(files->createXMLReader(levelFolder + fileName));
    if (!reader)
        return false;
    // One script at a time: the new one takes the place of the others.
    if (slot == HintSlot)
    {
        // These stops use keepPause false, so a level paused by an old script resumes before the
        // new one starts.
        stopTutorialController(LevelTutorialSlot, false);
        stopTutorialController(GroupTutorialSlot, false);
        stopTutorialController(HintSlot, false);
    }
    else
        stopTutorialController(LevelTutorialSlot, false);
    GTutorialController* controller = makeTutorialController();
    // When no controller can be made, the other slots stay stopped and the slot stays empty.
    if (!controller)
        return false;
    tutorialSlots[slot].controller = controller;
    controller->start(reader.get(), levelScene);
    controller->skipAndArrowShown = true;
    controller->speechEnabled = true;
    controller->autoAdvance = true;
    controller->setSkipEnabled(false);
    controller->setSkipText(StringW());
    return true;
}

void GGamePlayScene::startTutorial(const StringW& fileName, NameId entry)
{
    // Nothing happens without both a file name and an entry state, or when the file cannot be
    // opened.
    if (fileName.empty() || entry.isEmpty() || !startTutorialFile(HintSlot, fileName))
        return;
    GTutorialController* controller = tutorialSlots[HintSlot].controller;
    // The entry becomes the controller's quest character state before registration and begin.
    controller->questCharacterState = entry;
    // The script is registered with the actions tab and with every building, begins at once, and
    // pauses sound group 2.
    registerTutorial(HintSlot, true, false);
    controller->begin(0);
    pauseSoundGroup(true, 2);
}

bool GGamePlayScene::startGroupTutorial(const StringW& fileName)
{
    // Both stops happen before the name is checked, so an empty name only clears the hint and
    // group scripts and returns false.
    stopTutorialController(HintSlot, false);
    stopTutorialController(GroupTutorialSlot, false);
    // The level's own script keeps running unless the group brings one of its own: the first
    // group is activated right at the level's start.
    if (fileName.empty() || !startTutorialFile(GroupTutorialSlot, fileName))
        return false;
    registerTutorial(GroupTutorialSlot, false, false);
    // When levelStarted is false, the controller is left unbegun; beginTutorials begins the group
    // slot once.
    if (levelStarted)
        tutorialSlots[GroupTutorialSlot].controller->begin(0);
    return true;
}

void GGamePlayScene::startMessageTutorial(const StringW& text)
{
    // A message starts only when no slot holds a controller, so it never interrupts a script.
    for (const TutorialSlotState& state : tutorialSlots)
        if (state.controller)
            return;
    GTutorialController* controller = makeTutorialController();
    if (!controller)
        return;
    // The message occupies the group slot even though no file is behind it.
    tutorialSlots[GroupTutorialSlot].controller = controller;
    controller->startMessage(text, levelScene);
    controller->skipAndArrowShown = true;
    controller->speechEnabled = true;
    controller->autoAdvance = true;
    GGameApplication* game = GGameApplication::getInstance();
    // The quest character state comes from the global config when one is available.
    if (const GGlobalConfig* global = game ? game->getGlobalConfig() : nullptr)
        controller->questCharacterState = global->questObjectiveHint;
    controller->setSkipEnabled(false);
    controller->setSkipText(StringW());
    registerTutorial(GroupTutorialSlot, false, false);
    if (levelStarted)
        controller->begin(0);
}

void GGamePlayScene::prepareLevelTutorial()
{
    // The hint panels work against this level.
    if (!hintsNode)
    {
        // The hints node is created only once; later calls only relink the panels.
        hintsNode = new GHintsNode(ContentRef(), this, getSceneManager());
        hintsNode->drop();
        hintsNode->setName(NameId("HintsNode"));
        hintsNode->setVisible(false);
    }
    // Links are set before the tutorial check, so the hint panels work even when the tutorial and
    // tips are off.
    hintsNode->setLinks(levelScene, hintHolder);
    if (GBaseHintsNode* panel = nodeCast<GBaseHintsNode>(buildingHint))
        panel->setLinks(levelScene, hintHolder);

    // With both the tutorial and tips off, no level script is loaded.
    if (!tutorialOn && !tipsOn)
        return;
    GGameApplication* game = GGameApplication::getInstance();
    IFileSystem* files = game && game->getApplication() ? game->getApplication()->getFileSystem() : nullptr;
    // A level without a script runs without tutorial and tips.
    RefPtr<IXMLReader> reader(files ? files->createXMLReader(levelFolder + StringW(u"Tutorial.xml")) : nullptr);
    if (!reader)
        return;
    // Any earlier level script is stopped with keepPause true, leaving the level's pause as it is.
    stopTutorialController(LevelTutorialSlot, true);
    GTutorialController* controller = makeTutorialController();
    if (!controller)
        return;
    tutorialSlots[LevelTutorialSlot].controller = controller;
    controller->start(reader.get(), levelScene);
    controller->speechEnabled = true;
    controller->autoAdvance = true;
    // One script serves both the tutorial and the tips, and each part is switched off by its own
    // setting.
    controller->setTutorialOff(!tutorialOn);
    controller->setTipsOff(!tipsOn);
    registerTutorial(LevelTutorialSlot, true, true);
}

void GGamePlayScene::beginTutorials()
{
    // Runs once; later calls return here without beginning anything again.
    if (tutorialBegun)
        return;
    tutorialBegun = true;
    if (GTutorialController* controller = tutorialSlots[LevelTutorialSlot].controller)
        controller->begin(0);
    if (GTutorialController* controller = tutorialSlots[GroupTutorialSlot].controller)
        controller->begin(0);
}

void GGamePlayScene::updateTutorialControllers(u32 elapsedMs)
{
    // Slots update in a fixed order: level, group, then hint.
    for (TutorialSlot slot : {LevelTutorialSlot, GroupTutorialSlot, HintSlot})
    {
        // Held through its step: a step may end the level, whose end stops every slot.
        RefPtr<GTutorialController> controller =
            RefPtr<GTutorialController>::shared(tutorialSlots[slot].controller);
        // Skips the slot when it is empty, when update returns true (the script is still running),
        // or when the step itself replaced or cleared the slot. Only a script that finished on its
        // own is stopped below.
        if (!controller || controller->update(elapsedMs) ||
            tutorialSlots[slot].controller != controller.get())
            continue;
        stopTutorialController(slot, false);
        // The group's time counts again.
        if (slot == GroupTutorialSlot && levelScene)
            levelScene->setTimeHeldByHint(false);
    }
}

bool GGamePlayScene::onLocationTutorialRequest(CEvent* event)
{
    const GLocationTutorialRequestEvent* request = eventCast<GLocationTutorialRequestEvent>(event);
    GOnRoadLocationNode* location = request ? nodeCast<GOnRoadLocationNode>(request->node) : nullptr;
    // Returns true even when nothing starts, so the request counts as handled.
    if (!location)
        return true;
    const LocationTutorial tutorial = locationTutorial(location);
    // A request starts only the first script; the second comes from onWorkerEntered.
    if (!tutorial.firstShown && !tutorial.firstFile.empty())
        startTutorial(tutorial.firstFile, descriptionName(location));
    return true;
}

bool GGamePlayScene::onWorkerEntered(CEvent* event)
{
    const GWorkerEnteredEvent* entered = eventCast<GWorkerEnteredEvent>(event);
    if (!entered || !entered->building || !levelScene)
        return true;
    // A worker entering the major office collects the completed sets and refreshes the inventory,
    // with no script.
    if (entered->building == levelScene->getMajorOffice())
    {
        levelScene->getMajorOffice()->collectCompletedSets();
        refreshInventory();
        return true;
    }
    GOnRoadLocationNode* location = nodeCast<GOnRoadLocationNode>(entered->building);
    const GLevelConfig* config = levelScene->getLevelConfig();
    // Only the level's own player character brings a location's script.
    if (!location || !location->hasTutorial() || !entered->worker || !config ||
        entered->worker->getTemplateName() != config->playerCharacter)
        return true;
    const LocationTutorial tutorial = locationTutorial(location);
    // The first script wins. For example, when the first script has been shown but the second has
    // not, the second file starts.
    if (!tutorial.firstShown && !tutorial.firstFile.empty())
        startTutorial(tutorial.firstFile, descriptionName(location));
    else if (!tutorial.shown && !tutorial.file.empty())
        startTutorial(tutorial.file, descriptionName(location));
    return true;
}

bool GGamePlayScene::onOnRoadLocationBuilt(CEvent* event)
{
    const GOnRoadLocationBuiltEvent* built = eventCast<GOnRoadLocationBuiltEvent>(event);
    BaseNode* location = built ? built->location : nullptr;
    if (!location)
        return false;
    // A built location leaves the listener list of every slot, so no running script reaches it any
    // longer.
    for (TutorialSlotState& state : tutorialSlots)
    {
        if (!state.controller)
            continue;
        for (u32 i = 0; i < state.listeners.getSize(); ++i)
            if (state.listeners[i].get() == location)
            {
                location->removePreHandler(state.controller);
                state.listeners.erase(i);
                // Stopping at the first match is enough, since addTutorialListener keeps at most
                // one entry per node in each slot.
                break;
            }
    }
    return false;
}

// The hint panels.

namespace
{
// Whether the panel is shown over the building: its anchor is the building or a node under it (the
// template content, whose parent is the building, counts).
bool anchoredAt(const GBaseHintsNode* panel, const BaseNode* building)
{
    // Walks from the anchor through its parents up to the root.
    for (const BaseNode* node = panel->getAnchor(); node; node = node->getParent())
        if (node == building)
            return true;
    return false;
}
} // namespace

void GGamePlayScene::hideHints()
{
    hideHintsFor(nullptr);
}

void GGamePlayScene::hideHintsFor(BaseNode* building)
{
    // A null building hides both panels unconditionally.
    if (hintsNode && (!building || anchoredAt(hintsNode, building)))
        hintsNode->hide();
    GBaseHintsNode* panel = nodeCast<GBaseHintsNode>(buildingHint);
    if (panel && (!building || anchoredAt(panel, building)))
        panel->hide();
}

void GGamePlayScene::refreshHintCostStates()
{
    if (hintsNode)
        hintsNode->refreshCostStates();
    if (GBaseHintsNode* panel = nodeCast<GBaseHintsNode>(buildingHint))
        panel->refreshCostStates();
}

namespace
{
// The cost with the workers under the level's worker name.
Map<NameId, s32> costWithWorkers(const Map<NameId, s32>& cost, GGameLevelScene* level, s32 workers)
{
    // Works on a copy, so the caller's map is unchanged. Workers are added under the level's
    // worker name only when there is an office and the count is positive. For example, cost {wood:
    // 3} with workers 2 becomes {wood: 3, worker name: 2}.
    Map<NameId, s32> shown = cost;
    GMajorOfficeNode* office = level ? level->getMajorOffice() : nullptr;
    if (office && workers > 0)
        shown[office->getLevelWorkerName()] = workers;
    return shown;
}
} // namespace

void GGamePlayScene::showOrderHint(BaseNode* anchor, const Map<NameId, s32>& cost, const StringW& title, s32 workers)
{
    GBaseHintsNode* panel = nodeCast<GBaseHintsNode>(buildingHint);
    // No order hint is shown while a hint-slot script runs. It also needs hintsNode, even though
    // it draws on buildingHint.
    if (!hintsNode || tutorialSlots[HintSlot].controller || !panel)
        return;
    panel->showItems(anchor, costWithWorkers(cost, levelScene, workers), Map<NameId, s32>());
    panel->setTitle(title);
}

void GGamePlayScene::showCostHint(BaseNode* anchor, const Map<NameId, s32>& cost, const Map<NameId, s32>& second,
                                  s32 workers)
{
    if (!hintsNode || tutorialSlots[HintSlot].controller)
        return;
    // The second map is passed through unchanged, without workers added.
    hintsNode->showItems(anchor, costWithWorkers(cost, levelScene, workers), second);
}

void GGamePlayScene::showBuildHint(BaseNode* anchor, GBuildingNode* building, BuildingDescription* description)
{
    GBaseHintsNode* panel = nodeCast<GBaseHintsNode>(buildingHint);
    // Unlike the other hint calls, this one does not check for a running hint-slot script.
    if (!panel || !anchor || !building || !description)
        return;
    panel->showItems(anchor,
                     costWithWorkers(building->getBuildCost(description), levelScene,
                                     building->getBuildWorkers(description)),
                     Map<NameId, s32>());
    panel->fillForBuilding(building, description);
}

void GGamePlayScene::showOnRoadHint(GOnRoadLocationNode* location)
{
    if (!hintsNode || tutorialSlots[HintSlot].controller || !location)
        return;
    Map<NameId, s32> cost = location->getBuildCost();
    // Pick-ups show only their cost and stock. Other locations add each required worker kind,
    // overwriting any cost entry with the same key.
    if (!boolProperty(location, "IsPickUp"))
        for (const auto& kind : location->getBuildWorkerRequirement())
            cost[kind.key] = kind.value;
    // The anchor is searched in this order: "HintOrigin" under the location, then under its
    // template root, then the template root itself, then the location.
    static const NameId origin("HintOrigin");
    BaseNode* anchor = location->findChild(origin, 1);
    ControlNode* content = location->getTemplateRoot();
    if (!anchor && content)
        anchor = content->findChild(origin, 1);
    if (!anchor)
        anchor = content ? static_cast<BaseNode*>(content) : location;
    hintsNode->showItems(anchor, cost, location->getStock());
}

void GGamePlayScene::applyHintCostStates()
{
    if (hintsNode)
        hintsNode->applyCostStates();
    if (GBaseHintsNode* panel = nodeCast<GBaseHintsNode>(buildingHint))
        panel->applyCostStates();
}

bool GGamePlayScene::showServiceHint(BaseNode* control)
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    BuildingDescription* description = selected ? selected->getDescription() : nullptr;
    const NameId name = control->getName();
    // These two controls return true without showing any hint.
    if (name == NameId("UniqUpgradeButton") || name == NameId("SkipTutorialButton"))
        return true;
    // Other controls need a selected building with a description; false means the control got no
    // hint here.
    if (!selected || !description)
        return false;
    // Destroy and clean share the destroy cost, description and workers.
    if (name == NameId("RepairButton"))
        showOrderHint(control, selected->getRepairCost(), description->repair.description, selected->getRepairWorkers());
    else if (name == NameId("FireButton"))
        showOrderHint(control, selected->getPutOutFireCost(), description->putOutFire.description,
                      selected->getPutOutFireWorkers());
    else if (name == NameId("NeedLoadButton"))
        showOrderHint(control, selected->getLoadCost(), description->load.description, selected->getLoadWorkers());
    else if (name == NameId("DestroyButton") || name == NameId("CleanButton"))
        showOrderHint(control, selected->getDestroyCost(), description->destroy.description,
                      selected->getDestroyWorkers());
    else
        return false;
    return true;
}

void GGamePlayScene::pressSkipTutorial()
{
    // Only the level's script is affected, while the level's modifiers are cleared in every case.
    if (GTutorialController* controller = tutorialSlots[LevelTutorialSlot].controller)
    {
        CProfile* player = getSelectedPlayer();
        // There are three cases. When the skip question is showing, the press confirms the skip
        // and turns the tutorial off in the profile. When the current step is a tip, the tips are
        // turned off. Otherwise skip() only raises the question.
        if (controller->isSkipMessageShown())
        {
            controller->skip();
            if (player)
                player->setBool(SettingKey::ShowTutorialOn, false);
        }
        else if (controller->isCurrentStepTip())
        {
            controller->setTipsOff(true);
            if (player)
                player->setBool(SettingKey::ShowTipsOn, false);
        }
        else
        {
            // The first press only asks: the player may still decline, and nothing changes
            // until the answer.
            controller->skip();
            return;
        }
        // The profile is saved and the level resumed only after a confirmed skip or after the tips
        // are turned off.
        if (player)
            player->save();
        resumePausedLevel(levelScene);
    }
    if (levelScene)
        levelScene->clearModifiers();
}

bool GGamePlayScene::declineSkipTutorial()
{
    GTutorialController* controller = tutorialSlots[LevelTutorialSlot].controller;
    // Returns false when there is no level script or no pending skip question, leaving the press
    // unhandled.
    if (!controller || !controller->isSkipMessageShown())
        return false;
    controller->cancelSkip();
    return true;
}
