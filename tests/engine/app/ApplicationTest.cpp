/*
 * Drives the application's event dispatch and main loop without a window or real time. FakeClock
 * supplies counter and tick values that move only when the test advances them. TestApplication
 * scripts the message pump and turns sleeps into clock advances, and RecordingListener writes each
 * event it receives into a shared Journal. The fixture registers one listener, named game, at
 * priority 0 and removes it in TearDown. Tick tests call tick directly after advance, passing
 * whether to update and render, then minimum step, maximum step and maximum lag; run tests go
 * through the pump-then-tick step, including minimised, inactive and stepped-clock runs.
 */
#include "engine/app/Application.h"

#include "engine/app/NullApplication.h"
#include "engine/audio/AudioDriver.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/SoundManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Timer.h"
#include "engine/property/PropertySet.h"
#include "engine/video/VideoDriver.h"

#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A clock that moves only when the test says so.
class FakeClock : public IClockSource
{
public:
    // Reports 1000 counts per second, so each unit that readCounter returns is one millisecond of
    // now.
    bool queryFrequency(s64& frequency) override
    {
        frequency = 1000;
        return true;
    }
    bool readCounter(s64& count) override
    {
        count = s64(now);
        return true;
    }
    u32 getTickCount() override { return u32(now); }

    // The single time value behind both the counter and the tick count; only advance and the
    // scripted sleep move it.
    u64 now = 100000;
};

// What the receivers saw, in order.
struct Journal
{
    std::vector<std::string> entries;
    // Holds each update event's step in order and a count of render events, while entries holds
    // name:typeId for every event.
    std::vector<u32> updateSteps;
    int renders = 0;
};

class RecordingListener : public CEventListener
{
public:
    // The default mask lets every category through; the keys listener, given only the keyboard
    // category, is never offered the render events below.
    RecordingListener(Journal& journal, std::string name, u32 mask = 0xFFFFFFFFu)
        : journal(journal), name(std::move(name))
    {
        eventMask = mask;
    }

    // Records the event, runs the optional action, then returns handles; a true result ends
    // delivery to later listeners under DELIVER_HANDLE_THEN_DOWN.
    bool onEvent(CEvent* event) override
    {
        journal.entries.push_back(name + ":" + std::to_string(event->getTypeId()));
        if (CUpdateEvent* update = eventCast<CUpdateEvent>(event))
            journal.updateSteps.push_back(update->step);
        if (eventCast<CRenderEvent>(event))
            ++journal.renders;
        if (action)
            action();
        return handles;
    }

    Journal& journal;
    std::string name;
    bool handles = false;
    // Runs during delivery, so a test can change the listener list in the middle of a post.
    std::function<void()> action;
};

// The null application with the window seam scripted by the test: messages to hand out, sleeps
// that move the fake clock instead of the thread.
class TestApplication : public CNullApplication
{
public:
    explicit TestApplication(FakeClock& clock, CApplicationParams params = {})
        : CNullApplication(params, &clock), clock(clock)
    {
    }

    // Sets the base class's window flags, which the run step reads.
    void setWindowState(bool isNotMinimized, bool isActive)
    {
        notMinimized = isNotMinimized;
        active = isActive;
    }

    // Advances the clock and samples it as the run step does.
    void advance(u32 milliseconds)
    {
        // Sampling after the move lets a tick called directly see the advanced time, as the run
        // step's own sample would.
        clock.now += milliseconds;
        timer->sampleRealTime();
    }

    std::vector<PumpResult> messages;
    std::vector<bool> pumpBlocking;
    std::vector<u32> sleeps;

protected:
    // Records whether the pump was asked to block, then hands out the queued results front first,
    // and NoMessage once the queue is empty.
    PumpResult pumpMessage(bool blocking) override
    {
        pumpBlocking.push_back(blocking);
        if (messages.empty())
            return PumpResult::NoMessage;
        PumpResult next = messages.front();
        messages.erase(messages.begin());
        return next;
    }

    // Sleeping moves the fake clock by the requested time instead of blocking, so run loops finish
    // at once while time still passes.
    void sleep(u32 milliseconds, bool) override
    {
        sleeps.push_back(milliseconds);
        clock.now += milliseconds;
    }

