/*
 * Checks that the quad batch gathers quads and geometry buffers into runs and draws each run with
 * one indexed call to the driver. A run ends and is drawn when the material, the kind of input
 * (quad or geometry) or the primitive type changes, when the next item would not fit, or on flush
 * or end. A RecordingDriver takes the driver's place and stores every draw call with its vertices,
 * its 16-bit indices and the material set last before it. The tests read those records back. The
 * helpers build a one-layer sprite material, a unit quad at a given position, and a buffer of
 * triangles.
 */
#include "FakeTexture.h"
#include "RecordingDriver.h"

#include "engine/video/GeometryBuffer.h"
#include "engine/video/QuadBatch.h"

#include <gtest/gtest.h>

namespace
{
// Calls with different values give materials that differ in layer 0's texture. Calls with the same
// value give materials that the tests compare equal to the recorded one.
Material spriteMaterial(uintptr_t texture)
{
    Material m;
    m.type = MT_sprite_color_modulate;
    m.usedLayerCount = 1;
    m.layers[0].texture = fakeTexture(texture);
    return m;
}

// Corners run (x,y), (x+1,y), (x+1,y+1), (x,y+1) at depth 0.5 with one colour, so quadAt(m, 10, 0)
// puts corner 2 at (11,1). The record points at the material, so the material must outlive the
// call to addQuad.
QuadRecord quadAt(const Material& material, f32 x, f32 y)
{
    QuadRecord q;
    q.material = &material;
    const f32 xs[4] = {x, x + 1, x + 1, x};
    const f32 ys[4] = {y, y, y + 1, y + 1};
    for (u32 i = 0; i < 4; ++i)
    {
        q.vertices[i].pos = Vector3(xs[i], ys[i], 0.5f);
        q.vertices[i].color = Color(0xFF102030);
    }
    return q;
}

// Index i is i % vertexCount. With 4 vertices and 2 triangles the indices are 0,1,2,3,0,1. With
// fewer index slots than vertices, the later vertices go unused.
RefPtr<GeometryBuffer> triangles(const Material& material, u32 vertexCount, u32 triangleCount)
{
    RefPtr<GeometryBuffer> g(new GeometryBuffer());
    g->material = material;
    g->setVertexCount(vertexCount);
    g->setIndexCount(triangleCount * 3);
    for (u32 i = 0; i < triangleCount * 3; ++i)
        g->getIndices()[i] = u16(i % vertexCount);
    g->primitiveCount = triangleCount;
    return g;
}

// The driver is declared before the batch, so it already exists when the batch's initialiser asks
// it for its renderer. The batch pointer is owned by the driver and is valid only while the driver
// lives.
struct QuadBatchTest : ::testing::Test
{
    RefPtr<RecordingDriver> driver{new RecordingDriver()};
    QuadBatch* batch = driver->get2DRenderer();
};
} // namespace

TEST_F(QuadBatchTest, QuadsOfOneMaterialAreDrawnInOneIndexedCall)
{
    const Material m = spriteMaterial(1);
    batch->addQuad(quadAt(m, 0, 0));
    batch->addQuad(quadAt(m, 10, 0));
    batch->addQuad(quadAt(m, 20, 0));
    // addQuad only queues quads; nothing reaches the driver until end.
    EXPECT_TRUE(driver->draws.empty());
    batch->end();

    ASSERT_EQ(driver->draws.size(), 1u);
    const RecordedDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.vertexCount, 12u);
    EXPECT_EQ(draw.primitiveCount, 6u);
    EXPECT_EQ(draw.primitiveType, PT_triangles);
    EXPECT_EQ(draw.vertexType, VT_standard);
    EXPECT_EQ(draw.indexType, IT_16bit);
    EXPECT_TRUE(draw.material == m);
    // Each quad k becomes triangles (4k, 4k+1, 4k+2) and (4k, 4k+2, 4k+3); the third quad gives
    // 8,9,10,8,10,11.
    const std::vector<u16> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    EXPECT_EQ(draw.indices, expected);
    EXPECT_EQ(draw.vertices[4].pos, Vector3(10, 0, 0.5f));
    EXPECT_EQ(draw.vertices[6].pos, Vector3(11, 1, 0.5f));
    EXPECT_EQ(draw.vertices[6].color.color, 0xFF102030u);
}

