// The one interface through which the engine makes sounds: it turns sound files into playable
// sounds, decides between decoding whole and streaming, and services streams on every update.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

struct ContentRef;
class IReadFile;
class ISound;

// Sound format codes shared by the decoders and drivers; 0 means no usable format.
enum SoundFormat : s32
{
    SF_none = 0,
    SF_mono8 = 1,
    SF_stereo8 = 2,
    SF_mono16 = 3,
    SF_stereo16 = 4,
};

// 8-bit samples are unsigned, 16-bit samples signed little-endian, channels interleaved.
constexpr u32 getSoundBytesPerSample(s32 format)
{
    return format < SF_mono16 ? 1 : 2;
}

// A frame is one sample of every channel.
constexpr u32 getSoundBytesPerFrame(s32 format, u32 channels)
{
    return channels * getSoundBytesPerSample(format);
}

class IAudioDriver : public CEventListener
{
public:
    // The update events it services streams from are in the system category.
    IAudioDriver() { eventMask = EVENT_CATEGORY_SYSTEM; }

    // Sends the update event (19) to onUpdateEvent; other events reach only the handler lists.
    bool onEvent(CEvent* event) override;

    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    // Sounds whose decoded size in bytes is strictly greater are streamed: 0 streams every sound,
    // 0xFFFFFFFF none.
    virtual void setStreamingThreshold(u32 bytes) = 0;
    virtual u32 getStreamingThreshold() const = 0;
    // A new sound with one reference for the caller, or null.
    virtual ISound* createSound(IReadFile* file, const ContentRef& ref) = 0;
    // Opens the path through the file system (disk, then archives) and calls the file form.
    virtual ISound* createSound(const StringW& path, const ContentRef& ref) = 0;
    virtual String getInfo() const = 0;
    // Called for every engine update; true when the event was consumed.
    virtual bool onUpdateEvent(CUpdateEvent* event) = 0;
};
