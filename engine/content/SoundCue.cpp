/*
 * Implements sound cues: loading their variants from XML or from one path, cloning a registered
 * cue into a playing instance, and driving that instance's fades, loops and stops. Each variant is
 * held by one reference, taken in addVariant and given back in releaseVariants. play clones the
 * cue, starts one variant and hands the clone to the manager, which then calls update every step
 * and stop when asked. current indexes the sounding variant; at -1, pause, update and stop do
 * nothing.
 */
#include "engine/content/SoundCue.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/content/ContentLoad.h"
#include "engine/content/SoundManager.h"
#include "engine/content/SoundProcessor.h"
#include "engine/core/Random.h"
#include "engine/io/XMLReader.h"

#include <cmath>

namespace
{
// StreamingType: 0 the driver's threshold decides, 1 every variant streams, 2 none does.
u32 thresholdForStreamingType(s32 type, u32 current)
{
    if (type == 1)
        return 0;
    if (type == 2)
        return 0xFFFFFFFFu;
    return current;
}
} // namespace

SoundCue::SoundCue(NameId cueName) : name(cueName)
{
    eventMask = EVENT_CATEGORY_SOUND;
    updateVolume();
}

SoundCue::SoundCue(CContentManager* content, const StringW& path, s32 cueGroup, NameId cueName)
    : SoundCue(cueName)
{
    group = cueGroup;
    if (content && getContentAudioDriver(content))
        loadVariant(content, path);
    updateVolume();
}

SoundCue::~SoundCue()
{
    releaseVariants();
}

void SoundCue::addVariant(ISound* sound)
{
    if (!sound)
        return;
    sound->grab();
    variants.append(sound);
}

void SoundCue::loadVariant(CContentManager* content, const StringW& path)
{
    // The loaded object's reference is given back below whether or not it is a sound; a sound kept
    // as a variant holds its own reference from addVariant.
    CContentObject* object = content->load(ContentType::Sound, path, true);
    if (ISound* sound = contentAs<ISound>(object))
        addVariant(sound);
    if (object)
        object->drop();
}

void SoundCue::releaseVariants()
{
    // Reset first so currentVariant returns null from here on; the member list is emptied before
    // any stop or drop, so it never holds a sound being let go.
    current = -1;
    Array<ISound*> old = std::move(variants);
    variants.clear();
    for (ISound* sound : old)
    {
        sound->stop();
        sound->drop();
    }
}

void SoundCue::readXML(IXMLReader* reader, CContentManager* content)
{
    if (!reader)
        return;
    group = reader->getAttributeValueAsInt(StringW(u"GroupID"), -1);
    volume = reader->getAttributeValueAsFloat(StringW(u"Vol"), 1.0f);
    loop = reader->getAttributeValue(StringW(u"Loop")) == u"true";
    trackPlayStates = reader->getAttributeValue(StringW(u"TrackPlayStates")) == u"true";
    IAudioDriver* driver = getContentAudioDriver(content);
    const s32 streamingType = reader->getAttributeValueAsInt(StringW(u"StreamingType"), 0);
    const u32 savedThreshold = driver ? driver->getStreamingThreshold() : 0;
    // The driver's threshold is changed only while this cue's sounds load and is put back
    // afterwards, so other content keeps the driver's own setting.
    if (driver)
        driver->setStreamingThreshold(thresholdForStreamingType(streamingType, savedThreshold));
    // An empty element has no children and no end element of its own.
    if (!reader->isEmptyElement())
    {
        while (reader->read())
        {
            const XmlNodeType type = reader->getNodeType();
            const StringW& nodeName = reader->getNodeName();
            // Stops at the cue's own end element, leaving the reader there for the caller; Sound
            // elements load only when both a content manager and a driver exist.
            if (type == XmlNodeType::ElementEnd && nodeName == u"SoundCue")
                break;
            if (type == XmlNodeType::Element && nodeName == u"Sound" && content && driver)
                loadVariant(content, reader->getAttributeValue(StringW(u"Filename")));
        }
    }
    if (driver)
        driver->setStreamingThreshold(savedThreshold);
    updateVolume();
}

SoundCue* SoundCue::clone(CSoundManager* owner) const
{
    // The caller owns the new cue: play drops it once the manager has taken its own reference.
    SoundCue* copy = new SoundCue(name);
    copy->manager = owner;
    copy->group = group;
    copy->volume = volume;
    copy->loop = loop;
    copy->trackPlayStates = trackPlayStates;
    for (ISound* sound : variants)
    {
        // A variant whose clone is not a sound is skipped, so the copy can have fewer variants
        // than the cue.
        CContentObject* object = sound->clone();
        if (ISound* variant = contentAs<ISound>(object))
            copy->addVariant(variant);
        if (object)
            object->drop();
    }
    copy->updateVolume();
    return copy;
}