TEST_F(QuadBatchTest, AtMost1023QuadsPerDraw)
{
    const Material m = spriteMaterial(1);
    for (u32 i = 0; i < 1023; ++i)
        batch->addQuad(quadAt(m, f32(i), 0));
    EXPECT_TRUE(driver->draws.empty());

    batch->addQuad(quadAt(m, 5000, 0)); // the 1024th flushes the first 1023
    ASSERT_EQ(driver->draws.size(), 1u);
    // 1023 quads give 2046 triangles over 4092 vertices, and the last index is 1022*4+3 = 4091.
    EXPECT_EQ(driver->draws[0].primitiveCount, 2046u);
    EXPECT_EQ(driver->draws[0].vertexCount, 4092u);
    EXPECT_EQ(driver->draws[0].indices.back(), 4091);

    // The 1024th quad opened a new run by itself, so this flush draws just its two triangles.
    batch->flush();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].primitiveCount, 2u);
    EXPECT_EQ(driver->draws[1].vertices[0].pos.x, 5000.0f);
}

// With a, a, b, a the batch makes three runs; the last quad of a does not join the first run of a.
TEST_F(QuadBatchTest, MaterialChangeFlushesThePendingRun)
{
    const Material a = spriteMaterial(1);
    const Material b = spriteMaterial(2); // differs only in layer 0's texture
    batch->addQuad(quadAt(a, 0, 0));
    batch->addQuad(quadAt(a, 1, 0));
    batch->addQuad(quadAt(b, 2, 0));
    batch->addQuad(quadAt(a, 3, 0));
    batch->flush();

    ASSERT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 4u);
    EXPECT_TRUE(driver->draws[0].material == a);
    EXPECT_EQ(driver->draws[1].primitiveCount, 2u);
    EXPECT_TRUE(driver->draws[1].material == b);
    EXPECT_TRUE(driver->draws[2].material == a);
}

TEST_F(QuadBatchTest, FlushWithNothingPendingDoesNotCallTheDriver)
{
    batch->flush();
    batch->end();
    // A materialSets count of 0 shows that not even the material is set when nothing is pending.
    EXPECT_EQ(driver->materialSets, 0u);
    EXPECT_TRUE(driver->draws.empty());
}

// begin calls set2DRenderMode once and discards the quad queued before it, so the following end
// draws nothing.
TEST_F(QuadBatchTest, BeginSwitchesTo2DAndDropsPendingQuads)
{
    const Material m = spriteMaterial(1);
    batch->addQuad(quadAt(m, 0, 0));
    batch->begin();
    EXPECT_EQ(driver->renderModeSwitches, 1u);
    batch->end();
    EXPECT_TRUE(driver->draws.empty());
    // The material stays: the next quad of it does not count as a change.
    EXPECT_TRUE(batch->getMaterial() == m);
}

// A record whose material was never set is dropped when it is added.
TEST_F(QuadBatchTest, QuadWithoutMaterialIsIgnored)
{
    QuadRecord q;
    batch->addQuad(q);
    batch->flush();
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(QuadBatchTest, CornerFormBuildsTheVertices)
{
    const Material m = spriteMaterial(1);
    const Vector2 corners[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The corner form takes the corners in order, one texture coordinate per corner, one depth and
    // one colour for all four. Vertex 2 therefore gets (4,3,7) and uv (1,1).
    batch->addQuad(m, corners, uv, 7.0f, Color(0x80FFFFFF));
    batch->flush();
    ASSERT_EQ(driver->draws.size(), 1u);
    const StandardVertex& v = driver->draws[0].vertices[2];
    EXPECT_EQ(v.pos, Vector3(4, 3, 7));
    EXPECT_EQ(v.tcoords, Vector2(1, 1));
    EXPECT_EQ(v.color.color, 0x80FFFFFFu);
}

// The second buffer's indices are shifted by the first's 4 vertices: 0,1,2 becomes 4,5,6. That
// gives 4+3 = 7 vertices and 2+1 = 3 triangles.
TEST_F(QuadBatchTest, GeometriesOfOneMaterialAndTypeShareADraw)
{
    const Material m = spriteMaterial(3);
    RefPtr<GeometryBuffer> first = triangles(m, 4, 2);
    RefPtr<GeometryBuffer> second = triangles(m, 3, 1);
    batch->addGeometry(first.get());
    batch->addGeometry(second.get());
    batch->flush();

    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].vertexCount, 7u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 3u);
    const std::vector<u16> expected = {0, 1, 2, 3, 0, 1, 4, 5, 6};
    EXPECT_EQ(driver->draws[0].indices, expected);
}

