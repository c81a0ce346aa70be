/*
 * Runs the application on a window made through SDL, translating each SDL event into the
 * Windows-style messages that the handlers here switch on. The constructor starts video, then the
 * OS operator and file system, then the window, audio and video drivers. The destructor releases
 * the drivers before the window and quits SDL only when none of it is still in use. pumpMessage
 * fills the pending queue from one SDL event at a time and dispatches one message per call:
 * handleMessage first, then defaultWindowProc when it returns false. Closing runs WM_CLOSE, then
 * destroyWindow, then WM_DESTROY, which posts the quit event and queues WM_QUIT for the pump to
 * report. The flags active, notMinimized, mouseCaptured, pressedButtons and resizePending are
 * shared between the handlers and checkResize.
 */
#include "engine/platform/ApplicationWin32.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/audio/AudioDriver.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/image/ImageCodecRegistry.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/FileSystem.h"
#include "engine/platform/CursorControlWin32.h"
#include "engine/platform/OSOperatorWin32.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/platform/SystemText.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/platform/Win32FileSystem.h"
#include "engine/property/PropertyData.h"
#include "engine/property/PropertySet.h"
#include "engine/video/VideoDriver.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace
{
// While minimised the pump waits for a message, looking up this often.
constexpr int kBlockingWaitMs = 100;

void logText(const char* text, s32 level)
{
    CLogger::getInstance()->log(text, level);
}

// What fixes an OpenGL window's pixel format.
u32 getPixelFormatKey(const CApplicationParams& params)
{
    // Colour bits go in the high bits, anti-aliasing in bits 8 to 15 and the stencil flag in bit
    // 0. For example, 32 bits, anti-alias 4 and a stencil give 0x200401. createWindow compares
    // this key to decide whether an OpenGL window can be reused.
    return params.colorBits << 16 | u32(params.antiAlias) << 8 | u32(params.stencilBuffer);
}

// Brings up SDL's video, or when there is no display its dummy video, so that a headless run
// still has an event queue. False when neither can be had.
bool startVideo()
{
    // The hints are set before the subsystem starts so that it uses them; closing the last window
    // then raises no SDL quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    String line("No display (");
    line.append(SDL_GetError());
    line.append("): running without one");
    logText(line.c_str(), 2);
    // The dummy driver is requested only for this second attempt and the hint is cleared
    // afterwards, so it does not carry over to later starts.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}
} // namespace

CApplicationWin32::CApplicationWin32(const CApplicationParams& creationParams, IClockSource* clock)
    : CApplication(creationParams, clock)
{
    // Without SDL video no window can be made and pumpMessage always reports no message.
    sdlVideo = startVideo();

    osOperator = new COSOperatorWin32();
    CLogger::getInstance()->log(osOperator->getOperatingSystemVersion(), 1);

    fileSystem = new CWin32FileSystem(this);
    fillVideoModes();

    // The window comes before the drivers, which draw into it.
    createWindow();
    createAudioDriver();
    createVideoDriver();
    createSubsystems();
}

CApplicationWin32::~CApplicationWin32()
{
    // The desktop display mode is restored before anything is released.
    if (params.fullScreen)
        restoreDesktopMode();
    if (cursorControl)
        cursorControl->drop();
    cursorControl = nullptr;
    if (osOperator)
        osOperator->drop();
    osOperator = nullptr;
    // The drivers draw into the window and go before it.
    releaseDriversBeforeWindow();
    releaseOwnWindow();
    if (sdlVideo)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Once nothing of SDL is in use, let it close what it keeps open (its bus connection).
        if (SDL_WasInit(0) == 0)
            SDL_Quit();
    }
}

void CApplicationWin32::releaseDriversBeforeWindow()
{
    if (audioDriver)
    {
        removeListener(audioDriver);
        audioDriver->drop();
        audioDriver = nullptr;
    }
    if (videoDriver)
    {
        videoDriver->drop();
        videoDriver = nullptr;
    }
}

// Window creation.

