// GGamePlayScene and the level's stages: the stage and group events of the objectives, the reset
// of a stage after the player confirms it, and the presses that act on the level's field (the
// abort of a running order and the on-road locations).
#include "game/gameplay/GamePlayScene.h"

#include "engine/core/Logger.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/ListNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/scene/SceneEvents.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/objectives/GoalsController.h"
#include "game/objectives/HintsNode.h"
#include "game/shell/BuildingDescription.h"
#include "game/shell/CursorNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameSound.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/LevelEvents.h"
#include "game/world/ObjectiveEvents.h"
#include "game/world/ServeAreas.h"

namespace
{
// Margin used when a bonus group ends: the group counts as in time only when at least this much of
// its time is left. For example, timeMs 5000 and elapsed 4950 leave 50 ms, which is under 100, so
// the bar gets "EndFail".
constexpr s32 kEndMarginMs = 100;

// Offers a new event to the level and releases it; true when the level handled it.
bool offerToLevel(GGameLevelScene* level, CEvent* event)
{
    // The event is dropped whether or not a level exists, so the caller's newly created event is
    // always released.
    const bool handled = level && level->onEvent(event);
    event->drop();
    return handled;
}
} // namespace

// Snapshots the checkpoints and result counter 1 so that resetStage can restore them. Counter 0
// restarts at zero and counts only the groups this stage passes in time. It returns false, leaving
// the event unhandled.
bool GGamePlayScene::onStagePreStart(CEvent*)
{
    if (timeProgressBar)
        savedCheckpoints = timeProgressBar->saveCheckpoints();
    savedResult = resultCounters[1];
    resultCounters[0] = 0;
    // Each quest tool may be ordered once again in the new stage.
    questTools.reset();
    return false;
}

bool GGamePlayScene::onStageStart(CEvent* event)
{
    const GStageStartEvent* stage = eventCast<GStageStartEvent>(event);
    if (!stage)
        return false;
    // Player actions are allowed during the stage only when the stage permits destroying
    // buildings.
    actionsAllowed = stage->canDestroyBuilding;
    if (gameMenu)
        gameMenu->setStateRecursive(NameId("StageStart"), nullptr, 1);
    return false;
}

bool GGamePlayScene::onStageCompleted(CEvent*)
{
    stopSoundCue(NameId("TimeOver"), 500);
    // Once the stage is completed, actions are allowed whatever the stage's flag was, and actions
    // tab 3 is selected.
    actionsAllowed = true;
    if (actionsTabScene)
        actionsTabScene->selectTab(3, false);
    return false;
}

bool GGamePlayScene::onGroupCompleted(CEvent* event)
{
    const GGroupCompletedEvent* group = eventCast<GGroupCompletedEvent>(event);
    if (!group)
        return false;
    if (levelScene)
    {
        // The time the current group has used, compared against the group's timeMs below.
        const s32 elapsed = levelScene->getCurrentGroup().elapsed;
        const GLevelConfig* config = levelScene->getLevelConfig();
        if (!group->bonusTimerRunning && timeProgressBar)
        {
            // A bonus group has no checkpoint: its index is -1.
            const u32 index = group->groupTimeIndex >= 0 ? u32(group->groupTimeIndex) : ~0u;
            // A group fails only when it runs over time while the clock is shown. With the clock
            // hidden, an overrun still counts as passed. For example, timeMs 30000 and elapsed
            // 31000 fail with clockShown, and pass without it.
            if (elapsed > group->timeMs && config && config->clockShown)
                timeProgressBar->setCheckpointFailed(index);
            else
            {
                // Counter 1 is the running total and is restored from savedResult on a reset.
                // Counter 0 counts only this stage and is compared in onObjectiveActivated.
                ++resultCounters[1];
                ++resultCounters[0];
                timeProgressBar->setCheckpointPassed(index);
                timeProgressBar->setValue(f32(levelScene->getCurrentGroup().bonusTime));
            }
        }
        else if (group->bonusTimerRunning && attackProgressBar)
        {
            // Both operands are widened to 64 bits before subtracting, so an overrun gives a
            // negative remainder and lands in "EndFail".
            const bool inTime = s64(group->timeMs) - s64(elapsed) >= kEndMarginMs;
            attackProgressBar->setState(NameId(inTime ? "End" : "EndFail"), nullptr, NameId());
        }
    }
    // Cleared at every group end, even when no level scene exists.
    groupHintStarted = false;
    return false;
}

