// Textures in every colour format through upload, lock and unlock; power-of-two padding; render
// targets on frame-buffer objects and by copy; screenshots. The paths Mesa never takes run with
// their features switched off.
#include "tests/support/OpenGLTestWindow.h"

#include "engine/video/opengl/OpenGLTexture.h"

#include <cstring>
#include <vector>

namespace
{
// A pattern no two rows or columns of which are alike, so that a turned or shifted image shows.
RefPtr<CSoftwareImage> patternImage(u32 width, u32 height, ColorFormat format)
{
    // Red alternates between 255 and 215 with the parity of x + y. Green is 20x + 15, blue 30y +
    // 10 and alpha 200 − 10x, so pixel (5,4) is red 215, green 115, blue 130, alpha 150. All four
    // stay within a byte only while x ≤ 12 and y ≤ 8.
    RefPtr<CSoftwareImage> image(new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            image->setPixel(x, y, Color(255 - 40 * ((x + y) % 2), 20 * x + 15, 30 * y + 10, 200 - 10 * x));
    return image;
}

// Each test gets its own window and driver from gl.
class OpenGLTextureTest : public ::testing::Test
{
protected:
    // If the driver is missing, the ASSERT in SetUp stops the test before its body runs.
    void SetUp() override { ASSERT_NE(gl.driver, nullptr); }

    // Gives the image straight to the driver, without the CImageTexture that makeImageTexture
    // makes.
    RefPtr<ITexture> addTexture(CSoftwareImage* image)
    {
        return RefPtr<ITexture>(gl.driver->addTexture(image));
    }

    // Draws texture over the whole screen, v = 0 at the top, and reads the screen back.
    RefPtr<CSoftwareImage> drawFullScreen(CImageTexture* texture, const Rectf& uv = Rectf(0, 0, 1, 1))
    {
        // White vertices under MT_solid leave the texels unchanged on screen. The screenshot is
        // taken before endScene.
        gl.driver->beginScene(true, true, Color(0xFF000000));
        gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid, texture), Recti(0, 0, 96, 64),
                    Color(0xFFFFFFFF), uv);
        RefPtr<CSoftwareImage> shot = gl.screenshot();
        gl.driver->endScene();
        return shot;
    }

    COpenGLTestWindow gl;
};

// A read-only lock must hand back bytes identical to the source image, with the same pitch, for
// each of the five formats. The 6 × 5 size is not a power of two and is kept as it is.
TEST_F(OpenGLTextureTest, EveryColorFormatRoundTripsThroughLock)
{
    for (ColorFormat format : {ColorFormat::A1R5G5B5, ColorFormat::A4R4G4B4, ColorFormat::R5G6B5,
                               ColorFormat::R8G8B8, ColorFormat::A8R8G8B8})
    {
        RefPtr<CSoftwareImage> image = patternImage(6, 5, format);
        RefPtr<ITexture> texture = addTexture(image.get());
        ASSERT_TRUE(texture) << int(format);
        EXPECT_EQ(texture->getColorFormat(), format);
        EXPECT_EQ(texture->getSize(), Dimension2D<u32>(6, 5));
        const u8* pixels = static_cast<const u8*>(texture->lock(true));
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(texture->getPitch(), image->getPitch());
        // Compares the whole image, every row, not just the first.
        EXPECT_EQ(std::memcmp(pixels, image->getData(), size_t(image->getDataSize())), 0) << int(format);
        texture->unlock();
    }
}

// All three 16-bit formats draw 0xF08010. The tolerance of 16 covers the coarsest of them, four
// bits per channel.
TEST_F(OpenGLTextureTest, SixteenBitTexturesDrawTheirColours)
{
    // 5-6-5 needs the one format/type pair OpenGL accepts for it.
    for (ColorFormat format : {ColorFormat::R5G6B5, ColorFormat::A1R5G5B5, ColorFormat::A4R4G4B4})
    {
        RefPtr<CImageTexture> texture =
            gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFF08010), format).get());
        RefPtr<CSoftwareImage> shot = drawFullScreen(texture.get());
        // Within what four bits per channel keep.
        EXPECT_TRUE(colorNear(shot->getPixel(40, 30), Color(0xFFF08010), 16)) << int(format);
    }
}

