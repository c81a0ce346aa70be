// Direct3D 9 textures on Wine's runtime: sizes, formats, the driver's own mip maps, render targets.
#include "D3D9TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using d3dtest::runtime;

namespace
{
// Each test starts and ends with d3dtest::reset(), so runtime switches and scripted proxy answers
// from one test cannot reach the next. Whatever the fixture made is dropped in TearDown.
class D3D9TextureTest : public ::testing::Test
{
protected:
    void SetUp() override { d3dtest::reset(); }
    void TearDown() override
    {
        // Textures go before the driver that created them. The runtime is reset last, after the
        // driver that used its proxies is gone.
        for (ITexture* texture : textures)
            texture->drop();
        for (CSoftwareImage* image : images)
            image->drop();
        if (driver)
            driver->drop();
        d3dtest::reset();
    }

    // A driver whose device caps pass through `edit`.
    CD3D9Driver* create(std::function<void(D3DCAPS9&)> edit = nullptr)
    {
        // Without edit, scriptDevice is left untouched, so a test may install its own script
        // before calling create() (as the A1R5G5B5 test does).
        if (edit)
            runtime().scriptDevice = [edit](IDirect3DDevice9Proxy& device)
            {
                // The real caps are fetched from Wine first and then edited. The runtime's HRESULT
                // is returned unchanged, so only the caps' contents differ from the real device.
                device.onGetDeviceCaps = [&device, edit](D3DCAPS9* caps)
                {
                    HRESULT hr = device.forwardGetDeviceCaps(caps);
                    edit(*caps);
                    return hr;
                };
            };
        // The cast takes the result to be a CD3D9Driver or null; callers check for null before
        // using it.
        driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(d3dtest::windowedParams(), nullptr));
        return driver;
    }

    // Every image is kept in images so TearDown drops it, and the pointer stays usable until the
    // test ends.
    CSoftwareImage* image(ColorFormat format, u32 width, u32 height)
    {
        images.push_back(new CSoftwareImage(ContentRef(), format, Dimension2D<u32>(width, height)));
        return images.back();
    }

    CD3D9Texture* texture(CSoftwareImage* source)
    {
        // The texture is stored before the cast, so TearDown drops it even when a later assertion
        // ends the test.
        textures.push_back(driver->createDeviceDependentTexture(source));
        return static_cast<CD3D9Texture*>(textures.back());
    }

