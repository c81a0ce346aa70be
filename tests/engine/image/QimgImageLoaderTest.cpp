/*
 * Tests the QIMG loader, whose files hold a colour part, an optional alpha part and a 32-byte
 * trailer built by makeQimg from a QimgTrailer. The trailer picks each part's encoding (1 raw, 2
 * PNG, 3 JPEG, as the cases use them), the wanted ColorFormat by number, the version and the
 * margins. Tests check that each encoding decodes, that the version decides whether margins load,
 * when and how the alpha part is merged, how short raw data and corrupt trailers are handled, and
 * the content test.
 */
#include "engine/image/QimgImageLoader.h"

#include "engine/core/Logger.h"
#include "engine/image/JpegImageLoader.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"
#include "tests/support/ImageTestFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

namespace
{

// Both the file and the ContentRef are named "sprite.qimg", so the source path can be checked on
// the result.
RefPtr<CSoftwareImage> loadQimg(const Bytes& bytes)
{
    RefPtr<IReadFile> file(openBytes(bytes, "sprite.qimg"));
    return RefPtr<CSoftwareImage>(
        CQimgImageLoader().loadImage(file.get(), ContentRef(nullptr, StringW("sprite.qimg"))));
}

// A 2 x 2 RGB PNG: red, green / blue, white.
Bytes colourPng()
{
    return encodePng({2, 2, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}});
}

// A 2 x 2 grey PNG used as an alpha part: grey expands to RGB, so its red sample is the alpha.
Bytes alphaPng(u32 width = 2, u32 height = 2)
{
    Bytes rows;
    for (u32 i = 0; i < width * height; ++i)
        rows.push_back(u8(0x10 * (i + 1)));
    return encodePng({width, height, PNG_COLOR_TYPE_GRAY, 8, rows});
}

TEST(QimgImageLoader, EachColourEncodingLoads)
{
    // Pixel i holds bytes (i, 0x00, 0xFF), which read as red i, green 0, blue 0xFF, so (1, 0) is
    // 0xFF0100FF.
    Bytes raw;
    for (u32 i = 0; i < 4; ++i)
        raw.insert(raw.end(), {u8(i), 0x00, 0xFF}); // R8G8B8 rows
    struct Case
    {
        const char* name;
        Bytes colour;
        u8 encoding;
        u16 format;
        u32 pixel10;
        u32 tolerance;
    };
    // Format numbers are ColorFormat values: 2 is R5G6B5, 3 R8G8B8 and 4 A8R8G8B8, so green 0xFF
    // comes back as 0xFC in R5G6B5, and the JPEG case allows 4 per channel.
    const Case cases[] = {
        {"raw", rawPart(2, 2, raw), 1, 3, 0xFF0100FF, 0},
        {"png", colourPng(), 2, 3, 0xFF00FF00, 0},
        {"png to A8R8G8B8", colourPng(), 2, 4, 0xFF00FF00, 0},
        {"png to R5G6B5", colourPng(), 2, 2, 0xFF00FC00, 0},
        {"jpeg", flatJpeg(2, 2, 0, 0, 250), 3, 3, 0xFF0000FA, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QimgTrailer trailer;
        trailer.colourEncoding = c.encoding;
        trailer.format = c.format;
        auto image = loadQimg(makeQimg(c.colour, {}, trailer));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getFormat(), ColorFormat(c.format));
        EXPECT_EQ(image->getWidth(), 2u);
        EXPECT_EQ(image->getSource().getPath(), StringW("sprite.qimg"));
        const u32 pixel = image->getPixel(1, 0).color;
        // Each byte is compared on its own so the tolerance applies per channel, not to the packed
        // value.
        for (u32 shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((c.pixel10 >> shift) & 0xFF), int(c.tolerance));
    }
}

TEST(QimgImageLoader, VersionDecidesTheMargins)
{
    struct Case
    {
        u16 version;
        bool loads;
        s32 left;
    };
    // Version 0x102 loads without margins, 0x103 loads them, 0x104 is refused; in both loading
    // versions the flag reads 1 although the trailer holds 7.
    const Case cases[] = {{0x102, true, 0}, {0x103, true, 3}, {0x104, false, 0}};
    for (const Case& c : cases)
    {
        QimgTrailer trailer;
        trailer.version = c.version;
        trailer.marginLeft = 3;
        trailer.marginTop = 4;
        trailer.marginRight = 5;
        trailer.marginBottom = 6;
        trailer.imageFlag = 7;
        auto image = loadQimg(makeQimg(colourPng(), {}, trailer));
        ASSERT_EQ(bool(image), c.loads) << std::hex << c.version;
        if (!image)
            continue;
        EXPECT_EQ(image->getMarginLeft(), c.left);
        EXPECT_EQ(image->getMarginBottom(), c.left ? 6 : 0);
        EXPECT_EQ(image->getImageFlag(), 1);
    }
}

