// The application's message handling, pump, main-loop step and drivers, on SDL's dummy display:
// no window system needed. Messages come in as SDL events (through the pump) or as window
// messages handed to the window procedure.
#include "engine/platform/ApplicationWin32.h"

#include "engine/audio/AudioDriver.h"
#include "engine/core/Logger.h"
#include "engine/platform/GammaRamp.h"
#include "engine/platform/OSOperatorWin32.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/VideoDriver.h"
#include "tests/engine/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
WindowMessage message(u32 id, u32 wParam = 0, u32 lParam = 0)
{
    WindowMessage m;
    m.message = id;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Each test gets a fresh application built on the dummy display and the fake clock, with the
// recorder listening. Tests drive it either by pushing SDL events and stepping with run(), or by
// handing window messages straight to dispatchMessage.
class HeadlessApplication : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = new CApplicationWin32(params, &clock);
        application->addListener(&recorder, 0);
        // Events queued while the application was being built are flushed and the recorder is
        // cleared, so each test sees only what it causes itself.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        recorder.events.clear();
    }

    void TearDown() override
    {
        // The recorder is detached before the application is dropped, so the application keeps no
        // pointer to it while it is released.
        application->removeListener(&recorder);
        application->drop();
    }

    // ASSERT inside a helper only returns from the helper; SDL_PushEvent returns 1 when the event
    // was queued.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    // Steps until every queued event has been taken and handled.
    void pumpAll()
    {
        // The cap of 16 steps keeps a test from hanging if some step leaves an event in the queue.
        for (int i = 0;
             i < 16 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; ++i)
            application->run();
        application->run(); // the last event may have given several messages
        application->run();
    }

    CTempFolder folder;
    // Member initialisers run before SetUp, so these variables are set when the application is
    // built and are restored only after TearDown has dropped it.
    CScopedEnvironment display{"SDL_VIDEODRIVER", "dummy"};
    CScopedEnvironment data{"XDG_DATA_HOME", folder.path.c_str()};
    // Tests move time by adding to clock.now, so update and render counts depend only on those
    // steps.
    CFakeClock clock;
    CApplicationParams params;
    CApplicationWin32* application = nullptr;
    CEventRecorder recorder;
};
} // namespace

TEST_F(HeadlessApplication, StartsWithoutAWindowOnTheNullDrivers)
{
    // The dummy display gives no window, yet both drivers exist and the audio driver is registered
    // as a listener of the application.
    EXPECT_EQ(application->getWindow(), nullptr);
    ASSERT_NE(application->getVideoDriver(), nullptr);
    ASSERT_NE(application->getAudioDriver(), nullptr);
    EXPECT_TRUE(application->isListening(application->getAudioDriver()));
    EXPECT_TRUE(application->isWindowActive());
    EXPECT_FALSE(application->isClosed());
    // The dummy display has one mode, which is also the desktop's.
    EXPECT_GT(application->getVideoModes()->desktop.width, 0);
    EXPECT_EQ(application->getVideoModes()->getModes().getSize(), 1u);
    EXPECT_FALSE(application->getOSOperator()->getOperatingSystemVersion().empty());
}

