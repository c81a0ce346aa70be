// The game object: an application listener (priority 0) that sets the engine up in a fixed order,
// owns the game's configuration, the two scene managers with their schedulers, the content manager
// reference and the cursor, keeps the sound-volume fades, fits the game screen into the window and
// draws each frame with its letterbox bars. Every other part of the game reaches it through
// GGameApplication::getInstance.
#pragma once

#include "engine/core/ApplicationParams.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Dimension2D.h"
#include "engine/core/EventListener.h"
#include "engine/core/Rect.h"
#include "engine/property/EventMap.h"
#include "engine/core/String.h"
#include "engine/video/Material.h"
#include "game/shell/VolumeFades.h"

class CApplication;
class CContentManager;
class CScheduler;
class CSoftwareImage;
class GCursorNode;
class GGlobalConfig;
class GLogosConfig;
class GObjectsConfig;
class SceneManager;
class SceneNode;

// The developer flag: extra keys and overlays for the people who make the game. Switched on by a
// "cheats" file (unless the packed archive is in use) or by typing the word.
bool isDeveloperMode();
void setDeveloperMode(bool on);
// Set at start-up when "assets.qca" was mounted, cleared by a "cheats" file; while set, typing
// the word does nothing.
bool isArchiveMounted();
void setArchiveMounted(bool on);
// The two dictionaries F3 switches between in developer mode.
extern StringW dictionaryPaths[2];

class GGameApplication : public CEventListener
{
public:
    // The one game object, or null before it is made and after it is gone.
    static GGameApplication* getInstance();

    GGameApplication();
    ~GGameApplication() override;
    GGameApplication(const GGameApplication&) = delete;
    GGameApplication& operator=(const GGameApplication&) = delete;

    // Start-up: the application, settings and profiles, drivers, content, scene managers, archives,
    // configuration and the first scene. False when no video driver, no audio driver or no logos
    // scene could be made.
    bool init(const StringW& replayName, const StringW& extraArchive);
    // One main-loop step; false once the application has closed.
    bool runStep();

    // The folder replays are written to and named from ("/Farrowdale_Replay/" in the documents
    // folder unless set before init).
    void setReplayRoot(const StringW& folder) { replayRoot = folder; }
    const StringW& getReplayRoot() const { return replayRoot; }
    // The recording of this run, empty while a replay plays.
    const StringW& getRecordingPath() const { return recordingPath; }

    // Replaces the cursor by a new one on the overlay scheduler, which loads "scenes/Cursor.qscn".
    // The loading and player-selection scenes call it once a player is known.
    void createCursor();

    // Keeps a reference to the object until the game object dies; null is ignored.
    void retainObject(CRefCounted* object);

    // Sound settings (the selected player's, else the common set) to the sound groups; with
    // ducking the effects and the music are lowered while a voice plays.
    void applySoundSettings(bool ducking);
    void fadeGroupVolume(f32 target, s32 group, s32 duration);

    // The main scene manager's position and scale and the bars from the driver's screen size.
    void alignGameScreen();
    // The start-up test of the "cheats" file; packedArchiveMounted tells whether "assets.qca" is
    // in use.
    void testDeveloperMode(bool packedArchiveMounted);

    // Ctrl+Shift+S: a frame on black and one on white give the alpha of a "screenshotN.png" in
    // the user data folder. The path written, empty when nothing was.
    StringW saveTransparentScreenshot();
    // Renders one frame cleared with clear and returns it as the driver captured it before
    // presenting, or null. Later frames clear with the game's clear colour as before.
    CSoftwareImage* renderFrameImage(Color clear);

    // Alt+Enter and the options scene; refused going windowed on a small desktop.
    void setFullScreen(bool on);
    // After the player's "AutoWideMode" changed.
    void applyWideMode();
    // After a player was chosen.
    void applyPlayerVideoSettings();

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override;
    // Events 16 and 18: the window's size changed.
    bool onScreenResized(CEvent* event);
    bool onVideoDriverCreated(CEvent* event);
    bool onUpdate(CEvent* event);
    bool onRender(CEvent* event);
    bool onWindowActivation(CEvent* event);
    bool onCloseRequest(CEvent* event);
    bool onKeyDown(CEvent* event);
    bool onKeyUp(CEvent* event);

