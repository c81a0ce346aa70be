// The Direct3D 9 driver's frame, modes, material and texture binding and vertex-list draws, on
// Wine's runtime behind the proxies.
#include "D3D9TestRuntime.h"
#include "PaddedImage.h"

#include "engine/core/Logger.h"
#include "engine/image/SoftwareImage.h"
#include "engine/video/Material.h"
#include "engine/video/TextureHolder.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "tests/engine/video/ReferenceFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using d3dtest::runtime;

namespace
{
// Gives a material layer a texture; it holds the pointer only and never drops it.
class Holder : public ITextureHolder
{
public:
    explicit Holder(ITexture* texture) : texture(texture) {}
    ITexture* getTexture() const override { return texture; }
    ITexture* texture;
};

class D3D9FrameTest : public ::testing::Test
{
protected:
    void SetUp() override { d3dtest::reset(); }
    // Textures are dropped before the driver, then the runtime is reset.
    void TearDown() override
    {
        for (ITexture* texture : textures)
            texture->drop();
        if (driver)
            driver->drop();
        d3dtest::reset();
    }

    // The log is cleared after creation, so each test counts only its own calls.
    CD3D9Driver* create(bool stencil = false)
    {
        CApplicationParams params = d3dtest::windowedParams();
        params.stencilBuffer = stencil;
        driver = static_cast<CD3D9Driver*>(CD3D9Driver::create(params, nullptr));
        runtime().log.clear();
        return driver;
    }

    // A texture of size x size whose column x has red 20 * x + 10 (opaque).
    ITexture* texture(u32 size = 4)
    {
        // A size 4 texture has reds 10, 30, 50, 70 from left to right; size 8 goes up to 20 * 7 +
        // 10 = 150.
        CSoftwareImage* image =
            new CSoftwareImage(ContentRef(), ColorFormat::A8R8G8B8, Dimension2D<u32>(size, size));
        for (u32 y = 0; y < size; ++y)
            for (u32 x = 0; x < size; ++x)
                image->setPixel(x, y, Color(0xFF000000u | ((20 * x + 10) << 16)));
        textures.push_back(driver->createDeviceDependentTexture(image));
        // Only the texture is kept; the image is dropped once the texture is made.
        image->drop();
        return textures.back();
    }

    std::vector<std::string> calls(const char* name) const { return runtime().log.find(name); }

    // The state, texture and format calls in the log, in order.
    std::vector<std::string> stateCalls() const
    {
        std::vector<std::string> found;
        // rfind(name, 0) == 0 is a starts-with test; the trailing space in each name keeps
        // "SetTexture " from matching "SetTextureStageState" lines.
        for (const std::string& line : runtime().log.lines)
            for (const char* name : {"SetRenderState ", "SetTextureStageState ", "SetSamplerState ", "SetTexture ",
                                     "SetFVF ", "SetVertexDeclaration ", "SetTransform ", "SetMaterial "})
                if (line.rfind(name, 0) == 0)
                    found.push_back(line);
        return found;
    }

    // One quad of the given colour over pixels (x0, y0) .. (x1, y1), drawn as the quad batch draws.
    void drawQuad(f32 x0, f32 y0, f32 x1, f32 y1, Color color)
    {
        // Corners clockwise from the top left, with texture coordinates spanning the whole
        // texture.
        const StandardVertex vertices[4] = {{Vector3(x0, y0, 0), color, Vector2(0, 0)},
                                            {Vector3(x1, y0, 0), color, Vector2(1, 0)},
                                            {Vector3(x1, y1, 0), color, Vector2(1, 1)},
                                            {Vector3(x0, y1, 0), color, Vector2(0, 1)}};
        // Two triangles sharing the diagonal from vertex 0 to vertex 2.
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver->drawVertexPrimitiveList(vertices, 4, indices, 2, VT_standard, IT_16bit, PT_triangles);
    }

    static Material spriteMaterial() { return referenceframes::material(MT_trans_vertex_alpha); }

    // The back buffer's RGB at (x, y), read now.
    std::vector<u32> frame()
    {
        // The back buffer's pixels with the alpha byte dropped, so colours compare as RGB.
        std::vector<u32> pixels = d3dtest::readBackBuffer(driver->getDevice());
        for (u32& pixel : pixels)
            pixel &= 0xFFFFFF;
        return pixels;
    }
    // Row-major, kWidth pixels per row.
    static u32 at(const std::vector<u32>& pixels, int x, int y) { return pixels[size_t(y * d3dtest::kWidth + x)]; }

