/*
 * Exercises the JPGA loader, which reads a colour JPEG and an alpha JPEG packed together by
 * makeJpga and returns one A8R8G8B8 image. Each test builds the bytes in memory, opens them
 * through loadJpga and checks the merged pixel values, refusal of malformed containers, the
 * warning when the two parts differ in size, and content and extension detection.
 */
#include "engine/image/JpgaImageLoader.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/ReadFile.h"
#include "tests/support/ImageTestFixtures.h"

#include <gtest/gtest.h>

namespace
{

// Names both the read file and the ContentRef "pic.jpga", so a test can check that the source path
// reaches the image; the RefPtr takes the returned pointer, which is null on failure.
RefPtr<CSoftwareImage> loadJpga(const Bytes& bytes)
{
    RefPtr<IReadFile> file(openBytes(bytes, "pic.jpga"));
    return RefPtr<CSoftwareImage>(
        CJpgaImageLoader().loadImage(file.get(), ContentRef(nullptr, StringW("pic.jpga"))));
}

TEST(JpgaImageLoader, MergesTheRedOfTheAlphaPart)
{
    auto image = loadJpga(makeJpga(flatJpeg(8, 8, 0, 0, 250), flatJpeg(8, 8, 0x80, 0x80, 0x80)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFormat(), ColorFormat::A8R8G8B8);
    EXPECT_EQ(image->getSource().getPath(), StringW("pic.jpga"));
    // The far corner (7, 7) is checked: its top byte comes from the alpha part's grey 0x80, its
    // low byte from the colour part's blue 250, with slack for JPEG rounding.
    const u32 pixel = image->getPixel(7, 7).color;
    EXPECT_NEAR(int(pixel >> 24), 0x80, 2);
    EXPECT_NEAR(int(pixel & 0xFF), 250, 4);
}

TEST(JpgaImageLoader, BrokenFilesGiveNull)
{
    const Bytes colour = flatJpeg(4, 4, 10, 20, 30);
    const Bytes alpha = flatJpeg(4, 4, 200, 200, 200);
    Bytes endPastFile = makeJpga(colour, alpha);
    // Per the case names, bytes 8 to 11 hold where the colour part ends; 0xFF in the low two bytes
    // moves that end past the file, while 4, 0, 0, 0 puts it inside the header.
    endPastFile[8] = 0xFF;
    endPastFile[9] = 0xFF;
    Bytes endInsideHeader = makeJpga(colour, alpha);
    endInsideHeader[8] = 4;
    endInsideHeader[9] = 0;
    endInsideHeader[10] = 0;
    endInsideHeader[11] = 0;

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"version 255", makeJpga(colour, alpha, 255)},
        {"short header", Bytes{'A', 'G', 'P', 'J', 0, 1}},
        {"colour end past the file", endPastFile},
        {"colour end inside the header", endInsideHeader},
        {"colour part broken", makeJpga(Bytes(40, 0x11), alpha)},
        {"alpha part broken", makeJpga(colour, Bytes(40, 0x11))},
        {"alpha part missing", makeJpga(colour, {})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture quiet;
        EXPECT_FALSE(loadJpga(c.bytes));
    }
}

TEST(JpgaImageLoader, AlphaOfAnotherSizeIsIgnored)
{
    CLogCapture capture;
    auto image = loadJpga(makeJpga(flatJpeg(8, 8, 0, 0, 250), flatJpeg(2, 2, 0, 0, 0)));
    ASSERT_TRUE(image);
    // A 2 x 2 alpha part against an 8 x 8 colour part is dropped, so the pixel stays fully opaque
    // and only a warning is logged.
    EXPECT_EQ(image->getPixel(7, 7).color >> 24, 0xFFu);
    EXPECT_TRUE(capture.contains("WRN: Alpha part size differs from the colour part"));
}

TEST(JpgaImageLoader, ContentTestAndExtension)
{
    CJpgaImageLoader loader;
    RefPtr<IReadFile> file(openBytes(makeJpga(flatJpeg(1, 1, 0, 0, 0), flatJpeg(1, 1, 0, 0, 0)), "x"));
    EXPECT_TRUE(loader.isALoadableFileFormat(file.get()));
    // Four bytes that merely spell the extension are too short for the content test.
    RefPtr<IReadFile> other(openBytes({'J', 'P', 'G', 'A'}, "y"));
    EXPECT_FALSE(loader.isALoadableFileFormat(other.get()));
    EXPECT_TRUE(loader.isALoadableFileExtension(StringW("jpga")));
}

} // namespace
