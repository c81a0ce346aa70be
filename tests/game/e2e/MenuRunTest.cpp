// The program on the sample kit and the stepped clock with a profile holding one player: the logos,
// the loading screen, the main menu, and a replayed quit.
#include "GameProfiles.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kTimeout = 60000;

int red(uint32_t argb)
{
    return int((argb >> 16) & 0xFF);
}
int green(uint32_t argb)
{
    return int((argb >> 8) & 0xFF);
}
int blue(uint32_t argb)
{
    return int(argb & 0xFF);
}
} // namespace

TEST(MenuRunTest, LogosLeadThroughLoadingToTheMainMenu)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    ASSERT_TRUE(storeWindowedPlayer(run.folders()));
    // The logos take about 3 s, loading a few steps; then the menu, a screenshot and the quit.
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, ReplayScript().wait(400).screenshot().wait(10).quit()));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 1u) << run.log();
    Screenshot shot;
    ASSERT_TRUE(shot.load(shots[0]));
    ASSERT_EQ(shot.width, 1228);
    ASSERT_EQ(shot.height, 768);
    // The 1024-wide menu sits in the middle of the wide game screen: the green play button at the
    // top of the board and the red quit button at its foot (left of their captions).
    const int left = (1228 - 1024) / 2;
    const uint32_t play = shot.pixel(left + 412, 290);
    const uint32_t quit = shot.pixel(left + 412, 626);
    EXPECT_GT(green(play), red(play) + 20) << std::hex << play;
    EXPECT_GT(green(play), blue(play) + 20) << std::hex << play;
    EXPECT_GT(red(quit), green(quit) + 40) << std::hex << quit;
    EXPECT_GT(red(quit), blue(quit) + 40) << std::hex << quit;
    // Neither the logos' card nor the loading screen's plaque is left.
    EXPECT_LT(shot.countNear(0x1F3324, 2), size_t(1000)) << shots[0];
    const std::string log = run.log();
    EXPECT_EQ(log.find("ERR: Unable"), std::string::npos) << log;
}
