// The application on the desktop: one SDL window, the message pump that turns its events into
// window messages and those into engine events, and the platform operations of the application
// (caption, activity, full screen, display modes, gamma, drivers, opening web addresses).
//
// The program installs it before anything asks for the application:
//     CApplication::setFactory(&createApplication);
#pragma once

#include "engine/app/Application.h"
#include "engine/platform/MessageTranslator.h"
#include "engine/platform/WindowMessages.h"

class COSOperatorWin32;
class CSoundLoaderRegistry;
class CCursorControlWin32;
struct SDL_Window;

class CApplicationWin32 : public CApplication
{
public:
    // Makes a video driver of one type from the parameters (the window is in
    // params.externalWindow), or null.
    using VideoDriverCreator = IVideoDriver* (*)(const CApplicationParams& params, IFileSystem* fileSystem);
    using AudioDriverCreator = IAudioDriver* (*)(const CAudioDriverParams& params, IFileSystem* fileSystem,
                                                 CSoundLoaderRegistry* loaders);

    // clock: where the timer reads time; null for the system clock.
    explicit CApplicationWin32(const CApplicationParams& params, IClockSource* clock = nullptr);
    ~CApplicationWin32() override;

    bool resetVideo(const CApplicationParams& params) override;
    // True for the types with a creator: not the Direct3D ones, unless a creator was set.
    bool hasVideoDriverType(u32 driverType) const override;
    bool resetAudio(const CAudioDriverParams& params) override;
    void closeDevice() override;
    void setWindowCaption(const StringW& caption) override;
    bool isWindowActive() override;
    bool isWindowMinimized() override;
    void hideWindow() override;
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
    // Only http, https and mailto addresses are handed to the desktop's opener.
    bool openURL(const String& url) override;

    // The window procedure: handles one message, with the default handling for what it leaves.
    void dispatchMessage(const WindowMessage& message);

    bool createWindow();
    bool createVideoDriver();
    bool createAudioDriver();
    bool switchToFullScreen(s32 width, s32 height, s32 bits);
    void updateWindowStyle();
    void placeWindow();

    SDL_Window* getWindow() const { return window; }
    // Kept across window re-creations; null while there is no window.
    ICursorControl* getCursorControl() const override;
    COSOperatorWin32* getOSOperator() const override { return osOperator; }
    bool isResizePending() const { return resizePending; }
    s32 getPressedButtonCount() const { return pressedButtons; }
    bool hasMouseCapture() const { return mouseCaptured; }

    // The factories behind the driver types; a type without one fails with its message. Until
    // their drivers are built, OpenAL (1) makes the null audio driver and the Direct3D types
    // (1, 2) fail.
    static void setVideoDriverCreator(u32 driverType, VideoDriverCreator creator);
    static void setAudioDriverCreator(u32 audioDriverType, AudioDriverCreator creator);

    // Whether openURL hands the text on: an http, https or mailto address without blanks or
    // control characters.
    static bool isOpenableURL(const char* url);

protected:
    PumpResult pumpMessage(bool blocking) override;
    void checkResize() override;
    void refreshCursorPosition() override;

private:
    // True when the message was handled; false leaves it to the default handling.
    bool handleMessage(const WindowMessage& message);
    void defaultWindowProc(const WindowMessage& message);
    bool handleSystemCommand(const WindowMessage& message);
    void handleMouseButton(const WindowMessage& message);
    // What destroying the window sets off: the quit event and the end of the main loop.
    void minimizeFullScreenWindow();
    void destroyWindow();
    void postNew(CEvent* event);
    void restoreDesktopMode();
    void fillVideoModes();
    bool makeOwnWindow();
    void releaseOwnWindow();
    void setWindowIcon();
    void releaseDriversBeforeWindow();

    SDL_Window* window = nullptr;
    bool ownWindow = false;
    // The window is gone for the engine (hidden until the drivers that use it are released).
    bool windowDestroyed = false;
    bool resizePending = false;
    bool sdlVideo = false;
    // What the own window was made for: a new pixel format needs a new window.
    bool windowHasOpenGL = false;
    u32 windowPixelFormat = 0;

    CCursorControlWin32* cursorControl = nullptr;
    COSOperatorWin32* osOperator = nullptr;

    CMessageTranslator translator;
    Array<WindowMessage> pending;

    // Input state: pressed mouse buttons for the capture, the modifier state of the last key-down
    // and the character each key typed at its last key-down.
    s32 pressedButtons = 0;
    bool mouseCaptured = false;
    u8 keyState = 0;
    wchar lastCharacter[256] = {};
};

// The factory CApplication::getInstance uses: the application becomes the instance when it has a
// video driver or was asked for none (type 0); otherwise it is closed and null returned.
CApplication* createApplication(const CApplicationParams& params);
// The same with the clock the application's timer reads (null for the system clock); the clock
// must outlive the application.
CApplication* createApplication(const CApplicationParams& params, IClockSource* clock);
