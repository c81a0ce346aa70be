/*
 * Tests CSoftwareImage::blit and copyTo: where pixels land after clipping to the source, the
 * destination and the clip rectangle, how pixels change between formats, and how the blend and
 * fill operations mix colours. makeImage builds a filled image, and numberedSource writes each
 * pixel's coordinates into its blue byte so that a test can trace where a pixel came from. blit
 * returns 1 when it drew and 0 when nothing was drawn or no routine exists for the pair of
 * formats.
 */
#include "engine/image/SoftwareImage.h"

#include "engine/core/Logger.h"

#include <gtest/gtest.h>

namespace
{

using F = ColorFormat;

// Creates an image with an empty content reference and fills every pixel with argb.
RefPtr<CSoftwareImage> makeImage(F format, u32 width, u32 height, u32 argb)
{
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
    image->fill(Color(argb));
    return image;
}

// Pixels of a 4 x 4 source that tell where they came from.
RefPtr<CSoftwareImage> numberedSource()
{
    auto image = makeImage(F::A8R8G8B8, 4, 4, 0);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            image->setPixel(x, y, Color(0xFF000000 | (y << 4) | x));
    return image;
}

TEST(Blitter, CopyToPositionWritesOnlyTheOverlap)
{
    auto source = makeImage(F::A8R8G8B8, 4, 4, 0xFF00FF00);
    auto destination = makeImage(F::A8R8G8B8, 4, 4, 0xFF000000);
    const Position2D<s32> position(2, 2);
    // The source's top-left goes to (2, 2), so only its top-left 2 x 2 pixels fit in the
    // destination.
    source->copyTo(destination.get(), &position);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(destination->getPixel(x, y).color, (x >= 2 && y >= 2) ? 0xFF00FF00u : 0xFF000000u);
}

TEST(Blitter, MissingRoutineReturnsZero)
{
    // The test lowers the logger threshold to 0 so the blit's message reaches the capture, and
    // sets it back to 1 afterwards.
    CLogger::getInstance()->setThreshold(0);
    CLogCapture capture;
    auto source = makeImage(F::A8R8G8B8, 2, 2, 0xFFFFFFFF);
    // No Copy routine exists from A8R8G8B8 to R5G6B5. blit returns 0, leaves the destination black
    // and logs the two formats by number. The pixel reads back opaque because R5G6B5 has no alpha.
    auto destination = makeImage(F::R5G6B5, 2, 2, 0);
    EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Copy, destination.get(), nullptr, nullptr, source.get(),
                                   nullptr, Color()),
              0);
    EXPECT_EQ(destination->getPixel(0, 0).color, 0xFF000000u);
    EXPECT_TRUE(capture.contains("Blit: blitter == 0, from 4, to 2"));
    CLogger::getInstance()->setThreshold(1);
    // A null destination also returns 0.
    EXPECT_EQ(
        CSoftwareImage::blit(BlitOperation::Copy, nullptr, nullptr, nullptr, source.get(), nullptr, Color()),
        0);
}

TEST(Blitter, ClipsSourceRectangleToTheSource)
{
    auto source = numberedSource();
    auto destination = makeImage(F::A8R8G8B8, 8, 8, 0);
    // Reaches two pixels past every side of the source: only the 4 x 4 source is read, and its pixels
    // land where the unclipped rectangle would have put them.
    const Recti sourceRect(-2, -2, 6, 6);
    EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Copy, destination.get(), nullptr, nullptr, source.get(),
                                   &sourceRect, Color()),
              1);
    // Source (0, 0) lands at (2, 2) and source (3, 3) at (5, 5). The ring around them, such as (1,
    // 1) and (6, 6), stays 0 because nothing outside the source is read.
    EXPECT_EQ(destination->getPixel(2, 2).color, 0xFF000000u);
    EXPECT_EQ(destination->getPixel(5, 5).color, 0xFF000033u);
    EXPECT_EQ(destination->getPixel(1, 1).color, 0u);
    EXPECT_EQ(destination->getPixel(6, 6).color, 0u);

    // A rectangle wholly outside the source clips to nothing, so blit returns 0.
    const Recti outside(10, 10, 20, 20);
    EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Copy, destination.get(), nullptr, nullptr, source.get(),
                                   &outside, Color()),
              0);
}

