// The program's main function: one instance per user, the game object and the main loop.
#include "engine/app/Application.h"
#include "engine/core/Logger.h"
#include "engine/platform/ApplicationWin32.h"
#include "engine/platform/SingleInstanceGuard.h"
#include "engine/platform/Win32FileSystem.h"
#include "engine/core/Timer.h"
#include "game/shell/GameApplication.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The game's update step: one tick of the test clock.
constexpr u32 kTestClockStep = 20;

CApplication* createSteppedApplication(const CApplicationParams& params)
{
    static CSteppedClockSource clock(kTestClockStep);
    return createApplication(params, &clock);
}

// QRN_TEST_FRAME_INTERVAL (test runs only): a frame every N steps; the developer screenshots draw
// frames of their own.
u32 steppedFrameInterval()
{
    const char* value = std::getenv("QRN_TEST_FRAME_INTERVAL");
    const long interval = value ? std::strtol(value, nullptr, 10) : 1;
    return interval >= 1 && interval <= 100 ? u32(interval) : 1u;
}
} // namespace

bool isSteppedClockRun()
{
    const char* value = std::getenv("QRN_TEST_STEPPED_CLOCK");
    return value && value[0] && std::strcmp(value, "0") != 0;
}

s32 gameMain(const Array<StringW>& arguments)
{
    // A second start shows the running game's window and leaves.
    CSingleInstanceGuard guard("Farrowdale Game Instance");
    if (guard.isAnotherInstanceRunning())
    {
        // Said before the other window comes up, so that a start from a terminal is not silent.
        CLogger::getInstance()->log("Farrowdale is already running: showing its window", 1);
        guard.raiseRunningInstance();
        return 0;
    }

    // The application the game object creates is the desktop one, with its window.
    CApplication::setFactory(isSteppedClockRun() ? &createSteppedApplication
                                                 : static_cast<CApplication::Factory>(&createApplication));
    const StringW replayName = arguments.getSize() >= 2 ? arguments[1] : StringW();

    GGameApplication* game = new GGameApplication();
    StringW folder = CWin32FileSystem::getCurrentDirectory();
    folder.append(u" work in");
    CLogger::getInstance()->log(folder, 1);

    const bool started = game->init(replayName, StringW());
    // The game object holds one reference of its own; the creation reference is the program's,
    // so that the application outlives the game object and goes last.
    RefPtr<CApplication> application(game->getApplication());
    if (!started)
    {
        CLogger::getInstance()->log("Failed to initialize game", 3);
        game->drop();
        return 1;
    }
    if (isSteppedClockRun())
        application->setSteppedFrameInterval(steppedFrameInterval());
    guard.setWindow(application->getParams().externalWindow);
    while (game->runStep())
    {
    }
    game->drop();
    return 0;
}