    FakeClock& clock;
};

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application.reset(new TestApplication(clock));
        listener.reset(new RecordingListener(journal, "game"));
        application->addListener(listener.get(), 0);
    }

    void TearDown() override
    {
        if (application)
            application->removeListener(listener.get());
    }

    // Member order matters: the log capture exists before the application is built, so the lines
    // logged during construction are captured, and the clock is declared before the application so
    // it outlives it.
    CLogCapture log;
    FakeClock clock;
    Journal journal;
    RefPtr<TestApplication> application;
    RefPtr<RecordingListener> listener;
};
} // namespace

TEST_F(ApplicationTest, ConstructionLogsTheBannerAndBuildsTheHeadlessSubsystems)
{
    // The banner and the audio line come from the application's constructor, which runs in SetUp.
    EXPECT_TRUE(log.contains("INF: QRN Game Engine version 0.9.5"));
    EXPECT_TRUE(log.contains("INF: Using audio: "));
    ASSERT_NE(application->getVideoDriver(), nullptr);
    EXPECT_EQ(application->getVideoDriver()->getDriverType(), 0);
    ASSERT_NE(application->getAudioDriver(), nullptr);
    EXPECT_TRUE(application->isListening(application->getAudioDriver()));
    EXPECT_NE(application->getFileSystem(), nullptr);
    EXPECT_NE(application->getProfileStore(), nullptr);
    ASSERT_NE(application->getSoundManager(), nullptr);
    EXPECT_TRUE(application->isListening(application->getSoundManager()));
    EXPECT_EQ(application->getSoundManager()->getAudioDriver(), application->getAudioDriver());
    EXPECT_EQ(application->getProperties()->getText("TitleCaption"), String("QRN Title").c_str());
    EXPECT_TRUE(application->isWindowActive());
    EXPECT_EQ(application->getParams().width, 800);
    EXPECT_STREQ(application->getParams().version, "0.9.5");
}

TEST_F(ApplicationTest, ListenersAreOfferedEventsInPriorityOrderUntilOneHandlesIt)
{
    application->removeListener(listener.get());
    RefPtr<RecordingListener> two(new RecordingListener(journal, "two"));
    RefPtr<RecordingListener> minusOne(new RecordingListener(journal, "minusOne"));
    RefPtr<RecordingListener> one(new RecordingListener(journal, "one"));
    RefPtr<RecordingListener> keysOnly(new RecordingListener(journal, "keys", EVENT_CATEGORY_KEYBOARD));
    // Priorities are given out of order: 2, -1, 0 and 1.
    EXPECT_TRUE(application->addListener(two.get(), 2));
    EXPECT_TRUE(application->addListener(minusOne.get(), -1));
    EXPECT_TRUE(application->addListener(keysOnly.get(), 0));
    EXPECT_TRUE(application->addListener(one.get(), 1));
    const u32 count = application->getListenerCount();
    // Adding a listener that is already registered, even at another priority, or a null one fails
    // and leaves the count unchanged.
    EXPECT_FALSE(application->addListener(one.get(), 5));
    EXPECT_FALSE(application->addListener(nullptr, 0));
    EXPECT_EQ(application->getListenerCount(), count);

    CRenderEvent render;
    // Delivery runs from the lowest priority number up: -1, then 1, then 2. The keys listener at 0
    // is skipped by its mask, and false means no listener handled the event.
    EXPECT_FALSE(application->postEvent(DELIVER_HANDLE_THEN_DOWN, &render));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"minusOne:20", "one:20", "two:20"}));

    journal.entries.clear();
    one->handles = true;
    // Once one handles the event, two is not offered it and the post reports true.
    EXPECT_TRUE(application->postEvent(DELIVER_HANDLE_THEN_DOWN, &render));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"minusOne:20", "one:20"}));

    journal.entries.clear();
    application->removeListener(one.get());
    application->removeListener(one.get()); // absent: nothing
    EXPECT_FALSE(application->postEvent(DELIVER_HANDLE_THEN_DOWN, &render));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"minusOne:20", "two:20"}));

    // The fixture removes only its own listener, so these are removed here.
    for (RecordingListener* l : {two.get(), minusOne.get(), keysOnly.get()})
        application->removeListener(l);
}

TEST_F(ApplicationTest, PostingWorksOnACopyOfTheListenerList)
{
    RefPtr<RecordingListener> removed(new RecordingListener(journal, "removed"));
    RefPtr<RecordingListener> added(new RecordingListener(journal, "added"));
    application->addListener(removed.get(), 5);
    // During the first post, the fixture's listener at priority 0 removes removed (priority 5),
    // adds added (priority 10) and removes itself.
    listener->action = [&]
    {
        application->removeListener(removed.get());
        application->addListener(added.get(), 10);
        application->removeListener(listener.get());
    };
    CRenderEvent render;
    application->postEvent(DELIVER_HANDLE_THEN_DOWN, &render);
    // Only game was offered the event: removed had gone before its turn came, and added,
    // registered during the post, was not offered it in that post.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"game:20"}));

    journal.entries.clear();
    application->postEvent(DELIVER_HANDLE_THEN_DOWN, &render);
    // On the next post only added remains.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"added:20"}));
    application->removeListener(added.get());
}