// All three items share one material, yet each switch between quads and geometry ends the run.
// Each draw's indices therefore start again at 0.
TEST_F(QuadBatchTest, SwitchingBetweenQuadsAndGeometryFlushes)
{
    const Material m = spriteMaterial(3);
    RefPtr<GeometryBuffer> g = triangles(m, 3, 1);
    batch->addQuad(quadAt(m, 0, 0));
    batch->addGeometry(g.get());
    batch->addQuad(quadAt(m, 0, 0));
    batch->flush();
    ASSERT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[1].indices, (std::vector<u16>{0, 1, 2}));
    EXPECT_EQ(driver->draws[2].indices, (std::vector<u16>{0, 1, 2, 0, 2, 3}));

    // Another primitive type is another run as well.
    RefPtr<GeometryBuffer> lines = triangles(m, 3, 1);
    // The line buffer reuses the triangle helper and then becomes one line with two indices.
    lines->primitiveType = PT_lines;
    lines->primitiveCount = 1;
    lines->setIndexCount(2);
    batch->addGeometry(g.get());
    batch->addGeometry(lines.get());
    batch->flush();
    ASSERT_EQ(driver->draws.size(), 5u);
    EXPECT_EQ(driver->draws[4].primitiveType, PT_lines);
}

// 3000 + 3000 vertices do not fit, so adding the second buffer draws the first, and the second
// starts a fresh run.
TEST_F(QuadBatchTest, GeometryThatWouldOverflowFlushesFirst)
{
    const Material m = spriteMaterial(3);
    RefPtr<GeometryBuffer> big = triangles(m, 3000, 1000);
    batch->addGeometry(big.get());
    batch->addGeometry(big.get()); // 6000 vertices would not fit
    EXPECT_EQ(driver->draws.size(), 1u);
    batch->flush();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].vertexCount, 3000u);
    EXPECT_EQ(driver->draws[1].indices[0], 0); // not offset: it started a new batch
}

TEST_F(QuadBatchTest, GeometryLargerThanTheBatchIsDrawnDirectlyInOrder)
{
    const Material quads = spriteMaterial(1);
    const Material large = spriteMaterial(4);
    batch->addQuad(quadAt(quads, 0, 0));

    struct Case
    {
        u32 vertices;
        u32 triangles;
    };
    // 4096 vertices, or 6144 indices, do not fit even an empty batch.
    const Case cases[] = {{4096, 10}, {100, 2048}};
    for (const Case& c : cases)
    {
        // In the first round the quad added above is still pending, so draws[0] holds both quads.
        driver->draws.clear();
        batch->addQuad(quadAt(quads, 0, 0));
        RefPtr<GeometryBuffer> g = triangles(large, c.vertices, c.triangles);
        batch->addGeometry(g.get());
        ASSERT_EQ(driver->draws.size(), 2u) << c.vertices;
        EXPECT_TRUE(driver->draws[0].material == quads); // pending quads first
        EXPECT_EQ(driver->draws[1].vertexCount, c.vertices);
        EXPECT_EQ(driver->draws[1].primitiveCount, c.triangles);
        EXPECT_TRUE(driver->draws[1].material == large);
        // After the direct draw nothing is left pending in the batch.
        EXPECT_EQ(batch->getPrimitiveCount(), 0u);
    }

    // The batch carries on afterwards with its own material set again.
    driver->draws.clear();
    // The large geometry's material was the last one set on the driver. The quad run must set the
    // quads' material again, and the recorded draw shows that it does.
    batch->addQuad(quadAt(quads, 0, 0));
    batch->flush();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_TRUE(driver->draws[0].material == quads);
}

TEST(QuadBatch, GeometryAtTheDriversPrimitiveLimitIsNotDrawn)
{
    // The limit is 10 primitives. A buffer of exactly 10 triangles is skipped and one of 9 is
    // drawn, so the limit itself is excluded. A null buffer is ignored.
    RefPtr<RecordingDriver> driver(new RecordingDriver(10));
    QuadBatch* batch = driver->get2DRenderer();
    RefPtr<GeometryBuffer> atLimit = triangles(Material(), 30, 10);
    RefPtr<GeometryBuffer> below = triangles(Material(), 27, 9);
    batch->addGeometry(nullptr);
    batch->addGeometry(atLimit.get());
    batch->flush();
    EXPECT_TRUE(driver->draws.empty());
    batch->addGeometry(below.get());
    batch->flush();
    EXPECT_EQ(driver->draws.size(), 1u);
}

TEST(QuadBatch, DriverKeepsOneBatchForItsLife)
{
    // The plain null driver returns the same batch on every call.
    RefPtr<IVideoDriver> driver(CNullVideoDriver::create(CApplicationParams(), nullptr));
    QuadBatch* batch = driver->get2DRenderer();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(driver->get2DRenderer(), batch);
    // Quads reach the null driver's primitive count.
    const Material m = spriteMaterial(1);
    driver->beginScene(true, true, Color(0u));
    batch->begin();
    batch->addQuad(quadAt(m, 0, 0));
    batch->end();
    driver->endScene();
    // One quad counts as two triangles in the scene's drawn-primitive count.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 2u);
}