TEST(QimgImageLoader, TooShortOrEmptyColourGivesNull)
{
    // Thirty-one bytes are one short of the trailer alone.
    EXPECT_FALSE(loadQimg(Bytes(31, 0)));
    CLogCapture capture;
    QimgTrailer trailer;
    trailer.colourEncoding = 2;
    EXPECT_FALSE(loadQimg(makeQimg({}, {}, trailer)));
    // The decoder logs the inner part's name "rgb.qimg", not the container's name.
    EXPECT_TRUE(capture.contains("Can't read png file: rgb.qimg"));
}

TEST(QimgImageLoader, AlphaPartIsMergedIntoAlphaFormats)
{
    QimgTrailer trailer;
    trailer.alphaEncoding = 2;
    trailer.format = 4;
    auto image = loadQimg(makeQimg(colourPng(), alphaPng(), trailer));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFormat(), ColorFormat::A8R8G8B8);
    EXPECT_EQ(image->getPixel(0, 0).color, 0x10FF0000u);
    EXPECT_EQ(image->getPixel(1, 1).color, 0x40FFFFFFu);

    // A JPEG alpha part: the alpha bytes are the red samples of the decoded alpha image.
    const Bytes alphaJpeg = flatJpeg(2, 2, 0x90, 0x10, 0x10);
    trailer.alphaEncoding = 3;
    auto withJpeg = loadQimg(makeQimg(colourPng(), alphaJpeg, trailer));
    RefPtr<IReadFile> alphaFile(openBytes(alphaJpeg, "a.jpg"));
    RefPtr<CSoftwareImage> decodedAlpha(decodeJpegImage(alphaFile.get(), ContentRef()));
    ASSERT_TRUE(withJpeg && decodedAlpha);
    // Byte 3 is the first byte of pixel (1, 0) in the decoded R8G8B8 alpha image, which is that
    // pixel's red.
    EXPECT_EQ(withJpeg->getPixel(1, 0).color >> 24, u32(decodedAlpha->getData()[3]));

    // Raw alpha in A8R8G8B8: the first byte of each pixel (its blue) is taken.
    Bytes rawAlpha;
    for (u8 i = 0; i < 4; ++i)
        rawAlpha.insert(rawAlpha.end(), {u8(0xA0 + i), 0x00, 0x00, 0x00});
    trailer.alphaEncoding = 1;
    auto withRaw = loadQimg(makeQimg(colourPng(), rawPart(2, 2, rawAlpha), trailer));
    ASSERT_TRUE(withRaw);
    EXPECT_EQ(withRaw->getPixel(1, 1).color, 0xA3FFFFFFu);
}

TEST(QimgImageLoader, AlphaIsSkippedWhereTheFormatsSaySo)
{
    // Wanted R5G6B5: the alpha part is not even decoded (here it is garbage).
    QimgTrailer trailer;
    trailer.alphaEncoding = 2;
    // Format 2, R5G6B5, has no alpha, so the 10 garbage bytes are never decoded and loading still
    // succeeds.
    trailer.format = 2;
    auto noAlpha = loadQimg(makeQimg(colourPng(), Bytes(10, 0x55), trailer));
    ASSERT_TRUE(noAlpha);
    EXPECT_EQ(noAlpha->getFormat(), ColorFormat::R5G6B5);

    // Wanted A1R5G5B5 with a raw alpha part: that part is A1R5G5B5 too, so nothing is merged.
    trailer.format = 0;
    trailer.alphaEncoding = 1;
    // Eight zero bytes fill a 2 x 2 part of two bytes per pixel; the colour keeps its own set
    // alpha bit, so red reads fully opaque.
    auto sixteen = loadQimg(makeQimg(colourPng(), rawPart(2, 2, Bytes(8, 0x00)), trailer));
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->getFormat(), ColorFormat::A1R5G5B5);
    EXPECT_EQ(sixteen->getPixel(0, 0).color, 0xFFFF0000u);

    // An alpha part that does not decode leaves the colour image alone.
    trailer.format = 4;
    trailer.alphaEncoding = 2;
    CLogCapture quiet;
    auto broken = loadQimg(makeQimg(colourPng(), Bytes(10, 0x55), trailer));
    ASSERT_TRUE(broken);
    // The broken alpha part is dropped and the red pixel stays opaque.
    EXPECT_EQ(broken->getPixel(0, 0).color, 0xFFFF0000u);
}

