// A 40 x 20 image that a device taking only power-of-two textures pads into a 64 x 32 texture, and
// how many of its pixels a draw put in their place. Both drivers' image draw tests use it, after
// their runtime's header.
#pragma once

#include "TestWindow.h"

#include "engine/image/SoftwareImage.h"

#include <cstdlib>
#include <vector>

namespace d3dtest
{
constexpr u32 kPaddedWidth = 40;
constexpr u32 kPaddedHeight = 20;

// Red rises along x, green along y: a texel from the wrong place or from the padding shows.
inline u32 paddedTexel(f32 x, f32 y)
{
    return (u32(6.0f * x + 10.0f) << 16) | (u32(10.0f * y + 20.0f) << 8) | 0x80u;
}

// Device caps (either runtime's) edited to take only power-of-two textures, not necessarily square.
template <typename Caps>
void takePowersOfTwoOnly(Caps& caps)
{
    caps.TextureCaps = (caps.TextureCaps & ~DWORD(D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) |
                       D3DPTEXTURECAPS_POW2;
}

// The caller owns it.
inline CSoftwareImage* paddedImage()
{
    auto* image =
        new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(kPaddedWidth, kPaddedHeight));
    for (u32 y = 0; y < kPaddedHeight; ++y)
        for (u32 x = 0; x < kPaddedWidth; ++x)
            image->setPixel(x, y, Color(0xFF000000u | paddedTexel(f32(x), f32(y))));
    return image;
}

// The pixels of a back buffer kWidth wide (RGB in the low 24 bits) that show the image drawn one to
// one with its upper-left corner at (left, top), within 2 per channel. betweenTexels: a draw
// without the half-texel offset samples each pixel between a texel and the one before it, so a
// pixel shows their average and the first row and column also take in what lies before the image.
inline u32 pixelsInPlace(const std::vector<u32>& pixels, int left, int top, bool betweenTexels)
{
    u32 count = 0;
    for (u32 y = 0; y < kPaddedHeight; ++y)
        for (u32 x = 0; x < kPaddedWidth; ++x)
        {
            const size_t at = size_t(top + int(y)) * kWidth + size_t(left + int(x));
            if (at >= pixels.size())
                continue;
            const u32 pixel = pixels[at] & 0xFFFFFF;
            if (betweenTexels && (x == 0 || y == 0))
            {
                count += pixel != 0;
                continue;
            }
            const f32 offset = betweenTexels ? 0.5f : 0.0f;
            const u32 expected = paddedTexel(f32(x) - offset, f32(y) - offset);
            bool close = true;
            for (int shift = 0; shift < 24; shift += 8)
                close = close && std::abs(int((pixel >> shift) & 255) - int((expected >> shift) & 255)) <= 2;
            count += close;
        }
    return count;
}
} // namespace d3dtest