    CD3D9Driver* driver = nullptr;
    std::vector<ITexture*> textures;
    CLogCapture logged;
};

TEST_F(D3D9FrameTest, BeginSceneClearsWithTheAskedFlagsEvenNone)
{
    struct Case
    {
        bool stencil, clearTarget, clearDepth;
        const char* clear;
    };
    // As the cases show, no clears give 0, target and depth give 3, and a stencil buffer adds 4
    // whether or not anything else is asked.
    const Case cases[] = {
        {false, false, false, "Clear 0 null 0 "},
        {true, false, false, "Clear 0 null 4 "},
        {false, true, true, "Clear 0 null 3 "},
        {true, true, false, "Clear 0 null 5 "},
    };
    for (const Case& c : cases)
    {
        // The previous case's driver is dropped before the runtime is reset.
        if (driver)
            driver->drop();
        d3dtest::reset();
        ASSERT_NE(create(c.stencil), nullptr);
        // A case asking for a stencil buffer is skipped when the runtime gives none.
        if (c.stencil && !driver->hasStencilBuffer())
            continue;
        ASSERT_TRUE(driver->beginScene(c.clearTarget, c.clearDepth, Color(0xFF102030)));
        std::vector<std::string> clears = calls("Clear");
        ASSERT_EQ(clears.size(), 1u);
        // Only the start of the line is compared; the colour, depth and stencil values after it
        // are not.
        EXPECT_EQ(clears[0].rfind(c.clear, 0), 0u) << clears[0];
        EXPECT_EQ(calls("BeginScene").size(), 1u);
        EXPECT_TRUE(driver->endScene());
        // Presented once, with every argument null.
        EXPECT_EQ(calls("Present"), std::vector<std::string>{"Present null null null null"});
    }
}

TEST_F(D3D9FrameTest, ALostDeviceIsResetWhenItBecomesResettable)
{
    ASSERT_NE(create(), nullptr);
    IDirect3DDevice9Proxy* device = runtime().device;
    // From now on Present reports the device as lost.
    device->onPresent = [](const RECT*, const RECT*, HWND, const RGNDATA*) { return D3DERR_DEVICELOST; };
    ASSERT_TRUE(driver->beginScene(true, true, Color(0)));
    EXPECT_FALSE(driver->endScene());
    EXPECT_TRUE(logged.contains("Present failed: DIRECT3D9 device lost."));
    EXPECT_TRUE(driver->isDeviceLost());
    device->onPresent = nullptr;

    // Still lost after the pause: the frame is skipped.
    device->onTestCooperativeLevel = [] { return D3DERR_DEVICELOST; };
    runtime().log.clear();
    // Still lost when asked again: the frame is skipped after two TestCooperativeLevel calls, with
    // no reset and no clear.
    EXPECT_FALSE(driver->beginScene(true, true, Color(0)));
    EXPECT_EQ(calls("TestCooperativeLevel").size(), 2u);
    EXPECT_TRUE(calls("Reset").empty());
    EXPECT_TRUE(calls("Clear").empty());

    // Resettable during the pause: reset in the same call, and the frame goes on.
    int asked = 0;
    // The first query still answers lost, the second answers not reset.
    device->onTestCooperativeLevel = [&asked] { return ++asked == 1 ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET; };
    runtime().log.clear();
    EXPECT_TRUE(driver->beginScene(true, true, Color(0)));
    // Both queries happen inside one beginScene, which then resets and begins the frame.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(calls("Reset").size(), 1u);
    EXPECT_FALSE(driver->isDeviceLost());
    EXPECT_EQ(calls("BeginScene").size(), 1u);
    // The hook is removed so the end of the frame talks to the runtime.
    device->onTestCooperativeLevel = nullptr;
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D9FrameTest, QuadsDrawnInTwoDimensionsCoverTheirPixels)
{
    ASSERT_NE(create(), nullptr);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    driver->setMaterial(spriteMaterial());
    ASSERT_TRUE(driver->set2DRenderMode());
    // Covers pixels x 8 to 23 and y 4 to 19: the right and bottom edges are not drawn, as the
    // checks below show.
    drawQuad(8, 4, 24, 20, Color(0xFF20C040));
    drawQuad(30, 10, 40, 20, Color(0x80FF0000));
    EXPECT_EQ(calls("DrawIndexedPrimitiveUP").size(), 2u);
    UINT width = 0, height = 0;
    std::vector<u32> pixels = d3dtest::readBackBuffer(driver->getDevice(), &width, &height);
    ASSERT_EQ(pixels.size(), size_t(d3dtest::kWidth * d3dtest::kHeight));
    // Reads by the width the read-back reported and drops the alpha byte.
    auto at = [&](int x, int y) { return pixels[size_t(y) * width + size_t(x)] & 0xFFFFFF; };
    // The first and last covered pixels, then one pixel past each edge, which stays black.
    EXPECT_EQ(at(8, 4), 0x20C040u);
    EXPECT_EQ(at(23, 19), 0x20C040u);
    EXPECT_EQ(at(7, 4), 0u);
    EXPECT_EQ(at(24, 19), 0u);
    EXPECT_EQ(at(8, 3), 0u);
    EXPECT_EQ(at(8, 20), 0u);
    // Half the red over black, blended by the vertex alpha.
    EXPECT_NEAR(int(at(35, 15) >> 16), 0x80, 2);
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D9FrameTest, ASecondIdenticalFrameSendsNoStates)
{
    ASSERT_NE(create(), nullptr);
    ITexture* image = texture();
    Holder holder(image);
    // Both frames use the same material, texture and draws, so the second has nothing new to send.
    auto frame = [&]
    {
        ASSERT_TRUE(driver->beginScene(true, true, Color(0)));
        Material material = spriteMaterial();
        material.layers[0].texture = &holder;
        driver->setMaterial(material);
        driver->set2DRenderMode();
        drawQuad(0, 0, 10, 10, Color(0xFFFFFFFF));
        drawQuad(10, 0, 20, 10, Color(0xFFFFFFFF));
        ASSERT_TRUE(driver->endScene());
    };
    frame();
    // The first frame sends its states.
    EXPECT_FALSE(stateCalls().empty());
    runtime().log.clear();
    frame();
    // The second, identical frame sends no state, texture, format or transform call at all.
    EXPECT_EQ(stateCalls(), std::vector<std::string>{});
    // The draws themselves still go to the device.
    EXPECT_EQ(calls("DrawIndexedPrimitiveUP").size(), 2u);
}

TEST_F(D3D9FrameTest, MaterialLayersBindTheirStagesAndLeaveTheRest)
{
    ASSERT_NE(create(), nullptr);
    Holder first(texture()), second(texture());
    Material material;
    material.layers[0].texture = &first;
    material.layers[1].texture = &second;
    driver->setMaterial(material);
    // One SetTexture per layer, in stage order.
    EXPECT_EQ(calls("SetTexture"), (std::vector<std::string>{"SetTexture 0 ptr", "SetTexture 1 ptr"}));
    runtime().log.clear();
    // Only layer 0 is in use now, and it has no texture.
    material.usedLayerCount = 1;
    material.layers[0].texture = nullptr;
    driver->setMaterial(material);
    // Stage 0 is unbound and its stage state set; stage 1 is left as it was.
    EXPECT_EQ(calls("SetTexture"), std::vector<std::string>{"SetTexture 0 null"});
    EXPECT_EQ(calls("SetTextureStageState"), std::vector<std::string>{"SetTextureStageState 0 24 0"});
}

TEST_F(D3D9FrameTest, TransformsGoToTheDeviceAtOnce)
{
    ASSERT_NE(create(), nullptr);
    Matrix4 moved;
    // Element 12 holds the x translation, 3.
    moved[12] = 3.0f;
    driver->setTransform(TS_world, moved);
    driver->setTransform(TS_texture_1, Matrix4::identity());
    driver->setTransform(7, moved);
    // Together the three calls leave exactly these state lines, in this order, sent at once
    // without a draw.
    EXPECT_EQ(stateCalls(), (std::vector<std::string>{"SetTransform 256 ptr", "SetTextureStageState 1 24 2",
                                                      "SetTransform 17 ptr"}));
    // The stored world matrix reads back with its translation.
    EXPECT_EQ(driver->getTransform(TS_world)[12], 3.0f);
}

TEST_F(D3D9FrameTest, PrimitiveTypesMapToTheirDrawsAndLoopsCloseThroughTheirIndices)
{
    ASSERT_NE(create(), nullptr);
    std::vector<std::vector<u16>> closing;
    // Records the two indices of every 16-bit indexed line list, then forwards the draw to the
    // runtime.
    runtime().device->onDrawIndexedPrimitiveUP = [&](D3DPRIMITIVETYPE type, UINT minIndex, UINT count, UINT primitives,
                                                     const void* indices, D3DFORMAT format, const void* data,
                                                     UINT stride)
    {
        if (type == D3DPT_LINELIST && format == D3DFMT_INDEX16)
        {
            const u16* list = static_cast<const u16*>(indices);
            closing.push_back({list[0], list[1]});
        }
        return runtime().device->forwardDrawIndexedPrimitiveUP(type, minIndex, count, primitives, indices, format,
                                                               data, stride);
    };
    ASSERT_TRUE(driver->beginScene(true, true, Color(0)));
    driver->setMaterial(spriteMaterial());
    ASSERT_TRUE(driver->set2DRenderMode());
    // Five zeroed vertices: only the calls are checked here, not the picture.
    const StandardVertex vertices[5] = {};
    // A loop through 4, 2, 3, 1: its closing segment joins the last index back to the first, {1,
    // 4}.
    const u16 loop[4] = {4, 2, 3, 1};
    runtime().log.clear();
    driver->drawVertexPrimitiveList(vertices, 5, loop, 4, VT_standard, IT_16bit, PT_line_loop);
    // Without indices a loop of 3 runs over vertices 0, 1, 2 and closes with {2, 0}.
    driver->drawVertexPrimitiveList(vertices, 5, nullptr, 3, VT_standard, IT_16bit, PT_line_loop);
    driver->drawVertexPrimitiveList(vertices, 5, nullptr, 3, VT_standard, IT_16bit, PT_triangle_fan);
    driver->drawVertexPrimitiveList(vertices, 5, nullptr, 3, VT_standard, IT_16bit, PT_quads);
    driver->drawVertexPrimitiveList(vertices, 5, nullptr, 1, VT_normals, IT_16bit, PT_triangles);
    // Exactly the two loops draw a 16-bit line list.
    EXPECT_EQ(closing, (std::vector<std::vector<u16>>{{1, 4}, {2, 0}}));
    // The unindexed loop's strip has 2 segments, the fan 3 triangles, and the normals triangle
    // uses a 36-byte stride against 24 for standard vertices; the quads add no DrawPrimitiveUP
    // line.
    EXPECT_EQ(calls("DrawPrimitiveUP"), (std::vector<std::string>{"DrawPrimitiveUP 3 2 ptr 24",
                                                                 "DrawPrimitiveUP 6 3 ptr 24",
                                                                 "DrawPrimitiveUP 4 1 ptr 36"}));
    // Exactly one vertex declaration is sent across the five draws.
    EXPECT_EQ(calls("SetVertexDeclaration"), std::vector<std::string>{"SetVertexDeclaration ptr"});
    EXPECT_TRUE(driver->endScene());
}
TEST_F(D3D9FrameTest, ImagesAreClippedToTheTargetAndDrawnOneToOne)
{
    ASSERT_NE(create(), nullptr);
    ITexture* image = texture(8);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    runtime().log.clear();
    // A source 8 wide placed 10 to the left draws nothing; 5 to the left draws its right 3 columns.
    driver->draw2DImage(image, Position2D<s32>(-10, 0), Recti(0, 0, 8, 8), nullptr, Color(0xFFFFFFFF), false);
    EXPECT_TRUE(calls("DrawIndexedPrimitiveUP").empty());
    // Columns 5, 6 and 7 land on x 0 to 2.
    driver->draw2DImage(image, Position2D<s32>(-5, 0), Recti(0, 0, 8, 8), nullptr, Color(0xFFFFFFFF), false);
    // Source columns 2 to 5 land on x 20 to 23, rows 10 to 17.
    driver->draw2DImage(image, Position2D<s32>(20, 10), Recti(2, 0, 6, 8), nullptr, Color(0xFFFFFFFF), false);
    // The clip cuts off column x 30 and every row from 34 on.
    const Recti clip(31, 30, 40, 34);
    driver->draw2DImage(image, Position2D<s32>(30, 30), Recti(0, 0, 8, 8), &clip, Color(0xFFFFFFFF), false);
    // Three draws: the image wholly off the screen made none.
    EXPECT_EQ(calls("DrawIndexedPrimitiveUP").size(), 3u);
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(at(pixels, x, 0), u32(20 * (x + 5) + 10) << 16) << x;
    EXPECT_EQ(at(pixels, 3, 0), 0u);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(pixels, 20 + x, 17), u32(20 * (x + 2) + 10) << 16) << x;
    EXPECT_EQ(at(pixels, 24, 17), 0u);
    EXPECT_EQ(at(pixels, 20, 18), 0u);
    EXPECT_EQ(at(pixels, 30, 31), 0u);
    // x 31 shows column 1 (red 30) and x 37 column 7 (red 150); x 38 lies past 30 + 8, and row 34
    // is clipped.
    EXPECT_EQ(at(pixels, 31, 30), u32(30) << 16);
    EXPECT_EQ(at(pixels, 37, 33), u32(150) << 16);
    EXPECT_EQ(at(pixels, 38, 33), 0u);
    EXPECT_EQ(at(pixels, 31, 34), 0u);
    EXPECT_TRUE(driver->endScene());
}

