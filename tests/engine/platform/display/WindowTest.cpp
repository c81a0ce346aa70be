// The application with a real window on an X server (xvfb-run in CI): creation, input through
// SDL's queue, resizing, full screen and back, display modes, cursor, clipboard, gamma, closing.
#include "engine/platform/ApplicationWin32.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/platform/CursorControlWin32.h"
#include "engine/platform/OSOperatorWin32.h"
#include "engine/property/PropertySet.h"
#include "engine/video/VideoDriver.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// Each test gets an application with a fake clock, a caption with a non-ASCII letter and an event
// recorder. It then gets a real 800 by 600 window from resetVideo. XDG_DATA_HOME points into a
// temporary folder for the duration.
class WindowedApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = new CApplicationWin32(CApplicationParams(), &clock);
        application->getProperties()->setStringW("TitleCaption", u"Farrowdale \u00e9");
        application->addListener(&recorder, 0);
        CApplicationParams video;
        video.driverType = 3;
        video.width = 800;
        video.height = 600;
        ASSERT_TRUE(application->resetVideo(video));
        window = application->getWindow();
        ASSERT_NE(window, nullptr);
        // Settling first and then clearing the recorder leaves each test only the events it
        // causes, not those of window creation.
        settle();
        recorder.events.clear();
    }

    void TearDown() override
    {
        // The listener is removed before the drop, so the application holds no pointer to the
        // recorder when it goes.
        application->removeListener(&recorder);
        application->drop();
    }

    // Lets the X server answer and the application take every message it has.
    void settle()
    {
        // Five rounds of a 20 ms sleep give the X server about 100 ms per settle to answer.
        // SDL_PumpEvents moves its answers into SDL's queue.
        for (int round = 0; round < 5; ++round)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            SDL_PumpEvents();
            // Run is called once per queued event, at most 64 times, so a server that keeps
            // sending events cannot hold the loop forever.
            for (int i = 0;
                 i < 64 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; ++i)
                application->run();
            // Two more runs after the queue looks empty.
            application->run();
            application->run();
        }
    }

    // Settles until the window shows what the test waits for; a loaded X server can take a while.
    template <typename Done> void settleUntil(Done done)
    {
        // At most 60 settles, about 6 s of sleeping (60 × 5 × 20 ms); the condition is checked
        // before each one.
        for (int round = 0; round < 60 && !done(); ++round)
            settle();
    }

    // SDL_PushEvent answers 1 when the event was queued. A failing ASSERT here ends only this
    // helper, though the test is still marked failed.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    CTempFolder folder;
    CScopedEnvironment data{"XDG_DATA_HOME", folder.path.c_str()};
    CFakeClock clock;
    CApplicationWin32* application = nullptr;
    SDL_Window* window = nullptr;
    CEventRecorder recorder;
};
} // namespace

TEST_F(WindowedApplication, CreatesTheWindowWithTheCaptionAndSize)
{
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Farrowdale \xc3\xa9");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    // The window the application created is stored in its parameters as the external window.
    EXPECT_EQ(application->getParams().externalWindow, window);
    EXPECT_FALSE(application->isFullScreen());
    EXPECT_FALSE(application->isWindowMinimized());

    application->setWindowCaption(u"Another caption");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Another caption");
}