bool SoundCue::startVariant()
{
    const u32 count = variants.getSize();
    if (count == 0)
        return false;
    u32 index = 0;
    // A lone variant loops by itself when the cue loops; with several, none is set looping and
    // update draws the next when one ends. Example: three variants and a draw of 10 give index 10
    // % 3 = 1; without a shared generator index 0 is used.
    if (count == 1)
        variants[0]->setLoop(loop);
    else if (CRandom* random = getSharedRandom())
        index = random->nextMT() % count;
    if (!variants[index]->play())
        return false;
    current = s32(index);
    return true;
}

SoundCue* SoundCue::play(s32 fadeInMs)
{
    if (!manager || !manager->canPlay(this))
        return nullptr;
    // The registered cue never sounds itself; the clone gets the manager pointer and the group
    // volumes now in force.
    SoundCue* instance = clone(manager);
    if (!instance->startVariant())
    {
        instance->drop();
        return nullptr;
    }
    if (fadeInMs > 0)
    {
        instance->fadeDuration = fadeInMs;
        instance->fadeState = SCF_in;
        instance->fadePosition = 0;
        instance->currentVariant()->setVolume(0.0f);
    }
    if (manager->getGroupSettings(group).paused)
        instance->pause(true);
    manager->addPlaying(instance);
    // The manager's playing list now holds the only reference taken here, so the returned pointer
    // lasts only while the manager keeps the instance.
    instance->drop();
    return instance;
}

void SoundCue::update(s32 elapsedMs)
{
    ISound* variant = currentVariant();
    if (!variant)
        return;
    playedTime += elapsedMs;
    switch (fadeState)
    {
    case SCF_none:
        if (variant->getState() == SS_stopped)
        {
            current = -1;
            // A loop goes on with another variant; one that does not start ends the cue.
            if (loop)
                startVariant();
        }
        break;
    case SCF_in:
        fadePosition += elapsedMs;
        // Example: a 500 ms fade-in at position 200 sets the variant to 0.4 of the effective
        // volume.
        if (fadePosition < fadeDuration)
            variant->setVolume(effectiveVolume * f32(fadePosition) / f32(fadeDuration));
        else
        {
            fadeState = SCF_none;
            variant->setVolume(effectiveVolume);
        }
        break;
    case SCF_out:
        fadePosition -= elapsedMs;
        // The position counts down from the fade duration, so the volume falls linearly to 0
        // before the variant is stopped.
        if (fadePosition > 0)
            variant->setVolume(effectiveVolume * f32(fadePosition) / f32(fadeDuration));
        else
        {
            variant->stop();
            current = -1;
            fadeState = SCF_none;
        }
        break;
    default:
        break;
    }
}

void SoundCue::stop(s32 fadeOutMs)
{
    ISound* variant = currentVariant();
    if (!variant)
        return;
    if (fadeOutMs > 0 && playedTime >= kMinPlayBeforeFadeMs && variant->getState() != SS_paused)
    {
        // Without a fade running, the fade-out runs over the whole time given; a fade-out already
        // running keeps its position and duration.
        if (fadeState == SCF_none)
            fadeDuration = fadePosition = fadeOutMs;
        else if (fadeState == SCF_in)
        {
            // The fade-out starts from the level the fade-in reached.
            const f32 reached = fadeDuration > 0 ? f32(fadePosition) / f32(fadeDuration) : 1.0f;
            fadeDuration = fadeOutMs;
            // Example: a 400 ms fade-in stopped at 100 ms reached 0.25; a 200 ms fade-out then
            // starts at position 50 of 200, so the volume does not jump.
            fadePosition = s32(std::floor(f32(fadeOutMs) * reached));
        }
        fadeState = SCF_out;
        return;
    }
    fadeState = SCF_none;
    variant->stop();
    current = -1;
}

void SoundCue::pause(bool paused)
{
    if (ISound* variant = currentVariant())
        variant->pause(paused);
}

s32 SoundCue::getState() const
{
    const ISound* variant = currentVariant();
    if (!variant)
        return SS_stopped;
    // A variant that has ended but that update has not yet seen still counts as playing.
    return variant->getState() == SS_paused ? SS_paused : SS_playing;
}

f32 SoundCue::getPosition() const
{
    const ISound* variant = currentVariant();
    return variant ? variant->getPosition() : 0.0f;
}

void SoundCue::updateVolume()
{
    // Example: cue volume 0.8, master 0.5 and group 0.5 give 0.2; a cue in group -1 is scaled by
    // the master volume once only.
    effectiveVolume = volume;
    if (manager)
    {
        effectiveVolume *= manager->getGroupVolume(-1);
        if (group != -1)
            effectiveVolume *= manager->getGroupVolume(group);
    }
    for (ISound* sound : variants)
        sound->setVolume(effectiveVolume);
}
