// The engine's single application object: the central event listener every receiver registers
// with (in priority order), the owner of the drivers, the file system, the clock and the profile
// store, and the main-loop step with its fixed-step update and render tick.
//
// It is platform-neutral. What the main loop needs of a window is a small seam of protected
// virtual operations (take one message, apply a resize, sleep, refresh the cursor) plus the window
// state flags; the platform layer's application implements them over its window system, and the
// null application (NullApplication.h) runs without any window.
#pragma once

#include "engine/core/ApplicationParams.h"
#include "engine/core/Array.h"
#include "engine/core/EventListener.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneHost.h"

class CContentManager;
class CContentProcessorsManager;
class CMouseMoveEvent;
class COSOperatorWin32;
class ICursorControl;
class CProfileStore;
class CPropertySet;
class CRenderEvent;
class CScheduler;
class CSoundManager;
class CTimer;
class CUpdateEvent;
class IAudioDriver;
class IClockSource;
class IFileSystem;
class IVideoDriver;
class SceneManager;

struct VideoMode
{
    s32 width = 0;
    s32 height = 0;
    s32 depth = 0;

    bool operator==(const VideoMode& other) const = default;
    // By width, then height, then depth.
    bool operator<(const VideoMode& other) const;
};

// The display modes the system offers, the desktop's mode and the display device's resolution.
class CVideoModeList : public CRefCounted
{
public:
    // Adds a mode unless an equal one is listed, keeping the list sorted ascending.
    void addMode(const VideoMode& mode);
    const Array<VideoMode>& getModes() const { return modes; }

    VideoMode desktop;
    VideoMode device;

private:
    Array<VideoMode> modes;
};

// The instance is the scene layer's host (SceneHost.h).
class CApplication : public CEventListener, public ISceneHost
{
public:
    // Builds an application with the given parameters, makes it the instance (setInstance) and
    // returns it, or returns null. The platform layer installs its own; until then the null
    // application is built.
    using Factory = CApplication* (*)(const CApplicationParams& params);

    // What taking one window message gave (the window seam below).
    enum class PumpResult
    {
        NoMessage,  // nothing pending (or the blocking wait saw the quit message)
        Dispatched, // one message was handled
        Quit,       // the quit message was taken
    };

    // The instance; the first call builds one with default parameters through the factory and
    // returns null when that failed (a later call tries again).
    static CApplication* getInstance();
    static void setInstance(CApplication* application);
    // Null restores the null application's factory.
    static void setFactory(Factory factory);

    // clock: where the timer reads time; null for the system clock.
    explicit CApplication(const CApplicationParams& params, IClockSource* clock = nullptr);
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // Posting to the listeners is this listener's way of forwarding events down.
    bool forwardEventDown(s32 mode, CEvent* event) override;