// The image draws' own states and the quad batch's material share the 2D mode: each must send
// its own projection and states after the other.
TEST_F(D3D9FrameTest, BatchDrawsAndImageDrawsFollowEachOtherInOneFrame)
{
    ASSERT_NE(create(), nullptr);
    ITexture* image = texture(8);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    driver->setMaterial(spriteMaterial());
    ASSERT_TRUE(driver->set2DRenderMode());
    // A batch quad, then an image draw with its own states, then the material and 2D mode set
    // again for the next quad.
    drawQuad(0, 0, 4, 4, Color(0xFF00FF00));
    driver->draw2DImage(image, Position2D<s32>(10, 10), Recti(0, 0, 8, 8), nullptr, Color(0xFFFFFFFF), false);
    driver->setMaterial(spriteMaterial());
    ASSERT_TRUE(driver->set2DRenderMode());
    drawQuad(30, 10, 34, 14, Color(0xFF0000FF));
    driver->draw2DImage(image, Position2D<s32>(40, 30), Recti(0, 0, 8, 8), nullptr, Color(0xFFFFFFFF), false);
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(at(pixels, 0, 0), 0x00FF00u);
    EXPECT_EQ(at(pixels, 3, 3), 0x00FF00u);
    // The image's column 0 has red 10 (0x0A) and column 7 red 150 (0x96).
    EXPECT_EQ(at(pixels, 10, 10), 0x0A0000u);
    EXPECT_EQ(at(pixels, 17, 17), 0x960000u);
    EXPECT_EQ(at(pixels, 30, 10), 0x0000FFu);
    EXPECT_EQ(at(pixels, 33, 13), 0x0000FFu);
    // (34, 14) lies just past the blue quad.
    EXPECT_EQ(at(pixels, 34, 14), 0u);
    EXPECT_EQ(at(pixels, 40, 30), 0x0A0000u);
    EXPECT_EQ(at(pixels, 47, 37), 0x960000u);
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D9FrameTest, RectanglesLinesAndPixelsDrawUntextured)
{
    ASSERT_NE(create(), nullptr);
    ITexture* image = texture(8);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    // The material carries a texture, which the rectangles must not use.
    Material plain = spriteMaterial();
    Holder holder(image);
    plain.layers[0].texture = &holder;
    driver->setMaterial(plain);
    const Recti clip(0, 0, 20, 20);
    // Clipped to x 10 to 19 and y 12 to 19.
    driver->draw2DRectangle(Color(0xFF4080C0), Recti(10, 12, 30, 30), &clip);
    // x1 below x0: nothing is drawn, so (27, 5) stays black.
    driver->draw2DRectangle(Color(0xFFFFFFFF), Recti(30, 0, 25, 10), nullptr);
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    // Untextured, so the exact rectangle colour shows.
    EXPECT_EQ(at(pixels, 10, 12), 0x4080C0u);
    EXPECT_EQ(at(pixels, 19, 19), 0x4080C0u);
    EXPECT_EQ(at(pixels, 20, 19), 0u);
    EXPECT_EQ(at(pixels, 9, 12), 0u);
    EXPECT_EQ(at(pixels, 27, 5), 0u);

    runtime().log.clear();
    // x u32(-1) is off the screen and draws nothing.
    driver->drawPixel(u32(-1), 3, Color(0xFFFFFFFF));
    driver->drawPixel(5, 3, Color(0xFFFFFFFF));
    driver->draw2DLine(Position2D<s32>(1, 1), Position2D<s32>(9, 1), Color(0xFFFFFFFF));
    // One pixel draw and one line draw reach the device.
    EXPECT_EQ(calls("DrawPrimitiveUP"),
              (std::vector<std::string>{"DrawPrimitiveUP 1 1 ptr 24", "DrawPrimitiveUP 2 1 ptr 24"}));
    // Neither binds a texture.
    EXPECT_TRUE(calls("SetTexture").empty());
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D9FrameTest, TheViewportIsClippedToTheScreen)
{
    ASSERT_NE(create(), nullptr);
    // Clipped to 0 on the left and to kWidth on the right.
    driver->setViewPort(Recti(-5, 10, 100, 40));
    EXPECT_EQ(driver->getViewPort(), Recti(0, 10, d3dtest::kWidth, 40));
    EXPECT_EQ(calls("SetViewport").size(), 1u);
    // Refused: the failure is logged and no second SetViewport is sent.
    driver->setViewPort(Recti(30, 60, 40, 70));
    EXPECT_TRUE(logged.contains("Failed setting the viewport."));
    EXPECT_EQ(calls("SetViewport").size(), 1u);
}
TEST_F(D3D9FrameTest, ARenderTargetIsDrawnIntoAndThenShown)
{
    ASSERT_NE(create(), nullptr);
    ITexture* target = driver->addRenderTargetTexture(Dimension2D<u32>(16, 16), ColorFormat::A8R8G8B8);
    ASSERT_NE(target, nullptr);
    textures.push_back(target);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    // Bound with a blue clear.
    ASSERT_TRUE(driver->setRenderTarget(target, true, true, Color(0xFF0000FF)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), Dimension2D<s32>(16, 16));
    driver->setMaterial(spriteMaterial());
    ASSERT_TRUE(driver->set2DRenderMode());
    // Green over the left half, x 0 to 7 of the 16-wide target.
    drawQuad(0, 0, 8, 16, Color(0xFF00FF00));
    // Back to the back buffer, whose size is the screen's.
    ASSERT_TRUE(driver->setRenderTarget(nullptr, false, false, Color(0)));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), Dimension2D<s32>(d3dtest::kWidth, d3dtest::kHeight));
    // The target drawn one to one at (4, 4).
    driver->draw2DImage(target, Position2D<s32>(4, 4), Recti(0, 0, 16, 16), nullptr, Color(0xFFFFFFFF), false);
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    // (4, 4) and (11, 19) show the green half; (12, 4) and (19, 19) the blue one; (20, 19) lies
    // past 4 + 16.
    EXPECT_EQ(at(pixels, 4, 4), 0x00FF00u);
    EXPECT_EQ(at(pixels, 11, 19), 0x00FF00u);
    EXPECT_EQ(at(pixels, 12, 4), 0x0000FFu);
    EXPECT_EQ(at(pixels, 19, 19), 0x0000FFu);
    EXPECT_EQ(at(pixels, 20, 19), 0u);
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D9FrameTest, RenderTargetsAreRefusedWhenNotOwnedOrLargerThanTheCreationSize)
{
    ASSERT_NE(create(), nullptr);
    ITexture* plain = texture();
    // A plain texture is refused as a render target.
    EXPECT_FALSE(driver->setRenderTarget(plain, false, false, Color(0)));
    EXPECT_TRUE(logged.contains("Fatal Error: Tried to set a non render target texture as render target."));
    // Larger than the device was made for, even after the window grew to hold it.
    driver->onResize(Dimension2D<s32>(d3dtest::kWidth * 2, d3dtest::kHeight * 2));
    // Twice the width the device was created with.
    ITexture* big = driver->addRenderTargetTexture(Dimension2D<u32>(d3dtest::kWidth * 2, 16), ColorFormat::A8R8G8B8);
    ASSERT_NE(big, nullptr);
    textures.push_back(big);
    EXPECT_FALSE(driver->setRenderTarget(big, false, false, Color(0)));
    EXPECT_TRUE(logged.contains("Error: Tried to set a render target texture which is bigger than the screen."));
    // Neither refusal reaches the device.
    EXPECT_TRUE(calls("SetRenderTarget").empty());
}
TEST_F(D3D9FrameTest, ScaledImagesFillTheirRectangleInsideTheClip)
{
    ASSERT_NE(create(), nullptr);
    ITexture* image = texture(8);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    const Recti clip(0, 0, 20, 40);
    const Color colors[4] = {Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF), Color(0xFFFFFFFF)};
    runtime().log.clear();
    // A 32 x 32 destination from an 8 x 8 source, four times larger, cut at x 20 by the clip.
    driver->draw2DImageScaled(image, Recti(4, 8, 36, 40), Recti(0, 0, 8, 8), &clip, colors, false);
    // Render state 174 is switched on for the draw and off after it, and one scissor rectangle is
    // sent for the clip.
    EXPECT_EQ(calls("SetRenderState 174"),
              (std::vector<std::string>{"SetRenderState 174 1", "SetRenderState 174 0"}));
    EXPECT_EQ(calls("SetScissorRect").size(), 1u);
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    // Filtered linearly without a half texel: the positions are checked, the colours roughly.
    EXPECT_EQ(at(pixels, 3, 20), 0u);
    EXPECT_NE(at(pixels, 5, 20), 0u);
    EXPECT_NE(at(pixels, 19, 38), 0u);
    // x 20 is cut by the clip; y 7 is above the destination and y 41 below it.
    EXPECT_EQ(at(pixels, 20, 20), 0u);
    EXPECT_EQ(at(pixels, 10, 7), 0u);
    EXPECT_EQ(at(pixels, 10, 41), 0u);
    // Red rises with the source column, so the right side is redder than the left.
    EXPECT_GT(at(pixels, 19, 20) >> 16, at(pixels, 5, 20) >> 16);
    EXPECT_TRUE(driver->endScene());
}