    // The pixels of one level, row by row, as 32-bit values (16-bit formats widened as stored).
    std::vector<u32> level(CD3D9Texture* t, UINT index, u32 bytes)
    {
        // GetLevelDesc gives the level's own size, so the same reader works for level 0 and any
        // smaller mip level.
        D3DSURFACE_DESC desc{};
        t->getD3DTexture()->GetLevelDesc(index, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_HRESULT_SUCCEEDED(t->getD3DTexture()->LockRect(index, &locked, nullptr, D3DLOCK_READONLY));
        std::vector<u32> pixels;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
            {
                u32 v = 0;
                // Rows are stepped by locked.Pitch, not by width times bytes, because a locked row
                // may be padded. With bytes = 2, only two bytes are copied into the zeroed u32, so
                // 16-bit texels keep their upper bytes at zero.
                std::memcpy(&v, static_cast<const u8*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
                pixels.push_back(v);
            }
        t->getD3DTexture()->UnlockRect(index);
        return pixels;
    }

    CD3D9Driver* driver = nullptr;
    std::vector<ITexture*> textures;
    std::vector<CSoftwareImage*> images;
    CLogCapture logged;
};

// Each case builds a new driver with edited caps. POW2 with SQUAREONLY rounds 100x30 up to
// 128x128. POW2 alone gives 128x32. No restriction keeps 100x30, and 1x1 is already a power of
// two. A maximum of 64 clamps only the width, so 100x30 becomes 64x30.
TEST_F(D3D9TextureTest, SizeFollowsTheCaps)
{
    struct Case
    {
        DWORD textureCaps;
        DWORD maxSize;
        u32 imageWidth, imageHeight, width, height;
    };
    const Case cases[] = {
        {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 0, 100, 30, 128, 128},
        {D3DPTEXTURECAPS_POW2, 0, 100, 30, 128, 32},
        {0, 0, 100, 30, 100, 30},
        {D3DPTEXTURECAPS_POW2, 0, 1, 1, 1, 1},
        {0, 64, 100, 30, 64, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.textureCaps << " " << c.imageWidth << "x" << c.imageHeight);
        // Reset per case, so each driver starts from fresh switches and proxies.
        d3dtest::reset();
        ASSERT_NE(create(
                      [&c](D3DCAPS9& caps)
                      {
                          // The three size flags are cleared first, so no restriction of the real
                          // runtime stays in unless the case names it. The maximum sizes keep the
                          // runtime's values when maxSize is 0.
                          caps.TextureCaps = (caps.TextureCaps & ~DWORD(D3DPTEXTURECAPS_POW2 |
                                                                        D3DPTEXTURECAPS_SQUAREONLY |
                                                                        D3DPTEXTURECAPS_NONPOW2CONDITIONAL)) |
                                             c.textureCaps;
                          if (c.maxSize)
                              caps.MaxTextureWidth = caps.MaxTextureHeight = c.maxSize;
                      }),
                  nullptr);
        CD3D9Texture* t = texture(image(ColorFormat::A8R8G8B8, c.imageWidth, c.imageHeight));
        ASSERT_NE(t->getD3DTexture(), nullptr);
        EXPECT_EQ(t->getSize(), Dimension2D<u32>(c.width, c.height));
        // The texture's size follows the caps, while the original size stays the image's own.
        EXPECT_EQ(t->getOriginalSize(), Dimension2D<u32>(c.imageWidth, c.imageHeight));
        // The texture and driver of this case are dropped here and their holders cleared, so
        // TearDown does not drop them a second time.
        textures.back()->drop();
        textures.clear();
        driver->drop();
        driver = nullptr;
    }
}

// Only MaxTextureWidth is lowered to 256, yet the 1000x1000 image is expected to come out 256x256.
TEST_F(D3D9TextureTest, ImageLargerThanTheCapIsScaledIn)
{
    ASSERT_NE(create([](D3DCAPS9& caps) { caps.MaxTextureWidth = 256; }), nullptr);
    // Four quarters of four colours.
    const u32 quarters[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFF00u};
    CSoftwareImage* big = image(ColorFormat::A8R8G8B8, 1000, 1000);
    for (u32 y = 0; y < 1000; ++y)
        for (u32 x = 0; x < 1000; ++x)
            big->setPixel(x, y, Color(quarters[(y / 500) * 2 + x / 500]));
    CD3D9Texture* t = texture(big);
    ASSERT_EQ(t->getSize(), Dimension2D<u32>(256, 256));
    const std::vector<u32> pixels = level(t, 0, 4);

    // Texture coordinates span the whole picture: a point of the picture divided by the span lands
    // on a texel of its colour (atlas frames are placed this way).
    const Vector2 span = textureSpan(*t);
    // The span is the picture's 1000x1000, not the texture's 256, because atlas coordinates are
    // given in picture pixels.
    EXPECT_EQ(span, Vector2(1000.0f, 1000.0f));
    const u32 points[][2] = {{0, 0}, {600, 100}, {100, 900}, {999, 999}, {480, 520}};
    for (const auto& point : points)
    {
        // For (600, 100): 600 / 1000 * 256 = 153.6 gives texel 153, and 25.6 gives row 25. For
        // (480, 520), near the border: 122.88 gives 122 and 133.12 gives 133, still the lower-left
        // quarter. For (999, 999), 255.7 gives 255, the last texel.
        const u32 texelX = u32(f32(point[0]) / span.x * 256.0f);
        const u32 texelY = u32(f32(point[1]) / span.y * 256.0f);
        EXPECT_EQ(pixels[texelY * 256 + texelX], big->getPixel(point[0], point[1]).color)
            << point[0] << ',' << point[1];
    }
}

// The script refuses every A8R8G8B8 CreateTexture with D3DERR_NOTAVAILABLE and forwards other
// formats to Wine. The texture can therefore only exist if the driver retried in A1R5G5B5. The log
// then holds exactly the refused call and the retry.
TEST_F(D3D9TextureTest, RefusedA8R8G8B8IsCreatedAsA1R5G5B5)
{
    runtime().scriptDevice = [](IDirect3DDevice9Proxy& device)
    {
        device.onCreateTexture = [&device](UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p,
                                           IDirect3DTexture9** t, HANDLE* s)
        { return f == D3DFMT_A8R8G8B8 ? D3DERR_NOTAVAILABLE : device.forwardCreateTexture(w, h, l, u, f, p, t, s); };
    };
    ASSERT_NE(create(), nullptr);
    CD3D9Texture* t = texture(image(ColorFormat::A8R8G8B8, 8, 8));
    ASSERT_NE(t->getD3DTexture(), nullptr);
    EXPECT_EQ(t->getColorFormat(), ColorFormat::A1R5G5B5);
    EXPECT_EQ(runtime().log.find("CreateTexture").size(), 2u);
}

// The reference box filter: a, r, g, b of four 32-bit pixels averaged with truncation.
u32 average32(u32 p0, u32 p1, u32 p2, u32 p3)
{
    u32 result = 0;
    // Each byte is summed over the four pixels (at most 1020), shifted right by 2 to truncate, and
    // put back at its shift. For example, bytes 1, 2, 2, 2 give 7 >> 2 = 1.
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((p0 >> shift) & 255) + ((p1 >> shift) & 255) + ((p2 >> shift) & 255) + ((p3 >> shift) & 255)) >> 2)
                  << shift;
    return result;
}

