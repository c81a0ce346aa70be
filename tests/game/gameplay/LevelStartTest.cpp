// Starting a level on the play screen: the documents it needs and the lines it logs without them,
// the tutorial decision, the first arrival that shows the level under "Scene" with its hook on the
// scene's scheduler and lays the time bar out, the way from the first click to a running level, and
// the scene's hidden copy of the tutorial window.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/core/Logger.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/nodes/DialogNode.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/objectives/Objective.h"
#include "game/objectives/ObjectiveKinds.h"
#include "game/shell/TabsConfig.h"
#include "game/world/ObjectiveEvents.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The times the level's objectives would have read: filled after the start, which reads the
// fixture's objectives (none) and so empties the table.
void setGroupTimes(std::initializer_list<s32> times)
{
    getObjectiveGroupTimes().clear();
    for (s32 time : times)
        getObjectiveGroupTimes().append(time);
}

const StringW kFolder(u"levels/test/");
} // namespace

TEST(LevelStartTest, StartNeedsTheLevelsDocumentsAndLogsWhatIsMissing)
{
    struct Case
    {
        const char* name;
        const char16_t* folder;
        bool removeTabs;
        bool withLevel;
        const char* logged;
        const char* document = nullptr; // in place of the fixture's level document
    } cases[] = {
        {"no folder", u"", false, true, nullptr},
        {"no level", u"levels/test/", false, false, nullptr},
        {"no level document", u"levels/none/", false, true,
         "Unable to find configuration for the level: levels/none/LevelConfiguration.xml"},
        {"no tabs document", u"levels/test/", true, true, "Unable to load tabs configuration."},
        // Without a stage the level would count as won at once.
        {"an empty level document", u"levels/test/", false, true,
         "No stages in the configuration for the level: levels/test/LevelConfiguration.xml", ""},
        // A cut document lost what followed the cut: before its stages, or after one goal.
        {"a level document cut before its stages", u"levels/test/", false, true,
         "Configuration for the level is cut short: levels/test/LevelConfiguration.xml",
         "<?xml version=\"1.0\"?>\n<Level>\n  <Workers Name=\"Worker1\" Value=\"3\"/>\n  <Objec"},
        {"a level document cut after its first goal", u"levels/test/", false, true,
         "Configuration for the level is cut short: levels/test/LevelConfiguration.xml",
         "<Level><Objectives><Stage><ObjectivesGroup><Objective Type=\"Money\" Value=\"10\"/>"
         "<Objective Type=\"Gold\" Val"},
        {"a level document cut in its end tag", u"levels/test/", false, true,
         "Configuration for the level is cut short: levels/test/LevelConfiguration.xml",
         "<Level><Objectives><Stage><ObjectivesGroup><Objective Type=\"Money\" Value=\"10\"/>"
         "</ObjectivesGroup></Stage></Objectives></Lev"},
        {"stages outside the objectives", u"levels/test/", false, true,
         "No stages in the configuration for the level: levels/test/LevelConfiguration.xml",
         "<Level><Objectives></Objectives><Stage><ObjectivesGroup/></Stage></Level>"},
    };
    for (const Case& c : cases)
    {
        PlayStage play;
        ASSERT_TRUE(play.level);
        if (c.removeTabs)
            std::filesystem::remove(play.stage.folder.path + "/assets/scenes/TabsConfiguration.xml");
        if (c.document)
            play.stage.folder.write("assets/levels/test/LevelConfiguration.xml", c.document);
        RefPtr<GGamePlayScene> scene = play.loadKitScene();
        ASSERT_TRUE(scene);
        CLogCapture log;
        EXPECT_FALSE(scene->startLevel(StringW(c.folder), c.withLevel ? play.level.get() : nullptr)) << c.name;
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.getText();
        else
            EXPECT_TRUE(log.getText().empty()) << c.name << "\n" << log.getText();
        EXPECT_EQ(scene->getLevel(), nullptr) << c.name;
        // Refused before the level was touched: it is not shown and has no goals.
        EXPECT_EQ(play.stage.game->getOverlaySceneManager()->getActiveScene(), nullptr) << c.name;
        EXPECT_EQ(play.level->getLevelObjective(), nullptr) << c.name;
    }
}