// On a device that pads textures to powers of two, the image takes only part of its texture: both
// draws map their source onto that part.
TEST_F(D3D9FrameTest, ImagesInPaddedTexturesAreMappedOntoTheImagesPart)
{
    runtime().scriptDevice = [](IDirect3DDevice9Proxy& device)
    {
        device.onGetDeviceCaps = [&device](D3DCAPS9* caps)
        {
            HRESULT hr = device.forwardGetDeviceCaps(caps);
            // The runtime's caps are reduced to power-of-two textures only.
            d3dtest::takePowersOfTwoOnly(*caps);
            return hr;
        };
    };
    ASSERT_NE(create(), nullptr);
    // Mip maps off, so the padded texture has one level.
    driver->setTextureCreationFlag(TCF_create_mip_maps, false);
    CSoftwareImage* image = d3dtest::paddedImage();
    textures.push_back(driver->createDeviceDependentTexture(image));
    image->drop();
    ITexture* padded = textures.back();
    // The image is padded into a 64 x 32 texture.
    ASSERT_EQ(padded->getSize(), Dimension2D<u32>(64, 32));

    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    const Recti source(0, 0, d3dtest::kPaddedWidth, d3dtest::kPaddedHeight);
    driver->draw2DImage(padded, Position2D<s32>(10, 2), source, nullptr, Color(0xFFFFFFFF), false);
    driver->draw2DImageScaled(padded, Recti(10, 26, 50, 46), source, nullptr, nullptr, false);
    const std::vector<u32> pixels = frame();
    EXPECT_TRUE(driver->endScene());
    ASSERT_FALSE(pixels.empty());
    // Both the one-to-one draw and the scaled draw put 800 pixels in place.
    EXPECT_EQ(d3dtest::pixelsInPlace(pixels, 10, 2, false), 800u);
    EXPECT_EQ(d3dtest::pixelsInPlace(pixels, 10, 26, true), 800u);
}