bool CApplicationWin32::createWindow()
{
    // Driver type 0 runs without a window; createApplication accepts it with no video driver.
    if (params.driverType == 0)
        return false;

    if (window && !windowDestroyed)
    {
        // A window made for another pixel format cannot take the new driver: make it again.
        const bool wantsOpenGL = params.driverType == 3;
        // An external window is always reused. The application's own window is reused only when it
        // matches the wanted OpenGL use and, for OpenGL, the same pixel format key. Switching an
        // own OpenGL window to another driver type therefore makes it again.
        if (!ownWindow || (wantsOpenGL == windowHasOpenGL &&
                           (!wantsOpenGL || windowPixelFormat == getPixelFormatKey(params))))
        {
            params.externalWindow = window;
            return true;
        }
        releaseOwnWindow();
    }

    usesExternalWindow = params.externalWindow != nullptr;
    if (usesExternalWindow)
    {
        window = static_cast<SDL_Window*>(params.externalWindow);
        ownWindow = false;
        // A width or height of -1 takes the external window's size and turns full screen off.
        if (params.width == -1 || params.height == -1)
        {
            int width = 0, height = 0;
            SDL_GetWindowSize(window, &width, &height);
            params.width = width;
            params.height = height;
            params.fullScreen = false;
        }
        else
            SDL_SetWindowSize(window, params.width, params.height);
    }
    else if (!makeOwnWindow())
        return false;

    windowDestroyed = false;
    notMinimized = active = true;
    // The translator is given the window's id, so events go to this window.
    translator.setWindowId(SDL_GetWindowID(window));
    // One control for the application's life: a window made again keeps the cursor as it was.
    if (cursorControl)
        cursorControl->setWindow(window);
    else
        cursorControl = new CCursorControlWin32(window);
    return true;
}

