/*
 * Implements the OpenAL driver: create opens a device and a context, starts the update thread if
 * asked, and fills the source and buffer pools that sounds borrow names from under separate locks.
 * Streams register in a pending list, and each update pass merges that list into the active list
 * before refilling. Passes run on the update thread every interval or, without one, from
 * onUpdateEvent. Whole sounds that play are watched and reclaimed on each update event. The
 * destructor stops the thread, cuts the link that sounds hold, and deletes every pooled name.
 */
#include "engine/audio/OpenALAudioDriver.h"

#include "engine/audio/OpenALDriverLink.h"
#include "engine/audio/OpenALSoundBuffer.h"
#include "engine/audio/OpenALStaticSound.h"
#include "engine/audio/OpenALStreamedSound.h"
#include "engine/audio/PCMData.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Logger.h"
#include "engine/core/Thread.h"
#include "engine/io/ContentRef.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"

#include <chrono>
#include <cstring>

namespace
{
void logError(const char* text)
{
    CLogger::getInstance()->log(text, 3);
}

void removeFrom(Array<COpenALStreamedSound*>& streams, COpenALStreamedSound* stream)
{
    // An unordered erase moves the last entry into the gap, so the list order is not kept.
    const s32 index = streams.linearSearch(stream);
    if (index >= 0)
        streams.eraseUnordered(u32(index));
}
} // namespace

COpenALAudioDriver::COpenALAudioDriver(const CAudioDriverParams& params, IFileSystem* files,
                                       CSoundLoaderRegistry* loaders)
    : CNullAudioDriver(params, files, loaders), useUpdateThread(params.audioOption != 0),
      sourceLock(new CCriticalSection()), bufferLock(new CCriticalSection()),
      newStreamLock(new CCriticalSection()), activeStreamLock(new CCriticalSection()),
      link(new COpenALDriverLink(this))
{
}

COpenALAudioDriver* COpenALAudioDriver::create(const CAudioDriverParams& params, IFileSystem* fileSystem,
                                               CSoundLoaderRegistry* loaders)
{
    COpenALAudioDriver* driver = new COpenALAudioDriver(params, fileSystem, loaders);
    // The destructor checks the thread, the context and the device separately, so a driver that is
    // only partly opened can be dropped here.
    if (driver->init())
        return driver;
    driver->drop();
    return nullptr;
}

bool COpenALAudioDriver::init()
{
    // The first choice is the system's software mixer, "Generic Software"; OpenAL Soft has no
    // device of that name, and its default device is that mixer here. The second choice, the
    // best device, is the default device too: asked again, it may come up.
    device = alcOpenDevice(nullptr);
    if (!device)
    {
        logError("Failed to open the OpenAL \"Generic Software\" audio device");
        device = alcOpenDevice(nullptr);
        if (!device)
        {
            logError("Failed to open the OpenAL best audio device");
            return false;
        }
    }
    context = alcCreateContext(device, nullptr);
    if (!context)
    {
        alcCloseDevice(device);
        device = nullptr;
        logError("Failed to create the OpenAL audio context");
        return false;
    }
    // open gates makeSound and keeps the update loop running, so it is set before the thread
    // starts.
    open = true;
    bufferDataStatic =
        reinterpret_cast<BufferDataStaticFunction>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
    // A context that can't be made current leaves the driver open but inactive, and
    // setActive(true) can try again.
    if (alcMakeContextCurrent(context))
        active = true;

    if (useUpdateThread)
    {
        updateThread =
            new CThread([](void* self) { static_cast<COpenALAudioDriver*>(self)->runUpdateLoop(); }, this);
        if (!updateThread->start())
        {
            // The pools stay empty on this path, and makeSound refuses while open is false.
            open = false;
            logError("Failed to create the OpenAL update thread");
            return false;
        }
        // A system that refuses the lowest priority leaves the thread at the normal one.
        updateThread->setPriority(1);
    }
    generatePools();
    return true;
}

void COpenALAudioDriver::generatePools()
{
    // The pools hold what the device grants, up to their sizes.
    for (u32 i = 0; i < MaxSources; ++i)
    {
        // Clears any earlier error so that the check below sees only this call's error.
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        // Stops at the first refusal, so a device that grants 32 sources leaves a pool of 32
        // instead of failing init.
        if (alGetError() != AL_NO_ERROR || source == 0)
            break;
        allSources.append(source);
    }
    for (u32 i = 0; i < MaxBuffers; ++i)
    {
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR || buffer == 0)
            break;
        allBuffers.append(buffer);
    }
    // Every name starts free. allSources and allBuffers keep the full sets so the destructor can
    // delete them.
    freeSources = allSources;
    freeBuffers = allBuffers;
}

