// The Direct3D 8 driver's untextured 2D draws, viewport, points, 3D line and the vertex types drawn
// through declaration-only vertex shaders, on Wine's runtime.
#include "D3D8TestRuntime.h"

#include "engine/core/Logger.h"
#include "engine/video/VertexTypes.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "tests/engine/video/ReferenceFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using d3d8test::runtime;

namespace
{
class D3D8PrimitivesTest : public d3d8test::DriverTest
{
protected:
    // The log lines for one call name, as the log's find returns them.
    std::vector<std::string> calls(const char* name) const { return runtime().log.find(name); }
    // Pixels are row-major: (10, 12) reads index 12 * kWidth + 10. The mask drops the top byte, so
    // comparisons ignore alpha. There is no bounds check, so callers stay inside the frame.
    u32 at(const std::vector<u32>& pixels, s32 x, s32 y) const { return pixels[size_t(y * d3dtest::kWidth + x)] & 0xFFFFFF; }
    std::vector<u32> frame() const { return d3d8test::readBackBuffer(driver->getDevice()); }
};

TEST_F(D3D8PrimitivesTest, RectanglesLinesAndPixelsDrawUntextured)
{
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    driver->setMaterial(referenceframes::material(MT_trans_vertex_alpha));
    const Recti clip(0, 0, 20, 20);
    // The clip rectangle ends at 20, so this 10..30 rectangle is cut to columns and rows up to 19;
    // the pixel checks below fall on both sides of those edges.
    driver->draw2DRectangle(Color(0xFF4080C0), Recti(10, 12, 30, 30), &clip);
    // Upside down without a clip rectangle: nothing.
    driver->draw2DRectangle(Color(0xFFFFFFFF), Recti(30, 0, 25, 10), nullptr);
    std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(at(pixels, 10, 12), 0x4080C0u);
    EXPECT_EQ(at(pixels, 19, 19), 0x4080C0u);
    EXPECT_EQ(at(pixels, 20, 19), 0u);
    EXPECT_EQ(at(pixels, 9, 12), 0u);
    // (27, 5) lies within the upside-down rectangle's span yet stays black.
    EXPECT_EQ(at(pixels, 27, 5), 0u);

    runtime().log.clear();
    // The x of u32(-1) draws nothing: only two DrawPrimitiveUP calls follow, for the pixel at (5,
    // 3) and then the line, both with a 24-byte stride.
    driver->drawPixel(u32(-1), 3, Color(0xFFFFFFFF));
    driver->drawPixel(5, 3, Color(0xFFFFFFFF));
    driver->draw2DLine(Position2D<s32>(1, 1), Position2D<s32>(9, 1), Color(0xFFFFFFFF));
    EXPECT_EQ(calls("DrawPrimitiveUP"),
              (std::vector<std::string>{"DrawPrimitiveUP 1 1 ptr 24", "DrawPrimitiveUP 2 1 ptr 24"}));
    // No SetTexture call at all means these draws run untextured.
    EXPECT_TRUE(calls("SetTexture").empty());
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D8PrimitivesTest, TheViewportIsClippedToTheScreen)
{
    runtime().log.clear();
    // The left edge -5 becomes 0 and the right edge 100 becomes kWidth; the top and bottom are
    // kept.
    driver->setViewPort(Recti(-5, 10, 100, 40));
    EXPECT_EQ(driver->getViewPort(), Recti(0, 10, d3dtest::kWidth, 40));
    EXPECT_EQ(calls("SetViewport").size(), 1u);
    // This rectangle is refused: the failure is logged and no second SetViewport call is made.
    driver->setViewPort(Recti(30, 60, 40, 70));
    EXPECT_TRUE(logged.contains("Failed setting the viewport."));
    EXPECT_EQ(calls("SetViewport").size(), 1u);
}

TEST_F(D3D8PrimitivesTest, PointsAndSpritesTakeTheMaterialsSizeAndSwitchScalingOffAfterwards)
{
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    Material m = referenceframes::material(MT_trans_vertex_alpha);
    m.thickness = 3.0f;
    driver->setMaterial(m);
    ASSERT_TRUE(driver->set2DRenderMode());
    const std::vector<StandardVertex> points = {referenceframes::vertex(10.5f, 10.5f, Color(0xFFFFFFFF)),
                                                referenceframes::vertex(30.5f, 20.5f, Color(0xFFFFFFFF))};
    u32 three;
    const f32 size = 3.0f;
    // The driver sends the size as the float's bits in a u32, so the expected text uses 3.0f's bit
    // pattern, copied with memcpy rather than converted by value.
    std::memcpy(&three, &size, sizeof three);
    struct Case
    {
        s32 primitive;
        std::vector<std::string> states;
    };
    // States are listed in send order. The sprite case wraps the point case's list in one extra
    // state, set to 1 first and to 0 last. State 157 goes on before the draw and off after it.
    const Case cases[] = {
        {PT_points, {"SetRenderState 157 1", "SetRenderState 154 " + std::to_string(three), "SetRenderState 160 1065353216",
                     "SetRenderState 155 0", "SetRenderState 158 0", "SetRenderState 159 0", "SetRenderState 157 0"}},
        {PT_point_sprites, {"SetRenderState 156 1", "SetRenderState 157 1", "SetRenderState 154 " + std::to_string(three),
                            "SetRenderState 160 1065353216", "SetRenderState 155 0", "SetRenderState 158 0",
                            "SetRenderState 159 0", "SetRenderState 157 0", "SetRenderState 156 0"}},
    };
    for (const Case& c : cases)
    {
        runtime().log.clear();
        driver->drawVertexPrimitiveList(points.data(), 2, nullptr, 2, VT_standard, IT_16bit, c.primitive);
        std::vector<std::string> states;
        for (const std::string& line : runtime().log.lines)
            if (line.rfind("SetRenderState 15", 0) == 0 || line.rfind("SetRenderState 160", 0) == 0)
                states.push_back(line);
        EXPECT_EQ(states, c.states) << c.primitive;
        // Both primitive types send one draw of two points with a 24-byte stride.
        EXPECT_EQ(calls("DrawPrimitiveUP"), std::vector<std::string>{"DrawPrimitiveUP 1 2 ptr 24"}) << c.primitive;
    }
    const std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    // Vertices at x.5 centres light exactly pixels (10, 10) and (30, 20).
    EXPECT_EQ(at(pixels, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(at(pixels, 30, 20), 0xFFFFFFu);
    EXPECT_TRUE(driver->endScene());
}

TEST_F(D3D8PrimitivesTest, AThreeDimensionalLineIsOneLineListInThreeDimensions)
{
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    // Starting in 2D mode forces draw3DLine to switch to 3D, which the single SetTransform 3 call
    // below shows.
    ASSERT_TRUE(driver->set2DRenderMode());
    driver->setTransform(TS_world, Matrix4());
    driver->setTransform(TS_view, Matrix4());
    driver->setTransform(TS_projection, Matrix4());
    driver->setMaterial(referenceframes::material(MT_trans_vertex_alpha));
    runtime().log.clear();
    // With identity matrices the positions are already in clip space, so the line spans the full
    // width on a row near the vertical middle.
    driver->draw3DLine(Vector3(-1, 0.01f, 0), Vector3(1, 0.01f, 0), Color(0xFFFFFFFF));
    EXPECT_EQ(calls("SetTransform 3").size(), 1u); // the mode changed to 3D
    // One line of two vertices with a 36-byte stride.
    EXPECT_EQ(calls("DrawPrimitiveUP"), std::vector<std::string>{"DrawPrimitiveUP 2 1 ptr 36"});
    const std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    int lit = 0;
    // Four rows around the middle of the centre column are checked; exactly one lit row means a
    // line one pixel thick.
    for (int y = d3dtest::kHeight / 2 - 2; y <= d3dtest::kHeight / 2 + 1; ++y)
        lit += at(pixels, d3dtest::kWidth / 2, y) == 0xFFFFFFu;
    EXPECT_EQ(lit, 1);
    EXPECT_TRUE(driver->endScene());
}

// A record type whose colour is read from the wrong offset, or whose declaration reads past the
// record, draws the wrong colour or nothing.
template <typename Vertex>
std::vector<Vertex> colouredQuad(f32 l, f32 t, f32 r, f32 b, Color color)
{
    // Corners go top-left, top-right, bottom-right, bottom-left, matching the index list {0, 1, 2,
    // 0, 2, 3} used below.
    std::vector<Vertex> corners(4);
    const Vector3 positions[4] = {{l, t, 0}, {r, t, 0}, {r, b, 0}, {l, b, 0}};
    for (int i = 0; i < 4; ++i)
    {
        // Zeroing the record first sets every field except pos and color to zero; Vertex must have
        // members named pos and color.
        std::memset(static_cast<void*>(&corners[size_t(i)]), 0, sizeof(Vertex));
        corners[size_t(i)].pos = positions[i];
        corners[size_t(i)].color = color;
    }
    return corners;
}

TEST_F(D3D8PrimitivesTest, VertexTypesTwoToFourDrawTheirRecordsColours)
{
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFF000000)));
    driver->setMaterial(referenceframes::material(MT_trans_vertex_alpha));
    ASSERT_TRUE(driver->set2DRenderMode());
    // Two triangles share the diagonal from corner 0 to corner 2.
    static const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    const auto normals = colouredQuad<NormalsVertex>(4, 4, 20, 20, Color(0xFFC02040));
    const auto twoTCoords = colouredQuad<TwoTCoordsVertex>(24, 4, 40, 20, Color(0xFF20C040));
    const auto tangents = colouredQuad<TangentsVertex>(44, 4, 60, 20, Color(0xFF2040C0));
    runtime().log.clear();
    driver->drawVertexPrimitiveList(normals.data(), 4, indices, 2, VT_normals, IT_16bit, PT_triangles);
    driver->drawVertexPrimitiveList(twoTCoords.data(), 4, indices, 2, VT_2tcoords, IT_16bit, PT_triangles);
    driver->drawVertexPrimitiveList(tangents.data(), 4, indices, 2, VT_tangents, IT_16bit, PT_triangles);
    const std::vector<std::string> draws = calls("DrawIndexedPrimitiveUP");
    ASSERT_EQ(draws.size(), 3u);
    // Each draw must pass its record type's own size as the stride.
    const size_t strides[3] = {sizeof(NormalsVertex), sizeof(TwoTCoordsVertex), sizeof(TangentsVertex)};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(draws[i].ends_with("ptr " + std::to_string(strides[i]))) << draws[i];
    const std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(at(pixels, 12, 12), 0xC02040u);
    EXPECT_EQ(at(pixels, 32, 12), 0x20C040u);
    EXPECT_EQ(at(pixels, 52, 12), 0x2040C0u);
    // (12, 24) lies below the quads, which end at y = 20, so it stays black.
    EXPECT_EQ(at(pixels, 12, 24), 0u);
    EXPECT_TRUE(driver->endScene());
}
} // namespace