// Every cut of the kit's level document before its end tag is refused; a document that reaches it
// starts, with or without what follows.
TEST(LevelStartTest, EveryCutOfALevelDocumentBeforeItsEndTagIsRefused)
{
    PlayStage play;
    const std::string whole = readTextFile(std::string(QRN_SOURCE_DIR) + "/assets/levels/level1/LevelConfiguration.xml");
    const size_t end = whole.find("</Level>");
    ASSERT_NE(end, std::string::npos);
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    size_t started = 0;
    for (size_t length = 0; length <= whole.size(); ++length)
    {
        play.stage.folder.write("assets/levels/test/LevelConfiguration.xml", whole.substr(0, length));
        const bool complete = length >= end + 8;
        if (complete)
            scene = play.loadKitScene();
        CLogCapture log;
        const bool start = scene->startLevel(kFolder, play.level.get());
        EXPECT_EQ(start, complete) << "cut at " << length << "\n" << log.getText();
        started += start ? 1 : 0;
    }
    EXPECT_EQ(started, whole.size() - end - 7);
}

TEST(LevelStartTest, StartPutsTheLevelIntoTheOverlayLayerWithItsConfigurations)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    scene->setIntroVideoFirst(true);
    ASSERT_TRUE(scene->startLevel(kFolder, play.level.get()));
    runGameFor(play.stage, 40);
    EXPECT_EQ(scene->getLevel(), play.level.get());
    EXPECT_EQ(scene->getLevelFolder(), kFolder);
    EXPECT_TRUE(scene->getTabsConfig());
    EXPECT_EQ(play.stage.game->getOverlaySceneManager()->getActiveScene(), play.level.get());
    EXPECT_TRUE(play.level->getLevelConfig());
    EXPECT_EQ(play.level->getObjectsConfig(), play.stage.game->getObjectsConfig());
    EXPECT_FALSE(play.level->isPaused());
    EXPECT_EQ(scene->getLevelNumber(), play.level->getLevelNumber());
    // The level holds the objectives read from its document, run on its own scheduler.
    const GLevelObjective* objective = dynamic_cast<const GLevelObjective*>(play.level->getLevelObjective());
    ASSERT_TRUE(objective);
    EXPECT_EQ(objective->getLevelScene(), play.level.get());
    // The start button names the level and hides behind the intro video.
    const TextNode* number = nodeCast<TextNode>(scene->getStartLevelButton()->findChild(NameId("TextLevel")));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->getText(), StringW(u"Level ").append(play.level->getLevelNumber()));
    EXPECT_FALSE(scene->getStartLevelButton()->isVisible());
}

TEST(LevelStartTest, TheTutorialRunsPastItsLevelOrForTheDeveloper)
{
    const struct
    {
        bool on;
        s32 tutorialLevel;
        s32 levelIndex;
        bool developer;
        bool runs;
    } cases[] = {
        {true, 3, 3, false, false}, {true, 3, 4, false, true}, {true, 3, 3, true, true},
        {false, 3, 4, true, false}, {true, -1, 0, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GGamePlayScene::decideTutorial(c.on, c.tutorialLevel, c.levelIndex, c.developer), c.runs)
            << c.tutorialLevel << " " << c.levelIndex << " " << c.developer;

    // The player's settings reach the decision.
    PlayStage play(LevelPlayer{false, 4});
    play.player()->setBool(SettingKey::ShowTutorialOn, true);
    play.player()->setInt(SettingKey::ShowTutorialLevel, 3);
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene->startLevel(kFolder, play.level.get()));
    runGameFor(play.stage, 40);
    EXPECT_TRUE(scene->isTutorialOn());
}

