/*
 * Converts between engine colour codes and the runtimes' format numbers, sizes textures and builds
 * mip levels by box filtering, for both Direct3D drivers. The conversions are table lookups or
 * switches with fallbacks for unlisted values. Each filter reads one 2x2 upper block per lower
 * pixel through a clamped addressing helper and averages each channel. The filters write through
 * the caller's pointers and pitches and allocate nothing.
 */
#include "engine/video/d3d/D3DFormats.h"

#include <cstring>

namespace d3d
{
u32 toD3DFormat(s32 colorFormat)
{
    // The table is indexed by engine colour code, so its order must follow those codes: 0-4 are
    // the image formats and 5-10 the floating-point render targets. RTF_back_buffer (12) falls
    // outside and gives FMT_unknown.
    static const u32 table[] = {FMT_A1R5G5B5, FMT_A4R4G4B4, FMT_R5G6B5,     FMT_R8G8B8,
                                FMT_A8R8G8B8, FMT_R16F,     FMT_G16R16F,    FMT_A16B16G16R16F,
                                FMT_R32F,     FMT_G32R32F,  FMT_A32B32G32R32F};
    if (colorFormat < 0 || colorFormat > 10)
        return FMT_unknown;
    return table[colorFormat];
}

s32 fromD3DFormat(u32 format)
{
    switch (format)
    {
    // The three 32-bit layouts all map to code 4. X1R5G5B5 and A1R5G5B5 are not listed and fall
    // through to 0, which is also A1R5G5B5's code.
    case FMT_R8G8B8:
        return 3;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A8B8G8R8:
        return 4;
    case FMT_R5G6B5:
        return 2;
    case FMT_A4R4G4B4:
        return 1;
    default:
        break;
    }
    // The float formats run consecutively from 111 to 116 in the same order as codes 5-10, so R16F
    // gives 5 and A32B32G32R32F gives 10.
    if (format >= FMT_R16F && format <= FMT_A32B32G32R32F)
        return s32(format - FMT_R16F) + 5;
    return 0;
}

u32 textureFormatFor(s32 colorFormat)
{
    // Only the five image codes keep their own format; float codes and anything else get A1R5G5B5.
    return colorFormat >= 0 && colorFormat <= 4 ? toD3DFormat(colorFormat) : FMT_A1R5G5B5;
}

u32 bytesPerPixel(u32 format)
{
    switch (format)
    {
    case FMT_R8G8B8:
        return 3;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A8B8G8R8:
        return 4;
    case FMT_R5G6B5:
    case FMT_X1R5G5B5:
    case FMT_A1R5G5B5:
    case FMT_A4R4G4B4:
        return 2;
    default:
        // Float formats also give 0 here.
        return 0;
    }
}

namespace
{
// The upper pixel for lower (x, y)'s block member (dx, dy), clamped to the upper level.
inline const u8* source(const u8* upper, u32 width, u32 height, s32 pitch, u32 x, u32 y, u32 bytes)
{
    // Clamping repeats the last column or row when an odd upper level leaves a block half past the
    // edge. For an upper width of 5, lower x 2 reads columns 4 and 5, and 5 is clamped to 4.
    if (x >= width)
        x = width - 1;
    if (y >= height)
        y = height - 1;
    return upper + s64(y) * pitch + s64(x) * bytes;
}

u32 read32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

u16 read16(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// A 16-bit pixel widened to 8-bit channels a, r, g, b.
void widen16(u16 v, bool alphaBit, u32 out[4])
{
    if (alphaBit)
    {
        u32 r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        // The 5-bit channels are widened by copying their top bits into the low bits, so 31
        // becomes 255 and 0 stays 0.
        out[0] = (v & 0x8000) ? 255 : 0;
        out[1] = (r << 3) | (r >> 2);
        out[2] = (g << 3) | (g >> 2);
        out[3] = (b << 3) | (b >> 2);
    }
    else
    {
        out[0] = 255;
        // R5G6B5 is only shifted, so a full 31 becomes 248; it has no alpha, so alpha reads 255.
        out[1] = ((v >> 11) & 0x1F) << 3;
        out[2] = ((v >> 5) & 0x3F) << 2;
        out[3] = (v & 0x1F) << 3;
    }
}
} // namespace

void boxFilter32(const u8* upper, u32 upperWidth, u32 upperHeight, s32 upperPitch, u8* lower, u32 lowerWidth,
                 u32 lowerHeight, s32 lowerPitch)
{
    for (u32 y = 0; y < lowerHeight; ++y)
        for (u32 x = 0; x < lowerWidth; ++x)
        {
            u32 sum[4] = {};
            for (u32 d = 0; d < 4; ++d)
            {
                // d walks the 2x2 block: bit 0 picks the column offset and bit 1 the row offset.
                u32 v = read32(source(upper, upperWidth, upperHeight, upperPitch, 2 * x + (d & 1), 2 * y + (d >> 1), 4));
                for (u32 c = 0; c < 4; ++c)
                    sum[c] += (v >> (8 * c)) & 0xFF;
            }
            u32 result = 0;
            for (u32 c = 0; c < 4; ++c)
                result |= (sum[c] >> 2) << (8 * c);
            std::memcpy(lower + s64(y) * lowerPitch + s64(x) * 4, &result, 4);
        }
}

void boxFilter16(const u8* upper, u32 upperWidth, u32 upperHeight, s32 upperPitch, u8* lower, u32 lowerWidth,
                 u32 lowerHeight, s32 lowerPitch, bool alphaBit)
{
    for (u32 y = 0; y < lowerHeight; ++y)
        for (u32 x = 0; x < lowerWidth; ++x)
        {
            u32 sum[4] = {};
            for (u32 d = 0; d < 4; ++d)
            {
                u32 channels[4];
                widen16(read16(source(upper, upperWidth, upperHeight, upperPitch, 2 * x + (d & 1), 2 * y + (d >> 1), 2)),
                        alphaBit, channels);
                for (u32 c = 0; c < 4; ++c)
                    sum[c] += channels[c];
            }
            u32 a = sum[0] >> 2, r = sum[1] >> 2, g = sum[2] >> 2, b = sum[3] >> 2;
            // Alpha is rebuilt from the averaged 0/255 values by testing bit 7. Three of four set
            // gives 191 and stays set; two give 127 and clear it.
            u16 result = alphaBit ? u16(((a & 0x80) << 8) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                                  : u16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            std::memcpy(lower + s64(y) * lowerPitch + s64(x) * 2, &result, 2);
        }
}

void boxFilter1555Truncated(const u8* upper, u32 upperWidth, u32 upperHeight, s32 upperPitch, u8* lower,
                            u32 lowerWidth, u32 lowerHeight, s32 lowerPitch)
{
    for (u32 y = 0; y < lowerHeight; ++y)
        for (u32 x = 0; x < lowerWidth; ++x)
        {
            u32 a = 0, r = 0, g = 0, b = 0;
            for (u32 d = 0; d < 4; ++d)
            {
                const u16 v =
                    read16(source(upper, upperWidth, upperHeight, upperPitch, 2 * x + (d & 1), 2 * y + (d >> 1), 2));
                a += v >> 15;
                r += (v >> 10) & 0x1F;
                g += (v >> 5) & 0x1F;
                b += v & 0x1F;
            }
            const u16 result = u16(((a / 4) << 15) | ((r / 4) << 10) | ((g / 4) << 5) | (b / 4));
            std::memcpy(lower + s64(y) * lowerPitch + s64(x) * 2, &result, 2);
        }
}

void textureSizeFor(u32 width, u32 height, bool anySize, bool nonSquare, u32 maxSize, u32* outWidth,
                    u32* outHeight)
{
    auto power = [](u32 v)
    {
        u32 p = 1;
        // The doubling stops at 2^31 so it cannot overflow: 300 becomes 512 and 0 becomes 1.
        while (p < v && p < 0x80000000u)
            p <<= 1;
        return p;
    };
    u32 w = anySize ? width : power(width);
    u32 h = anySize ? height : power(height);
    // Square textures take the larger side, so 512x128 becomes 512x512.
    if (!nonSquare)
        w = h = (w > h ? w : h);
    // The cap is applied after rounding, so a capped side equals maxSize even when that is not a
    // power of two.
    if (maxSize != 0)
    {
        if (w > maxSize)
            w = maxSize;
        if (h > maxSize)
            h = maxSize;
    }
    *outWidth = w;
    *outHeight = h;
}
} // namespace d3d
