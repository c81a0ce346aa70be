/*
 * Tests how CImageCodecRegistry picks a codec. Loading tries the loader that the file name's
 * extension selects, then falls back to each loader's content test. A loaded image keeps the name
 * it was opened under as its source path, and writing picks a writer by extension. load wraps a
 * byte buffer as a named read file and passes the same name on as the image's content reference.
 */
#include "engine/image/ImageCodecRegistry.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/io/MemoryFile.h"
#include "tests/support/ImageTestFixtures.h"

#include <gtest/gtest.h>
#include <png.h>

namespace
{

RefPtr<CSoftwareImage> load(const CImageCodecRegistry& registry, const Bytes& bytes, const char* name)
{
    RefPtr<IReadFile> file(openBytes(bytes, name));
    // The content reference carries the file name, so a test can compare it with the image's
    // source path.
    return RefPtr<CSoftwareImage>(registry.loadImage(file.get(), ContentRef(nullptr, StringW(name))));
}

TEST(ImageCodecRegistry, FindsTheLoaderByExtensionThenByContent)
{
    CImageCodecRegistry registry;
    const Bytes png = encodePng({1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}});
    const Bytes jpeg = flatJpeg(2, 2, 0, 0, 0);
    Bytes exif = jpeg;
    // Bytes 6 to 9 hold the JPEG's JFIF tag; with "Exif" there, the JPEG content test rejects the
    // file, so it loads only when the extension chooses the JPEG loader.
    std::copy_n("Exif", 4, exif.begin() + 6);

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool loads;
    };
    // "photo.jpeg" relies on content because the JPEG loader does not accept the extension "jpeg".
    // The Exif bytes under ".bin" match no extension and no content test.
    const Case cases[] = {
        {"a.png", png, true},           {"A.PNG", png, true},
        {"x.dat", png, true}, // second pass, by signature
        {"x.jpg", png, true}, // the JPEG loader fails, the PNG content test takes it
        {"photo.jpg", jpeg, true},      {"photo.jpeg", jpeg, true}, // only through the JFIF test
        {"photo.jpg", exif, true},                                  // by extension
        {"photo.bin", exif, false},                                 // neither
        {"folder.png/file", png, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Failed attempts by some loaders log errors; capturing them keeps the test output quiet.
        CLogCapture quiet;
        auto image = load(registry, c.bytes, c.name);
        EXPECT_EQ(bool(image), c.loads);
        if (image)
        {
            EXPECT_EQ(image->getSource().getPath(), StringW(c.name));
        }
    }
}

TEST(ImageCodecRegistry, ShortPngFallsThroughEveryContentTest)
{
    CImageCodecRegistry registry;
    CLogCapture capture;
    // Five bytes are too short for any loader. The PNG loader, chosen by extension, logs its read
    // error, and no content test takes the file.
    EXPECT_FALSE(load(registry, Bytes(5, 0x89), "a.png"));
    EXPECT_TRUE(capture.contains("ERR: Can't read png file: a.png"));
}

TEST(ImageCodecRegistry, WritesByExtension)
{
    CImageCodecRegistry registry;
    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(4, 4)));
    image->fill(Color(0xFF336699));
    // Names in both cases and with both JPEG extensions must find a writer. The loop then rewinds
    // the file and loads the image back by its own name.
    for (const char* name : {"SHOT.PNG", "shot.jpeg", "shot.jpg"})
    {
        RefPtr<CMemoryFile> file(new CMemoryFile(StringW(name), 1024));
        EXPECT_TRUE(registry.writeImage(image.get(), file.get(), nullptr)) << name;
        file->seek(0);
        RefPtr<CSoftwareImage> back(registry.loadImage(file.get(), ContentRef()));
        ASSERT_TRUE(back) << name;
        EXPECT_EQ(back->getWidth(), 4u);
    }
    RefPtr<CMemoryFile> other(new CMemoryFile(StringW("shot.bmp"), 1024));
    // There is no writer for ".bmp", and a null image or a null file is refused.
    EXPECT_FALSE(registry.writeImage(image.get(), other.get(), nullptr));
    EXPECT_FALSE(registry.writeImage(nullptr, other.get(), nullptr));
    EXPECT_FALSE(registry.loadImage(nullptr, ContentRef()));
}

TEST(ImageCodecRegistry, NullQualityMeansOneHundred)
{
    CImageCodecRegistry registry;
    RefPtr<CSoftwareImage> image(
        new CSoftwareImage(ContentRef(), ColorFormat::R8G8B8, Dimension2D<u32>(16, 16)));
    for (u32 i = 0; i < 16; ++i)
        image->setPixel(i, i, Color(0xFFFFFFFF));
    // Returns the size of the JPEG written with the given quality pointer; the diagonal white line
    // gives the encoder detail whose size depends on quality.
    auto write = [&](const s32* quality)
    {
        RefPtr<CMemoryFile> file(new CMemoryFile(StringW("q.jpg"), 1024));
        registry.writeImage(image.get(), file.get(), quality);
        return file->getSize();
    };
    const s32 hundred = 100, fifty = 50;
    // A null quality produces the same size as 100 and a different size from 50.
    EXPECT_EQ(write(nullptr), write(&hundred));
    EXPECT_NE(write(nullptr), write(&fifty));
}

} // namespace
