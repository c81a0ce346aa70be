/*
 * Tests a geometry buffer of standard vertices with 16-bit indices. Append copies vertices and
 * shifts each new index by the vertex count already present, and it widens the bounding box.
 * recalculateBoundingBox rebuilds the box from the vertices alone. Count setters change only the
 * counts, so storage already allocated is kept when a count shrinks.
 */
#include "engine/video/GeometryBuffer.h"

#include <gtest/gtest.h>

namespace
{
// Sets only the position; every other field keeps StandardVertex's defaults.
StandardVertex vertexAt(f32 x, f32 y, f32 z)
{
    StandardVertex v;
    v.pos = Vector3(x, y, z);
    return v;
}
} // namespace

TEST(GeometryBuffer, Defaults)
{
    RefPtr<GeometryBuffer> buffer(new GeometryBuffer());
    EXPECT_EQ(buffer->primitiveType, PT_triangles);
    EXPECT_EQ(buffer->primitiveCount, 0u);
    EXPECT_EQ(buffer->getVertexType(), VT_standard);
    EXPECT_EQ(buffer->getBoundingBox(), Box3(Vector3(-1, -1, -1), Vector3(1, 1, 1)));
}

// Worked case: 10 vertices are already present, so indices 0, 1, 2 become 10, 11, 12, and the
// fourth appended vertex lands at index 13.
TEST(GeometryBuffer, AppendOffsetsIndicesByThePreviousVertexCount)
{
    RefPtr<GeometryBuffer> buffer(new GeometryBuffer());
    buffer->setVertexCount(10);
    const StandardVertex quad[4] = {vertexAt(0, 0, 0), vertexAt(5, 0, 0), vertexAt(5, 7, 0),
                                    vertexAt(0, 7, 2)};
    const u16 indices[3] = {0, 1, 2};
    // primitiveCount is set by hand, and append leaves it at 3.
    buffer->primitiveCount = 3;
    buffer->append(quad, 4, indices, 3);

    EXPECT_EQ(buffer->getVertexCount(), 14u);
    ASSERT_EQ(buffer->getIndexCount(), 3u);
    EXPECT_EQ(buffer->getIndices()[0], 10);
    EXPECT_EQ(buffer->getIndices()[1], 11);
    EXPECT_EQ(buffer->getIndices()[2], 12);
    EXPECT_EQ(buffer->getVertices()[13].pos, Vector3(0, 7, 2));
    EXPECT_EQ(buffer->primitiveCount, 3u);
    // The box grows from its initial (-1..1) extent.
    EXPECT_EQ(buffer->getBoundingBox(), Box3(Vector3(-1, -1, -1), Vector3(5, 7, 2)));
}

TEST(GeometryBuffer, AppendingItsOwnVerticesDoesNothing)
{
    RefPtr<GeometryBuffer> buffer(new GeometryBuffer());
    const StandardVertex v[2] = {vertexAt(1, 1, 1), vertexAt(2, 2, 2)};
    const u16 i[2] = {0, 1};
    buffer->append(v, 2, i, 2);
    // Passing the buffer's own arrays is ignored, so the counts stay at 2 instead of doubling.
    buffer->append(buffer->getVertices(), buffer->getVertexCount(), buffer->getIndices(),
                   buffer->getIndexCount());
    EXPECT_EQ(buffer->getVertexCount(), 2u);
    EXPECT_EQ(buffer->getIndexCount(), 2u);
}

TEST(GeometryBuffer, RecalculatedBoxSpansTheVertices)
{
    RefPtr<GeometryBuffer> buffer(new GeometryBuffer());
    // With no vertices, recalculation gives a default Box3, not the initial box from -1 to 1.
    buffer->recalculateBoundingBox();
    EXPECT_EQ(buffer->getBoundingBox(), Box3());

    const StandardVertex v[3] = {vertexAt(3, 4, 0), vertexAt(-2, 9, 1), vertexAt(5, 5, -1)};
    buffer->append(v, 3, nullptr, 0);
    // The box is the per-axis minimum and maximum: x from -2 to 5, y from 4 to 9, z from -1 to 1.
    // The initial box is not kept, since y no longer reaches -1.
    buffer->recalculateBoundingBox();
    EXPECT_EQ(buffer->getBoundingBox(), Box3(Vector3(-2, 4, -1), Vector3(5, 9, 1)));

    // Arguments are the minimum x, y, z followed by the maximum x, y, z.
    buffer->setBoundingBox(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(buffer->getBoundingBox(), Box3(Vector3(0, 0, 0), Vector3(1, 1, 1)));
}

TEST(GeometryBuffer, CountsGrowAndShrinkWithoutLosingStorage)
{
    RefPtr<GeometryBuffer> buffer(new GeometryBuffer());
    buffer->setVertexCount(8);
    buffer->setIndexCount(12);
    EXPECT_EQ(buffer->getVertexCount(), 8u);
    EXPECT_EQ(buffer->getIndexCount(), 12u);
    // Shrinking lowers only the counts, and capacity stays at least the largest size asked for.
    buffer->setVertexCount(4);
    buffer->setIndexCount(6);
    EXPECT_EQ(buffer->getVertexCount(), 4u);
    EXPECT_EQ(buffer->getIndexCount(), 6u);
    EXPECT_GE(buffer->getVertexCapacity(), 8u);
    EXPECT_GE(buffer->getIndexCapacity(), 12u);
}
