// Full screen under a window manager: when another program takes the focus the game goes to the
// task bar and stops working, and activating it again brings it back in full screen. Needs
// openbox, xdotool and xclock (scripts/setup installs them).
#include "GameProfiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kTimeout = 60000;

// Runs the line through the shell with its errors discarded and returns what it printed, with
// trailing newlines and spaces cut so answers compare as plain ids; empty when popen fails or
// nothing is printed.
std::string command(const std::string& line)
{
    std::string text;
    if (FILE* pipe = popen((line + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The shell's command -v prints a path only when the program is found, so an empty answer means it
// is missing.
bool installed(const char* program)
{
    return !command(std::string("command -v ") + program).empty();
}

// A program of the X session for the length of the test.
class Client
{
public:
    // The child replaces itself with the program found on PATH; if exec fails, _exit(127) stops it
    // from going on to run the rest of the test in a second process. If fork fails, pid stays
    // negative and the destructor does nothing.
    explicit Client(const char* program)
    {
        pid = fork();
        if (pid == 0)
        {
            execlp(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Ends the program and reaps it; locals are destroyed in reverse order, so xclock goes before
    // openbox.
    ~Client()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

private:
    pid_t pid = -1;
};

// The first line of the answer of cmd that is not empty, within timeoutMs.
std::string waitForAnswer(const std::string& cmd, int timeoutMs)
{
    // Polls every 100 ms and returns an empty string on time-out, which callers test for.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        std::string answer = command(cmd);
        if (!answer.empty())
            return answer.substr(0, answer.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
}

// Checks done before the clock, so a condition that already holds passes even with no time left.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Clock ticks of processor time the process has used.
long cpuTicks(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces or ')', so the last ')' marks its end; the fields
    // start two characters later, after ") ". Returns -1 when the file cannot be read, as for a
    // process that has gone.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
            user = std::stol(field);
        if (index == 15)
            system = std::stol(field);
    }
    return user + system;
}

// Stored before the game starts, with the new profile at index 0 selected, so the run begins in
// full screen.
bool storeFullScreenPlayer(const GameFolders& folders)
{
    SavedProfiles profiles(folders);
    if (!profiles->addProfile(StringW("Tester")) || !profiles->selectProfile(0))
        return false;
    profiles->getSelectedProfile()->setBool(SettingKey::FullScreen, true);
    return profiles->saveUserFile();
}
} // namespace

TEST(FocusRunTest, AFullScreenGameThatLosesTheFocusWaitsMinimisedAndComesBackFullScreen)
{
    if (!installed("openbox") || !installed("xdotool") || !installed("xclock"))
        GTEST_SKIP() << "openbox, xdotool and xclock are needed (scripts/setup)";
    Client windowManager("openbox");
    // The root window gets this property only once an EWMH window manager runs, so the game is not
    // started before openbox is ready.
    ASSERT_FALSE(waitForAnswer("xprop -root _NET_SUPPORTING_WM_CHECK | grep -o 'window id'", kTimeout).empty());

    WorkFolder work;
    GameRun run;
    ASSERT_TRUE(storeFullScreenPlayer(run.folders()));
    ASSERT_TRUE(run.start(QRN_GAME_PROGRAM, work.path));
    ASSERT_TRUE(run.waitForLog("Game screen aligned", kTimeout)) << run.log();
    const std::string game = waitForAnswer("xdotool search --name '^Farrowdale$'", kTimeout);
    ASSERT_FALSE(game.empty());
    const std::string screen = command("xdotool getdisplaygeometry");
    // The window at X=0 is taken as the full-screen placement having taken effect.
    ASSERT_TRUE(waitUntil([&] { return command("xdotool getwindowgeometry --shell " + game).find("X=0") !=
                                       std::string::npos; },
                          kTimeout));

    // Another program takes the focus.
    Client other("xclock");
    const std::string clock = waitForAnswer("xdotool search --class xclock", kTimeout);
    ASSERT_FALSE(clock.empty());
    command("xdotool windowactivate " + clock);
    command("xdotool windowfocus " + clock);
    ASSERT_TRUE(run.waitForLog("Application deactivated.", kTimeout)) << run.log();
    // HIDDEN in the window state is how the manager marks a minimised window.
    EXPECT_TRUE(waitUntil([&] { return command("xprop -id " + game + " _NET_WM_STATE").find("HIDDEN") !=
                                       std::string::npos; },
                          10000))
        << command("xprop -id " + game + " _NET_WM_STATE");
    EXPECT_EQ(command("xdotool getactivewindow"), clock);
    // It stands still: a tenth of a processor at most, where a running game takes all of one.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = cpuTicks(run.processId());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long used = cpuTicks(run.processId()) - before;
    // With 100 ticks a second the bound is 2 * 100 / 10 = 20 ticks in 2 s, a tenth of one
    // processor.
    EXPECT_LT(used, 2 * sysconf(_SC_CLK_TCK) / 10) << "clock ticks in 2 s";

    // Back to the game: full screen again.
    command("xdotool windowactivate " + game);
    EXPECT_TRUE(waitUntil([&] { return command("xprop -id " + game + " _NET_WM_STATE").find("FULLSCREEN") !=
                                       std::string::npos; },
                          10000))
        << command("xprop -id " + game + " _NET_WM_STATE");
    const std::string geometry = command("xdotool getwindowgeometry " + game);
    // getdisplaygeometry prints "W H"; for "1920 1080" this looks for "1920x1080" in the window's
    // geometry.
    EXPECT_NE(geometry.find(screen.substr(0, screen.find(' ')) + "x" + screen.substr(screen.find(' ') + 1)),
              std::string::npos)
        << geometry << " on " << screen;
    EXPECT_TRUE(waitUntil([&] { const std::string log = run.log();
                                // The first and last places differ only when the line appears at
                                // least twice: once at start-up and again after the game is
                                // activated anew; with no line or a single one both searches
                                // agree.
                                return log.rfind("Application activated.") != log.find("Application activated."); },
                          10000))
        << run.log();

    // The game must end cleanly on SIGTERM, with exit code 0.
    ASSERT_TRUE(run.sendSignal(SIGTERM));
    EXPECT_EQ(run.wait(kTimeout), 0) << run.log();
}
