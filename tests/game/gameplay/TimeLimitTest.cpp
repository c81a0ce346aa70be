// The time limit while the level runs: the warning flash and its cue once, ten seconds before the
// group's time is up; "TimeOver" once per group; the bonus group's time on the attack bar; nothing
// without the clock or while a menu covers the screen.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/scene/NodeState.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/world/ObjectiveEvents.h"
#include "tests/support/FakeAudio.h"

#include <gtest/gtest.h>

namespace
{
size_t count(const std::string& log, const std::string& cue)
{
    size_t found = 0;
    for (size_t at = log.find(cue + ";"); at != std::string::npos; at = log.find(cue + ";", at + 1))
        if (at == 0 || log[at - 1] == ';')
            ++found;
    return found;
}

// A heroic player's level, started at once (after the intro video), its own time held still so
// that the test sets the group's elapsed time.
struct RunningLevel
{
    RunningLevel() : play(LevelPlayer{true, 2})
    {
        play.registerCues("TimeCues", {"AlmostEnd", "TimeOver"});
        scene = play.loadKitScene();
        scene->setIntroVideoFirst(true);
        started = scene->startLevel(StringW(u"levels/test/"), play.level.get());
        // One group of thirty seconds, as if the level's objectives had read it.
        getObjectiveGroupTimes().clear();
        getObjectiveGroupTimes().append(30000);
        started = started && play.stage.game->getSceneManager()->replaceScenes(scene.get());
        runGameFor(play.stage, 200);
        // Set after the start, which activated the fixture's own group.
        play.level->setPaused(true);
        ObjectivesGroupState& group = play.level->getCurrentGroup();
        group.groupIndex = 0;
        group.timeLimit = 30000;
        group.elapsed = 0;
        runGameFor(play.stage, 40);
        FakeSound::playLog().clear();
    }

    void at(s32 elapsed)
    {
        play.level->getCurrentGroup().elapsed = elapsed;
        runGameFor(play.stage, 40);
    }
    NameId flagState()
    {
        const auto* checkpoint = scene->getTimeProgressBar()->getCheckpoint(0);
        BaseNode* flag = checkpoint && checkpoint->node.get() ? checkpoint->node->findChild(NameId("Flag"), 1) : nullptr;
        return flag && flag->getCurrentState() ? flag->getCurrentState()->getName() : NameId();
    }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    bool started = false;
};
} // namespace

TEST(TimeLimitTest, TheWarningFlashesOnceAndTimeOverSoundsOncePerGroup)
{
    RunningLevel run;
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.scene->getStartMode(), 0);
    ASSERT_EQ(run.scene->getTimeProgressBar()->getCheckpointCount(), 1u);
    run.at(20000);
    EXPECT_EQ(count(playedNames(), "AlmostEnd"), 0u);
    EXPECT_NE(run.flagState(), NameId("Flashed"));
    run.at(20001);
    EXPECT_EQ(run.flagState(), NameId("Flashed"));
    run.at(25000);
    EXPECT_EQ(count(playedNames(), "AlmostEnd"), 1u) << playedNames();
    EXPECT_EQ(count(playedNames(), "TimeOver"), 0u);
    run.at(30000);
    run.at(31000);
    EXPECT_EQ(count(playedNames(), "TimeOver"), 1u) << playedNames();
    EXPECT_TRUE(run.scene->isTimeOverPlayed());
    // The next group may sound it once again; its workers flag rules the workers page.
    for (bool workers : {false, true})
    {
        RefPtr<GGroupActivatedEvent> next(new GGroupActivatedEvent());
        next->workers = workers;
        run.scene->onEvent(next.get());
        EXPECT_FALSE(run.scene->isTimeOverPlayed());
        EXPECT_EQ(run.scene->isWorkersPurchasable(), workers);
    }
    run.at(32000);
    EXPECT_EQ(count(playedNames(), "TimeOver"), 2u) << playedNames();
}

TEST(TimeLimitTest, WithoutTheClockOrUnderAMenuNothingHappens)
{
    RunningLevel run;
    ASSERT_TRUE(run.started);
    run.play.level->getLevelConfig()->clockShown = false;
    run.at(30000);
    EXPECT_EQ(playedNames(), "");
    EXPECT_FALSE(run.scene->isTimeOverPlayed());

    run.play.level->getLevelConfig()->clockShown = true;
    RefPtr<SceneNode> menu(new SceneNode(ContentRef(), nullptr, nullptr));
    ASSERT_TRUE(run.scene->pushScene(menu.get(), true));
    run.at(30000);
    EXPECT_EQ(playedNames(), "");
    menu->goBack(0);
    run.at(30000);
    EXPECT_EQ(count(playedNames(), "TimeOver"), 1u) << playedNames();
}

TEST(TimeLimitTest, ABonusGroupRunsOnTheAttackBarWithoutTheWarning)
{
    RunningLevel run;
    ASSERT_TRUE(run.started);
    GProgressBarWithSignNode* attack = run.scene->getAttackProgressBar();
    attack->setMinValue(-5.0f);
    attack->setMaxValue(5.0f);
    attack->setValue(4.0f);
    // An untimed group leaves the bar alone; a time-limited one starts it over the group's time.
    RefPtr<GGroupActivatedEvent> untimed(new GGroupActivatedEvent());
    run.scene->onEvent(untimed.get());
    EXPECT_FLOAT_EQ(attack->getMaxValue(), 5.0f);
    run.play.level->getCurrentGroup().timeLimited = true;
    RefPtr<GGroupActivatedEvent> timed(new GGroupActivatedEvent());
    timed->bonusTimerRunning = true;
    run.scene->onEvent(timed.get());
    EXPECT_FLOAT_EQ(attack->getMinValue(), 0.0f);
    EXPECT_FLOAT_EQ(attack->getMaxValue(), 30000.0f);
    EXPECT_FLOAT_EQ(attack->getValue(), 0.0f);
    run.at(25000);
    EXPECT_FLOAT_EQ(attack->getValue(), 25000.0f);
    EXPECT_NE(run.flagState(), NameId("Flashed"));
    run.at(30000);
    EXPECT_FLOAT_EQ(attack->getValue(), 30000.0f);
    EXPECT_EQ(playedNames(), "");
    run.at(30001);
    EXPECT_EQ(count(playedNames(), "TimeOver"), 1u) << playedNames();
    EXPECT_EQ(count(playedNames(), "AlmostEnd"), 0u);
}