// A built-in renderer that changes the texture transform undoes it when the driver leaves 3D for
// the image draws, and sends its states again on the way back.
TEST_F(D3D9FrameTest, ThreeDimensionsToImageDrawsAndBackUnsetsAndResendsTheMaterial)
{
    ASSERT_NE(create(), nullptr);
    ITexture* image = texture(8);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    Material sphere;
    sphere.type = MT_sphere_map;
    driver->setMaterial(sphere);
    ASSERT_TRUE(driver->set3DRenderMode());
    // The sphere-map renderer sets stage 0's state 11 to 65536.
    EXPECT_EQ(calls("SetTextureStageState 0 11").back(), "SetTextureStageState 0 11 65536");
    runtime().log.clear();
    // The image draw leaves 3D with the sphere map set.
    driver->draw2DImage(image, Position2D<s32>(0, 0), Recti(0, 0, 8, 8), nullptr, Color(0xFFFFFFFF), false);
    // The fixed image states and the renderer's undoing both put stage 0 back.
    EXPECT_EQ(calls("SetTextureStageState 0 11").size(), 2u);
    // The fixed image states and the renderer's undoing each send this line once.
    EXPECT_EQ(std::count(runtime().log.lines.begin(), runtime().log.lines.end(), "SetTextureStageState 0 24 0"), 2);
    runtime().log.clear();
    // Back in 3D the renderer's state is sent once more, along with one view transform.
    ASSERT_TRUE(driver->set3DRenderMode());
    EXPECT_EQ(calls("SetTextureStageState 0 11"), std::vector<std::string>{"SetTextureStageState 0 11 65536"});
    EXPECT_EQ(calls("SetTransform 2").size(), 1u);
    EXPECT_TRUE(driver->endScene());
}
} // namespace

