// The objective tree on the fixture level: the group-time table per document shape, a level run
// from activation to its end, stages, groups on the stepped clock, and childless groups and stages.
#include "game/main/GameClasses.h"
#include "game/shell/GameHooks.h"
#include "game/shell/GlobalConfig.h"
#include "game/shell/PauseRequestEvent.h"
#include "game/shell/RequestList.h"
#include "tests/game/objectives/ObjectiveTestSupport.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace
{
std::string objectives(const std::string& stages)
{
    return "<Level><Objectives>" + stages + "</Objectives><After><Stage/></After></Level>";
}
} // namespace

TEST_F(ObjectivesTest, GroupTimeTablePerDocumentShape)
{
    const char* gold = "<Objective Type=\"Gold\" Value=\"5\"/>";
    const char* wait = "<Objective Type=\"UserTutorialWaitObjective\"/>";
    const char* stageEnd = "<Objective Type=\"UserStageCompleteObjective\"/>";
    const struct
    {
        std::string document;
        std::vector<s32> times;
        u32 stages; // the final pseudo-stage included
    } cases[] = {
        {objectives("<Stage><ObjectivesGroup Time=\"60\">" + std::string(gold) +
                    "</ObjectivesGroup><ObjectivesGroup>" + gold + "</ObjectivesGroup></Stage>"),
         {60000, 120000}, 2},
        {objectives("<Stage><ObjectivesGroupBonus Time=\"10\">" + std::string(gold) + "</ObjectivesGroupBonus></Stage>"),
         {}, 2},
        {objectives("<Stage><ObjectivesGroup Time=\"5\">" + std::string(wait) + "</ObjectivesGroup>"
                    "<ObjectivesGroup Time=\"7\">" + gold + "</ObjectivesGroup></Stage>"),
         {7000}, 2},
        {objectives("<Stage><ObjectivesGroup Time=\"1\">" + std::string(gold) + "</ObjectivesGroup>"
                    "<ObjectivesGroup Time=\"5\">" + wait + stageEnd + "</ObjectivesGroup></Stage>"),
         {1000}, 2},
        // Without the end tag every stage up to the end of the document is read.
        {"<Objectives><Stage><ObjectivesGroup Time=\"2\">" + std::string(gold) +
             "</ObjectivesGroup></Stage><Stage><ObjectivesGroup Time=\"3\">" + gold + "</ObjectivesGroup></Stage>",
         {2000, 3000}, 3},
        // The empty form ends the group: the next group is its sibling, not its child.
        {objectives("<Stage><ObjectivesGroup Time=\"60\"/><ObjectivesGroup Time=\"9\">" + std::string(gold) +
                    "</ObjectivesGroup></Stage>"),
         {60000, 9000}, 2},
        {objectives("<Stage><ObjectivesGroup Time=\"3000000\">" + std::string(gold) +
                    "</ObjectivesGroup><ObjectivesGroup Time=\"-5\">" + gold + "</ObjectivesGroup></Stage>"),
         {2147483647, 0}, 2},
    };
    for (const auto& c : cases)
    {
        load(c.document);
        const Array<s32>& table = getObjectiveGroupTimes();
        EXPECT_EQ(c.times, std::vector<s32>(table.begin(), table.end())) << c.document;
        EXPECT_EQ(c.stages, root->children.getSize()) << c.document;
        level->setLevelObjective(nullptr);
        root = RefPtr<GLevelObjective>();
        EXPECT_TRUE(getObjectiveGroupTimes().isEmpty());
    }
    // The two times the reader mends are logged, once each.
    {
        CLogCapture mended;
        load(cases[6].document);
        const std::string text = mended.getText();
        EXPECT_NE(text.find("level objectives: ObjectivesGroup: Time too long, cut to 2147483647 ms"), std::string::npos)
            << text;
        EXPECT_NE(text.find("level objectives: ObjectivesGroup: Time below 0, read as 0"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        level->setLevelObjective(nullptr);
        root = RefPtr<GLevelObjective>();
    }
    // A second reading replaces the table; a root read before the previous one goes keeps its times.
    const std::string twoGroups = objectives("<Stage><ObjectivesGroup Time=\"4\">" + std::string(gold) +
                                             "</ObjectivesGroup><ObjectivesGroup Time=\"6\">" + gold +
                                             "</ObjectivesGroup></Stage>");
    load(twoGroups);
    root->readXML(readerOver(twoGroups).get());
    EXPECT_EQ(2u, getObjectiveGroupTimes().getSize());
    RefPtr<GLevelObjective> previous = root;
    load(objectives("<Stage><ObjectivesGroup Time=\"8\">" + std::string(gold) + "</ObjectivesGroup></Stage>"));
    previous = RefPtr<GLevelObjective>();
    ASSERT_EQ(1u, getObjectiveGroupTimes().getSize());
    EXPECT_EQ(8000, getObjectiveGroupTimes()[0]);
    level->setLevelObjective(nullptr);
    root = RefPtr<GLevelObjective>();

    // The empty-form group kept its own index and time.
    CLogCapture logged;
    load(objectives("<Stage><ObjectivesGroup Time=\"60\"/><ObjectivesGroup Time=\"9\">" + std::string(gold) +
                    "</ObjectivesGroup></Stage>"));
    ASSERT_EQ(2u, stage(0)->children.getSize());
    EXPECT_EQ(0, group(0, 0)->groupTimeIndex);
    EXPECT_EQ(1, group(0, 1)->groupTimeIndex);
    EXPECT_TRUE(logged.contains("ObjectivesGroup")) << logged.getText();
}

// Activation to the end: who receives each event, and the cues in between.
TEST_F(ObjectivesTest, TwoStageLevelRunsToTheEnd)
{
    placed.stage.game->getGlobalConfig()->endLevelHappyTime = 100;
    BaseNode* child = level->getSceneNode();
    ASSERT_NE(child, level);
    tap(level, "level");
    tap(level->getParent(), "parent");
    tap(level->getWorkerLayer(), "workers");
    tap(child, "child");
    load(objectives("<Stage Name=\"\" BuildngsGroup=\"\"><InitResources><Gold Value=\"7\"/></InitResources>"
                    "<ObjectivesGroup Time=\"60\"><Objective Type=\"Gold\" Value=\"1000\" InfoStr=\"g\"/>"
                    "</ObjectivesGroup></Stage>"
                    "<Stage><ObjectivesGroup Time=\"30\"><Objective Type=\"Happiness\"/></ObjectivesGroup></Stage>"));
    level->activateObjective();
    using V = std::vector<std::string>;
    // The child sits under the level's scene node: downward events reach it through the node.
    EXPECT_EQ((V{"level:4098", "parent:4098", "level:4099", "parent:4099", "workers:4099", "level:4102",
                 "parent:4102", "level:4104", "parent:4104", "level:4104", "child:4104", "workers:4104"}),
              takeLog());
    EXPECT_TRUE(level->checkObjective(false));
    EXPECT_EQ(0, root->currentStage);
    takeLog();
    level->addResource(NameId("Gold"), 1000);
    level->checkObjective(false);
    EXPECT_EQ((V{"level:4105", "parent:4105", "cue:ObjectiveComplete", "level:4097", "parent:4097", "level:4103",
                 "parent:4103", "level:4101", "parent:4101", "level:4098", "parent:4098", "level:4099",
                 "parent:4099", "workers:4099", "level:4102", "parent:4102", "level:4104", "parent:4104",
                 "level:4104", "child:4104", "workers:4104"}),
              takeLog());
    level->checkObjective(false);
    EXPECT_TRUE(level->isEndLevelHappy());
    EXPECT_TRUE(root->isOneChildLeft());
    const V finalLog = takeLog();
    ASSERT_GE(finalLog.size(), 8u);
    const V tail(finalLog.end() - 8, finalLog.end());
    EXPECT_EQ((V{"level:4104", "child:4104", "workers:4104", "level:4106", "child:4106", "workers:4106",
                 "parent:4106", "cue:Salute"}),
              tail);
    // The celebration counts down on the level's hook, then the last check ends the level.
    for (int i = 0; i < 4; ++i)
        level->update(20);
    EXPECT_TRUE(takeLog().empty());
    level->update(20);
    const V end = takeLog();
    ASSERT_GE(end.size(), 3u);
    EXPECT_EQ((V{"level:4096", "child:4096", "workers:4096", "level:4096", "parent:4096"}),
              V(end.end() - 5, end.end()));
    EXPECT_TRUE(root->completed);
    EXPECT_FALSE(root->activated);
}

TEST_F(ObjectivesTest, StagesStartWhenTheirStateEnds)
{
    BaseNode* scene = level->getSceneNode();
    giveState(scene, makeState("Intro", {50}, "Loop"));
    giveState(scene, makeState("Loop", {50}));
    giveState(scene, makeState("Running", {1000}));
    load(objectives("<Stage><ObjectivesGroup><Objective Type=\"Gold\" Value=\"1\"/></ObjectivesGroup></Stage>"
                    "<Stage Name=\"Intro\"><ObjectivesGroup><Objective Type=\"Gold\" Value=\"2\"/>"
                    "</ObjectivesGroup></Stage>"
                    "<Stage Name=\"Running\"><ObjectivesGroup><Objective Type=\"Gold\" Value=\"3\"/>"
                    "</ObjectivesGroup></Stage>"));
    tap(level, "level");
    // Unnamed: at once.
    level->activateObjective();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "level:4099"));
    takeLog();

    // Named: waits for the end of its state; the state it chains to ends too, and starts nothing.
    level->addResource(NameId("Gold"), 1);
    level->checkObjective(false);
    EXPECT_EQ(0, std::count(log.begin(), log.end(), "level:4099"));
    EXPECT_EQ(NameId("Intro"), stage(1)->nameId);
    scene->setState(NameId("Intro"), nullptr, NameId());
    for (int i = 0; i < 20; ++i)
        advance(*level->getScheduler(), 10, 10, placed.overlay());
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "level:4099"));
    EXPECT_TRUE(group(1, 0)->activated);
    takeLog();

    // Named after the state the scene already plays: at once, and nameless from then on.
    scene->setState(NameId("Running"), nullptr, NameId());
    level->addResource(NameId("Gold"), 5);
    level->checkObjective(false);
    EXPECT_TRUE(stage(2)->activated);
    EXPECT_TRUE(stage(2)->nameId.isEmpty());
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "level:4099"));

    // A restart while the final pseudo-stage is current restarts the last real stage.
    level->checkObjective(false);
    ASSERT_EQ(3, root->currentStage);
    root->reset();
    EXPECT_EQ(2, root->currentStage);
    EXPECT_TRUE(stage(2)->activated);
    EXPECT_FALSE(group(2, 0)->completed);
    EXPECT_TRUE(group(2, 0)->activated);
}

