// The game's classes in registration order: first those the game object registers at start-up,
// then those registered with the title when the logos scene becomes current.
#include "game/main/GameClasses.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/nodes/BuildingInfoNode.h"
#include "game/nodes/CircleScrollNode.h"
#include "game/nodes/DialogNode.h"
#include "game/nodes/DiscreteSliderNode.h"
#include "game/nodes/DistortionSpriteNode.h"
#include "game/nodes/EllipseMovableNode.h"
#include "game/nodes/EllipseProgressBarNode.h"
#include "game/nodes/HolderNode.h"
#include "game/nodes/MultiTexturedSpriteNode.h"
#include "game/nodes/NineGridHoleNode.h"
#include "game/nodes/ParallaxNode.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/nodes/RectangleNode.h"
#include "game/nodes/SelfDestructNode.h"
#include "game/nodes/SplineMovableNode.h"
#include "game/nodes/SplineNode.h"
#include "game/nodes/SpriteBatchingNode.h"
#include "game/nodes/SpriteProxyNode.h"
#include "game/nodes/TwoSpritesProgressBarNode.h"
#include "game/nodes/VideoNode.h"
#include "game/nodes/WeatherParticlesNode.h"
#include "game/objectives/HintsNode.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/objectives/TutorialActions.h"
#include "game/objectives/TutorialController.h"
#include "game/shell/BetaMessageScene.h"
#include "game/shell/CreditsScene.h"
#include "game/shell/CursorNode.h"
#include "game/shell/DebugStatsScene.h"
#include "game/shell/GameClassRegistry.h"
#include "game/shell/GameHooks.h"
#include "game/shell/InGameMenuScene.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LevelCompletedScene.h"
#include "game/shell/LockButton.h"
#include "game/shell/LogosScene.h"
#include "game/shell/MainMenuScene.h"
#include "game/shell/MapLocationButton.h"
#include "game/shell/MapScene.h"
#include "game/shell/OptionsScene.h"
#include "game/shell/QuitConfirmationScene.h"
#include "game/shell/ReplayRecorder.h"
#include "game/shell/SelectModeScene.h"
#include "game/shell/SelectPlayerInputNameScene.h"
#include "game/shell/SelectPlayerScene.h"
#include "game/shell/VideoScene.h"
#include "game/world/BuildingEvents.h"
#include "game/world/BuildingNode.h"
#include "game/world/CharacterNode.h"
#include "game/world/DirigibleNode.h"
#include "game/world/GameLevelScene.h"
#include "game/world/IncomeTask.h"
#include "game/world/InventoryNode.h"
#include "game/world/ObjectiveEvents.h"
#include "game/world/OptimizedViewNode.h"
#include "game/world/ProduceTask.h"
#include "game/world/WalkGridNode.h"
#include "game/world/WindowSlotNode.h"
#include "game/world/WorkerNode.h"

namespace
{
// Clamps a signed counter from below so the unsigned status fields never wrap round: -1 gives 0, 0
// gives 0 and 7 gives 7.
u32 notNegative(s32 value)
{
    return value > 0 ? u32(value) : 0u;
}

// The overlay's replay line reads the recorder's counters.
void readReplayStatus(GReplayStatus& status)
{
    // Each counter goes through notNegative, so any negative value the recorder reports reaches
    // the overlay as 0 rather than as a huge unsigned number.
    const GReplayRecorder* recorder = GReplayRecorder::getInstance();
    status.recording = recorder->isRecording();
    status.active = recorder->isPlaying();
    // While recording, the replayed count is forced to 0. It is read through a static call, unlike
    // the other counters, which come from the recorder instance.
    status.replayedRecords = status.recording ? 0u : notNegative(GReplayRecorder::getReplayedRecordCount());
    status.totalRecords = notNegative(recorder->getTotalRecords());
    status.clock = notNegative(recorder->getClock());
    status.nextRecordTime = notNegative(recorder->getNextTime());
}
} // namespace