namespace
{
TEST_F(D3D9FrameTest, FogLightsClipPlanesAndScissorReachTheDevice)
{
    ASSERT_NE(create(), nullptr);
    driver->setFog(Color(0xFF808080), true, 10.0f, 20.0f, 0.5f, false, true);
    // No state 35 is sent.
    EXPECT_EQ(calls("SetRenderState 35").size(), 0u);
    EXPECT_EQ(calls("SetRenderState 140"), std::vector<std::string>{"SetRenderState 140 3"});
    EXPECT_EQ(calls("SetRenderState 48"), std::vector<std::string>{"SetRenderState 48 1"});
    // 1092616192 is the bit pattern of 10.0f, the fog start given above, since render states take
    // floats as their bits.
    EXPECT_EQ(calls("SetRenderState 36"), std::vector<std::string>{"SetRenderState 36 1092616192"});

    Light light;
    light.type = LT_point;
    light.radius = 100.0f;
    // The first light takes index 0.
    EXPECT_EQ(driver->addDynamicLight(light), 0);
    runtime().device->onSetLight = [](DWORD, const D3DLIGHT9*) { return D3DERR_INVALIDCALL; };
    // A failing SetLight gives -1.
    EXPECT_EQ(driver->addDynamicLight(light), -1);
    runtime().device->onSetLight = nullptr;
    light.type = 3;
    // A light of type 3 gives -1 as well.
    EXPECT_EQ(driver->addDynamicLight(light), -1);
    runtime().log.clear();
    driver->turnLightOn(5, true);
    // There is no light 5, so nothing is enabled.
    EXPECT_TRUE(calls("LightEnable").empty());
    driver->deleteAllDynamicLights();
    // Deleting all lights switches slots 0 and 1 off.
    EXPECT_EQ(calls("LightEnable"), (std::vector<std::string>{"LightEnable 0 0", "LightEnable 1 0"}));

    runtime().log.clear();
    // Only run on a device with at least two user clip planes.
    if (driver->getCaps().MaxUserClipPlanes > 1)
    {
        Matrix4 world;
        world[13] = 2.0f; // moved up by 2
        driver->setTransform(TS_world, world);
        std::vector<f32> sent;
        runtime().device->onSetClipPlane = [&](DWORD index, const float* plane)
        {
            sent.assign(plane, plane + 4);
            return runtime().device->forwardSetClipPlane(index, plane);
        };
        ClipPlane plane;
        plane.b = 1.0f; // y = 0, moved to y = 2
        EXPECT_TRUE(driver->setClipPlane(1, plane, true));
        // The plane y = 0 moved up by 2 becomes y = 2, that is 0x + 1y + 0z - 2 = 0, so d is -2.
        EXPECT_EQ(sent, (std::vector<f32>{0.0f, 1.0f, 0.0f, -2.0f}));
        // Plane 1 is bit 1 of the enable mask: 2.
        EXPECT_EQ(calls("SetRenderState 152").back(), "SetRenderState 152 2");
        runtime().log.clear();
        // Disabling sends no plane and clears the mask to 0.
        EXPECT_TRUE(driver->setClipPlane(1, plane, false));
        EXPECT_TRUE(calls("SetClipPlane").empty());
        EXPECT_EQ(calls("SetRenderState 152").back(), "SetRenderState 152 0");
    }
    // An index equal to the plane count is out of range.
    EXPECT_FALSE(driver->setClipPlane(driver->getCaps().MaxUserClipPlanes, ClipPlane(), true));

    runtime().log.clear();
    driver->setScissorRect(Recti(-4, 2, 10, 12));
    driver->enableScissor(true);
    // The rectangle is kept as given, negative x included.
    EXPECT_EQ(driver->getScissorRect(), Recti(-4, 2, 10, 12));
    // Enabling sends one state.
    EXPECT_EQ(calls("SetRenderState 174"), std::vector<std::string>{"SetRenderState 174 1"});
}
} // namespace

