// Two processes and one guard name: the second start learns that the first runs and asks it to
// show its window.
#include "engine/platform/SingleInstanceGuard.h"

#include "engine/core/Logger.h"
#include "engine/platform/MessageTranslator.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Starts a second process that builds a guard of the name; its exit code is 1 when it saw another
// copy running, 0 when it did not.
int runSecondInstance(const char* name)
{
    const pid_t child = fork();
    if (child == 0)
    {
        CSingleInstanceGuard guard(name);
        const bool another = guard.isAnotherInstanceRunning();
        guard.raiseRunningInstance();
        guard.close();
        _exit(another ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(SingleInstanceGuard, SecondProcessSeesTheFirstAndAsksItToShowItsWindow)
{
    CTempFolder folder;
    CScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.path.c_str());
    CScopedEnvironment display("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Window* window = SDL_CreateWindow("guarded", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    {
        CSingleInstanceGuard first("Farrowdale Game Instance");
        EXPECT_FALSE(first.isAnotherInstanceRunning());

        // Before the first copy has a window the second only quits.
        EXPECT_EQ(runSecondInstance("Farrowdale Game Instance"), 1);
        EXPECT_TRUE(waitFor([&] { return first.getRaiseRequestCount() == 1; }));
        SDL_PumpEvents();
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, CMessageTranslator::getRaiseEventType(),
                                 CMessageTranslator::getRaiseEventType()),
                  0);

        // With the window stored, the request reaches the first copy's message queue.
        first.setWindow(window);
        EXPECT_EQ(runSecondInstance("Farrowdale Game Instance"), 1);
        EXPECT_TRUE(waitFor(
            [&]
            {
                return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, CMessageTranslator::getRaiseEventType(),
                                      CMessageTranslator::getRaiseEventType()) == 1;
            }));
        SDL_Event raise;
        ASSERT_EQ(SDL_PeepEvents(&raise, 1, SDL_GETEVENT, CMessageTranslator::getRaiseEventType(),
                                 CMessageTranslator::getRaiseEventType()),
                  1);
        EXPECT_EQ(raise.user.windowID, SDL_GetWindowID(window));

        // Another name is another program.
        EXPECT_EQ(runSecondInstance("Other Game Instance"), 0);
    }
    // The first copy has ended: the next start runs.
    EXPECT_EQ(runSecondInstance("Farrowdale Game Instance"), 0);

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SingleInstanceGuard, AGuardThatCannotBeSetUpLetsTheProgramRun)
{
    // No runtime folder, and a data folder below a plain file: no lock file can be made.
    CTempFolder folder;
    const std::string file = folder.path + "/plain";
    std::ofstream(file) << "x";
    const std::string data = file + "/share";
    CScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    CScopedEnvironment home("XDG_DATA_HOME", data.c_str());
    CLogCapture log;
    CSingleInstanceGuard guard("Farrowdale Game Instance");
    EXPECT_FALSE(guard.isAnotherInstanceRunning());
    EXPECT_TRUE(log.contains("WRN: Single-instance guard unavailable"));
}