TEST_F(ApplicationTest, TickCases)
{
    // With minimum 5, maximum 15 and lag 200: 40 ms give two 15 ms steps and leave 10 ms owed
    // (-10); 12 ms give one 12 ms step; 3 ms give none and stay owed; 500 ms are cut to 200,
    // giving thirteen 15 ms steps with 5 ms owed; at speed 3, 10 ms give a 10 ms step three times
    // and leave the update clock 20 ms ahead. A tick that posts updates also renders once.
    struct Case
    {
        const char* name;
        u32 speed;
        u32 elapsed; // clock milliseconds since the last update
        bool update;
        bool render;
        std::vector<u32> steps;
        int renders;
        s32 lastUpdateFromNow; // lastUpdateTime - now afterwards
        bool timerStopped;
    } cases[] = {
        {"two fixed steps, 10 ms left", 1, 40, true, false, {15, 15}, 1, -10, false},
        {"one step of the elapsed time", 1, 12, true, false, {12}, 1, 0, false},
        {"exactly one maximum step", 1, 15, true, false, {15}, 1, 0, false},
        {"below the minimum step", 1, 3, true, false, {}, 0, -3, false},
        {"below the minimum step, render asked", 1, 3, true, true, {}, 1, -3, false},
        {"lag over 200 ms dropped", 1, 500, true, false, std::vector<u32>(13, 15), 1, -5, false},
        {"speed 3 repeats one step", 3, 10, true, false, {10, 10, 10}, 1, 20, false},
        {"speed 2 repeats fixed steps", 2, 40, true, false, {15, 15}, 1, -10, false},
        {"render only stops the clock", 1, 40, false, true, {}, 1, -40, true},
        {"nothing asked stops the clock", 1, 40, false, false, {}, 0, -40, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        application->setSpeed(1);
        application->advance(1000); // well past any lead of the case before
        // A settling tick with a 1000 ms maximum step and lag takes all elapsed time in one step,
        // so the assertion below finds the update clock level with now before each case.
        application->tick(true, false, 1, 1000, 1000);
        ASSERT_EQ(application->getLastUpdateTime(), application->getTimer()->getVirtualTime());
        application->setSpeed(s32(c.speed));
        // Cleared after the settling tick so only the case's own events are compared.
        journal = {};

        application->advance(c.elapsed);
        const u32 now = application->getTimer()->getVirtualTime();
        application->tick(c.update, c.render, 5, 15, 200);
        EXPECT_EQ(journal.updateSteps, c.steps);
        EXPECT_EQ(journal.renders, c.renders);
        // Taken as signed because after a speed factor the update clock is ahead, and the unsigned
        // difference would wrap.
        EXPECT_EQ(s32(application->getLastUpdateTime() - now), c.lastUpdateFromNow);
        EXPECT_EQ(application->getTimer()->isStopped(), c.timerStopped);
        // A case that stopped the timer restarts it so the next case's clock runs.
        if (c.timerStopped)
            application->getTimer()->start();
    }
}

// A speed factor leaves the update clock ahead of the real one. The next ticks must find no update
// due, not read the difference as a huge unsigned lag and catch up 200 ms on every tick.
TEST_F(ApplicationTest, SpeedFactorNeverRunsTheGameFasterThanTheClock)
{
    application->setSpeed(2);
    application->tick(true, false, 5, 15, 200);
    journal = {};
    // After a first tick at speed 2, 10 ms give a 10 ms step posted twice, so the update clock
    // ends 10 ms ahead of the real one.
    application->advance(10);
    application->tick(true, false, 5, 15, 200);
    EXPECT_EQ(journal.updateSteps, (std::vector<u32>{10, 10}));

    u32 updated = 0;
    for (int i = 0; i < 100; ++i)
    {
        journal = {};
        application->advance(5);
        application->tick(true, false, 5, 15, 200);
        for (u32 step : journal.updateSteps)
            updated += step;
    }
    // Each update is posted twice and the update clock advances twice as far: over 500 ms of clock
    // the steps add up to about 500 ms, not to 200 ms of catching up on every tick.
    EXPECT_LE(updated, 510u);
    // The bounds leave room for that lead and for time still owed at the end.
    EXPECT_GE(updated, 480u);
}

TEST_F(ApplicationTest, PausedClockIsNotMadeUp)
{
    application->tick(true, false, 5, 15, 200);
    // The second tick asks for nothing, which stops the timer.
    application->tick(false, false, 5, 15, 200);
    EXPECT_TRUE(application->getTimer()->isStopped());
    // Time that passes while the timer is stopped is not counted: the next update tick finds
    // nothing due, and only the 12 ms after it are stepped.
    application->advance(5000);
    journal = {};
    application->tick(true, false, 5, 15, 200);
    EXPECT_TRUE(journal.updateSteps.empty());
    application->advance(12);
    application->tick(true, false, 5, 15, 200);
    EXPECT_EQ(journal.updateSteps, (std::vector<u32>{12}));
}

TEST_F(ApplicationTest, StepsAndSpeedBelowOneAreStoredAsOne)
{
    application->setMinUpdateStep(0);
    application->setMaxUpdateStep(0);
    application->setSpeed(0);
    EXPECT_EQ(application->getMinUpdateStep(), 1u);
    EXPECT_EQ(application->getMaxUpdateStep(), 1u);
    EXPECT_EQ(application->getSpeed(), 1u);
    application->setSpeed(-3);
    EXPECT_EQ(application->getSpeed(), 1u);
    // A maximum step of 0 given to the tick directly must not loop forever.
    application->advance(50);
    // The tick's own zero steps act as 1 ms: 50 ms give fifty 1 ms steps, well under the 200 ms
    // lag.
    application->tick(true, false, 0, 0, 200);
    EXPECT_EQ(journal.updateSteps.size(), 50u);
}

TEST_F(ApplicationTest, RunStepWhileActiveUpdatesThenRendersAndSleepsOneMillisecond)
{
    application->setMinUpdateStep(20);
    application->setMaxUpdateStep(20);
    // Every run step returns true as long as no quit message arrives.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(application->run());
    u32 total = 0;
    for (u32 step : journal.updateSteps)
    {
        EXPECT_GE(step, 20u);
        total += step;
    }
    EXPECT_GT(total, 0u);
    EXPECT_EQ(journal.renders, int(journal.updateSteps.size()));
    for (u32 slept : application->sleeps)
        EXPECT_TRUE(slept == 1 || slept == 20);
    // An active window is pumped without blocking on each of the 40 steps.
    EXPECT_EQ(application->pumpBlocking, std::vector<bool>(40, false));
}

TEST_F(ApplicationTest, RunStepHandlesOneMessageAtATime)
{
    // Queued pump results: the first step gets a dispatched message, the second gets the quit.
    application->messages = {CApplication::PumpResult::Dispatched, CApplication::PumpResult::Quit};
    application->advance(50);
    EXPECT_TRUE(application->run()); // a message: no tick
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_TRUE(application->sleeps.empty());
    EXPECT_FALSE(application->run()); // the quit message
}

TEST_F(ApplicationTest, RunStepWhileMinimisedOrInactive)
{
    application->setWindowState(false, false);
    application->advance(500);
    EXPECT_TRUE(application->run());
    // While minimised, the pump blocks, nothing is delivered, one 20 ms sleep is taken and the
    // timer is stopped.
    EXPECT_EQ(application->pumpBlocking, std::vector<bool>{true});
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(application->sleeps, std::vector<u32>{20});
    EXPECT_TRUE(application->getTimer()->isStopped());

    // Inactive and not asked to keep running: nothing, 20 ms sleeps.
    application->setWindowState(true, false);
    for (int i = 0; i < 5; ++i)
        application->run();
    EXPECT_TRUE(journal.entries.empty());

    // Inactive but running: a render on every step, an update at most every 200 ms: the first
    // catches up the 500 ms that passed while minimised (cut to 200), then 24 steps of 20 ms of
    // sleep give two more.
    application->setRunWhileInactive(true);
    for (int i = 0; i < 25; ++i)
        application->run();
    EXPECT_EQ(journal.renders, 25);
    EXPECT_EQ(journal.updateSteps, (std::vector<u32>{200, 200, 200}));
}

TEST(ApplicationSteppedTest, ASteppedClockStepsWhicheverWindowHasTheFocus)
{
    // A stepped run (replays in tests) plays its own activation records: the window's real focus,
    // which another run on the same display may take, holds nothing back.
    class SteppedApplication : public CNullApplication
    {
    public:
        using CNullApplication::CNullApplication;
        void deactivate() { active = false; }
    };
    // Unlike the fixture, this test builds its own application on a stepped clock source and
    // manages its own listener.
    CSteppedClockSource clock(20);
    Journal journal;
    RefPtr<SteppedApplication> application(new SteppedApplication(CApplicationParams{}, &clock));
    RefPtr<RecordingListener> listener(new RecordingListener(journal, "game"));
    application->addListener(listener.get(), 0);
    application->setMinUpdateStep(20);
    application->setMaxUpdateStep(20);
    // The subclass clears the base class's active flag directly, with no window involved.
    application->deactivate();
    ASSERT_FALSE(application->isWindowActive());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(application->run());
    // Although the window is inactive, each of the five steps updates by 20 ms and renders.
    EXPECT_EQ(journal.updateSteps, std::vector<u32>(5, 20));
    EXPECT_EQ(journal.renders, 5);
    application->removeListener(listener.get());
}

TEST(ApplicationSteppedTest, ASteppedClockDrawsOneTickInEachFrameInterval)
{
    CSteppedClockSource clock(20);
    Journal journal;
    RefPtr<CNullApplication> application(new CNullApplication(CApplicationParams{}, &clock));
    RefPtr<RecordingListener> listener(new RecordingListener(journal, "game"));
    application->addListener(listener.get(), 0);
    application->setMinUpdateStep(20);
    application->setMaxUpdateStep(20);
    application->setSteppedFrameInterval(3);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(application->run());
    // Every tick updates; the first, fourth and seventh draw.
    EXPECT_EQ(journal.updateSteps, std::vector<u32>(7, 20));
    EXPECT_EQ(journal.renders, 3);
    // An interval of 0 is stored as 1.
    application->setSteppedFrameInterval(0);
    EXPECT_EQ(application->getSteppedFrameInterval(), 1u);
    application->removeListener(listener.get());
}

TEST_F(ApplicationTest, CloseDeviceEndsTheLoopAfterTheQuitEvent)
{
    // closeDevice logs, delivers one event to the listeners and makes the next run step return
    // false.
    application->closeDevice();
    EXPECT_TRUE(log.contains("INF: closeDevice() was called"));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"game:25"}));
    EXPECT_FALSE(application->run());
}

