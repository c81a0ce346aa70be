#include "engine/app/Application.h"

#include "engine/app/NullApplication.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/audio/AudioDriver.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ProfileStore.h"
#include "engine/content/SoundManager.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Timer.h"
#include "engine/io/FileSystem.h"
#include "engine/property/PropertySet.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "engine/video/VideoDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
CApplication* instance = nullptr;
CApplication::Factory factory = nullptr;

// Inactive windows update at most this often, and no tick catches up more than this.
constexpr u32 kInactiveStep = 200;
constexpr u32 kMaxLag = 200;
} // namespace

bool VideoMode::operator<(const VideoMode& other) const
{
    if (width != other.width)
        return width < other.width;
    if (height != other.height)
        return height < other.height;
    return depth < other.depth;
}

void CVideoModeList::addMode(const VideoMode& mode)
{
    if (modes.linearSearch(mode) != -1)
        return;
    modes.append(mode);
    modes.sort();
}

// Instance.

CApplication* CApplication::getInstance()
{
    if (instance)
        return instance;
    CApplicationParams defaults;
    CApplication* made = (factory ? factory : &createNullApplication)(defaults);
    if (made && !instance)
        setInstance(made);
    return instance;
}

void CApplication::setInstance(CApplication* application)
{
    instance = application;
    SharedService<ISceneHost>::install(application);
}

void CApplication::setFactory(Factory newFactory)
{
    factory = newFactory;
}

// Construction.

CApplication::CApplication(const CApplicationParams& creationParams, IClockSource* clock)
{
    eventMask = 0xFFFFFFFFu;
    params.assignVideoPart(creationParams);
    params.audioDriverType = creationParams.audioDriverType;
    params.audioOption = creationParams.audioOption;

    properties = new CPropertySet();
    properties->setStringW("PublisherName", u"QRN");
    properties->setStringW("TitleName", u"QRN Title");
    properties->setStringW("TitleCaption", u"QRN Title");

    videoModes = new CVideoModeList();
    timer = new CTimer(clock);
    renderEvent = new CRenderEvent();
    updateEvent = new CUpdateEvent(1);
    mouseMoveEvent = new CMouseMoveEvent(0, 0, 0);

    String banner("QRN Game Engine version ");
    banner.append(params.version);
    CLogger::getInstance()->log(banner, 1);
}

CApplication::~CApplication()
{
    // The list holds no references.
    listeners.clear();
    // Before the driver: the cues' sounds give their sources back to it.
    dropReference(soundManager);
    dropReference(audioDriver);
    dropReference(videoDriver);
    dropReference(profileStore);
    dropReference(contentProcessors);
    dropReference(fileSystem);
    dropReference(videoModes);
    dropReference(timer);
    dropReference(properties);
    dropReference(renderEvent);
    dropReference(updateEvent);
    dropReference(mouseMoveEvent);
    if (instance == this)
        setInstance(nullptr);
}

void CApplication::createSubsystems()
{
    profileStore = new CProfileStore(fileSystem, properties);
    contentProcessors = new CContentProcessorsManager(videoDriver, audioDriver, fileSystem);
    registerSceneNodeProcessor(contentProcessors, CServiceRegistry::getInstance()->getNodeFactory());
    addListener(contentProcessors, -1);
    soundManager = new CSoundManager(audioDriver, this);
    addListener(soundManager, 1);
    lastUpdateTime = timer->getVirtualTime();
    updateLead = 0;
}

// Listeners and posting.

bool CApplication::addListener(CEventListener* listener, s32 priority)
{
    if (!listener || isListening(listener))
        return false;
    listeners.append({listener, priority});
    // Heap sort on the priority alone: equal priorities do not keep their registration order.
    listeners.sort();
    return true;
}

void CApplication::removeListener(CEventListener* listener)
{
    for (u32 i = 0; i < listeners.getSize(); ++i)
    {
        if (listeners[i].listener == listener)
        {
            listeners.erase(i);
            return;
        }
    }
}