// 8 texture rows over 64 screen rows make each row 8 pixels tall. Screen row 2 therefore shows
// texture row 0, and screen row 61 shows row 7.
TEST_F(OpenGLTextureTest, ATopRowWrittenThroughLockDrawsAtTheTop)
{
    RefPtr<CImageTexture> texture =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(8, 8, Color(0xFF0000FF)).get());
    ITexture* driverTexture = texture->getTexture();
    u32* pixels = static_cast<u32*>(driverTexture->lock());
    ASSERT_NE(pixels, nullptr);
    // Locked rows come in storage order: row 0 is the image's top row.
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    // Overwrites only texture row 0, eight pixels across.
    for (u32 x = 0; x < 8; ++x)
        pixels[x] = 0xFFFF0000u;
    driverTexture->unlock();

    RefPtr<CSoftwareImage> shot = drawFullScreen(texture.get());
    EXPECT_TRUE(colorNear(shot->getPixel(40, 2), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(40, 61), Color(0xFF0000FF)));

    // A second lock and unlock without changes keeps the picture the right way up.
    driverTexture->lock();
    // A lock and unlock with nothing written must upload the rows in the same order as before, not
    // turned over a second time.
    driverTexture->unlock();
    shot = drawFullScreen(texture.get());
    EXPECT_TRUE(colorNear(shot->getPixel(40, 2), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(40, 61), Color(0xFF0000FF)));
}

// Writes made through a read-only lock are not uploaded, so green still draws. A later writing
// lock uploads the locked buffer, which still holds the magenta from before, so magenta shows.
TEST_F(OpenGLTextureTest, AReadOnlyLockUploadsNothing)
{
    RefPtr<CImageTexture> texture =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFF00FF00)).get());
    ITexture* driverTexture = texture->getTexture();
    u32* pixels = static_cast<u32*>(driverTexture->lock(true));
    ASSERT_NE(pixels, nullptr);
    // 16 pixels fill the 4 × 4 texture.
    std::fill(pixels, pixels + 16, 0xFFFF00FFu);
    driverTexture->unlock();
    EXPECT_TRUE(colorNear(drawFullScreen(texture.get())->getPixel(40, 30), Color(0xFF00FF00)));

    // A writing lock afterwards uploads again.
    driverTexture->lock();
    driverTexture->unlock();
    EXPECT_TRUE(colorNear(drawFullScreen(texture.get())->getPixel(40, 30), Color(0xFFFF00FF)));
}

// With non-power-of-two textures off, 100 × 60 is padded to 128 × 64. The image fills the top-left
// corner and the padding is zero.
TEST_F(OpenGLTextureTest, WithoutNonPowerOfTwoSupportImagesArePadded)
{
    gl.driver->enableFeature(VF_texture_non_power_of_two, false);
    RefPtr<CSoftwareImage> image = COpenGLTestWindow::makeImage(100, 60, Color(0xFF336699));
    RefPtr<CImageTexture> texture = gl.makeImageTexture(image.get());
    ITexture* driverTexture = texture->getTexture();
    EXPECT_EQ(driverTexture->getSize(), Dimension2D<u32>(128, 64));
    EXPECT_EQ(driverTexture->getOriginalSize(), Dimension2D<u32>(100, 60));
    const u32* pixels = static_cast<const u32*>(driverTexture->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF336699u);
    // The last image pixel, row 59 and column 99. The checks after it are the first padding pixel
    // on that row and the first pixel of padding row 60.
    EXPECT_EQ(pixels[59 * 128 + 99], 0xFF336699u);
    EXPECT_EQ(pixels[59 * 128 + 100], 0u);
    EXPECT_EQ(pixels[60 * 128], 0u);
    driverTexture->unlock();

    // The immediate draws scale by the stored size: the whole image, and nothing of the padding.
    gl.driver->beginScene(true, true, Color(0xFFFF0000));
    // The 100 × 60 source placed at x = −50 covers screen columns 0 to 49 and rows 0 to 59. Pixel
    // (50,30) and row 60 keep the red clear colour.
    gl.driver->draw2DImage(driverTexture, Position2D<s32>(-50, 0), Recti(0, 0, 100, 60), nullptr,
                           Color(0xFFFFFFFF), false);
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(0, 0), Color(0xFF336699)));
    EXPECT_TRUE(colorNear(shot->getPixel(49, 59), Color(0xFF336699)));
    EXPECT_TRUE(colorNear(shot->getPixel(50, 30), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(10, 60), Color(0xFFFF0000)));
}

