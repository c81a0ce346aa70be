/*
 * Tests the JPEG loader and writer. Decoding gives R8G8B8 images near the encoded colours. The
 * content test accepts the JFIF tag in either byte order but not Exif, and the extension test
 * accepts only "jpg". Malformed files give no image and always log an error. The writer output is
 * checked by size, by decoding it back, and by the results it reports for unsupported formats and
 * for files too small to hold it.
 */
#include "engine/image/JpegImageLoader.h"

#include "engine/core/Logger.h"
#include "engine/image/JpegImageWriter.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/MemoryReadFile.h"
#include "tests/support/ImageTestFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

RefPtr<CSoftwareImage> decodeJpeg(const Bytes& bytes, const char* name = "t.jpg")
{
    RefPtr<IReadFile> file(openBytes(bytes, name));
    return RefPtr<CSoftwareImage>(decodeJpegImage(file.get(), ContentRef()));
}

// Compares the four bytes of two colours separately and allows each to differ by tolerance, which
// covers the loss of JPEG compression.
bool near(u32 a, u32 b, u32 tolerance = 3)
{
    for (u32 shift = 0; shift < 32; shift += 8)
    {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        if (std::abs(x - y) > int(tolerance))
            return false;
    }
    return true;
}

// Patches only the first FF C0 marker, or returns the bytes unchanged if there is none. After the
// marker come a 2-byte length and a precision byte, then height and width big-endian at offsets 5
// to 8; the bound i + 9 keeps offset 8 inside the buffer.
Bytes sofPatched(Bytes jpeg, u16 width, u16 height)
{
    // Find the baseline frame header and rewrite its size.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 5] = u8(height >> 8);
            jpeg[i + 6] = u8(height);
            jpeg[i + 7] = u8(width >> 8);
            jpeg[i + 8] = u8(width);
            break;
        }
    return jpeg;
}

TEST(JpegImageLoader, DecodesJfifToRgb)
{
    auto image = decodeJpeg(flatJpeg(16, 8, 200, 40, 90));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFormat(), ColorFormat::R8G8B8);
    EXPECT_EQ(image->getWidth(), 16u);
    EXPECT_EQ(image->getHeight(), 8u);
    // 200, 40 and 90 are 0xC8, 0x28 and 0x5A; checking the last pixel shows that the whole 16 x 8
    // image was decoded.
    EXPECT_TRUE(near(image->getPixel(15, 7).color, 0xFFC8285A)) << std::hex << image->getPixel(15, 7).color;

    // Sixteen samples for 4 x 4 pixels is one channel per pixel, which decodes to equal red, green
    // and blue.
    Bytes greySamples(4 * 4, 0x80);
    auto grey = decodeJpeg(encodeJpeg(4, 4, greySamples, 100, true));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(near(grey->getPixel(0, 0).color, 0xFF808080));
}

TEST(JpegImageLoader, ContentTestTakesJfifEitherWay)
{
    CJpegImageLoader loader;
    Bytes jfif = flatJpeg(2, 2, 1, 2, 3);
    RefPtr<IReadFile> file(openBytes(jfif, "a"));
    EXPECT_TRUE(loader.isALoadableFileFormat(file.get()));
    Bytes reversed = jfif;
    // "FIFJ" is the tag in reversed byte order, which is still accepted.
    std::copy_n("FIFJ", 4, reversed.begin() + 6);
    RefPtr<IReadFile> second(openBytes(reversed, "b"));
    EXPECT_TRUE(loader.isALoadableFileFormat(second.get()));
    Bytes exif = jfif;
    std::copy_n("Exif", 4, exif.begin() + 6);
    RefPtr<IReadFile> third(openBytes(exif, "c"));
    EXPECT_FALSE(loader.isALoadableFileFormat(third.get()));
    EXPECT_TRUE(loader.isALoadableFileExtension(StringW("jpg")));
    // The loader's extension test takes "jpg" only; "jpeg" files reach it through the content
    // test.
    EXPECT_FALSE(loader.isALoadableFileExtension(StringW("jpeg")));
}