TEST(QimgImageLoader, AlphaOfAnotherSizeIsIgnored)
{
    QimgTrailer trailer;
    trailer.alphaEncoding = 2;
    trailer.format = 4;
    // Smaller and larger alpha parts: merging over the colour's size would read past a small one.
    for (const auto& [width, height] : {std::pair<u32, u32>{1, 1}, {2, 1}, {3, 3}})
    {
        CLogCapture capture;
        auto image = loadQimg(makeQimg(colourPng(), alphaPng(width, height), trailer));
        ASSERT_TRUE(image);
        // White (1, 1) keeps full alpha because the mismatched alpha part is not merged.
        EXPECT_EQ(image->getPixel(1, 1).color, 0xFFFFFFFFu);
        EXPECT_TRUE(capture.contains("WRN: Alpha part size differs from the colour part"));
    }
}

TEST(QimgImageLoader, ShortRawPartsAreZeroFilledOrRefused)
{
    QimgTrailer trailer;
    trailer.colourEncoding = 1;
    trailer.format = 4;
    {
        CLogCapture capture;
        // 2 x 2 A8R8G8B8 needs 16 bytes; 6 arrive.
        auto image = loadQimg(makeQimg(rawPart(2, 2, {1, 2, 3, 4, 5, 6}), {}, trailer));
        ASSERT_TRUE(image);
        EXPECT_TRUE(capture.contains("WRN: rgb.qimg RAW data size mismatch!"));
        // Missing bytes read as zero: bytes 1, 2, 3, 4 form 0x04030201 little-endian, pixel (1, 0)
        // gets 5 and 6 followed by zeros, and (1, 1) is all zero.
        EXPECT_EQ(image->getPixel(0, 0).color, 0x04030201u);
        EXPECT_EQ(image->getPixel(1, 0).color, 0x00000605u);
        EXPECT_EQ(image->getPixel(1, 1).color, 0u);
    }
    CLogCapture quiet;
    // Not even the width and height.
    EXPECT_FALSE(loadQimg(makeQimg({1, 0, 0, 0, 1}, {}, trailer)));
    // A raw size past the limits.
    EXPECT_FALSE(loadQimg(makeQimg(rawPart(65535, 65535, {}), {}, trailer)));
}

TEST(QimgImageLoader, CorruptTrailersAreRefused)
{
    CLogCapture quiet;
    QimgTrailer trailer;
    // 9 is no valid format number.
    trailer.format = 9;
    EXPECT_FALSE(loadQimg(makeQimg(colourPng(), {}, trailer)));

    // colourSize reaching past the parts.
    Bytes bytes = makeQimg(colourPng(), {}, QimgTrailer());
    // The trailer is the last 32 bytes and its colour size field starts 16 bytes in; raising that
    // field's highest byte makes it reach far past the file.
    const size_t sizeField = bytes.size() - 32 + 16;
    bytes[sizeField + 3] = 0x7F;
    EXPECT_FALSE(loadQimg(bytes));

    trailer.format = 3;
    // An encoding number other than 1, 2 or 3 is refused.
    trailer.colourEncoding = 9;
    EXPECT_FALSE(loadQimg(makeQimg(colourPng(), {}, trailer)));
}

TEST(QimgImageLoader, ContentTestReadsTheTag)
{
    CQimgImageLoader loader;
    RefPtr<IReadFile> good(openBytes(makeQimg(colourPng(), {}, QimgTrailer()), "x"));
    EXPECT_TRUE(loader.isALoadableFileFormat(good.get()));
    // Three bytes are too few to hold the tag.
    RefPtr<IReadFile> tiny(openBytes({'G', 'M', 'I'}, "y"));
    EXPECT_FALSE(loader.isALoadableFileFormat(tiny.get()));
}

} // namespace