TEST_F(OpenGLTextureTest, CreationFlagsChooseFormatAndKeptImage)
{
    // With no alpha channel asked for, an A1R5G5B5 image becomes an R5G6B5 texture, and the image
    // is still kept.
    gl.driver->setTextureCreationFlag(TCF_no_alpha_channel, true);
    RefPtr<ITexture> opaque =
        addTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFFFFFFF), ColorFormat::A1R5G5B5).get());
    EXPECT_EQ(opaque->getColorFormat(), ColorFormat::R5G6B5);
    EXPECT_NE(opaque->getImage(), nullptr);
    gl.driver->setTextureCreationFlag(TCF_no_alpha_channel, false);

    // Dropping the image still leaves mip maps made.
    gl.driver->setTextureCreationFlag(TCF_drop_image, true);
    RefPtr<ITexture> dropped = addTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFFFFFFF)).get());
    EXPECT_EQ(dropped->getImage(), nullptr);
    EXPECT_TRUE(dropped->hasMipMaps());
    EXPECT_GT(gl.driver->getTextureMemoryUsed(), 0u);

    const u32 before = gl.driver->getTextureMemoryUsed();
    dropped.reset();
    // Releasing the texture frees 64 bytes, which is 4 × 4 texels at four bytes each, with nothing
    // counted for its mip levels.
    EXPECT_EQ(gl.driver->getTextureMemoryUsed(), before - 64);
}

// With automatic mip map updates off, the levels must be made by hand. A 64 × 64 texture drawn at
// 4 × 4 is shrunk 16 times, so trilinear filtering reads level 4, which is 4 × 4.
TEST_F(OpenGLTextureTest, MipMapsMadeByHandWhenTheContextMakesNone)
{
    gl.driver->enableFeature(VF_mip_map_auto_update, false);
    RefPtr<CImageTexture> texture =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(64, 64, Color(0xFF40C020)).get());
    ASSERT_TRUE(texture->getTexture()->hasMipMaps());
    // A 4 x 4 quad samples a small level: it must exist and hold the picture.
    Material material = COpenGLTestWindow::makeMaterial(MT_solid, texture.get());
    material.layers[0].trilinearFilter = true;
    gl.driver->beginScene(true, true, Color(0xFF000000));
    gl.drawQuad(material, Recti(0, 0, 4, 4), Color(0xFFFFFFFF));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(1, 1), Color(0xFF40C020)));
}

// Making and unlocking the red texture happens after the driver records green as bound on stage 0.
// The same material drawn again must still show green on the right half.
TEST_F(OpenGLTextureTest, ATextureMadeBetweenDrawsDoesNotReplaceTheBoundOne)
{
    RefPtr<CImageTexture> green =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFF00FF00)).get());
    const Material material = COpenGLTestWindow::makeMaterial(MT_solid, green.get());
    gl.driver->beginScene(true, true, Color(0xFF000000));
    gl.drawQuad(material, Recti(0, 0, 48, 64), Color(0xFFFFFFFF));
    // Made and unlocked after the stage record says green is bound; the same material follows.
    RefPtr<ITexture> red = addTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFFF0000)).get());
    red->lock();
    red->unlock();
    gl.drawQuad(material, Recti(48, 0, 96, 64), Color(0xFFFFFFFF));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(70, 30), Color(0xFF00FF00)));
}

// The blue texture may be made at the address red had, so a comparison by pointer alone would skip
// binding it. The last quad has no texture, so its green vertex colour must show unchanged.
TEST_F(OpenGLTextureTest, ADestroyedTextureLeavesNoStageBehind)
{
    RefPtr<CImageTexture> red =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFFFF0000)).get());
    gl.driver->beginScene(true, true, Color(0xFF000000));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid, red.get()), Recti(0, 0, 96, 64), Color(0xFFFFFFFF));
    red.reset();
    // A texture at the same address must be bound anew; an untextured quad must not sample.
    RefPtr<CImageTexture> blue =
        gl.makeImageTexture(COpenGLTestWindow::makeImage(4, 4, Color(0xFF0000FF)).get());
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid, blue.get()), Recti(0, 0, 48, 64),
                Color(0xFFFFFFFF));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid), Recti(48, 0, 96, 64), Color(0xFF00FF00));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(20, 30), Color(0xFF0000FF)));
    EXPECT_TRUE(colorNear(shot->getPixel(70, 30), Color(0xFF00FF00)));
}

