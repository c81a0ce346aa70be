// Level 1's tutorial end to end on the sample kit and the stepped clock: a new player with the
// tutorial on goes from the map's Play into level 1, starts it and follows the tutorial with real
// clicks: the darkened welcome, the hole over the first building place (pressed after a while of
// reading), the houses button and the first house of the build list. The script then waits for
// the cottage, shows its timed tip and ends; the level runs on and takes the next order. A hole
// step, once the hole has moved, is dark around the hole and clear inside it; the log has no error
// line and the profile keeps the tutorial and the tips on.
#include "GameProfiles.h"
#include "KitPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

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
// The second building place ("Place2", beside the first).
constexpr int kPlace2X = 600, kPlace2Y = 368;
// Once the cottage is ordered: screenshots every second from 6 s (past the waiting step's reading
// time) to 20 s (the cottage stands after about 9 s, its tip lasts 6 s).
constexpr int kFollowShots = 15;
constexpr int kFollowStart = 300, kFollowStep = 50;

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

// The light parchment of a hint window, against grass.
bool parchment(const Screenshot& shot, const Box& box)
{
    return luma(shot, box) > 200;
}

// What the script shows on a screenshot after the order: the waiting step's window, the tip's
// window (30 units further right), or neither.
enum class Shown
{
    Waiting,
    Tip,
    Nothing,
    Unclear
};

Shown shownStep(const Screenshot& shot)
{
    const Box waitingOnly{320, 180, 332, 215}; // left of the tip's window
    const Box tipOnly{660, 180, 672, 215};     // right of the waiting window
    const bool waiting = parchment(shot, waitingOnly), tip = parchment(shot, tipOnly);
    if (waiting && !tip)
        return Shown::Waiting;
    if (tip && !waiting)
        return Shown::Tip;
    return waiting ? Shown::Unclear : Shown::Nothing;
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
        .wait(200)                       // a player who reads on: the step waits for the place
        .click(kPlace1X, kPlace1Y)       // the place
        .wait(60)
        .screenshot().wait(5)
        .click(kHousesX, kHousesY)       // the houses
        .wait(60)
        .screenshot().wait(5)
        .click(kFirstHouseX, kFirstHouseY) // the first house: the cottage is ordered, the script waits
        .wait(60)
        .screenshot()
        .wait(kFollowStart - 60);
    for (int i = 0; i < kFollowShots; ++i) // the cottage, its tip, the script's end
        replay.screenshot().wait(kFollowStep);
    replay.click(kPlace2X, kPlace2Y)     // the level takes the next order: a second cottage
        .wait(20)
        .click(kHousesX, kHousesY)
        .wait(20)
        .click(kFirstHouseX, kFirstHouseY)
        .wait(600)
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
    ASSERT_EQ(shots.size(), 5u + kFollowShots + 1) << log;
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
    EXPECT_EQ(shownStep(waiting), Shown::Waiting) << shots[4];

    // Each second after the order: the waiting step until the cottage stands, then its tip, then
    // nothing; never back.
    std::vector<Shown> steps;
    Screenshot firstTip;
    for (int i = 0; i < kFollowShots; ++i)
    {
        Screenshot shot;
        ASSERT_TRUE(shot.load(shots[5 + i]));
        steps.push_back(shownStep(shot));
        ASSERT_NE(steps.back(), Shown::Unclear) << shots[5 + i];
        if (i > 0)
        {
            EXPECT_GE(int(steps[i]), int(steps[i - 1])) << shots[5 + i];
        }
        if (steps[i] == Shown::Tip && firstTip.width == 0)
            firstTip = shot;
    }
    // Past its reading time the waiting step still waits for the cottage.
    EXPECT_EQ(steps.front(), Shown::Waiting);
    const auto tips = std::count(steps.begin(), steps.end(), Shown::Tip);
    EXPECT_GE(tips, 5);
    EXPECT_LE(tips, 7);
    EXPECT_EQ(steps.back(), Shown::Nothing);

    // With the script over, the level took the second order: both places have their cottage (the
    // thatch over each place), and the first stood when its tip came.
    Screenshot after;
    ASSERT_TRUE(after.load(shots.back()));
    EXPECT_EQ(shownStep(after), Shown::Nothing) << shots.back();
    const Box roof1{350, 330, 420, 370}, roof2{570, 330, 640, 370};
    EXPECT_GT(luma(after, roof1), luma(waiting, roof2) + 25) << shots.back();
    EXPECT_NEAR(luma(after, roof2), luma(after, roof1), 8) << shots.back();
    ASSERT_GT(firstTip.width, 0);
    EXPECT_NEAR(luma(firstTip, roof1), luma(after, roof1), 8);

    // Neither the tutorial nor the tips were switched off.
    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    const CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->getBool(SettingKey::ShowTutorialOn));
    EXPECT_TRUE(player->getBool(SettingKey::ShowTipsOn));
    EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 0);
}
