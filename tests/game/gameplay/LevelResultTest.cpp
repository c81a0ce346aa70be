// The level's result in the player's profile: first passes unlock the next level, the best rank per
// level is kept, an index outside the levels (an edited profile) writes nothing and still hands
// over, and the last level leads to the final video.
#include "tests/game/gameplay/GamePlayTestSupport.h"

#include "engine/core/Logger.h"
#include "game/shell/GameHooks.h"
#include "game/shell/LevelCompletedScene.h"
#include "game/shell/VideoScene.h"

#include <gtest/gtest.h>

namespace
{
// readTestBonuses hands this table to the result code in place of the objective groups' bonuses;
// the stage fills in three entries of 100.
Array<s32> testBonuses;

Array<s32> readTestBonuses()
{
    return testBonuses;
}

// The stage installs the reader and starts the level on the shown play screen. started records
// whether that worked, so each test can assert on it.
struct ResultStage
{
    ResultStage()
    {
        copyKitFiles(play.stage, {"scenes/LevelCompletedScene.qscn", "scenes/VideoScene.qscn", "videos/Clip2.ogv"});
        testBonuses.clear();
        for (s32 i = 0; i < 3; ++i)
            testBonuses.append(100);
        setObjectiveGroupBonusesReader(&readTestBonuses);
        scene = play.loadKitScene();
        started = scene && scene->startLevel(StringW(u"levels/test/"), play.level.get()) &&
                  play.stage.game->getSceneManager()->replaceScenes(scene.get());
        runGameFor(play.stage, 100);
    }
    // The global reader is uninstalled, so it never outlives the table it reads.
    ~ResultStage() { setObjectiveGroupBonusesReader(nullptr); }

    void setProfile(s32 maxUnlocked, s32 index, const char* ranks)
    {
        CProfile* player = play.player();
        player->setInt(SettingKey::MaxUnlockedLevelIndex, maxUnlocked);
        player->setInt(SettingKey::LevelIndex, index);
        // -10 is a marker: the tests expect it to stay when the result is not a first pass.
        player->setInt(SettingKey::FirstPassedLevelNum, -10);
        player->setString(SettingKey::Ranks, ranks);
    }
    SceneNode* above()
    {
        // 100 ms of play lets the screen change that storeLevelResult asked for take effect.
        runGameFor(play.stage, 100);
        return play.stage.game->getSceneManager()->getActiveScene();
    }

    PlayStage play;
    RefPtr<GGamePlayScene> scene;
    bool started = false;
};
} // namespace

TEST(LevelResultTest, RankFollowsTheGroupsPassedInTimeAndTheClock)
{
    const struct
    {
        s32 passed;
        s32 groups;
        bool clock;
        s32 rank;
    } cases[] = {{0, 3, true, 1}, {1, 3, true, 2}, {3, 3, true, 3}, {0, 3, false, 3}, {2, 3, false, 3}, {0, 0, true, 1}};
    // Worked cases: with the clock, 0, 1 or 3 of 3 groups in time give ranks 1, 2 and 3. Without
    // the clock the rank is 3 either way, and 0 groups give rank 1.
    for (const auto& c : cases)
        EXPECT_EQ(GGamePlayScene::rankFor(c.passed, c.groups, c.clock), c.rank) << c.passed << "/" << c.groups;
}

