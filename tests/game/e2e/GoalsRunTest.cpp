// The goals page of level 1 in the real program, on the stepped clock: the player clicks the first
// goal's box twice and it stays as it was, unticked; then gold enough for the gold goal (developer
// keys: gold, and a worker, whose arrival checks the goals) ticks that box, the tick shows while
// its check plays, and once the check has ended the list is rebuilt without the goal.
#include "GameProfiles.h"
#include "KitPoints.h"
#include "ScreenAreas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The play screen's "GoalsButton" (150 x 48 at 10;640) and the first goal line's check box (the
// goals list at 10;32 of the order panel at 192;600, its box 40 x 40 at the line's corner).
constexpr int kGoalsButtonX = 85, kGoalsButtonY = 664;
constexpr int kBoxLeft = 202, kBoxTop = 632, kBoxSize = 40;
constexpr int kLineTextLeft = kBoxLeft + 50;
constexpr int kBoxX = kBoxLeft + kBoxSize / 2, kBoxY = kBoxTop + kBoxSize / 2;
// A point of the field clear of the places and the panels.
constexpr int kFieldX = 512, kFieldY = 180;
// Developer keys: the numpad's minus adds gold, its slash a worker.
constexpr int kAddGold = 109, kAddWorker = 111;

constexpr int kStartToPage = 100;
constexpr int kPageTurns = 20;
constexpr int kClickSettles = 10;
// From the worker's key into the tick's check, which lasts 1.3 s, and on past its end.
constexpr int kIntoTheCheck = 10;
constexpr int kPastTheCheck = 90;
constexpr int kQuitSteps = 20;

enum Shot
{
    BeforeShot,
    FirstClickShot,
    SecondClickShot,
    TickShot,
    RebuiltShot,
    ShotCount
};

ReplayScript goalsReplay()
{
    ReplayScript replay;
    startLevelFromMap(replay).wait(kStartToPage)
        .click(kGoalsButtonX, kGoalsButtonY) // the goals page
        .wait(kPageTurns)
        .move(kBoxX, kBoxY)                  // the pointer rests on the first goal's box
        .wait(kClickSettles)
        .screenshot()
        .wait(kClickSettles)
        .click(kBoxX, kBoxY)
        .wait(kClickSettles)
        .screenshot()
        .wait(kClickSettles)
        .click(kBoxX, kBoxY)
        .wait(kClickSettles)
        .screenshot()
        .wait(kClickSettles)
        .move(kFieldX, kFieldY)
        .key(kAddGold)
        .wait(2)
        .key(kAddWorker)                     // the goals are checked: the gold goal is met
        .wait(kIntoTheCheck)
        .screenshot()
        .wait(kPastTheCheck)
        .screenshot()
        .wait(kQuitSteps)
        .quit();
    return replay;
}

// The pixels of the first goal's box where its green tick shows: green well above red and blue.
// The box's wood and parchment have none.
size_t tickPixels(const Screenshot& shot)
{
    const int offset = (shot.width - 1024) / 2;
    size_t count = 0;
    for (int y = kBoxTop; y < kBoxTop + kBoxSize; ++y)
        for (int x = kBoxLeft; x < kBoxLeft + kBoxSize; ++x)
        {
            const uint32_t c = shot.pixel(offset + x, y);
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            count += g > 100 && g >= r + 40 && g >= b + 40 ? 1 : 0;
        }
    return count;
}

// The share of a rectangle of the game screen (the first goal's box by default) that two
// screenshots show alike.
double sameShareOf(const Screenshot& a, const Screenshot& b, int left = kBoxLeft, int top = kBoxTop,
                   int width = kBoxSize, int height = kBoxSize)
{
    return sameShare(a, b, ScreenBox{left, top, left + width, top + height});
}
} // namespace

TEST(GoalsRunTest, ClicksLeaveAGoalsBoxAloneAndAMetGoalsTickShows)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Builder", 0, -1, false));
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, goalsReplay()));
    EXPECT_EQ(run.wait(120000), 0) << run.log();

    const std::vector<std::string> paths = run.folders().screenshots();
    ASSERT_EQ(paths.size(), size_t(ShotCount)) << run.log();
    std::vector<Screenshot> shots(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(shots[i].load(paths[i])) << paths[i];

    // Clicked twice, the box looks as it did under the resting pointer: never ticked.
    EXPECT_EQ(tickPixels(shots[BeforeShot]), 0u) << paths[BeforeShot];
    for (Shot clicked : {FirstClickShot, SecondClickShot})
    {
        EXPECT_EQ(tickPixels(shots[clicked]), 0u) << paths[clicked];
        EXPECT_GT(sameShareOf(shots[BeforeShot], shots[clicked]), 0.97) << paths[clicked];
    }
    // The met goal's tick shows while its check plays; after it the line is gone: the first line
    // names the next goal, and its box is empty.
    EXPECT_GT(tickPixels(shots[TickShot]), 60u) << paths[TickShot];
    EXPECT_EQ(tickPixels(shots[RebuiltShot]), 0u) << paths[RebuiltShot];
    EXPECT_LT(sameShareOf(shots[BeforeShot], shots[RebuiltShot], kLineTextLeft, kBoxTop, 240, kBoxSize), 0.9)
        << paths[RebuiltShot];
}
