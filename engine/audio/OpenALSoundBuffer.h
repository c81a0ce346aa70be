// One OpenAL buffer holding a sound decoded whole, shared by every static sound over that sound.
#pragma once

#include "engine/core/RefCounted.h"

#include <AL/al.h>

class COpenALAudioDriver;
class COpenALDriverLink;
class CPCMData;

class COpenALSoundBuffer : public CRefCounted
{
public:
    // Uploads the samples into a buffer from the driver's pool; the name stays 0 when the pool
    // is empty or the format has no OpenAL form ("Unsupported OpenAL buffer format").
    COpenALSoundBuffer(COpenALAudioDriver* driver, CPCMData* samples);
    ~COpenALSoundBuffer() override;

    ALuint getName() const { return name; }

    COpenALSoundBuffer(const COpenALSoundBuffer&) = delete;
    COpenALSoundBuffer& operator=(const COpenALSoundBuffer&) = delete;

private:
    COpenALDriverLink* link;
    ALuint name = 0;
    // Held only while OpenAL uses the samples in place.
    CPCMData* samples = nullptr;
};

// The OpenAL buffer format of a sound format code; 0 for none.
ALenum getOpenALFormat(s32 soundFormat);
