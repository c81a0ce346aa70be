// Colour formats of software images and textures, and the per-format constants.
#pragma once

#include "engine/core/Types.h"

// The numeric values are stored in files (".qimg" trailers) and passed to drivers: keep them.
enum class ColorFormat : s32
{
    A1R5G5B5 = 0,
    A4R4G4B4 = 1,
    R5G6B5 = 2,
    R8G8B8 = 3,
    A8R8G8B8 = 4,
};

constexpr bool isValidColorFormat(s32 value)
{
    return value >= 0 && value <= 4;
}

// 16 for the 16-bit formats, 24 for R8G8B8, 32 for A8R8G8B8, 0 for anything else.
constexpr u32 getBitsPerPixelFromFormat(ColorFormat format)
{
    switch (format)
    {
    case ColorFormat::A1R5G5B5:
    case ColorFormat::A4R4G4B4:
    case ColorFormat::R5G6B5:
        return 16;
    case ColorFormat::R8G8B8:
        return 24;
    case ColorFormat::A8R8G8B8:
        return 32;
    }
    return 0;
}

constexpr u32 getBytesPerPixelFromFormat(ColorFormat format)
{
    return getBitsPerPixelFromFormat(format) / 8;
}

struct ColorMasks
{
    u32 red;
    u32 green;
    u32 blue;
    u32 alpha;
};

constexpr ColorMasks getColorMasks(ColorFormat format)
{
    switch (format)
    {
    case ColorFormat::A1R5G5B5:
        return {0x7C00, 0x3E0, 0x1F, 0x8000};
    case ColorFormat::A4R4G4B4:
        return {0xF00, 0xF0, 0xF, 0xF000};
    case ColorFormat::R5G6B5:
        return {0xF800, 0x7E0, 0x1F, 0};
    case ColorFormat::R8G8B8:
        return {0xFF0000, 0xFF00, 0xFF, 0};
    case ColorFormat::A8R8G8B8:
        return {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    }
    return {0, 0, 0, 0};
}
