// GGamePlayScene while the level runs: the update step with the start after the first click and
// the time limit, the keys, the panel refresh, and the level's end with its result in the profile.
#include "game/gameplay/GamePlayScene.h"

#include "engine/app/Application.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Profile.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/scene/ControlEvents.h"
#include "engine/scene/SceneManager.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameHooks.h"
#include "game/shell/GameSettings.h"
#include "game/shell/GameSound.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/LevelCompletedScene.h"
#include "game/shell/LevelConfig.h"
#include "game/shell/RequestEvents.h"
#include "game/shell/RequestList.h"
#include "game/shell/VideoScene.h"
#include "game/world/BuildingNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/InventoryNode.h"
#include "game/world/LevelEvents.h"
#include "game/world/ObjectiveEvents.h"

namespace
{
constexpr u32 kKeyEscape = 27;
constexpr s32 kWarningMs = 10000;
constexpr s32 kMusicReplayMs = 2000;
constexpr s32 kSoundCheckMs = 250;

// The last answer of the dialogue check, one for the whole program: it outlives the scene.
bool dialoguePlaying = false;

// The time limit and the rank both depend on this flag. With no level or no config, the clock
// counts as off.
bool clockOn(const GGameLevelScene* level)
{
    return level && level->getLevelConfig() && level->getLevelConfig()->clockShown;
}

void timeOver()
{
    stopSoundCue(NameId("AlmostEnd"));
    playSoundCue(NameId("TimeOver"));
}

RefPtr<BaseNode> loadScene(const char16_t* path)
{
    GGameApplication* game = GGameApplication::getInstance();
    CContentManager* contents = game ? game->getContentManager() : nullptr;
    // A null content manager gives an empty pointer, and each caller checks for that before
    // pushing a scene.
    return RefPtr<BaseNode>(contents ? loadSceneNode(contents, StringW(path), false) : nullptr);
}
} // namespace

bool GGamePlayScene::update(u32 elapsedMs)
{
    GBaseSceneNode::update(elapsedMs);
    const SceneManager* manager = nodeCast<SceneManager>(getSceneManager());
    // While another scene, such as the menu, is on top, the base update still runs, but the level,
    // timers and sound check stand still.
    if (manager && manager->getActiveScene() != this)
        return true;
    // The music cue is retried once, after 2000 ms of scene time, and only if it is idle.
    if (sceneTime >= kMusicReplayMs && !musicReplayed)
    {
        playSoundCueIfIdle(musicCue);
        musicReplayed = true;
    }
    if (actionsTabScene && actionsTabScene->getActiveTabIndex() == 5)
        followMarketDirigible();
    // The inventory follows the changed stock.
    if (levelScene && levelScene->isStockChanged())
    {
        levelScene->setStockChanged(false);
        refreshInventory();
    }

    // The start is done once: each random-event request is started, advanced by 300 ms and then
    // held suspended. After that the level is recalculated, the objective is activated and
    // startMode is reset to 0.
    if (startMode == 2)
    {
        levelStarted = true;
        if (levelScene)
        {
            if (const GLevelConfig* config = levelScene->getLevelConfig())
                for (GRequest* request : config->getRandomEvents().getRequests())
                {
                    request->start(levelScene, getScheduler());
                    request->update(300);
                    // Held until the player's first click on the field or a control.
                    request->setSuspended(true);
                }
            levelScene->recalculate();
            levelScene->activateObjective();
        }
        beginTutorials();
        startMode = 0;
        return true;
    }
    // Any other nonzero startMode keeps the level waiting, so the time limit and timers below do
    // not run.
    if (startMode != 0)
        return true;

    if (levelScene)
    {
        updateTimeLimit();
        // A running order moves its bar on the building page.
        GBuildingNode* selected = levelScene->getSelectedBuilding();
        // Action states 0 and 8 are skipped. Any other state refreshes the building page on every
        // frame.
        if (selected && selected->getActionState() != 0 && selected->getActionState() != 8)
            refreshBuildingPage();
        GMajorOfficeNode* office = levelScene->getMajorOffice();
        if (office && office->getHireTimer() >= 0)
        {
            refreshWorkerOffers();
            if (workersProgressBar)
                workersProgressBar->setValue(f32(s64(office->getHireTotal()) - s64(office->getHireTimer())));
        }
    }
    updateTutorialControllers(elapsedMs);
    // The route to an unreachable building fades once the pointer has left it for a while.
    if (pathHighlighted && pathHighlightTimer > 0)
    {
        pathHighlightTimer -= s32(elapsedMs);
        if (pathHighlightTimer <= 0)
            highlightPathTo(nullptr);
    }

    // Every 250 ms, group 3 is polled. The sound settings are reapplied only when the answer
    // differs from the last one stored in dialoguePlaying.
    if (soundCheckTimer > 0)
    {
        soundCheckTimer -= s32(elapsedMs);
        if (soundCheckTimer <= 0)
        {
            soundCheckTimer = kSoundCheckMs;
            const bool playing = isSoundGroupPlaying(3);
            GGameApplication* game = GGameApplication::getInstance();
            if (playing != dialoguePlaying && game)
                game->applySoundSettings(playing);
            dialoguePlaying = playing;
        }
    }
    return true;
}