TEST(JpegImageLoader, HostileFilesFailCleanly)
{
    const Bytes good = flatJpeg(16, 16, 10, 20, 30);
    Bytes gradient;
    // Three varied bytes per pixel give detailed data, so the file cut at three quarters ends
    // inside image data.
    for (u32 i = 0; i < 64 * 64; ++i)
        gradient.insert(gradient.end(), {u8(i), u8(i / 64 * 4), u8(i * 7)});
    const Bytes detailed = encodeJpeg(64, 64, gradient, 90);
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool decodes;
    };
    const Case cases[] = {
        // A legal header of 65535 x 65535 would need 12 GiB: refused before anything is allocated.
        {"huge", sofPatched(good, 65535, 65535), false},
        {"zero width", sofPatched(good, 0, 16), false},
        {"not a jpeg", Bytes(64, 0x42), false},
        {"empty", Bytes(), false},
        // Cut short: the missing end is supplied as an end marker, the rest decodes as far as it goes,
        // and libjpeg's warning reaches the log.
        {"truncated", Bytes(detailed.begin(), detailed.begin() + detailed.size() * 3 / 4), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture capture;
        auto image = decodeJpeg(c.bytes, c.name);
        EXPECT_EQ(bool(image), c.decodes);
        // Every case, including the truncated one that still decodes, must log an error line.
        EXPECT_TRUE(capture.contains("ERR: ")) << capture.getText();
    }
}

// Fills the image with opaque pseudo-random colours from a fixed-seed linear congruential step, so
// every call with the same size gives the same pixels.
RefPtr<CSoftwareImage> noise(u32 width, u32 height, ColorFormat format)
{
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
    u32 state = 12345;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
        {
            state = state * 1103515245u + 12345u;
            image->setPixel(x, y, Color(0xFF000000 | (state >> 8)));
        }
    return image;
}

// The memory file starts with room for 4096 bytes. After writing, it is rewound and its whole size
// is read back; ok receives the writer's own result.
Bytes writeToMemory(const CSoftwareImage* image, s32 quality, bool* ok)
{
    RefPtr<CMemoryFile> file(new CMemoryFile(StringW("out.jpg"), 4096));
    *ok = CJpegImageWriter().writeImage(file.get(), image, quality);
    Bytes out(size_t(file->getSize()));
    file->seek(0);
    file->read(out.data(), s32(out.size()));
    return out;
}

TEST(JpegImageWriter, OutputLargerThanTheRawImageStillFits)
{
    // A small image's headers alone outgrow its width x height x 3 raw bytes: the destination grows.
    for (const auto& [width, height] : {std::pair<u32, u32>{1, 1}, {8, 8}, {64, 64}})
    {
        auto image = noise(width, height, ColorFormat::A8R8G8B8);
        bool ok = false;
        const Bytes jpeg = writeToMemory(image.get(), 100, &ok);
        ASSERT_TRUE(ok);
        if (width < 64)
        {
            // Only the smaller sizes are checked against the raw size, since at 64 x 64 the raw
            // data (12288 bytes) need not be smaller.
            EXPECT_GT(jpeg.size(), size_t(width) * height * 3);
        }
        auto back = decodeJpeg(jpeg);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getWidth(), width);
    }
}

TEST(JpegImageWriter, QualityZeroMeansSeventyFive)
{
    auto image = noise(32, 32, ColorFormat::R5G6B5);
    bool ok0 = false, ok75 = false, ok100 = false;
    // Quality 0 must produce output byte-identical to 75, while 100 produces different output.
    const Bytes q0 = writeToMemory(image.get(), 0, &ok0);
    const Bytes q75 = writeToMemory(image.get(), 75, &ok75);
    const Bytes q100 = writeToMemory(image.get(), 100, &ok100);
    EXPECT_TRUE(ok0 && ok75 && ok100);
    EXPECT_EQ(q0, q75);
    EXPECT_NE(q0, q100);
}

TEST(JpegImageWriter, RefusesWhatItCannotWrite)
{
    bool ok = true;
    // A4R4G4B4 is a format the writer refuses.
    writeToMemory(noise(4, 4, ColorFormat::A4R4G4B4).get(), 90, &ok);
    EXPECT_FALSE(ok);

    // A file that takes fewer bytes than were made reports failure.
    auto image = noise(16, 16, ColorFormat::R8G8B8);
    // A 100-byte file is too small for a JPEG of 16 x 16 noise, so the writer must report failure.
    u8* block = new u8[100];
    RefPtr<IWriteFile> small(
        static_cast<IWriteFile*>(new CMemoryReadFile(block, 100, StringW("x.jpg"), true)));
    EXPECT_FALSE(CJpegImageWriter().writeImage(small.get(), image.get(), 90));

    CJpegImageWriter writer;
    // The writer checks the extension of a full path, ignores case, and takes both "jpeg" and
    // "jpg", unlike the loader's extension test.
    EXPECT_TRUE(writer.isAWriteableFileExtension(StringW("shot.jpeg")));
    EXPECT_TRUE(writer.isAWriteableFileExtension(StringW("dir/SHOT.JPG")));
    EXPECT_FALSE(writer.isAWriteableFileExtension(StringW("shot.png")));
}

} // namespace
