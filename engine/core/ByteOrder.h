// Integers stored little-endian in byte buffers: the order of every binary format the engine reads.
#pragma once

#include "engine/core/Types.h"

inline u16 readLittleU16(const u8* p)
{
    return u16(p[0] | (p[1] << 8));
}

inline u32 readLittleU32(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
