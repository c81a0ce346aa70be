// A sound decoded whole, played on a source borrowed from the driver for as long as it sounds.
// Clones share one OpenAL buffer, so a cached sound hands out clones that cost a source each.
#pragma once

#include "engine/audio/Sound.h"

#include <AL/al.h>

class COpenALAudioDriver;
class COpenALDriverLink;
class COpenALSoundBuffer;

class COpenALStaticSound : public ISound
{
public:
    COpenALStaticSound(const ContentRef& ref, COpenALAudioDriver* driver, COpenALSoundBuffer* buffer);
    ~COpenALStaticSound() override;

    CContentObject* clone() const override;
    s32 getState() const override;
    bool play() override;
    void stop() override;
    void pause(bool paused) override;
    f32 getVolume() const override { return volume; }
    void setVolume(f32 volume) override;
    bool getLoop() const override { return loop; }
    void setLoop(bool loop) override;

    // Called by the driver on the main thread: a sound that ended by itself gives its source back.
    void releaseSourceWhenEnded();
    ALuint getALSource() const { return source; }

    COpenALStaticSound(const COpenALStaticSound&) = delete;
    COpenALStaticSound& operator=(const COpenALStaticSound&) = delete;

private:
    COpenALStaticSound(const COpenALStaticSound& other, bool);
    // The driver while it lives; without one the sound forgets its source and does nothing.
    COpenALAudioDriver* getDriver();

    COpenALDriverLink* link;
    COpenALSoundBuffer* buffer;
    ALuint source = 0;
    f32 volume = 1.0f;
    bool loop = false;
};
