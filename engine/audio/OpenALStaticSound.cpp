/*
 * Plays a shared OpenAL buffer on a source borrowed from the driver only while the sound plays.
 * play takes and configures the source and asks the driver to watch the sound; stop, or
 * releaseSourceWhenEnded once playback ends, gives it back. Volume and loop live on the object and
 * are pushed to the source whenever one exists. Every call goes through the driver link, so once
 * the driver is gone the source is forgotten and calls do nothing.
 */
#include "engine/audio/OpenALStaticSound.h"

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALDriverLink.h"
#include "engine/audio/OpenALSoundBuffer.h"

COpenALStaticSound::COpenALStaticSound(const ContentRef& ref, COpenALAudioDriver* driver,
                                       COpenALSoundBuffer* soundBuffer)
    : ISound(ref, ContentSharing::Prototype), link(driver->getLink()), buffer(soundBuffer)
{
    link->grab();
    buffer->grab();
}

// Copies volume and loop but not the source: the clone borrows its own when it plays.
COpenALStaticSound::COpenALStaticSound(const COpenALStaticSound& other, bool)
    : ISound(other.getSource(), ContentSharing::Prototype), link(other.link), buffer(other.buffer),
      volume(other.volume), loop(other.loop)
{
    link->grab();
    buffer->grab();
}

COpenALStaticSound::~COpenALStaticSound()
{
    // stop runs first, so the source is detached and returned before the buffer reference goes.
    stop();
    buffer->drop();
    link->drop();
}

CContentObject* COpenALStaticSound::clone() const
{
    if (!link->get())
        return nullptr;
    return new COpenALStaticSound(*this, true);
}

COpenALAudioDriver* COpenALStaticSound::getDriver()
{
    // A dead driver's sources are no longer valid, so the name is dropped rather than passed to
    // OpenAL.
    COpenALAudioDriver* driver = link->get();
    if (!driver)
        source = 0;
    return driver;
}

s32 COpenALStaticSound::getState() const
{
    if (!source || !link->get())
        return SS_stopped;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return SS_playing;
    return state == AL_PAUSED ? SS_paused : SS_stopped;
}

bool COpenALStaticSound::play()
{
    COpenALAudioDriver* driver = getDriver();
    if (!driver || buffer->getName() == 0)
        return false;
    // Settings are applied only when a source is taken; playing a held source just restarts it.
    if (!source)
    {
        source = driver->takeSource();
        if (!source)
            return false;
        alSourcei(source, AL_BUFFER, ALint(buffer->getName()));
        alSourcef(source, AL_GAIN, volume);
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        driver->watchStaticSound(this);
    }
    // Playing a source that plays already starts it again from the beginning.
    alSourcePlay(source);
    return true;
}

void COpenALStaticSound::stop()
{
    COpenALAudioDriver* driver = getDriver();
    if (!driver || !source)
        return;
    alSourceStop(source);
    // Detaching the buffer before the source returns to the pool keeps the next user from
    // inheriting it.
    alSourcei(source, AL_BUFFER, 0);
    driver->returnSource(source);
    driver->unwatchStaticSound(this);
    source = 0;
}

void COpenALStaticSound::releaseSourceWhenEnded()
{
    if (getState() == SS_stopped)
        stop();
}

void COpenALStaticSound::pause(bool paused)
{
    if (!getDriver() || !source)
        return;
    if (paused)
        alSourcePause(source);
    else if (getState() == SS_paused)
        alSourcePlay(source); // a source that sounds would start again from the beginning
}

void COpenALStaticSound::setVolume(f32 value)
{
    volume = value;
    if (getDriver() && source)
        alSourcef(source, AL_GAIN, volume);
}

void COpenALStaticSound::setLoop(bool value)
{
    loop = value;
    if (getDriver() && source)
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}
