// Level 1 end to end on the sample kit and the stepped clock: a stored player without the
// tutorial goes from the map's Play into level 1, starts it, builds a cottage through the building
// page's houses list, upgrades it to the stone cottage, builds a second one, repairs the stone
// cottage after its break, and earns gold until the three goals are met; the celebration, the
// level-completed screen, its OK back to the map, and the quit through the close request and its
// confirmation. The profile holds level 1's result with rank 3; the log has no failure; three runs
// in fresh folders save the same profile bytes.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using namespace level1Points;

constexpr int kTimeout = 180000;

// The level-completed screen's "OkButton" (a "ButtonGreen" at 392;520).
constexpr int kOkX = 512, kOkY = 552;
constexpr int kReturn = 13;

// The player's orders at their times on the stepped clock (the level's break falls on its
// request after the stone cottage has rested), then the celebration and the results.
ReplayScript levelOneReplay()
{
    ReplayScript replay;
    startLevelFromMap(replay)            // level 1 runs
        .wait(100)
        .click(kPlace1X, kPlace1Y)       // a building place selected: its group page
        .wait(20)
        .click(kApartmentX, kApartmentY) // the houses list
        .wait(20)
        .click(kBuildItemX, kBuildItemY) // a cottage: two workers walk out and build it
        .wait(450)
        .click(kPlace1X, kPlace1Y)       // the cottage's page
        .wait(20)
        .click(kUpgradeX, kUpgradeY)     // upgraded to the stone cottage
        .wait(380)
        .click(kPlace2X, kPlace2Y)       // a second cottage, once two workers are free
        .wait(20)
        .click(kApartmentX, kApartmentY)
        .wait(20)
        .click(kBuildItemX, kBuildItemY)
        .wait(700)
        .screenshot().wait(5)            // mid-level: the stone cottage broken
        .click(kPlace1X, kPlace1Y)       // its page, with the repair button
        .wait(20)
        .click(kRepairX, kRepairY)       // a worker carries the repair's materials there
        .wait(1400)                      // income: the goals met, the celebration, the results
        .screenshot().wait(5)            // the level-completed screen
        .click(kOkX, kOkY)               // its OK: the map
        .wait(400)
        .screenshot().wait(5)
        .closeRequest()                  // the window's close button
        .wait(60)
        .key(kReturn)                    // the quit confirmation's Yes
        .wait(60)
        .quit();
    return replay;
}

// Identical profiles over three runs is the normal build's check; the sanitizer build plays the
// level once, which already takes it minutes on a small machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 1;
#else
constexpr int kRuns = 3;
#endif
} // namespace

TEST(Level1RunTest, FromTheMapThroughLevel1sGoalsToItsResultsAndBack)
{
    WorkFolder work;
    work.enableDeveloperMode();
    std::string firstProfile;
    for (int runIndex = 0; runIndex < kRuns; ++runIndex)
    {
        GameRun run;
        // A new player without the tutorial: the map's Play starts level 1.
        ASSERT_TRUE(storeMapPlayer(run.folders(), "Builder", 0, -1, false));
        ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, levelOneReplay()));
        EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
        const std::string log = run.log();
        EXPECT_EQ(log.find("Unable to"), std::string::npos) << log;
        // No error line but the renderer's fallbacks and the absent archive at start.
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("ERR: ", 0) == 0 && line.find("Could not create DIRECT3D") == std::string::npos &&
                line.find("Could not create archive for: assets.qca") == std::string::npos)
                ADD_FAILURE() << line;

        // Level 1's result: passed in the group's time, level 2 opened; the kit has no level 2, so
        // the map the run ends on chose level 1 again.
        SavedProfiles profiles(run.folders());
        ASSERT_TRUE(profiles.load());
        const CProfile* player = profiles->getSelectedProfile();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), 0);
        EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 0);
        EXPECT_EQ(player->getInt(SettingKey::FirstPassedLevelNum), 0);
        EXPECT_EQ(std::string(player->getText(SettingKey::Ranks).c_str()), "3");
        // The cottage's row was seen in the houses list.
        EXPECT_EQ(std::string(player->getText(SettingKey::AlreadyAllowedBuildings).c_str()), "Cottage1");

        const std::string bytes = readWholeFile(run.folders().profilePath());
        ASSERT_FALSE(bytes.empty());
        if (runIndex == 0)
            firstProfile = bytes;
        else
            EXPECT_EQ(bytes, firstProfile) << "run " << runIndex;

        // Back on the map: its meadow fills the screen, unlike the level's screens.
        const std::vector<std::string> shots = run.folders().screenshots();
        ASSERT_EQ(shots.size(), 3u) << log;
        Screenshot level, completed, map;
        ASSERT_TRUE(level.load(shots[0]) && completed.load(shots[1]) && map.load(shots[2]));
        const size_t onMap = countMeadow(map, map);
        EXPECT_GT(onMap, size_t(50000)) << shots[2];
        EXPECT_LT(countMeadow(level, map), onMap / 2) << shots[0];
        EXPECT_LT(countMeadow(completed, map), onMap / 2) << shots[1];
    }
}