TEST_F(ObjectivesTest, GroupsOnTheClock)
{
    Map<NameId, s32> before = level->getStock();
    load(objectives("<Stage>"
                    "<ObjectivesGroupBonus Time=\"0\"><Resources><Gold Value=\"50\"/></Resources>"
                    "<Objective Type=\"Gold\" Value=\"1000\"/></ObjectivesGroupBonus>"
                    "<ObjectivesGroupBonus Time=\"1\"><Resources><Crystal Value=\"3\"/></Resources>"
                    "<Objective Type=\"Crystal\" Value=\"1\"/></ObjectivesGroupBonus>"
                    "<ObjectivesGroupBonus Time=\"1\"><Resources><Food Value=\"4\"/></Resources>"
                    "<Objective Name=\"a\" Type=\"Food\" Value=\"1000\" Show=\"b\" Activate=\"b\"/>"
                    "<Objective Name=\"b\" Type=\"Food\" Value=\"1\" Hidden=\"true\" Enabled=\"false\"/>"
                    "</ObjectivesGroupBonus>"
                    "<ObjectivesGroupBonus Time=\"1\">"
                    "<RandomEvents><Event Type=\"OneTimeFireBuildingRequest\"/></RandomEvents>"
                    "<Objective Type=\"Food\" Value=\"999999\"/></ObjectivesGroupBonus>"
                    "</Stage>"));
    level->activateObjective();
    // Time 0: forced on the first tick, no bonus.
    tick(30);
    level->checkObjective(false);
    EXPECT_TRUE(group(0, 0)->completed);
    EXPECT_EQ(0, level->getResourceAmount(NameId("Gold")) - before[NameId("Gold")]);
    // Done in time: the bonus is paid.
    ASSERT_TRUE(group(0, 1)->bonusTimerRunning);
    EXPECT_EQ(0, level->getResourceAmount(NameId("Crystal")));
    // The bonus recalculates the level, whose check runs inside this one: the stage moves on once.
    level->addResource(NameId("Crystal"), 1);
    level->checkObjective(false);
    EXPECT_TRUE(group(0, 1)->completed);
    EXPECT_EQ(4, level->getResourceAmount(NameId("Crystal"))) << "1 earned + 3 bonus";
    // Run out: forced, the hidden sibling neither shown nor activated, no bonus; time held by a hint
    // does not count.
    EXPECT_EQ(2, stage(0)->currentGroup);
    level->setTimeHeldByHint(true);
    tick(2000);
    EXPECT_FALSE(group(0, 2)->completed);
    level->setTimeHeldByHint(false);
    tick(1020);
    EXPECT_TRUE(group(0, 2)->completed);
    EXPECT_TRUE(objective(0, 2, 1)->hidden);
    EXPECT_FALSE(objective(0, 2, 1)->enabled);
    EXPECT_EQ(0, level->getResourceAmount(NameId("Food")));
    EXPECT_EQ(nullptr, group(0, 2)->getScheduler());

    // A pause request suspends the active group's timed requests; a control press resumes them.
    level->checkObjective(false);
    GGroupObjective* paused = group(0, 3);
    EXPECT_EQ(3, stage(0)->currentGroup);
    ASSERT_TRUE(paused->activated);
    ASSERT_EQ(1u, paused->getRequestList()->getRequests().getSize());
    RefPtr<CEvent> pause(new GPauseRequestEvent(true));
    level->getSceneNode()->onEvent(pause.get());
    EXPECT_TRUE(paused->getRequestList()->getRequests()[0]->isSuspended());
    RefPtr<CEvent> press(new CControlPressedEvent(level));
    level->getSceneNode()->onEvent(press.get());
    EXPECT_FALSE(paused->getRequestList()->getRequests()[0]->isSuspended());
}

