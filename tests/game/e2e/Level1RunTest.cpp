// Level 1 end to end on the sample kit and the stepped clock: a stored player without the
// tutorial goes from the map's Play into level 1, starts it, builds a cottage through the building
// page's houses list, upgrades it to the stone cottage, builds a second one, repairs the stone
// cottage after its break, and earns gold until the three goals are met; the celebration, the
// level-completed screen, its OK back to the map, and the quit through the close request and its
// confirmation. On the way the selected cottage shows its ring, and the third place, once the
// pointer has rested on the cottage's row and left it, looks as it did before. The profile holds
// level 1's result with rank 3; the log has no failure; three runs in fresh folders, played side
// by side, save the same profile bytes.
#include "GameProfiles.h"
#include "KitPoints.h"
#include "ScreenAreas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace level1Points;

// The level-completed screen's "OkButton" (a "ButtonGreen" at 392;520).
constexpr int kOkX = 512, kOkY = 552;
constexpr int kReturn = 13;
// A point of the field clear of the places and the panels, where the pointer rests between looks.
constexpr int kFieldX = 512, kFieldY = 180;

// The script's times in steps of 20 ms, in the order the script uses them. The level's break
// falls on its request after the stone cottage has rested; the income after the repair meets the
// goals.
constexpr int kStartToFirstClick = 100;
constexpr int kPanelTurns = 20;        // a press turns the order panel
constexpr int kFirstCottageBuilt = 450;
constexpr int kRingShown = 16;         // the cottage's page open and its ring faded in
constexpr int kStoneCottageBuilt = 380;
constexpr int kPreviewsLooked = 40;    // the second cottage under way when the third place is looked at
constexpr int kLookSettles = 10;       // a preview appears or goes
constexpr int kShotTaken = 3;
constexpr int kStoneCottageBroken = 960;
constexpr int kRepairToResults = 1500; // income: the goals met, the celebration, the results
constexpr int kResultsToMap = 400;
constexpr int kQuitSteps = 60;

// A screenshot: the key takes 2 steps, and the shot is saved by the next.
ReplayScript& shot(ReplayScript& replay, int settle)
{
    return replay.screenshot().wait(settle);
}

// The third place selected, its houses list open, and the pointer off the list, on the cottage's
// row and off again, with a screenshot each time; the steps it takes.
int lookAtTheCottagesPreview(ReplayScript& replay)
{
    const int before = replay.now();
    replay.click(kPlace3X, kPlace3Y).wait(kPanelTurns).click(kApartmentX, kApartmentY).wait(kPanelTurns);
    shot(replay.move(kFieldX, kFieldY).wait(kLookSettles), kShotTaken);                // the place as it is
    shot(replay.move(kBuildItemX, kBuildItemY).wait(kLookSettles), kShotTaken);        // the cottage previewed
    shot(replay.move(kFieldX, kFieldY).wait(kLookSettles), kShotTaken);                // the place as it is again
    return (replay.now() - before) / ReplayScript::kStepMs;
}

// The player's orders at their times on the stepped clock, then the celebration and the results.
ReplayScript levelOneReplay()
{
    ReplayScript replay;
    startLevelFromMap(replay)               // level 1 runs
        .wait(kStartToFirstClick)
        .click(kPlace1X, kPlace1Y)          // a building place selected: its group page
        .wait(kPanelTurns)
        .click(kApartmentX, kApartmentY)    // the houses list
        .wait(kPanelTurns)
        .click(kBuildItemX, kBuildItemY)    // a cottage: two workers walk out and build it
        .wait(kFirstCottageBuilt)
        .click(kPlace1X, kPlace1Y)          // the cottage's page
        .wait(kRingShown);
    shot(replay, kPanelTurns - kRingShown - 2) // the selected cottage in its ring
        .click(kUpgradeX, kUpgradeY)        // upgraded to the stone cottage
        .wait(kStoneCottageBuilt)
        .click(kPlace2X, kPlace2Y)          // a second cottage, once two workers are free
        .wait(kPanelTurns)
        .click(kApartmentX, kApartmentY)
        .wait(kPanelTurns)
        .click(kBuildItemX, kBuildItemY)
        .wait(kPreviewsLooked);
    const int looked = lookAtTheCottagesPreview(replay);
    shot(replay.wait(kStoneCottageBroken - kPreviewsLooked - looked), 5) // mid-level: the stone cottage broken
        .click(kPlace1X, kPlace1Y)          // its page, with the repair button
        .wait(kPanelTurns)
        .click(kRepairX, kRepairY)          // a worker carries the repair's gold there
        .wait(kRepairToResults);
    shot(replay, 5)                         // the level-completed screen
        .click(kOkX, kOkY)                  // its OK: the map
        .wait(kResultsToMap);
    shot(replay, 5)
        .closeRequest()                     // the window's close button
        .wait(kQuitSteps)
        .key(kReturn)                       // the quit confirmation's Yes
        .wait(kQuitSteps)
        .quit();
    return replay;
}

