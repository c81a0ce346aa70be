/*
 * Covers PNG decoding into R8G8B8 or A8R8G8B8 and PNG writing from every colour format. Fixtures
 * are encoded with encodePng, decoded through decodePngImage, and two pixels of each result are
 * compared as A8R8G8B8. Bad inputs must give null and log a message that starts as shown. The
 * writer tests write into a memory file, seek back to the start and decode the result, so decoding
 * and writing are checked together.
 */
#include "engine/image/PngImageLoader.h"

#include "engine/core/Logger.h"
#include "engine/image/PngImageWriter.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "engine/io/ReadFile.h"
#include "tests/support/ImageTestFixtures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

namespace
{

// The name given to openBytes is the one the loader puts into its "short" and "not a png"
// messages, which is why the bad-file cases pass their case name here.
RefPtr<CSoftwareImage> decodePng(const Bytes& bytes, const char* name = "t.png")
{
    RefPtr<IReadFile> file(openBytes(bytes, name));
    return RefPtr<CSoftwareImage>(decodePngImage(file.get(), ContentRef()));
}

// A fixture to encode, the format the decoder must choose, and the A8R8G8B8 colours expected at
// the first two pixels of row 0.
struct PngCase
{
    const char* name;
    PngFixture fixture;
    ColorFormat format;
    u32 pixel00; // expected A8R8G8B8 of (0, 0)
    u32 pixel10; // expected A8R8G8B8 of (1, 0)
};

TEST(PngImageLoader, DecodesEveryKindToRgbOrBgra)
{
    // Worked values: the palette case has entry 0 red and entry 1 blue with alphas 0x80 and 0x20,
    // so index 1 gives 0x200000FF; the 2-bit byte 0x10 holds indices 0, 1, 0, giving red then
    // green; 16-bit samples keep their high byte, so 0x1234, 0x5678, 0x9ABC become 0x12569A; the 1
    // x 1 rgba16 image has no pixel (1, 0), which reads as 0.
    const PngCase cases[] = {
        {"rgba",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0xFF}},
         ColorFormat::A8R8G8B8,
         0x40102030,
         0xFFFF0080},
        {"rgb",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80}},
         ColorFormat::R8G8B8,
         0xFF102030,
         0xFFFF0080},
        // 4-bit grey: samples 0x3 and 0xF widen to 0x33 and 0xFF.
        {"grey4", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3F}}, ColorFormat::R8G8B8, 0xFF333333, 0xFFFFFFFF},
        {"greyAlpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0xC0, 0xFF}},
         ColorFormat::A8R8G8B8,
         0x80404040,
         0xFFC0C0C0},
        {"grey with tRNS",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0x41}, {}, {0x00, 0x40}},
         ColorFormat::A8R8G8B8,
         0x00404040,
         0xFF414141},
        {"palette with tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0x01, 0x00}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}, {0x80, 0x20}},
         ColorFormat::A8R8G8B8,
         0x200000FF,
         0x80FF0000},
        {"palette 2-bit",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x10}, {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF}},
         ColorFormat::R8G8B8,
         0xFFFF0000,
         0xFF00FF00},
        {"rgb16",
         {2,
          1,
          PNG_COLOR_TYPE_RGB,
          16,
          {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}},
         ColorFormat::R8G8B8,
         0xFF12569A,
         0xFFFF0080},
        {"rgba16",
         {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x80, 0x00}},
         ColorFormat::A8R8G8B8,
         0x8012569A,
         0},
    };
    for (const PngCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto image = decodePng(encodePng(c.fixture));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getFormat(), c.format);
        EXPECT_EQ(image->getWidth(), c.fixture.width);
        EXPECT_EQ(image->getPixel(0, 0).color, c.pixel00);
        EXPECT_EQ(image->getPixel(1, 0).color, c.pixel10);
    }
}

TEST(PngImageLoader, DecodesInterlacedImages)
{
    // Pixel i = y * 9 + x stores (i, 2i, 255 - i); (8, 8) is i = 80, giving 0x50, 0xA0, 0xAF, and
    // (3, 5) is i = 48, giving 0x30, 0x60, 0xCF.
    PngFixture f{9, 9, PNG_COLOR_TYPE_RGB, 8, {}};
    for (u32 i = 0; i < 81; ++i)
        f.rows.insert(f.rows.end(), {u8(i), u8(i * 2), u8(255 - i)});
    f.interlaced = true;
    auto image = decodePng(encodePng(f));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(8, 8).color, 0xFF50A0AFu);
    EXPECT_EQ(image->getPixel(3, 5).color, 0xFF3060CFu);
}

