/*
 * Tests convertColor on every ordered pair of the five pixel formats, starting from one sample
 * pixel per format and comparing raw bytes in memory order. A guard byte after three converted
 * pixels checks that the loop steps by the right pixel size and writes no further. Further tests
 * check bits per pixel, colour masks, and that bad arguments leave the output untouched.
 */
#include "engine/image/ColorConverter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using F = ColorFormat;

// One sample pixel per format, as bytes in memory.
std::vector<u8> sample(F format)
{
    // Multi-byte pixels are little-endian: the A1R5G5B5 bytes 0x47 0xC5 form 0xC547, which splits
    // into 1, 10001, 01010 and 00111.
    switch (format)
    {
    case F::A1R5G5B5:
        return {0x47, 0xC5}; // a1 r17 g10 b7
    case F::A4R4G4B4:
        return {0xBC, 0x9A};
    case F::R5G6B5:
        return {0x47, 0x8D}; // r17 g42 b7
    case F::R8G8B8:
        return {0x12, 0x9A, 0xF7};
    case F::A8R8G8B8:
        return {0xF7, 0x9A, 0x12, 0x7F};
    }
    // Formats outside the switch get an empty sample.
    return {};
}

// expected holds one converted pixel's bytes. For example, A1R5G5B5 r17 g10 b7 shifted left by 3
// gives R8G8B8 0x88 0x50 0x38. Repeating the top bits instead gives 0x8C, 0x52 and 0x39, which
// appear in blue-first order in the A8R8G8B8 row.
struct ConversionCase
{
    F from;
    F to;
    std::vector<u8> expected;
};

// Every pair of the five formats. The 16-bit to R8G8B8 paths shift without repeating bits, reading to
// A8R8G8B8 repeats them; the A4R4G4B4 pairs go through A8R8G8B8.
const ConversionCase conversionCases[] = {
    {F::A1R5G5B5, F::A1R5G5B5, {0x47, 0xC5}},
    {F::A1R5G5B5, F::A4R4G4B4, {0x53, 0xF8}},
    {F::A1R5G5B5, F::R5G6B5, {0x87, 0x8A}},
    {F::A1R5G5B5, F::R8G8B8, {0x88, 0x50, 0x38}},
    {F::A1R5G5B5, F::A8R8G8B8, {0x39, 0x52, 0x8C, 0xFF}},
    {F::A4R4G4B4, F::A1R5G5B5, {0xD8, 0xD2}},
    {F::A4R4G4B4, F::A4R4G4B4, {0xBC, 0x9A}},
    {F::A4R4G4B4, F::R5G6B5, {0x98, 0xA5}},
    {F::A4R4G4B4, F::R8G8B8, {0xA0, 0xB0, 0xC0}},
    {F::A4R4G4B4, F::A8R8G8B8, {0xC0, 0xB0, 0xA0, 0x90}},
    {F::R5G6B5, F::A1R5G5B5, {0xA7, 0xC6}},
    {F::R5G6B5, F::A4R4G4B4, {0xA3, 0xF8}},
    {F::R5G6B5, F::R5G6B5, {0x47, 0x8D}},
    {F::R5G6B5, F::R8G8B8, {0x88, 0xA8, 0x38}},
    {F::R5G6B5, F::A8R8G8B8, {0x38, 0xA8, 0x88, 0xFF}},
    {F::R8G8B8, F::A1R5G5B5, {0x7E, 0x8A}},
    {F::R8G8B8, F::A4R4G4B4, {0x9F, 0xF1}},
    {F::R8G8B8, F::R5G6B5, {0xDE, 0x14}},
    {F::R8G8B8, F::R8G8B8, {0x12, 0x9A, 0xF7}},
    {F::R8G8B8, F::A8R8G8B8, {0xF7, 0x9A, 0x12, 0xFF}},
    {F::A8R8G8B8, F::A1R5G5B5, {0x7E, 0x0A}},
    {F::A8R8G8B8, F::A4R4G4B4, {0x9F, 0x71}},
    {F::A8R8G8B8, F::R5G6B5, {0xDE, 0x14}},
    {F::A8R8G8B8, F::R8G8B8, {0x12, 0x9A, 0xF7}},
    {F::A8R8G8B8, F::A8R8G8B8, {0xF7, 0x9A, 0x12, 0x7F}},
};

TEST(ColorConverter, ConvertsEveryPairOfFormats)
{
    for (const ConversionCase& c : conversionCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        const std::vector<u8> source = sample(c.from);
        // Three pixels, so that the loops step correctly; a guard byte catches overruns.
        std::vector<u8> run;
        for (int i = 0; i < 3; ++i)
            run.insert(run.end(), source.begin(), source.end());
        // The output holds three pixels plus one guard byte, all preset to 0xEE.
        std::vector<u8> out(c.expected.size() * 3 + 1, 0xEE);
        // The arguments are source bytes, source format, pixel count, destination bytes and
        // destination format.
        convertColor(run.data(), c.from, 3, out.data(), c.to);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::vector<u8>(out.begin() + i * c.expected.size(),
                                      out.begin() + (i + 1) * c.expected.size()),
                      c.expected);
        EXPECT_EQ(out.back(), 0xEE);
    }
}

TEST(ColorConverter, BitsPerPixelAndMasks)
{
    EXPECT_EQ(getBitsPerPixelFromFormat(F::A1R5G5B5), 16u);
    EXPECT_EQ(getBitsPerPixelFromFormat(F::R8G8B8), 24u);
    EXPECT_EQ(getBitsPerPixelFromFormat(F::A8R8G8B8), 32u);
    // 7 is none of the five formats and gets 0 bits.
    EXPECT_EQ(getBitsPerPixelFromFormat(ColorFormat(7)), 0u);
    // R5G6B5 green takes bits 5 to 10, and A1R5G5B5 alpha is the top bit of 16.
    EXPECT_EQ(getColorMasks(F::R5G6B5).green, 0x7E0u);
    EXPECT_EQ(getColorMasks(F::A1R5G5B5).alpha, 0x8000u);
}

TEST(ColorConverter, NothingForBadArguments)
{
    u8 out[4] = {1, 2, 3, 4};
    const u8 in[4] = {9, 9, 9, 9};
    // An unknown source format, a count of zero and a null input each write nothing, so out keeps
    // 1 and 4.
    convertColor(in, ColorFormat(9), 1, out, F::A8R8G8B8);
    convertColor(in, F::A8R8G8B8, 0, out, F::R8G8B8);
    convertColor(nullptr, F::A8R8G8B8, 1, out, F::R8G8B8);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
}

} // namespace
