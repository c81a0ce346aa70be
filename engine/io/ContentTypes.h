// Four-character content types and the sharing flags of content objects.
#pragma once

#include "engine/core/Types.h"

// The first character goes into the lowest byte: "snod" is 0x646F6E73.
constexpr u32 makeContentType(const char (&code)[5])
{
    return u32(u8(code[0])) | (u32(u8(code[1])) << 8) | (u32(u8(code[2])) << 16) | (u32(u8(code[3])) << 24);
}

struct ContentType
{
    static constexpr u32 SceneNode = makeContentType("snod");
    static constexpr u32 Font = makeContentType("font");
    static constexpr u32 Image = makeContentType("imag");
    static constexpr u32 ImageTexture = makeContentType("itex");
    static constexpr u32 AtlasTexture = makeContentType("atex");
    static constexpr u32 AtlasCollection = makeContentType("atxc");
    static constexpr u32 Sound = makeContentType("isnd");
    static constexpr u32 SoundPack = makeContentType("sndp");
    static constexpr u32 ParticleCollection = makeContentType("prtc");
    static constexpr u32 ParticleEmitter = makeContentType("pemt");
    static constexpr u32 FilePath = makeContentType("fpth");
};

static_assert(ContentType::SceneNode == 0x646F6E73u);

// How the content manager hands an object out.
struct ContentSharing
{
    // Cached; every load hands out a clone.
    static constexpr u32 Prototype = 0;
    // Cached; every load hands out the one object with a reference added.
    static constexpr u32 Shared = 1;
    // Never cached; every load makes a new object.
    static constexpr u32 Uncached = 2;
};
