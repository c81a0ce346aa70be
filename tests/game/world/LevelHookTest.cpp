// The level's 20 ms hook: what each flag of the level's flow holds back, where the program's flow
// places the hook (the owner's scheduler, found through the parent chain), the weather node of the
// first show, the objective the hook and the celebration consult, and one run of the fixture level.
#include "LevelTestSupport.h"

#include "game/nodes/WeatherParticlesNode.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GlobalConfig.h"
#include "game/world/LevelEvents.h"
#include "game/world/LevelWeather.h"
#include "game/world/WalkGridNode.h"

#include <gtest/gtest.h>

namespace
{
std::vector<BaseNode*> weatherNodes(GGameLevelScene* level)
{
    std::vector<BaseNode*> found;
    for (BaseNode* child : level->getChildren())
        if (child->getPosition().z == 5000.0f)
            found.push_back(child);
    return found;
}
} // namespace

TEST(LevelHookTest, FlagsHoldBackTheTimers)
{
    struct Case
    {
        const char* what;
        bool heroic;
        bool paused, waiting, untimed, tutorial, timeLimited;
        // After 100 ms: celebration timer, route timer, highlight queue, group time, bonus, level, weather.
        s32 happy, route;
        u32 queue;
        s32 elapsed, bonus, level, weather;
    };
    const Case cases[] = {
        {"paused", false, true, false, false, false, false, 3000, 500, 1, 0, 0, 0, 1000},
        {"waiting for start", false, false, true, false, false, false, 2900, 400, 0, 0, 0, 0, 1000},
        {"untimed group", false, false, false, true, false, false, 2900, 400, 0, 0, 0, 0, 1000},
        {"tutorial window", false, false, false, false, true, false, 2900, 400, 0, 0, 0, 0, 1000},
        {"adventure", false, false, false, false, false, false, 2900, 400, 0, 0, 0, 100, 900},
        {"heroic", true, false, false, false, false, false, 2900, 400, 0, 100, 100, 100, 900},
        {"heroic, time-limited group", true, false, false, false, false, true, 2900, 400, 0, 100, 0, 100,
         900},
    };
    for (const Case& c : cases)
    {
        PlacedLevel placed(LevelPlayer{c.heroic, 0});
        GGameLevelScene* level = placed.level.get();
        ASSERT_NE(level, nullptr);
        placed.bind();
        placed.show();
        placed.stage.game->getGlobalConfig()->highlightNextOnroadTime = 50;
        RefPtr<CScheduler> scheduler(new CScheduler());
        level->getHook()->setScheduler(scheduler.get());

        level->setPaused(c.paused);
        level->setWaitingForStart(c.waiting);
        level->getCurrentGroup().untimed = c.untimed;
        level->setTimeHeldByHint(c.tutorial);
        level->getCurrentGroup().timeLimited = c.timeLimited;
        level->getCurrentGroup().timeLimit = 10000;
        level->setEndLevelHappy(true);
        level->setImpendingTimer(500);
        level->queueHighlight(1, level->getMajorOffice());
        level->setWeatherTimer(1000);
        setLevelWeatherEnabled(level->getWeatherNode(), true);

        advance(*scheduler, 100, 10, placed.overlay());
        EXPECT_EQ(level->getEndLevelHappyTimer(), c.happy) << c.what;
        EXPECT_EQ(level->getImpendingTimer(), c.route) << c.what;
        EXPECT_EQ(level->getHighlightQueueSize(), c.queue) << c.what;
        EXPECT_EQ(level->getCurrentGroup().elapsed, c.elapsed) << c.what;
        EXPECT_EQ(level->getCurrentGroup().bonusTime, c.bonus) << c.what;
        EXPECT_EQ(level->getLevelTime(), c.level) << c.what;
        EXPECT_EQ(level->getWeatherTimer(), c.weather) << c.what;
        level->getHook()->setScheduler(nullptr);
    }
}

TEST(LevelHookTest, TimersRunningOutEndTheirEffects)
{
    PlacedLevel placed;
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(level, nullptr);
    placed.bind();
    placed.show();
    RefPtr<FakeObjective> objective(new FakeObjective());
    objective->groups = Array<NameId>{NameId("Group1"), NameId("Missing"), NameId()};
    level->setLevelObjective(objective.get());
    ASSERT_EQ(level->getStageOffices().getSize(), 1u)
        << "a stage group without an office gives one empty entry";
    EXPECT_EQ(level->getStageOffices()[0], nullptr);
    RefPtr<CScheduler> scheduler(new CScheduler());
    level->getHook()->setScheduler(scheduler.get());
    level->setWaitingForStart(false);

    // The weather goes off when its time is up.
    setLevelWeatherEnabled(level->getWeatherNode(), true);
    level->setWeatherTimer(30);
    advance(*scheduler, 40, 10, placed.overlay());
    EXPECT_FALSE(isLevelWeatherEnabled(level->getWeatherNode()));

    // The drawn route loses one point each time its timer runs out.
    for (int i = 0; i < 3; ++i)
        new BaseNode(ContentRef(), level->getPointLayer(), nullptr);
    for (BaseNode* point : level->getPointLayer()->getChildren())
        point->drop();
    level->setVisiblePathPoints(3);
    level->setImpendingTimer(20);
    placed.stage.game->getGlobalConfig()->timeClearImpendingPoinPath = 40;
    advance(*scheduler, 20, 10, placed.overlay());
    EXPECT_EQ(level->getVisiblePathPoints(), 2);
    EXPECT_EQ(level->getImpendingTimer(), 40);
    advance(*scheduler, 80, 10, placed.overlay());
    EXPECT_EQ(level->getVisiblePathPoints(), 0);

    // The celebration: a click ends it once the lock time has passed, else its timer does; each
    // time the objective is asked.
    const s32 checks = objective->checks;
    level->setEndLevelHappy(true);
    level->updateEndLevelLock();
    EXPECT_TRUE(level->isEndLevelHappy()) << "still locked";
    advance(*scheduler, 1500, 10, placed.overlay());
    level->updateEndLevelLock();
    EXPECT_FALSE(level->isEndLevelHappy());
    EXPECT_EQ(objective->checks, checks + 1);
    EXPECT_FALSE(objective->lastForce);
    level->setEndLevelHappy(true);
    advance(*scheduler, 3000, 10, placed.overlay());
    EXPECT_FALSE(level->isEndLevelHappy());
    EXPECT_EQ(objective->checks, checks + 2);

    objective->answer = true;
    EXPECT_TRUE(level->checkObjective(true));
    EXPECT_TRUE(objective->lastForce);
    level->activateObjective();
    EXPECT_EQ(objective->activations, 1);
    level->getHook()->setScheduler(nullptr);
}

