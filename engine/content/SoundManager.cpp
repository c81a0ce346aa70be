/*
 * Implements the sound manager: it holds the registered cues and the playing instances by
 * reference and keeps per-group settings. A play request goes to a registered cue, which asks
 * canPlay and hands its clone back through addPlaying. Every update event advances the instances,
 * and each one that reports stopped is finished with a sound-stopped event and dropped. Audio
 * driver events release every sound made by the old driver and swap the driver held.
 */
#include "engine/content/SoundManager.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/content/ContentProcessorSupport.h"
#include "engine/content/SoundCue.h"

CSoundManager::CSoundManager(IAudioDriver* driver, CEventListener* app) : audioDriver(driver), application(app)
{
    if (audioDriver)
        audioDriver->grab();
    eventMask = EVENT_CATEGORY_DEVICE | EVENT_CATEGORY_SYSTEM;
}

CSoundManager::~CSoundManager()
{
    // Cues and instances are detached before they are dropped, so any that live on through another
    // holder no longer point at this manager.
    for (auto it = cues.getIterator(); it != cues.end(); ++it)
    {
        it->value->setManager(nullptr);
        it->value->drop();
    }
    cues.clear();
    for (SoundCue* instance : playing)
    {
        instance->setManager(nullptr);
        instance->drop();
    }
    playing.clear();
    if (audioDriver)
        audioDriver->drop();
}

bool CSoundManager::onEvent(CEvent* event)
{
    EventHandler handler = nullptr;
    // A null event gets type id 0 and so no handler.
    switch (event ? event->getTypeId() : 0)
    {
    case CUpdateEvent::TypeId:
        handler = [](CEventListener* self, CEvent* e)
        {
            static_cast<CSoundManager*>(self)->update(s32(static_cast<CUpdateEvent*>(e)->step));
            return false;
        };
        break;
    case CAudioDriverReleasedEvent::TypeId:
        handler = [](CEventListener* self, CEvent*)
        { return static_cast<CSoundManager*>(self)->onAudioDriverReleased(); };
        break;
    case CAudioDriverCreatedEvent::TypeId:
        handler = [](CEventListener* self, CEvent* e)
        { return static_cast<CSoundManager*>(self)->onAudioDriverCreated(e); };
        break;
    default:
        break;
    }
    return dispatchEvent(event, handler);
}

bool CSoundManager::onAudioDriverReleased()
{
    // Sounds must go while their driver still lives: they give their sources and buffers back to
    // it. Registered cues stay, without variants, until their packs are read again.
    for (auto it = cues.getIterator(); it != cues.end(); ++it)
        it->value->releaseVariants();
    // The playing list is moved out and emptied first, so each instance is already gone from it
    // when it is released and dropped.
    Array<SoundCue*> old = std::move(playing);
    playing.clear();
    for (SoundCue* instance : old)
    {
        // Holders elsewhere (a sound node) see a detached, silent instance.
        instance->setManager(nullptr);
        instance->releaseVariants();
        instance->drop();
    }
    replaceService<IAudioDriver>(audioDriver, nullptr);
    return false;
}

bool CSoundManager::onAudioDriverCreated(CEvent* event)
{
    const CAudioDriverCreatedEvent* created = eventCast<CAudioDriverCreatedEvent>(event);
    replaceService<IAudioDriver>(audioDriver, created ? created->driver : nullptr);
    return false;
}

SoundCue* CSoundManager::getCue(NameId name) const
{
    const auto* node = cues.findNode(name);
    return node ? node->value : nullptr;
}

SoundCue* CSoundManager::play(NameId name, bool onlyWhenNotPlaying, s32 fadeInMs)
{
    // Any instance of the name counts here, even one fading out.
    if (onlyWhenNotPlaying && isCuePlaying(name))
        return nullptr;
    SoundCue* cue = getCue(name);
    if (!cue)
        return nullptr;
    SoundGroupSettings& settings = getGroupSettings(cue->getGroup());
    if (fadeInMs == 0)
        fadeInMs = settings.fadeIn;
    if (settings.volume == 0.0f)
    {
        // A muted group remembers the latest looping cue asked for and forgets it when a
        // non-looping one is asked for; setGroupVolume starts it on unmute.
        settings.waitingLoop = cue->isLooping() ? name : NameId();
        return nullptr;
    }
    settings.waitingLoop = NameId();
    return cue->play(fadeInMs);
}

void CSoundManager::stop(NameId name, s32 fadeOutMs)
{
    for (SoundCue* instance : playing)
    {
        if (instance->getName() == name)
        {
            // Only the first instance of the name in start order is stopped; later ones keep
            // sounding.
            instance->stop(fadeOutMs == 0 ? getGroupSettings(instance->getGroup()).fadeOut : fadeOutMs);
            return;
        }
    }
}

void CSoundManager::stopGroup(s32 group)
{
    for (auto it = groups.getIterator(); it != groups.end(); ++it)
        if (group == kMasterGroup || it->key == group)
            it->value.waitingLoop = NameId();
    // By index: a variant that stops may not call back here, but the list is read live anyway.
    for (u32 i = 0; i < playing.getSize(); ++i)
        if (group == kMasterGroup || playing[i]->getGroup() == group)
            playing[i]->stop(0);
}

void CSoundManager::pauseGroup(bool paused, s32 group)
{
    // A master pause is not stored, so a cue started later plays even while the master pause is
    // on.
    if (group != kMasterGroup)
        getGroupSettings(group).paused = paused;
    for (u32 i = 0; i < playing.getSize(); ++i)
        if (group == kMasterGroup || playing[i]->getGroup() == group)
            playing[i]->pause(paused);
}