    CApplication* getApplication() const { return application; }
    SceneManager* getSceneManager() const { return mainSceneManager; }
    SceneManager* getOverlaySceneManager() const { return overlaySceneManager; }
    CScheduler* getScheduler() const { return mainScheduler; }
    CScheduler* getOverlayScheduler() const { return overlayScheduler; }
    CContentManager* getContentManager() const { return contentManager; }
    GCursorNode* getCursor() const { return cursor; }
    GGlobalConfig* getGlobalConfig() const { return globalConfig; }
    GLogosConfig* getLogosConfig() const { return logosConfig; }
    GObjectsConfig* getObjectsConfig() const { return objectsConfig; }
    const CApplicationParams& getParams() const { return params; }
    const Dimension2D<s32>& getGameSize() const { return currentGameSize; }
    const Recti& getFirstBar() const { return firstBar; }
    const Recti& getSecondBar() const { return secondBar; }
    Color getClearColor() const { return clearColor; }
    void setClearColor(Color color) { clearColor = color; }
    u32 getVolumeFadeCount() const { return volumeFades.getCount(); }

private:
    // Start-up steps.
    bool createVideoDriver();
    bool createAudioDriver();
    void createContentAndScenes();
    bool mountArchives(const StringW& extraArchive);
    void readConfiguration();
    bool showLogos();
    // Recording or playback of the run's input.
    void startInputReplay(const StringW& replayName);
    // Developer keys.
    void watchTypedWord(u16 character);
    void switchDictionary();

    // Takes the cursor off its scheduler and lets it go.
    void releaseCursor();
    // The display's resolution as the application took it at creation.
    Dimension2D<s32> getDesktopSize() const;
    // Resets video with newParams; when that fails, logs it and goes back to the previous mode
    // so that the game is never left without a driver.
    void resetVideoOrRestore(const CApplicationParams& newParams);

    CApplication* application = nullptr; // one reference
    GCursorNode* cursor = nullptr;        // one reference
    Dimension2D<f32> uiSize{1024.0f, 768.0f};
    Recti firstBar{0, 0, 0, 768};
    Recti secondBar{1024, 0, 1024, 768};
    Color clearColor{0u};
    CApplicationParams params;
    CScheduler* mainScheduler = nullptr;         // one reference
    CScheduler* overlayScheduler = nullptr;      // one reference
    SceneManager* mainSceneManager = nullptr;    // one reference
    SceneManager* overlaySceneManager = nullptr; // one reference
    CContentManager* contentManager = nullptr;   // one reference
    GGlobalConfig* globalConfig = nullptr;       // one reference
    GLogosConfig* logosConfig = nullptr;         // one reference
    GObjectsConfig* objectsConfig = nullptr;    // one reference
    Array<CRefCounted*> retainedObjects;         // one reference each
    // The last typed characters, oldest first; 0 for a key without a character.
    char typedKeys[8] = {};
    u32 typedCount = 0;
    Dimension2D<s32> currentGameSize{1024, 768};
    Material barMaterial;
    GVolumeFades volumeFades;
    // Update time since the content cache was last trimmed.
    s32 cacheTrimClock = 0;
    StringW replayRoot;
    StringW recordingPath;
    // Listener registrations made by init, undone by the destructor.
    Array<CEventListener*> registeredListeners;
};

// Test runs only (QRN_TEST_STEPPED_CLOCK set and not "0"): the application's clock moves one
// update step per main-loop step and never waits, and sound goes to the null audio driver, so
// that a replay gives the same run on every machine.
bool isSteppedClockRun();

// The program: one instance per user, the game object's start-up, the main loop. arguments are
// the command line, the program first; the next one, when given, names a replay to play back.
// 0 on a normal end and when another instance runs, 1 when start-up fails.
s32 gameMain(const Array<StringW>& arguments);
