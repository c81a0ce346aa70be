// A sound decoded whole: its samples and what describes them.
#pragma once

#include "engine/audio/SoundDecoder.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"

class CPCMData : public CRefCounted
{
public:
    // Rewinds the decoder and reads every frame; without all of them the samples stay null.
    explicit CPCMData(CSoundDecoder* decoder);
    ~CPCMData() override;

    const String& getFileName() const { return fileName; }
    s32 getChannels() const { return channels; }
    s32 getSampleRate() const { return sampleRate; }
    s32 getFormat() const { return format; }
    u32 getTotalFrames() const { return totalFrames; }
    // totalFrames x bytes per frame, or null.
    const u8* getSamples() const { return samples; }
    u8* getSamples() { return samples; }
    u32 getSize() const { return totalFrames * getSoundBytesPerFrame(format, u32(channels)); }

    CPCMData(const CPCMData&) = delete;
    CPCMData& operator=(const CPCMData&) = delete;

private:
    String fileName;
    s32 channels = 0;
    s32 sampleRate = 0;
    s32 format = SF_none;
    u32 totalFrames = 0;
    u8* samples = nullptr;
};
