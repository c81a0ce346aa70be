// The Direct3D 8 driver's immediate image draws on Wine's runtime.
#include "D3D8TestRuntime.h"
#include "PaddedImage.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "tests/engine/video/ReferenceFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using d3d8test::runtime;

namespace
{
// Builds on DriverTest's driver. SetUp stops after a fatal failure there, since the driver may
// then be missing, and otherwise fills a 4×4 image and makes a texture from it.
class D3D8ImageTest : public d3d8test::DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        if (HasFatalFailure())
            return;
        // Set before the texture is made, so its creation makes no mip levels.
        driver->setTextureCreationFlag(TCF_create_mip_maps, false);
        image = new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(4, 4));
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                image->setPixel(x, y, Color(0xFF000000 | (x * 60 << 16) | (y * 60 << 8) | 0x20));
        texture = driver->createDeviceDependentTexture(image);
    }
    void TearDown() override
    {
        // The texture is dropped before the image it was made from, and both go before the base
        // class tears down the driver.
        if (texture)
            texture->drop();
        if (image)
            image->drop();
        DriverTest::TearDown();
    }

    CSoftwareImage* image = nullptr;
    ITexture* texture = nullptr;
};

TEST_F(D3D8ImageTest, OneToOneImagesAreDrawnTexelForPixelWithPointFiltering)
{
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    runtime().log.clear();
    // Draws the whole 4×4 source at (10, 20) in white, with no clip and no alpha.
    driver->draw2DImage(texture, Position2D<s32>(10, 20), Recti(0, 0, 4, 4), nullptr, Color(0xFFFFFFFF), false);
    // The back buffer is read before endScene presents it.
    const std::vector<u32> pixels = d3d8test::readBackBuffer(driver->getDevice());
    EXPECT_TRUE(driver->endScene());
    ASSERT_EQ(pixels.size(), size_t(d3dtest::kWidth * d3dtest::kHeight));
    // Only the low 24 bits are compared, so the back buffer's alpha plays no part.
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[(20 + y) * d3dtest::kWidth + 10 + x] & 0xFFFFFF, image->getPixel(x, y).color & 0xFFFFFF)
                << x << ',' << y;
    // The row above the image keeps the black clear colour.
    EXPECT_EQ(pixels[19 * d3dtest::kWidth + 10] & 0xFFFFFF, 0u);

    // Nearest texel, no mip levels; every stage wraps; specular light is left alone.
    for (const char* call : {"SetTextureStageState 0 17 1", "SetTextureStageState 0 18 0", "SetTextureStageState 0 16 1"})
        EXPECT_EQ(runtime().log.find(call).size(), 1u) << call;
    for (int stage = 0; stage < 4; ++stage)
        EXPECT_EQ(runtime().log.find("SetTextureStageState " + std::to_string(stage) + " 13 1").size(), 1u) << stage;
    EXPECT_TRUE(runtime().log.find("SetRenderState 29").empty());
}

TEST_F(D3D8ImageTest, ScaledImagesIgnoreTheClipRectangle)
{
    std::vector<NormalsVertex> drawn;
    // Copies the corners the driver hands to the indexed draw, then forwards the call so the draw
    // still happens.
    runtime().device->onDrawIndexedPrimitiveUP = [&drawn](D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                          UINT count, const void* indices, D3DFORMAT format,
                                                          const void* vertices, UINT stride)
    {
        const auto* corners = static_cast<const NormalsVertex*>(vertices);
        drawn.assign(corners, corners + vertexCount);
        return runtime().device->forwardDrawIndexedPrimitiveUP(type, minIndex, vertexCount, count, indices, format,
                                                               vertices, stride);
    };
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    runtime().log.clear();
    const Recti clip(10, 10, 20, 20);
    // The destination is the whole screen and the clip rectangle is a 10×10 square inside it.
    driver->draw2DImageScaled(texture, Recti(0, 0, d3dtest::kWidth, d3dtest::kHeight), Recti(0, 0, 4, 4), &clip,
                              nullptr, true);
    EXPECT_TRUE(driver->endScene());
    // In pixels, for the material mode's projection.
    ASSERT_EQ(drawn.size(), 4u);
    // The corners span the whole screen despite the clip, and no clip planes are set.
    EXPECT_FLOAT_EQ(drawn[0].pos.x, 0.0f);
    EXPECT_FLOAT_EQ(drawn[0].pos.y, 0.0f);
    EXPECT_FLOAT_EQ(drawn[2].pos.x, f32(d3dtest::kWidth));
    EXPECT_FLOAT_EQ(drawn[2].pos.y, f32(d3dtest::kHeight));
    EXPECT_TRUE(runtime().log.find("SetClipPlane").empty());
    // The material's states, not the immediate draws' own.
    EXPECT_TRUE(runtime().log.find("SetTextureStageState 0 17 1").empty());
}