TEST(Blitter, ClipsDestinationClipToTheDestination)
{
    auto source = numberedSource();
    auto destination = makeImage(F::A8R8G8B8, 3, 3, 0);
    // The oversized clip is cut to the 3 x 3 destination. At position (-1, 1), source column 1
    // lands in destination column 0, so (0, 1) gets source (1, 0) = 0x01 and (2, 2) gets source
    // (3, 1) = 0x13, while row 0 stays empty.
    const Recti clip(-100, -100, 100, 100);
    const Position2D<s32> position(-1, 1);
    EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Copy, destination.get(), &clip, &position, source.get(),
                                   nullptr, Color()),
              1);
    EXPECT_EQ(destination->getPixel(0, 1).color, 0xFF000001u);
    EXPECT_EQ(destination->getPixel(2, 2).color, 0xFF000013u);
    EXPECT_EQ(destination->getPixel(0, 0).color, 0u);

    // A clip inside the destination limits the copy further.
    auto second = makeImage(F::A8R8G8B8, 4, 4, 0);
    // The clip's right and bottom edges are exclusive, so only (1, 1) is written. It gets source
    // (1, 1) = 0x11 because the source is placed at the origin.
    const Recti inner(1, 1, 2, 2);
    CSoftwareImage::blit(BlitOperation::Copy, second.get(), &inner, nullptr, source.get(), nullptr, Color());
    EXPECT_EQ(second->getPixel(1, 1).color, 0xFF000011u);
    EXPECT_EQ(second->getPixel(2, 2).color, 0u);

    // Far-off positions do not overflow.
    const Position2D<s32> far(0x7FFFFFF0, 0x7FFFFFF0);
    // Adding the 4-pixel size to this position would pass the s32 range; blit reports nothing
    // drawn.
    EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Copy, second.get(), nullptr, &far, source.get(), nullptr,
                                   Color()),
              0);
}

TEST(Blitter, ConversionsKeepTheirOwnBitRules)
{
    // Copy to R8G8B8 repeats the top bits of 5-bit channels.
    auto source = makeImage(F::A1R5G5B5, 1, 1, 0);
    source->getData()[0] = 0x21; // a0 r1 g1 b1
    source->getData()[1] = 0x04;
    auto rgb = makeImage(F::R8G8B8, 1, 1, 0);
    source->copyTo(rgb.get(), nullptr);
    // R8G8B8 stores red first: red 1 of 5 bits widens to 0x08, because (1 << 3) | (1 >> 2) = 0x08.
    EXPECT_EQ(rgb->getData()[0], 0x08);

    struct Case
    {
        F from;
        F to;
        u32 argb;
        u32 expected;
    };
    // Conversions to A1R5G5B5 keep only alpha's top bit, so 0x80 reads back as 0xFF. Formats
    // without alpha read back opaque. 16-bit and A4R4G4B4 values read back by shifting without
    // repeating bits: blue 0xFF in R5G6B5 becomes 0xF8, and nibble 0x8 becomes 0x80.
    const Case cases[] = {
        {F::A8R8G8B8, F::A1R5G5B5, 0x80FF0000, 0xFFFF0000},
        {F::R8G8B8, F::A1R5G5B5, 0x00FFFFFF, 0xFFFFFFFF},
        {F::R5G6B5, F::A1R5G5B5, 0xFF00FF00, 0xFF00FF00},
        {F::R8G8B8, F::R5G6B5, 0xFF0000FF, 0xFF0000F8},
        {F::A8R8G8B8, F::A4R4G4B4, 0x8899AABB, 0x8090A0B0},
        {F::A4R4G4B4, F::A8R8G8B8, 0x8899AABB, 0x8090A0B0},
        {F::R8G8B8, F::A8R8G8B8, 0x00123456, 0xFF123456},
        {F::A8R8G8B8, F::R8G8B8, 0x00123456, 0xFF123456},
    };
    for (const Case& c : cases)
    {
        // Two pixels wide, and the second is checked, so a routine that does not step per pixel
        // shows up.
        auto from = makeImage(c.from, 2, 1, c.argb);
        auto to = makeImage(c.to, 2, 1, 0);
        EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Copy, to.get(), nullptr, nullptr, from.get(), nullptr,
                                       Color()),
                  1);
        EXPECT_EQ(to->getPixel(1, 0).color, c.expected) << int(c.from) << " -> " << int(c.to);
    }
}

