// The objectives' stage and group events on the play screen: checkpoints passed or failed by the
// group's time, the bonus group's end on the attack bar, the panel states of a stage, and the
// stage reset the player confirms, which puts back the time bar and the result the stage began
// with.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/nodes/ButtonNode.h"
#include "engine/nodes/TabSceneNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "game/nodes/ProgressBarWithCheckpointsNode.h"
#include "game/nodes/ProgressBarWithSignNode.h"
#include "game/shell/LevelConfig.h"
#include "game/world/ObjectiveEvents.h"

#include <gtest/gtest.h>

namespace
{
// The level on the kit's screen with two timed groups of 30 s on the time bar.
struct StagedLevel
{
    // Each step is chained into started, so a failed load, level start, scene swap or a time bar
    // without exactly two checkpoints leaves it false; the level is paused so its own clock never
    // moves the elapsed time the tests set.
    StagedLevel()
    {
        scene = play.loadKitScene();
        scene->setIntroVideoFirst(true);
        started = scene->startLevel(StringW(u"levels/test/"), play.level.get());
        // The group times are shared state read when the screen builds its time bar, so they are
        // reset here and filled before the scene swap that builds the bar.
        getObjectiveGroupTimes().clear();
        getObjectiveGroupTimes().append(30000);
        getObjectiveGroupTimes().append(30000);
        play.level->setPaused(true);
        started = started && play.stage.game->getSceneManager()->replaceScenes(scene.get());
        runGameFor(play.stage, 200);
        started = started && scene->getTimeProgressBar() && scene->getTimeProgressBar()->getCheckpointCount() == 2;
    }
    // Empties the shared group times so that a later fixture or test does not start with these two
    // groups.
    ~StagedLevel() { getObjectiveGroupTimes().clear(); }

    // Takes the freshly allocated event and drops it after handling, so callers can pass new
    // without holding a RefPtr; returns whether the scene consumed it.
    bool send(CEvent* event)
    {
        const bool handled = scene->onEvent(event);
        event->drop();
        return handled;
    }
    // The group's elapsed time is written to the level before the event, because the pass or fail
    // check reads it from there rather than from the event; the scene never consumes this event.
    void completeGroup(s32 index, s32 timeMs, s32 elapsed, bool bonus = false)
    {
        play.level->getCurrentGroup().elapsed = elapsed;
        GGroupCompletedEvent* completed = new GGroupCompletedEvent();
        completed->groupTimeIndex = index;
        completed->timeMs = timeMs;
        completed->bonusTimerRunning = bonus;
        EXPECT_FALSE(send(completed));
    }
    // Unchecked index: valid only for 0 and 1, which the constructor's checkpoint count guarantees
    // once started is true.
    s32 checkpointKind(u32 index) const { return scene->getTimeProgressBar()->getCheckpoint(index)->kind; }
    // A result of 1 declines the box and 0 confirms it, as the reset test shows.
    void closeBox(s32 result) { send(new CMessageBoxClosedEvent(result)); }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    bool started = false;
};
} // namespace

TEST(StagesTest, AGroupPassesItsCheckpointInTimeAndFailsItLateOnlyWithTheClock)
{
    // With a 30000 ms group, 29000 and 30000 pass and 30001 fails while the clock shows; with the
    // clock hidden even 45000 passes.
    const struct
    {
        s32 elapsed;
        bool clock;
        bool passed;
    } cases[] = {{29000, true, true}, {30000, true, true}, {30001, true, false}, {45000, false, true}};
    for (const auto& c : cases)
    {
        StagedLevel run;
        ASSERT_TRUE(run.started);
        run.play.level->getLevelConfig()->clockShown = c.clock;
        // On a pass the time bar takes this bonus time as its value, which the check below
        // compares against.
        run.play.level->getCurrentGroup().bonusTime = 1234;
        run.completeGroup(1, 30000, c.elapsed);
        EXPECT_EQ(run.checkpointKind(1), c.passed ? GProgressBarWithCheckpointsNode::KindPassed
                                                  : GProgressBarWithCheckpointsNode::KindFailed)
            << c.elapsed;
        // Only the checkpoint named by the group time index changes; the other one stays unmarked.
        EXPECT_EQ(run.checkpointKind(0), GProgressBarWithCheckpointsNode::KindUnmarked);
        EXPECT_EQ(run.scene->getResultCounter(0), c.passed ? 1 : 0) << c.elapsed;
        EXPECT_EQ(run.scene->getResultCounter(1), c.passed ? 1 : 0) << c.elapsed;
        if (c.passed)
        {
            EXPECT_EQ(run.scene->getTimeProgressBar()->getValue(), 1234.0f);
        }
    }
}