TEST_F(ApplicationTest, DriverResetsAnnounceTheOldDriverGoingAndTheNewOneComing)
{
    CApplicationParams params;
    // A successful video reset delivers two events: one before the old driver goes and one after
    // the new one comes.
    EXPECT_TRUE(application->resetVideo(params));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"game:11", "game:12"}));

    journal = {};
    params.driverType = 4;
    // A driver type that was not compiled in fails after the first event only, leaving no video
    // driver and logging an error.
    EXPECT_FALSE(application->resetVideo(params));
    EXPECT_EQ(application->getVideoDriver(), nullptr);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"game:11"}));
    EXPECT_TRUE(log.contains("ERR: OpenGLES1 driver was not compiled in."));

    params.driverType = 0;
    params.fullScreen = true;
    params.desktopSizeInFullScreen = true;
    application->getVideoModes()->desktop = {1920, 1080, 32};
    // Full screen at desktop size takes its width from the video mode list's desktop mode, 1920
    // here.
    EXPECT_TRUE(application->resetVideo(params));
    EXPECT_EQ(application->getParams().width, 1920);
    EXPECT_EQ(application->getVideoDriver()->getScreenSize().width, 1920);

    journal = {};
    // The test's shared reference keeps the old audio driver alive so its count can be read after
    // the reset.
    RefPtr<IAudioDriver> oldAudio = RefPtr<IAudioDriver>::shared(application->getAudioDriver());
    EXPECT_TRUE(application->resetAudio({0, 0}));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"game:13", "game:14"}));
    EXPECT_NE(application->getAudioDriver(), nullptr);
    EXPECT_TRUE(application->isListening(application->getAudioDriver()));
    // Nothing else keeps the old driver: the sound manager and the content processors follow.
    EXPECT_EQ(oldAudio->getRefCount(), 1);
    EXPECT_EQ(application->getSoundManager()->getAudioDriver(), application->getAudioDriver());
    EXPECT_EQ(application->getContentProcessors()->getAudioDriver(), application->getAudioDriver());
    // An unknown audio type fails and leaves no audio driver.
    EXPECT_FALSE(application->resetAudio({7, 0}));
    EXPECT_EQ(application->getAudioDriver(), nullptr);
    EXPECT_TRUE(log.contains("ERR: Unable to create audio driver of unknown type."));
}

