// Level 1's order panel as the pointer rests and leaves, on the sample kit and the stepped clock:
// the first cottage is ordered with the pointer left on its row, which leaves once the cottage
// stands but before it is finished, and the finished cottage is drawn as a cottage. Resting on
// its Upgrade shows the order's hint and the stone cottage over it; leaving, deselecting, and the
// same with the Upgrade greyed (the workers out on a second cottage) give the cottage back. The
// cottage breaks (developer key K) and is repaired while its page shows: neither change grows the
// order buttons over the page's title and figures.
#include "GameProfiles.h"
#include "KitPoints.h"
#include "ScreenAreas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace level1Points;

// A point of the field clear of the places and the panels.
constexpr int kFieldX = 512, kFieldY = 180;

// Steps of 20 ms.
constexpr int kStartToFirstClick = 100;
constexpr int kPanelTurns = 20;
constexpr int kSettles = 10;
constexpr int kShotTaken = 3;
// From the order until the row's leave: the cottage stands, its description is still the plot's.
constexpr int kCottageUp = 420;
constexpr int kCottageDone = 60;
// The cottage rests long enough to break.
constexpr int kRested = 500;
// A tap of one step (20 ms): the developer's K takes a tap as R, E and O do.
constexpr int kKeyHeld = 1;
constexpr int kPopShots = 6;          // a shot every 3 steps over the 300 ms a pulse took
constexpr int kRepairToItsEnd = 190;  // the repair's end falls inside the burst of shots after it
constexpr int kRepairShots = 16;

enum Shot
{
    PlotShot,
    CottageShot,
    UpgradeHoverShot,
    UpgradeLeftShot,
    DeselectedShot,
    GreyHoverShot,
    GreyLeftShot,
    BreakShots,
    RepairShots = BreakShots + kPopShots,
    ShotCount = RepairShots + kRepairShots
};

ReplayScript& shot(ReplayScript& replay)
{
    return replay.screenshot().wait(kShotTaken);
}

ReplayScript& rest(ReplayScript& replay, int x, int y)
{
    return shot(replay.move(x, y).wait(kSettles));
}

ReplayScript& burst(ReplayScript& replay, int shots)
{
    for (int i = 0; i < shots; ++i)
        replay.screenshot().wait(1);
    return replay;
}

ReplayScript previewReplay()
{
    ReplayScript replay;
    startLevelFromMap(replay).wait(kStartToFirstClick).click(kPlace1X, kPlace1Y).wait(kPanelTurns);
    rest(replay, kFieldX, kFieldY)                                 // the empty plot, selected
        .click(kApartmentX, kApartmentY).wait(kPanelTurns)
        .click(kBuildItemX, kBuildItemY).wait(kCottageUp)          // ordered; the pointer stays on the row
        .click(kFieldX, kFieldY).wait(kCottageDone)                // and leaves it
        .click(kPlace1X, kPlace1Y).wait(kPanelTurns);
    rest(replay, kFieldX, kFieldY);                                // the finished cottage, selected
    replay.move(kPlace1X, kPlace1Y).wait(kSettles);                // from the house
    rest(replay, kUpgradeX, kUpgradeY);                            // to its Upgrade: hint and preview
    rest(replay, kFieldX, kFieldY);                                // left: the cottage again
    replay.move(kUpgradeX, kUpgradeY).wait(kSettles).click(kPlace2X, kPlace2Y).wait(kPanelTurns);
    rest(replay, kFieldX, kFieldY)                                 // another place selected
        .click(kApartmentX, kApartmentY).wait(kPanelTurns)
        .click(kBuildItemX, kBuildItemY).wait(kPanelTurns)         // a second cottage takes two workers
        .click(kPlace1X, kPlace1Y).wait(kPanelTurns);
    rest(replay, kUpgradeX, kUpgradeY);                            // the greyed Upgrade
    rest(replay, kFieldX, kFieldY).wait(kRested);
    burst(replay.keyDown('K', u'k').wait(kKeyHeld).keyUp('K', u'k'), kPopShots); // the cottage breaks
    burst(replay.click(kRepairX, kRepairY).move(kFieldX, kFieldY).wait(kRepairToItsEnd), kRepairShots);
    replay.wait(5).quit();
    return replay;
}