TEST_F(HeadlessApplication, MouseCaptureFollowsThePressedButtons)
{
    // Two buttons go down, so the count reaches 2. Releasing the left one leaves 1, and capture
    // holds while any button is pressed.
    application->dispatchMessage(message(WM_LBUTTONDOWN, 0, makePointParam(1, 2)));
    application->dispatchMessage(message(WM_RBUTTONDOWN, 0, makePointParam(1, 2)));
    application->dispatchMessage(message(WM_LBUTTONUP, 0, makePointParam(1, 2)));
    EXPECT_TRUE(application->hasMouseCapture());
    EXPECT_EQ(application->getPressedButtonCount(), 1);
    application->dispatchMessage(message(WM_RBUTTONUP, 0, makePointParam(3, 4)));
    EXPECT_FALSE(application->hasMouseCapture());
    EXPECT_EQ(application->getPressedButtonCount(), 0);

    // A release without a press never makes the count negative.
    application->dispatchMessage(message(WM_MBUTTONUP));
    EXPECT_EQ(application->getPressedButtonCount(), 0);

    // The five input events are, in order: left down, right down, left up, right up and the
    // unmatched middle up, which is still recorded. events[3] is the right release, carrying its
    // point (3, 4).
    const std::vector<RecordedEvent> events = recorder.input();
    const s32 expected[] = {27, 28, 30, 31, 32};
    ASSERT_EQ(events.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(events[i].type, expected[i]);
    EXPECT_EQ(events[3].x, 3);
    EXPECT_EQ(events[3].y, 4);
}

TEST_F(HeadlessApplication, LosingTheCaptureResetsTheButtonCountAtTheNextMessage)
{
    application->dispatchMessage(message(WM_LBUTTONDOWN));
    // The fixture's earlier left press is not released here; the focus loss alone clears capture
    // and the count once the pump reaches it.
    push(makeWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    pumpAll();
    EXPECT_FALSE(application->hasMouseCapture());
    EXPECT_EQ(application->getPressedButtonCount(), 0);
}

TEST_F(HeadlessApplication, KeysCarryTheTypedCharacterAndTheModifiersOfTheLastKeyDown)
{
    // The key-down is recorded only together with the text event that follows it, which is where
    // its character comes from; 65 is the engine's number for scancode A.
    push(makeKeyEvent(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT));
    push(makeTextEvent("A"));
    // Shift is released before the key: the key-up still tells of the key-down's state.
    push(makeKeyEvent(false, SDL_SCANCODE_A, SDLK_a, KMOD_NONE));
    pumpAll();

    // Two events from three pushes: the text event adds a character to the key-down rather than an
    // event of its own.
    const std::vector<RecordedEvent> events = recorder.input();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, CKeyDownEvent::TypeId);
    EXPECT_EQ(events[0].character, u'A');
    EXPECT_EQ(events[0].virtualKey, 65u);
    EXPECT_TRUE(events[0].shift);
    EXPECT_EQ(events[1].type, CKeyUpEvent::TypeId);
    EXPECT_EQ(events[1].character, u'A');
    EXPECT_EQ(events[1].virtualKey, 65u);
    EXPECT_TRUE(events[1].shift);
    EXPECT_FALSE(events[1].control);
}

TEST_F(HeadlessApplication, TextWithoutAKeyArrivesAsKeyDownsOfNoKey)
{
    // A key the engine has no number for, then its text; then an input method's two characters.
    push(makeKeyEvent(true, SDL_SCANCODE_UNKNOWN, SDL_Keycode(0xEB)));
    push(makeTextEvent("\xC3\xAB"));
    push(makeTextEvent("\xE3\x81\x82" "b"));
    pumpAll();

    const std::vector<RecordedEvent> events = recorder.input();
    ASSERT_EQ(events.size(), 3u);
    const u16 expected[] = {0xEB, 0x3042, u'b'};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(events[i].type, CKeyDownEvent::TypeId);
        EXPECT_EQ(events[i].character, expected[i]);
        EXPECT_EQ(events[i].virtualKey, 0u);
    }
}

