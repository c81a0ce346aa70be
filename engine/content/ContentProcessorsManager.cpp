/*
 * Keeps a list of content processors, at most one per content type, along with the video, audio
 * and file-system services they were built on, and holds one reference to each. The three-service
 * constructor first runs the two-service one, then fills the list with the engine's processors.
 * Device events reach the manager through onEvent, which swaps its own driver references, while
 * forwardEvent passes events on to the processors whose masks match. The destructor releases the
 * processors before the services.
 */
#include "engine/content/ContentProcessorsManager.h"

#include "engine/audio/AudioDriver.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/EngineContentProcessors.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/video/VideoDriver.h"

CContentProcessorsManager::CContentProcessorsManager(IVideoDriver* newVideoDriver, IFileSystem* newFileSystem)
    : videoDriver(newVideoDriver), fileSystem(newFileSystem)
{
    if (videoDriver)
        videoDriver->grab();
    if (fileSystem)
        fileSystem->grab();
    // The manager listens to the device event category only.
    eventMask = EVENT_CATEGORY_DEVICE;
}

CContentProcessorsManager::CContentProcessorsManager(IVideoDriver* newVideoDriver,
                                                     IAudioDriver* newAudioDriver, IFileSystem* newFileSystem)
    : CContentProcessorsManager(newVideoDriver, newFileSystem)
{
    // The delegated constructor leaves audioDriver null, so this is the only place it is set
    // during construction.
    audioDriver = newAudioDriver;
    if (audioDriver)
        audioDriver->grab();
    // Registration runs after all three references are taken, so the processors are built on the
    // same services the manager holds.
    registerEngineContentProcessors(this, videoDriver, audioDriver, fileSystem);
}

CContentProcessorsManager::~CContentProcessorsManager()
{
    // Processors go first, each losing the reference registerProcessor added; the services are
    // dropped after them.
    for (u32 i = 0; i < processors.getSize(); ++i)
        processors[i]->drop();
    processors.clear();
    if (videoDriver)
        videoDriver->drop();
    if (audioDriver)
        audioDriver->drop();
    if (fileSystem)
        fileSystem->drop();
}

bool CContentProcessorsManager::onEvent(CEvent* event)
{
    // Any other event, or a null one, leaves handler null; dispatchEvent receives it in every
    // case.
    EventHandler handler = nullptr;
    // The handlers are capture-less lambdas, so they convert to the EventHandler function pointer,
    // and each casts the listener back to this class. An audio release is handled as a replacement
    // with null.
    if (event && event->getTypeId() == CVideoDriverReleasedEvent::TypeId)
        handler = [](CEventListener* l, CEvent* e)
        { return static_cast<CContentProcessorsManager*>(l)->onVideoDriverReleased(e); };
    else if (event && event->getTypeId() == CVideoDriverCreatedEvent::TypeId)
        handler = [](CEventListener* l, CEvent* e)
        { return static_cast<CContentProcessorsManager*>(l)->onVideoDriverCreated(e); };
    else if (event && event->getTypeId() == CAudioDriverReleasedEvent::TypeId)
        handler = [](CEventListener* l, CEvent*)
        { return static_cast<CContentProcessorsManager*>(l)->replaceAudioDriver(nullptr); };
    else if (event && event->getTypeId() == CAudioDriverCreatedEvent::TypeId)
        handler = [](CEventListener* l, CEvent* e)
        {
            // A created event of the wrong kind casts to null, which replaces the audio driver
            // with nothing.
            const CAudioDriverCreatedEvent* created = eventCast<CAudioDriverCreatedEvent>(e);
            return static_cast<CContentProcessorsManager*>(l)->replaceAudioDriver(created ? created->driver
                                                                                         : nullptr);
        };
    return dispatchEvent(event, handler);
}

IContentProcessor* CContentProcessorsManager::getProcessor(u32 type) const
{
    // Linear search in registration order; registerProcessor keeps types unique, so the first
    // match is the only one.
    for (u32 i = 0; i < processors.getSize(); ++i)
        if (processors[i]->getContentType() == type)
            return processors[i];
    return nullptr;
}

void CContentProcessorsManager::registerProcessor(IContentProcessor* processor)
{
    if (!processor)
        return;
    const u32 type = processor->getContentType();
    // A duplicate type is logged at level 0 and refused without taking a reference, so only the
    // caller's reference keeps that processor alive.
    if (getProcessor(type))
    {
        CLogger::getInstance()->log(String("CContentProcessorsManager: ") +
                                        "IContentProcessor for the type #" + String(type) +
                                        " is already present",
                                    0);
        return;
    }
    processor->grab();
    processors.append(processor);
}

bool CContentProcessorsManager::onVideoDriverReleased(CEvent*)
{
    if (videoDriver)
        videoDriver->drop();
    videoDriver = nullptr;
    return false;
}

bool CContentProcessorsManager::onVideoDriverCreated(CEvent* event)
{
    const CVideoDriverCreatedEvent* created = eventCast<CVideoDriverCreatedEvent>(event);
    IVideoDriver* driver = created ? created->driver : nullptr;
    // The new driver is grabbed before the old one is dropped, so an event that names the current
    // driver does not free it in between.
    if (driver)
        driver->grab();
    if (videoDriver)
        videoDriver->drop();
    videoDriver = driver;
    return false;
}

bool CContentProcessorsManager::replaceAudioDriver(IAudioDriver* driver)
{
    // An old driver kept alive here would outlive its successor and, going last, take the
    // process-wide audio context with it.
    replaceService<IAudioDriver>(audioDriver, driver);
    return false;
}

bool CContentProcessorsManager::forwardEvent(s32, CEvent* event)
{
    if (!event)
        return false;
    // mode is unused. A processor gets the event when any bit of its mask is in the event's
    // category mask, so a device-only processor receives every device event.
    for (u32 i = 0; i < processors.getSize(); ++i)
        if (processors[i]->getEventMask() & event->getCategoryMask())
            processors[i]->onEvent(event);
    // Always reports the event as not handled, whichever processors saw it.
    return false;
}
