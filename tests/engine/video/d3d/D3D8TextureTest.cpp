// Direct3D 8 textures on Wine's runtime: formats, the driver's own mip maps, render targets.
#include "D3D8TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3D8Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using d3d8test::runtime;

namespace
{
class D3D8TextureTest : public d3d8test::DriverTest
{
protected:
    // Textures are dropped before the images, and both before DriverTest::TearDown runs, so no
    // texture made here outlives the base fixture's teardown.
    void TearDown() override
    {
        for (ITexture* texture : textures)
            texture->drop();
        for (CSoftwareImage* image : images)
            image->drop();
        DriverTest::TearDown();
    }

    // Makes a software image of the given format and size, filled with one colour (opaque white
    // unless told otherwise), and keeps it until TearDown, so a test can still write pixels into
    // it before handing it to texture().
    CSoftwareImage* image(ColorFormat format, u32 width, u32 height, u32 fill = 0xFFFFFFFF)
    {
        images.push_back(new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
        images.back()->fill(Color(fill));
        return images.back();
    }

    // Asks the driver for a device texture made from source and keeps it for TearDown; the cast
    // holds because the fixture's driver is the Direct3D 8 one.
    CD3D8Texture* texture(CSoftwareImage* source)
    {
        textures.push_back(driver->createDeviceDependentTexture(source));
        return static_cast<CD3D8Texture*>(textures.back());
    }

    // The pixels of one level, row by row.
    std::vector<u32> level(CD3D8Texture* t, UINT index, u32 bytes)
    {
        // The loops below are bounded by this level's own size, not the top level's: level 1 of a
        // 4 x 4 texture is read as 2 x 2.
        D3DSURFACE_DESC desc{};
        t->getD3DTexture()->GetLevelDesc(index, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_HRESULT_SUCCEEDED(t->getD3DTexture()->LockRect(index, &locked, nullptr, D3DLOCK_READONLY));
        std::vector<u32> pixels;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
            {
                u32 v = 0;
                // Rows are stepped by the locked pitch, which may be wider than width times bytes;
                // each pixel's 2 or 4 bytes land at the start of a zeroed u32, so on this
                // little-endian platform a 16-bit level compares as its plain u16 values.
                std::memcpy(&v, static_cast<const u8*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
                pixels.push_back(v);
            }
        // Unlocked before returning so another level, or the next case, can be locked.
        t->getD3DTexture()->UnlockRect(index);
        return pixels;
    }

    std::vector<ITexture*> textures;
    std::vector<CSoftwareImage*> images;
};

TEST_F(D3D8TextureTest, ImageFormatsGiveTheirColourCodeAndPitch)
{
    // Mip-map creation is off for every case, so each texture is checked for its format and pitch
    // alone.
    driver->setTextureCreationFlag(TCF_create_mip_maps, false);
    struct Case
    {
        ColorFormat image;
        ColorFormat texture;
        // Bytes per row: 16 pixels at 4 bytes give 64, at 2 bytes 32.
        u32 pitch; // of a 16-pixel row
    };
    const Case cases[] = {
        {ColorFormat::A8R8G8B8, ColorFormat::A8R8G8B8, 64},
        {ColorFormat::A1R5G5B5, ColorFormat::A1R5G5B5, 32},
        {ColorFormat::R5G6B5, ColorFormat::R5G6B5, 32},
        {ColorFormat::A4R4G4B4, ColorFormat::A4R4G4B4, 32},
        // Wine has no R8G8B8 textures: the 16-bit fall-back.
        {ColorFormat::R8G8B8, ColorFormat::R5G6B5, 32},
    };
    // Each case makes its own 16 x 16 image, and the image's format code is streamed with every
    // failure to name the case.
    for (const Case& c : cases)
    {
        CD3D8Texture* t = texture(image(c.image, 16, 16));
        ASSERT_NE(t->getD3DTexture(), nullptr) << int(c.image);
        EXPECT_EQ(t->getColorFormat(), c.texture) << int(c.image);
        EXPECT_EQ(t->getPitch(), c.pitch) << int(c.image);
        // The Direct3D 8 driver reports type 1; the Direct3D 9 tests expect 2.
        EXPECT_EQ(t->getDriverType(), 1);
    }
}

TEST_F(D3D8TextureTest, MipLevelsAreFilledDownToOnePixelThinTexturesToo)
{
    struct Case
    {
        u32 width, height, levels;
    };
    // A level the driver left alone would keep whatever the runtime made.
    const Case cases[] = {{4, 4, 3}, {64, 2, 7}, {2, 16, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CD3D8Texture* t = texture(image(ColorFormat::A8R8G8B8, c.width, c.height, 0xFF204060));
        ASSERT_TRUE(t->hasMipMaps());
        ASSERT_EQ(t->getD3DTexture()->GetLevelCount(), c.levels);
        // Level 0 is the uploaded image itself; only the levels the driver made, 1 and up, are
        // compared.
        for (UINT index = 1; index < c.levels; ++index)
        {
            // A side that has shrunk below one pixel counts as one: level 3 of 64 x 2 is 8 x 0,
            // read as 8 x 1, so 8 pixels.
            const u32 pixels = std::max(c.width >> index, 1u) * std::max(c.height >> index, 1u);
            EXPECT_EQ(level(t, index, 4), std::vector<u32>(pixels, 0xFF204060u)) << "level " << index;
        }
    }
    // None of these shapes may make the driver log anything about mip maps.
    EXPECT_FALSE(logged.contains("mip map")) << logged.getText();
}

TEST_F(D3D8TextureTest, SixteenBitMipLevelsTruncateAndKeepAlphaOnlyWhenAllHaveIt)
{
    struct Case
    {
        // Four A1R5G5B5 pixels of a 2 x 2 image, row by row; expected is the single pixel of level
        // 1.
        u16 pixels[4];
        u16 expected;
    };
    const Case cases[] = {
        // Three opaque and one clear: clear.
        {{0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0x7FFF},
        // red 31, 31, 31, 0: 93 / 4 = 23; green 1, 1, 0, 0: 0; all opaque.
        {{0xFC20, 0xFC20, 0xFC00, 0x8000}, u16(0x8000 | (23 << 10))},
    };
    for (const Case& c : cases)
    {
        CSoftwareImage* source = image(ColorFormat::A1R5G5B5, 2, 2);
        // The first two pixels (4 bytes) go to row 0, the other two to the start of row 1, found
        // through the pitch rather than assumed packed.
        std::memcpy(source->getData(), c.pixels, 4);
        std::memcpy(source->getData() + source->getPitch(), c.pixels + 2, 4);
        CD3D8Texture* t = texture(source);
        ASSERT_EQ(t->getColorFormat(), ColorFormat::A1R5G5B5);
        // Level 1 of a 2 x 2 image is its one pixel, read at 2 bytes.
        EXPECT_EQ(level(t, 1, 2), std::vector<u32>{c.expected});
    }

    // R5G6B5: channels widened by shifting only, averaged, and narrowed, down to 1 x 1.
    CSoftwareImage* source = image(ColorFormat::R5G6B5, 4, 4);
    // A 2 x 2 tile of red, green, blue and white repeated over the 4 x 4 image, so each 2 x 2
    // block holds one of each and every block averages to the same colour.
    const u16 block[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            std::memcpy(source->getData() + y * source->getPitch() + x * 2, &block[(y % 2) * 2 + x % 2], 2);
    // Cleared so the message count at the end sees only what the R5G6B5 and A4R4G4B4 textures log.
    logged.clear();
    CD3D8Texture* opaque = texture(source);
    ASSERT_EQ(opaque->getColorFormat(), ColorFormat::R5G6B5);
    // red (248 + 248) / 4 = 124 -> 15; green (252 + 252) / 4 = 126 -> 31; blue (248 + 248) / 4 -> 15.
    const u32 averaged = (15 << 11) | (31 << 5) | 15;
    // Level 1 is 2 x 2, all four pixels the averaged colour; level 2 averages four equal pixels
    // and keeps that colour.
    EXPECT_EQ(level(opaque, 1, 2), std::vector<u32>(4, averaged));
    EXPECT_EQ(level(opaque, 2, 2), std::vector<u32>{averaged});

    // A4R4G4B4 has no filter: each level is logged and left as the runtime made it.
    texture(image(ColorFormat::A4R4G4B4, 4, 4));
    // A 4 x 4 texture has two levels below the top, 2 x 2 and 1 x 1, and one message is logged for
    // each.
    EXPECT_EQ(d3dtest::countOf(logged.getText(), "Unsupported mipmap format, cannot copy."), 2u);
}

TEST_F(D3D8TextureTest, RenderTargetTakesTheBackBufferFormatAndIsReadBackThroughCopyRects)
{
    ITexture* target = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::R5G6B5);
    ASSERT_NE(target, nullptr) << logged.getText();
    textures.push_back(target);
    EXPECT_TRUE(target->isRenderTarget());
    // Wine's back buffer is X8R8G8B8: the target has its alpha.
    EXPECT_EQ(target->getColorFormat(), ColorFormat::A8R8G8B8);
    // 16 pixels at 4 bytes.
    EXPECT_EQ(target->getPitch(), 64u);

    ASSERT_TRUE(driver->setRenderTarget(target, true, true, Color(0xFF090807)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), Dimension2D<s32>(16, 16));
    // Cleared so the counts below see only the calls the locks make.
    runtime().log.clear();
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    // With a 64-byte pitch a row is 16 u32s, so index 17 is row 1, column 1, inside the cleared
    // target.
    EXPECT_EQ(pixels[17], 0xFF090807u);
    target->unlock();
    // One lock reads the target back through one CopyRects into one image surface.
    EXPECT_EQ(runtime().log.find("CopyRects").size(), 1u);
    EXPECT_EQ(runtime().log.find("CreateImageSurface").size(), 1u);
    // Read again at every lock, into the same surface.
    driver->getDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF010101, 1.0f, 0);
    pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[17], 0xFF010101u);
    target->unlock();
    // The second lock copies into the image surface the first one made: still only one
    // CreateImageSurface since the clear of the log.
    EXPECT_EQ(runtime().log.find("CreateImageSurface").size(), 1u);

    // Binding null goes back to the back buffer, whose size is the screen's.
    ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, Color(0)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), driver->getScreenSize());
    // Every binding carries the device's depth-stencil surface.
    for (const std::string& call : runtime().log.find("SetRenderTarget"))
        EXPECT_EQ(call, "SetRenderTarget ptr ptr");
}

TEST_F(D3D8TextureTest, FailedBindingKeepsTheRenderTargetSize)
{
    ITexture* target = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8);
    ASSERT_NE(target, nullptr);
    textures.push_back(target);
    // From here every SetRenderTarget the device receives fails.
    runtime().device->onSetRenderTarget = [](IDirect3DSurface8*, IDirect3DSurface8*) { return D3DERR_INVALIDCALL; };
    EXPECT_FALSE(driver->setRenderTarget(target, false, false, Color(0)));
    EXPECT_TRUE(logged.contains("Error: Could not set render target."));
    // The failed binding leaves the size of the back buffer in place.
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), driver->getScreenSize());
    // Hook removed so the calls that follow reach the runtime again.
    runtime().device->onSetRenderTarget = nullptr;

    // Larger than the screen: refused.
    ITexture* large = driver->addRenderTargetTexture(Dimension2D<u32>(128, 128), ColorFormat::A8R8G8B8);
    ASSERT_NE(large, nullptr);
    textures.push_back(large);
    EXPECT_FALSE(driver->setRenderTarget(large, false, false, Color(0)));
}