bool CApplicationWin32::makeOwnWindow()
{
    if (!sdlVideo)
    {
        logText("Can't register window class", 3);
        return false;
    }
    PropertyRef captionValue = properties->get("TitleCaption");
    // A missing TitleCaption property gives an empty caption.
    const std::string caption = toUtf8(captionValue ? captionValue->toWideText() : StringW());

    Uint32 flags = SDL_WINDOW_SHOWN;
    if (params.resizable && !params.fullScreen)
        flags |= SDL_WINDOW_RESIZABLE;
    if (params.fullScreen)
        flags |= SDL_WINDOW_BORDERLESS;
    const bool openGL = params.driverType == 3;
    // Full screen places a borderless window at the origin; otherwise it is centred on display 0.
    const int x = params.fullScreen ? 0 : int(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    const int y = params.fullScreen ? 0 : int(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    if (openGL)
        window = createOpenGLWindow(caption.c_str(), x, y, params, flags);
    else
        window = SDL_CreateWindow(caption.c_str(), x, y, params.width, params.height, flags);
    if (!window)
    {
        logText("Can't create window", 3);
        String detail("SDL: ");
        detail.append(SDL_GetError());
        logText(detail.c_str(), 3);
        return false;
    }
    ownWindow = true;
    windowHasOpenGL = openGL;
    // The key is stored for the reuse test in createWindow; 0 marks a window without OpenGL.
    windowPixelFormat = openGL ? getPixelFormatKey(params) : 0;
    params.externalWindow = window;
    setWindowIcon();
    return true;
}

void CApplicationWin32::setWindowIcon()
{
    // The program's icon is an image among its assets, decoded like any other.
    if (!fileSystem || !fileSystem->existFile(u"icon.png", true))
        return;
    IReadFile* file = fileSystem->createAndOpenFile(u"icon.png");
    if (!file)
        return;
    CSoftwareImage* image = CServiceRegistry::getInstance()->getImageCodecs()->loadImage(file, ContentRef());
    file->drop();
    if (!image)
        return;
    // Images larger than 1024 on either side, or without data, leave the icon unset.
    if (image->getData() && image->getWidth() <= 1024 && image->getHeight() <= 1024)
    {
        const u32 width = image->getWidth();
        const u32 height = image->getHeight();
        // The surface uses this vector's pixels directly, so the vector outlives the surface,
        // which is freed inside this block.
        std::vector<u32> pixels(size_t(width) * height);
        image->copyToBuffer(pixels.data(), width, height, ColorFormat::A8R8G8B8, width * 4);
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                pixels.data(), int(width), int(height), 32, int(width * 4), SDL_PIXELFORMAT_ARGB8888))
        {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
    }
    image->drop();
}

void CApplicationWin32::releaseOwnWindow()
{
    // The cursor control is detached before the window it points at is destroyed.
    if (cursorControl)
        cursorControl->setWindow(nullptr);
    if (window && ownWindow)
        SDL_DestroyWindow(window);
    // Clears the stored external window only when it is this one, so a later createWindow does not
    // reuse a freed window.
    if (params.externalWindow == window)
        params.externalWindow = nullptr;
    window = nullptr;
    ownWindow = false;
    translator.setWindowId(0);
}

// Platform operations.

void CApplicationWin32::closeDevice()
{
    // No handler takes WM_CLOSE, so it reaches defaultWindowProc, which calls destroyWindow.
    CApplication::closeDevice();
    // Closing the window destroys it; without a window the application closes all the same.
    WindowMessage close;
    close.message = WM_CLOSE;
    dispatchMessage(close);
}

void CApplicationWin32::setWindowCaption(const StringW& caption)
{
    if (window && !windowDestroyed)
        SDL_SetWindowTitle(window, toUtf8(caption).c_str());
}

bool CApplicationWin32::isWindowActive()
{
    // Tracked from the activation and size messages, not read from SDL.
    return active;
}

bool CApplicationWin32::isWindowMinimized()
{
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void CApplicationWin32::hideWindow()
{
    if (window)
        SDL_HideWindow(window);
}

ICursorControl* CApplicationWin32::getCursorControl() const
{
    // The control outlives window changes but is offered only while a window exists.
    return window ? cursorControl : nullptr;
}

void CApplicationWin32::refreshCursorPosition()
{
    if (cursorControl)
        cursorControl->updatePosition();
}

// The message pump.

CApplication::PumpResult CApplicationWin32::pumpMessage(bool blocking)
{
    // The queue is refilled from SDL only when it is empty, one SDL event per call. That event may
    // yield several messages, which later calls dispatch one at a time.
    if (pending.isEmpty())
    {
        if (!sdlVideo)
            return PumpResult::NoMessage;
        SDL_Event event;
        // A blocking call waits at most kBlockingWaitMs, then reports no message.
        const int got = blocking ? SDL_WaitEventTimeout(&event, kBlockingWaitMs) : SDL_PollEvent(&event);
        if (!got)
            return PumpResult::NoMessage;
        // The text a key types arrives as the event after its key-down.
        SDL_Event next;
        // The next event is only peeked. When the translator reports that it used it as the key's
        // text, one text-input event is then removed from the queue.
        const bool hasNext = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
        if (translator.translate(event, hasNext ? &next : nullptr, pending))
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        if (pending.isEmpty())
            return PumpResult::Dispatched; // taken; nothing in it for the engine
    }
    const WindowMessage message = pending[0];
    pending.erase(0);
    // A blocking call reports the queued quit as NoMessage; only a non-blocking call returns Quit.
    if (message.message == WM_QUIT)
        return blocking ? PumpResult::NoMessage : PumpResult::Quit;
    dispatchMessage(message);
    return PumpResult::Dispatched;
}

void CApplicationWin32::dispatchMessage(const WindowMessage& message)
{
    if (!handleMessage(message))
        defaultWindowProc(message);
}

void CApplicationWin32::postNew(CEvent* event)
{
    // For events made with new: post is handed the event, and then the creator's reference is
    // dropped.
    post(event);
    event->drop();
}

void CApplicationWin32::defaultWindowProc(const WindowMessage& message)
{
    switch (message.message)
    {
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing. An SC_CLOSE gets
        // here only when handleSystemCommand returned false, i.e. no receiver handled the close
        // request.
        if ((message.wParam & 0xFFF0u) == SC_CLOSE)
        {
            WindowMessage close;
            close.message = WM_CLOSE;
            dispatchMessage(close);
        }
        break;
    case WM_CLOSE:
        destroyWindow();
        break;
    case WM_CAPTURECHANGED:
        mouseCaptured = false;
        break;
    case WM_APP_RAISE:
        if (window && !windowDestroyed)
        {
            // A minimised window is restored before it is raised.
            if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(window);
            SDL_RaiseWindow(window);
        }
        break;
    default:
        break;
    }
}

void CApplicationWin32::minimizeFullScreenWindow()
{
    // A full-screen program that loses the focus goes to the task bar, out of the way of the
    // program that took it, and waits there as a minimised window does; activating it again
    // brings full screen back.
    if (!params.fullScreen || !window || !ownWindow || windowDestroyed)
        return;
    // Always-on-top is turned off before minimising, so the window does not stay above the program
    // that took the focus.
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    SDL_MinimizeWindow(window);
}

void CApplicationWin32::destroyWindow()
{
    // Repeated close requests, and any request after WM_DESTROY has run, do nothing.
    if (windowDestroyed || closed)
        return;
    windowDestroyed = true;
    // The window disappears now; it is freed once the drivers drawing into it are gone.
    if (window && ownWindow)
        SDL_HideWindow(window);
    if (mouseCaptured)
        SDL_CaptureMouse(SDL_FALSE);
    mouseCaptured = false;
    WindowMessage destroy;
    destroy.message = WM_DESTROY;
    // Dispatched at once, so the quit event and the queued WM_QUIT follow directly from the close.
    dispatchMessage(destroy);
}

bool CApplicationWin32::handleMessage(const WindowMessage& message)
{
    // A capture lost to another window leaves no button pressed for us.
    if (!mouseCaptured && pressedButtons > 0)
        pressedButtons = 0;

    switch (message.message)
    {
    case WM_DESTROY:
    {
        logText("WM_DESTROY command received", 1);
        postNew(new CApplicationQuitEvent());
        WindowMessage quit;
        quit.message = WM_QUIT;
        // The next non-blocking pump returns Quit for this.
        pending.append(quit);
        // Blocks any further destroyWindow.
        closed = true;
        return true;
    }
    case WM_SIZE:
        // A restore or resize marks the window shown and active, and leaves the resize for
        // checkResize.
        if (message.wParam == SIZE_MINIMIZED || message.wParam == SIZE_MAXHIDE)
        {
            notMinimized = false;
            active = false;
        }
        else if (isWindowMinimized())
        {
            // A size change that arrives after the window went to the task bar (leaving full
            // screen) neither shows nor activates it.
            notMinimized = false;
            active = false;
        }
        else
        {
            notMinimized = true;
            active = true;
            resizePending = true;
        }
        return true;
    case WM_ACTIVATE:
    {
        // Active when the low word is not WA_INACTIVE and the high word is 0; a non-zero high
        // word, which marks a minimised window, counts as inactive.
        const bool activated = (message.wParam & 0xFFFFu) != WA_INACTIVE && (message.wParam >> 16) == 0;
        postNew(new CWindowActivateEvent(activated));
        return false;
    }
    case WM_PAINT:
        // An inactive window is drawn again when it shows; an active one draws on its own.
        if (!params.fullScreen && videoDriver && !active)
            postNew(new CRenderEvent());
        return false;
    case WM_ACTIVATEAPP:
        if (message.wParam != 0)
        {
            active = true;
            // Only OpenGL in full screen switches display modes: to the driver's screen size on
            // activation and back to the desktop on deactivation.
            if (params.fullScreen && videoDriver && videoDriver->getDriverType() == 3)
            {
                const Dimension2D<s32>& size = videoDriver->getScreenSize();
                switchToFullScreen(size.width, size.height, s32(params.colorBits));
            }
            postNew(new CApplicationActivateEvent(true));
            logText("Application activated.", 1);
        }
        else if (active)
        {
            active = false;
            if (params.fullScreen && videoDriver && videoDriver->getDriverType() == 3)
                restoreDesktopMode();
            postNew(new CApplicationActivateEvent(false));
            logText("Application deactivated.", 1);
            minimizeFullScreenWindow();
        }
        return false;
    case WM_DISPLAYCHANGE:
        // The resolution is taken from the low and high 16 bits of lParam.
        postNew(new CDisplayChangedEvent(s32(message.wParam), s32(message.lParam & 0xFFFFu),
                                         s32(message.lParam >> 16)));
        return false;
    case WM_NCHITTEST:
        // In full screen the whole window is client area.
        return params.fullScreen;
    case WM_KEYDOWN:
    {
        keyState = message.keyState;
        // The character is remembered under the key code's low byte, so the matching key-up can
        // report it.
        lastCharacter[message.wParam & 0xFFu] = message.character;
        postNew(new CKeyDownEvent(message.character, message.wParam, (keyState & KEY_STATE_SHIFT) != 0,
                                  (keyState & KEY_STATE_CONTROL) != 0, 0, (keyState & KEY_STATE_ALT) != 0));
        return true;
    }
    case WM_KEYUP:
        // The modifiers and the character as the last key-down left them.
        postNew(new CKeyUpEvent(lastCharacter[message.wParam & 0xFFu], message.wParam,
                                (keyState & KEY_STATE_SHIFT) != 0, (keyState & KEY_STATE_CONTROL) != 0, 0,
                                (keyState & KEY_STATE_ALT) != 0));
        return true;
    case WM_CHAR:
        // Text without a key of its own reaches text entry as a key-down of no key.
        postNew(new CKeyDownEvent(message.character, 0, false, false, 0, false));
        return true;
    case WM_SYSKEYDOWN:
    {
        // Alt+Return, pressed afresh: a Return with Alt, and never a key-up after it.
        const u32 mustBeClear = (0x1Fu << 24) | KEY_LPARAM_PREVIOUS | KEY_LPARAM_TRANSITION;
        if (message.wParam == VK_RETURN && (message.lParam & KEY_LPARAM_CONTEXT) &&
            !(message.lParam & mustBeClear))
            postNew(new CKeyDownEvent(13, 13, false, false, 0, true));
        return false;
    }
    case WM_SYSCOMMAND:
        return handleSystemCommand(message);
    case WM_APP_TERMINATE:
    {
        logText("Termination requested", 1);
        // Listeners still hear the close request (a recording keeps it), but none can refuse it.
        CEvent* request = new CEventSystemFlowCloseRequest();
        post(request);
        request->drop();
        WindowMessage close;
        close.message = WM_CLOSE;
        dispatchMessage(close);
        return true;
    }
    case WM_MOUSEMOVE:
        // Moves are dropped while minimised. The same event object is updated and posted each
        // time, so no reference is dropped here.
        if (notMinimized)
        {
            mouseMoveEvent->x = getParamX(message.lParam);
            mouseMoveEvent->y = getParamY(message.lParam);
            post(mouseMoveEvent);
        }
        return true;
    case WM_ERASEBKGND:
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        handleMouseButton(message);
        return true;
    case WM_MOUSEWHEEL:
        if (active)
        {
            // The position is already in client coordinates.
            const f32 notches = f32(s16(u16(message.wParam >> 16))) / 120.0f;
            postNew(new CMouseWheelEvent(getParamX(message.lParam), getParamY(message.lParam), 0, notches));
        }
        return false;
    default:
        return false;
    }
}

bool CApplicationWin32::handleSystemCommand(const WindowMessage& message)
{
    switch (message.wParam & 0xFFF0u)
    {
    case SC_CLOSE:
    {
        logText("SC_CLOSE command received", 1);
        CEvent* request = new CEventSystemFlowCloseRequest();
        const bool handled = post(request);
        request->drop();
        // A receiver that handles the request (the game's quit question) keeps the window open.
        return handled;
    }
    case SC_MOVE:
        logText("SC_MOVE command received", 1);
        // Moving the window stops the timer, and nothing here starts it again. In full screen the
        // command counts as handled.
        if (!timer->isStopped())
            timer->stop();
        return params.fullScreen;
    case SC_SCREENSAVE:
    case SC_MONITORPOWER:
        logText("SC_SCREENSAVE or SC_MONITORPOWER command received", 1);
        // Counted as handled; defaultWindowProc acts only on SC_CLOSE anyway.
        return true;
    case SC_SIZE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
        return params.fullScreen;
    default:
        return false;
    }
}

void CApplicationWin32::handleMouseButton(const WindowMessage& message)
{
    const s32 x = getParamX(message.lParam);
    const s32 y = getParamY(message.lParam);
    switch (message.message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Each press counts and takes the mouse capture, so a drag outside the window still
        // reports its release.
        ++pressedButtons;
        mouseCaptured = true;
        if (window && !windowDestroyed)
            SDL_CaptureMouse(SDL_TRUE);
        break;
    default:
        // The capture is freed when the last pressed button is released. Pressing left and right
        // and then releasing left keeps it; releasing right frees it. A release with no press
        // counted goes to -1 and is reset to 0.
        if (--pressedButtons < 1)
        {
            pressedButtons = 0;
            if (mouseCaptured && window && !windowDestroyed)
                SDL_CaptureMouse(SDL_FALSE);
            mouseCaptured = false;
        }
        break;
    }
    switch (message.message)
    {
    case WM_LBUTTONDOWN:
        postNew(new CMouseLeftDownEvent(x, y, 0));
        break;
    case WM_RBUTTONDOWN:
        postNew(new CMouseRightDownEvent(x, y, 0));
        break;
    case WM_MBUTTONDOWN:
        postNew(new CMouseMiddleDownEvent(x, y, 0));
        break;
    case WM_LBUTTONUP:
        postNew(new CMouseLeftUpEvent(x, y, 0));
        break;
    case WM_RBUTTONUP:
        postNew(new CMouseRightUpEvent(x, y, 0));
        break;
    // Only WM_MBUTTONUP can reach here, since handleMessage passes just the six button messages.
    default:
        postNew(new CMouseMiddleUpEvent(x, y, 0));
        break;
    }
}

void CApplicationWin32::checkResize()
{
    if (!resizePending || !videoDriver)
        return;
    resizePending = false;
    int width = 0, height = 0;
    if (window && !windowDestroyed)
        SDL_GetWindowSize(window, &width, &height);
    char line[96];
    // Sizes under 2 pixels are ignored, including the 0 by 0 reported with no window. The pending
    // flag is already cleared, so this resize is not retried.
    if (width < 2 || height < 2)
    {
        std::snprintf(line, sizeof(line), "Ignoring resize operation to (%ld %ld)", long(width),
                      long(height));
        logText(line, 1);
        return;
    }
    Dimension2D<s32> size(width, height);
    // A full-screen window that changed size is placed again, and the driver keeps the configured
    // size.
    if (params.fullScreen && (width != params.width || height != params.height))
    {
        placeWindow();
        size = Dimension2D<s32>(params.width, params.height);
    }
    std::snprintf(line, sizeof(line), "Resizing window (%ld %ld)", long(width), long(height));
    logText(line, 1);
    videoDriver->onResize(size);
    postNew(new CWindowResizedEvent(size.width, size.height));
}

// The factory.

CApplication* createApplication(const CApplicationParams& params)
{
    return createApplication(params, nullptr);
}

CApplication* createApplication(const CApplicationParams& params, IClockSource* clock)
{
    CApplicationWin32* application = new CApplicationWin32(params, clock);
    // The application succeeds when it has a video driver or none was asked for. Otherwise it is
    // closed and run before being dropped, and null is returned.
    if (application->getVideoDriver() || params.driverType == 0)
    {
        CApplication::setInstance(application);
        return application;
    }
    application->closeDevice();
    application->run();
    application->drop();
    return nullptr;
}