void GGamePlayScene::startPathHighlightTimer()
{
    GGameApplication* game = GGameApplication::getInstance();
    const GGlobalConfig* global = game ? game->getGlobalConfig() : nullptr;
    // The timer is only armed from zero, so pointer moves while a countdown runs do not restart
    // it. The length comes from the global config's higlightImpendingTime.
    if (pathHighlighted && pathHighlightTimer == 0 && global)
        pathHighlightTimer = global->higlightImpendingTime;
}

void GGamePlayScene::updateTimeLimit()
{
    if (!timeProgressBar || !clockOn(levelScene))
        return;
    const ObjectivesGroupState& group = levelScene->getCurrentGroup();
    const s32 elapsed = group.elapsed;
    const s32 limit = group.timeLimit;
    // In a time-limited group, the attack bar follows the elapsed time up to the limit. Past the
    // limit, or without that bar, the time-over cue plays once, guarded by timeOverPlayed.
    if (group.timeLimited)
    {
        if (attackProgressBar && elapsed <= limit)
            attackProgressBar->setValue(f32(elapsed));
        else if (!timeOverPlayed)
        {
            timeOverPlayed = true;
            timeOver();
        }
        return;
    }
    // A negative group index becomes ~0u when it is passed to the checkpoint calls.
    const u32 index = group.groupIndex >= 0 ? u32(group.groupIndex) : ~0u;
    if (isDeveloperMode())
        timeProgressBar->setCheckpointTime(index, elapsed / 1000);
    if (elapsed < limit)
        timeProgressBar->setValue(f32(group.bonusTime));
    else if (!timeOverPlayed)
    {
        timeOverPlayed = true;
        timeOver();
    }
    // s64: a limit near the int range must not wrap into a warning.
    if (s64(limit) - s64(elapsed) < kWarningMs && !timeProgressBar->isCheckpointDone(index))
    {
        timeProgressBar->setCheckpointFlashing(index);
        if (!groupHintStarted && !group.hint.empty())
        {
            startMessageTutorial(group.hint);
            groupHintStarted = true;
        }
    }
}

void GGamePlayScene::pushInGameMenu()
{
    pushSceneFile(StringW(u"scenes/InGameMenuScene.qscn"), false, navFrom(), navTo());
}