    // Offers the event to the registered listeners in ascending priority, to each whose mask shares
    // a bit with the event's category, until one handles it. Works on a copy of the list: a
    // listener added meanwhile misses the event, one removed meanwhile is skipped.
    virtual bool postEvent(s32 mode, CEvent* event);
    virtual bool resetVideo(const CApplicationParams& params);
    // False for a video driver type this build holds no driver of, so that the game need not try
    // it; an application that cannot tell answers true.
    virtual bool hasVideoDriverType(u32 driverType) const;
    virtual bool resetAudio(const CAudioDriverParams& params);
    // One main-loop step; false once the application is closed.
    virtual bool run();
    virtual void closeDevice();
    // False for null or an already registered listener. Holds no reference.
    bool addListener(CEventListener* listener, s32 priority) override;
    // Removes the first entry of the listener, keeping the order of the others.
    void removeListener(CEventListener* listener) override;
    // Each returns a new object with one reference for the caller, not registered as a listener.
    virtual CContentManager* createContentManager();
    virtual SceneManager* createSceneManager();
    CScheduler* createScheduler() override;
    virtual void setWindowCaption(const StringW& caption);
    virtual bool isWindowActive();
    virtual bool isWindowMinimized();
    virtual void hideWindow();
    virtual bool isFullScreen();
    virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast);
    virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast);
    virtual bool openURL(const String& url);

    // Called once the drivers exist: the profile store, the content processors and the sound
    // manager; the update clock starts from here.
    void createSubsystems();

    // The main-loop tick: updates of at least minStep and at most maxStep milliseconds while the
    // clock allows, lag beyond maxLag dropped, each update posted speed times; then a render.
    void tick(bool update, bool render, u32 minStep, u32 maxStep, u32 maxLag);

    // 0 is stored as 1.
    void setMinUpdateStep(u32 milliseconds);
    void setMaxUpdateStep(u32 milliseconds);
    u32 getMinUpdateStep() const { return minUpdateStep; }
    u32 getMaxUpdateStep() const { return maxUpdateStep; }
    // How many times each update is posted; values below 1 are stored as 1.
    void setSpeed(s32 factor);
    u32 getSpeed() const { return speed; }
    // On a stepped clock, a frame is drawn on one tick in every interval (values below 1 are
    // stored as 1): the updates do not depend on the frames, so a test run draws fewer of them.
    void setSteppedFrameInterval(u32 interval) { steppedFrameInterval = interval ? interval : 1; }
    u32 getSteppedFrameInterval() const { return steppedFrameInterval; }
    void setRunWhileInactive(bool value) { runWhileInactive = value; }
    bool getRunWhileInactive() const { return runWhileInactive; }
    u32 getLastUpdateTime() const { return lastUpdateTime; }

    const CApplicationParams& getParams() const { return params; }
    CPropertySet* getProperties() const { return properties; }
    IFileSystem* getFileSystem() const { return fileSystem; }
    CTimer* getTimer() const override { return timer; }
    CContentProcessorsManager* getContentProcessors() const { return contentProcessors; }
    CVideoModeList* getVideoModes() const { return videoModes; }
    IVideoDriver* getVideoDriver() const { return videoDriver; }
    CSoundManager* getSoundManager() const override { return soundManager; }
    IAudioDriver* getAudioDriver() const { return audioDriver; }
    CProfileStore* getProfileStore() const { return profileStore; }
    // The platform layer answers these; an application without a window has neither.
    ICursorControl* getCursorControl() const override { return nullptr; }
    virtual COSOperatorWin32* getOSOperator() const { return nullptr; }
    bool isListening(const CEventListener* listener) const;
    u32 getListenerCount() const { return listeners.getSize(); }
    bool isClosed() const { return closed; }

protected:
    // The window seam. Takes one pending message and dispatches it, waiting for one when blocking
    // is set (the window is minimised). Without a window: no message.
    virtual PumpResult pumpMessage(bool blocking);
    // Applies a pending change of the window's client size.
    virtual void checkResize();
    // Suspends the main loop; with stopClock the time asleep is not counted as game time.
    virtual void sleep(u32 milliseconds, bool stopClock);
    // Lets the cursor control sample the cursor position once per tick.
    virtual void refreshCursorPosition();

    // Offers the event to the application's own onEvent, then to the listeners (delivery mode 1).
    bool post(CEvent* event);

    // Driver replacement as every platform does it: the listeners hear of a driver after it exists
    // and before it goes. The audio driver listens at priority 1 for its whole life.
    bool installVideoDriver(IVideoDriver* driver);
    void releaseVideoDriver();
    bool installAudioDriver(IAudioDriver* driver);
    void releaseAudioDriver();

    struct ListenerEntry
    {
        CEventListener* listener;
        s32 priority;
        bool operator<(const ListenerEntry& other) const { return priority < other.priority; }
    };

    CApplicationParams params;
    CPropertySet* properties = nullptr;
    IFileSystem* fileSystem = nullptr;
    CTimer* timer = nullptr;
    CContentProcessorsManager* contentProcessors = nullptr;
    CVideoModeList* videoModes = nullptr;
    IVideoDriver* videoDriver = nullptr;
    CSoundManager* soundManager = nullptr;
    IAudioDriver* audioDriver = nullptr;
    CProfileStore* profileStore = nullptr;
    u32 minUpdateStep = 5;
    u32 maxUpdateStep = 15;
    u32 lastUpdateTime = 0;
    // How far a repeated update left lastUpdateTime ahead of the clock.
    u32 updateLead = 0;
    u32 speed = 1;
    u32 steppedFrameInterval = 1;
    u32 steppedTicks = 0;
    // False on the stepped ticks that draw no frame.
    bool drawsThisTick = true;
    bool usesExternalWindow = false;
    bool runWhileInactive = false;
    CRenderEvent* renderEvent = nullptr;
    CUpdateEvent* updateEvent = nullptr;
    CMouseMoveEvent* mouseMoveEvent = nullptr;
    Array<ListenerEntry> listeners;

    // Window state kept by the platform layer: not minimised or hidden, the active application,
    // the window destroyed (run returns false from then on).
    bool notMinimized = false;
    bool active = false;
    bool closed = false;
};
