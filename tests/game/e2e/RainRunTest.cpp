// Level 1 end to end on the sample kit and the stepped clock: the map's Play starts the level, and
// the developer key R brings the level's weather, rain from the "Settings" record's effect. A
// screenshot before R and one after a few seconds of rain: only the second holds raindrops.
#include "GameProfiles.h"
#include "KitPoints.h"

#include "game/shell/ScreenAlignment.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kTimeout = 180000;


// The game screen's rows between the upper and the lower panel.
constexpr int kGroundTop = 90, kGroundBottom = 580;

// Pixels of the rectangle that are at least 30 lighter (sum of channels) and 30 bluer in after
// than in before.
size_t countLighterAndBluer(const Screenshot& before, const Screenshot& after, int x0, int y0, int x1, int y1)
{
    const auto channel = [](uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); };
    const auto sum = [&](uint32_t pixel) { return channel(pixel, 16) + channel(pixel, 8) + channel(pixel, 0); };
    size_t count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const uint32_t was = before.pixel(x, y), is = after.pixel(x, y);
            if (channel(is, 0) - channel(was, 0) >= 30 && sum(is) - sum(was) >= 30)
                ++count;
        }
    return count;
}
} // namespace

TEST(RainRunTest, DeveloperKeyRBringsRainToLevel1)
{
    WorkFolder work;
    work.enableDeveloperMode();
    GameRun run;
    // A new player without the tutorial and tips (their windows would change the ground): the
    // map's Play starts level 1.
    ASSERT_TRUE(storeMapPlayer(run.folders(), "Rainer", 0, -1, false));
    {
        SavedProfiles profiles(run.folders());
        ASSERT_TRUE(profiles.load());
        profiles->getSelectedProfile()->setBool(SettingKey::ShowTipsOn, false);
        ASSERT_TRUE(profiles->saveUserFile());
    }
    ReplayScript replay;
    startLevelFromTheLogos(replay)     // level 1 runs
        .wait(200)
        .screenshot().wait(5)
        .key('R')                        // the weather event
        .wait(200)                       // rain falls
        .screenshot().wait(5)
        .quit();
    ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    const std::string log = run.log();
    // The level loaded and started.
    EXPECT_EQ(log.find("Unable to"), std::string::npos) << log;

    const std::vector<std::string> shots = run.folders().screenshots();
    ASSERT_EQ(shots.size(), 2u) << log;
    Screenshot dry, wet;
    ASSERT_TRUE(dry.load(shots[0]));
    ASSERT_TRUE(wet.load(shots[1]));
    ASSERT_EQ(dry.width, wet.width);
    ASSERT_EQ(dry.height, wet.height);
    // The level's open ground, in window pixels: below the upper panel and the statistics overlay,
    // above the lower panel.
    const GScreenAlignment alignment = computeScreenAlignment(wet.width, wet.height);
    const int left = int(alignment.position.x), top = int(alignment.position.y);
    const f32 scale = alignment.scale.x;
    const int x0 = left, x1 = left + int(1024 * scale);
    const int y0 = top + int(kGroundTop * scale), y1 = top + int(kGroundBottom * scale);
    ASSERT_LE(x1, wet.width);
    ASSERT_LE(y1, wet.height);
    // Raindrops are pale blue streaks: where the ground turns lighter and bluer.
    const size_t rain = countLighterAndBluer(dry, wet, x0, y0, x1, y1);
    const size_t before = countLighterAndBluer(wet, dry, x0, y0, x1, y1);
    EXPECT_GT(rain, size_t(2000)) << shots[1];
    // Before R only the level's own motion changes the ground.
    EXPECT_LT(before, rain / 20) << shots[0];
}