// Render targets: drawn into, then read through lock (top row first) and drawn on screen.
class OpenGLRenderTargetTest : public OpenGLTextureTest, public ::testing::WithParamInterface<bool>
{
};

// The parameter picks frame-buffer objects (true) or copies from the screen (false). In copy mode
// MESA_pack_invert is switched off as well, so reading back goes the other way.
TEST_P(OpenGLRenderTargetTest, DrawnContentReadsBackTheRightWayUp)
{
    const bool frameBufferObjects = GetParam();
    gl.driver->enableFeature(VF_frame_buffer_object, frameBufferObjects);
    if (!frameBufferObjects)
        gl.driver->disableExtension(GLE_MESA_pack_invert);
    RefPtr<ITexture> target(
        gl.driver->addRenderTargetTexture(Dimension2D<u32>(32, 32), ColorFormat::A8R8G8B8));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isRenderTarget());
    EXPECT_EQ(target->isFrameBufferObject(), frameBufferObjects);
    // A render target has no mip maps even while the creation flag for mip maps stays on.
    EXPECT_FALSE(target->hasMipMaps());
    EXPECT_TRUE(gl.driver->getTextureCreationFlag(TCF_create_mip_maps));

    gl.driver->beginScene(true, true, Color(0xFF000000));
    // Clears the target to blue. A red quad over the top 8 of its 32 rows follows.
    ASSERT_TRUE(gl.driver->setRenderTarget(target.get(), true, true, Color(0xFF0000FF)));
    EXPECT_EQ(gl.driver->getCurrentRenderTargetSize(), Dimension2D<s32>(32, 32));
    // The top quarter red: the 2D projection follows the target's size.
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid), Recti(0, 0, 32, 8), Color(0xFFFF0000));
    // Going back to the screen returns the 2D size to the 96 × 64 window.
    ASSERT_TRUE(gl.driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, Color(0)));
    EXPECT_EQ(gl.driver->getCurrentRenderTargetSize(), Dimension2D<s32>(96, 64));
    gl.driver->endScene();

    // Locked rows come top first: row 2 lies in the red quarter and row 28 in the blue rest.
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(colorNear(Color(pixels[2 * 32 + 5]), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(Color(pixels[28 * 32 + 5]), Color(0xFF0000FF)));
    target->unlock();

    // On screen in 3D mode, where a texture matrix set on a render-target stage is the flip
    // matrix after it: red at the top again.
    RefPtr<CImageTexture> page(new CImageTexture(ContentRef(), StringW(u"target"), target.get()));
    Matrix4 ortho; // the 2D mode's projection, before the driver turns the x translation over
    ortho[0] = 2.0f / 96.0f;
    // The y scale and translation send y = 0 to +1, the top, and y = 64 to −1, the bottom.
    ortho[5] = -2.0f / 64.0f;
    ortho[12] = 1.0f;
    ortho[13] = 1.0f;
    gl.driver->setTransform(TS_projection, ortho);
    gl.driver->beginScene(true, true, Color(0xFF000000));
    gl.driver->setMaterial(COpenGLTestWindow::makeMaterial(MT_solid, page.get()));
    gl.driver->set3DRenderMode();
    gl.driver->setTransform(TS_texture_0, Matrix4());
    // Vertices at y = 0 take v = 0, so the target's top row should land at the top of the screen.
    const StandardVertex quad[4] = {{Vector3(0, 0, 0), Color(0xFFFFFFFF), Vector2(0, 0)},
                                    {Vector3(96, 0, 0), Color(0xFFFFFFFF), Vector2(1, 0)},
                                    {Vector3(96, 64, 0), Color(0xFFFFFFFF), Vector2(1, 1)},
                                    {Vector3(0, 64, 0), Color(0xFFFFFFFF), Vector2(0, 1)}};
    // The 2D renderer's quad indices split the four vertices into two triangles.
    gl.driver->drawVertexPrimitiveList(quad, 4, gl.driver->get2DRenderer()->getQuadIndices(), 2, VT_standard,
                                       IT_16bit, PT_triangles);
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(40, 4), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(40, 60), Color(0xFF0000FF)));

    // Upright in 2D too, where no texture matrix is set: through the quad batch, as an image, and
    // through the batch again after the image and after a plain texture on the stage.
    RefPtr<CSoftwareImage> halves = COpenGLTestWindow::makeImage(4, 4, Color(0xFF00FF00));
    for (u32 x = 0; x < 4; ++x)
        for (u32 y = 2; y < 4; ++y)
            halves->setPixel(x, y, Color(0xFFFFFFFF));
    RefPtr<CImageTexture> plain = gl.makeImageTexture(halves.get());
    gl.driver->beginScene(true, true, Color(0xFF000000));
    // Three draws share stage 0 in turn: the target through the quad batch, the target as an
    // image, and a plain texture. The target is then drawn again, to catch a flip left over from
    // the texture before it.
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid, page.get()), Recti(0, 0, 32, 32), Color(0xFFFFFFFF));
    gl.driver->draw2DImage(target.get(), Position2D<s32>(32, 0));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid, plain.get()), Recti(64, 0, 96, 16), Color(0xFFFFFFFF));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid, page.get()), Recti(64, 32, 96, 64), Color(0xFFFFFFFF));
    shot = gl.screenshot();
    gl.driver->endScene();
    // Both 32 × 32 copies of the target must show red at row 2 and blue at row 28.
    for (s32 left : {0, 32})
    {
        EXPECT_TRUE(colorNear(shot->getPixel(u32(left + 10), 2), Color(0xFFFF0000))) << left;
        EXPECT_TRUE(colorNear(shot->getPixel(u32(left + 10), 28), Color(0xFF0000FF))) << left;
    }
    // The plain texture is drawn 16 rows tall, so its halves meet at row 8: green above, white
    // below.
    EXPECT_TRUE(colorNear(shot->getPixel(74, 2), Color(0xFF00FF00)));
    EXPECT_TRUE(colorNear(shot->getPixel(74, 14), Color(0xFFFFFFFF)));
    // The target drawn after the plain texture starts at row 32, with red at its top and blue at
    // its bottom.
    EXPECT_TRUE(colorNear(shot->getPixel(74, 34), Color(0xFFFF0000)));
    EXPECT_TRUE(colorNear(shot->getPixel(74, 60), Color(0xFF0000FF)));
}

