// The level map end to end on the sample kit and the stepped clock: from the main menu's New Game
// to the map, the mode selection above it and back, then Play. After level 1 the kit has no level 2:
// the map shows it locked and Play plays level 1 again. A level whose scene file is damaged is told
// in a message box over the loading screen, and its OK brings the map back.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kTimeout = 120000;

// The map, reached from the logos through the main menu's New Game, and a screenshot of it.
ReplayScript& toTheMap(ReplayScript& replay)
{
    return openMap(replay).screenshot().wait(5);
}
} // namespace

TEST(MapRunTest, NewGameMapModeSelectionAndPlayOfTheOnlyLevel)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // A player who passed level 1: the kit has no level 2, so the map's Play plays level 1.
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 1, 0));
    ReplayScript replay;
    toTheMap(replay)
        .click(kModeX, kModeY)           // the mode selection
        .wait(60)
        .screenshot().wait(5)
        .key(27)                         // back to the map
        .wait(60)
        .click(kPlayX, kPlayY)           // Play: level 1
        .wait(600)                       // the level's start panel
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    EXPECT_EQ(log.find("Unable to load level scene"), std::string::npos) << log;
    // The loading scene read the kit's objects documents, all of them whole.
    EXPECT_EQ(log.find("Objects configuration"), std::string::npos) << log;
    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    ASSERT_NE(profiles->getSelectedProfile(), nullptr);
    EXPECT_EQ(profiles->getSelectedProfile()->getInt(SettingKey::LevelIndex), 0);

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << log;
    Screenshot map, modes, level;
    ASSERT_TRUE(map.load(shots[0]));
    ASSERT_TRUE(modes.load(shots[1]));
    ASSERT_TRUE(level.load(shots[2]));
    const size_t onMap = countMeadow(map, map);
    EXPECT_GT(onMap, size_t(50000)) << shots[0];
    // The mode selection dims the map under its panel; level 1 is no map.
    EXPECT_LT(countMeadow(modes, map), onMap / 4) << shots[1];
    EXPECT_LT(countMeadow(level, map), onMap / 2) << shots[2];
}

TEST(MapRunTest, ADamagedLevelIsToldInAMessageBoxAndTheMapComesBack)
{
    WorkFolder work("");
    // Level 2 is in this kit, with level 1's templates, but its scene file is cut.
    linkKitWithFile(work, "levels/level2/Level.qscn", "<?xml version=\"1.0\"?>\n<SceneNode Type=\"");
    std::filesystem::create_symlink(WorkFolder::kitFolder() + "/levels/level1/Templates.qscn",
                                    work.path + "/assets/levels/level2/Templates.qscn");
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Mapper", 1, 0));
    ReplayScript replay;
    toTheMap(replay)                     // level 2 chosen
        .click(kPlayX, kPlayY)           // Play: level 2
        .wait(500)                       // its scene does not load: the box
        .screenshot().wait(5)
        .click(kBoxOkX, kBoxOkY)         // OK
        .wait(500)                       // the map again
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    EXPECT_NE(log.find("Unable to load level scene: levels/level2/Level.qscn"), std::string::npos) << log;

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << log;
    Screenshot map, box, back;
    ASSERT_TRUE(map.load(shots[0]));
    ASSERT_TRUE(box.load(shots[1]));
    ASSERT_TRUE(back.load(shots[2]));
    const size_t onMap = countMeadow(map, map);
    EXPECT_GT(onMap, size_t(50000)) << shots[0];
    // The box stands over the loading screen, not over the map; after its OK the map is back.
    EXPECT_LT(countMeadow(box, map), onMap / 2) << shots[1];
    const size_t onReturn = countMeadow(back, map);
    EXPECT_GT(onReturn, onMap * 8 / 10) << shots[2];
}