TEST(LevelHookTest, TheProgramsFlowPlacesTheHookOnTheOwnersScheduler)
{
    PlacedLevel placed;
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(level, nullptr);
    placed.bind();
    level->setWaitingForStart(false);

    // The level start makes it the overlay manager's only scene while that manager has no parent.
    placed.show();
    EXPECT_EQ(level->findOwnerScene(), nullptr);
    EXPECT_EQ(level->getHook()->getScheduler(), nullptr);
    ASSERT_EQ(weatherNodes(level).size(), 1u);
    EXPECT_EQ(weatherNodes(level)[0], level->getWeatherNode());
    EXPECT_FALSE(isLevelWeatherEnabled(level->getWeatherNode()));
    // The particle node, configured from the effect of the level's settings record.
    const auto* weather = nodeCast<GWeatherParticlesNode>(level->getWeatherNode());
    ASSERT_NE(weather, nullptr);
    const GGlobalConfig* config = GGameApplication::getInstance()->getGlobalConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(StringW(weather->getConfigurationFilename().c_str()),
              config->getLevelEffectPath(level->getLevelNumber()));
    runGameFor(placed.stage, 200);
    EXPECT_EQ(level->getLevelTime(), 0);

    // The first show puts the manager under the game scene's "Scene".
    placed.placeUnderOwner();
    EXPECT_EQ(level->findOwnerScene(), placed.owner);
    ASSERT_NE(placed.owner->getScheduler(), nullptr);
    EXPECT_EQ(level->getHook()->getScheduler(), placed.owner->getScheduler());
    runGameFor(placed.stage, 200);
    EXPECT_EQ(level->getLevelTime(), 200);
    runGameFor(placed.stage, 60);
    EXPECT_EQ(level->getLevelTime(), 260);
    level->attachHookToOwner();
    EXPECT_EQ(level->getHook()->getScheduler(), placed.owner->getScheduler()) << "moving to the same one";

    // Left as the old scene: out of that scheduler; the weather is made once.
    placed.overlay()->replaceScenes(nullptr);
    EXPECT_EQ(level->getHook()->getScheduler(), nullptr);
    runGameFor(placed.stage, 100);
    EXPECT_EQ(level->getLevelTime(), 260);
    EXPECT_EQ(weatherNodes(level).size(), 1u);
}

TEST(LevelHookTest, TheFixtureLevelRunsUnderItsOwner)
{
    PlacedLevel placed;
    GGameLevelScene* level = placed.level.get();
    ASSERT_NE(level, nullptr);
    placed.show();
    placed.placeUnderOwner();
    placed.bind();
    level->setWaitingForStart(false);
    runGameFor(placed.stage, 2000);

    EXPECT_EQ(level->getResourceAmount(NameId("Gold")), 150);
    EXPECT_EQ(level->getResourceAmount(NameId("Materials")), 40);
    const std::vector<GResourcesAddedEvent*> added = placed.owner->all<GResourcesAddedEvent>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->amounts.findValue(NameId("Gold")), 150);
    // The document's -5, read as 0.
    EXPECT_EQ(added[0]->amounts.findValue(NameId("Crystal")), 0);
    EXPECT_FALSE(placed.owner->all<GLevelChangedEvent>().empty());
    EXPECT_EQ(level->getLevelTime(), 2000);

    // Along the road of row 1, from the second point back to the first.
    Array<Vector2> path;
    ASSERT_TRUE(level->findPath(Vector2(16, 48), Vector2(240, 48), path));
    ASSERT_GE(path.getSize(), 2u);
    EXPECT_EQ(path[0], Vector2(240, 48));
    EXPECT_EQ(path[path.getSize() - 1], Vector2(16, 48));
    for (const Vector2& point : path)
        EXPECT_NEAR(point.y, 48.0f, 16.0f);
    EXPECT_EQ(level->getPathLength(Vector2(16, 48), Vector2(240, 48)), 8);
    EXPECT_EQ(level->getPathLength(Vector2(16, 48), Vector2(20, 50)), -1) << "the same cell";
    EXPECT_FALSE(level->findPath(Vector2(16, 48), Vector2(16, 112), path)) << "off the road";
}