bool CSoundManager::isGroupPlaying(s32 group) const
{
    for (const SoundCue* instance : playing)
        if (instance->getGroup() == group)
            return true;
    return false;
}

bool CSoundManager::isCuePlaying(NameId name) const
{
    for (const SoundCue* instance : playing)
        if (instance->getName() == name)
            return true;
    return false;
}

bool CSoundManager::addCue(SoundCue* cue)
{
    if (!cue || !cues.insert(cue->getName(), cue).inserted)
        return false;
    cue->grab();
    cue->setManager(this);
    cue->updateVolume();
    return true;
}

void CSoundManager::removeGroupCues(s32 group)
{
    getGroupSettings(group).waitingLoop = NameId();
    // Iterates over a copy so erasing from cues does not disturb the iteration.
    Map<NameId, SoundCue*> registered = cues;
    for (auto it = registered.getIterator(); it != registered.end(); ++it)
    {
        SoundCue* cue = it->value;
        if (cue->getGroup() != group)
            continue;
        cue->setManager(nullptr);
        cues.erase(it->key);
        cue->drop();
    }
    // i is advanced only past kept instances; after an erase the same slot is read again.
    for (u32 i = 0; i < playing.getSize();)
    {
        SoundCue* instance = playing[i];
        if (instance->getGroup() != group)
        {
            ++i;
            continue;
        }
        playing.eraseUnordered(i);
        instance->setManager(nullptr);
        // Nothing updates it from here on: a holder elsewhere would keep it sounding for ever.
        instance->stop(0);
        instance->drop();
    }
}

SoundGroupSettings& CSoundManager::getGroupSettings(s32 group)
{
    return groups[group];
}

f32 CSoundManager::getGroupVolume(s32 group)
{
    return getGroupSettings(group).volume;
}

void CSoundManager::setGroupVolume(f32 volume, s32 group)
{
    SoundGroupSettings& settings = getGroupSettings(group);
    // Example: going from 0 to 0.7 with a waiting loop that is not playing starts it with the
    // group's default fade-in; going from 0.3 to 0.7 starts nothing.
    const bool unmuted = settings.volume == 0.0f && volume != 0.0f;
    settings.volume = volume;
    applyGroupVolume(group);
    const NameId waiting = settings.waitingLoop;
    if (unmuted && !waiting.isEmpty() && !isCuePlaying(waiting))
        play(waiting, true, 0);
}

void CSoundManager::applyGroupVolume(s32 group)
{
    for (auto it = cues.getIterator(); it != cues.end(); ++it)
        if (group == kMasterGroup || it->value->getGroup() == group)
            it->value->updateVolume();
    for (SoundCue* instance : playing)
        if (group == kMasterGroup || instance->getGroup() == group)
            instance->updateVolume();
}

bool CSoundManager::canPlay(SoundCue* cue)
{
    if (!cue)
        return false;
    const s32 group = cue->getGroup();
    SoundGroupSettings& settings = getGroupSettings(group);
    if (settings.volume == 0.0f)
        return false;
    if (settings.limit == 0)
        return true;
    u32 counted = 0;
    SoundCue* oldest = nullptr;
    for (SoundCue* instance : playing)
    {
        // Instances already stopped or fading out do not count, and oldest is the first counted
        // one in start order.
        if (instance->getGroup() != group || instance->getState() == SS_stopped ||
            instance->getFadeState() == SCF_out)
            continue;
        if (!oldest)
            oldest = instance;
        ++counted;
    }
    if (counted < settings.limit)
        return true;
    // Here counted has reached a nonzero limit, so oldest is set. Example: limit 2 with two
    // counted cues: policy 0 refuses, 1 stops the first with the group's fade-out and lets the new
    // cue in, 2 lets it in as a third.
    if (settings.policy == 0)
        return false;
    if (settings.policy == 1)
        oldest->stop(settings.fadeOut);
    return true;
}

void CSoundManager::addPlaying(SoundCue* instance)
{
    if (!instance)
        return;
    instance->grab();
    playing.append(instance);
}

void CSoundManager::update(s32 elapsedMs)
{
    // i advances only past sounding instances; finish takes an ended one out of the list, so the
    // same slot is read again.
    for (u32 i = 0; i < playing.getSize();)
    {
        SoundCue* instance = playing[i];
        instance->update(elapsedMs);
        if (instance->getState() != SS_stopped)
        {
            ++i;
            continue;
        }
        finish(instance);
    }
}

void CSoundManager::finish(SoundCue* instance)
{
    // Listeners may play, stop or remove cues: the instance is kept alive and looked up again.
    instance->grab();
    CSoundStoppedEvent* event = new CSoundStoppedEvent(instance);
    instance->onEvent(event);
    // The instance sees the event first; the application gets it only for cues that track their
    // play states.
    if (instance->tracksPlayStates() && application)
        application->deliverEvent(DELIVER_HANDLE_THEN_DOWN, event);
    event->drop();
    // After the listeners ran, the instance may be gone from the list or at another index, so it
    // is searched for and the list's reference dropped only if found; the last drop balances the
    // grab above.
    const s32 index = playing.linearSearch(instance);
    if (index >= 0)
    {
        playing.erase(u32(index));
        instance->drop();
    }
    instance->drop();
}
