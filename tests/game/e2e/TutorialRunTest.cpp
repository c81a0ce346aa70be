// Level 1's tutorial end to end on the sample kit and the stepped clock: a new player with the
// tutorial on goes from the map's Play into level 1, starts it and follows the tutorial with real
// clicks through every goal: the darkened welcome, the hole over the first building place (pressed
// after a while of reading), the houses button and the first house of the build list; the wait for
// the cottage and its timed tip; the cottage again and its Upgrade; the wait for the stone cottage
// and the while it rests until it breaks; the broken house and its Repair; the wait for the repair
// and the word on the last goal, the gold. A hole step, once the hole has moved, is dark around the
// hole and clear inside it; the log has no error line and the profile keeps the tutorial and the
// tips on.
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
using level1Points::kApartmentX;
using level1Points::kApartmentY;
using level1Points::kBuildItemX;
using level1Points::kBuildItemY;
using level1Points::kPlace1X;
using level1Points::kPlace1Y;
using level1Points::kRepairX;
using level1Points::kRepairY;
using level1Points::kUpgradeX;
using level1Points::kUpgradeY;
// Where the pointer rests after an order: open meadow, off every button (a pointer resting on an
// order button holds the building's income).
constexpr int kRestX = 480, kRestY = 500;
// Once the cottage is ordered: screenshots every second from 6 s (past the waiting step's reading
// time) to 16 s (the cottage stands after about 9 s, its tip lasts 6 s, then the next step).
constexpr int kFollowShots = 11;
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

// Which step's window a screenshot shows, told by the windows' places: the waiting steps' small
// window, the tip's (further left, under the gold counter), the big window of the steps that point
// at the first plot (further right), or none.
enum class Shown
{
    Waiting,
    Tip,
    Plot,
    Nothing,
    Unclear
};

Shown shownStep(const Screenshot& shot)
{
    const Box tipOnly{248, 195, 292, 212};
    const Box waitingOrPlot{600, 195, 640, 212};
    const Box plotOnly{700, 195, 760, 212};
    const bool a = parchment(shot, tipOnly), b = parchment(shot, waitingOrPlot), c = parchment(shot, plotOnly);
    if (!a && !b && !c)
        return Shown::Nothing;
    if (a && !b && !c)
        return Shown::Tip;
    if (!a && b)
        return c ? Shown::Plot : Shown::Waiting;
    return Shown::Unclear;
}

ReplayScript tutorialReplay()
{
    ReplayScript replay;
    startLevelFromMap(replay)              // level 1 runs, its tutorial begins
        .wait(100)
        .screenshot().wait(5)              // 0: the darkened welcome
        .click(kWelcomeX, kWelcomeY)       // a click on its window
        .wait(60)                          // the hole moves over the place
        .screenshot().wait(5)              // 1
        .wait(200)                         // a player who reads on: the step waits for the place
        .click(kPlace1X, kPlace1Y)         // the place
        .wait(60)
        .screenshot().wait(5)              // 2
        .click(kApartmentX, kApartmentY)   // the houses
        .wait(60)
        .screenshot().wait(5)              // 3
        .click(kBuildItemX, kBuildItemY)   // the first house: the cottage is ordered, the script waits
        .move(kRestX, kRestY)
        .wait(60)
        .screenshot()                      // 4
        .wait(kFollowStart - 60);
    for (int i = 0; i < kFollowShots; ++i) // 5...: the cottage, its tip, the cottage's step
        replay.screenshot().wait(kFollowStep);
    replay.click(kPlace1X, kPlace1Y)       // the cottage: its page
        .wait(40)
        .screenshot().wait(5)              // the upgrade's step
        .click(kUpgradeX, kUpgradeY)       // the stone cottage is ordered
        .move(kRestX, kRestY)
        .wait(1060)                        // built, rested, broken
        .screenshot().wait(5)              // the broken house's step
        .click(kPlace1X, kPlace1Y)         // its page
        .wait(40)
        .screenshot().wait(5)              // the repair's step
        .click(kRepairX, kRepairY)         // a worker mends it
        .move(kRestX, kRestY)
        .wait(400)                         // mended: the last step names the gold
        .screenshot().wait(5)
        .quit();
    return replay;
}
} // namespace

TEST(TutorialRunTest, ANewPlayerFollowsLevel1sTutorialThroughEveryGoalWithRealClicks)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Learner", 0, -1, true));
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, tutorialReplay()));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ERR: ", 0) == 0 && line.find("Could not create DIRECT3D") == std::string::npos &&
            line.find("Could not create archive for: assets.qca") == std::string::npos)
            ADD_FAILURE() << line;
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 5u + kFollowShots + 4) << log;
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
    // the step that sends the player back to the cottage; never back.
    std::vector<Shown> steps;
    Screenshot firstTip;
    for (int i = 0; i < kFollowShots; ++i)
    {
        Screenshot shot;
        ASSERT_TRUE(shot.load(shots[5 + i]));
        steps.push_back(shownStep(shot));
        ASSERT_NE(steps.back(), Shown::Unclear) << shots[5 + i];
        ASSERT_NE(steps.back(), Shown::Nothing) << shots[5 + i];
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
    EXPECT_EQ(steps.back(), Shown::Plot);
    // The cottage stood when its tip came (the thatch over the first place, the second still
    // empty), and the tip's arrow stands under the gold counter.
    ASSERT_GT(firstTip.width, 0);
    const Box roof1{350, 330, 420, 370}, roof2{570, 330, 640, 370};
    EXPECT_GT(luma(firstTip, roof1), luma(firstTip, roof2) + 25);
    const Box underGold{264, 60, 276, 85};
    EXPECT_GT(luma(firstTip, underGold), luma(waiting, underGold) + 30);

    // The upgrade's, the broken house's and the repair's steps: each a hole over what it names,
    // the field around it dark; then the last step's window over the Goals button.
    Screenshot upgrade, broken, repair, last;
    ASSERT_TRUE(upgrade.load(shots[5 + kFollowShots]));
    ASSERT_TRUE(broken.load(shots[6 + kFollowShots]));
    ASSERT_TRUE(repair.load(shots[7 + kFollowShots]));
    ASSERT_TRUE(last.load(shots[8 + kFollowShots]));
    const Box upgradeButton{400, 618, 494, 650}, repairButton{230, 618, 324, 650};
    for (const Screenshot* shot : {&upgrade, &broken, &repair})
        EXPECT_LT(luma(*shot, meadow), 0.6 * clearMeadow);
    EXPECT_GT(luma(upgrade, upgradeButton), 1.5 * luma(upgrade, repairButton)) << shots[5 + kFollowShots];
    EXPECT_EQ(shownStep(broken), Shown::Plot) << shots[6 + kFollowShots];
    EXPECT_GT(luma(broken, byPlace), 0.85 * luma(waiting, byPlace)) << shots[6 + kFollowShots];
    EXPECT_GT(luma(repair, repairButton), 1.5 * luma(repair, upgradeButton)) << shots[7 + kFollowShots];
    EXPECT_EQ(shownStep(last), Shown::Nothing) << shots[8 + kFollowShots];
    EXPECT_TRUE(parchment(last, Box{60, 515, 200, 535})) << shots[8 + kFollowShots];
    EXPECT_GT(luma(last, meadow), 0.85 * clearMeadow) << shots[8 + kFollowShots];

    // Neither the tutorial nor the tips were switched off.
    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    const CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 0);
    EXPECT_TRUE(player->getBool(SettingKey::ShowTutorialOn));
    EXPECT_TRUE(player->getBool(SettingKey::ShowTipsOn));
}
