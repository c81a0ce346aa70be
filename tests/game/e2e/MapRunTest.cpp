// The level map end to end on the sample kit and the stepped clock: from the main menu's New Game
// to the map, the mode selection above it and back, then Play on the player's next level, level 2,
// whose folder the kit does not have: the loading scene names the missing level and returns to the map.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kTimeout = 120000;
} // namespace

TEST(MapRunTest, NewGameMapModeSelectionAndAPlayThatComesBack)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // A player who passed level 1: the map's Play starts level 2.
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 1, 0));
    ReplayScript replay;
    replay.wait(60).key(27)              // the logos, skipped
        .wait(400)                       // the main menu
        .click(kNewGameX, kNewGameY)     // New Game
        .wait(400)                       // the map
        .screenshot().wait(5)
        .click(kModeX, kModeY)           // the mode selection
        .wait(60)
        .screenshot().wait(5)
        .key(27)                         // back to the map
        .wait(60)
        .click(kPlayX, kPlayY)           // Play: level 2
        .wait(500)                       // the level cannot load: back to the map
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    // Level 1 is in the kit now; the missing folder of level 2 is named.
    EXPECT_NE(log.find("Unable to load level scene: levels/level2/Level.qscn"), std::string::npos) << log;
    EXPECT_EQ(log.find("levels/level1/"), std::string::npos) << log;
    // The loading scene read the kit's objects documents, all of them whole.
    EXPECT_EQ(log.find("Objects configuration"), std::string::npos) << log;

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << log;
    Screenshot map, modes, back;
    ASSERT_TRUE(map.load(shots[0]));
    ASSERT_TRUE(modes.load(shots[1]));
    ASSERT_TRUE(back.load(shots[2]));
    // The game screen sits in the middle of the wide window.
    const int left = (map.width - 1024) / 2;
    const uint32_t meadow = map.pixel(left + kMeadowX, kMeadowY);
    const size_t onMap = map.countNear(meadow, 12);
    EXPECT_GT(onMap, size_t(50000)) << shots[0];
    // The mode selection dims the map under its panel; back on the map after the failed level,
    // the meadow is as it was.
    EXPECT_LT(modes.countNear(meadow, 12), onMap / 4) << shots[1];
    const size_t onReturn = back.countNear(meadow, 12);
    EXPECT_GT(onReturn, onMap * 9 / 10) << shots[2];
    EXPECT_LT(onReturn, onMap * 11 / 10) << shots[2];
}
