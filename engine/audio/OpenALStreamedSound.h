// A sound too long to decode whole: it keeps its decoder and plays through four OpenAL buffers
// that the driver's update refills and queues again. Source and buffers are borrowed from the
// driver's pools while the stream sounds and given back when it stops or ends.
//
// Threads: refill runs on the driver's update thread (under the driver's active-stream lock);
// everything else runs on the main thread. The stream's own lock serialises the two; it is taken
// after the driver's active-stream lock and before its pool locks, never the other way round.
#pragma once

#include "engine/audio/Sound.h"

#include <AL/al.h>

#include <atomic>

class CCriticalSection;
class COpenALAudioDriver;
class COpenALDriverLink;
class CSoundDecoder;

class COpenALStreamedSound : public ISound
{
public:
    static constexpr u32 BufferCount = 4;

    // Takes one reference to the decoder.
    COpenALStreamedSound(const ContentRef& ref, COpenALAudioDriver* driver, CSoundDecoder* decoder,
                         u32 framesPerBuffer);
    ~COpenALStreamedSound() override;

    // A new stream of the same file (opened again by its path), with this one's volume and loop
    // setting; null without a path or a driver.
    CContentObject* clone() const override;
    s32 getState() const override;
    // Milliseconds of the buffers played so far plus the time since the last one completed.
    f32 getPosition() const override;
    bool play() override;
    void stop() override;
    void pause(bool paused) override;
    f32 getVolume() const override { return volume; }
    void setVolume(f32 volume) override;
    bool getLoop() const override { return loop; }
    void setLoop(bool loop) override;

    // Queues the first buffers after a play, then puts processed buffers back with new samples.
    void refill(u32 elapsedMs);
    bool isPlaying() const { return playing.load(); }
    ALuint getALSource() const;

    COpenALStreamedSound(const COpenALStreamedSound&) = delete;
    COpenALStreamedSound& operator=(const COpenALStreamedSound&) = delete;

private:
    // The three below run with the stream's lock held.
    void stopLocked(COpenALAudioDriver* driver);
    bool fillAndQueue(ALuint buffer);
    bool decodeChunk();
    // The driver while it lives; without one the stream forgets its source and buffers.
    COpenALAudioDriver* getDriver();

    COpenALDriverLink* link;
    CCriticalSection* lock;
    bool registered = false;
    ALuint source = 0;
    ALenum openALFormat;
    ALuint buffers[BufferCount] = {};
    CSoundDecoder* decoder;
    u8* chunk = nullptr;
    u32 framesInChunk = 0;
    u32 framesPerBuffer;
    f32 volume = 1.0f;
    std::atomic<bool> loop{false};
    std::atomic<bool> playing{false};
    bool paused = false;
    bool needsInitialFill = false;
    f32 completedTime = 0.0f;
    f32 currentTime = 0.0f;
};