// The screenshots of a run, in the order the script takes them.
enum Shot
{
    RingShot,
    PlaceShot,
    PreviewShot,
    PlaceAgainShot,
    MidLevelShot,
    CompletedShot,
    MapShot,
    ShotCount
};

// The pixels of the box within tolerance of the colour in each of red, green and blue.
size_t countNearIn(const Screenshot& shot, const ScreenBox& box, uint32_t rgb, int tolerance)
{
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    return countIn(shot, box, [&](int pr, int pg, int pb) {
        return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance;
    });
}

// The selector ring's band below a place (the ring is 160 x 56 at the place's left, 104 down),
// the place with what stands on it, and the ring's gold over the grass.
ScreenBox ringBand(int placeLeft)
{
    return ScreenBox{placeLeft, 436, placeLeft + 160, 460};
}
ScreenBox placeBox(int placeLeft)
{
    return ScreenBox{placeLeft, 200, placeLeft + 160, 460};
}
constexpr uint32_t kRingGold = 0xDCC24A;
constexpr int kPlace1Left = 300, kPlace3Left = 740;

// Identical profiles over three runs is the normal build's check; the sanitizer build plays the
// level once, which already takes it minutes on a small machine.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 1;
#else
constexpr int kRuns = 3;
#endif
// The runs play side by side; all of them end within this time.
constexpr int kAllRunsMs = 270000;
} // namespace

TEST(Level1RunTest, FromTheMapThroughLevel1sGoalsToItsResultsAndBack)
{
    WorkFolder work;
    work.enableDeveloperMode();
    const ReplayScript replay = levelOneReplay();
    std::vector<std::unique_ptr<GameRun>> runs;
    for (int runIndex = 0; runIndex < kRuns; ++runIndex)
    {
        runs.push_back(std::make_unique<GameRun>());
        // A new player without the tutorial: the map's Play starts level 1.
        ASSERT_TRUE(storeMapPlayer(runs.back()->folders(), "Builder", 0, -1, false));
        ASSERT_TRUE(runs.back()->startReplay(QRN_GAME_PROGRAM, work.path, replay));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAllRunsMs);
    std::string firstProfile;
    for (int runIndex = 0; runIndex < kRuns; ++runIndex)
    {
        SCOPED_TRACE("run " + std::to_string(runIndex));
        GameRun& run = *runs[size_t(runIndex)];
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        EXPECT_EQ(run.wait(int(std::max<long long>(left.count(), 0))), 0) << run.log();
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
            EXPECT_EQ(bytes, firstProfile);

        const std::vector<std::string> paths = run.folders().screenshots();
        ASSERT_EQ(paths.size(), size_t(ShotCount)) << log;
        std::vector<Screenshot> shots(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
            ASSERT_TRUE(shots[i].load(paths[i])) << paths[i];

        // The selected cottage stands in its gold ring; unselected later, it has none.
        const size_t ring = countNearIn(shots[RingShot], ringBand(kPlace1Left), kRingGold, 40);
        const size_t noRing = countNearIn(shots[MidLevelShot], ringBand(kPlace1Left), kRingGold, 40);
        EXPECT_GT(ring, noRing + 300) << paths[RingShot] << " " << ring << " against " << noRing;

        // Resting on the cottage's row shows it on the third place; off the row the place looks as
        // it did before.
        const ScreenBox place3 = placeBox(kPlace3Left);
        EXPECT_LT(sameShare(shots[PlaceShot], shots[PreviewShot], place3), 0.9) << paths[PreviewShot];
        EXPECT_GT(sameShare(shots[PlaceShot], shots[PlaceAgainShot], place3), 0.97) << paths[PlaceAgainShot];

        // Back on the map: its meadow fills the screen, unlike the level's screens.
        const Screenshot& map = shots[MapShot];
        const size_t onMap = countMeadow(map, map);
        EXPECT_GT(onMap, size_t(50000)) << paths[MapShot];
        EXPECT_LT(countMeadow(shots[MidLevelShot], map), onMap / 2) << paths[MidLevelShot];
        EXPECT_LT(countMeadow(shots[CompletedShot], map), onMap / 2) << paths[CompletedShot];
    }
}
