// Level 1's tutorial end to end on the sample kit and the stepped clock: a new player with the
// tutorial on goes from the map's Play into level 1, starts it and follows the tutorial with real
// clicks through every goal: the darkened welcome, the hole over the first building place (pressed
// after a while of reading), the houses button and the first house of the build list; the wait for
// the cottage and its timed tip; the cottage again and its Upgrade; the wait for the stone cottage
// and the while it rests until it breaks; the broken house and its Repair; the wait for the repair
// and the word on the last goal, the gold. A hole step, once the hole has moved, is dark around the
// hole and clear inside it; the log has no error line and the profile keeps the tutorial and the
// tips on. On the way Skip is pressed twice by mistake: its question is declined by its no button
// and by Esc, and the tutorial goes on. A second player has the gold before the repair ends: no
// word on the gold comes over the celebration, and the results follow. A third confirms Skip.
#include "GameProfiles.h"
#include "KitPoints.h"
#include "ScreenAreas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace
{
constexpr int kTimeout = 180000;

// The welcome's hint window (its text, clear of the skip button), its skip button and, under the
// skip question, the button that declines it (left of the skip button); the place step's skip
// button.
constexpr int kWelcomeX = 420, kWelcomeY = 290;
constexpr int kWelcomeSkipX = 677, kWelcomeSkipY = 344;
constexpr int kWelcomeNoX = 517, kWelcomeNoY = 344;
constexpr int kPlaceSkipX = 845, kPlaceSkipY = 234;
constexpr int kEscape = 27;
// The developer key that adds gold (the numpad's minus).
constexpr int kAddGold = 109;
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

// The mean brightness (0 to 255) of the box.
double luma(const Screenshot& shot, const ScreenBox& box)
{
    const int offset = gameScreenLeft(shot);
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
bool parchment(const Screenshot& shot, const ScreenBox& box)
{
    return luma(shot, box) > 200;
}

// Under the welcome's text: the skip question's no button, else the window's parchment; and its
// skip button.
const ScreenBox welcomeNo{470, 338, 565, 350};
const ScreenBox welcomeSkip{630, 338, 725, 350};
// The last step's window, over the Goals button.
const ScreenBox goldWindow{60, 515, 200, 535};

// The log's error lines but those of a machine without Direct3D or the packed archive.
void expectNoErrorLine(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ERR: ", 0) == 0 && line.find("Could not create DIRECT3D") == std::string::npos &&
            line.find("Could not create archive for: assets.qca") == std::string::npos)
            ADD_FAILURE() << line;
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
    const ScreenBox tipOnly{248, 195, 292, 212};
    const ScreenBox waitingOrPlot{600, 195, 640, 212};
    const ScreenBox plotOnly{700, 195, 760, 212};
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
        .click(kWelcomeSkipX, kWelcomeSkipY) // Skip by mistake: the question
        .wait(20)
        .screenshot().wait(5)              // 1
        .click(kWelcomeNoX, kWelcomeNoY)   // no: the welcome again
        .wait(20)
        .screenshot().wait(5)              // 2
        .click(kWelcomeX, kWelcomeY)       // a click on its window
        .wait(60)                          // the hole moves over the place
        .screenshot().wait(5)              // 3
        .click(kPlaceSkipX, kPlaceSkipY)   // Skip again, and Esc answers the question
        .wait(20)
        .key(kEscape)
        .wait(20)
        .screenshot().wait(5)              // 4: the place's step, no menu
        .wait(150)                         // a player who reads on: the step waits for the place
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
    expectNoErrorLine(log);
    const std::vector<std::string> shots = run.folders().screenshots();
    // The shots before the follow-up: the welcome, the question, the welcome again, the place's
    // step, the place's step after Esc, the houses, the cottage, the waiting step.
    constexpr size_t kFirstShots = 8;
    ASSERT_EQ(shots.size(), kFirstShots + kFollowShots + 4) << log;
    Screenshot welcome, asked, welcomeAgain, place, placeAgain, houses, cottage, waiting;
    ASSERT_TRUE(welcome.load(shots[0]));
    ASSERT_TRUE(asked.load(shots[1]));
    ASSERT_TRUE(welcomeAgain.load(shots[2]));
    ASSERT_TRUE(place.load(shots[3]));
    ASSERT_TRUE(placeAgain.load(shots[4]));
    ASSERT_TRUE(houses.load(shots[5]));
    ASSERT_TRUE(cottage.load(shots[6]));
    ASSERT_TRUE(waiting.load(shots[7]));
    // The waiting step has neither darkening nor hole: it is the clear reference.
    const ScreenBox meadow{120, 470, 160, 510};   // grass far from every hole
    const ScreenBox byPlace{295, 300, 320, 335};  // grass inside the place's hole
    const ScreenBox panelRow{600, 640, 700, 660}; // the order panel's page, inside the build list's hole
    const double clearMeadow = luma(waiting, meadow);
    // The welcome darkens the whole field.
    EXPECT_LT(luma(welcome, meadow), 0.6 * clearMeadow) << shots[0];
    // The question offers its no beside the skip button; declined, the welcome shows again with
    // its skip button, the field still dark.
    EXPECT_TRUE(parchment(welcome, welcomeNo)) << shots[0];
    EXPECT_FALSE(parchment(asked, welcomeNo)) << shots[1];
    EXPECT_FALSE(parchment(asked, welcomeSkip)) << shots[1];
    EXPECT_TRUE(parchment(welcomeAgain, welcomeNo)) << shots[2];
    EXPECT_FALSE(parchment(welcomeAgain, welcomeSkip)) << shots[2];
    EXPECT_LT(luma(welcomeAgain, meadow), 0.6 * clearMeadow) << shots[2];
    // Once the hole has moved over the place: dark around it, clear inside.
    EXPECT_LT(luma(place, meadow), 0.6 * clearMeadow) << shots[3];
    EXPECT_GT(luma(place, byPlace), 0.85 * luma(waiting, byPlace)) << shots[3];
    // Esc on the question: the place's step as before (no menu over it), its skip button there.
    EXPECT_EQ(shownStep(placeAgain), Shown::Plot) << shots[4];
    EXPECT_LT(luma(placeAgain, meadow), 0.6 * clearMeadow) << shots[4];
    EXPECT_GT(luma(placeAgain, byPlace), 0.85 * luma(waiting, byPlace)) << shots[4];
    const ScreenBox placeSkip{800, 228, 890, 240};
    EXPECT_LT(luma(placeAgain, placeSkip), 0.8 * luma(placeAgain, ScreenBox{800, 150, 890, 170})) << shots[4];
    // The houses button's hole leaves the build list's row dark; the next step opens it.
    EXPECT_LT(luma(houses, panelRow), 0.6 * luma(cottage, panelRow)) << shots[5] << " " << shots[6];
    EXPECT_EQ(shownStep(waiting), Shown::Waiting) << shots[7];

    // Each second after the order: the waiting step until the cottage stands, then its tip, then
    // the step that sends the player back to the cottage; never back.
    std::vector<Shown> steps;
    Screenshot firstTip;
    for (int i = 0; i < kFollowShots; ++i)
    {
        Screenshot shot;
        ASSERT_TRUE(shot.load(shots[kFirstShots + i]));
        steps.push_back(shownStep(shot));
        ASSERT_NE(steps.back(), Shown::Unclear) << shots[kFirstShots + i];
        ASSERT_NE(steps.back(), Shown::Nothing) << shots[kFirstShots + i];
        if (i > 0)
        {
            EXPECT_GE(int(steps[i]), int(steps[i - 1])) << shots[kFirstShots + i];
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
    const ScreenBox roof1{350, 330, 420, 370}, roof2{570, 330, 640, 370};
    EXPECT_GT(luma(firstTip, roof1), luma(firstTip, roof2) + 25);
    const ScreenBox underGold{264, 60, 276, 85};
    EXPECT_GT(luma(firstTip, underGold), luma(waiting, underGold) + 30);

    // The upgrade's, the broken house's and the repair's steps: each a hole over what it names,
    // the field around it dark; then the last step's window over the Goals button.
    Screenshot upgrade, broken, repair, last;
    const size_t upgradeShot = kFirstShots + kFollowShots;
    ASSERT_TRUE(upgrade.load(shots[upgradeShot]));
    ASSERT_TRUE(broken.load(shots[upgradeShot + 1]));
    ASSERT_TRUE(repair.load(shots[upgradeShot + 2]));
    ASSERT_TRUE(last.load(shots[upgradeShot + 3]));
    const ScreenBox upgradeButton{400, 618, 494, 650}, repairButton{230, 618, 324, 650};
    for (const Screenshot* shot : {&upgrade, &broken, &repair})
        EXPECT_LT(luma(*shot, meadow), 0.6 * clearMeadow);
    EXPECT_GT(luma(upgrade, upgradeButton), 1.5 * luma(upgrade, repairButton)) << shots[upgradeShot];
    EXPECT_EQ(shownStep(broken), Shown::Plot) << shots[upgradeShot + 1];
    EXPECT_GT(luma(broken, byPlace), 0.85 * luma(waiting, byPlace)) << shots[upgradeShot + 1];
    EXPECT_GT(luma(repair, repairButton), 1.5 * luma(repair, upgradeButton)) << shots[upgradeShot + 2];
    EXPECT_EQ(shownStep(last), Shown::Nothing) << shots[upgradeShot + 3];
    EXPECT_TRUE(parchment(last, goldWindow)) << shots[upgradeShot + 3];
    EXPECT_GT(luma(last, meadow), 0.85 * clearMeadow) << shots[upgradeShot + 3];

    // Neither the tutorial nor the tips were switched off: the questions were declined.
    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    const CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getInt(SettingKey::LevelIndex), 0);
    EXPECT_TRUE(player->getBool(SettingKey::ShowTutorialOn));
    EXPECT_TRUE(player->getBool(SettingKey::ShowTipsOn));
}

namespace
{
// Shots every half second from the repair's waiting step until the results show.
constexpr int kRepairShots = 20, kRepairShotStep = 25;

// The tutorial followed to the repair without a look, as quickly as its steps allow; the gold the
// goals ask for is added before the repair is ordered, so the goals are all met as it ends.
ReplayScript goldFirstReplay()
{
    ReplayScript replay;
    startLevelFromMap(replay)
        .wait(100)
        .click(kWelcomeX, kWelcomeY)
        .wait(60)
        .click(kPlace1X, kPlace1Y)
        .wait(60)
        .click(kApartmentX, kApartmentY)
        .wait(60)
        .click(kBuildItemX, kBuildItemY)   // the cottage
        .move(kRestX, kRestY)
        .wait(kFollowStart + kFollowShots * kFollowStep)
        .click(kPlace1X, kPlace1Y)
        .wait(40)
        .click(kUpgradeX, kUpgradeY)       // the stone cottage
        .move(kRestX, kRestY)
        .wait(1060)                        // built, rested, broken
        .click(kPlace1X, kPlace1Y)
        .wait(40)
        .key(kAddGold)                     // the gold goal met
        .wait(5)
        .click(kRepairX, kRepairY)         // the repair meets the last goal
        .move(kRestX, kRestY)
        .wait(20);                         // its waiting step
    for (int i = 0; i < kRepairShots; ++i)
        replay.screenshot().wait(kRepairShotStep);
    replay.quit();
    return replay;
}

// The results screen's parchment, where the play screen has its field.
bool resultsShown(const Screenshot& shot)
{
    return luma(shot, ScreenBox{420, 300, 600, 330}) > 200;
}
} // namespace

// With the gold already saved, the repair's end meets every goal: the celebration comes with no
// tutorial window (the last step, about the gold, does not show), and the results follow it.
TEST(TutorialRunTest, AGoalMetBeforeItsStepEndsTheTutorialWithoutThatStep)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Saver", 0, -1, true));
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, goldFirstReplay()));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    expectNoErrorLine(run.log());
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), size_t(kRepairShots)) << run.log();
    // The repair's waiting step, then the celebration on the play screen, then the results.
    const ScreenBox waitingWindow{330, 140, 600, 160};
    int waitingShots = 0, celebrationShots = 0, resultShots = 0;
    for (const std::string& file : shots)
    {
        Screenshot shot;
        ASSERT_TRUE(shot.load(file));
        EXPECT_FALSE(parchment(shot, goldWindow)) << file;
        if (resultsShown(shot))
            ++resultShots;
        else if (parchment(shot, waitingWindow))
        {
            EXPECT_EQ(celebrationShots + resultShots, 0) << file;
            ++waitingShots;
        }
        else
        {
            EXPECT_EQ(resultShots, 0) << file;
            ++celebrationShots;
        }
    }
    EXPECT_GT(waitingShots, 0);
    EXPECT_GE(celebrationShots, 3);
    EXPECT_GT(resultShots, 0);

    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    const CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getInt(SettingKey::MaxUnlockedLevelIndex), 0);
    EXPECT_TRUE(player->getBool(SettingKey::ShowTutorialOn));
}

// Skip, and its question confirmed: the tutorial's window and darkening go, and the player's
// tutorial is switched off (the tips stay on).
TEST(TutorialRunTest, ConfirmingTheSkipQuestionEndsTheTutorial)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Skipper", 0, -1, true));
    ReplayScript replay;
    startLevelFromMap(replay)
        .wait(100)
        .click(kWelcomeSkipX, kWelcomeSkipY) // Skip: the question
        .wait(20)
        .click(kWelcomeSkipX, kWelcomeSkipY) // its yes
        .move(kRestX, kRestY)
        .wait(60)
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    expectNoErrorLine(run.log());
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 1u) << run.log();
    Screenshot shot;
    ASSERT_TRUE(shot.load(shots[0]));
    EXPECT_FALSE(parchment(shot, ScreenBox{300, 220, 600, 240})) << shots[0]; // the welcome's window
    EXPECT_GT(luma(shot, ScreenBox{120, 470, 160, 510}), 100) << shots[0];     // the meadow, not darkened

    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load());
    const CProfile* player = profiles->getSelectedProfile();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->getBool(SettingKey::ShowTutorialOn));
    EXPECT_TRUE(player->getBool(SettingKey::ShowTipsOn));
}