// On a device that pads textures to powers of two, the image takes only part of its texture: both
// draws map their source onto that part.
TEST(D3D8PaddedImageTest, ImagesInPaddedTexturesAreMappedOntoTheImagesPart)
{
    // Runs without the fixture, so it resets the runtime itself before and after.
    d3d8test::reset();
    runtime().scriptDevice = [](IDirect3DDevice8Proxy& device)
    {
        device.onGetDeviceCaps = [&device](D3DCAPS8* caps)
        {
            HRESULT hr = device.forwardGetDeviceCaps(caps);
            // The device then takes only power-of-two sizes, so the image's texture is padded up
            // to 64×32.
            d3dtest::takePowersOfTwoOnly(*caps);
            return hr;
        };
    };
    RefPtr<CD3D8Driver> driver(static_cast<CD3D8Driver*>(CD3D8Driver::create(d3d8test::windowedParams(), nullptr)));
    ASSERT_TRUE(driver);
    driver->setTextureCreationFlag(TCF_create_mip_maps, false);
    RefPtr<CSoftwareImage> image(d3dtest::paddedImage());
    RefPtr<ITexture> padded(driver->createDeviceDependentTexture(image.get()));
    ASSERT_EQ(padded->getSize(), Dimension2D<u32>(64, 32));

    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    // The scaled draw takes the current material's states.
    driver->setMaterial(referenceframes::material(MT_solid));
    const Recti source(0, 0, d3dtest::kPaddedWidth, d3dtest::kPaddedHeight);
    driver->draw2DImage(padded.get(), Position2D<s32>(10, 2), source, nullptr, Color(0xFFFFFFFF), false);
    driver->draw2DImageScaled(padded.get(), Recti(10, 26, 50, 46), source, nullptr, nullptr, false);
    const std::vector<u32> pixels = d3d8test::readBackBuffer(driver->getDevice());
    EXPECT_TRUE(driver->endScene());
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(d3dtest::pixelsInPlace(pixels, 10, 2, false), 800u);
    EXPECT_EQ(d3dtest::pixelsInPlace(pixels, 10, 26, false), 800u);
    // The texture is released before the driver that made it, and both before the runtime is
    // reset.
    padded.reset();
    driver.reset();
    d3d8test::reset();
}
} // namespace

namespace
{
TEST_F(D3D8ImageTest, RequestedScreenShotIsTheBackBufferAtTheEndOfTheFrame)
{
    // Requested before the frame, so the shot is taken during this frame's endScene.
    driver->requestScreenShot();
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF103050)));
    // Cleared so the log holds only the calls endScene makes.
    runtime().log.clear();
    EXPECT_TRUE(driver->endScene());
    // Kept before the frame is presented.
    ASSERT_GE(runtime().log.lines.size(), 2u);
    EXPECT_EQ(runtime().log.find("CopyRects").size(), 1u);
    // The copy comes before the last call, Present, so the shot holds the frame before it is
    // shown.
    EXPECT_EQ(runtime().log.lines.back().rfind("Present", 0), 0u);
    CSoftwareImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getSize(), Dimension2D<u32>(d3dtest::kWidth, d3dtest::kHeight));
    // Pixel (5, 5) holds the colour the frame was cleared to.
    EXPECT_EQ(shot->getPixel(5, 5).color, 0xFF103050u);
    shot->drop();
}

TEST_F(D3D8ImageTest, ScreenShotWithoutARequestIsTheWindowCutFromTheFrontBuffer)
{
    // Fills the whole front buffer with 0x00123456, a value whose alpha byte is zero.
    runtime().device->onGetFrontBuffer = [](IDirect3DSurface8* surface)
    {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        if (FAILED(surface->LockRect(&locked, nullptr, 0)))
            return D3DERR_INVALIDCALL;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<u32*>(static_cast<u8*>(locked.pBits) + y * locked.Pitch)[x] = 0x00123456;
        surface->UnlockRect();
        return D3D_OK;
    };
    CSoftwareImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr) << logged.getText();
    // Without a request, the shot is read through a newly created image surface.
    EXPECT_EQ(runtime().log.find("CreateImageSurface").size(), 1u);
    EXPECT_EQ(shot->getSize(), Dimension2D<u32>(d3dtest::kWidth, d3dtest::kHeight));
    // The display has no alpha: the pixels are opaque.
    EXPECT_EQ(shot->getPixel(3, 3).color, 0xFF123456u);
    shot->drop();

    // When reading the front buffer fails, no screenshot is made.
    runtime().device->onGetFrontBuffer = [](IDirect3DSurface8*) { return D3DERR_INVALIDCALL; };
    EXPECT_EQ(driver->createScreenShot(), nullptr);
}
} // namespace
