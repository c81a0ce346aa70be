/*
 * Makes sounds through an audio driver that it holds a reference on, and swaps that driver when
 * the driver-created and driver-released events arrive. On the driver-released cache event, it
 * drops every cached sound. getContentAudioDriver reaches the current driver through the content
 * manager's sound processor.
 */
#include "engine/content/SoundProcessor.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/ContentProcessorsManager.h"

CSoundProcessor::CSoundProcessor(IAudioDriver* driver) : audioDriver(driver)
{
    // A null driver is allowed; the grab here is balanced by the drop in the destructor.
    if (audioDriver)
        audioDriver->grab();
    eventMask = EVENT_CATEGORY_DEVICE;
}

CSoundProcessor::~CSoundProcessor()
{
    if (audioDriver)
        audioDriver->drop();
}

CContentObject* CSoundProcessor::load(CContentManager*, IReadFile* file, const ContentRef& ref)
{
    return audioDriver && file ? audioDriver->createSound(file, ref) : nullptr;
}

void CSoundProcessor::onCacheEvent(CEvent* event, ContentCacheMap& cache)
{
    // Every other cache event leaves the cache untouched.
    if (!event || event->getTypeId() != CAudioDriverReleasedEvent::TypeId)
        return;
    // Taken out first: a sound destroyed here may call back into the content manager.
    ContentCacheMap old = std::move(cache);
    // Each cached sound is dropped once, from the moved-out copy.
    for (auto it = old.getIterator(); it != old.end(); ++it)
        it->value->drop();
}

bool CSoundProcessor::onAudioDriverReleased(CEvent*)
{
    replaceService<IAudioDriver>(audioDriver, nullptr);
    return false;
}

bool CSoundProcessor::onAudioDriverCreated(CEvent* event)
{
    const CAudioDriverCreatedEvent* created = eventCast<CAudioDriverCreatedEvent>(event);
    // A failed cast passes null, so the processor is left without a driver.
    replaceService<IAudioDriver>(audioDriver, created ? created->driver : nullptr);
    return false;
}

IAudioDriver* getContentAudioDriver(CContentManager* manager)
{
    CContentProcessorsManager* processors = manager ? manager->getProcessors() : nullptr;
    IContentProcessor* processor = processors ? processors->getProcessor(ContentType::Sound) : nullptr;
    // Null when the processor registered for sounds is of another class.
    const CSoundProcessor* sounds = dynamic_cast<CSoundProcessor*>(processor);
    return sounds ? sounds->getAudioDriver() : nullptr;
}
