#include "engine/audio/OpenALStreamedSound.h"

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALDriverLink.h"
#include "engine/audio/OpenALSoundBuffer.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Logger.h"

#include <new>

COpenALStreamedSound::COpenALStreamedSound(const ContentRef& ref, COpenALAudioDriver* driver,
                                           CSoundDecoder* soundDecoder, u32 frames)
    : ISound(ref, ContentSharing::Uncached), link(driver->getLink()), lock(new CCriticalSection()),
      openALFormat(getOpenALFormat(soundDecoder ? soundDecoder->getFormat() : SF_none)),
      decoder(soundDecoder), framesPerBuffer(frames)
{
    link->grab();
    if (decoder)
        decoder->grab();
}

COpenALStreamedSound::~COpenALStreamedSound()
{
    COpenALAudioDriver* driver = link->get();
    // Out of the driver's lists first: no refill runs on this stream after that.
    if (driver && registered)
        driver->removeStream(this);
    {
        CCriticalSectionLock guard(lock);
        stopLocked(getDriver());
    }
    if (decoder)
        decoder->drop();
    delete[] chunk;
    lock->drop();
    link->drop();
}

CContentObject* COpenALStreamedSound::clone() const
{
    COpenALAudioDriver* driver = link->get();
    if (!driver)
        return nullptr;
    ISound* copy = driver->createStreamedSound(getSource());
    if (copy)
    {
        copy->setVolume(volume);
        copy->setLoop(loop);
    }
    return copy;
}

COpenALAudioDriver* COpenALStreamedSound::getDriver()
{
    COpenALAudioDriver* driver = link->get();
    if (!driver)
    {
        source = 0;
        for (ALuint& buffer : buffers)
            buffer = 0;
        playing = false;
    }
    return driver;
}

ALuint COpenALStreamedSound::getALSource() const
{
    CCriticalSectionLock guard(lock);
    return source;
}

s32 COpenALStreamedSound::getState() const
{
    CCriticalSectionLock guard(lock);
    if (!source || !link->get())
        return SS_stopped;
    if (paused)
        return SS_paused;
    return playing ? SS_playing : SS_stopped;
}

f32 COpenALStreamedSound::getPosition() const
{
    CCriticalSectionLock guard(lock);
    return completedTime + currentTime;
}

bool COpenALStreamedSound::play()
{
    if (!decoder || !openALFormat)
    {
        CLogger::getInstance()->log("Failed to play streamed sound", 3);
        return false;
    }
    COpenALAudioDriver* driver = nullptr;
    {
        CCriticalSectionLock guard(lock);
        driver = getDriver();
        if (!driver)
            return false;
        stopLocked(driver);
        source = driver->takeSource();
        if (!source)
            return false;
        if (!driver->takeBuffers(BufferCount, buffers))
        {
            stopLocked(driver);
            return false;
        }
        alSourcef(source, AL_GAIN, volume);
        // The stream loops by rewinding its decoder, never through the source.
        alSourcei(source, AL_LOOPING, AL_FALSE);
        if (!decoder->rewind())
        {
            stopLocked(driver);
            return false;
        }
        playing = true;
        paused = false;
        needsInitialFill = true;
    }
    // Outside the stream's lock: the update thread takes the stream lists before the stream.
    if (!registered)
    {
        driver->addStream(this);
        registered = true;
    }
    return true;
}

void COpenALStreamedSound::stop()
{
    CCriticalSectionLock guard(lock);
    stopLocked(getDriver());
}

void COpenALStreamedSound::stopLocked(COpenALAudioDriver* driver)
{
    playing = false;
    paused = false;
    needsInitialFill = false;
    completedTime = 0.0f;
    currentTime = 0.0f;
    if (!driver || !source)
        return;
    alSourceStop(source);
    // Detaches every queued buffer, so that the buffers can serve other sounds.
    alSourcei(source, AL_BUFFER, 0);
    driver->returnSource(source);
    driver->returnBuffers(BufferCount, buffers);
    source = 0;
    for (ALuint& buffer : buffers)
        buffer = 0;
}

void COpenALStreamedSound::pause(bool pause)
{
    CCriticalSectionLock guard(lock);
    paused = pause;
    if (!getDriver() || !source)
        return;
    if (pause)
    {
        alSourcePause(source);
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A source that sounds would start its queue again from the beginning; one that ran dry
    // before the pause holds played buffers, and the next refill replaces them and starts it, as
    // the first fill starts a stream resumed before it.
    if (playing && !needsInitialFill && (state == AL_INITIAL || state == AL_PAUSED))
        alSourcePlay(source);
}

void COpenALStreamedSound::setVolume(f32 value)
{
    CCriticalSectionLock guard(lock);
    volume = value;
    if (getDriver() && source)
        alSourcef(source, AL_GAIN, volume);
}

void COpenALStreamedSound::setLoop(bool value)
{
    loop = value;
}

void COpenALStreamedSound::refill(u32 elapsedMs)
{
    CCriticalSectionLock guard(lock);
    COpenALAudioDriver* driver = getDriver();
    if (!driver || !playing || !source)
        return;
    if (needsInitialFill)
    {
        needsInitialFill = false;
        if (!chunk)
            chunk = new (std::nothrow) u8[u64(framesPerBuffer) * decoder->getBytesPerFrame()];
        u32 queued = 0;
        while (queued < BufferCount && fillAndQueue(buffers[queued]))
            ++queued;
        // Nothing to play: the stream has ended before it began.
        if (queued == 0)
            stopLocked(driver);
        else if (!paused)
            alSourcePlay(source);
        return;
    }

    // A paused stream keeps its queue as it is: nothing is played, refilled or ended until it
    // is resumed.
    if (paused)
        return;
    currentTime += f32(elapsedMs);
    ALint state = AL_STOPPED;
    ALint processed = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed > 0)
    {
        currentTime = 0.0f;
        bool requeued = false;
        for (ALint i = 0; i < processed; ++i)
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source, 1, &buffer);
            // Every finished buffer counts, not one a refill: after a late refill that found
            // several played, one a refill would put the position behind the sound, and a video
            // following it would fall behind too.
            completedTime += f32(framesPerBuffer) * 1000.0f / f32(decoder->getSampleRate());
            if (!fillAndQueue(buffer))
                continue;
            // The source ran dry: it starts again with the first buffer back in the queue.
            if (!requeued && state == AL_STOPPED)
                alSourcePlay(source);
            requeued = true;
        }
    }
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Ended: the source stopped with nothing left to play.
    if (queued == 0 && state == AL_STOPPED)
        stopLocked(driver);
}

bool COpenALStreamedSound::fillAndQueue(ALuint buffer)
{
    if (buffer == 0 || !decodeChunk())
        return false;
    alBufferData(buffer, openALFormat, chunk, ALsizei(framesInChunk * decoder->getBytesPerFrame()),
                 decoder->getSampleRate());
    alSourceQueueBuffers(source, 1, &buffer);
    return true;
}

bool COpenALStreamedSound::decodeChunk()
{
    framesInChunk = 0;
    if (!chunk)
        return false;
    const u32 bytesPerFrame = decoder->getBytesPerFrame();
    framesInChunk = decoder->read(chunk, framesPerBuffer);
    while (framesInChunk < framesPerBuffer && loop)
    {
        // A decoder that yields nothing after a rewind ends the loop instead of spinning.
        if (!decoder->rewind())
            break;
        const u32 frames =
            decoder->read(chunk + u64(framesInChunk) * bytesPerFrame, framesPerBuffer - framesInChunk);
        if (frames == 0)
            break;
        framesInChunk += frames;
    }
    return framesInChunk > 0;
}
