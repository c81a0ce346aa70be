// The one interface through which the engine makes sounds: it turns sound files into playable
// sounds, decides between decoding whole and streaming, and services streams on every update.
#pragma once

#include "engine/audio/SoundFormat.h"
#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

struct ContentRef;
class IReadFile;
class ISound;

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
