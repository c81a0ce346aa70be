// Level 1's tutorial end to end on the sample kit and the stepped clock: a new player with the
// tutorial on goes from the map's Play into level 1, starts it and follows the tutorial with real
// clicks: the darkened welcome, the hole over the first building place, the houses button and the
// first house of the build list. A hole step, once the hole has moved, is dark around the hole and
// clear inside it; the log has no error line.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
constexpr int kTimeout = 180000;

// The welcome's hint window (its text, clear of the skip button).
constexpr int kWelcomeX = 420, kWelcomeY = 290;
// Level 1's first building place ("Place1", 160 x 144 at 300;296), the tutorial's first hole.
constexpr int kPlace1X = 380, kPlace1Y = 368;
// The order panel's "ApartmentButton" and the first item of "ApartmentBuildList".
constexpr int kHousesX = 277, kHousesY = 634;
constexpr int kFirstHouseX = 251, kFirstHouseY = 656;

// A rectangle of the game screen (1024 x 768 units, centred in the window).
struct Box
{
    int left, top, right, bottom;
};

// The mean brightness (0 to 255) of the box.
double luma(const Screenshot& shot, const Box& box)
{
    const int offset = (shot.width - 1024) / 2;
    double sum = 0;
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
        {
            const uint32_t c = shot.pixel(offset + x, y);
            sum += 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
            ++count;
        }
    return count ? sum / count : 0;
}
} // namespace

TEST(TutorialRunTest, ANewPlayerFollowsLevel1sTutorialWithRealClicks)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Learner", 0, -1, true));
    ReplayScript replay;
    startLevelFromMap(replay)            // level 1 runs, its tutorial begins
        .wait(100)
        .screenshot().wait(5)            // the darkened welcome
        .click(kWelcomeX, kWelcomeY)     // a click on its window
        .wait(60)                        // the hole moves over the place
        .screenshot().wait(5)
        .click(kPlace1X, kPlace1Y)       // the place
        .wait(60)
        .screenshot().wait(5)
        .click(kHousesX, kHousesY)       // the houses
        .wait(60)
        .screenshot().wait(5)
        .click(kFirstHouseX, kFirstHouseY) // the first house: the cottage is ordered, the script waits
        .wait(60)
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ERR: ", 0) == 0 && line.find("Could not create DIRECT3D") == std::string::npos &&
            line.find("Could not create archive for: assets.qca") == std::string::npos)
            ADD_FAILURE() << line;
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 5u) << log;
    Screenshot welcome, place, houses, cottage, waiting;
    ASSERT_TRUE(welcome.load(shots[0]));
    ASSERT_TRUE(place.load(shots[1]));
    ASSERT_TRUE(houses.load(shots[2]));
    ASSERT_TRUE(cottage.load(shots[3]));
    ASSERT_TRUE(waiting.load(shots[4]));
    // The waiting step has neither darkening nor hole: it is the clear reference.
    const Box meadow{120, 470, 160, 510};   // grass far from every hole
    const Box byPlace{295, 300, 320, 335};  // grass inside the place's hole
    const Box panelRow{600, 640, 700, 660}; // the order panel's page, inside the build list's hole
    const double clearMeadow = luma(waiting, meadow);
    // The welcome darkens the whole field.
    EXPECT_LT(luma(welcome, meadow), 0.6 * clearMeadow) << shots[0];
    // Once the hole has moved over the place: dark around it, clear inside.
    EXPECT_LT(luma(place, meadow), 0.6 * clearMeadow) << shots[1];
    EXPECT_GT(luma(place, byPlace), 0.85 * luma(waiting, byPlace)) << shots[1];
    // The houses button's hole leaves the build list's row dark; the next step opens it.
    EXPECT_LT(luma(houses, panelRow), 0.6 * luma(cottage, panelRow)) << shots[2] << " " << shots[3];
}