COpenALAudioDriver::~COpenALAudioDriver()
{
    // Cleared before the wake-up, so the wait predicate of the update loop sees it and the loop
    // ends.
    open = false;
    if (updateThread)
    {
        {
            // Locking and releasing the wait mutex orders the store to open before the notify, so
            // a thread between its predicate check and its wait can't miss the wake-up.
            std::lock_guard<std::mutex> guard(wakeMutex);
        }
        wake.notify_all();
        updateThread->join();
        updateThread->drop();
    }
    // Sounds that outlive the driver do nothing from here on.
    link->clear();
    link->drop();
    if (context)
    {
        // A driver made after this one keeps its context current.
        ALCcontext* previous = alcGetCurrentContext();
        alcMakeContextCurrent(context);
        if (allSources.getSize())
            alDeleteSources(ALsizei(allSources.getSize()), allSources.getData());
        if (allBuffers.getSize())
            alDeleteBuffers(ALsizei(allBuffers.getSize()), allBuffers.getData());
        alcMakeContextCurrent(previous != context ? previous : nullptr);
        alcDestroyContext(context);
    }
    if (device)
        alcCloseDevice(device);
    // The locks are released last, after the thread that uses them has been joined.
    activeStreamLock->drop();
    newStreamLock->drop();
    bufferLock->drop();
    sourceLock->drop();
}

void COpenALAudioDriver::setActive(bool makeActive)
{
    if (!context)
        return;
    if (makeActive)
    {
        // If the context can't be made current, active keeps its old value.
        if (!alcMakeContextCurrent(context))
            return;
        alcProcessContext(context);
        active = true;
    }
    else
    {
        alcMakeContextCurrent(nullptr);
        // Suspending stops the context's processing; the next setActive(true) resumes it with
        // alcProcessContext.
        alcSuspendContext(context);
        active = false;
    }
}

ISound* COpenALAudioDriver::createSound(IReadFile* file, const ContentRef& ref)
{
    return makeSound(file, ref, false);
}

ISound* COpenALAudioDriver::createStreamedSound(const ContentRef& ref)
{
    if (!fileSystem || ref.pathId < 0)
        return nullptr;
    // RefPtr releases the opened file when this method returns.
    RefPtr<IReadFile> file(fileSystem->createAndOpenFile(ref.getPath()));
    return file ? makeSound(file.get(), ref, true) : nullptr;
}

ISound* COpenALAudioDriver::makeSound(IReadFile* file, const ContentRef& ref, bool stream)
{
    if (!open || !soundLoaders || !file)
        return nullptr;
    // The loaders get an empty reference; ref goes only to the sound that is made.
    RefPtr<CSoundDecoder> decoder(soundLoaders->createDecoder(file, ContentRef()));
    // A decoder with no frames makes no sound, such as an Ogg stream that COggDecoder closed.
    if (!decoder || decoder->getTotalFrames() == 0)
        return nullptr;
    // With the default threshold of 262144 bytes, a sound that decodes to 300000 bytes streams and
    // one of 200000 bytes loads whole; createStreamedSound forces a stream.
    if (stream || shouldStream(decoder->getDecodedSize()))
        return new COpenALStreamedSound(ref, this, decoder.get(), FramesPerStreamBuffer);
    RefPtr<CPCMData> samples(new CPCMData(decoder.get()));
    if (!samples->getSamples())
        return nullptr;
    RefPtr<COpenALSoundBuffer> buffer(new COpenALSoundBuffer(this, samples.get()));
    return new COpenALStaticSound(ref, this, buffer.get());
}

String COpenALAudioDriver::getInfo() const
{
    String info("OpenAL\r Device: ");
    if (const ALCchar* name = device ? alcGetString(device, ALC_DEVICE_SPECIFIER) : nullptr)
        info.append(name);
    info.append("\r");
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT"))
    {
        info.append(" Available devices: ");
        // A list of names, each ended by a zero, the whole ended by an empty name.
        const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
        if (!names || !*names)
            info.append("none");
        // Steps past each name and its terminating zero; the empty name at the end stops the loop.
        for (const ALCchar* name = names; name && *name; name += std::strlen(name) + 1)
        {
            info.append(name);
            info.append(" ");
        }
        info.append("\r");
    }
    return info;
}

bool COpenALAudioDriver::onUpdateEvent(CUpdateEvent* event)
{
    // With the thread running, refills happen there; here the event's step is passed as the
    // elapsed milliseconds.
    if (!useUpdateThread && event)
        update(event->step);
    // Runs in both modes, because runUpdateLoop never reclaims whole sounds.
    reclaimEndedStaticSounds();
    return false;
}

ALuint COpenALAudioDriver::takeSource()
{
    CCriticalSectionLock guard(sourceLock);
    if (freeSources.getSize() == 0)
        return 0;
    const ALuint source = freeSources.getLast();
    freeSources.erase(freeSources.getSize() - 1);
    // A source comes back stopped from its last sound. Handed out as new: a stopped source counts
    // every buffer queued on it as played, so a stream queued while paused would be taken for
    // one that has ended.
    alSourceRewind(source);
    return source;
}