namespace
{
// A triangle's volume counted into the stencil buffer, then the fill shades only where it counted.
TEST_F(D3D9FrameTest, StencilShadowVolumesShadeWhatTheyCover)
{
    ASSERT_NE(create(true), nullptr);
    if (!driver->hasStencilBuffer())
        GTEST_SKIP() << "no stencil buffer on this runtime";
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFFFFFFFF)));
    // A front-facing triangle in clip space (identity matrices) over the left half.
    const Vector3 volume[3] = {Vector3(-1, -1, 0.5f), Vector3(-1, 1, 0.5f), Vector3(0, 1, 0.5f)};
    runtime().log.clear();
    // The volume is drawn in two passes.
    driver->drawStencilShadowVolume(volume, 3, false);
    EXPECT_EQ(calls("DrawPrimitiveUP").size(), 2u);
    // One vertex format is sent for the volume.
    EXPECT_EQ(calls("SetFVF"), std::vector<std::string>{"SetFVF 2"});
    // Vertex lists draw nothing in the stencil modes.
    const StandardVertex vertices[3] = {};
    // A vertex list draws nothing here: still two draws.
    driver->drawVertexPrimitiveList(vertices, 3, nullptr, 1, VT_standard, IT_16bit, PT_triangles);
    EXPECT_EQ(calls("DrawPrimitiveUP").size(), 2u);
    driver->drawStencilShadow(true, Color(0xFF000000), Color(0xFF000000), Color(0xFF000000), Color(0xFF000000));
    // After the shadow fill only the stencil is cleared.
    EXPECT_EQ(calls("Clear"), std::vector<std::string>{"Clear 0 null 4 0 1 0"});
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    // (2, 10) lies under the triangle and is shaded black; (60, 40) lies outside and stays white.
    EXPECT_EQ(at(pixels, 2, 10), 0u);
    EXPECT_EQ(at(pixels, 60, 40), 0xFFFFFFu);
    EXPECT_TRUE(driver->endScene());
}
} // namespace

namespace
{
TEST_F(D3D9FrameTest, ARequestedScreenShotKeepsTheFrameBeforeItIsPresented)
{
    ASSERT_NE(create(), nullptr);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    driver->setMaterial(spriteMaterial());
    driver->draw2DRectangle(Color(0xFF3070B0), Recti(4, 6, 10, 12), nullptr);
    // Asked for before endScene, so the back buffer is copied before it is presented.
    driver->requestScreenShot();
    ASSERT_TRUE(driver->endScene());
    CSoftwareImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getSize(), Dimension2D<u32>(d3dtest::kWidth, d3dtest::kHeight));
    // (4, 6) shows the rectangle's colour; x 10 lies past its right edge.
    EXPECT_EQ(shot->getPixel(4, 6).color, 0xFF3070B0u);
    EXPECT_EQ(shot->getPixel(10, 6).color, 0xFF000000u);
    shot->drop();
    // Handed once: the next one is read from the front buffer.
    CSoftwareImage* front = driver->createScreenShot();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->getSize(), Dimension2D<u32>(d3dtest::kWidth, d3dtest::kHeight));
    front->drop();
}

