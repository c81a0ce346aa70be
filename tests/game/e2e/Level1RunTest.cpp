// Level 1 end to end on the sample kit and the stepped clock: a stored player without the
// tutorial goes from the map's Play into level 1, starts it, builds cottages on two places through
// the building page's houses list, upgrades one, ends the level (the developer key E), sees the
// level-completed screen, returns to the map with its OK and quits through the close request and
// its confirmation. The profile holds level 1's result; the log has no failure.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
constexpr int kTimeout = 180000;

// Level 1's first two building places ("Place1", "Place2", 160 x 144 at 300;296 and 520;296).
constexpr int kPlace1X = 380, kPlace1Y = 368;
constexpr int kPlace2X = 600, kPlace2Y = 368;
// The order panel (at 192;600): a place's "ApartmentButton", the houses list's first item (the
// cottage), a building's "UpgradeButton".
constexpr int kHousesX = 277, kHousesY = 634;
constexpr int kCottageX = 252, kCottageY = 656;
constexpr int kUpgradeX = 447, kUpgradeY = 634;
// The level-completed screen's "OkButton" (a "ButtonGreen" at 392;520).
constexpr int kOkX = 512, kOkY = 552;
constexpr int kReturn = 13;
} // namespace

TEST(Level1RunTest, FromTheMapThroughLevel1ToItsResultsAndBack)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // A new player without the tutorial: the map's Play starts level 1.
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Builder", 0, -1, false));
    ReplayScript replay;
    startLevelFromMap(replay)            // level 1 runs
        .wait(100)
        .click(kPlace1X, kPlace1Y)       // a building place selected: its group page
        .wait(20)
        .click(kHousesX, kHousesY)       // the houses list
        .wait(20)
        .click(kCottageX, kCottageY)     // a cottage: workers walk out and build it
        .wait(500)
        .click(kPlace2X, kPlace2Y)       // a second cottage
        .wait(20)
        .click(kHousesX, kHousesY)
        .wait(20)
        .click(kCottageX, kCottageY)
        .wait(500)
        .click(kPlace1X, kPlace1Y)       // the first cottage's page
        .wait(20)
        .click(kUpgradeX, kUpgradeY)     // upgraded to the stone cottage
        .wait(500)
        .screenshot().wait(5)            // mid-level
        .key('E')                        // the level ends
        .wait(300)
        .screenshot().wait(5)            // the level-completed screen
        .click(kOkX, kOkY)               // its OK: the map
        .wait(400)
        .screenshot().wait(5)
        .closeRequest()                  // the window's close button
        .wait(60)
        .key(kReturn)                    // the quit confirmation's Yes
        .wait(60)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    EXPECT_EQ(log.find("Unable to"), std::string::npos) << log;
    // No error line but the renderer's fallbacks and the absent archive at start.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ERR: ", 0) == 0 && line.find("Could not create DIRECT3D") == std::string::npos &&
            line.find("Could not create archive for: assets.qca") == std::string::npos)
            ADD_FAILURE() << line;

    // Level 1's result: passed, level 2 next, its rank stored.
    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    const CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), 0);
    EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 1);
    EXPECT_EQ(player->getInt(SettingKey::FirstPassedLevelNum), 0);
    // Ended by the developer key, no goals group counts as passed in time: rank 1.
    EXPECT_EQ(std::string(player->getText(SettingKey::Ranks).c_str()), "1");

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 3u) << log;
    Screenshot level, completed, map;
    ASSERT_TRUE(level.load(shots[0]));
    ASSERT_TRUE(completed.load(shots[1]));
    ASSERT_TRUE(map.load(shots[2]));
    // Back on the map: its meadow fills the screen, unlike the level's screens.
    const int left = (map.width - 1024) / 2;
    const uint32_t meadow = map.pixel(left + kMeadowX, kMeadowY);
    const size_t onMap = map.countNear(meadow, 12);
    EXPECT_GT(onMap, size_t(50000)) << shots[2];
    EXPECT_LT(level.countNear(meadow, 12), onMap / 2) << shots[0];
}