// A 4x4 source has three levels: 4x4, then 2x2 from each 2x2 block, then 1x1 as the average of the
// four level-1 texels. Each level is compared exactly with average32's truncation.
TEST_F(D3D9TextureTest, MipLevelsAreBoxFilteredDownToOnePixel)
{
    ASSERT_NE(create(), nullptr);
    CSoftwareImage* source = image(ColorFormat::A8R8G8B8, 4, 4);
    std::vector<u32> top(16);
    for (u32 i = 0; i < 16; ++i)
    {
        // Every channel follows its own formula of i, so neighbouring texels differ in each byte.
        // All stay within a byte: alpha is at most 243, red at least 60, green at most 106, and
        // blue is taken mod 256.
        top[i] = 0x01000000u * (i * 16 + 3) + 0x010000u * (255 - i * 13) + 0x0100u * (i * 7 + 1) + (i * 29 % 256);
        source->setPixel(i % 4, i / 4, Color(top[i]));
    }
    CD3D9Texture* t = texture(source);
    ASSERT_TRUE(t->hasMipMaps());
    std::vector<u32> expected1;
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 2; ++x)
            expected1.push_back(average32(top[(2 * y) * 4 + 2 * x], top[(2 * y) * 4 + 2 * x + 1],
                                          top[(2 * y + 1) * 4 + 2 * x], top[(2 * y + 1) * 4 + 2 * x + 1]));
    EXPECT_EQ(level(t, 0, 4), top);
    EXPECT_EQ(level(t, 1, 4), expected1);
    EXPECT_EQ(level(t, 2, 4), std::vector<u32>{average32(expected1[0], expected1[1], expected1[2], expected1[3])});

    // A single pixel has no level below it to fill.
    texture(image(ColorFormat::A8R8G8B8, 1, 1));
    EXPECT_FALSE(logged.contains("lower surface level")) << logged.getText();
}

