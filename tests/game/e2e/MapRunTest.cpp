// The level map end to end on the sample kit and the stepped clock: from the main menu's New Game
// to the map, the mode selection above it and back, then Play. After level 1 the kit has no level 2:
// the map shows it locked and Play plays level 1 again. A level whose scene file is damaged is told
// in a message box over the loading screen, and its OK brings the map back. After a win the arrows
// and a drag turn the markers with the map and stop before they leave it.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    // Level 2 is in this kit, but its scene file is cut.
    linkKitWithFile(work, "levels/level2/Level.qscn", "<?xml version=\"1.0\"?>\n<SceneNode Type=\"");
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

namespace
{
// The locked marker of level 2 as a screenshot shows it: its grey face is the only grey inside the
// map's frame below the compass (the arrows left out). Its middle in game-screen units, and how
// many pixels of it show.
struct GreyFace
{
    size_t pixels = 0;
    double x = 0.0;
    double y = 0.0;
};

GreyFace lockedMarker(const Screenshot& shot)
{
    const int offset = (shot.width - 1024) / 2;
    GreyFace face;
    for (int y = 200; y < 650; ++y)
        for (int x = 16; x < 1008; ++x)
        {
            if (y >= 356 && y < 392 && (x < 48 || x >= 968))
                continue;
            const uint32_t c = shot.pixel(offset + x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (std::abs(r - g) < 14 && std::abs(g - b) < 14 && std::abs(r - b) < 14 && r > 60 && r < 230)
            {
                ++face.pixels;
                face.x += x;
                face.y += y;
            }
        }
    if (face.pixels)
    {
        face.x /= double(face.pixels);
        face.y /= double(face.pixels);
    }
    return face;
}

// The cream of the map's level hint in a box of the game screen.
size_t hintPixels(const Screenshot& shot, int left, int top, int right, int bottom)
{
    const int offset = (shot.width - 1024) / 2;
    size_t count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const uint32_t c = shot.pixel(offset + x, y);
            count += ((c >> 16) & 0xFF) >= 225 && ((c >> 8) & 0xFF) >= 210 && (c & 0xFF) >= 170 ? 1 : 0;
        }
    return count;
}
} // namespace

TEST(MapRunTest, AfterAWinTheArrowsAndADragTurnTheMarkersWithTheMapAndNeverOffIt)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // What winning level 1 stores: level 1 passed for the first time with three medals, level 2
    // next (the kit lacks it: the map shows it locked).
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Winner", 1, 0));
    {
        SavedProfiles profiles(run.folders());
        ASSERT_TRUE(profiles.load());
        CProfile* player = profiles->getSelectedProfile();
        ASSERT_NE(player, nullptr);
        player->setInt(SettingKey::FirstPassedLevelNum, 0);
        player->setString(SettingKey::Ranks, String("3"));
        ASSERT_TRUE(profiles->saveUserFile());
    }
    constexpr int kLeftArrowX = 30, kRightArrowX = 986, kArrowY = 374;
    // Level 1's marker after the turns and the drag below: the last shown level at the left side, and
    // the map turned back by 12 degrees.
    constexpr int kLevel1X = 200, kLevel1Y = 372;
    ReplayScript replay;
    toTheMap(replay)
        .move(kLeftArrowX, kArrowY).wait(200)        // 4 s on the left arrow
        .move(kMeadowX, kMeadowY).wait(60)            // off it: the map brakes
        .screenshot().wait(5)
        .click(kRightArrowX, kArrowY).wait(400)      // a click on the right arrow, and 8 s on it
        .move(kMeadowX, kMeadowY).wait(60)
        .screenshot().wait(5)
        .drag(300, 150, 700, 150, 20).wait(10)        // the map dragged right by 400 units
        .screenshot().wait(5)
        .click(kLevel1X, kLevel1Y).wait(40)          // level 1's marker: its hint
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::vector<std::string> paths = run.folders().screenshots();
    ASSERT_EQ(paths.size(), 5u) << run.log();
    std::vector<Screenshot> shots(paths.size());
    std::vector<GreyFace> seen(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        ASSERT_TRUE(shots[i].load(paths[i])) << paths[i];
        seen[i] = lockedMarker(shots[i]);
    }
    // On entry level 2's marker stands on the road left of the middle, whole.
    EXPECT_GT(seen[0].pixels, 350u) << paths[0];
    EXPECT_NEAR(seen[0].x, 421.0, 20.0) << paths[0];
    // Turned right by the left arrow, the map stops with level 1 at the right side and level 2 (the
    // next marker to the right) at the frame; turned back by the right arrow, it stops with level 2
    // at the left side.
    EXPECT_GT(seen[1].pixels, 350u) << paths[1];
    EXPECT_GT(seen[1].x, 930.0) << paths[1];
    EXPECT_GT(seen[2].pixels, 350u) << paths[2];
    EXPECT_LT(seen[2].x, 130.0) << paths[2];
    // The drag turns it back by 0.03 degrees a unit: 12 degrees, some 220 units at the marker.
    EXPECT_GT(seen[3].pixels, 350u) << paths[3];
    EXPECT_NEAR(seen[3].x - seen[2].x, 218.0, 25.0) << paths[3];
    // The pointer on level 1's marker shows its hint above it: the marker is where it is drawn.
    EXPECT_LT(hintPixels(shots[3], kLevel1X - 60, 280, kLevel1X + 60, 340), 50u) << paths[3];
    EXPECT_GT(hintPixels(shots[4], kLevel1X - 60, 280, kLevel1X + 60, 340), 400u) << paths[4];
}