namespace
{
// A triangle's volume counted into the stencil buffer, then the fill shades only where it counted.
TEST_F(D3D8PrimitivesTest, StencilShadowVolumesShadeWhatTheyCover)
{
    // The fixture's driver is replaced by one with a stencil buffer; TearDown drops whatever
    // driver holds, so it releases this new one.
    driver->drop();
    CApplicationParams params = d3d8test::windowedParams();
    params.stencilBuffer = true;
    driver = static_cast<CD3D8Driver*>(CD3D8Driver::create(params, nullptr));
    ASSERT_NE(driver, nullptr);
    if (!driver->hasStencilBuffer())
        GTEST_SKIP() << "no stencil buffer on this runtime";
    ASSERT_TRUE(driver->beginScene(true, true, Color(0xFFFFFFFF)));
    // A front-facing triangle in clip space (identity matrices) over the left half.
    const Vector3 volume[3] = {Vector3(-1, -1, 0.5f), Vector3(-1, 1, 0.5f), Vector3(0, 1, 0.5f)};
    runtime().log.clear();
    // With false, the one volume goes out as two DrawPrimitiveUP calls under one SetVertexShader
    // call.
    driver->drawStencilShadowVolume(volume, 3, false);
    EXPECT_EQ(calls("DrawPrimitiveUP").size(), 2u);
    EXPECT_EQ(calls("SetVertexShader"), std::vector<std::string>{"SetVertexShader 2"});
    // Vertex lists draw nothing in the stencil modes.
    const StandardVertex vertices[3] = {};
    // After a volume the driver is in a stencil mode, so this list draw adds no DrawPrimitiveUP
    // call.
    driver->drawVertexPrimitiveList(vertices, 3, nullptr, 1, VT_standard, IT_16bit, PT_triangles);
    EXPECT_EQ(calls("DrawPrimitiveUP").size(), 2u);
    driver->drawStencilShadow(true, Color(0xFF000000), Color(0xFF000000), Color(0xFF000000), Color(0xFF000000));
    // drawStencilShadow clears exactly once, with these arguments, before the fill.
    EXPECT_EQ(calls("Clear"), std::vector<std::string>{"Clear 0 null 4 0 1 0"});
    const std::vector<u32> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    // (2, 10) lies under the upper-left triangle and is shaded black; (60, 40) is outside it and
    // keeps the white clear.
    EXPECT_EQ(at(pixels, 2, 10), 0u);
    EXPECT_EQ(at(pixels, 60, 40), 0xFFFFFFu);

    // The depth-fail method's stencil test goes once, with the pass operation kept; culling and
    // counting go with every volume.
    runtime().log.clear();
    driver->drawStencilShadowVolume(volume, 3, true);
    driver->drawStencilShadowVolume(volume, 3, true);
    // Across two volumes, states 56 and 55 are set once each. State 54 is set once, then to a pair
    // of values per volume. State 22 alternates between two values, one pair per volume.
    EXPECT_EQ(calls("SetRenderState 56"), std::vector<std::string>{"SetRenderState 56 8"});
    EXPECT_EQ(calls("SetRenderState 55"), std::vector<std::string>{"SetRenderState 55 1"});
    EXPECT_EQ(calls("SetRenderState 54"),
              (std::vector<std::string>{"SetRenderState 54 1", "SetRenderState 54 4", "SetRenderState 54 5",
                                        "SetRenderState 54 4", "SetRenderState 54 5"}));
    EXPECT_EQ(calls("SetRenderState 22"),
              (std::vector<std::string>{"SetRenderState 22 2", "SetRenderState 22 3", "SetRenderState 22 2",
                                        "SetRenderState 22 3"}));
    EXPECT_TRUE(driver->endScene());
}
} // namespace