TEST(LevelStartTest, TimeBarSharesAreTheGroupTimesOverTheirSum)
{
    const struct
    {
        std::vector<s32> times;
        std::vector<f32> shares;
    } cases[] = {
        {{120000, 60000, 60000}, {0.5f, 0.25f, 0.25f}},
        {{0, 0, 0}, {}},
        {{}, {}},
        {{30000}, {1.0f}},
    };
    for (const auto& c : cases)
    {
        Array<s32> times;
        for (s32 time : c.times)
            times.append(time);
        const Array<f32> shares = GGamePlayScene::timeBarShares(times);
        ASSERT_EQ(shares.getSize(), c.shares.size());
        for (u32 i = 0; i < shares.getSize(); ++i)
            EXPECT_FLOAT_EQ(shares[i], c.shares[i]);
    }
}

TEST(LevelStartTest, FirstArrivalShowsTheLevelUnderSceneWithItsHookAndLaysOutTheTimeBar)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene->startLevel(kFolder, play.level.get()));
    setGroupTimes({120000, 60000, 60000});
    SceneManager* main = play.stage.game->getSceneManager();
    ASSERT_TRUE(main->replaceScenes(scene.get()));
    runGameFor(play.stage, 100);

    SceneManager* overlay = play.stage.game->getOverlaySceneManager();
    BaseNode* stageNode = scene->findChild(NameId("Scene"), 1);
    ASSERT_EQ(overlay->getParent(), stageNode);
    EXPECT_EQ(stageNode->getChildren()[0], overlay);
    // The level's hook runs on the play screen's scheduler, every 20 ms.
    ASSERT_TRUE(play.level->getHook());
    EXPECT_EQ(play.level->getHook()->getScheduler(), scene->getScheduler());
    EXPECT_EQ(play.level->getHook()->getInterval(), 20u);

    GProgressBarWithCheckpointsNode* bar = scene->getTimeProgressBar();
    EXPECT_FLOAT_EQ(bar->getMaxValue(), 240000.0f);
    ASSERT_EQ(bar->getCheckpointPositions().size(), 3u);
    EXPECT_FLOAT_EQ(bar->getCheckpointPositions()[0], 0.5f);
    EXPECT_EQ(bar->getCheckpointCount(), 3u);
    EXPECT_EQ(scene->getActionsTabScene()->getActiveTabIndex(), 3);
    EXPECT_TRUE(scene->isSceneActive());
    // Waiting for the first click.
    EXPECT_EQ(scene->getStartMode(), 1);
    EXPECT_TRUE(scene->getStartLevelButton()->isVisible());
    RefPtr<SceneNode> menu(new SceneNode(ContentRef(), nullptr, nullptr));
    ASSERT_TRUE(scene->pushScene(menu.get(), false));
    runGameFor(play.stage, 100);
    ASSERT_EQ(main->getActiveScene(), menu.get());
    menu->goBack(0);
    runGameFor(play.stage, 100);
    ASSERT_EQ(main->getActiveScene(), scene.get());
    // Back from the menu: the time bar is not laid out again.
    bar->getCheckpointPositions().push_back(0.1f);
    runGameFor(play.stage, 100);
    EXPECT_EQ(bar->getCheckpointPositions().size(), 4u);

    pressControl(scene.get(), scene->getStartLevelButton());
    EXPECT_EQ(scene->getStartMode(), 2);
    EXPECT_FALSE(scene->getStartLevelButton()->isVisible());
    EXPECT_FALSE(play.level->isWaitingForStart());
    runGameFor(play.stage, 40);
    EXPECT_EQ(scene->getStartMode(), 0);
    EXPECT_TRUE(scene->isLevelStarted());
}

TEST(LevelStartTest, AfterTheIntroVideoTheLevelStartsWithoutAClick)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    scene->setIntroVideoFirst(true);
    ASSERT_TRUE(scene->startLevel(kFolder, play.level.get()));
    setGroupTimes({0, 0});
    ASSERT_TRUE(play.stage.game->getSceneManager()->replaceScenes(scene.get()));
    runGameFor(play.stage, 200);
    EXPECT_EQ(scene->getStartMode(), 0);
    EXPECT_TRUE(scene->isLevelStarted());
    // Groups without time: no checkpoints, no division by zero.
    EXPECT_EQ(scene->getTimeProgressBar()->getCheckpointCount(), 0u);
}