TEST(StagesTest, ABonusGroupEndsOnTheAttackBarByItsLastHundredMilliseconds)
{
    for (s32 left : {99, 100})
    {
        StagedLevel run;
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.scene->getAttackProgressBar());
        // Index -1 marks the bonus group: 99 ms left gives elapsed 19901 and "EndFail", 100 ms
        // left gives 19900 and "End".
        run.completeGroup(-1, 20000, 20000 - left, true);
        EXPECT_EQ(stateOf(run.scene->getAttackProgressBar()), NameId(left < 100 ? "EndFail" : "End")) << left;
        EXPECT_EQ(run.scene->getResultCounter(1), 0) << "a bonus group is no checkpoint";
        EXPECT_EQ(run.checkpointKind(0), GProgressBarWithCheckpointsNode::KindUnmarked);
    }
}

TEST(StagesTest, StageStartAndEndSetTheDestroyPermissionAndThePage)
{
    StagedLevel run;
    ASSERT_TRUE(run.started);
    GStageStartEvent* start = new GStageStartEvent();
    start->canDestroyBuilding = false;
    // A stage that forbids destroying buildings turns actions off; the stage's end turns them back
    // on.
    EXPECT_FALSE(run.send(start));
    EXPECT_FALSE(run.scene->isActionsAllowed());

    run.scene->getActionsTabScene()->selectTab(0, true);
    EXPECT_FALSE(run.send(new GStageCompletedEvent()));
    EXPECT_TRUE(run.scene->isActionsAllowed());
    // The stage's end switches to tab 3 even though tab 0 was selected just before.
    EXPECT_EQ(run.scene->getActionsTabScene()->getActiveTabIndex(), 3);

    // Only the player's own stage end shows the next-stage button.
    ButtonNode* next = run.scene->getNextStageButton();
    ASSERT_TRUE(next);
    const NameId before = stateOf(next);
    // Any other objective's activation leaves the next-stage button in the state it had.
    EXPECT_FALSE(run.send(new GObjectiveActivatedEvent(nullptr, NameId("HaveResourcesObjective"))));
    EXPECT_EQ(stateOf(next), before);

    // The stage's end announced; a group of it missed its time: no gold passage.
    const NameId userEnd("UserStageCompleteObjective");
    BaseNode* banner = run.scene->getGameMenu()->findChild(NameId("StageBanner"), 1);
    ASSERT_TRUE(banner);
    for (s32 groups : {0, 1})
    {
        // Zero remaining objectives gives "StagePreEnd"; one left over gives "NoGoldPassage".
        run.play.level->getCurrentGroup().remainingObjectives = groups;
        EXPECT_FALSE(run.send(new GObjectiveActivatedEvent(nullptr, userEnd)));
        EXPECT_EQ(stateOf(banner), NameId(groups == 0 ? "StagePreEnd" : "NoGoldPassage")) << groups;
    }
}

TEST(StagesTest, ResetPutsBackTheTimeBarAndTheResultTheStageBeganWith)
{
    StagedLevel run;
    ASSERT_TRUE(run.started);
    run.completeGroup(0, 30000, 1000);
    ASSERT_EQ(run.scene->getResultCounter(1), 1);

    // The pre-start saves the result so far (1) and starts the new stage's own counter at 0.
    EXPECT_FALSE(run.send(new GStagePreStartEvent()));
    EXPECT_EQ(run.scene->getSavedResult(), 1);
    EXPECT_EQ(run.scene->getResultCounter(0), 0) << "a new stage counts its own groups";
    run.completeGroup(1, 30000, 1000);
    ASSERT_EQ(run.scene->getResultCounter(1), 2);
    ASSERT_EQ(run.checkpointKind(1), GProgressBarWithCheckpointsNode::KindPassed);

    // The reset button asks first and holds the level meanwhile; "No" only lets it go on.
    run.play.level->setPaused(false);
    // The scene reacts to the pressed control's name, so a bare node named like the reset button
    // stands in for the kit's button.
    RefPtr<BaseNode> reset(new BaseNode(ContentRef(), nullptr, nullptr));
    reset->setName(NameId("ButtonReset"));
    EXPECT_TRUE(pressControl(run.scene.get(), reset.get()));
    EXPECT_TRUE(run.play.level->isPaused());
    run.closeBox(1);
    EXPECT_FALSE(run.play.level->isPaused());
    EXPECT_EQ(run.scene->getResultCounter(1), 2);

    EXPECT_TRUE(pressControl(run.scene.get(), reset.get()));
    run.closeBox(0);
    EXPECT_FALSE(run.play.level->isPaused());
    // Confirming restores the saved result of 1; checkpoint 0, passed before the stage began,
    // keeps its mark while checkpoint 1 is cleared.
    EXPECT_EQ(run.scene->getResultCounter(1), 1);
    EXPECT_EQ(run.checkpointKind(0), GProgressBarWithCheckpointsNode::KindPassed);
    EXPECT_NE(run.checkpointKind(1), GProgressBarWithCheckpointsNode::KindPassed);
    EXPECT_EQ(stateOf(run.scene->getNextStageButton()), NameId("Hide"));
}