// Each 2x2 source gives a single 1x1 level 1, read as 2-byte texels.
TEST_F(D3D9TextureTest, SixteenBitMipLevelsKeepTheAlphaBitByTheAverage)
{
    ASSERT_NE(create(), nullptr);
    // A1R5G5B5: alpha 0, 255, 255, 255 averages 191 (kept); two clear and two opaque 127 (lost).
    struct Case
    {
        u16 pixels[4];
        u16 expected;
    };
    const Case cases[] = {
        {{0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF},
        // red 0, 0, 255, 255 averages 127: 15 in five bits.
        {{0x0000, 0x0000, 0xFC00, 0xFC00}, 15 << 10},
    };
    for (const Case& c : cases)
    {
        CSoftwareImage* source = image(ColorFormat::A1R5G5B5, 2, 2);
        std::memcpy(source->getData(), c.pixels, 4);
        // The second row starts getPitch bytes in, not at 4, because an image row may be longer
        // than its two pixels.
        std::memcpy(source->getData() + source->getPitch(), c.pixels + 2, 4);
        CD3D9Texture* t = texture(source);
        ASSERT_EQ(t->getColorFormat(), ColorFormat::A1R5G5B5);
        EXPECT_EQ(level(t, 1, 2), std::vector<u32>{c.expected});
    }

    // R5G6B5: channels widened by shifting only, averaged, and narrowed.
    CSoftwareImage* source = image(ColorFormat::R5G6B5, 2, 2);
    // These are pure red, pure green, pure blue and white, so each channel is full in two of the
    // four pixels and zero in the other two.
    const u16 pixels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::memcpy(source->getData(), pixels, 4);
    std::memcpy(source->getData() + source->getPitch(), pixels + 2, 4);
    CD3D9Texture* t = texture(source);
    ASSERT_EQ(t->getColorFormat(), ColorFormat::R5G6B5);
    // red (248 + 248) / 4 = 124 -> 15; green (252 + 252) / 4 = 126 -> 31; blue (248 + 248) / 4 -> 15.
    EXPECT_EQ(level(t, 1, 2), std::vector<u32>{u32((15 << 11) | (31 << 5) | 15)});

    // A4R4G4B4 has no filter of the driver's: each lower level is left as the runtime made it.
    logged.clear();
    // A 4x4 texture has two lower levels (2x2 and 1x1), hence one message per level and two in
    // all.
    CD3D9Texture* nibbles = texture(image(ColorFormat::A4R4G4B4, 4, 4));
    ASSERT_EQ(nibbles->getColorFormat(), ColorFormat::A4R4G4B4);
    std::string text = logged.getText();
    size_t count = 0;
    // Restarting at at + 1 moves the search just past each hit, so every occurrence is counted
    // once.
    for (size_t at = text.find("Unsupported mipmap format, cannot copy."); at != std::string::npos;
         at = text.find("Unsupported mipmap format, cannot copy.", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

// ColorFill writes straight into the target surface on the device. Each lock must read that
// surface back, so the second lock sees the new fill and not the 0 written into the first lock's
// copy.
TEST_F(D3D9TextureTest, RenderTargetIsReadBackOnEveryLock)
{
    ASSERT_NE(create(), nullptr);
    ITexture* target = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8);
    ASSERT_NE(target, nullptr);
    textures.push_back(target);
    auto* t = static_cast<CD3D9Texture*>(target);
    EXPECT_TRUE(target->isRenderTarget());
    // 16 texels of 4 bytes give a pitch of 64 bytes.
    EXPECT_EQ(target->getPitch(), 64u);
    IDirect3DDevice9* device = driver->getDevice();
    ASSERT_HRESULT_SUCCEEDED(device->ColorFill(t->getTargetSurface(), nullptr, D3DCOLOR_ARGB(255, 9, 8, 7)));
    u32* pixels = static_cast<u32*>(target->lock());
    ASSERT_NE(pixels, nullptr);
    // Index 17 is row 1, column 1. D3DCOLOR_ARGB(255, 9, 8, 7) packs as 0xFF090807.
    EXPECT_EQ(pixels[17], 0xFF090807u);
    pixels[17] = 0;
    target->unlock();
    ASSERT_HRESULT_SUCCEEDED(device->ColorFill(t->getTargetSurface(), nullptr, D3DCOLOR_ARGB(255, 1, 1, 1)));
    pixels = static_cast<u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[17], 0xFF010101u);
    target->unlock();

    // The back buffer's own format, and a refusal.
    ITexture* own = driver->addRenderTargetTexture(Dimension2D<u32>(8, 8), ColorFormat(12));
    ASSERT_NE(own, nullptr);
    textures.push_back(own);
    EXPECT_EQ(own->getColorFormat(), driver->getColorFormat());
    // The refusal is installed on the live device proxy after creation, so it touches only the
    // third request, for any format. The log line carries the runtime's error text.
    runtime().device->onCreateTexture = [](UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*)
    { return D3DERR_OUTOFVIDEOMEMORY; };
    EXPECT_EQ(driver->addRenderTargetTexture(Dimension2D<u32>(8, 8), ColorFormat::A8R8G8B8), nullptr);
    EXPECT_TRUE(logged.contains("Could not create render target texture: Out of Video Memory"));
}
} // namespace