bool GGamePlayScene::onKeyUp(CEvent* event)
{
    // The base scene handles keys first. Esc works in any mode, while the keys after it work only
    // in developer mode.
    if (GBaseSceneNode::onKeyUp(event))
        return true;
    const CKeyUpEvent* key = eventCast<CKeyUpEvent>(event);
    if (!key)
        return false;
    if (key->virtualKey == kKeyEscape)
    {
        // Esc answers the tutorial's skip question with no before it opens the menu.
        if (!declineSkipTutorial())
            pushInGameMenu();
        return true;
    }
    if (!isDeveloperMode())
        return false;
    // Hands a new event to the level and then drops the key handler's reference to it.
    const auto post = [this](CEvent* posted) {
        if (levelScene)
            levelScene->onEvent(posted);
        posted->drop();
    };
    switch (key->virtualKey)
    {
    case 'D':
        if (levelScene)
            levelScene->debugStep();
        return true;
    case 'E':
        // With shift held, storeLevelResult receives true, so in developer mode the rank is forced
        // to 3.
        storeLevelResult(key->shift);
        return true;
    case 'R':
        if (!key->shift)
            post(new GWeatherEffectEvent(30000, 30000));
        else if (CProfile* player = getSelectedPlayer())
        {
            // Every building type counts as new again.
            player->setString(SettingKey::AlreadyAllowedBuildings, "");
            player->save();
        }
        return true;
    case 'K':
        // Both building requests go to the level, one after the other.
        post(new GBrokenBuildingRequestEvent());
        post(new GFireBuildingRequestEvent());
        return true;
    case 'L':
        if (levelScene)
            levelScene->setVisible(!levelScene->isVisible());
        return true;
    case 'O':
        // The scripts go first, so none is left waiting on the goals the check ends.
        for (TutorialSlot slot : {GroupTutorialSlot, LevelTutorialSlot, HintSlot})
            stopTutorialController(slot, false);
        if (levelScene)
            levelScene->checkObjective(true);
        return true;
    // F2 and F3 are consumed here, so they do nothing further.
    case 113: // F2
    case 114: // F3
        return true;
    default:
        break;
    }
    // The numpad: stock for testing.
    const struct
    {
        u32 key;
        const char* resource;
        s32 amount;
    } stock[] = {{107, "Money", 100000}, {109, "Gold", 3000}, {106, "Materials", 1000},
                 {103, "Food", 10},      {104, "Crystal", 10}, {105, "Stone", 10}};
    bool used = false;
    // Each table entry whose key matches adds its amount of that resource.
    for (const auto& entry : stock)
        if (key->virtualKey == entry.key)
        {
            if (levelScene)
                levelScene->addResource(NameId(entry.resource), entry.amount);
            used = true;
        }
    if (key->virtualKey == 111)
    {
        if (levelScene && levelScene->getMajorOffice())
            levelScene->getMajorOffice()->spawnDefaultWorkers(1);
        used = true;
    }
    if (key->virtualKey == 110)
    {
        // Five extra guests are added.
        if (levelScene)
            levelScene->addExtraGuests(5);
        used = true;
    }
    if (!used)
        return false;
    // A key that changed the stock refreshes the panels right away instead of waiting for a level
    // event.
    onLevelChanged(nullptr);
    return true;
}

bool GGamePlayScene::onWindowActivation(CEvent* event)
{
    if (GBaseSceneNode::onWindowActivation(event))
        return true;
    const CWindowActivateEvent* activation = eventCast<CWindowActivateEvent>(event);
    // Only a deactivation is acted on. The method returns false in every case, so other listeners
    // still see the event.
    if (!activation || activation->active)
        return false;
    // Sound group 2 is paused whenever the window loses focus, even if no menu opens.
    pauseSoundGroup(true, 2);
    const SceneManager* manager = nodeCast<SceneManager>(getSceneManager());
    // The menu opens only when this scene is on top, active, and its level has started.
    if (manager && manager->getActiveScene() == this && sceneActive && levelStarted)
    {
        pushInGameMenu();
        // One frame while inactive, so the menu shows behind another window. The game object
        // draws as one of the application's listeners: offering it the event first as well
        // would draw the frame twice.
        GGameApplication* game = GGameApplication::getInstance();
        if (CApplication* application = game ? game->getApplication() : nullptr)
        {
            RefPtr<CRenderEvent> render(new CRenderEvent());
            // If the application does not handle the render event itself, the event is posted with
            // DELIVER_HANDLE_THEN_DOWN.
            if (!application->onEvent(render.get()))
                application->postEvent(DELIVER_HANDLE_THEN_DOWN, render.get());
        }
    }
    return false;
}


bool GGamePlayScene::onResourcesAdded(CEvent* event)
{
    const GResourcesAddedEvent* added = eventCast<GResourcesAddedEvent>(event);
    if (!added || !upperPanel)
        return true;
    for (const auto& entry : added->amounts)
        if (entry.value > 0)
            upperPanel->setStateRecursive(NameId(entry.key.getName() + "Income"), nullptr, 1);
    return true;
}

bool GGamePlayScene::onFinalStage(CEvent*)
{
    if (gameMenu)
        gameMenu->setStateRecursive(NameId("LvlPreEnd"), nullptr, 1);
    return true;
}