// The buttons' blue face, and the cream of the panels and hints.
bool bluish(int r, int, int b)
{
    return b > r + 60;
}
bool cream(int r, int g, int b)
{
    return r > 230 && g > 215 && b > 185 && r > b + 15;
}


// The first place's house, above the selection ring and below its star and income bar; the order
// hint's spot over the Upgrade button; the button; the spot the Repair button shares; the
// building information of the page (its title, message and figures).
constexpr ScreenBox kHouse{300, 310, 460, 400};
constexpr ScreenBox kHint{300, 470, 544, 590};
constexpr ScreenBox kUpgrade{378, 612, 516, 656};
constexpr ScreenBox kRepair{208, 612, 346, 656};
constexpr ScreenBox kInfo{732, 612, 972, 700};
} // namespace

TEST(PreviewRunTest, HintsAndPreviewsComeAndGoWithThePointerAndTheOrderPanelStaysInPlace)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Builder", 0, -1, false));
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, previewReplay()));
    ASSERT_EQ(run.wait(180000), 0) << run.log();
    const std::vector<std::string> paths = run.folders().screenshots();
    ASSERT_EQ(paths.size(), size_t(ShotCount)) << run.log();
    std::vector<Screenshot> shots(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(shots[i].load(paths[i])) << paths[i];
    const auto path = [&](int i) { return paths[size_t(i)]; };

    // The cottage finished after the row's leave is drawn as a cottage, not as the plot.
    EXPECT_LT(sameShare(shots[PlotShot], shots[CottageShot], kHouse), 0.8) << path(CottageShot);

    // Resting on the Upgrade, enabled or greyed: the order's hint and the stone cottage over the
    // house; leaving it or deselecting the house: the cottage, and no hint.
    EXPECT_GT(countIn(shots[UpgradeHoverShot], kUpgrade, bluish), size_t(1000)) << "enabled " << path(UpgradeHoverShot);
    EXPECT_LT(countIn(shots[GreyHoverShot], kUpgrade, bluish), size_t(100)) << "greyed " << path(GreyHoverShot);
    for (Shot hover : {UpgradeHoverShot, GreyHoverShot})
    {
        EXPECT_GT(countIn(shots[hover], kHint, cream), size_t(10000)) << path(hover);
        EXPECT_LT(sameShare(shots[CottageShot], shots[hover], kHouse), 0.8) << path(hover);
    }
    for (Shot left : {UpgradeLeftShot, DeselectedShot, GreyLeftShot})
    {
        EXPECT_LT(countIn(shots[left], kHint, cream), size_t(1000)) << path(left);
        // (The workers on their way to the second cottage pass in front of it.)
        EXPECT_GT(sameShare(shots[CottageShot], shots[left], kHouse), 0.9) << path(left);
    }

    // The break shows the Repair button; the repair's end, the order buttons again. Through both
    // the buttons stay off the building information.
    EXPECT_GT(countIn(shots[RepairShots - 1], kRepair, bluish), size_t(1000)) << path(RepairShots - 1);
    int ended = -1;
    for (int i = RepairShots; i < ShotCount && ended < 0; ++i)
        if (countIn(shots[size_t(i)], kUpgrade, bluish) > 1000)
            ended = i;
    EXPECT_GT(ended, RepairShots) << "the burst begins before the repair's end";
    EXPECT_LE(ended, ShotCount - kPopShots) << "and lasts the pulse after it";
    for (int i = BreakShots; i < ShotCount; ++i)
        EXPECT_EQ(countIn(shots[size_t(i)], kInfo, bluish), size_t(0)) << path(i);
}