// Starts with clearGameClasses, then pairs each class name with its createNodeOf factory and a
// group flag, and finally installs the hooks that let shell, tutorial and objective code reach
// game types. The name string is what scene files look the class up by.
void addGameClasses()
{
    clearGameClasses();
    // Registered by the game object before the first scene loads.
    addGameClass(StringW(u"GDebugStatsScene"), &createNodeOf<GDebugStatsScene>, GAME_CLASS_AT_START_UP);
    // Logos and intro must be in the start-up group, because the logos scene is the one that
    // registers the title group.
    addGameClass(StringW(u"GLogosScene"), &createNodeOf<GLogosScene>, GAME_CLASS_AT_START_UP);
    addGameClass(StringW(u"GIntroScene"), &createNodeOf<GIntroScene>, GAME_CLASS_AT_START_UP);
    // The game object may push the quit question before the logos scene has registered the rest.
    addGameClass(StringW(u"GQuitConfirmationScene"), &createNodeOf<GQuitConfirmationScene>,
                 GAME_CLASS_AT_START_UP);
    // The rectangle again with the title.
    addGameClass(StringW(u"GRectangleNode"), &createNodeOf<GRectangleNode>,
                 GAME_CLASS_AT_START_UP | GAME_CLASS_WITH_TITLE);
    // Registered with the title.
    addGameClass(StringW(u"GMainMenuScene"), &createNodeOf<GMainMenuScene>, GAME_CLASS_WITH_TITLE);
    // A class registered only with the title cannot be created from a scene file until the logos
    // scene has become current.
    addGameClass(StringW(u"GSelectPlayerScene"), &createNodeOf<GSelectPlayerScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSelectPlayerInputNameScene"), &createNodeOf<GSelectPlayerInputNameScene>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GCreditsScene"), &createNodeOf<GCreditsScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GOptionsScene"), &createNodeOf<GOptionsScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GBetaMessageScene"), &createNodeOf<GBetaMessageScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSplineNode"), &createNodeOf<GSplineNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GProgressBarWithCheckpointsNode"), &createNodeOf<GProgressBarWithCheckpointsNode>,
                 GAME_CLASS_WITH_TITLE);
    // Registered under the name "GWGridNode", exactly as written. A scene file must spell the
    // class the same way to get this factory.
    addGameClass(StringW(u"GWGridNode"), &createNodeOf<GWGridNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GParallaxNode"), &createNodeOf<GParallaxNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GCircleScrollNode"), &createNodeOf<GCircleScrollNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GVideoNode"), &createNodeOf<GVideoNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GVideoSpriteNode"), &createNodeOf<GVideoSpriteNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSelectModeScene"), &createNodeOf<GSelectModeScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GVideoScene"), &createNodeOf<GVideoScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GInGameMenuScene"), &createNodeOf<GInGameMenuScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GMapLocationButton"), &createNodeOf<GMapLocationButton>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GLockButton"), &createNodeOf<GLockButton>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GMapScene"), &createNodeOf<GMapScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GLevelCompletedScene"), &createNodeOf<GLevelCompletedScene>,
                 GAME_CLASS_WITH_TITLE);
    // The game's nodes of the level and the play screen.
    addGameClass(StringW(u"GEllipseProgressBarNode"), &createNodeOf<GEllipseProgressBarNode>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSpriteBatchingNode"), &createNodeOf<GSpriteBatchingNode>, GAME_CLASS_WITH_TITLE);
    // This string matches the name GBuildingInfoNode::getTypeName returns, so the registry name
    // and the node's own type name agree.
    addGameClass(StringW(u"GBuildingInfoNode"), &createNodeOf<GBuildingInfoNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GTwoSpritesProgressBarNode"), &createNodeOf<GTwoSpritesProgressBarNode>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GProgressBarWithSignNode"), &createNodeOf<GProgressBarWithSignNode>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSelfDestructNode"), &createNodeOf<GSelfDestructNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GMultiTexturedSpriteNode"), &createNodeOf<GMultiTexturedSpriteNode>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GEllipseMovableNode"), &createNodeOf<GEllipseMovableNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSplineMovableNode"), &createNodeOf<GSplineMovableNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GWeatherParticlesNode"), &createNodeOf<GWeatherParticlesNode>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GNineGridHoleNode"), &createNodeOf<GNineGridHoleNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GDiscreteSliderNode"), &createNodeOf<GDiscreteSliderNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GDistortionSpriteNode"), &createNodeOf<GDistortionSpriteNode>,
                 GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GSpriteProxyNode"), &createNodeOf<GSpriteProxyNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GOptimizedViewNode"), &createNodeOf<GOptimizedViewNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GDialogNode"), &createNodeOf<GDialogNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GHolderNode"), &createNodeOf<GHolderNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GCursorNode"), &createNodeOf<GCursorNode>, GAME_CLASS_WITH_TITLE);
    // The level scene is registered here; the reads and the intro hooks installed below cast to
    // GGameLevelScene.
    addGameClass(StringW(u"GGameLevelScene"), &createNodeOf<GGameLevelScene>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GBuildingNode"), &createNodeOf<GBuildingNode>, GAME_CLASS_WITH_TITLE);
    // GOnRoadLocationNode and GMajorOfficeNode have their own names, so a scene file naming one of
    // them gets that type rather than a plain GBuildingNode. The objective reads below take
    // GMajorOfficeNode pointers.
    addGameClass(StringW(u"GOnRoadLocationNode"), &createNodeOf<GOnRoadLocationNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GMajorOfficeNode"), &createNodeOf<GMajorOfficeNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GCharacterNode"), &createNodeOf<GCharacterNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GWorkerNode"), &createNodeOf<GWorkerNode>, GAME_CLASS_WITH_TITLE);
    // GGamePlayScene is the type that the group tutorial query, the intro hooks and the level
    // number reader all cast to.
    addGameClass(StringW(u"GGamePlayScene"), &createNodeOf<GGamePlayScene>, GAME_CLASS_WITH_TITLE);
    // The market's dirigible.
    addGameClass(StringW(u"GDirigibleNode"), &createNodeOf<GDirigibleNode>, GAME_CLASS_WITH_TITLE);
    // The play screen's hint panels; the production hint makes its own row holder.
    addGameClass(StringW(u"GBaseHintsNode"), &createNodeOf<GBaseHintsNode>, GAME_CLASS_WITH_TITLE);
    addGameClass(StringW(u"GHintsNode"), &createNodeOf<GHintsNode>, GAME_CLASS_WITH_TITLE);
    // The quest-item inventory and the window slots of on-road locations.
    addGameClass(StringW(u"GInventoryNode"), &createNodeOf<GInventoryNode>, GAME_CLASS_WITH_TITLE);
    // slots.owner below casts to GWindowSlotNode, so window slots in scene files must be created
    // under this name for the tutorial to find their owner.
    addGameClass(StringW(u"GWindowSlotNode"), &createNodeOf<GWindowSlotNode>, GAME_CLASS_WITH_TITLE);

    // Navigation hands the loading scene its mode.
    GBaseSceneNode::setLoadingSceneSetup(&setupLoadingScene);
    // The debug stats overlay gets its replay line by calling readReplayStatus above.
    GDebugStatsScene::setReplayStatusSource(&readReplayStatus);
    // The results screen reads the finished level.
    setLevelOutcomeReader(&readLevelSceneOutcome);
    // ... and the times of the loaded level's objectives groups.
    setObjectiveGroupBonusesReader([] { return Array<s32>(getObjectiveGroupTimes()); });
    // The level map runs its tutorial scripts on the tutorial controller.
    setMapTutorialStarter(&startMapTutorialController);
    // The tutorial's WindowSlotPress step finds the filled slot's location.
    TutorialWindowSlotAccess slots;
    // eventCast gives null for any event that is not a GWindowSlotFilledEvent, so the tutorial
    // sees no slot rather than a wrong one.
    slots.filledSlot = [](CEvent* event) -> BaseNode* {
        const GWindowSlotFilledEvent* filled = eventCast<GWindowSlotFilledEvent>(event);
        return filled ? filled->slot : nullptr;
    };
    // Returns null when the node is not a window slot, so the owning building is looked up only
    // through GWindowSlotNode::getOwner.
    slots.owner = [](BaseNode* slot) -> GBuildingNode* {
        GWindowSlotNode* window = nodeCast<GWindowSlotNode>(slot);
        return window ? window->getOwner() : nullptr;
    };
    // Both members are set before the struct is handed over.
    setTutorialWindowSlotAccess(slots);
    // The objectives ask the play screen about its group tutorial, and read the office and the
    // crafted counts of the level.
    setGroupTutorialQuery([](BaseNode* scene)
    {
        // False both for a null scene and for a scene that is not the play screen.
        const GGamePlayScene* play = nodeCast<GGamePlayScene>(scene);
        return play && play->hasGroupTutorial();
    });
    // The lambdas below dereference the level or office directly, so callers must pass a non-null
    // object.
    ObjectiveLevelReads reads;
    reads.craftedCount = [](GGameLevelScene* level, NameId item) -> s32
    {
        const Map<NameId, s32>& counters = level->getHistoryCounters();
        // An item that was never crafted counts as 0 instead of going through findValue. For
        // example, with counters {wood: 3}, asking for stone gives 0 and asking for wood gives 3.
        return counters.contains(item) ? counters.findValue(item) : 0;
    };
    reads.defaultKindWorkerCount = [](GMajorOfficeNode* office) { return office->getDefaultKindWorkerCount(); };
    reads.teleportReady = [](GMajorOfficeNode* office) { return office->isTeleportReady(); };
    reads.workerCount = [](GMajorOfficeNode* office) { return office->countWorkers(); };
    reads.workersPresent = [](GMajorOfficeNode* office) { return office->countWorkersPresent(); };
    // Forwards to countWorkersInState6 as it stands.
    reads.workersHolding = [](GMajorOfficeNode* office) { return office->countWorkersInState6(); };
    // All five reads are filled in before the struct is installed.
    setObjectiveLevelReads(reads);
    // Built buildings earn through the income task.
    installIncomeTask();
    // Installed right after the income task, still inside start-up registration and before any
    // level loads.
    installOfficeTasks();
    // The loading scene starts the first level's video through the video scene.
    GIntroScene::LevelHooks hooks;
    // Returns false without calling startLevel when the scene is not the play screen. The level is
    // cast as well and passed on even if that cast yields null.
    hooks.startLevel = [](SceneNode* scene, const StringW& folder, SceneNode* level)
    {
        GGamePlayScene* play = nodeCast<GGamePlayScene>(scene);
        return play && play->startLevel(folder, nodeCast<GGameLevelScene>(level));
    };
    // Does nothing for a scene that is not the play screen.
    hooks.setVideoBeforeStart = [](SceneNode* scene, bool value)
    {
        if (GGamePlayScene* play = nodeCast<GGamePlayScene>(scene))
            play->setIntroVideoFirst(value);
    };
    // Calls selectClip1 only on a video scene; any other scene is ignored.
    hooks.selectClip1 = [](SceneNode* scene)
    {
        if (GVideoScene* video = nodeCast<GVideoScene>(scene))
            video->selectClip1();
    };
    // All three hooks are set before they go to GIntroScene.
    GIntroScene::setLevelHooks(hooks);
    // The in-game menu shows the number of the level being played.
    setGamePlayLevelNumberReader([](BaseNode* scene) -> s32
    {
        // Reports 0 when the menu's scene is not the play screen.
        const GGamePlayScene* play = nodeCast<GGamePlayScene>(scene);
        return play ? play->getLevelNumber() : 0;
    });
}
