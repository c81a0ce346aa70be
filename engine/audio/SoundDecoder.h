// Base of the sound decoders: turns a sound file into interleaved 8- or 16-bit PCM in whole
// frames, rewinds to the start, and reports channels, sample rate, format code and length.
#pragma once

#include "engine/audio/SoundFormat.h"
#include "engine/core/RefCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

class CSoundDecoder : public virtual CRefCounted
{
public:
    virtual bool rewind() { return true; }
    // Fills buffer with up to frames whole frames from the current position; returns how many
    // it wrote, 0 at the end of the sound.
    virtual u32 read(void* buffer, u32 frames);

    // Empty until the decoder opened successfully.
    const String& getFileName() const { return fileName; }
    s32 getChannels() const { return channels; }
    s32 getSampleRate() const { return sampleRate; }
    s32 getFormat() const { return format; }
    // 0 marks a decoder that failed to open.
    u32 getTotalFrames() const { return totalFrames; }
    u32 getBytesPerFrame() const { return getSoundBytesPerFrame(format, u32(channels)); }
    // Always fits 32 bits: longer sounds are refused when they open.
    u64 getDecodedSize() const { return u64(totalFrames) * getBytesPerFrame(); }

protected:
    CSoundDecoder() = default;

    // Takes a length in frames as the file claims it; a negative length, or one whose decoded
    // size does not fit 32 bits, leaves the decoder closed (false).
    bool setLength(s64 frames);

    String fileName;
    s32 channels = 0;
    s32 sampleRate = 0;
    s32 format = SF_none;
    u32 totalFrames = 0;
};