INSTANTIATE_TEST_SUITE_P(FrameBufferObjectsAndCopies, OpenGLRenderTargetTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "FrameBufferObject" : "Copy"); });

// Copied targets are sized to fit the 96 × 64 screen. 1024 × 1024 drops to 64 × 64 and stays a
// power of two, 70 × 50 fits as it is, and 200 × 50 is cut to 96 wide.
TEST_F(OpenGLTextureTest, CopiedRenderTargetsAreLimitedToTheScreen)
{
    gl.driver->enableFeature(VF_frame_buffer_object, false);
    const struct
    {
        Dimension2D<u32> requested;
        Dimension2D<u32> made;
    } cases[] = {
        {{1024, 1024}, {64, 64}}, // powers of two stay powers of two on a 96 x 64 screen
        {{70, 50}, {70, 50}},
        {{200, 50}, {96, 50}},
    };
    for (const auto& c : cases)
    {
        RefPtr<ITexture> target(gl.driver->addRenderTargetTexture(c.requested, ColorFormat::A8R8G8B8));
        ASSERT_TRUE(target);
        EXPECT_EQ(target->getSize(), c.made) << c.requested.width;
    }
}

// A 0 × 0 frame-buffer target cannot be completed: null is returned and both messages are logged.
// The screen stays the render target, so the clear colour is what is read back.
TEST_F(OpenGLTextureTest, AFrameBufferTargetThatCannotBeCompletedIsNotMade)
{
    CLogCapture log;
    EXPECT_EQ(gl.driver->addRenderTargetTexture(Dimension2D<u32>(0, 0), ColorFormat::A8R8G8B8), nullptr);
    EXPECT_TRUE(log.contains("ERR: FBO error"));
    EXPECT_TRUE(log.contains("INF: FBO incomplete"));
    // Drawing still goes to the screen.
    gl.driver->beginScene(true, true, Color(0xFF00FF00));
    RefPtr<CSoftwareImage> shot = gl.screenshot();
    gl.driver->endScene();
    EXPECT_TRUE(colorNear(shot->getPixel(48, 32), Color(0xFF00FF00)));
}

