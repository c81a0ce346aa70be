// A playable sound: content of type "isnd" made by an audio driver. Sounds decoded whole are
// cached and handed out as clones that share their samples; streams are never cached.
#pragma once

#include "engine/core/Types.h"
#include "engine/io/ContentObject.h"

enum SoundState : s32
{
    SS_stopped = 0,
    SS_paused = 1,
    SS_playing = 2,
};

class ISound : public CContentObject
{
public:
    static constexpr u32 kContentType = ContentType::Sound;

    u32 getContentType() const override { return kContentType; }

    virtual s32 getState() const = 0;
    // Milliseconds played.
    virtual f32 getPosition() const { return 0.0f; }
    // Starts from the beginning; false when the sound cannot play.
    virtual bool play() = 0;
    virtual void stop() = 0;
    // Pauses, or resumes a paused sound.
    virtual void pause(bool paused) = 0;
    // A gain: 1.0 leaves the sound unchanged.
    virtual f32 getVolume() const = 0;
    virtual void setVolume(f32 volume) = 0;
    virtual bool getLoop() const = 0;
    virtual void setLoop(bool loop) = 0;

protected:
    explicit ISound(const ContentRef& ref, u32 sharing = ContentSharing::Uncached)
        : CContentObject(ref, sharing)
    {
    }
};