void COpenALAudioDriver::returnSource(ALuint source)
{
    // A zero name is ignored rather than pooled.
    if (source == 0)
        return;
    CCriticalSectionLock guard(sourceLock);
    freeSources.append(source);
}

bool COpenALAudioDriver::takeBuffers(u32 count, ALuint* names)
{
    CCriticalSectionLock guard(bufferLock);
    // The count is checked before any name is taken, so a refused request leaves the pool
    // untouched: with 3 free, a request for 4 takes none.
    if (freeBuffers.getSize() < count)
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        names[i] = freeBuffers.getLast();
        freeBuffers.erase(freeBuffers.getSize() - 1);
    }
    return true;
}

void COpenALAudioDriver::returnBuffers(u32 count, const ALuint* names)
{
    CCriticalSectionLock guard(bufferLock);
    for (u32 i = 0; i < count; ++i)
    {
        // Zeros are skipped, so an array of names that was only partly filled can be returned
        // whole.
        if (names[i] != 0)
            freeBuffers.append(names[i]);
    }
}

u32 COpenALAudioDriver::getFreeSourceCount() const
{
    CCriticalSectionLock guard(sourceLock);
    return freeSources.getSize();
}

u32 COpenALAudioDriver::getFreeBufferCount() const
{
    CCriticalSectionLock guard(bufferLock);
    return freeBuffers.getSize();
}

void COpenALAudioDriver::addStream(COpenALStreamedSound* stream)
{
    // A stream goes to the pending list under its own lock, so adding it never waits for a refill
    // pass that holds activeStreamLock.
    CCriticalSectionLock guard(newStreamLock);
    newStreams.append(stream);
}

void COpenALAudioDriver::removeStream(COpenALStreamedSound* stream)
{
    {
        // Removing the stream from the pending list first keeps the next update from moving it to
        // the active list.
        CCriticalSectionLock guard(newStreamLock);
        removeFrom(newStreams, stream);
    }
    // Taken after the refill in progress, if any, so the stream is never refilled again.
    CCriticalSectionLock guard(activeStreamLock);
    removeFrom(activeStreams, stream);
}

void COpenALAudioDriver::update(u32 elapsedMs)
{
    Array<COpenALStreamedSound*> snapshot;
    {
        // Takes newStreamLock, then activeStreamLock. removeStream never holds both at once, so
        // the two can't deadlock.
        CCriticalSectionLock newGuard(newStreamLock);
        CCriticalSectionLock activeGuard(activeStreamLock);
        activeStreams.appendAll(newStreams);
        newStreams.clear();
        // Refills walk a copy, so activeStreams may change between streams without upsetting the
        // loop index.
        snapshot = activeStreams;
    }
    for (u32 i = 0; i < snapshot.getSize(); ++i)
    {
        // The lock is let go between streams, so a stream that goes meanwhile is skipped.
        CCriticalSectionLock guard(activeStreamLock);
        COpenALStreamedSound* stream = snapshot[i];
        // Streams that are not playing stay listed but are not refilled.
        if (activeStreams.linearSearch(stream) >= 0 && stream->isPlaying())
            stream->refill(elapsedMs);
    }
}

void COpenALAudioDriver::watchStaticSound(COpenALStaticSound* sound)
{
    // Watching the same sound twice keeps a single entry.
    if (playingStaticSounds.linearSearch(sound) < 0)
        playingStaticSounds.append(sound);
}

void COpenALAudioDriver::unwatchStaticSound(COpenALStaticSound* sound)
{
    const s32 index = playingStaticSounds.linearSearch(sound);
    if (index >= 0)
        playingStaticSounds.eraseUnordered(u32(index));
}

void COpenALAudioDriver::reclaimEndedStaticSounds()
{
    // Backwards: a sound that ends leaves the list.
    for (u32 i = playingStaticSounds.getSize(); i-- > 0;)
    {
        // If the call shrinks the list by more than one entry, indexes past the new end are
        // skipped.
        if (i < playingStaticSounds.getSize())
            playingStaticSounds[i]->releaseSourceWhenEnded();
    }
}

void COpenALAudioDriver::runUpdateLoop()
{
    while (open)
    {
        // Each pass reports the fixed interval as the elapsed time, not the time that actually
        // passed.
        update(UpdateIntervalMs);
        std::unique_lock<std::mutex> guard(wakeMutex);
        // Waits up to UpdateIntervalMs, or returns at once when the destructor clears open and
        // notifies; the predicate makes a spurious wake-up go back to waiting.
        wake.wait_for(guard, std::chrono::milliseconds(UpdateIntervalMs), [this] { return !open; });
    }
}