// A group that waits for the player is checked on its own ticks, also after a restart.
TEST_F(ObjectivesTest, ResetRejoinsTheScheduler)
{
    bool tutorial = true;
    static bool* answer = nullptr;
    answer = &tutorial;
    setGroupTutorialQuery([](BaseNode*) { return *answer; });
    RefPtr<BaseNode> gamePlay(new KindOfScene<GAME_TYPE_GAME_PLAY_SCENE>(ContentRef(), nullptr, nullptr));
    gamePlay->setName(NameId("GamePlayScene"));
    placed.stage.game->getSceneManager()->addChild(gamePlay.get());
    load(objectives("<Stage><ObjectivesGroup><Objective Type=\"UserTutorialWaitObjective\"/></ObjectivesGroup>"
                    "<ObjectivesGroup><Objective Type=\"Gold\" Value=\"999999\"/></ObjectivesGroup></Stage>"));
    EXPECT_EQ(0u, getObjectiveGroupTimes().getSize() - 1) << "only the plain group's time";
    level->activateObjective();
    tick(60);
    EXPECT_FALSE(group(0, 0)->completed);
    tutorial = false;
    tick(30);
    EXPECT_TRUE(group(0, 0)->completed);
    tick(30);
    EXPECT_EQ(nullptr, group(0, 0)->getScheduler());
    root->reset();
    EXPECT_EQ(scheduler.get(), group(0, 0)->getScheduler());
    EXPECT_FALSE(group(0, 0)->completed);
    tick(30);
    EXPECT_TRUE(group(0, 0)->completed);
    placed.stage.game->getSceneManager()->removeChild(gamePlay.get());
}

