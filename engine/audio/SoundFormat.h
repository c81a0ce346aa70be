// Sound format codes shared by the decoders and the drivers, and the sizes derived from them.
#pragma once

#include "engine/core/Types.h"

// 0 means no usable format.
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

// The format code of 8- or 16-bit samples with one or two channels; SF_none for anything else.
constexpr s32 getSoundFormat(u32 channels, u32 bitsPerSample)
{
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16))
        return SF_none;
    return bitsPerSample == 8 ? s32(channels) : s32(channels) + 2;
}
