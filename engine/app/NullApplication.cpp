/*
 * A windowless application: the constructor builds the file system, lists one video mode taken
 * from the parameters as both desktop and device mode, installs the audio driver and then the
 * video driver, and only then creates the subsystems, which are handed those drivers. Only driver
 * type 0 of either kind yields a null driver; the other types log an error and leave that driver
 * unset. resetVideo and resetAudio release the current driver before building the new one, and
 * closeDevice posts the quit event once and marks the application closed.
 */
#include "engine/app/NullApplication.h"

#include "engine/app/ServiceRegistry.h"
#include "engine/audio/NullAudioDriver.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/video/NullVideoDriver.h"

namespace
{
void logError(const char* text)
{
    CLogger::getInstance()->log(text, 3);
}
} // namespace

CNullApplication::CNullApplication(const CApplicationParams& creationParams, IClockSource* clock)
    : CApplication(creationParams, clock)
{
    fileSystem = new CFileSystem(this, CServiceRegistry::getInstance()->getRandom());
    // No display: the desktop and the device are what the parameters ask for.
    VideoMode mode{params.width, params.height, s32(params.colorBits)};
    videoModes->addMode(mode);
    videoModes->desktop = mode;
    videoModes->device = mode;
    createAudioDriver();
    createVideoDriver();
    createSubsystems();
}

// Only case 0 builds a driver; installVideoDriver posts the created event to the listeners and
// returns false when handed a null driver.
bool CNullApplication::createVideoDriver()
{
    switch (params.driverType)
    {
    case 0:
        return installVideoDriver(CNullVideoDriver::create(params, fileSystem));
    case 1:
        logError("Could not create DIRECT3D8 Driver.");
        return false;
    case 2:
        logError("Could not create DIRECT3D9 Driver.");
        return false;
    case 3:
        logError("Could not create OpenGL driver.");
        return false;
    case 4:
        logError("OpenGLES1 driver was not compiled in.");
        return false;
    case 5:
        logError("OpenGLES2 driver was not compiled in.");
        return false;
    default:
        logError("Unable to create video driver of unknown type.");
        return false;
    }
}

bool CNullApplication::createAudioDriver()
{
    switch (params.audioDriverType)
    {
    case 0:
        return installAudioDriver(new CNullAudioDriver(params.getAudioParams(), fileSystem,
                                                       CServiceRegistry::getInstance()->getSoundLoaders()));
    case 1:
        logError("Could not create OpenAL Audio Driver.");
        return false;
    case 3:
        logError("Qt Audio Driver was not compiled into this dll. Try another one.");
        return false;
    default:
        logError("Unable to create audio driver of unknown type.");
        return false;
    }
}

// The old driver is released first, so listeners hear of its release before the new one exists;
// with full screen at desktop size, the desktop mode stored at construction replaces the requested
// width and height.
bool CNullApplication::resetVideo(const CApplicationParams& newParams)
{
    params.assignVideoPart(newParams);
    releaseVideoDriver();
    if (params.fullScreen && params.desktopSizeInFullScreen)
    {
        params.width = videoModes->desktop.width;
        params.height = videoModes->desktop.height;
    }
    return createVideoDriver();
}

bool CNullApplication::resetAudio(const CAudioDriverParams& newParams)
{
    params.audioDriverType = newParams.audioDriverType;
    params.audioOption = newParams.audioOption;
    releaseAudioDriver();
    return createAudioDriver();
}

void CNullApplication::closeDevice()
{
    CApplication::closeDevice();
    // A second call logs again but posts no second quit event.
    if (closed)
        return;
    // What destroying the window does on a platform: the quit event, then the loop ends.
    CApplicationQuitEvent* quit = new CApplicationQuitEvent();
    post(quit);
    quit->drop();
    closed = true;
}

CApplication* createNullApplication(const CApplicationParams& params)
{
    CNullApplication* application = new CNullApplication(params);
    if (application->getVideoDriver() || params.driverType == 0)
    {
        CApplication::setInstance(application);
        return application;
    }
    // Failure path: closeDevice sets closed first, so run returns false at once, and drop releases
    // the reference taken at construction.
    application->closeDevice();
    application->run();
    application->drop();
    return nullptr;
}