// Released from the tree, groups and stages leave the scheduler and the scene node at once.
TEST_F(ObjectivesTest, ReleasedTreeLeavesNothingBehind)
{
    BaseNode* scene = level->getSceneNode();
    const u32 handlers = scene->getPreHandlers().getSize();
    load(objectives("<Stage><ObjectivesGroup><Objective Type=\"UserTutorialWaitObjective\"/></ObjectivesGroup>"
                    "<ObjectivesGroupBonus Time=\"5\"><Objective Type=\"Gold\" Value=\"1\"/></ObjectivesGroupBonus>"
                    "</Stage>"));
    EXPECT_EQ(handlers + 3, scene->getPreHandlers().getSize());
    EXPECT_EQ(2u, scheduler->getEntryCount());
    level->activateObjective();
    // Released in the middle of the scheduler's update: the group must not tick into a level that
    // no longer holds it.
    root->releaseChildren();
    EXPECT_EQ(handlers, scene->getPreHandlers().getSize());
    tick(60);
    EXPECT_EQ(0u, scheduler->getEntryCount());
    // The same for the root's destruction.
    load(objectives("<Stage><ObjectivesGroup><Objective Type=\"Gold\" Value=\"1\"/></ObjectivesGroup></Stage>"));
    level->setLevelObjective(nullptr);
    root = RefPtr<GLevelObjective>();
    EXPECT_EQ(handlers, scene->getPreHandlers().getSize());
    EXPECT_EQ(0u, scheduler->getEntryCount());
}