TEST(LevelResultTest, TheProfileGetsTheUnlockedLevelsAndTheBestRank)
{
    const struct
    {
        const char* name;
        s32 maxUnlocked;
        s32 index;
        const char* ranks;
        s32 passed; // groups passed in time, of 3
        s32 wantMax, wantIndex, wantFirstPassed;
        const char* wantRanks;
    } cases[] = {
        {"first pass", 6, 7, "", 3, 7, 8, 7, "0;0;0;0;0;0;0;3"},
        {"replay", 7, 7, "0;0;0;0;0;0;0;3", 1, 7, 7, -10, "0;0;0;0;0;0;0;3"},
        {"rank 1 appended", 4, 4, "3;0;2", 0, 4, 4, -10, "3;0;2;0;1"},
        {"worse rank kept out", 4, 0, "3;0;2", 1, 4, 0, -10, "3;0;2"},
        {"better rank replaces", 4, 2, "3;0;2", 3, 4, 2, -10, "3;0;3"},
        // A run too long for an int stays one entry; the later ranks keep their places.
        {"twelve digits", 4, 2, "3;999999999999;1", 3, 4, 2, -10, "3;2147483647;3"},
    };
    for (const auto& c : cases)
    {
        ResultStage result;
        ASSERT_TRUE(result.started) << c.name;
        result.setProfile(c.maxUnlocked, c.index, c.ranks);
        // c.passed of the three groups count as passed in time.
        result.scene->setResultCounter(1, c.passed);
        // false leaves out the developer key (see the last test).
        result.scene->storeLevelResult(false);
        CProfile* player = result.play.player();
        EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), c.wantMax) << c.name;
        EXPECT_EQ(player->getInt(SettingKey::LevelIndex), c.wantIndex) << c.name;
        EXPECT_EQ(player->getInt(SettingKey::FirstPassedLevelNum), c.wantFirstPassed) << c.name;
        EXPECT_STREQ(player->getText(SettingKey::Ranks).c_str(), c.wantRanks) << c.name;
        GLevelCompletedScene* completed = nodeCast<GLevelCompletedScene>(result.above());
        ASSERT_TRUE(completed) << c.name;
        EXPECT_EQ(completed->getLevelScene(), result.play.level.get()) << c.name;
    }
}

TEST(LevelResultTest, AnIndexOutsideTheLevelsWritesNothingButTheLevelStillEnds)
{
    // The values are -1, 45 (one past the last level, 44), and the int extremes.
    for (s32 index : {-1, 45, 2147483647, -2147483647})
    {
        ResultStage result;
        ASSERT_TRUE(result.started);
        result.setProfile(-1, index, "3;1");
        CLogCapture log;
        result.scene->storeLevelResult(false);
        CProfile* player = result.play.player();
        EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), -1) << index;
        EXPECT_EQ(player->getInt(SettingKey::LevelIndex), index);
        EXPECT_STREQ(player->getText(SettingKey::Ranks).c_str(), "3;1") << index;
        EXPECT_TRUE(log.contains("Level result not stored")) << index << "\n" << log.getText();
        // No rank is written, yet the play screen no longer sits on top.
        EXPECT_NE(result.above(), result.scene.get()) << index;
    }
}

TEST(LevelResultTest, TheLastLevelLeadsToTheCreditsAndTheSecondClip)
{
    ResultStage result;
    ASSERT_TRUE(result.started);
    // Index 44 is the last level: it moves to 45, sets the credits flag, and leads to the video
    // scene.
    result.setProfile(43, 44, "");
    result.scene->storeLevelResult(false);
    EXPECT_TRUE(result.play.player()->getBool(SettingKey::ShowFinalCredits));
    EXPECT_EQ(result.play.player()->getInt(SettingKey::LevelIndex), 45);
    EXPECT_TRUE(nodeCast<GVideoScene>(result.above()));
    // A later level shows the results screen instead.
    ResultStage other;
    other.setProfile(42, 43, "");
    other.scene->storeLevelResult(false);
    EXPECT_FALSE(other.play.player()->getBool(SettingKey::ShowFinalCredits));
    EXPECT_TRUE(nodeCast<GLevelCompletedScene>(other.above()));
}

TEST(LevelResultTest, TheDeveloperKeyGivesTheBestRankOnlyInDeveloperMode)
{
    for (bool developer : {false, true})
    {
        ResultStage result;
        setDeveloperMode(developer);
        // Index 4 gets 0 groups passed, so without the key the rank is 1. The key gives 3, with
        // the earlier entries padded with 0.
        result.setProfile(4, 4, "");
        result.scene->storeLevelResult(true);
        // Developer mode is switched off before the checks, so no later test inherits it.
        setDeveloperMode(false);
        EXPECT_STREQ(result.play.player()->getText(SettingKey::Ranks).c_str(), developer ? "0;0;0;0;3" : "0;0;0;0;1");
    }
}
