// The audio driver that plays through OpenAL: a device and a context, fixed pools of sources and
// buffers that every sound borrows from, streamed or whole sounds by the streaming threshold,
// and the refill of streams on an update thread every 30 ms or, without one, on every update.
#pragma once

#include "engine/audio/NullAudioDriver.h"
#include "engine/core/Array.h"
#include "engine/core/RefCounted.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CCriticalSection;
class CThread;
class COpenALDriverLink;
class COpenALStaticSound;
class COpenALStreamedSound;

class COpenALAudioDriver : public CNullAudioDriver
{
public:
    static constexpr u32 MaxSources = 64;
    static constexpr u32 MaxBuffers = 512;
    static constexpr u32 FramesPerStreamBuffer = 22050;
    static constexpr u32 UpdateIntervalMs = 30;

    using BufferDataStaticFunction = void(AL_APIENTRY*)(ALint buffer, ALenum format, ALvoid* data,
                                                        ALsizei size, ALsizei frequency);

    // A driver with an open device and context, or null (the reason is logged at level 3).
    // A non-zero audio option runs the update thread.
    static COpenALAudioDriver* create(const CAudioDriverParams& params, IFileSystem* fileSystem,
                                      CSoundLoaderRegistry* loaders);
    ~COpenALAudioDriver() override;

    void setActive(bool active) override;
    bool isActive() const override { return active.load(); }
    ISound* createSound(IReadFile* file, const ContentRef& ref) override;
    using CNullAudioDriver::createSound;
    // A new stream over the file at the reference's path, whatever its size.
    ISound* createStreamedSound(const ContentRef& ref);
    String getInfo() const override;
    // Refills the streams when there is no update thread, and takes back the sources of whole
    // sounds that ended by themselves; never consumes the event.
    bool onUpdateEvent(CUpdateEvent* event) override;

    // Pools; the name 0 means none. The last free name goes first.
    ALuint takeSource();
    void returnSource(ALuint source);
    // All or nothing.
    bool takeBuffers(u32 count, ALuint* names);
    void returnBuffers(u32 count, const ALuint* names);
    u32 getFreeSourceCount() const;
    u32 getFreeBufferCount() const;

    // The streams the update refills; a stream is added at its first play and removed as it goes.
    void addStream(COpenALStreamedSound* stream);
    void removeStream(COpenALStreamedSound* stream);
    // One refill pass over the playing streams.
    void update(u32 elapsedMs);

    // Whole sounds that play are watched on the main thread, so that a sound that ends by
    // itself gives its source back.
    void watchStaticSound(COpenALStaticSound* sound);
    void unwatchStaticSound(COpenALStaticSound* sound);

    BufferDataStaticFunction getBufferDataStatic() const { return bufferDataStatic; }
    COpenALDriverLink* getLink() const { return link; }
    bool usesUpdateThread() const { return useUpdateThread; }

private:
    COpenALAudioDriver(const CAudioDriverParams& params, IFileSystem* fileSystem,
                       CSoundLoaderRegistry* loaders);
    bool init();
    void generatePools();
    void runUpdateLoop();
    void reclaimEndedStaticSounds();
    ISound* makeSound(IReadFile* file, const ContentRef& ref, bool stream);

    CThread* updateThread = nullptr;
    std::atomic<bool> open{false};
    std::atomic<bool> active{false};
    bool useUpdateThread;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    CCriticalSection* sourceLock;
    Array<ALuint> freeSources;
    Array<ALuint> allSources;
    CCriticalSection* bufferLock;
    Array<ALuint> freeBuffers;
    Array<ALuint> allBuffers;
    Array<COpenALStreamedSound*> activeStreams;
    Array<COpenALStreamedSound*> newStreams;
    CCriticalSection* newStreamLock;
    CCriticalSection* activeStreamLock;
    BufferDataStaticFunction bufferDataStatic = nullptr;

    Array<COpenALStaticSound*> playingStaticSounds;
    COpenALDriverLink* link;
    // Wakes the update thread's wait early when the driver closes.
    std::mutex wakeMutex;
    std::condition_variable wake;
};