// The front buffer holds the desktop (scripted here, with pixel (x, y) = alpha, 0, x, y): the shot is the
// window's client area cut to the desktop, opaque when the display has no alpha and the first pixel says
// otherwise.
TEST_F(D3D9FrameTest, AFrontBufferScreenShotIsTheVisiblePartOfTheWindow)
{
    ASSERT_NE(create(), nullptr);
    struct Case
    {
        UINT desktopWidth, desktopHeight;
        D3DFORMAT format;
        u32 alpha;
        int windowX, windowY;
        u32 width, height;
        int sourceX, sourceY; // the desktop pixel at the shot's (0, 0)
        u32 shotAlpha;
    };
    // Case 1: a 40 x 30 desktop smaller than the window gives the whole desktop. Case 2: the
    // window's left 8 and top 6 pixels are off the desktop, so the shot is 8 narrower and 6
    // shorter than in case 4 and starts at desktop (0, 0). Case 3: at (50, 40) on 100 x 80 only 50
    // x 40 remains.
    const Case cases[] = {
        {40, 30, D3DFMT_X8R8G8B8, 0x00, 0, 0, 40, 30, 0, 0, 0xFF},
        {100, 80, D3DFMT_A8R8G8B8, 0x12, -8, -6, 56, 42, 0, 0, 0x12},
        {100, 80, D3DFMT_X8R8G8B8, 0x40, 50, 40, 50, 40, 50, 40, 0xFF},
        {300, 300, D3DFMT_X8R8G8B8, 0xFF, 10, 20, 64, 48, 10, 20, 0xFF},
    };
    IDirect3DDevice9Proxy* device = runtime().device;
    for (const Case& c : cases)
    {
        // The display mode reports the case's desktop size and format.
        device->onGetDisplayMode = [&c](UINT, D3DDISPLAYMODE* mode)
        {
            *mode = D3DDISPLAYMODE{c.desktopWidth, c.desktopHeight, 60, c.format};
            return D3D_OK;
        };
        device->onGetFrontBufferData = [&c](UINT, IDirect3DSurface9* surface)
        {
            D3DLOCKED_RECT locked{};
            if (FAILED(surface->LockRect(&locked, nullptr, 0)))
                return E_FAIL;
            for (UINT y = 0; y < c.desktopHeight; ++y)
                for (UINT x = 0; x < c.desktopWidth; ++x)
                    reinterpret_cast<u32*>(static_cast<u8*>(locked.pBits) + y * locked.Pitch)[x] =
                        (c.alpha << 24) | ((x & 0xFF) << 8) | (y & 0xFF);
            surface->UnlockRect();
            return D3D_OK;
        };
        // Moves the window, keeping its size, to place the client area on the desktop.
        SetWindowPos(d3dtest::window(), nullptr, c.windowX, c.windowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        CSoftwareImage* shot = driver->createScreenShot();
        ASSERT_NE(shot, nullptr) << c.windowX;
        EXPECT_EQ(shot->getSize(), Dimension2D<u32>(c.width, c.height)) << c.windowX;
        // The desktop pixel under shot (x, y), with the alpha the shot should carry.
        auto expected = [&c](int x, int y)
        { return (c.shotAlpha << 24) | (u32(c.sourceX + x) << 8) | u32(c.sourceY + y); };
        EXPECT_EQ(shot->getPixel(0, 0).color, expected(0, 0)) << c.windowX;
        EXPECT_EQ(shot->getPixel(c.width - 1, c.height - 1).color, expected(int(c.width) - 1, int(c.height) - 1));
        shot->drop();
    }
    // The window is put back at the origin.
    SetWindowPos(d3dtest::window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // A failed copy, and a window wholly off the desktop, give nothing.
    device->onGetFrontBufferData = [](UINT, IDirect3DSurface9*) { return D3DERR_INVALIDCALL; };
    // A failed copy gives no shot.
    EXPECT_EQ(driver->createScreenShot(), nullptr);
    device->onGetFrontBufferData = [](UINT, IDirect3DSurface9*) { return D3D_OK; };
    // x 400 lies beyond every desktop width the cases use, so the window is wholly off the
    // desktop.
    SetWindowPos(d3dtest::window(), nullptr, 400, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(driver->createScreenShot(), nullptr);
    SetWindowPos(d3dtest::window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Both hooks removed so the runtime answers again.
    device->onGetDisplayMode = nullptr;
    device->onGetFrontBufferData = nullptr;
}

TEST_F(D3D9FrameTest, AThreeDimensionalLineIsOneLineListInThreeDimensions)
{
    ASSERT_NE(create(), nullptr);
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    // Set to 2D first, so the 3D line has to switch the mode back.
    ASSERT_TRUE(driver->set2DRenderMode());
    driver->setTransform(TS_world, Matrix4());
    driver->setTransform(TS_view, Matrix4());
    driver->setTransform(TS_projection, Matrix4());
    driver->setMaterial(spriteMaterial());
    runtime().log.clear();
    // A line across the whole width, just above the centre.
    driver->draw3DLine(Vector3(-1, 0.01f, 0), Vector3(1, 0.01f, 0), Color(0xFFFFFFFF));
    EXPECT_EQ(calls("SetVertexDeclaration").size(), 1u);
    EXPECT_EQ(calls("SetTransform 3").size(), 1u); // the mode changed to 3D
    // One line list of one segment, with the 36-byte stride also seen for the normals vertices.
    EXPECT_EQ(calls("DrawPrimitiveUP"), std::vector<std::string>{"DrawPrimitiveUP 2 1 ptr 36"});
    // The line crosses the middle row.
    const std::vector<u32> pixels = frame();
    int lit = 0;
    // Four rows around the middle of the screen.
    for (int y = d3dtest::kHeight / 2 - 2; y <= d3dtest::kHeight / 2 + 1; ++y)
        lit += at(pixels, d3dtest::kWidth / 2, y) == 0xFFFFFFu;
    // Exactly one of those rows is lit.
    EXPECT_EQ(lit, 1);
    EXPECT_TRUE(driver->endScene());
}
} // namespace