bool CApplication::isListening(const CEventListener* listener) const
{
    for (const ListenerEntry& entry : listeners)
        if (entry.listener == listener)
            return true;
    return false;
}

bool CApplication::postEvent(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    // Receivers register and unregister others while being called: walk a copy, and skip any
    // listener that has left the list, which may also mean it no longer exists.
    const Array<ListenerEntry> snapshot = listeners;
    for (const ListenerEntry& entry : snapshot)
    {
        if (!isListening(entry.listener))
            continue;
        if ((entry.listener->getEventMask() & event->getCategoryMask()) == 0)
            continue;
        if (entry.listener->deliverEvent(mode, event))
            return true;
    }
    return false;
}

bool CApplication::forwardEventDown(s32 mode, CEvent* event)
{
    return postEvent(mode, event);
}

bool CApplication::post(CEvent* event)
{
    return onEvent(event) || postEvent(DELIVER_HANDLE_THEN_DOWN, event);
}

// The main loop.

void CApplication::setMinUpdateStep(u32 milliseconds)
{
    minUpdateStep = milliseconds ? milliseconds : 1;
}

void CApplication::setMaxUpdateStep(u32 milliseconds)
{
    maxUpdateStep = milliseconds ? milliseconds : 1;
}

void CApplication::setSpeed(s32 factor)
{
    // A factor of 0 would never advance the update clock and the tick would never end.
    speed = factor < 1 ? 1u : u32(factor);
}

bool CApplication::run()
{
    if (closed)
        return false;
    timer->sampleRealTime();
    if (!usesExternalWindow)
    {
        PumpResult message = pumpMessage(!notMinimized);
        if (message == PumpResult::Quit)
            return false;
        if (message == PumpResult::Dispatched)
            return true;
    }
    checkResize();
    // A stepped clock moves exactly one step per tick and is never slept on. Nor does the
    // window's focus hold it: a replay's own activation records stand for the focus, so runs
    // side by side on one display go on whichever window has it.
    const bool stepped = timer->advanceStep();
    const bool running = active || stepped;
    drawsThisTick = !stepped || steppedTicks++ % steppedFrameInterval == 0;

    const bool shown = usesExternalWindow || notMinimized;
    const bool keepRunning = runWhileInactive && !isFullScreen();
    const bool update = shown && (running || keepRunning);
    // While active, frames are drawn after updates only; an inactive window that keeps running
    // is drawn on every step.
    const bool render = shown && !running && keepRunning;
    tick(update, render, running ? minUpdateStep : kInactiveStep, running ? maxUpdateStep : kInactiveStep,
         kMaxLag);

    if (usesExternalWindow || stepped)
        return true;
    if (!update || !active)
        sleep(20, false);
    else if (minUpdateStep > 0)
        sleep(1, false);
    return true;
}

void CApplication::tick(bool update, bool render, u32 minStep, u32 maxStep, u32 maxLag)
{
    if (!update && !render)
    {
        if (!timer->isStopped())
            timer->stop();
        return;
    }
    refreshCursorPosition();
    if (!update)
    {
        // The time without updates is never made up afterwards.
        if (!timer->isStopped())
            timer->stop();
        if (render)
            post(renderEvent);
        return;
    }

    if (timer->isStopped())
        timer->start();
    const u32 now = timer->getVirtualTime();
    const u32 ahead = lastUpdateTime - now;
    if (ahead != 0 && ahead <= updateLead)
    {
        // A repeated update left the update clock ahead of the clock: nothing is due until the
        // clock catches up. (Read as unsigned lag, this would look like a stall of almost 2^32 ms.)
        if (render)
            post(renderEvent);
        return;
    }
    updateLead = 0;
    u32 elapsed = now - lastUpdateTime;
    if (elapsed > maxLag)
    {
        lastUpdateTime = now - maxLag;
        elapsed = maxLag;
    }
    if (elapsed < minStep)
    {
        if (render)
            post(renderEvent);
        return;
    }

    maxStep = std::max(maxStep, 1u);
    if (elapsed > maxStep)
    {
        // Fixed steps while at least one whole step is due; the rest stays for the next tick.
        do
        {
            updateEvent->step = maxStep;
            for (u32 i = 0; i < speed; ++i)
                post(updateEvent);
            lastUpdateTime += speed * maxStep;
        } while (s32(now - lastUpdateTime) >= s32(maxStep));
    }
    else
    {
        updateEvent->step = elapsed;
        for (u32 i = 0; i < speed; ++i)
            post(updateEvent);
        lastUpdateTime = now + (speed - 1) * elapsed;
    }
    if (s32(lastUpdateTime - now) > 0)
        updateLead = lastUpdateTime - now;
    if (drawsThisTick)
        post(renderEvent);
}