TEST_F(ApplicationTest, CreatesManagersWithoutRegisteringThem)
{
    // The content processors listen from construction, and processors exist for images, scene
    // nodes and sounds.
    EXPECT_TRUE(application->isListening(application->getContentProcessors()));
    // The content layer's processors, and scene files from the layer above it.
    for (u32 type : {ContentType::ImageTexture, ContentType::SceneNode, ContentType::Sound})
        EXPECT_NE(application->getContentProcessors()->getProcessor(type), nullptr) << type;
    // The count is taken before the scheduler, content manager and scene manager are created; it
    // is unchanged afterwards, so none of them is registered as a listener.
    const u32 count = application->getListenerCount();
    RefPtr<CScheduler> scheduler(application->createScheduler());
    ASSERT_NE(scheduler.get(), nullptr);
    RefPtr<CContentManager> content(application->createContentManager());
    ASSERT_NE(content.get(), nullptr);
    EXPECT_EQ(content->getFileSystem(), application->getFileSystem());
    EXPECT_EQ(content->getProcessors(), application->getContentProcessors());
    RefPtr<SceneManager> scenes(application->createSceneManager());
    ASSERT_NE(scenes.get(), nullptr);
    EXPECT_EQ(scenes->getParent(), nullptr);
    EXPECT_EQ(application->getListenerCount(), count);
}