bool GGamePlayScene::onObjectiveActivated(CEvent* event)
{
    const GObjectiveActivatedEvent* activated = eventCast<GObjectiveActivatedEvent>(event);
    // Only the user's stage-complete objective is acted on here; every other activation returns
    // false at once.
    if (!activated || activated->nameId != GGameLevelScene::nameUserStageCompleteObjective())
        return false;
    // The next-stage button and the applause appear only when objectives remain after this one.
    if (nextStageButton && levelScene && !levelScene->isOnLastObjective())
    {
        nextStageButton->setState(NameId("Show"), nullptr, NameId());
        GMajorOfficeNode* office = levelScene->getMajorOffice();
        if (office && levelScene->nextStageHasOtherOffice(-1))
            office->updateQuestCharacter();
        playSoundCue(NameId("Applause"));
    }
    if (gameMenu)
    {
        // "StagePreEnd" is always applied first, and "NoGoldPassage" is layered on after it when
        // the in-time count falls short.
        gameMenu->setStateRecursive(NameId("StagePreEnd"), nullptr, 1);
        // Some group of the stage missed its time.
        if (levelScene && resultCounters[0] != levelScene->getCurrentGroup().remainingObjectives)
            gameMenu->setStateRecursive(NameId("NoGoldPassage"), nullptr, 1);
    }
    return false;
}

// Asks for confirmation of a stage reset. Button 0 ("%Yes%") is the answer onMessageBoxClosed
// treats as confirmed. Sound groups 2 and 3 and the level are paused while the box is open, and
// onMessageBoxClosed resumes them.
void GGamePlayScene::askResetStage()
{
    Array<StringW> buttons;
    buttons.append(StringW(u"%Yes%"));
    buttons.append(StringW(u"%No%"));
    showMessageBox(NameId("MessageBox2Buttons"), buttons, StringW(),
                   StringW(u"%ResetStageConfirmationRemoveProgress%"));
    pauseSoundGroup(true, 2);
    pauseSoundGroup(true, 3);
    if (levelScene)
    {
        GPauseRequestEvent* pause = new GPauseRequestEvent(true);
        // The pause goes to the level first, and to its parent only when the level does not handle
        // it. It is dropped in both cases.
        if (!levelScene->onEvent(pause) && levelScene->getParent())
            levelScene->getParent()->onEvent(pause);
        pause->drop();
    }
}

bool GGamePlayScene::onMessageBoxClosed(CEvent* event)
{
    // When the base class handles the close, the method returns at once, before the sound groups
    // and the level are resumed.
    if (GBaseSceneNode::onMessageBoxClosed(event))
        return true;
    pauseSoundGroup(false, 2);
    pauseSoundGroup(false, 3);
    if (levelScene)
        offerToLevel(levelScene, new GPauseRequestEvent(false));
    const CMessageBoxClosedEvent* closed = eventCast<CMessageBoxClosedEvent>(event);
    // Result 0 is the first button, "%Yes%"; any other answer only resumes play.
    if (closed && closed->result == 0)
        resetStage();
    return true;
}

// Stops all three tutorial slots with keepPause true, then restores counter 1 and the checkpoints
// from the onStagePreStart snapshot. It also resets the upper panel's children to their default
// states, clears the goals, restores the level's initial state and hides the next-stage button.
void GGamePlayScene::resetStage()
{
    stopTutorialController(HintSlot, true);
    stopTutorialController(GroupTutorialSlot, true);
    stopTutorialController(LevelTutorialSlot, true);
    stopBuildingSound();
    resultCounters[1] = savedResult;
    if (upperPanel)
        for (BaseNode* child : upperPanel->getChildren())
            child->setState(child->getDefaultState(), nullptr, NameId());
    dropInventorySelection();
    if (timeProgressBar)
        timeProgressBar->restoreCheckpoints(savedCheckpoints);
    if (goalsController)
        goalsController->clearItems();
    if (levelScene)
        levelScene->restoreInitialState();
    if (nextStageButton)
        nextStageButton->setState(NameId("Hide"), nullptr, NameId());
    GGameApplication* game = GGameApplication::getInstance();
    if (GCursorNode* cursor = game ? game->getCursor() : nullptr)
        cursor->setDefaultCursor();
}

