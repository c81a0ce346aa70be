// Tables the Direct3D 8 and 9 drivers share, as plain numbers (the two runtimes' headers clash and
// never meet in one file).
#pragma once

#include "engine/core/Types.h"
#include "engine/image/ColorFormat.h"

#include <cstring>

namespace d3d
{
// A float render or sampler state goes to the device as its bit pattern.
inline u32 floatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Colour codes of addRenderTargetTexture beyond the five image formats: floating-point targets, and
// the back buffer's own format. They reach the driver as a cast ColorFormat.
enum RenderTargetFormat : s32
{
    RTF_R16F = 5,
    RTF_G16R16F = 6,
    RTF_A16B16G16R16F = 7,
    RTF_R32F = 8,
    RTF_G32R32F = 9,
    RTF_A32B32G32R32F = 10,
    RTF_back_buffer = 12,
};

// Format numbers common to both runtimes.
enum FormatNumber : u32
{
    FMT_unknown = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_A8B8G8R8 = 32,
    FMT_R16F = 111,
    FMT_G16R16F = 112,
    FMT_A16B16G16R16F = 113,
    FMT_R32F = 114,
    FMT_G32R32F = 115,
    FMT_A32B32G32R32F = 116,
};

// Engine colour code (0-10) to the runtime's format; anything else FMT_unknown.
u32 toD3DFormat(s32 colorFormat);
// The runtime's format to the engine colour code; unlisted formats give 0.
s32 fromD3DFormat(u32 format);
// The format an image texture of engine colour code `colorFormat` is created in.
u32 textureFormatFor(s32 colorFormat);
// Bytes per pixel of a 16- or 32-bit colour format, 3 for R8G8B8, 0 for any other.
u32 bytesPerPixel(u32 format);

// Mip-map box filters: one lower level from the upper one (2x2 blocks; a block past the upper
// level's edge repeats its last row or column).
void boxFilter32(const u8* upper, u32 upperWidth, u32 upperHeight, s32 upperPitch, u8* lower, u32 lowerWidth,
                 u32 lowerHeight, s32 lowerPitch);
// alphaBit: A1R5G5B5 when true, else R5G6B5.
void boxFilter16(const u8* upper, u32 upperWidth, u32 upperHeight, s32 upperPitch, u8* lower, u32 lowerWidth,
                 u32 lowerHeight, s32 lowerPitch, bool alphaBit);

// The Direct3D 8 driver's A1R5G5B5 filter: each 5-bit channel and the alpha bit are the four
// source values summed and divided by 4 (remainder dropped), without widening to 8 bits; the alpha
// bit stays set only when all four have it.
void boxFilter1555Truncated(const u8* upper, u32 upperWidth, u32 upperHeight, s32 upperPitch, u8* lower,
                            u32 lowerWidth, u32 lowerHeight, s32 lowerPitch);

// The texture size for an image or render target: powers of two unless any size is allowed,
// square unless non-square is allowed, each side capped to maxSize (0 = no cap).
void textureSizeFor(u32 width, u32 height, bool anySize, bool nonSquare, u32 maxSize, u32* outWidth,
                    u32* outHeight);
} // namespace d3d
