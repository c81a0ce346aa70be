/*
 * Tests CAtlasTexture's frame-name helpers and the processor that turns a single image into a
 * whole-image atlas frame. splitFramePath cuts a path into base name, trailing frame number and
 * extension, and getFrameName rebuilds a path from them for another number. The processor test
 * loads a two-part image file with margins and checks that the frame's UVs, margins and image
 * texture come from it, and that a second load shares the frame.
 */
#include "engine/content/AtlasTexture.h"

#include "engine/content/ContentLoad.h"
#include "engine/content/ImageTexture.h"
#include "tests/support/ContentTestSupport.h"
#include "tests/support/ImageTestFixtures.h"
#include "tests/support/IoTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// One row of the split table: the input path and the expected base name, frame number (-1 when
// there is none) and extension.
struct NameCase
{
    const char16_t* path;
    const char16_t* baseName;
    s32 frameNumber;
    const char16_t* extension;
};

TEST(AtlasTexture, SplitsItsPathIntoBaseNameFrameNumberAndExtension)
{
    const NameCase cases[] = {
        {u"anim/walk0012.png", u"anim/walk", 12, u".png"},
        {u"anim/walk12345.png", u"anim/walk1", 2345, u".png"},
        {u"anim/run0007.png", u"anim/run", 7, u".png"},
        {u"ui/button.png", u"ui/button", -1, u".png"},
        {u"anim/run.png", u"anim/run", -1, u".png"},
        {u"frame7", u"", -1, u""},
        {u"7.png", u"", 7, u".png"},
        {u".png", u".", -1, u""},
        {u"", u"", -1, u""},
    };
    for (const NameCase& c : cases)
    {
        StringW base, extension;
        // Starting from 0 makes the -1 rows show that the split writes the number itself.
        s32 number = 0;
        CAtlasTexture::splitFramePath(StringW(c.path), base, number, extension);
        SCOPED_TRACE(U8(StringW(c.path)));
        EXPECT_TRUE(base == StringW(c.baseName));
        EXPECT_EQ(number, c.frameNumber);
        EXPECT_TRUE(extension == StringW(c.extension));
    }
}

TEST(AtlasTexture, FrameNamesAreZeroFilledToFourDigits)
{
    // Only the frame's own path matters here; the rectangle and margins are left empty.
    RefPtr<CAtlasTexture> frame(new CAtlasTexture(ContentRef(nullptr, StringW(u"anim/run0007.png")), nullptr,
                                                  Rectf(), Vector2(), Vector2()));
    // The number is zero-filled to four digits, and a longer number is written in full.
    EXPECT_TRUE(frame->getFrameName(5) == StringW(u"anim/run0005.png"));
    EXPECT_TRUE(frame->getFrameName(12345) == StringW(u"anim/run12345.png"));
}

TEST(AtlasTextureProcessor, WholeImageFrameCoversThePictureOfALargerTexture)
{
    ScratchFolder folder;
    QimgTrailer trailer;
    trailer.marginLeft = 3;
    trailer.marginTop = 4;
    trailer.marginRight = 5;
    trailer.marginBottom = 6;
    const std::string png = pngBytes(200, 100);
    // The qimg wraps the PNG with a trailer carrying the four margins.
    const Bytes qimg = makeQimg(Bytes(png.begin(), png.end()), {}, trailer);
    folder.write("sprites/tree.qimg", std::string(qimg.begin(), qimg.end()));
    ContentWorld world;

    // The ".png" name falls back to the two-part image of the same base name.
    RefPtr<CAtlasTexture> frame(
        loadContentAs<CAtlasTexture>(world.manager.get(), StringW(u"sprites/tree.png"), false));
    ASSERT_TRUE(frame);
    EXPECT_FLOAT_EQ(frame->getUV().left, 0.0f);
    EXPECT_FLOAT_EQ(frame->getUV().right, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(frame->getUV().bottom, 100.0f / 128.0f);
    // The trailer's left and top margins become the margin before, and right and bottom the margin
    // after.
    EXPECT_EQ(frame->getMarginBefore(), Vector2(3.0f, 4.0f));
    EXPECT_EQ(frame->getMarginAfter(), Vector2(5.0f, 6.0f));
    ASSERT_TRUE(frame->getImageTexture());
    EXPECT_EQ(frame->getImageTexture()->getMarginRight(), 5);
    // The frame's image texture keeps its decoded image, so image() is non-null.
    EXPECT_TRUE(frame->getImageTexture()->getKeepImage());
    EXPECT_NE(frame->getImageTexture()->image(), nullptr);

    // Shared: a second load hands out the same frame.
    RefPtr<CAtlasTexture> again(
        loadContentAs<CAtlasTexture>(world.manager.get(), StringW(u"sprites/tree.png"), false));
    EXPECT_EQ(again.get(), frame.get());
}

TEST(ImageTextureProcessor, MissingImageOrNoTexturesGiveNothing)
{
    ScratchFolder folder;
    folder.write("a.png", pngBytes(4, 4));
    {
        ContentWorld world;
        // A file that does not exist gives null rather than an empty texture.
        EXPECT_EQ(world.manager->load(ContentType::ImageTexture, StringW(u"missing.png"), false), nullptr);
    }
    // The null driver makes no textures, so no image texture either.
    RefPtr<IVideoDriver> nullDriver(CNullVideoDriver::create(CApplicationParams{}, nullptr));
    ContentWorld world(nullDriver.get());
    EXPECT_EQ(world.manager->load(ContentType::ImageTexture, StringW(u"a.png"), false), nullptr);
}

} // namespace