TEST(PngImageLoader, BadFilesGiveNullWithTheirMessage)
{
    const Bytes good = encodePng({2, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(12, 0x7F)});

    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Cutting the file in half makes libpng hit the end of data mid-stream.
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badCrc = good;
    badCrc[29] ^= 0xFF; // inside the IHDR chunk's CRC
    Bytes notPng = good;
    // Byte 1 lies inside the eight-byte PNG signature.
    notPng[1] = 'X';
    // IHDR claims 65535 x 65535 (its CRC patched to match): refused before any allocation.
    Bytes huge = good;
    // Bytes 16 to 23 are the big-endian IHDR width and height; the pattern 00 00 FF FF sets each
    // to 65535.
    for (int i = 16; i < 24; ++i)
        huge[i] = (i % 4 < 2) ? 0x00 : 0xFF;
    // The IHDR CRC covers its type and 13 data bytes, 17 bytes from offset 12, and sits at bytes
    // 29 to 32, so the header stays valid and only its size gets it refused.
    const uLong crc = crc32(crc32(0, nullptr, 0), huge.data() + 12, 17);
    huge[29] = u8(crc >> 24);
    huge[30] = u8(crc >> 16);
    huge[31] = u8(crc >> 8);
    huge[32] = u8(crc);

    // Only the prefixes are fixed: libpng's text follows "PNG FATAL ERROR: ", and the huge case is
    // only required to log some error.
    const Case cases[] = {
        {"short", Bytes(5, 0x89), "ERR: Can't read png file: short"},
        {"not a png", notPng, "ERR: Not really a png: not a png"},
        {"truncated", truncated, "ERR: PNG FATAL ERROR: "},
        {"bad crc", badCrc, "ERR: PNG FATAL ERROR: "},
        {"huge", huge, "ERR: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture capture;
        EXPECT_FALSE(decodePng(c.bytes, c.name));
        EXPECT_TRUE(capture.contains(c.message)) << capture.getText();
    }
}

TEST(PngImageWriter, RoundTripsEveryFormat)
{
    struct Case
    {
        ColorFormat format;
        u32 written;
        ColorFormat readFormat;
        u32 read;
    };
    // Values read back show the widening rules: the single alpha bit becomes 0xFF, a 4-bit 0xF
    // becomes 0xF0, and 6-bit green 0xFF becomes 0xFC; formats without alpha return as R8G8B8.
    const Case cases[] = {
        {ColorFormat::A1R5G5B5, 0x80FF0000, ColorFormat::A8R8G8B8, 0xFFFF0000},
        {ColorFormat::A4R4G4B4, 0x80FF8040, ColorFormat::A8R8G8B8, 0x80F08040},
        {ColorFormat::R5G6B5, 0xFF00FF00, ColorFormat::R8G8B8, 0xFF00FC00},
        {ColorFormat::R8G8B8, 0xFF123456, ColorFormat::R8G8B8, 0xFF123456},
        {ColorFormat::A8R8G8B8, 0x40123456, ColorFormat::A8R8G8B8, 0x40123456},
    };
    CPngImageWriter writer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        // The image is cleared to 0 so only the last pixel, (2, 1), carries the colour under test.
        RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), c.format, Dimension2D<u32>(3, 2)));
        image->fill(Color(0));
        image->setPixel(2, 1, Color(c.written));
        RefPtr<CMemoryFile> file(new CMemoryFile(StringW("out.png"), 64));
        ASSERT_TRUE(writer.writeImage(file.get(), image.get(), 0));
        // The write leaves the position at the end; decoding must start from byte 0.
        file->seek(0);
        RefPtr<CSoftwareImage> back(decodePngImage(file.get(), ContentRef()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getFormat(), c.readFormat);
        EXPECT_EQ(back->getPixel(2, 1).color, c.read);
    }
}

TEST(PngImageWriter, ReportsAFullFile)
{
    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(8, 8)));
    image->fill(Color(0xFF808080));
    // Twenty bytes cannot hold an 8 x 8 PNG, so the writer runs out of room, returns false and
    // logs libpng's write error.
    u8* block = new u8[20];
    RefPtr<IWriteFile> small(
        static_cast<IWriteFile*>(new CMemoryReadFile(block, 20, StringW("x.png"), true)));
    CLogCapture capture;
    EXPECT_FALSE(CPngImageWriter().writeImage(small.get(), image.get(), 0));
    EXPECT_TRUE(capture.contains("PNG FATAL ERROR: Write Error"));
}

} // namespace