TEST(LevelStartTest, TheObjectivesReadThePlayScreenAndTheLevelThroughTheProgram)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    // No group has its own tutorial yet.
    EXPECT_FALSE(hasGroupTutorial(scene.get()));
    const ObjectiveLevelReads& reads = getObjectiveLevelReads();
    ASSERT_TRUE(reads.craftedCount && reads.defaultKindWorkerCount && reads.teleportReady && reads.workerCount &&
                reads.workersPresent && reads.workersHolding);
    // Crafted items are the level's action counters, which a completed group empties.
    play.level->addHistoryAction(NameId("Amulet"), 2);
    EXPECT_EQ(reads.craftedCount(play.level.get(), NameId("Amulet")), 2);
    EXPECT_EQ(reads.craftedCount(play.level.get(), NameId("Ring")), 0);
}

TEST(LevelStartTest, TheSceneKeepsOneHiddenCopyOfTheTutorialWindow)
{
    PlayStage play;
    RefPtr<GGamePlayScene> scene = play.loadKitScene();
    ASSERT_TRUE(scene);
    BaseNode* stage = scene->findChild(NameId("Scene"), 1);
    ASSERT_TRUE(stage);
    // Without templates the level starts without the copy.
    ASSERT_TRUE(scene->startLevel(kFolder, play.level.get()));
    EXPECT_EQ(scene->getTutorialWindow(), nullptr);

    copyKitFiles(play.stage, {"scenes/TemplateCollection.qscn"});
    RefPtr<BaseNode> loaded(
        loadSceneNode(play.stage.game->getContentManager(), StringW(u"scenes/TemplateCollection.qscn"), true));
    TemplateCollectionNode* templates = nodeCast<TemplateCollectionNode>(loaded.get());
    ASSERT_TRUE(templates);
    BaseNode* windowTemplate = templates->getTemplate(NameId("TutorialWindow"));
    ASSERT_TRUE(windowTemplate);
    // The kit's skip button sits in the hint window; one directly under the window is hidden too.
    BaseNode* directSkip = new BaseNode(ContentRef(), windowTemplate, nullptr);
    directSkip->setName(NameId("SkipTutorialButton"));
    directSkip->drop();
    play.stage.game->getSceneManager()->setTemplateCollection(templates);

    const NameId skip("SkipTutorialButton");
    for (int start = 0; start < 2; ++start)
    {
        ASSERT_TRUE(scene->startLevel(kFolder, play.level.get()));
        BaseNode* copy = scene->getTutorialWindow();
        ASSERT_TRUE(nodeCast<GDialogNode>(copy));
        EXPECT_EQ(copy->getParent(), stage);
        EXPECT_FALSE(copy->isVisible());
        EXPECT_EQ(copy->getPosition().z, -1400.0f);
        ASSERT_TRUE(copy->findChild(skip, 1));
        EXPECT_FALSE(copy->findChild(skip, 1)->isVisible());
        BaseNode* hintWindow = copy->findChild(NameId("HintWindow"), 1);
        ASSERT_TRUE(hintWindow && hintWindow->findChild(skip, 1));
        EXPECT_TRUE(hintWindow->findChild(skip, 1)->isVisible());
        // A later start keeps the one copy.
        u32 copies = 0;
        for (BaseNode* child : stage->getChildren())
            copies += child->getName() == NameId("TutorialWindow") ? 1 : 0;
        EXPECT_EQ(copies, 1u) << start;
    }
    play.stage.game->getSceneManager()->setTemplateCollection(nullptr);
    // Shown once, as the program always does after a start: the level then leaves with the scene.
    ASSERT_TRUE(play.stage.game->getSceneManager()->replaceScenes(scene.get()));
    runGameFor(play.stage, 40);
}
