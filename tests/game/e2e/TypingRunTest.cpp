// Typing through the X server as a player does: characters on a key the engine has no number for
// come as text without a key event (as from compose sequences, input methods and on-screen
// keyboards) and reach the name entry. Needs xdotool (scripts/setup) and xkbcomp (with Xvfb).
#include "GameProfiles.h"

#include "engine/platform/SystemText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kTimeout = 60000;

void xdotool(const std::string& arguments)
{
    (void)!std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
}

// Puts e with diaeresis on a key of no engine number for the test's length,
// then gives the server its keymap back.
class ExtraKey
{
public:
    ExtraKey() : saved(std::filesystem::temp_directory_path() / ("qrn-keymap-" + std::to_string(getpid())))
    {
        const std::string original = saved.string() + ".xkb";
        const std::string changed = saved.string() + "-new.xkb";
        loaded = std::system(("xkbcomp -xkb \"$DISPLAY\" " + original + " 2>/dev/null && sed 's/key <I250> {[^}]*};/"
                              "key <I250> { [ ediaeresis ] };/' " + original + " > " + changed +
                              " && xkbcomp " + changed + " \"$DISPLAY\" 2>/dev/null")
                                 .c_str()) == 0;
    }
    ~ExtraKey()
    {
        (void)!std::system(("xkbcomp " + saved.string() + ".xkb \"$DISPLAY\" 2>/dev/null").c_str());
        std::error_code ignored;
        std::filesystem::remove(saved.string() + ".xkb", ignored);
        std::filesystem::remove(saved.string() + "-new.xkb", ignored);
    }
    ExtraKey(const ExtraKey&) = delete;
    ExtraKey& operator=(const ExtraKey&) = delete;

    std::filesystem::path saved;
    bool loaded = false;
};
} // namespace

TEST(TypingRunTest, ANameWithCharactersOutsideTheKeymapEndsInTheProfile)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed (scripts/setup)";
    ExtraKey key;
    ASSERT_TRUE(key.loaded);
    WorkFolder work;
    GameRun run;
    // No profile: the first run shows the name entry in full screen, over the whole display.
    ASSERT_TRUE(run.start(QRN_GAME_PROGRAM, work.path));
    ASSERT_TRUE(run.waitForLog("Game screen aligned", kTimeout)) << run.log();
    // Clicks skip the logos; then the menu, the player selection and the name entry arrive.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    xdotool("mousemove 640 500 click 1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xdotool("click 1");
    std::this_thread::sleep_for(std::chrono::seconds(8));
    // The server's clients take in the new key map when it is first used: the first presses of
    // the new key may be lost before it reaches the game, so it is pressed a few times.
    xdotool("type --delay 100 'Zo\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB'");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    xdotool("key Return");
    ASSERT_TRUE(run.waitForLog("Profiles saved", kTimeout)) << run.log();
    ASSERT_TRUE(run.sendSignal(SIGTERM));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();

    SavedProfiles profiles(run.folders());
    ASSERT_TRUE(profiles.load()) << run.log();
    ASSERT_EQ(profiles->getProfileCount(), 1u);
    const StringW name = profiles->getProfile(0)->getName();
    ASSERT_GE(name.length(), 3u) << toUtf8(name);
    EXPECT_EQ(name.subString(0, 2), StringW(u"Zo")) << toUtf8(name);
    for (u32 i = 2; i < name.length(); ++i)
        EXPECT_EQ(name[i], 0xEB) << toUtf8(name);
}