TEST_F(HeadlessApplication, AltReturnGivesOneKeyDownAndNoKeyUp)
{
    // Of six pushes only the first non-repeating Return while Alt is held is recorded. The Alt
    // press, the repeat, the keypad Enter and both releases give nothing.
    push(makeKeyEvent(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
    push(makeKeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
    push(makeKeyEvent(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 0, true)); // repeating: nothing
    push(makeKeyEvent(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT));      // extended: nothing
    push(makeKeyEvent(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
    push(makeKeyEvent(false, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE));
    pumpAll();

    const std::vector<RecordedEvent> events = recorder.input();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, CKeyDownEvent::TypeId);
    // Return reports 13 as both its character and its virtual key, with alt set from the event's
    // modifiers.
    EXPECT_EQ(events[0].character, 13);
    EXPECT_EQ(events[0].virtualKey, 13u);
    EXPECT_FALSE(events[0].shift);
    EXPECT_FALSE(events[0].control);
    EXPECT_TRUE(events[0].alt);
}

TEST_F(HeadlessApplication, MouseMovesAndWheel)
{
    push(makeMotionEvent(10, 20));
    push(makeWheelEvent(1.0f, 5, 6));
    push(makeWheelEvent(-1.0f, 5, 6));
    pumpAll();
    std::vector<RecordedEvent> events = recorder.input();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, CMouseMoveEvent::TypeId);
    EXPECT_EQ(events[0].x, 10);
    EXPECT_EQ(events[0].y, 20);
    EXPECT_EQ(events[1].type, CMouseWheelEvent::TypeId);
    EXPECT_FLOAT_EQ(events[1].delta, 1.0f);
    EXPECT_EQ(events[1].x, 5);
    EXPECT_FLOAT_EQ(events[2].delta, -1.0f);

    // An inactive window hears no wheel.
    recorder.events.clear();
    application->dispatchMessage(message(WM_ACTIVATEAPP, 0));
    // The wheel amount sits in the high word of wParam; 120 << 16 is one notch upward.
    // WM_ACTIVATEAPP with 0 made the application inactive first, so nothing is recorded.
    application->dispatchMessage(message(WM_MOUSEWHEEL, 120u << 16));
    EXPECT_EQ(recorder.count(CMouseWheelEvent::TypeId), 0u);
}

TEST_F(HeadlessApplication, MinimisedWindowWaitsForMessagesAndDoesNotTick)
{
    // The minimise is pumped and the recorder cleared, so the counts below cover only the three 50
    // ms steps taken while minimised.
    push(makeWindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    pumpAll();
    recorder.events.clear();
    for (int i = 0; i < 3; ++i)
    {
        clock.now += 50;
        // run() still returns true: the loop goes on and only skips update and render.
        EXPECT_TRUE(application->run());
    }
    EXPECT_EQ(recorder.count(CUpdateEvent::TypeId), 0u);
    EXPECT_EQ(recorder.count(CRenderEvent::TypeId), 0u);

    // Restored: ticking resumes.
    push(makeWindowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_TRUE(application->run());
    EXPECT_EQ(recorder.count(CUpdateEvent::TypeId), 0u); // the step took the message
    clock.now += 10;
    // Two steps of 10 ms after the restore produce at least one update and one render; the exact
    // numbers are left open.
    EXPECT_TRUE(application->run());
    clock.now += 10;
    EXPECT_TRUE(application->run());
    EXPECT_GE(recorder.count(CUpdateEvent::TypeId), 1u);
    EXPECT_GE(recorder.count(CRenderEvent::TypeId), 1u);
}

TEST_F(HeadlessApplication, InactiveWindowRunsOnlyWhenAskedTo)
{
    push(makeWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    pumpAll();
    ASSERT_FALSE(application->isWindowActive());
    recorder.events.clear();
    for (int i = 0; i < 3; ++i)
    {
        clock.now += 100;
        // Three steps of 100 ms while inactive give neither update nor render.
        application->run();
    }
    EXPECT_EQ(recorder.count(CUpdateEvent::TypeId), 0u);
    EXPECT_EQ(recorder.count(CRenderEvent::TypeId), 0u);

    // Kept running: a render every step, an update at most every 200 ms.
    application->setRunWhileInactive(true);
    // 8 steps of 50 ms cover 400 ms. A render comes every step, giving 8; an update comes at 200
    // and possibly at 400, each with a step of exactly 200.
    for (int i = 0; i < 8; ++i)
    {
        clock.now += 50;
        application->run();
    }
    EXPECT_EQ(recorder.count(CRenderEvent::TypeId), 8u);
    EXPECT_GE(recorder.count(CUpdateEvent::TypeId), 1u);
    EXPECT_LE(recorder.count(CUpdateEvent::TypeId), 2u);
    for (const RecordedEvent& e : recorder.events)
        EXPECT_TRUE(e.type != CUpdateEvent::TypeId || e.step == 200u);
}

TEST_F(HeadlessApplication, ActivationEventsAndLogLines)
{
    CLogCapture log;
    // Six messages give five events. The second WM_ACTIVATEAPP 0 repeats a state already held and
    // gives nothing.
    application->dispatchMessage(message(WM_ACTIVATE, WA_INACTIVE));
    application->dispatchMessage(message(WM_ACTIVATEAPP, 0));
    application->dispatchMessage(message(WM_ACTIVATEAPP, 0));                   // already inactive: nothing
    // WA_ACTIVE with 1 in the high word, the minimised flag, is recorded as a window activation
    // with active false. That is events[2].
    application->dispatchMessage(message(WM_ACTIVATE, WA_ACTIVE | (1u << 16))); // minimised: not active
    application->dispatchMessage(message(WM_ACTIVATEAPP, 1));
    application->dispatchMessage(message(WM_ACTIVATE, WA_ACTIVE));

    const std::vector<RecordedEvent> events = recorder.input();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, CWindowActivateEvent::TypeId);
    EXPECT_FALSE(events[0].active);
    EXPECT_EQ(events[1].type, CApplicationActivateEvent::TypeId);
    EXPECT_FALSE(events[1].active);
    EXPECT_FALSE(events[2].active);
    EXPECT_EQ(events[3].type, CApplicationActivateEvent::TypeId);
    EXPECT_TRUE(events[3].active);
    EXPECT_TRUE(events[4].active);
    EXPECT_TRUE(log.contains("INF: Application deactivated."));
    EXPECT_TRUE(log.contains("INF: Application activated."));
}

TEST_F(HeadlessApplication, PaintRedrawsOnlyAnInactiveWindow)
{
    // While the window is active, WM_PAINT renders nothing; the main loop draws instead. After
    // deactivation a paint renders once.
    application->dispatchMessage(message(WM_PAINT));
    EXPECT_EQ(recorder.count(CRenderEvent::TypeId), 0u);
    application->dispatchMessage(message(WM_ACTIVATEAPP, 0));
    application->dispatchMessage(message(WM_PAINT));
    EXPECT_EQ(recorder.count(CRenderEvent::TypeId), 1u);
}

TEST_F(HeadlessApplication, HandledCloseRequestKeepsTheApplication)
{
    CLogCapture log;
    // Marking the close request handled in the recorder stops the quit. Only the SC_CLOSE line is
    // logged, and the loop keeps running.
    recorder.handledType = CEventSystemFlowCloseRequest::TypeId;
    push(makeWindowEvent(SDL_WINDOWEVENT_CLOSE));
    pumpAll();
    EXPECT_EQ(recorder.count(CEventSystemFlowCloseRequest::TypeId), 1u);
    EXPECT_EQ(recorder.count(CApplicationQuitEvent::TypeId), 0u);
    EXPECT_TRUE(log.contains("INF: SC_CLOSE command received"));
    EXPECT_TRUE(application->run());
}

TEST_F(HeadlessApplication, UnhandledCloseRequestEndsTheMainLoop)
{
    CLogCapture log;
    push(makeWindowEvent(SDL_WINDOWEVENT_CLOSE));
    pumpAll();
    // With nobody handling the request it is followed by exactly one quit event. isClosed becomes
    // true and the next run() returns false.
    EXPECT_EQ(recorder.count(CEventSystemFlowCloseRequest::TypeId), 1u);
    EXPECT_EQ(recorder.count(CApplicationQuitEvent::TypeId), 1u);
    EXPECT_TRUE(log.contains("INF: WM_DESTROY command received"));
    EXPECT_TRUE(application->isClosed());
    EXPECT_FALSE(application->run());
}

TEST_F(HeadlessApplication, ATerminationRequestEndsTheMainLoopEvenWhenTheCloseRequestIsHandled)
{
    CLogCapture log;
    // A replay in playback, or the game's quit question, handles the close request.
    recorder.handledType = CEventSystemFlowCloseRequest::TypeId;
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    push(quit);
    // The step that takes SDL_QUIT still returns true even though it closes; the following step
    // returns false. A handled close request does not stop it.
    EXPECT_TRUE(application->run());
    EXPECT_EQ(recorder.count(CEventSystemFlowCloseRequest::TypeId), 1u);
    EXPECT_EQ(recorder.count(CApplicationQuitEvent::TypeId), 1u);
    EXPECT_TRUE(log.contains("INF: WM_DESTROY command received"));
    EXPECT_TRUE(application->isClosed());
    EXPECT_FALSE(application->run());
}

TEST_F(HeadlessApplication, CloseDeviceClosesEvenWithoutAWindow)
{
    CLogCapture log;
    // Without a window it still logs the destroy line and sends the quit event.
    application->closeDevice();
    EXPECT_TRUE(log.contains("INF: closeDevice() was called"));
    EXPECT_TRUE(log.contains("INF: WM_DESTROY command received"));
    EXPECT_EQ(recorder.count(CApplicationQuitEvent::TypeId), 1u);
    EXPECT_FALSE(application->run());
    // A second close adds no quit event, so the count stays at 1.
    application->closeDevice(); // twice: no second quit event
    EXPECT_EQ(recorder.count(CApplicationQuitEvent::TypeId), 1u);
}

TEST_F(HeadlessApplication, SystemCommands)
{
    CLogCapture log;
    // SC_SCREENSAVE is only logged here; the application neither closes nor stops its timer.
    application->dispatchMessage(message(WM_SYSCOMMAND, SC_SCREENSAVE));
    EXPECT_TRUE(log.contains("INF: SC_SCREENSAVE or SC_MONITORPOWER command received"));
    clock.now += 20;
    // One 20 ms step leaves the timer running, so the isStopped check after SC_MOVE shows the move
    // command stopped it.
    application->run();
    ASSERT_FALSE(application->getTimer()->isStopped());
    // The low bits are set on SC_MOVE, and it is still recognised as a move.
    application->dispatchMessage(message(WM_SYSCOMMAND, SC_MOVE | 2));
    EXPECT_TRUE(log.contains("INF: SC_MOVE command received"));
    EXPECT_TRUE(application->getTimer()->isStopped());
    EXPECT_FALSE(application->isClosed());
}

TEST_F(HeadlessApplication, ResizeToNothingIsIgnored)
{
    CLogCapture log;
    // The first step only marks the resize as pending. The next step applies it, and a size of 0
    // by 0 is logged and dropped with no resized event.
    push(makeWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0, 0));
    EXPECT_TRUE(application->run());
    EXPECT_TRUE(application->isResizePending());
    application->run();
    EXPECT_FALSE(application->isResizePending());
    EXPECT_TRUE(log.contains("INF: Ignoring resize operation to (0 0)"));
    EXPECT_EQ(recorder.count(CWindowResizedEvent::TypeId), 0u);
}

TEST_F(HeadlessApplication, VideoDriverTypes)
{
    struct Case
    {
        u32 type;
        bool created;
        const char* line;
    };
    const Case cases[] = {
        {1, false, "ERR: Could not create DIRECT3D8 Driver."},
        {2, false, "ERR: Could not create DIRECT3D9 Driver."},
        {4, false, "ERR: OpenGLES1 driver was not compiled in."},
        {5, false, "ERR: OpenGLES2 driver was not compiled in."},
        {9, false, "ERR: Unable to create video driver of unknown type."},
        // OpenGL needs a window of a real display; the display tests make one.
        {3, false, "ERR: Could not create OpenGL driver."},
        {0, true, nullptr},
    };
    // hadDriver starts true because the fixture begins with a video driver. After a failed reset
    // there is none, so the next case expects no released event.
    bool hadDriver = true;
    for (const Case& c : cases)
    {
        CLogCapture log;
        recorder.events.clear();
        CApplicationParams video;
        video.driverType = c.type;
        // Each failing type logs its own error line and leaves no driver; only type 0 is created.
        EXPECT_EQ(application->resetVideo(video), c.created) << c.type;
        EXPECT_EQ(application->getVideoDriver() != nullptr, c.created) << c.type;
        if (c.line)
        {
            EXPECT_TRUE(log.contains(c.line)) << c.type;
        }
        // Announced before the old driver goes and after the new one exists.
        std::vector<s32> types;
        for (const RecordedEvent& e : recorder.input())
            if (e.type == CVideoDriverReleasedEvent::TypeId || e.type == CVideoDriverCreatedEvent::TypeId)
                types.push_back(e.type);
        std::vector<s32> expected;
        // A released event is expected only if a driver existed before the reset, and a created
        // event only if the reset succeeded. They come in that order.
        if (hadDriver)
            expected.push_back(CVideoDriverReleasedEvent::TypeId);
        if (c.created)
            expected.push_back(CVideoDriverCreatedEvent::TypeId);
        hadDriver = c.created;
        EXPECT_EQ(types, expected) << c.type;
    }
}

TEST_F(HeadlessApplication, TellsWhichVideoDriverTypesThisBuildHolds)
{
    // No Direct3D here; the game asks before it tries one.
    const std::pair<u32, bool> cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {9, false}};
    for (auto [type, held] : cases)
        EXPECT_EQ(application->hasVideoDriverType(type), held) << type;
    // A build that sets a creator for a type holds it.
    CApplicationWin32::setVideoDriverCreator(2, &CNullVideoDriver::create);
    EXPECT_TRUE(application->hasVideoDriverType(2));
    CApplicationWin32::setVideoDriverCreator(2, nullptr);
    EXPECT_FALSE(application->hasVideoDriverType(2));
}

TEST_F(HeadlessApplication, DesktopSizeInFullScreen)
{
    CApplicationParams video;
    video.fullScreen = true;
    video.desktopSizeInFullScreen = true;
    // With desktopSizeInFullScreen set, the reset copies the desktop mode's width and height into
    // the application's params.
    ASSERT_TRUE(application->resetVideo(video));
    EXPECT_EQ(application->getParams().width, application->getVideoModes()->desktop.width);
    EXPECT_EQ(application->getParams().height, application->getVideoModes()->desktop.height);
}

TEST_F(HeadlessApplication, AudioDriverTypes)
{
    struct Case
    {
        u32 type;
        bool created;
        const char* line;
    };
    const Case cases[] = {
        {3, false, "ERR: Qt Audio Driver was not compiled into this dll. Try another one."},
        {7, false, "ERR: Unable to create audio driver of unknown type."},
        {1, true, "INF: Using audio: "},
        {0, true, "INF: Using audio: "},
    };
    // Type 1 is OpenAL, on its silent backend here.
    CScopedEnvironment silent("ALSOFT_DRIVERS", "null");
    for (const Case& c : cases)
    {
        CLogCapture log;
        // The second member of the braced pair is 0 in every case. Each created driver must be
        // registered as a listener of the application.
        EXPECT_EQ(application->resetAudio({c.type, 0}), c.created) << c.type;
        IAudioDriver* driver = application->getAudioDriver();
        EXPECT_EQ(driver != nullptr, c.created) << c.type;
        if (driver)
        {
            EXPECT_TRUE(application->isListening(driver));
        }
        EXPECT_TRUE(log.contains(c.line)) << c.type;
    }
}

// Without the fixture, this test sets the dummy display and the temporary data folder itself.
TEST(ApplicationFactory, OnlyAnApplicationWithADriverBecomesTheInstance)
{
    CTempFolder folder;
    CScopedEnvironment display("SDL_VIDEODRIVER", "dummy");
    CScopedEnvironment data("XDG_DATA_HOME", folder.path.c_str());
    CApplicationParams params;
    params.driverType = 2;
    // Type 2 has no creator in this build, so the factory returns null instead of an application
    // without a video driver.
    EXPECT_EQ(createApplication(params), nullptr);

    params.driverType = 0;
    CApplication* application = createApplication(params);
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(CApplication::getInstance(), application);
    application->drop();
}

TEST(GammaRamp, StraightRampBrightnessAndEstimate)
{
    u16 ramp[kGammaRampSize];
    // With gamma 1 and no brightness or contrast, entry i is 257 * i, since 65535 / 255 is exactly
    // 257. For example, entry 128 is 32896.
    computeGammaRamp(ramp, 1.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < kGammaRampSize; ++i)
        EXPECT_EQ(ramp[i], u16(std::lround(65535.0 * i / 255.0))) << i;
    // The estimate divides by 256 where the ramp was built with 255.
    EXPECT_NEAR(estimateGamma(ramp), 1.018f, 0.001f);

    u16 bright[kGammaRampSize];
    // A brightness of 1.0 adds 16383 to each entry and clamps at 65535, so every entry from 192 up
    // saturates.
    computeGammaRamp(bright, 1.0f, 1.0f, 0.0f);
    for (u32 i = 0; i < kGammaRampSize; ++i)
        EXPECT_EQ(bright[i], u16(std::min<u32>(65535u, u32(ramp[i]) + 16383u))) << i;
    // The brightness offset is the integer part, toward zero for a darkening brightness too.
    u16 dim[kGammaRampSize];
    computeGammaRamp(dim, 1.0f, -0.5f, 0.0f);
    // -0.5 * 16383 is -8191.5, which truncates to -8191. Entry 255 becomes 65535 - 8191 = 57344,
    // and entry 128 becomes 32896 - 8191 = 24705.
    EXPECT_EQ(dim[255], 57344);
    EXPECT_EQ(dim[128], ramp[128] - 8191);

    // A steeper gamma lies below the straight ramp and is estimated near its value.
    u16 dark[kGammaRampSize];
    computeGammaRamp(dark, 0.5f, 0.0f, 0.0f);
    EXPECT_LT(dark[128], ramp[128]);
    EXPECT_NEAR(estimateGamma(dark), 0.5f, 0.05f);

    // A ramp with every entry saturated gives no estimate.
    u16 flat[kGammaRampSize];
    // Gamma 0 saturates every entry; the estimate then falls back to 1.0.
    computeGammaRamp(flat, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(estimateGamma(flat), 1.0f);
}

TEST(GammaRamp, ExtremeSettingsSaturateInsteadOfOverflowing)
{
    // The settings include huge and tiny gammas, huge brightness of either sign, large contrasts
    // and all-NaN input. Whatever the ramp, the estimate must be a number.
    const f32 values[][3] = {{1.0f, 1e30f, 0.0f}, {1.0f, -1e30f, 0.0f}, {1.0f, 0.0f, 2.0f},
                             {1.0f, 0.0f, 5.0f},  {NAN, NAN, NAN},      {1e-30f, 0.0f, 0.0f}};
    for (const auto& v : values)
    {
        u16 ramp[kGammaRampSize];
        computeGammaRamp(ramp, v[0], v[1], v[2]);
        const f32 estimate = estimateGamma(ramp);
        EXPECT_FALSE(std::isnan(estimate));
    }
    u16 ramp[kGammaRampSize];
    computeGammaRamp(ramp, 1.0f, 1e30f, 0.0f);
    // A brightness of 1e30 pushes even entry 0 to the top, and -1e30 pulls even entry 255 to zero,
    // instead of wrapping around.
    EXPECT_EQ(ramp[0], 65535);
    computeGammaRamp(ramp, 1.0f, -1e30f, 0.0f);
    EXPECT_EQ(ramp[255], 0);
}

TEST_F(HeadlessApplication, GammaNeedsAWindow)
{
    f32 red = 5, green = 5, blue = 5, brightness = 5, contrast = 5;
    // Without a window, both calls fail. The get leaves red untouched at 5 but still zeroes
    // brightness and contrast.
    EXPECT_FALSE(application->setGammaRamp(1, 1, 1, 0, 0));
    EXPECT_FALSE(application->getGammaRamp(red, green, blue, brightness, contrast));
    EXPECT_EQ(red, 5.0f);
    EXPECT_EQ(brightness, 0.0f);
    EXPECT_EQ(contrast, 0.0f);
}

TEST_F(HeadlessApplication, OnlyWebAndMailAddressesAreOpened)
{
    // Each refused address fails both the static check and openURL. openURL also logs a warning
    // that ends with the address itself, the empty one included.
    const char* refused[] = {"",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "-oProxyCommand=x",
                             "ftp://example.org/",
                             "http://",
                             "http://example.org/a b",
                             "https://example.org/\n--help",
                             "mailto:",
                             "/usr/bin/xterm"};
    for (const char* url : refused)
    {
        CLogCapture log;
        EXPECT_FALSE(CApplicationWin32::isOpenableURL(url)) << url;
        EXPECT_FALSE(application->openURL(url)) << url;
        EXPECT_TRUE(log.contains((std::string("WRN: Unable to open URL: ") + url).c_str())) << url;
    }
    // Only the static check is run on these, so no opener is started during the test. The scheme
    // is matched regardless of case.
    const char* accepted[] = {"http://example.org/", "HTTPS://example.org/path?q=1&r=%20",
                              "mailto:someone@example.org"};
    for (const char* url : accepted)
        EXPECT_TRUE(CApplicationWin32::isOpenableURL(url)) << url;
}