// Tearing down scene managers, as any test or shutdown does, must not build an application on the
// way: a later first call would find one it did not make.
TEST(ApplicationInstanceTest, DestroyingASceneManagerMakesNoApplication)
{
    ASSERT_EQ(getSceneHost(), nullptr);
    // The counter is static because a captureless lambda cannot refer to a local variable.
    static int attempts = 0;
    CApplication::setFactory(
        [](const CApplicationParams&) -> CApplication*
        {
            ++attempts;
            return nullptr;
        });
    {
        // Building and destroying a scene manager, and an inner one parented to it, must never
        // call the factory.
        RefPtr<SceneManager> manager(new SceneManager(ContentRef(), nullptr, nullptr));
        RefPtr<SceneManager> inner(new SceneManager(ContentRef(), manager.get(), manager.get()));
    }
    EXPECT_EQ(attempts, 0);
    EXPECT_EQ(getSceneHost(), nullptr);
    // The factory is cleared so later tests get the default creation.
    CApplication::setFactory(nullptr);
}

TEST(VideoModeListTest, ModesAreUniqueAndSorted)
{
    RefPtr<CVideoModeList> list(new CVideoModeList());
    // Five modes are added with 800x600x32 given twice: the duplicate is kept once, and the four
    // are ordered by width, then height, then depth.
    for (VideoMode mode : {VideoMode{1024, 768, 32}, VideoMode{800, 600, 32}, VideoMode{1024, 768, 16},
                           VideoMode{800, 600, 32}, VideoMode{1024, 600, 32}})
        list->addMode(mode);
    ASSERT_EQ(list->getModes().getSize(), 4u);
    EXPECT_EQ(list->getModes()[0], (VideoMode{800, 600, 32}));
    EXPECT_EQ(list->getModes()[1], (VideoMode{1024, 600, 32}));
    EXPECT_EQ(list->getModes()[2], (VideoMode{1024, 768, 16}));
    EXPECT_EQ(list->getModes()[3], (VideoMode{1024, 768, 32}));
}

TEST(ApplicationInstanceTest, FirstCallBuildsTheApplicationThroughTheFactory)
{
    CLogCapture log;
    static int attempts = 0;
    CApplication::setFactory(
        [](const CApplicationParams&) -> CApplication*
        {
            ++attempts;
            return nullptr;
        });
    // With a factory that returns null, every call to getInstance tries the factory again and
    // returns null.
    EXPECT_EQ(CApplication::getInstance(), nullptr);
    EXPECT_EQ(CApplication::getInstance(), nullptr);
    EXPECT_EQ(attempts, 2); // a failed creation is tried again

    CApplication::setFactory(nullptr);
    // With no factory set, the first call builds an application and later calls return the same
    // one; the cleared factory is not called, so attempts stays 2.
    CApplication* application = CApplication::getInstance();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(CApplication::getInstance(), application);
    EXPECT_NE(application->getVideoDriver(), nullptr);
    application->drop();
    EXPECT_EQ(attempts, 2);
}