TEST_F(OpenGLTextureTest, AnotherDriversTextureIsRefused)
{
    CLogCapture log;
    // A texture of this driver with no image, accepted on stage 0.
    RefPtr<ITexture> foreign(new COpenGLTexture(nullptr, gl.driver));
    class ForeignTexture : public COpenGLTexture
    {
    public:
        explicit ForeignTexture(COpenGLDriver* driver) : COpenGLTexture(nullptr, driver) {}
        // Only the reported driver type differs, which is enough for the texture to be refused
        // both as a texture and as a render target.
        s32 getDriverType() const override { return VDT_direct3d9; }
    };
    RefPtr<ITexture> direct3d(new ForeignTexture(gl.driver));
    EXPECT_FALSE(gl.driver->setActiveTexture(0, direct3d.get()));
    EXPECT_FALSE(gl.driver->setRenderTarget(direct3d.get(), false, false, Color(0)));
    EXPECT_TRUE(log.contains("ERR: Fatal Error: Tried to set a texture not owned by this driver."));
    EXPECT_TRUE(gl.driver->setActiveTexture(0, foreign.get()));
    // Stage 4 lies past the four texture units the start test reports, so it is refused.
    EXPECT_FALSE(gl.driver->setActiveTexture(4, foreign.get()));
    EXPECT_FALSE(gl.driver->setRenderTarget(1, false, false, Color(0)));
    EXPECT_TRUE(
        log.contains("ERR: Fatal Error: For render textures call setRenderTarget with the actual texture as "
                     "first parameter."));
    EXPECT_FALSE(gl.driver->setRenderTarget(3, false, false, Color(0)));
    // Of the numbered render targets tried here, only 0 is accepted.
    EXPECT_TRUE(gl.driver->setRenderTarget(0, false, false, Color(0)));
}

// The parameter keeps MESA_pack_invert (true) or switches it off so rows are swapped in memory
// (false).
class OpenGLScreenShotTest : public OpenGLTextureTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(OpenGLScreenShotTest, ReadsTheFrameTopRowFirst)
{
    if (!GetParam())
        gl.driver->disableExtension(GLE_MESA_pack_invert);
    gl.driver->beginScene(true, true, Color(0xFF0000FF));
    gl.drawQuad(COpenGLTestWindow::makeMaterial(MT_solid), Recti(0, 0, 96, 10), Color(0xFFFF0000));
    // A screenshot during the scene, then a screenshot requested before endScene and taken after
    // it. Both must show the same frame.
    RefPtr<CSoftwareImage> during = gl.screenshot();
    gl.driver->requestScreenShot();
    gl.driver->endScene();
    // After the frame: the frame as it was finished, before it was presented.
    RefPtr<CSoftwareImage> after = gl.screenshot();
    for (CSoftwareImage* shot : {during.get(), after.get()})
    {
        ASSERT_NE(shot, nullptr);
        // Screenshots carry no alpha channel.
        EXPECT_EQ(shot->getFormat(), ColorFormat::R8G8B8);
        EXPECT_EQ(shot->getSize(), Dimension2D<u32>(96, 64));
        // The top ten rows are red and the rest blue, so a reversed row order would swap the two
        // checks.
        EXPECT_TRUE(colorNear(shot->getPixel(5, 5), Color(0xFFFF0000)));
        EXPECT_TRUE(colorNear(shot->getPixel(5, 50), Color(0xFF0000FF)));
    }
}

INSTANTIATE_TEST_SUITE_P(PackInvertAndRowSwap, OpenGLScreenShotTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return std::string(info.param ? "PackInvert" : "RowSwap"); });
} // namespace
