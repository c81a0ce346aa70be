// The front-end scenes end to end on the sample kit and the stepped clock: clicks on the main menu
// reach its buttons, with and without the developer overlay on top of every scene.
#include "GameProfiles.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kTimeout = 60000;

// Button centres in game-screen units.
constexpr int kMenuX = 512;
constexpr int kOptionsY = 450;
constexpr int kQuitY = 626;
constexpr int kYesX = 410;
constexpr int kYesY = 461;
constexpr int kOptionsBackX = 662;
constexpr int kOptionsBackY = 662;
} // namespace

TEST(FrontEndRunTest, MainMenuClicksReachItsButtons)
{
    for (const bool developer : {false, true})
    {
        SCOPED_TRACE(developer ? "developer mode" : "player mode");
        WorkFolder work;
        if (developer)
            work.enableDeveloperMode();
        GameRun run;
        ASSERT_TRUE(storeWindowedPlayer(run.folders()));
        // Options and its Back button, then Quit and Yes: the run ends there, with no quit record. A
        // click that misses its button leaves the game running until the time-out.
        ReplayScript replay;
        replay.wait(400).click(kMenuX, kOptionsY).wait(50);
        if (developer)
            replay.screenshot();
        replay.wait(10).click(kOptionsBackX, kOptionsBackY).wait(50).click(kMenuX, kQuitY).wait(50).click(kYesX, kYesY).wait(200);
        ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
        EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
        if (!developer)
            continue;
        const std::vector<std::string> shots = run.folders().screenshots();
        ASSERT_EQ(shots.size(), 1u) << run.log();
        (void)!system(("cp " + shots[0] + " /tmp/e2e26/options.png").c_str());
    }
}