TEST(Blitter, BlendsAndFills)
{
    struct Case
    {
        BlitOperation operation;
        u32 source;      // source pixel, or the colour for fills
        u32 destination; // destination pixel before
        u32 color;       // tint
        u32 expected;
    };
    // Alpha 0 keeps the destination and alpha 0xFF replaces it. The tint multiplies the source, so
    // a tint with alpha 0 turns the source transparent and leaves the destination as it was.
    // FillBlend uses the same formula as CopyBlend, with the fill colour as its source.
    const Case cases[] = {
        {BlitOperation::CopyBlend, 0x00FFFFFF, 0xFF102030, 0, 0xFF102030},
        {BlitOperation::CopyBlend, 0xFFFFFFFF, 0xFF102030, 0, 0xFFFFFFFF},
        // a = 129: 0x10 + 129 * (0xFF - 0x10) / 256 = 0x88; alpha byte cleared.
        {BlitOperation::CopyBlend, 0x80FFFFFF, 0xFF101010, 0, 0x00888888},
        {BlitOperation::CopyBlendTinted, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0xFF000000},
        // Tinted to 0xFE7F7F7F, then blended with a = 255: 255 * 0x7F / 256 = 0x7E.
        {BlitOperation::CopyBlendTinted, 0xFF808080, 0xFF000000, 0xFFFFFFFF, 0x007E7E7E},
        {BlitOperation::FillBlend, 0x80FFFFFF, 0xFF101010, 0, 0x00888888},
    };
    for (const Case& c : cases)
    {
        auto destination = makeImage(F::A8R8G8B8, 1, 1, c.destination);
        if (c.operation == BlitOperation::FillBlend)
        {
            const Recti size(0, 0, 1, 1);
            CSoftwareImage::blit(c.operation, destination.get(), nullptr, nullptr, nullptr, &size,
                                 Color(c.source));
        }
        else
        {
            auto source = makeImage(F::A8R8G8B8, 1, 1, c.source);
            CSoftwareImage::blit(c.operation, destination.get(), nullptr, nullptr, source.get(), nullptr,
                                 Color(c.color));
        }
        EXPECT_EQ(destination->getPixel(0, 0).color, c.expected)
            << int(c.operation) << " " << std::hex << c.source;
    }
}

TEST(Blitter, SixteenBitBlendAndFills)
{
    // A1R5G5B5 CopyBlend: an opaque source pixel replaces the colour and keeps the destination's alpha bit.
    auto source = makeImage(F::A1R5G5B5, 3, 1, 0);
    source->setPixel(0, 0, Color(0xFFFF0000));
    // This source pixel has its alpha bit clear, so the destination's green stays.
    source->setPixel(1, 0, Color(0x000000FF));
    source->setPixel(2, 0, Color(0xFF0000FF));
    auto destination = makeImage(F::A1R5G5B5, 3, 1, 0xFF00FF00);
    CSoftwareImage::blit(BlitOperation::CopyBlend, destination.get(), nullptr, nullptr, source.get(), nullptr,
                         Color());
    EXPECT_EQ(destination->getPixel(0, 0).color, 0xFFFF0000u);
    EXPECT_EQ(destination->getPixel(1, 0).color, 0x0000FF00u);
    EXPECT_EQ(destination->getPixel(2, 0).color, 0xFF0000FFu);

    // Fills cover the rectangle the source rectangle sizes, at the position.
    auto filled = makeImage(F::A1R5G5B5, 4, 4, 0);
    // The 2 x 2 area placed at (1, 1) covers (1, 1) to (2, 2), so (3, 3) stays 0.
    const Recti area(0, 0, 2, 2);
    const Position2D<s32> at(1, 1);
    EXPECT_EQ(CSoftwareImage::blit(BlitOperation::Fill, filled.get(), nullptr, &at, nullptr, &area,
                                   Color(0xFFFFFFFF)),
              1);
    EXPECT_EQ(filled->getPixel(1, 1).color, 0xFFFFFFFFu);
    EXPECT_EQ(filled->getPixel(2, 2).color, 0xFFFFFFFFu);
    EXPECT_EQ(filled->getPixel(3, 3).color, 0u);
    // Without a rectangle a fill has no size.
    EXPECT_EQ(
        CSoftwareImage::blit(BlitOperation::Fill, filled.get(), nullptr, nullptr, nullptr, nullptr, Color()),
        0);
}

} // namespace