bool GGamePlayScene::abortSelectedTask()
{
    GBuildingNode* selected = levelScene ? levelScene->getSelectedBuilding() : nullptr;
    if (!selected)
        return false;
    const s32 state = selected->getActionState();
    // Only action states 1 and 4 through 7 can be aborted. For example, state 3 or 8 returns false
    // and changes nothing.
    if (state != 1 && (state < 4 || state > 7))
        return false;
    stopBuildingSound();
    selected->finishTask();
    BuildingDescription* description = selected->getDescription();
    // Icons are refreshed for the description's level, or for level 0 when the building has none.
    selected->updateIcons(description ? description->level : 0, false);
    selected->setPreviewDescription(nullptr);
    if (GBuildingNode* preview = previewBuilding.get())
        preview->showLevelPreview(nullptr);
    // Any building preview is cleared, so a later selection starts without one.
    previewBuilding.assign(nullptr);
    previewDescription = nullptr;
    if (!description)
    {
        refreshOrderPanel();
        return true;
    }
    // The page is chosen from the state after the abort. An idle building (0 or 8) without problem
    // 1 or 2 gets its own page: a market gets page 5, a lumber mill or smithy gets page 1 with
    // resources tab 0, and others get page 2. States 1, 2, 5 and 6, or idle with a problem, get
    // page 2. Any other state keeps the current page.
    if (description->kind == BuildingKind_Commercial || description->kind == BuildingKind_Produce)
    {
        const s32 after = selected->getActionState();
        const s32 problem = selected->getProblem();
        if ((after == 0 || after == 8) && problem != 1 && problem != 2)
        {
            if (isMarket(selected))
                selectActionsPage(5);
            else if (isLumberMill(selected) || isSmithy(selected))
            {
                selectActionsPage(1);
                if (resourcesTabScene)
                    resourcesTabScene->selectTab(0, true);
            }
            else
                selectActionsPage(2);
        }
        else if (after == 0 || after == 8 || after == 1 || after == 2 || after == 5 || after == 6)
            selectActionsPage(2);
    }
    if (description->level == 0)
    {
        // An aborted build leaves a place: its page follows as for a new selection.
        GSelectionChangedEvent* changed = new GSelectionChangedEvent(selected, selected);
        onEvent(changed);
        changed->drop();
    }
    // Income is restarted for the building, and the scene is told the level changed, with no
    // event.
    startIncomeTask(levelScene, selected);
    onLevelChanged(nullptr);
    return true;
}

void GGamePlayScene::pressOnRoadLocation(GOnRoadLocationNode* location)
{
    if (!levelScene || !location)
        return;
    // A pick-up that does not spawn resources hands its stock to the level on the first press that
    // finds any positive count.
    if (location->getIsPickUp() && !location->getSpawnResource())
    {
        // Copied once, so the same amounts are added to the level and taken from the location.
        const Map<NameId, s32> items = location->getStock();
        bool any = false;
        for (const auto& item : items)
            any = any || item.value > 0;
        if (any)
        {
            levelScene->addResources(items);
            location->takeItems(items);
            return;
        }
    }
    // Past the pick-up case, only a location in state 1 reacts to a press.
    if (location->getLocationState() != 1)
        return;
    location->playStateSound(NameId());
    if (location->hasTutorial())
    {
        location->orderQuick(this, levelScene);
        return;
    }
    const Map<NameId, s32> cost = location->getBuildCost();
    const bool affordable = levelScene->hasResources(cost);
    // An unreachable location shows the path and is locked, but the press goes on. The cost check
    // follows, and a build can still be ordered.
    if (!location->isReachable())
    {
        levelScene->showImpendingPath(location->getArrivalPoint());
        location->setLockState();
    }
    if (!affordable)
    {
        location->setLockState();
        showMissingResources(cost);
        return;
    }
    GMajorOfficeNode* office = levelScene->getMajorOffice();
    // The build is ordered only when the major office has the required workers. Without an office
    // or enough workers, the location is locked and the hint costs are refreshed.
    if (office && office->hasWorkers(location->getBuildWorkerRequirement()))
    {
        // The cost hint over the location is out of date once its build is under way.
        if (location->orderBuild(false))
            hideHintsFor(location);
    }
    else
    {
        location->setLockState();
        if (hintsNode)
            hintsNode->refreshCostStates();
    }
}
