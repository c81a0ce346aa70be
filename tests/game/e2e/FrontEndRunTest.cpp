// The front-end scenes end to end on the sample kit and the stepped clock: clicks on the main menu
// reach its buttons, with and without the developer overlay on top of every scene; a first run
// makes a player, changes its settings and quits, the same way every time.
#include "GameProfiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// One player's first run: no profile, so the game starts in full screen with the name entry over
// the player selection. A name, then Options: both volumes, full screen off and on again, back,
// and the quit question answered with Enter. Screenshots: 0 the name typed, 1 the options, 2 the
// options back in full screen, 3 the quit question.
ReplayScript firstRun()
{
    constexpr int kEnter = 13;
    constexpr int kEsc = 27;
    constexpr int kFullScreenX = 630;
    constexpr int kFullScreenY = 372;
    ReplayScript replay;
    // Logos, loading, the menu and the two player scenes above it; the name entry swallows keys
    // for 100 ms after it arrives, long past here.
    replay.wait(400).type("Ann").wait(2).screenshot().key(kEnter).wait(30);
    // The new player is highlighted: Enter chooses it and the menu comes back.
    replay.key(kEnter).wait(30).click(kMenuX, kOptionsY).wait(30).screenshot();
    // A quarter along the sound track, three quarters along the music track.
    replay.click(575, 120).wait(2).click(685, 178).wait(2);
    replay.click(kFullScreenX, kFullScreenY).wait(30).click(kFullScreenX, kFullScreenY).wait(30).screenshot();
    replay.key(kEsc).wait(30).key(kEsc).wait(30).screenshot();
    replay.key(kEnter);
    return replay;
}

// The share of pixels in rows from top on that lie within a few steps of the other picture's.
double sameShare(const Screenshot& a, const Screenshot& b, int top)
{
    if (a.width != b.width || a.height != b.height || top >= a.height)
        return 0.0;
    size_t same = 0;
    for (int y = top; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            const uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) <= 8;
            same += near ? 1 : 0;
        }
    }
    return double(same) / (double(a.width) * double(a.height - top));
}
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
        replay.wait(400).click(kMenuX, kOptionsY).wait(60).click(kOptionsBackX, kOptionsBackY).wait(50);
        replay.click(kMenuX, kQuitY).wait(50).click(kYesX, kYesY).wait(200);
        ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, replay));
        EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
    }
}

TEST(FrontEndRunTest, AFirstRunMakesAPlayerChangesItsSettingsAndQuits)
{
    std::vector<std::string> savedProfiles;
    for (int runIndex = 0; runIndex < 3; ++runIndex)
    {
        SCOPED_TRACE("run " + std::to_string(runIndex));
        WorkFolder work;
        work.enableDeveloperMode();
        GameRun run;
        ASSERT_TRUE(run.startReplay(QRN_GAME_PROGRAM, work.path, firstRun()));
        // Enter on the quit question ends the run: the replay holds no quit record.
        ASSERT_EQ(run.wait(kTimeout), 0) << run.log();

        SavedProfiles profiles(run.folders());
        ASSERT_TRUE(profiles.load()) << run.log();
        ASSERT_EQ(profiles->getProfileCount(), 1u);
        const CProfile* player = profiles->getSelectedProfile();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getName(), StringW("Ann"));
        EXPECT_NEAR(getFloatSetting(player, SettingKey::SoundVolume), 25.0f, 2.0f);
        EXPECT_NEAR(getFloatSetting(player, SettingKey::MusicVolume), 75.0f, 2.0f);
        EXPECT_TRUE(player->getBool(SettingKey::FullScreen));
        savedProfiles.push_back(readWholeFile(run.folders().profilePath()));

        const std::vector<std::string> shots = run.folders().screenshots();
        ASSERT_EQ(shots.size(), 4u) << run.log();
        if (runIndex > 0)
            continue;
        // Back in full screen the window covers the screen again: the screen's lowest quarter looks
        // as it did before the switches, not left undrawn.
        Screenshot before, after;
        ASSERT_TRUE(before.load(shots[1]));
        ASSERT_TRUE(after.load(shots[2]));
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_GT(sameShare(before, after, before.height * 3 / 4), 0.8) << shots[1] << " " << shots[2];
    }
    EXPECT_EQ(savedProfiles[1], savedProfiles[0]);
    EXPECT_EQ(savedProfiles[2], savedProfiles[0]);
}
