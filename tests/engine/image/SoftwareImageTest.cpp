/*
 * Checks CSoftwareImage's pixel access in every ColorFormat, filling, copying into caller buffers
 * with and without scaling, converting construction, size limits and foreign memory. Raw 16-bit
 * words are written or read straight from the data with raw16 and setRaw16, bypassing conversion,
 * so the packing rules are checked separately from getPixel and setPixel. Expected values show
 * that narrow channels widen by shifting, not by repeating bits.
 */
#include "engine/image/SoftwareImage.h"

#include "engine/io/ContentTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using F = ColorFormat;

RefPtr<CSoftwareImage> makeImage(F format, u32 width, u32 height)
{
    return RefPtr<CSoftwareImage>(new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
}

// Reads the little-endian 16-bit word at (x, y), using the pitch so row padding is skipped.
u16 raw16(const CSoftwareImage* image, u32 x, u32 y)
{
    const u8* p = image->getData() + y * image->getPitch() + x * 2;
    return u16(p[0] | (p[1] << 8));
}

void setRaw16(CSoftwareImage* image, u32 x, u32 y, u16 value)
{
    u8* p = image->getData() + y * image->getPitch() + x * 2;
    p[0] = u8(value);
    p[1] = u8(value >> 8);
}

TEST(SoftwareImage, ReadsEachFormatAsArgb)
{
    struct Case
    {
        F format;
        u16 stored;
        u32 argb;
    };
    // Traces: in 0x0421 each 5-bit field is 1, which shifts up to 0x08 with the alpha bit clear;
    // R5G6B5 0xFFFF gives 0xF8, 0xFC, 0xF8; A4R4G4B4 0x1234 places each nibble high, giving
    // 0x10203040.
    const Case cases[] = {
        {F::A1R5G5B5, 0xFFFF, 0xFFFFFFFF},
        {F::A1R5G5B5, 0x0421, 0x00080808},
        {F::R5G6B5, 0xFFFF, 0xFFF8FCF8},
        {F::A4R4G4B4, 0x1234, 0x10203040},
    };
    for (const Case& c : cases)
    {
        auto image = makeImage(c.format, 1, 1);
        setRaw16(image.get(), 0, 0, c.stored);
        EXPECT_EQ(image->getPixel(0, 0).color, c.argb) << std::hex << c.stored;
    }
    auto rgb = makeImage(F::R8G8B8, 1, 1);
    rgb->getData()[0] = 0x12;
    rgb->getData()[1] = 0x34;
    rgb->getData()[2] = 0x56;
    EXPECT_EQ(rgb->getPixel(0, 0).color, 0xFF123456u);
}

TEST(SoftwareImage, StoresArgbInEachFormat)
{
    struct Case
    {
        F format;
        u32 argb;
        u16 stored;
    };
    // Packing takes high bits: alpha 0x80 sets the A1 bit but 0x7F clears it; 0x8899AABB keeps the
    // nibbles 8, 9, A, B; R5G6B5 drops alpha, so magenta is 0xF800 | 0x001F.
    const Case cases[] = {
        {F::A1R5G5B5, 0x80FF0000, 0xFC00},
        {F::A1R5G5B5, 0x7FFF0000, 0x7C00},
        {F::A4R4G4B4, 0x8899AABB, 0x89AB},
        {F::R5G6B5, 0x00FF00FF, 0xF81F},
    };
    for (const Case& c : cases)
    {
        auto image = makeImage(c.format, 2, 1);
        image->setPixel(1, 0, Color(c.argb));
        EXPECT_EQ(raw16(image.get(), 1, 0), c.stored) << std::hex << c.argb;
    }
}

TEST(SoftwareImage, PixelAccessOutsideDoesNothing)
{
    auto image = makeImage(F::A8R8G8B8, 2, 2);
    image->fill(Color(0x11223344));
    // x equal to the width or y equal to the height is outside: the write is ignored and a read
    // returns 0.
    image->setPixel(2, 0, Color(0xFFFFFFFF));
    image->setPixel(0, 2, Color(0xFFFFFFFF));
    EXPECT_EQ(image->getPixel(2, 0).color, 0u);
    EXPECT_EQ(image->getPixel(1, 1).color, 0x11223344u);
}

TEST(SoftwareImage, FillsEveryPixelOfEveryFormat)
{
    for (F format : {F::A1R5G5B5, F::A4R4G4B4, F::R5G6B5, F::R8G8B8, F::A8R8G8B8})
    {
        auto image = makeImage(format, 3, 1);
        image->fill(Color(0xFFFFFFFF));
        for (u32 x = 0; x < 3; ++x)
            EXPECT_GE(image->getPixel(x, 0).color >> 24, 0xF0u) << int(format);
        image->fill(Color(0x80000000));
        EXPECT_EQ(image->getPixel(2, 0).color & 0x00FFFFFF, 0u) << int(format);
    }
}

TEST(SoftwareImage, CopyToBufferNeedsRoomForTheImage)
{
    auto image = makeImage(F::A8R8G8B8, 2, 2);
    image->fill(Color(0xFF102030));
    std::vector<u32> small(1, 0xDEADBEEF);
    // A 1 x 2 target is smaller than the 2 x 2 image, so nothing is written.
    image->copyToBuffer(small.data(), 1, 2, F::A8R8G8B8);
    EXPECT_EQ(small[0], 0xDEADBEEF);

    // A larger target: only the image's area changes; conversion on the way.
    std::vector<u8> target(3 * 3 * 3, 0xAA);
    // The 3 x 3 R8G8B8 target has a 9-byte pitch: bytes 0 to 5 are the two converted pixels of row
    // 0, byte 6 the untouched third, byte 9 the start of row 1.
    image->copyToBuffer(target.data(), 3, 3, F::R8G8B8);
    EXPECT_EQ(target[0], 0x10);
    EXPECT_EQ(target[5], 0x30);
    EXPECT_EQ(target[6], 0xAA);  // third pixel of row 0
    EXPECT_EQ(target[9], 0x10);  // row 1
    EXPECT_EQ(target[18], 0xAA); // row 2 untouched

    // Same format with a wider pitch copies row by row.
    std::vector<u32> wide(2 * 4, 0);
    // A 16-byte pitch is four u32 per row, so row 1 starts at index 4 and indices 2 and 3 are
    // padding that stays 0.
    image->copyToBuffer(wide.data(), 2, 2, F::A8R8G8B8, 16);
    EXPECT_EQ(wide[0], 0xFF102030u);
    EXPECT_EQ(wide[4], 0xFF102030u);
    EXPECT_EQ(wide[2], 0u);
}

TEST(SoftwareImage, CopyToBufferScalingTakesNearestPixels)
{
    auto image = makeImage(F::A8R8G8B8, 4, 4);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            image->setPixel(x, y, Color(0xFF000000 | (y << 8) | x));
    std::vector<u32> target(4, 0);
    // Halving takes every second pixel from the origin: (0, 0), (2, 0), (0, 2) and (2, 2).
    image->copyToBufferScaling(target.data(), 2, 2, F::A8R8G8B8);
    EXPECT_EQ(target[0], 0xFF000000u);
    EXPECT_EQ(target[1], 0xFF000002u);
    EXPECT_EQ(target[2], 0xFF000200u);
    EXPECT_EQ(target[3], 0xFF000202u);

    // Upscaling never reads past the image.
    std::vector<u32> big(7 * 9, 0);
    image->copyToBufferScaling(big.data(), 7, 9, F::A8R8G8B8);
    // The last of 7 x 9 target pixels maps to source (3, 3), the image's last pixel.
    EXPECT_EQ(big[7 * 9 - 1], 0xFF000303u);

    // Same size, wider pitch: the rest of each row is cleared.
    std::vector<u32> padded(4 * 5, 0x55555555);
    // A 20-byte pitch is five u32 per row: index 4 is row 0's padding, cleared to 0, and index 5
    // is pixel (0, 1).
    image->copyToBufferScaling(padded.data(), 4, 4, F::A8R8G8B8, 20);
    EXPECT_EQ(padded[4], 0u);
    EXPECT_EQ(padded[5], 0xFF000100u);
}

TEST(SoftwareImage, ConvertingCopyCoversPairsWithoutABlitRoutine)
{
    auto source = makeImage(F::A8R8G8B8, 2, 1);
    source->setImageFlag(1);
    source->setMargins(1, 2, 3, 4);
    source->setPixel(0, 0, Color(0xFFFF0000));
    source->setPixel(1, 0, Color(0x800000FF));
    // No Copy routine exists from A8R8G8B8 to R5G6B5: the pixels are still converted.
    RefPtr<CSoftwareImage> copy(new CSoftwareImage(ContentRef(), F::R5G6B5, source.get()));
    ASSERT_TRUE(copy->getData());
    EXPECT_EQ(raw16(copy.get(), 0, 0), 0xF800);
    EXPECT_EQ(raw16(copy.get(), 1, 0), 0x001F);
    EXPECT_EQ(copy->getImageFlag(), 1);
    EXPECT_EQ(copy->getMarginLeft(), 0);

    RefPtr<CSoftwareImage> none(
        new CSoftwareImage(ContentRef(), F::R8G8B8, static_cast<CSoftwareImage*>(nullptr)));
    EXPECT_EQ(none->getWidth(), 0u);
    EXPECT_EQ(none->getData(), nullptr);
}

TEST(SoftwareImage, RefusesSizesPastTheLimits)
{
    // An image past the limits is left with no data and zero width instead of failing.
    auto huge = makeImage(F::R8G8B8, 65535, 65535);
    EXPECT_EQ(huge->getData(), nullptr);
    EXPECT_EQ(huge->getWidth(), 0u);
    EXPECT_FALSE(CSoftwareImage::isSizeAllowed(CSoftwareImage::MaxDimension + 1, 1, F::A8R8G8B8));
    EXPECT_TRUE(CSoftwareImage::isSizeAllowed(4096, 4096, F::A8R8G8B8));
    // 4096 squared is allowed but 16384 squared is not, so a total-size limit applies below the
    // per-side MaxDimension.
    EXPECT_FALSE(CSoftwareImage::isSizeAllowed(16384, 16384, F::A8R8G8B8));

    // A refused foreign block is still freed (the sanitizer build checks the leak).
    u8* block = new u8[16];
    RefPtr<CSoftwareImage> refused(
        new CSoftwareImage(ContentRef(), F::A8R8G8B8, Dimension2D<u32>(70000, 1), block, true, true));
    EXPECT_EQ(refused->getData(), nullptr);
}

TEST(SoftwareImage, ForeignMemoryIsUsedOrCopied)
{
    u32 pixels[2] = {0xFF000001, 0xFF000002};
    // The fourth argument decides whether the given memory is used directly or copied; the fifth,
    // set in the refused case above, is the one paired with freeing it.
    RefPtr<CSoftwareImage> borrowed(
        new CSoftwareImage(ContentRef(), F::A8R8G8B8, Dimension2D<u32>(2, 1), pixels, true, false));
    EXPECT_EQ(borrowed->getData(), reinterpret_cast<u8*>(pixels));
    RefPtr<CSoftwareImage> copied(
        new CSoftwareImage(ContentRef(), F::A8R8G8B8, Dimension2D<u32>(2, 1), pixels, false, false));
    EXPECT_NE(copied->getData(), reinterpret_cast<u8*>(pixels));
    EXPECT_EQ(copied->getPixel(1, 0).color, 0xFF000002u);
    EXPECT_EQ(copied->getContentType(), ContentType::Image);
    // Every image reports the Image content type and shared sharing.
    EXPECT_EQ(copied->getFlags(), ContentSharing::Shared);
}

} // namespace
