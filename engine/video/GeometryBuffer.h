// A counted vertex and index buffer with its own material, filled by a node and drawn with
// IVideoDriver::drawGeometryBuffer. Vertices are standard vertices, indices 16-bit.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Box3.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/VertexTypes.h"

class GeometryBuffer : public CRefCounted
{
public:
    GeometryBuffer();
    ~GeometryBuffer() override;

    StandardVertex* getVertices() { return vertices.getData(); }
    const StandardVertex* getVertices() const { return vertices.getData(); }
    u32 getVertexCount() const { return vertices.getSize(); }
    u16* getIndices() { return indices.getData(); }
    const u16* getIndices() const { return indices.getData(); }
    u32 getIndexCount() const { return indices.getSize(); }
    const Box3& getBoundingBox() const { return boundingBox; }
    void setBoundingBox(f32 minX, f32 minY, f32 minZ, f32 maxX, f32 maxY, f32 maxZ);
    // All zeros without vertices, else the box around the vertex positions.
    void recalculateBoundingBox();
    s32 getVertexType() const { return VT_standard; }
    // Appends the vertices (growing the box) and the indices raised by the vertex count the buffer
    // had before (16-bit arithmetic). The primitive count is the owner's to set.
    void append(const StandardVertex* newVertices, u32 vertexCount, const u16* newIndices, u32 indexCount);

    // Sets the counts: new vertices and indices start zeroed; storage grows and never shrinks.
    void setVertexCount(u32 count);
    void setIndexCount(u32 count);
    // Makes room for that many without changing the counts.
    void reserve(u32 vertexCapacity, u32 indexCapacity);
    u32 getVertexCapacity() const { return vertices.getCapacity(); }
    u32 getIndexCapacity() const { return indices.getCapacity(); }

    s32 primitiveType = PT_triangles;
    u32 primitiveCount = 0;
    Material material;

private:
    Array<StandardVertex> vertices;
    Array<u16> indices;
    Box3 boundingBox{Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)};
};