bool GGamePlayScene::onLevelObjectivesComplete(CEvent*)
{
    storeLevelResult(false);
    return true;
}

s32 GGamePlayScene::rankFor(s32 passedGroups, s32 groupCount, bool clockOn)
{
    // Without a clock, every finish earns rank 3. For example, 0 passed groups gives 1, 2 of 3
    // gives 2, and 3 of 3 gives 3.
    if (!clockOn)
        return 3;
    if (passedGroups <= 0)
        return 1;
    return passedGroups < groupCount ? 2 : 3;
}

void GGamePlayScene::storeLevelResult(bool developerRequest)
{
    stopSoundGroup(2);
    stopSoundGroup(3);
    stopSoundCue(musicCue);
    playSoundCue(NameId("LevelCompleted"));
    // The sounds change before the checks, so even a finish without a level or a player stops the
    // music.
    CProfile* player = getSelectedPlayer();
    if (!levelScene || !player)
        return;
    const s32 index = player->getInt(SettingKey::LevelIndex);
    // The index comes from an editable profile: outside the levels it writes nothing, but the
    // level still ends.
    if (index < 0 || index > kLastLevelIndex)
    {
        CLogger::getInstance()->log(String("Level result not stored: level index ") + String(index) +
                                        " is outside the levels",
                                    2);
        finishLevel();
        return;
    }
    // The unlock fields change only on a first completion. For example, finishing level 4 with 3
    // unlocked sets the unlocked index to 4 and the next level index to 5. A replay leaves both
    // fields as they are.
    if (player->getInt(SettingKey::MaxUnlockedLevelIndex) < index)
    {
        player->setInt(SettingKey::MaxUnlockedLevelIndex, index);
        player->setInt(SettingKey::LevelIndex, index + 1);
        player->setInt(SettingKey::FirstPassedLevelNum, index);
    }
    // resultCounters[1] is taken as the number of passed groups, and the group count comes from
    // the size of the objective group times.
    s32 rank = rankFor(resultCounters[1], s32(getObjectiveGroupTimes().getSize()), clockOn(levelScene));
    if (isDeveloperMode() && developerRequest)
        rank = 3;
    Array<s32> ranks = parseRanks(player->getText(SettingKey::Ranks));
    // The ranks list is padded with zeros up to this index, and a stored rank is only ever raised,
    // never lowered.
    while (ranks.getSize() < u32(index) + 1)
        ranks.append(0);
    if (ranks[u32(index)] < rank)
        ranks[u32(index)] = rank;
    player->setString(SettingKey::Ranks, formatRanks(ranks));
    player->save();
    finishLevel();
}

void GGamePlayScene::finishLevel()
{
    // No script outlives the level: its steps would wait on a field the player has left.
    for (TutorialSlot slot : {LevelTutorialSlot, GroupTutorialSlot, HintSlot})
        stopTutorialController(slot, false);
    CProfile* player = getSelectedPlayer();
    if (!player)
        return;
    const s32 maxUnlocked = player->getInt(SettingKey::MaxUnlockedLevelIndex);
    const s32 index = player->getInt(SettingKey::LevelIndex);
    // After storeLevelResult, LevelIndex can be one past the unlocked index. For example, 5
    // against 4 means level 4 was just finished, while a replay of level 2 leaves 2.
    const s32 finished = index > maxUnlocked ? index - 1 : index;
    if (finished == kLastLevelIndex)
    {
        player->setBool(SettingKey::ShowFinalCredits, true);
        player->save();
        RefPtr<BaseNode> video = loadScene(u"scenes/VideoScene.qscn");
        GVideoScene* clip = nodeCast<GVideoScene>(video.get());
        // The flag is saved before the video loads. The video scene is pushed only if it loads and
        // selectClip2 succeeds, and no results scene follows either way.
        if (clip && clip->selectClip2())
            pushScene(clip, false, navFrom(), navTo());
        return;
    }
    RefPtr<BaseNode> results = loadScene(u"scenes/LevelCompletedScene.qscn");
    if (GLevelCompletedScene* completed = nodeCast<GLevelCompletedScene>(results.get()))
    {
        // The results scene receives the level scene before it is pushed.
        completed->setLevelScene(levelScene);
        pushScene(completed, false, navFrom(), navTo());
    }
}