// Window seam: without a window nothing happens.

CApplication::PumpResult CApplication::pumpMessage(bool)
{
    return PumpResult::NoMessage;
}

void CApplication::checkResize() {}

void CApplication::sleep(u32 milliseconds, bool stopClock)
{
    const bool stop = stopClock && !timer->isStopped();
    if (stop)
        timer->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (stop)
        timer->start();
}

void CApplication::refreshCursorPosition() {}

// Platform operations: nothing without a platform.

bool CApplication::resetVideo(const CApplicationParams&)
{
    return false;
}

bool CApplication::hasVideoDriverType(u32) const
{
    return true;
}

bool CApplication::resetAudio(const CAudioDriverParams&)
{
    return false;
}

void CApplication::closeDevice()
{
    CLogger::getInstance()->log("closeDevice() was called", 1);
}

void CApplication::setWindowCaption(const StringW&) {}

bool CApplication::isWindowActive()
{
    return active;
}

bool CApplication::isWindowMinimized()
{
    return false;
}

void CApplication::hideWindow() {}

bool CApplication::isFullScreen()
{
    return params.fullScreen;
}

bool CApplication::setGammaRamp(f32, f32, f32, f32, f32)
{
    return false;
}

bool CApplication::getGammaRamp(f32&, f32&, f32&, f32&, f32&)
{
    return false;
}

bool CApplication::openURL(const String&)
{
    return false;
}

// Factories of the managers the game creates.

CContentManager* CApplication::createContentManager()
{
    return new CContentManager(videoDriver, fileSystem, contentProcessors);
}

SceneManager* CApplication::createSceneManager()
{
    return new SceneManager(ContentRef(), nullptr, nullptr);
}

CScheduler* CApplication::createScheduler()
{
    return new CScheduler();
}

// Drivers.

bool CApplication::installVideoDriver(IVideoDriver* driver)
{
    if (!driver)
        return false;
    videoDriver = driver;
    notMinimized = active = true;
    CVideoDriverCreatedEvent* created = new CVideoDriverCreatedEvent(driver);
    post(created);
    created->drop();
    return true;
}

void CApplication::releaseVideoDriver()
{
    if (!videoDriver)
        return;
    CVideoDriverReleasedEvent* released = new CVideoDriverReleasedEvent();
    post(released);
    released->drop();
    dropReference(videoDriver);
}

bool CApplication::installAudioDriver(IAudioDriver* driver)
{
    if (!driver)
        return false;
    audioDriver = driver;
    String line("Using audio: ");
    line.append(driver->getInfo());
    CLogger::getInstance()->log(line, 1);
    CAudioDriverCreatedEvent* created = new CAudioDriverCreatedEvent(driver);
    post(created);
    created->drop();
    addListener(driver, 1);
    return true;
}

void CApplication::releaseAudioDriver()
{
    if (!audioDriver)
        return;
    CAudioDriverReleasedEvent* released = new CAudioDriverReleasedEvent();
    post(released);
    released->drop();
    removeListener(audioDriver);
    dropReference(audioDriver);
}
