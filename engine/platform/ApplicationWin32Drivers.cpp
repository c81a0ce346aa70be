// The second half of the desktop application: creating and replacing the drivers, full screen,
// display modes, the gamma ramp and opening web addresses.
#include "engine/platform/ApplicationWin32.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/core/Logger.h"
#include "engine/platform/GammaRamp.h"
#include "engine/platform/OpenGLWindow.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/VideoDriver.h"

#include <SDL.h>

#include <cstring>

namespace
{
constexpr u32 kDriverTypes = 6;
constexpr u32 kAudioDriverTypes = 4;

IAudioDriver* createNullAudioDriver(const CAudioDriverParams& params, IFileSystem* fileSystem,
                                    CSoundLoaderRegistry* loaders)
{
    return new CNullAudioDriver(params, fileSystem, loaders);
}

IAudioDriver* createOpenALAudioDriver(const CAudioDriverParams& params, IFileSystem* fileSystem,
                                      CSoundLoaderRegistry* loaders)
{
    return COpenALAudioDriver::create(params, fileSystem, loaders);
}

// The Direct3D types have no driver, so that the game's fallback to another type runs.
CApplicationWin32::VideoDriverCreator videoCreators[kDriverTypes] = {
    &CNullVideoDriver::create, nullptr, nullptr, &createOpenGLDriver, nullptr, nullptr};
CApplicationWin32::AudioDriverCreator audioCreators[kAudioDriverTypes] = {
    &createNullAudioDriver, &createOpenALAudioDriver, nullptr, nullptr};

void logError(const char* text)
{
    CLogger::getInstance()->log(text, 3);
}

u32 getBitsPerPixel(u32 format)
{
    // SDL counts 24 bits for the 32-bit formats without alpha; the display's depth is 32 there.
    const u32 bits = SDL_BITSPERPIXEL(format);
    return bits == 24 && SDL_BYTESPERPIXEL(format) == 4 ? 32 : bits;
}

bool isOnADisplay(int x, int y)
{
    const SDL_Point point{x, y};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_PointInRect(&point, &bounds))
            return true;
    }
    return false;
}

// SDL puts the pointer back at its old place in the window after a full-screen change, but the
// window has moved: the pointer would jump on the screen to a spot the player never pointed at,
// and with no move for the scenes to hear. It stays where it is on the screen instead.
int setFullscreenKeepingPointer(SDL_Window* window, Uint32 flags)
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    const int result = SDL_SetWindowFullscreen(window, flags);
    int nowX = 0, nowY = 0;
    SDL_GetGlobalMouseState(&nowX, &nowY);
    if ((nowX != x || nowY != y) && isOnADisplay(x, y))
        SDL_WarpMouseGlobal(x, y);
    return result;
}
} // namespace

void CApplicationWin32::setVideoDriverCreator(u32 driverType, VideoDriverCreator creator)
{
    if (driverType < kDriverTypes)
        videoCreators[driverType] = creator;
}

void CApplicationWin32::setAudioDriverCreator(u32 audioDriverType, AudioDriverCreator creator)
{
    if (audioDriverType < kAudioDriverTypes)
        audioCreators[audioDriverType] = creator;
}

// Display modes.

void CApplicationWin32::fillVideoModes()
{
    if (!sdlVideo)
        return;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        videoModes->addMode({mode.w, mode.h, s32(getBitsPerPixel(mode.format))});
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
    {
        videoModes->desktop = {desktop.w, desktop.h, s32(getBitsPerPixel(desktop.format))};
        // The device's own resolution: the desktop's mode is what the display runs at.
        videoModes->device = videoModes->desktop;
    }
}

// Window style and placement.

void CApplicationWin32::updateWindowStyle()
{
    if (!window || !ownWindow || windowDestroyed)
        return;
    if (params.fullScreen)
    {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowResizable(window, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
    }
    else
    {
        SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, params.resizable ? SDL_TRUE : SDL_FALSE);
    }
}

void CApplicationWin32::placeWindow()
{
    if (!window || !ownWindow || windowDestroyed)
        return;
    if (params.fullScreen)
    {
        // Unless a display mode was switched to, full screen covers the desktop at its own mode.
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
        {
            SDL_SetWindowPosition(window, 0, 0);
            SDL_SetWindowSize(window, params.width, params.height);
            setFullscreenKeepingPointer(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
        setFullscreenKeepingPointer(window, 0);
    SDL_SetWindowSize(window, params.width, params.height);
    SDL_SetWindowPosition(window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(0)));
    SDL_ShowWindow(window);
}

bool CApplicationWin32::switchToFullScreen(s32 width, s32 height, s32 bits)
{
    if (!window || windowDestroyed)
    {
        logError("An unknown error occured while changing to fullscreen.");
        return false;
    }
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
    {
        logError("An unknown error occured while changing to fullscreen.");
        return false;
    }
    Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (width != desktop.w || height != desktop.h)
    {
        // A mode of exactly this size, at the desktop's refresh rate when there is one, else any.
        SDL_DisplayMode chosen{};
        bool found = false;
        for (int pass = 0; pass < 2 && !found; ++pass)
        {
            const int count = SDL_GetNumDisplayModes(0);
            for (int i = 0; i < count && !found; ++i)
            {
                SDL_DisplayMode mode;
                if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height)
                    continue;
                if (pass == 0 &&
                    (s32(getBitsPerPixel(mode.format)) != bits || mode.refresh_rate != desktop.refresh_rate))
                    continue;
                chosen = mode;
                found = true;
            }
        }
        if (!found)
        {
            logError("Switch to fullscreen: The graphics mode is not supported.");
            return false;
        }
        if (SDL_SetWindowDisplayMode(window, &chosen) != 0)
        {
            logError("Switch to fullscreen: An invalid parameter was passed in. This can include an invalid "
                     "flag or "
                     "combination of flags.");
            return false;
        }
        flags = SDL_WINDOW_FULLSCREEN;
    }
    else if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
    {
        // Full screen at the desktop's mode is a request to the window manager: without one, a
        // window that was smaller would keep its size while the game draws for the whole screen.
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, desktop.w, desktop.h);
    }
    if (setFullscreenKeepingPointer(window, flags) != 0)
    {
        logError("Switch to fullscreen: The display driver failed the specified graphics mode.");
        return false;
    }
    params.fullScreen = true;
    return true;
}

