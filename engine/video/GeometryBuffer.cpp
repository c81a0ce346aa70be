/*
 * Keeps the vertex and index arrays together with a bounding box. append grows both arrays and the
 * box in step, offsetting the new indices by the vertices already held. setVertexCount,
 * setIndexCount and reserve resize the storage, each growing capacity with a single reallocation.
 */
#include "engine/video/GeometryBuffer.h"

GeometryBuffer::GeometryBuffer() = default;

GeometryBuffer::~GeometryBuffer() = default;

void GeometryBuffer::setBoundingBox(f32 minX, f32 minY, f32 minZ, f32 maxX, f32 maxY, f32 maxZ)
{
    boundingBox = Box3(Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ));
}

void GeometryBuffer::recalculateBoundingBox()
{
    if (vertices.isEmpty())
    {
        boundingBox = Box3();
        return;
    }
    // The box is seeded with the first position, so the default box of plus and minus one does not
    // leak into the result.
    boundingBox = Box3(vertices[0].pos, vertices[0].pos);
    for (u32 i = 1; i < vertices.getSize(); ++i)
        boundingBox.addInternalPoint(vertices[i].pos);
}

void GeometryBuffer::append(const StandardVertex* newVertices, u32 vertexCount, const u16* newIndices,
                            u32 indexCount)
{
    // Appending the buffer's own vertex storage to itself is refused, since growing the array
    // could move the data being read; its indices are then skipped too.
    if (newVertices == vertices.getData())
        return;
    // The offset is taken before the vertices grow. For example, with 100 vertices already held,
    // new index 2 becomes 102; sums above 65535 wrap in 16 bits.
    const u16 base = u16(vertices.getSize());
    if (newVertices)
    {
        reserve(vertices.getSize() + vertexCount, 0);
        for (u32 i = 0; i < vertexCount; ++i)
        {
            vertices.append(newVertices[i]);
            // The box only grows here: it keeps its previous extent instead of starting from the
            // new points.
            boundingBox.addInternalPoint(newVertices[i].pos);
        }
    }
    if (newIndices)
    {
        reserve(0, indices.getSize() + indexCount);
        for (u32 i = 0; i < indexCount; ++i)
            indices.append(u16(newIndices[i] + base));
    }
}

void GeometryBuffer::setVertexCount(u32 count)
{
    reserve(count, 0);
    while (vertices.getSize() > count)
        vertices.erase(vertices.getSize() - 1);
    // Vertices added to reach the count are value-initialised; indices added below are 0.
    const StandardVertex zero{};
    while (vertices.getSize() < count)
        vertices.append(zero);
}

void GeometryBuffer::setIndexCount(u32 count)
{
    reserve(0, count);
    while (indices.getSize() > count)
        indices.erase(indices.getSize() - 1);
    while (indices.getSize() < count)
        indices.append(0);
}

void GeometryBuffer::reserve(u32 vertexCapacity, u32 indexCapacity)
{
    // One reallocation instead of the array's stepwise growth.
    if (vertexCapacity > vertices.getCapacity())
        vertices.reallocate(vertexCapacity);
    if (indexCapacity > indices.getCapacity())
        indices.reallocate(indexCapacity);
}
