// Conversion of pixels between the colour formats, one pixel or whole runs.
#pragma once

#include "engine/core/Types.h"
#include "engine/image/ColorFormat.h"

#include <cstring>

// Converts count pixels. The pairs follow the engine's own rules: the 16-bit to 24-bit paths shift
// without repeating the top bits, while reading to A8R8G8B8 repeats them (see pixelToArgb).
void convertColor(const void* source, ColorFormat sourceFormat, s32 count, void* destination,
                  ColorFormat destinationFormat);

inline u16 loadPixel16(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void storePixel16(u8* p, u16 v)
{
    std::memcpy(p, &v, 2);
}

inline u32 loadPixel32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void storePixel32(u8* p, u32 v)
{
    std::memcpy(p, &v, 4);
}

// Widens a 5-bit channel to 8 bits by repeating its top bits.
inline u32 widen5(u32 x)
{
    return (x << 3) | (x >> 2);
}

inline u32 a1r5g5b5ToArgb(u16 p)
{
    const u32 a = (p & 0x8000) ? 0xFF000000u : 0u;
    return a | (widen5((p >> 10) & 0x1F) << 16) | (widen5((p >> 5) & 0x1F) << 8) | widen5(p & 0x1F);
}

inline u32 a4r4g4b4ToArgb(u16 p)
{
    return (u32(p & 0xF000) << 16) | (u32(p & 0x0F00) << 12) | (u32(p & 0x00F0) << 8) |
           (u32(p & 0x000F) << 4);
}

inline u32 r5g6b5ToArgb(u16 p)
{
    return 0xFF000000u | (u32((p >> 11) & 0x1F) << 19) | (u32((p >> 5) & 0x3F) << 10) | (u32(p & 0x1F) << 3);
}

inline u16 argbToA1r5g5b5(u32 c)
{
    return u16(((c >> 31) << 15) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
}

inline u16 argbToA4r4g4b4(u32 c)
{
    return u16(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F));
}

inline u16 argbToR5g6b5(u32 c)
{
    return u16(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

// One pixel of the given format read as A8R8G8B8.
inline u32 pixelToArgb(const u8* p, ColorFormat format)
{
    switch (format)
    {
    case ColorFormat::A1R5G5B5:
        return a1r5g5b5ToArgb(loadPixel16(p));
    case ColorFormat::A4R4G4B4:
        return a4r4g4b4ToArgb(loadPixel16(p));
    case ColorFormat::R5G6B5:
        return r5g6b5ToArgb(loadPixel16(p));
    case ColorFormat::R8G8B8:
        return 0xFF000000u | (u32(p[0]) << 16) | (u32(p[1]) << 8) | p[2];
    case ColorFormat::A8R8G8B8:
        return loadPixel32(p);
    }
    return 0;
}

// An A8R8G8B8 colour stored as one pixel of the given format.
inline void argbToPixel(u32 c, u8* p, ColorFormat format)
{
    switch (format)
    {
    case ColorFormat::A1R5G5B5:
        storePixel16(p, argbToA1r5g5b5(c));
        return;
    case ColorFormat::A4R4G4B4:
        storePixel16(p, argbToA4r4g4b4(c));
        return;
    case ColorFormat::R5G6B5:
        storePixel16(p, argbToR5g6b5(c));
        return;
    case ColorFormat::R8G8B8:
        p[0] = u8(c >> 16);
        p[1] = u8(c >> 8);
        p[2] = u8(c);
        return;
    case ColorFormat::A8R8G8B8:
        storePixel32(p, c);
        return;
    }
}