void CApplicationWin32::restoreDesktopMode()
{
    if (window && !windowDestroyed && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN))
        setFullscreenKeepingPointer(window, 0);
}

// Drivers.

bool CApplicationWin32::createVideoDriver()
{
    updateWindowStyle();
    IVideoDriver* driver = nullptr;
    const u32 type = params.driverType;
    if (type == 3 && params.fullScreen)
        switchToFullScreen(params.width, params.height, s32(params.colorBits));
    if (type < kDriverTypes && videoCreators[type])
        driver = videoCreators[type](params, fileSystem);
    if (!driver)
    {
        switch (type)
        {
        case 0:
            logError("Could not create null driver.");
            break;
        case 1:
            logError("Could not create DIRECT3D8 Driver.");
            break;
        case 2:
            logError("Could not create DIRECT3D9 Driver.");
            break;
        case 3:
            logError("Could not create OpenGL driver.");
            break;
        case 4:
            logError("OpenGLES1 driver was not compiled in.");
            break;
        case 5:
            logError("OpenGLES2 driver was not compiled in.");
            break;
        default:
            logError("Unable to create video driver of unknown type.");
            break;
        }
        return false;
    }
    placeWindow();
    return installVideoDriver(driver);
}

bool CApplicationWin32::hasVideoDriverType(u32 driverType) const
{
    return driverType < kDriverTypes && videoCreators[driverType];
}

bool CApplicationWin32::resetVideo(const CApplicationParams& newParams)
{
    const bool wasFullScreen = params.fullScreen;
    params.assignVideoPart(newParams);
    releaseVideoDriver();
    if (wasFullScreen && !params.fullScreen)
        restoreDesktopMode();
    if (params.fullScreen && params.desktopSizeInFullScreen)
    {
        params.width = videoModes->desktop.width;
        params.height = videoModes->desktop.height;
    }
    createWindow();
    const bool created = createVideoDriver();
    if (window && !windowDestroyed)
        SDL_RaiseWindow(window);
    return created;
}

bool CApplicationWin32::createAudioDriver()
{
    IAudioDriver* driver = nullptr;
    const u32 type = params.audioDriverType;
    if (type < kAudioDriverTypes && audioCreators[type])
        driver = audioCreators[type](params.getAudioParams(), fileSystem,
                                     CServiceRegistry::getInstance()->getSoundLoaders());
    if (!driver)
    {
        if (type == 1)
            logError("Could not create OpenAL Audio Driver.");
        else if (type == 3)
            logError("Qt Audio Driver was not compiled into this dll. Try another one.");
        else
            logError("Unable to create audio driver of unknown type.");
        return false;
    }
    return installAudioDriver(driver);
}

bool CApplicationWin32::resetAudio(const CAudioDriverParams& newParams)
{
    params.audioDriverType = newParams.audioDriverType;
    params.audioOption = newParams.audioOption;
    releaseAudioDriver();
    return createAudioDriver();
}

// Gamma.

bool CApplicationWin32::setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast)
{
    if (!window || windowDestroyed)
        return false;
    u16 ramps[3][kGammaRampSize];
    computeGammaRamp(ramps[0], red, brightness, contrast);
    computeGammaRamp(ramps[1], green, brightness, contrast);
    computeGammaRamp(ramps[2], blue, brightness, contrast);
    return SDL_SetWindowGammaRamp(window, ramps[0], ramps[1], ramps[2]) == 0;
}

bool CApplicationWin32::getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast)
{
    brightness = 0.0f;
    contrast = 0.0f;
    if (!window || windowDestroyed)
        return false;
    u16 ramps[3][kGammaRampSize];
    if (SDL_GetWindowGammaRamp(window, ramps[0], ramps[1], ramps[2]) != 0)
        return false;
    red = estimateGamma(ramps[0]);
    green = estimateGamma(ramps[1]);
    blue = estimateGamma(ramps[2]);
    return true;
}

// Web addresses.

bool CApplicationWin32::isOpenableURL(const char* url)
{
    if (!url)
        return false;
    const size_t length = std::strlen(url);
    // Longer addresses than this are not links a game shows.
    if (length > 2048)
        return false;
    size_t prefix = 0;
    if (SDL_strncasecmp(url, "http://", 7) == 0)
        prefix = 7;
    else if (SDL_strncasecmp(url, "https://", 8) == 0)
        prefix = 8;
    else if (SDL_strncasecmp(url, "mailto:", 7) == 0)
        prefix = 7;
    if (prefix == 0 || length == prefix)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const u8 c = u8(url[i]);
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool CApplicationWin32::openURL(const String& url)
{
    // The address goes to the desktop's opener as a single argument, never through a command
    // line, and only when it is a web or mail address.
    if (isOpenableURL(url.c_str()) && SDL_OpenURL(url.c_str()) == 0)
        return true;
    String line("Unable to open URL: ");
    line.append(url);
    CLogger::getInstance()->log(line, 2);
    return false;
}