TEST_F(WindowedApplication, InputFromTheQueueReachesTheListeners)
{
    // Pushed events carry this window's ID so they are taken as input to it.
    const Uint32 id = SDL_GetWindowID(window);
    push(makeMotionEvent(100, 200, id));
    push(makeButtonEvent(true, SDL_BUTTON_LEFT, 100, 200, id));
    push(makeButtonEvent(false, SDL_BUTTON_LEFT, 101, 201, id));
    push(makeKeyEvent(true, SDL_SCANCODE_H, SDLK_h, KMOD_NONE, id));
    push(makeTextEvent("h", id));
    push(makeKeyEvent(false, SDL_SCANCODE_H, SDLK_h, KMOD_NONE, id));
    settle();

    std::vector<RecordedEvent> events;
    // Only the pushed move, at x 100, and the clicks and keys are kept. The text event carries no
    // entry of its own; its letter shows up as the key events' character.
    for (const RecordedEvent& e : recorder.input())
    {
        // The server may add moves and focus changes of its own.
        const bool pushed = e.type == CMouseMoveEvent::TypeId
                                ? e.x == 100
                                : e.type == CMouseLeftDownEvent::TypeId ||
                                      e.type == CMouseLeftUpEvent::TypeId ||
                                      e.type == CKeyDownEvent::TypeId || e.type == CKeyUpEvent::TypeId;
        if (pushed)
            events.push_back(e);
    }
    // Other windows on the same server may take the focus meanwhile: the wheel, which an inactive
    // window ignores, is left to the headless tests.
    const s32 expected[] = {CMouseMoveEvent::TypeId, CMouseLeftDownEvent::TypeId, CMouseLeftUpEvent::TypeId,
                            CKeyDownEvent::TypeId, CKeyUpEvent::TypeId};
    ASSERT_EQ(events.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(events[i].type, expected[i]) << i;
    // The release carries its own position, 101, not the press's.
    EXPECT_EQ(events[2].x, 101);
    EXPECT_EQ(events[3].character, u'h');
    EXPECT_EQ(events[3].virtualKey, 72u);
    EXPECT_EQ(events[4].character, u'h');
    // No mouse capture is left over after a full press and release.
    EXPECT_FALSE(application->hasMouseCapture());
}

TEST_F(WindowedApplication, ResizingTellsTheDriverAndTheListeners)
{
    CLogCapture log;
    // The resize goes through the X server, so it reaches the application only after settling.
    SDL_SetWindowSize(window, 640, 480);
    settle();
    EXPECT_TRUE(log.contains("INF: Resizing window (640 480)"));
    ASSERT_GE(recorder.count(CWindowResizedEvent::TypeId), 1u);
    for (const RecordedEvent& e : recorder.events)
        if (e.type == CWindowResizedEvent::TypeId)
        {
            EXPECT_EQ(e.x, 640);
            EXPECT_EQ(e.y, 480);
        }
    // The video driver's screen size follows the new window size, not the 800 by 600 it was
    // created with.
    EXPECT_EQ(application->getVideoDriver()->getScreenSize(), Dimension2D<s32>(640, 480));
}

TEST_F(WindowedApplication, FullScreenAndBack)
{
    CApplicationParams video = application->getParams();
    video.externalWindow = nullptr;
    video.fullScreen = true;
    video.desktopSizeInFullScreen = true;
    ASSERT_TRUE(application->resetVideo(video));
    // The full-screen flag can be set some time after resetVideo returns.
    settleUntil([&] { return (SDL_GetWindowFlags(application->getWindow()) & SDL_WINDOW_FULLSCREEN) != 0; });
    EXPECT_TRUE(application->isFullScreen());
    EXPECT_TRUE(SDL_GetWindowFlags(application->getWindow()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(application->getParams().width, application->getVideoModes()->desktop.width);

    // Back to a window: the test waits until both the flag is gone and the size is 800 by 600
    // again.
    video.fullScreen = false;
    video.width = 800;
    video.height = 600;
    ASSERT_TRUE(application->resetVideo(video));
    int width = 0, height = 0;
    settleUntil(
        [&]
        {
            SDL_GetWindowSize(application->getWindow(), &width, &height);
            return !(SDL_GetWindowFlags(application->getWindow()) & SDL_WINDOW_FULLSCREEN) && width == 800 &&
                   height == 600;
        });
    EXPECT_FALSE(application->isFullScreen());
    EXPECT_FALSE(SDL_GetWindowFlags(application->getWindow()) & SDL_WINDOW_FULLSCREEN);
    SDL_GetWindowSize(application->getWindow(), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

// Going full screen moves the window under the pointer: the pointer stays where it is on the
// screen, the cursor control reads it there, and the listeners hear a move to it.
TEST_F(WindowedApplication, FullScreenLeavesThePointerWhereItIsOnTheScreen)
{
    int windowX = 0, windowY = 0, screenX = 0, screenY = 0;
    // A loaded X server places the window and the pointer in its own time: warp until both agree.
    settleUntil(
        [&]
        {
            SDL_GetWindowPosition(window, &windowX, &windowY);
            SDL_GetGlobalMouseState(&screenX, &screenY);
            if (screenX == windowX + 100 && screenY == windowY + 120)
                return true;
            // A round that fails warps again. The next round reads the position only after another
            // settle, so it sees where the server put the pointer.
            SDL_WarpMouseInWindow(window, 100, 120);
            return false;
        });
    // A window at the screen's corner would not move on going full screen, and the test would
    // prove nothing.
    ASSERT_GT(windowX + windowY, 0) << "the windowed window sits at the screen's corner";
    ASSERT_EQ(screenX, windowX + 100);
    ASSERT_EQ(screenY, windowY + 120);
    // Cleared so movedThere only sees moves caused by the switch to full screen.
    recorder.events.clear();

    CApplicationParams video = application->getParams();
    video.externalWindow = nullptr;
    video.fullScreen = true;
    video.desktopSizeInFullScreen = true;
    ASSERT_TRUE(application->resetVideo(video));
    // In full screen the window's corner is the screen's, so the pointer's window position equals
    // its old screen position. For example, a window at 50,60 with the pointer at 150,180 on
    // screen must report a move to 150,180.
    const auto movedThere = [&]
    {
        for (const RecordedEvent& e : recorder.events)
            if (e.type == CMouseMoveEvent::TypeId && e.x == screenX && e.y == screenY)
                return true;
        return false;
    };
    settleUntil([&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 && movedThere(); });
    ASSERT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);

    int nowX = 0, nowY = 0;
    SDL_GetGlobalMouseState(&nowX, &nowY);
    EXPECT_EQ(nowX, screenX);
    EXPECT_EQ(nowY, screenY);
    // The full-screen window's corner is the screen's.
    EXPECT_EQ(application->getCursorControl()->getPosition(), Position2D<s32>(screenX, screenY));
    EXPECT_TRUE(movedThere());
}

TEST_F(WindowedApplication, ANewPixelFormatMakesANewWindow)
{
    const Uint32 before = SDL_GetWindowID(window);
    CApplicationParams video = application->getParams();
    video.externalWindow = nullptr;
    // Asking for a stencil buffer changes the pixel format, which makes resetVideo create a window
    // with a new ID.
    video.stencilBuffer = true;
    ASSERT_TRUE(application->resetVideo(video));
    ASSERT_NE(application->getWindow(), nullptr);
    EXPECT_NE(SDL_GetWindowID(application->getWindow()), before);
    // The cursor control is made again for the new window.
    EXPECT_NE(application->getCursorControl(), nullptr);

    // The same format keeps the window.
    const Uint32 kept = SDL_GetWindowID(application->getWindow());
    ASSERT_TRUE(application->resetVideo(video));
    EXPECT_EQ(SDL_GetWindowID(application->getWindow()), kept);
}

// The cursor as the game left it survives a window made again for a new pixel format.
TEST_F(WindowedApplication, ANewWindowKeepsTheCursorsVisibilityAndImage)
{
    ICursorControl* cursor = application->getCursorControl();
    ASSERT_NE(cursor, nullptr);
    // The show count is static, so it is read before and after to check that the hides and shows
    // stay balanced.
    const s32 count = CCursorControlWin32::getShowCount();
    cursor->setVisible(false);
    // A 16 by 16 image with the hot spot at 3,4.
    CSoftwareImage* image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(16, 16));
    image->fill(Color(0xFF20A040));
    cursor->setCursorImage(image, 3, 4);
    // The image is dropped after setting it. The SDL cursor stays in use, so the control does not
    // need the caller's reference.
    image->drop();
    SDL_Cursor* made = SDL_GetCursor();
    ASSERT_NE(made, SDL_GetDefaultCursor());

    const Uint32 before = SDL_GetWindowID(window);
    CApplicationParams video = application->getParams();
    video.externalWindow = nullptr;
    video.stencilBuffer = true;
    ASSERT_TRUE(application->resetVideo(video));
    ASSERT_NE(SDL_GetWindowID(application->getWindow()), before);

    ICursorControl* after = application->getCursorControl();
    ASSERT_NE(after, nullptr);
    // The new window's control keeps the hidden state and the same SDL cursor as before.
    EXPECT_FALSE(after->isVisible());
    EXPECT_EQ(SDL_GetCursor(), made);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    after->setVisible(true);
    // One show after the one hide restores the count, so making the new window added no hide or
    // show of its own.
    EXPECT_EQ(CCursorControlWin32::getShowCount(), count);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowedApplication, DisplayModesAreListedSortedAndOnce)
{
    const CVideoModeList* modes = application->getVideoModes();
    // There is at least one mode. Each mode compares strictly less than the next, which gives both
    // the sorted order and the absence of duplicates.
    ASSERT_GE(modes->getModes().getSize(), 1u);
    for (u32 i = 1; i < modes->getModes().getSize(); ++i)
        EXPECT_TRUE(modes->getModes()[i - 1] < modes->getModes()[i]);
    // These sizes are those of the X server's screen, so these checks hold only on a server with a
    // 1280 by 1024 screen of 24 bits or more.
    EXPECT_EQ(modes->desktop.width, 1280);
    EXPECT_EQ(modes->desktop.height, 1024);
    EXPECT_GE(modes->desktop.depth, 24);
}

TEST_F(WindowedApplication, APointerMovedByTheXServerIsFollowedOverTheWindow)
{
    // std::system answers 0 only when "command -v" finds xdotool.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed (scripts/setup)";
    ICursorControl* cursor = application->getCursorControl();
    ASSERT_NE(cursor, nullptr);
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window, &windowX, &windowY);
    // A warp by another client renews no raw-input cache: only the window's motion events see it.
    const std::string move =
        "xdotool mousemove " + std::to_string(windowX + 210) + " " + std::to_string(windowY + 140);
    ASSERT_EQ(std::system(move.c_str()), 0);
    settleUntil(
        [&]
        {
            cursor->updatePosition();
            return cursor->getPosition() == Position2D<s32>(210, 140);
        });
    EXPECT_EQ(cursor->getPosition(), Position2D<s32>(210, 140));
}

TEST_F(WindowedApplication, CursorControl)
{
    ICursorControl* cursor = application->getCursorControl();
    ASSERT_NE(cursor, nullptr);
    const s32 count = CCursorControlWin32::getShowCount();

    // Hiding twice moves the show count once; showing restores it.
    cursor->setVisible(false);
    cursor->setVisible(false);
    // The second hide does not move the count again.
    EXPECT_EQ(CCursorControlWin32::getShowCount(), count - 1);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    cursor->setVisible(true);
    EXPECT_EQ(CCursorControlWin32::getShowCount(), count);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    cursor->setPosition({30, 40});
    EXPECT_EQ(cursor->getPosition(), Position2D<s32>(30, 40));
    ASSERT_EQ(cursor->getPositionsRef().getSize(), 1u);
    // The stored position is the last set or update, not the live one.
    SDL_WarpMouseInWindow(window, 70, 80);
    EXPECT_EQ(cursor->getPosition(), Position2D<s32>(30, 40));
    cursor->updatePosition();
    EXPECT_EQ(cursor->getPosition(), Position2D<s32>(70, 80));
    // An update replaces the stored position rather than adding one; there is still a single
    // entry.
    EXPECT_EQ(cursor->getPositions().getSize(), 1u);

    CSoftwareImage* image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(16, 16));
    image->fill(Color(0xFF20A040));
    cursor->setCursorImage(image, 3, 4);
    image->drop();
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    // A null image and a file that cannot be loaded both leave some cursor set, never none.
    cursor->setCursorImage(nullptr, 0, 0);
    EXPECT_NE(SDL_GetCursor(), nullptr);
    cursor->loadCursor(u"no/such/cursor.png");
    EXPECT_NE(SDL_GetCursor(), nullptr);
}

TEST_F(WindowedApplication, Clipboard)
{
    COSOperatorWin32* os = application->getOSOperator();
    // Accented and euro characters check that non-ASCII text survives the clipboard round trip.
    os->copyToClipboard(u"Mill \u00e9 \u20ac");
    EXPECT_TRUE(os->getTextFromClipboard() == StringW(u"Mill \u00e9 \u20ac"));
    // An empty text leaves the clipboard as it was.
    os->copyToClipboard(u"");
    EXPECT_TRUE(os->getTextFromClipboard() == StringW(u"Mill \u00e9 \u20ac"));
}

TEST_F(WindowedApplication, GammaRampWhereTheDisplayTakesIt)
{
    f32 red = 0, green = 0, blue = 0, brightness = 7, contrast = 7;
    // A failing set means the display takes no gamma ramp, and the test is skipped.
    if (!application->setGammaRamp(1, 1, 1, 0, 0))
        GTEST_SKIP() << "the display takes no gamma ramp";
    ASSERT_TRUE(application->getGammaRamp(red, green, blue, brightness, contrast));
    // The gammas are derived back from the ramp, so 1 comes back near 1.018, inside a tolerance of
    // 0.002. Brightness and contrast of 0 come back exactly.
    EXPECT_NEAR(red, 1.018f, 0.002f);
    EXPECT_NEAR(blue, 1.018f, 0.002f);
    EXPECT_EQ(brightness, 0.0f);
    EXPECT_EQ(contrast, 0.0f);
}

TEST_F(WindowedApplication, RaiseRequestAndClosing)
{
    SDL_Event raise;
    SDL_zero(raise);
    // The raise type comes from CMessageTranslator, and the window ID addresses this window.
    raise.type = CMessageTranslator::getRaiseEventType();
    raise.user.windowID = SDL_GetWindowID(window);
    push(raise);
    settle();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);

    CLogCapture log;
    // A close request for this window should log the close and send exactly one quit event to the
    // listeners.
    push(makeWindowEvent(SDL_WINDOWEVENT_CLOSE, SDL_GetWindowID(window)));
    // Other windows' focus changes may queue ahead of the close.
    for (int i = 0; i < 50 && recorder.count(CApplicationQuitEvent::TypeId) == 0; ++i)
        application->run();
    EXPECT_TRUE(log.contains("INF: SC_CLOSE command received"));
    EXPECT_EQ(recorder.count(CApplicationQuitEvent::TypeId), 1u);
    // Once quit, run answers false.
    EXPECT_FALSE(application->run());
    // The window is hidden and still exists, so SDL_GetWindowFlags can read it; it goes only when
    // the application is dropped in TearDown.
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
}