TEST_F(ObjectivesTest, ChildlessGroupAndStageLetTheLevelEnd)
{
    placed.stage.game->getGlobalConfig()->endLevelHappyTime = 20;
    CLogCapture logged;
    load(objectives("<Stage Name=\"Empty\"/>"
                    "<Stage><InitResources/><ObjectivesGroup Name=\"Unknown\"><Objective Type=\"NoSuchKind\"/>"
                    "</ObjectivesGroup></Stage>"));
    // Neither empty form swallowed what follows it.
    ASSERT_EQ(3u, root->children.getSize());
    EXPECT_EQ(1u, stage(1)->children.getSize());
    EXPECT_TRUE(stage(1)->resources.isEmpty());
    EXPECT_TRUE(logged.contains("Stage \"Empty\"")) << logged.getText();
    EXPECT_TRUE(logged.contains("ObjectivesGroup \"Unknown\"")) << logged.getText();
    EXPECT_TRUE(logged.contains("NoSuchKind")) << logged.getText();
    EXPECT_EQ(1u, getObjectiveGroupTimes().getSize());
    tap(level, "level");
    level->activateObjective();
    for (int i = 0; i < 6 && !root->completed; ++i)
    {
        level->checkObjective(false);
        level->update(20);
    }
    EXPECT_TRUE(root->completed);
    EXPECT_EQ(2, std::count(log.begin(), log.end(), "level:4096"));
}

// The program installs the results screen's reader over the loaded level's group times.
TEST_F(ObjectivesTest, ResultsScreenReadsTheGroupTimes)
{
    addGameClasses();
    load(objectives("<Stage><ObjectivesGroup Time=\"60\"><Objective Type=\"Gold\" Value=\"1\"/></ObjectivesGroup>"
                    "<ObjectivesGroupBonus Time=\"5\"><Objective Type=\"Gold\" Value=\"1\"/></ObjectivesGroupBonus>"
                    "</Stage><Stage><ObjectivesGroup Time=\"30\"><Objective Type=\"Gold\" Value=\"1\"/>"
                    "</ObjectivesGroup></Stage>"));
    const Array<s32> bonuses = getObjectiveGroupBonuses();
    EXPECT_EQ((std::vector<s32>{60000, 30000}), std::vector<s32>(bonuses.begin(), bonuses.end()));
    EXPECT_EQ(90000, sumObjectiveGroupBonuses());
    EXPECT_EQ(90000, sumObjectiveGroupTimes());
}