TEST_F(D3D8TextureTest, NoBackBufferGivesNoRenderTarget)
{
    // The device can no longer hand out its back buffer, which the render-target texture needs.
    runtime().device->onGetBackBuffer = [](UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) { return D3DERR_INVALIDCALL; };
    EXPECT_EQ(driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8), nullptr);
    EXPECT_TRUE(logged.contains("Could not create RenderTarget texture: could not get BackBuffer."));
}

TEST_F(D3D8TextureTest, ResetWithARenderTargetBoundRemakesIt)
{
    ITexture* target = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8);
    ASSERT_NE(target, nullptr);
    textures.push_back(target);
    // Bound with both clears before the reset, so the reset meets a bound render target.
    ASSERT_TRUE(driver->setRenderTarget(target, true, true, Color(0)));
    ASSERT_TRUE(driver->resetDevice()) << logged.getText();
    EXPECT_FALSE(driver->isDeviceLost());
    // The texture has a device texture again after the reset.
    EXPECT_NE(static_cast<CD3D8Texture*>(target)->getD3DTexture(), nullptr);
    // After the reset the back buffer is the target again, at the screen's size.
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), driver->getScreenSize());
    // A whole frame runs on the reset device without any device-lost message.
    EXPECT_TRUE(driver->beginScene(true, true, Color(0)));
    EXPECT_TRUE(driver->endScene());
    EXPECT_FALSE(logged.contains("device lost")) << logged.getText();
}
} // namespace
